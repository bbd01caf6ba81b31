#pragma once

#include "Quarn/DataModel/ParamControl.h"
#include "Quarn/GUI/LightWidget.h"
#include "Quarn/GUI/MouseTarget.h"
#include "Quarn/Graphics/2DEmptyGraphics.h"

namespace Quarn {
namespace DataModel {
namespace GUIWidgets {

// Publishes the pointer position over an extent as two parameters: x from 0 at the left edge to 1
// at the right, y from 0 at the bottom to 1 at the top. The parameters change without a capture.
class CMouseCoordinatesMouseControl : public GUI::CMouseTarget
{
public:
    // None of the objects is owned.
    CMouseCoordinatesMouseControl(GUI::IMouseTarget* next, const Graphics::IConst2DSize& extent, Controls::IParamControl& x,
                                  Controls::IParamControl& y);

    void OnMouseMove(const GUI::IMouseEvent& event) override;

protected:
    // Sets x and y from a point in widget coordinates when it lies inside the extent.
    void FollowPointer(const Core::C2DPoint& point);
    Controls::IParamControl& GetX() { return x; }
    Controls::IParamControl& GetY() { return y; }

private:
    const Graphics::IConst2DSize& extent;
    Controls::IParamControl& x;
    Controls::IParamControl& y;
};

// An invisible pad whose x and y parameters follow the pointer while it moves over the pad with
// no button held: a read-out of what lies under the pointer on a graph.
class CGUIParamMouseCoordinates : public GUI::CLightWidget
{
public:
    // The parameters must outlive the pad (or be replaced through the controls first).
    CGUIParamMouseCoordinates(TICaptureObject<float, Objects::IConstParamInfo>& x,
                              TICaptureObject<float, Objects::IConstParamInfo>& y);
    ~CGUIParamMouseCoordinates() override;

    Graphics::C2DGraphicsBase* GetGraphics() override { return &graphics; }
    GUI::IMouseTarget* GetOwnMouseTarget() override { return &mouseControl; }

    Controls::CParamControl xControl;
    Controls::CParamControl yControl;

private:
    Graphics::C2DEmptyGraphics graphics;
    CMouseCoordinatesMouseControl mouseControl;
};

}  // namespace GUIWidgets
}  // namespace DataModel
}  // namespace Quarn
