#pragma once

#include "Quarn/GUI/Widget.h"
#include "Quarn/Layout/GroupLayoutCell.h"

namespace Quarn {
namespace GUI {

// Sizes and places a native widget and lays the widget's child cells out inside it, in the
// widget's own coordinates. The widget is shown exactly when the cell is displayed and the
// widget wants to be visible. The widget is not owned.
class CWidgetLayoutCell : public Layout::CGroupLayoutCell
{
public:
    CWidgetLayoutCell(IWidget* widget, int hMargin, int vMargin, int spacing, int layoutType);
    ~CWidgetLayoutCell() override;

    void RemoveAllChildren() override;
    void UpdateSize() override;
    void Place(const Core::C2DPoint& position) override;
    void SetFixedSize(const Core::C2DSize& size) override;
    // Children go inside the widget.
    Layout::ILayoutOptions* AddChild(Layout::ILayoutCell* child, const Layout::CLayoutOptions& options,
                                     bool owned) override;
    void SetInternalAlign(const std::pair<int, int>& align) override { inner.SetInternalAlign(align); }

    virtual void RemoveInnerChild(Layout::ILayoutCell* child);
    virtual void SetWidgetVisible(bool visible);
    virtual bool GetWidgetVisible() { return widgetVisible; }

    // The widget whose absolute position is the origin of this cell's coordinates.
    void SetOriginWidget(IWidgetBase* widget) { originWidget = widget; }
    Layout::CGroupLayoutCell& GetInner() { return inner; }

private:
    IWidget* widget;
    IWidgetBase* originWidget;
    Layout::CGroupLayoutCell inner;
    bool fixedSizeTaken;
    bool widgetVisible;
};

}  // namespace GUI
}  // namespace Quarn
