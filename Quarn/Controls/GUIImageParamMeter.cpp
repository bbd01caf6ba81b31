/*
 * Builds two read-only meters over a parameter viewer: a film strip driven by an inactive-widget
 * state, and a linear bar. Both widgets are made insensitive to the mouse.
 */
#include "Quarn/Controls/GUIImageParamMeter.h"

namespace Quarn {
namespace DataModel {
namespace GUIWidgets {

CGUIImageParamMeter::CGUIImageParamMeter(TIConstCaptureObject<float, Objects::IConstParamInfo>& param)
    : viewer(param), state(*this), graphics(viewer, state)
{
    ConnectGraphics();
    SetMouseSensitive(false);
}

CGUIImageParamMeter::~CGUIImageParamMeter() { DisconnectGraphics(); }

CGUIImageParamLinearMeter::CGUIImageParamLinearMeter(TIConstCaptureObject<float, Objects::IConstParamInfo>& param)
    : viewer(param), graphics(viewer, GetStateValue())
{
    // Picks the images and places the position before connecting, so the first draw already shows
    // the current value.
    graphics.UpdateImages();
    graphics.UpdatePosition();
    SetMouseSensitive(false);
    ConnectGraphics();
}

CGUIImageParamLinearMeter::~CGUIImageParamLinearMeter() { DisconnectGraphics(); }

}  // namespace GUIWidgets
}  // namespace DataModel
}  // namespace Quarn
