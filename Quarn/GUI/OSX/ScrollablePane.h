#pragma once

#include "Quarn/Core/Ownership.h"
#include "Quarn/GUI/KeyboardTarget.h"
#include "Quarn/GUI/MouseTarget.h"
#include "Quarn/GUI/OSX/Widget.h"

namespace Quarn {
namespace GUI {
namespace Widgets {

// A native scroll view showing one content widget from its top-left corner. Its mouse and
// keyboard target parts pass everything to the widget's built-in targets; derived panes may
// handle input there.
class CScrollablePane : public CWidget, public CMouseTarget, public CKeyboardTarget
{
public:
    CScrollablePane();
    ~CScrollablePane() override;

    bool CreateNativeView(IWidget* parent) override;

    // Deletes the previous content when it was owned; the new one must not be the content
    // already held. Needs the scroll view to show: create the pane first.
    void SetContent(IWidget* content, bool owned);
    IWidget* GetContent() { return content.Get(); }
    void SetHorizontalLineScroll(int pixels);
    void SetVerticalLineScroll(int pixels);
    void SetHasHorizontalScroller(bool value);
    void SetHasVerticalScroller(bool value);

private:
    id ScrollView();

    int horizontalLineScroll;
    int verticalLineScroll;
    Core::TOwnership<IWidget> content;
};

}  // namespace Widgets
}  // namespace GUI
}  // namespace Quarn
