#pragma once

#include "Quarn/Controls/XY/ParamMouseCoordinates.h"
#include "Quarn/Core/Command.h"
#include "Quarn/Graphics/2DGraphicsBase.h"
#include "Quarn/Graphics/2DRectangleGraphics.h"

namespace Quarn {
namespace DataModel {
namespace GUIWidgets {

class CGUIXYZoomSelector;

// Draws the selection of a zoom selector as an outline.
class CGUIXYZoomSelectorGraphics : public Graphics::C2DGraphicsBase
{
public:
    CGUIXYZoomSelectorGraphics();
    ~CGUIXYZoomSelectorGraphics() override;

    void Draw(Graphics::IDrawSurface& surface, const Graphics::ISimple2DRegion* region) override;
    // The whole widget takes the mouse.
    bool HitTest(const Core::C2DPoint&) const override { return true; }
    bool IsTransparent() const override { return true; }

    // Moves and resizes the outline (in widget coordinates), repainting where it was and where it goes.
    void SetSelection(const Core::C2DRectangle& selection);
    Core::C2DRectangle GetSelection() const { return Core::C2DRectangle(position, rectangle.GetSize()); }

    // The outline drawer, whose colour the skin sets.
    Graphics::C2DRectangleGraphics rectangle;

private:
    void OnRectangleRedraw(const Core::C2DRectangle& area) { RelayRedraw(area); }

    Core::TArgCommand<CGUIXYZoomSelectorGraphics, const Core::C2DRectangle&> redrawRelay;
    Core::C2DPoint position;
};

// The XY pad's pointer read-out, and a rectangle dragged with the left button that becomes the
// zoom and the offset of both axes at the release. Option-click and the right button reset them.
class CGUIXYZoomSelectorMouseControl : public CMouseCoordinatesMouseControl
{
public:
    CGUIXYZoomSelectorMouseControl(GUI::IMouseTarget* next, const Graphics::IConst2DSize& extent, Controls::IParamControl& x,
                                   Controls::IParamControl& y, CGUIXYZoomSelector& widget);
    // A selection or a right press in progress ends its edits: the widget went in the middle of it.
    ~CGUIXYZoomSelectorMouseControl() override;

    void OnLeftButtonDown(const GUI::IMouseEvent& event) override;
    void OnLeftButtonUp(const GUI::IMouseEvent& event) override;
    void OnRightButtonDown(const GUI::IMouseEvent& event) override;
    void OnRightButtonUp(const GUI::IMouseEvent& event) override;
    void OnMouseDrag(const GUI::IMouseEvent& event) override;

    bool IsDragging() const { return dragging; }

private:
    void ApplyZoom(Core::C2DPoint end);
    void BeginEdits();
    void ResetEdits();
    void EndEdits();

    CGUIXYZoomSelector& widget;
    Core::C2DPoint startPoint;
    bool dragging;
    bool rightPressed;
};

// Lets the user zoom into a graph by drawing a rectangle over it: the zoom and offset parameters
// are linked by the skin to the graph's axes.
class CGUIXYZoomSelector : public GUI::CLightWidget
{
public:
    // The parameters must outlive the selector (or be replaced through the controls first).
    CGUIXYZoomSelector(TICaptureObject<float, Objects::IConstParamInfo>& x, TICaptureObject<float, Objects::IConstParamInfo>& y,
                       TICaptureObject<float, Objects::IConstParamInfo>& xZoom,
                       TICaptureObject<float, Objects::IConstParamInfo>& xOffset,
                       TICaptureObject<float, Objects::IConstParamInfo>& yZoom,
                       TICaptureObject<float, Objects::IConstParamInfo>& yOffset);
    ~CGUIXYZoomSelector() override;

    Graphics::C2DGraphicsBase* GetGraphics() override { return &graphics; }
    GUI::IMouseTarget* GetOwnMouseTarget() override { return &mouseControl; }
    CGUIXYZoomSelectorGraphics& GetSelectorGraphics() { return graphics; }

    // Pointer position; their configurations carry the view's current zoom and offset.
    Controls::CParamControl xControl;
    Controls::CParamControl yControl;
    Controls::CParamControl xZoomControl;
    Controls::CParamControl yZoomControl;
    Controls::CParamControl xOffsetControl;
    Controls::CParamControl yOffsetControl;

private:
    CGUIXYZoomSelectorGraphics graphics;
    CGUIXYZoomSelectorMouseControl mouseControl;
};

}  // namespace GUIWidgets
}  // namespace DataModel
}  // namespace Quarn
