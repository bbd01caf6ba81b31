#pragma once

#include "Quarn/Core/Command.h"
#include "Quarn/GUI/OSX/Widget.h"

namespace Quarn {
namespace GUI {
namespace Widgets {

// A native tab view whose pages are framework widgets.
class CTabWidget : public CWidget
{
public:
    CTabWidget();
    ~CTabWidget() override;

    bool CreateNativeView(IWidget* parent) override;

    // Needs the tab view: create the tab widget first. A page without a view is created in it.
    void AddTab(ICreatableWidget& page, const char* label);
    // Stores the index; selects the tab when there is one at that index.
    void SelectTab(int index);
    int GetSelectedTab();
    // Removes the pages without reporting selection changes; the stored index stays.
    void RemoveAllTabs();
    void OnTabSelected(int index);

private:
    id TabView();

    int selectedIndex;
    id delegateObject;
    Core::TArgCommand<CTabWidget, int> selectionCommand;
};

}  // namespace Widgets
}  // namespace GUI
}  // namespace Quarn
