/*
 * Wraps a native widget as a layout cell. The outer group cell sizes and places the widget itself,
 * while an inner group cell receives every child and lays them out in the widget's client area;
 * inner is added once, in the constructor, at the client origin. UpdateSize takes the widget's
 * size as the fixed size once, then adds the widget's border when auto-sizing. Place moves and
 * resizes the widget, sizes inner to the client area, then places the group at the local origin.
 */
#include "Quarn/GUI/WidgetLayoutCell.h"

#include "Quarn/Layout/LayoutArithmetic.h"

namespace Quarn {
namespace GUI {

CWidgetLayoutCell::CWidgetLayoutCell(IWidget* widget, int hMargin, int vMargin, int spacing, int layoutType)
    : CGroupLayoutCell(widget->GetSize().width, widget->GetSize().height, 0, 0, 0, Layout::eLayoutColumn),
      widget(widget), originWidget(nullptr), inner(0, 0, hMargin, vMargin, spacing, layoutType), fixedSizeTaken(false),
      widgetVisible(widget->IsVisible())
{
    // Auto sizing starts off, so by default the cell keeps the widget's own size.
    autoWidth = false;
    autoHeight = false;
    // The children are laid out from the origin of the widget's content.
    Layout::CLayoutOptions options;
    const Core::C2DPoint origin = widget->GetClientRectangle().position;
    options.SetHPosition(origin.x);
    options.SetVPosition(origin.y);
    // inner is a member, so it is added unowned (last argument false).
    CGroupLayoutCell::AddChild(&inner, options, false);
}

CWidgetLayoutCell::~CWidgetLayoutCell()
{
    autoUpdate = false;
    // inner is a member, so it is detached from the group before the base destructor runs.
    Unlink(&inner);
}

void CWidgetLayoutCell::RemoveAllChildren()
{
    inner.RemoveAllChildren();
}

Layout::ILayoutOptions* CWidgetLayoutCell::AddChild(Layout::ILayoutCell* child, const Layout::CLayoutOptions& options,
                                                    bool owned)
{
    return inner.AddChild(child, options, owned);
}

void CWidgetLayoutCell::RemoveInnerChild(Layout::ILayoutCell* child)
{
    inner.RemoveChild(child, true);
}

void CWidgetLayoutCell::SetFixedSize(const Core::C2DSize& value)
{
    // Any explicit fixed size, not only the one UpdateSize takes, stops UpdateSize from capturing
    // the widget's size later.
    fixedSizeTaken = true;
    CGroupLayoutCell::SetFixedSize(value);
}

void CWidgetLayoutCell::UpdateSize()
{
    // The widget's size is captured once, at the first measurement.
    if (!fixedSizeTaken)
        SetFixedSize(widget->GetSize());
    CGroupLayoutCell::UpdateSize();
    Core::C2DSize s = GetSize();
    const Core::C2DSize outer = widget->GetSize();
    const Core::C2DRectangle client = widget->GetClientRectangle();
    // Following the content, the widget grows by its border around the content.
    using Layout::Private::Diff;
    using Layout::Private::Sum;
    if (autoWidth)
        s.width = Sum(Diff(Diff(outer.width, client.size.width), client.position.x), GetSize().width);
    if (autoHeight)
        s.height = Sum(Diff(Diff(outer.height, client.size.height), client.position.y), GetSize().height);
    SetSize(s);
}

void CWidgetLayoutCell::Place(const Core::C2DPoint& at)
{
    // Shown only when the layout displays the cell and the stored wish allows it.
    widget->SetVisible(IsDisplayed() && widgetVisible);
    Core::C2DPoint p = at;
    // A cell position relative to originWidget is moved into host coordinates, then made relative
    // to the parent's client origin.
    if (widget->GetNativeHandle() != nullptr && originWidget != nullptr)
        p += originWidget->GetAbsolutePosition();
    if (IWidget* parentWidget = widget->GetParent())
        p -= parentWidget->GetClientRectangle().position;
    widget->SetPosition(p);
    // A cell may be smaller than nothing (negative margins); a view never is.
    const Core::C2DSize s = GetSize();
    widget->SetSize(Core::C2DSize(s.width < 0 ? 0 : s.width, s.height < 0 ? 0 : s.height));
    // inner takes the client size the widget reports after resizing, so children fill the client
    // area, not the outer frame.
    inner.SetSize(widget->GetClientSize());
    CGroupLayoutCell::Place(Core::C2DPoint(0, 0));
    // Set after the base Place, so the cell reports at and not the 0,0 passed to the base.
    position = at;
}

void CWidgetLayoutCell::SetWidgetVisible(bool visible)
{
    // The wish is kept even while the layout hides the cell, so a later Place can show the widget
    // again.
    widgetVisible = visible;
    widget->SetVisible(visible && IsDisplayed());
}

}  // namespace GUI
}  // namespace Quarn
