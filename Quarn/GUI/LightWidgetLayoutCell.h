#pragma once

#include "Quarn/GUI/LightWidget.h"
#include "Quarn/Layout/GroupLayoutCell.h"

namespace Quarn {
namespace GUI {

// Sizes and places a light widget (relative to its parent light widget) and lays the cell's
// children out in the light widget's own coordinates. The widget is not owned.
class CLightWidgetLayoutCell : public Layout::CGroupLayoutCell
{
public:
    CLightWidgetLayoutCell(ILightWidget* widget, int hMargin, int vMargin, int spacing, int layoutType);

    void UpdateSize() override;
    void Place(const Core::C2DPoint& position) override;
    void SetFixedSize(const Core::C2DSize& size) override;

    virtual void SetWidgetVisible(bool visible);
    virtual bool GetWidgetVisible() { return widgetVisible; }

private:
    ILightWidget* widget;
    bool fixedSizeTaken;
    bool widgetVisible;
};

}  // namespace GUI
}  // namespace Quarn
