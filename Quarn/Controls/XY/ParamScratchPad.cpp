/*
 * Builds a three-axis pad in which the same three param controls drive both a mouse control and a
 * keyboard control. Each of those controls is chained in front of the base widget's own target of
 * the same kind. The range setters write the same value to both controls so that drags and keys
 * move at the same speed. The getters read back the mouse control's copy.
 */
#include "Quarn/Controls/XY/ParamScratchPad.h"

namespace Quarn {
namespace DataModel {
namespace GUIWidgets {

CParamScratchPad::CParamScratchPad(TICaptureObject<float, Objects::IConstParamInfo>& x,
                                   TICaptureObject<float, Objects::IConstParamInfo>& y,
                                   TICaptureObject<float, Objects::IConstParamInfo>& z)
    : xControl(x),
      yControl(y),
      zControl(z),
      mouseControl(CLightWidget::GetOwnMouseTarget(), *this, xControl, yControl, zControl),
      keyboardControl(CLightWidget::GetOwnKeyboardTarget(), *this, xControl, yControl, zControl)
{
    ConnectGraphics();
    // Auto focus is requested so that the keyboard control can receive the pad's keys.
    SetAutoFocus(true);
}

CParamScratchPad::~CParamScratchPad() { DisconnectGraphics(); }

void CParamScratchPad::SetXPixelRange(int pixels)
{
    // One chained assignment keeps the mouse and keyboard ranges equal.
    mouseControl.xRange = keyboardControl.xRange = static_cast<float>(pixels);
}

void CParamScratchPad::SetYPixelRange(int pixels)
{
    mouseControl.yRange = keyboardControl.yRange = static_cast<float>(pixels);
}

void CParamScratchPad::SetZPixelRange(int pixels)
{
    mouseControl.zRange = keyboardControl.zRange = static_cast<float>(pixels);
}

int CParamScratchPad::PixelsOf(float range)
{
    // Half is added before truncation so that 40.0 gives 40 even if the stored float is slightly
    // off.
    const float rounded = range + 0.5f;
    // 2147483647 becomes the float 2147483648, and converting that to int would overflow, so it is
    // clamped back to the largest int.
    return rounded >= 2147483648.0f ? 2147483647 : static_cast<int>(rounded);
}

void CParamScratchPad::SetZEnabled(bool enabled) { mouseControl.zEnabled = keyboardControl.zEnabled = enabled; }

}  // namespace GUIWidgets
}  // namespace DataModel
}  // namespace Quarn
