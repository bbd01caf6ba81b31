/*
 * Turns a rectangle dragged over an XY pad into new zoom and offset values for both axes. A left
 * or right press opens edits on the four zoom and offset parameters, and the release closes them;
 * in between, the selector graphics draws the dragged outline. On a left release ApplyZoom holds
 * the end point on the axis. It then scales each zoom by how often the rectangle fits the view and
 * sets each offset so the rectangle's centre lands mid-view.
 */
#include "Quarn/Controls/XY/GUIXYZoomSelector.h"

#include <algorithm>

#include "Quarn/Controls/ParamKnobControls.h"
#include "Quarn/Controls/ViewerPixels.h"
#include "Quarn/Graphics/DrawSurface.h"

namespace Quarn {
namespace DataModel {
namespace GUIWidgets {

CGUIXYZoomSelectorGraphics::CGUIXYZoomSelectorGraphics()
    : redrawRelay(this, &CGUIXYZoomSelectorGraphics::OnRectangleRedraw), position(0, 0)
{
    rectangle.GetRedrawEvent().AddListener(&redrawRelay);
}

CGUIXYZoomSelectorGraphics::~CGUIXYZoomSelectorGraphics() { rectangle.GetRedrawEvent().RemoveListener(&redrawRelay); }

void CGUIXYZoomSelectorGraphics::SetSelection(const Core::C2DRectangle& selection)
{
    const Core::C2DRectangle old = GetSelection();
    bool changed = false;
    if (selection.position != position)
    {
        position = selection.position;
        changed = true;
    }
    // Negative sizes become 0; the old and new rectangles are repainted only when the corner or
    // the size actually changed.
    const Core::C2DSize size(std::max(selection.size.width, 0), std::max(selection.size.height, 0));
    if (size != rectangle.GetSize())
    {
        rectangle.SetSize(size);
        changed = true;
    }
    if (!changed)
        return;
    RelayRedraw(old);
    RelayRedraw(selection);
}

void CGUIXYZoomSelectorGraphics::Draw(Graphics::IDrawSurface& surface, const Graphics::ISimple2DRegion*)
{
    surface.SaveState();
    // The outline draws at its own origin, so the surface is shifted to the selection's corner and
    // restored afterwards; the region is ignored and the whole outline drawn.
    surface.Translate(position);
    rectangle.Draw(surface, nullptr);
    surface.RestoreState();
}

CGUIXYZoomSelectorMouseControl::CGUIXYZoomSelectorMouseControl(GUI::IMouseTarget* next, const Graphics::IConst2DSize& extent,
                                                               Controls::IParamControl& x, Controls::IParamControl& y,
                                                               CGUIXYZoomSelector& widget)
    : CMouseCoordinatesMouseControl(next, extent, x, y), widget(widget), dragging(false), rightPressed(false)
{}

CGUIXYZoomSelectorMouseControl::~CGUIXYZoomSelectorMouseControl()
{
    if (dragging || rightPressed)
        EndEdits();
}

void CGUIXYZoomSelectorMouseControl::BeginEdits()
{
    widget.xZoomControl.BeginEdit();
    widget.yZoomControl.BeginEdit();
    widget.xOffsetControl.BeginEdit();
    widget.yOffsetControl.BeginEdit();
}

void CGUIXYZoomSelectorMouseControl::ResetEdits()
{
    widget.xZoomControl.ResetToDefault();
    widget.yZoomControl.ResetToDefault();
    widget.xOffsetControl.ResetToDefault();
    widget.yOffsetControl.ResetToDefault();
}

void CGUIXYZoomSelectorMouseControl::EndEdits()
{
    widget.xZoomControl.EndEdit();
    widget.yZoomControl.EndEdit();
    widget.xOffsetControl.EndEdit();
    widget.yOffsetControl.EndEdit();
}

void CGUIXYZoomSelectorMouseControl::OnLeftButtonDown(const GUI::IMouseEvent& event)
{
    if (event.IsModifierDown(kModifierOption))
    {
        // Option-click resets all four parameters as one complete edit and leaves dragging false,
        // so the release applies nothing.
        BeginEdits();
        ResetEdits();
        EndEdits();
    }
    else
    {
        dragging = true;
        startPoint = event.GetPosition();
        // The selection starts empty at the press point; the edits opened here stay open until
        // ApplyZoom runs at the release.
        widget.GetSelectorGraphics().SetSelection(Core::C2DRectangle(startPoint, startPoint));
        BeginEdits();
    }
    CMouseTarget::OnLeftButtonDown(event);
}

void CGUIXYZoomSelectorMouseControl::OnMouseDrag(const GUI::IMouseEvent& event)
{
    if (dragging)
        widget.GetSelectorGraphics().SetSelection(Core::C2DRectangle(startPoint, event.GetPosition()).Normalize());
    // The pointer read-out follows a drag as it follows a move.
    OnMouseMove(event);
}

void CGUIXYZoomSelectorMouseControl::OnLeftButtonUp(const GUI::IMouseEvent& event)
{
    // Only a drag begun here applies a zoom; an option-click release passes straight to the base.
    if (dragging)
    {
        dragging = false;
        ApplyZoom(event.GetPosition());
    }
    CMouseTarget::OnLeftButtonUp(event);
}

void CGUIXYZoomSelectorMouseControl::OnRightButtonDown(const GUI::IMouseEvent&)
{
    // The right press only opens the edits; the reset and the closing wait for the right release.
    rightPressed = true;
    BeginEdits();
}

void CGUIXYZoomSelectorMouseControl::OnRightButtonUp(const GUI::IMouseEvent&)
{
    if (!rightPressed)
        return;  // the press went elsewhere: there is no edit to end
    rightPressed = false;
    ResetEdits();
    EndEdits();
}

namespace {

// A zoom far beyond its usual range puts the view's ends far outside the selector.
int RoundedPixel(float value) { return ViewerPixels::RoundInDouble(value); }

// The offset that puts a view position c (0..1 of the current view) in the middle of the new view.
float CentredOffset(float zoom, float offset, double centre, float newZoom)
{
    // View position c lies on the whole axis at u = ((zoom - 1) offset + c) / zoom, and t is u
    // times newZoom; the result solves 0.5 = (1 - newZoom) result + t, putting u mid-view. For
    // example, zoom 1, c 0.25 and newZoom 4 give t 1 and offset 0.5 / 3, about 0.167.
    const float t = ((zoom - 1.0f) * offset + static_cast<float>(centre)) / zoom * newZoom;
    return static_cast<float>((static_cast<double>(t) - 0.5) / static_cast<double>(newZoom - 1.0f));
}

}  // namespace

void CGUIXYZoomSelectorMouseControl::ApplyZoom(Core::C2DPoint end)
{
    auto& selection = widget.GetSelectorGraphics();
    const Core::C2DSize size = selection.GetSize();
    const int W = size.width;
    const int H = size.height;
    // At least 2 pixels each way are needed because positions are divided by W - 1 and H - 1;
    // otherwise only the edits are closed and the outline hidden.
    if (W > 1 && H > 1)
    {
        const float zx = widget.xControl.GetZoom();
        const float qx = widget.xControl.GetZoomPosition();
        const float zy = widget.yControl.GetZoom();
        const float qy = widget.yControl.GetZoomPosition();
        // The end point stays on the whole axis as the current view shows it.
        end.x = std::max(end.x, RoundedPixel(static_cast<float>(W - 1) * ((1.0f - zx) * qx)));
        // At view zoom z and offset q, the whole axis spans view pixels (1 - z) q (W - 1) to ((1 -
        // z) q + z)(W - 1): W 201, z 2 and q 0.5 give -100 to 300, and z 1 gives 0 to 200.
        end.x = std::min(end.x, RoundedPixel(((1.0f - zx) * qx + zx) * static_cast<float>(W - 1)));
        // The y bounds use 1 - q because pixel y grows downwards while the axis grows upwards.
        end.y = std::max(end.y, RoundedPixel((1.0f - zy) * (1.0f - qy) * static_cast<float>(H - 1)));
        end.y = std::min(end.y, RoundedPixel(((1.0f - zy) * (1.0f - qy) + zy) * static_cast<float>(H - 1)));

        const Core::C2DRectangle r = Core::C2DRectangle(startPoint, end).Normalize();
        selection.SetSelection(r);
        const float x0 = static_cast<float>(r.position.x);
        const float x1 = static_cast<float>(r.position.x + r.size.width);
        const float y0 = static_cast<float>(r.position.y);
        const float y1 = static_cast<float>(r.position.y + r.size.height);
        const float dx = x1 - x0;
        const float dy = y1 - y0;
        // Each zoom is multiplied by how many times the selection fits the view: W 200 and a
        // 50-pixel-wide selection give 4; a width of 1 or less keeps the zoom.
        const float rx = dx > 1.0f ? static_cast<float>(W) / dx : 1.0f;
        const float ry = dy > 1.0f ? static_cast<float>(H) / dy : 1.0f;

        auto& xZoom = widget.xZoomControl.GetParam();
        auto& yZoom = widget.yZoomControl.GetParam();
        xZoom.SetValue(zx * rx);
        yZoom.SetValue(zy * ry);
        // The offsets are worked out from the zoom the parameter holds after setting, not from the
        // asked one.
        const float vx = xZoom.GetValue();
        const float vy = yZoom.GetValue();
        // An offset means nothing while its zoom is 1.
        if (vx != 1.0f)
        {
            // c is the selection's centre as a fraction of the current view, 0 at the left pixel
            // and 1 at pixel W - 1.
            const double c = static_cast<double>(x0 + x1) * 0.5 / static_cast<double>(W - 1);
            widget.xOffsetControl.GetParam().SetValue(CentredOffset(zx, qx, c, vx));
        }
        if (vy != 1.0f)
        {
            // The vertical axis grows upwards.
            const double c = static_cast<double>(y0 + y1) * 0.5 / static_cast<double>(1 - H) + 1.0;
            // Here c is flipped: H 101 and a selection from y 20 to 40 give centre 30 and c = 1 -
            // 30/100 = 0.7.
            widget.yOffsetControl.GetParam().SetValue(CentredOffset(zy, qy, c, vy));
        }
    }
    EndEdits();
    // A zero-sized selection at the end point hides the outline, and its repaint clears where the
    // rectangle was.
    selection.SetSelection(Core::C2DRectangle(end, Core::C2DSize(0, 0)));
}

CGUIXYZoomSelector::CGUIXYZoomSelector(TICaptureObject<float, Objects::IConstParamInfo>& x,
                                       TICaptureObject<float, Objects::IConstParamInfo>& y,
                                       TICaptureObject<float, Objects::IConstParamInfo>& xZoom,
                                       TICaptureObject<float, Objects::IConstParamInfo>& xOffset,
                                       TICaptureObject<float, Objects::IConstParamInfo>& yZoom,
                                       TICaptureObject<float, Objects::IConstParamInfo>& yOffset)
    : xControl(x),
      yControl(y),
      xZoomControl(xZoom),
      yZoomControl(yZoom),
      xOffsetControl(xOffset),
      yOffsetControl(yOffset),
      mouseControl(CLightWidget::GetOwnMouseTarget(), graphics, xControl, yControl, *this)
{
    ConnectGraphics();
}

CGUIXYZoomSelector::~CGUIXYZoomSelector() { DisconnectGraphics(); }

}  // namespace GUIWidgets
}  // namespace DataModel
}  // namespace Quarn
