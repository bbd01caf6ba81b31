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
    SetAutoFocus(true);
}

CParamScratchPad::~CParamScratchPad() { DisconnectGraphics(); }

void CParamScratchPad::SetXPixelRange(int pixels)
{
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

void CParamScratchPad::SetZEnabled(bool enabled) { mouseControl.zEnabled = keyboardControl.zEnabled = enabled; }

}  // namespace GUIWidgets
}  // namespace DataModel
}  // namespace Quarn
