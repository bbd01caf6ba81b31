/*
 * Wraps a light widget in a group layout cell. The cell's size comes from the widget and children
 * are laid out in the widget's own coordinates. The widget follows the cell's placement. The
 * widget is shown only while the cell is displayed and the caller's visibility flag is set.
 */
#include "Quarn/GUI/LightWidgetLayoutCell.h"

namespace Quarn {
namespace GUI {

CLightWidgetLayoutCell::CLightWidgetLayoutCell(ILightWidget* widget, int hMargin, int vMargin, int spacing,
                                               int layoutType)
    : CGroupLayoutCell(widget->GetSize().width, widget->GetSize().height, hMargin, vMargin, spacing, layoutType),
      widget(widget), fixedSizeTaken(false), widgetVisible(widget->IsVisible())
{
    autoWidth = false;
    autoHeight = false;
}

void CLightWidgetLayoutCell::SetFixedSize(const Core::C2DSize& value)
{
    fixedSizeTaken = true;
    CGroupLayoutCell::SetFixedSize(value);
}

void CLightWidgetLayoutCell::UpdateSize()
{
    // The call goes through this class's SetFixedSize, which sets the flag. So the widget's size
    // is read on the first update only.
    if (!fixedSizeTaken)
        SetFixedSize(widget->GetSize());
    CGroupLayoutCell::UpdateSize();
}

void CLightWidgetLayoutCell::Place(const Core::C2DPoint& at)
{
    widget->SetVisible(IsDisplayed() && widgetVisible);
    widget->SetPosition(at);
    if (Graphics::C2DGraphicsBase* drawer = widget->GetGraphics())
        drawer->SetSize(GetSize());
    // The children are placed in the light widget's own coordinates.
    CGroupLayoutCell::Place(Core::C2DPoint(0, 0));
    // The cell records the point its parent gave, after its children were placed at the origin.
    position = at;
}

void CLightWidgetLayoutCell::SetWidgetVisible(bool visible)
{
    widgetVisible = visible;
    // The flag is kept so that each later Place combines it with the displayed state again.
    widget->SetVisible(visible && IsDisplayed());
}

}  // namespace GUI
}  // namespace Quarn

