/*
 * Wires the knob: one parameter control shared by the film-strip graphics and by separate mouse
 * and keyboard controls. Each control is chained to the widget's default target, and the mouse
 * control also gets the look.
 */
#include "Quarn/Controls/GUIImageParamKnob.h"

namespace Quarn {
namespace DataModel {
namespace GUIWidgets {

CGUIImageParamKnob::CGUIImageParamKnob(TICaptureObject<float, Objects::IConstParamInfo>& param)
    : control(param),
      look(*this),
      graphics(control, look),
      mouseControl(CLightWidget::GetOwnMouseTarget(), *this, &look, control),
      keyboardControl(CLightWidget::GetOwnKeyboardTarget(), *this, control)
{
    ConnectGraphics();
    SetAutoFocus(true);
    graphics.SetImagesCount(2);
}

CGUIImageParamKnob::~CGUIImageParamKnob() { DisconnectGraphics(); }

void CGUIImageParamKnob::SetPixelRange(int pixels)
{
    // Both controls get the same range, so dragging and key steps use one scale.
    mouseControl.SetPixelRange(pixels);
    keyboardControl.SetPixelRange(pixels);
}

}  // namespace GUIWidgets
}  // namespace DataModel
}  // namespace Quarn
