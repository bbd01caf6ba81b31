/*
 * Builds a ruler widget over its own curve viewer, gives the ruler that viewer's y or x axis
 * configuration, and keeps its graphics connected until destruction.
 */
#include "Quarn/Controls/XY/GUICurveRulers.h"

namespace Quarn {
namespace DataModel {
namespace GUIWidgets {

CGUICurveRuler::CGUICurveRuler(Controls::IConstViewedCurve& curve, bool yAxis)
    : viewer(curve), ruler(yAxis ? viewer.GetYConfig() : viewer.GetXConfig())
{
    ruler.SetVertical(yAxis ? 1 : 0);
    SetMouseSensitive(false);
    ConnectGraphics();
}

CGUICurveRuler::~CGUICurveRuler() { DisconnectGraphics(); }

}  // namespace GUIWidgets
}  // namespace DataModel
}  // namespace Quarn
