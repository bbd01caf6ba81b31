/*
 * Turns pointer motion over a widget into the positions of two parameters. On each move the mouse
 * control reads the extent's current size, ignores points outside it, and maps the point linearly,
 * with y flipped so that the bottom row gives 0. The pad hands its own empty graphics to the
 * control as the extent and its two param controls as the targets. The pad connects that graphics
 * when it is built and disconnects it when it is destroyed.
 */
#include "Quarn/Controls/XY/ParamMouseCoordinates.h"

namespace Quarn {
namespace DataModel {
namespace GUIWidgets {

CMouseCoordinatesMouseControl::CMouseCoordinatesMouseControl(GUI::IMouseTarget* next, const Graphics::IConst2DSize& extent,
                                                             Controls::IParamControl& x, Controls::IParamControl& y)
    : CMouseTarget(next), extent(extent), x(x), y(y)
{}

void CMouseCoordinatesMouseControl::FollowPointer(const Core::C2DPoint& point)
{
    const Core::C2DSize size = extent.GetSize();
    if (point.x < 0 || point.x >= size.width || point.y < 0 || point.y >= size.height)
        return;
    // A width of 1 would divide by zero, so x is then left as it was; for a width of 101, point.x
    // 50 gives 50 / 100 = 0.5.
    if (size.width > 1)
        x.SetPosition(static_cast<float>(point.x) / static_cast<float>(size.width - 1));
    if (size.height > 1)
        y.SetPosition(static_cast<float>(size.height - point.y - 1) / static_cast<float>(size.height - 1));
}

void CMouseCoordinatesMouseControl::OnMouseMove(const GUI::IMouseEvent& event)
{
    FollowPointer(event.GetPosition());
    // The event is passed on to the base after the parameters are set.
    CMouseTarget::OnMouseMove(event);
}

CGUIParamMouseCoordinates::CGUIParamMouseCoordinates(TICaptureObject<float, Objects::IConstParamInfo>& x,
                                                     TICaptureObject<float, Objects::IConstParamInfo>& y)
    : xControl(x), yControl(y), mouseControl(CLightWidget::GetOwnMouseTarget(), graphics, xControl, yControl)
{
    ConnectGraphics();
}

CGUIParamMouseCoordinates::~CGUIParamMouseCoordinates() { DisconnectGraphics(); }

}  // namespace GUIWidgets
}  // namespace DataModel
}  // namespace Quarn
