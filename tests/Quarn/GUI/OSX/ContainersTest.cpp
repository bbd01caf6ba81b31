/*
 * Tests the native container widgets: a tab widget that shows one page at a time, and a scrollable
 * pane that holds one content widget. The tab tests compare the widget's selected index with the
 * native tab view and the superview of each page. The pane tests scroll through the window with
 * synthetic wheel events and read the clip view's visible rectangle and the content's position.
 * CPage logs its deletion, so the test can check which content the pane deletes and in what order.
 */
#include "Quarn/GUI/OSX/ControlsTestSupport.h"
#include "Quarn/GUI/OSX/ScrollablePane.h"
#include "Quarn/GUI/OSX/TabWidget.h"

namespace {

using namespace Quarn;
using namespace Quarn::GUI;
using WidgetTest::CTestWidget;

class ContainersFixture : public WidgetTest::CControlFixture
{
};

// A page that logs its deletion.
class CPage : public CTestWidget
{
public:
    CPage(std::vector<std::string>* log = nullptr, const char* name = "") : CTestWidget(false), log(log), name(name)
    {}
    ~CPage() override
    {
        if (log != nullptr)
            log->push_back("~" + name);
    }
    std::vector<std::string>* log;
    std::string name;
};

TEST_F(ContainersFixture, TabsSelectTheFirstPageAndFollowTheUser)
{
    CPage pages[3];
    Widgets::CTabWidget tabs;
    EXPECT_EQ(Core::C2DSize(200, 200), tabs.GetSize());
    tabs.AddTab(pages[0], "Lost");  // no tab view yet
    EXPECT_FALSE(pages[0].IsCreated());
    ASSERT_TRUE(tabs.Create(&container));
    id tabView = Native(tabs);
    // A page refused before the tab view existed can be added once it exists.
    tabs.AddTab(pages[0], "General");
    EXPECT_EQ(0, tabs.GetSelectedTab());
    tabs.AddTab(pages[1], "MIDI In");
    tabs.AddTab(pages[2], "MIDI Out");
    EXPECT_EQ(3, ObjCSend<NSInteger>(tabView, "numberOfTabViewItems"));
    EXPECT_EQ("MIDI In", NSStringToStd(ObjCSend<id>(
                             ObjCSend<id>(tabView, "tabViewItemAtIndex:", NSInteger(1)), "label")));
    EXPECT_EQ(0, tabs.GetSelectedTab());
    // Only the selected page's native view sits in the tab view; the other pages stay detached
    // until selected.
    EXPECT_EQ(tabView, ObjCSend<id>(Native(pages[0]), "superview"));
    EXPECT_EQ(nullptr, ObjCSend<id>(Native(pages[1]), "superview"));

    tabs.SelectTab(2);
    EXPECT_EQ(2, tabs.GetSelectedTab());
    EXPECT_EQ(tabView, ObjCSend<id>(Native(pages[2]), "superview"));
    EXPECT_EQ(nullptr, ObjCSend<id>(Native(pages[0]), "superview"));
    // Past the last tab: stored, nothing selected.
    tabs.SelectTab(5);
    EXPECT_EQ(2, tabs.GetSelectedTab());
    tabs.SelectTab(-1);
    EXPECT_EQ(tabView, ObjCSend<id>(Native(pages[2]), "superview"));

    // The user picks a tab.
    ObjCSend(tabView, "selectTabViewItemAtIndex:", NSInteger(1));
    EXPECT_EQ(1, tabs.GetSelectedTab());

    // Removing every tab reports no selection on the way.
    tabs.RemoveAllTabs();
    EXPECT_EQ(0, ObjCSend<NSInteger>(tabView, "numberOfTabViewItems"));
    EXPECT_EQ(1, tabs.GetSelectedTab());
}

TEST_F(ContainersFixture, PaneShowsItsContentFromTheTopLeftAndScrollsByLines)
{
    Widgets::CScrollablePane pane;
    pane.SetSize(Core::C2DSize(200, 100));
    ASSERT_TRUE(pane.Create(&container));
    id scrollView = Native(pane);
    id clip = ObjCSend<id>(scrollView, "contentView");
    // A flipped clip view counts y downward, so the content starts at the top left.
    EXPECT_TRUE(ObjCSend<BOOL>(clip, "isFlipped"));
    EXPECT_TRUE(ObjCSend<BOOL>(scrollView, "autohidesScrollers"));
    EXPECT_EQ(1.0f, ObjCSend<float>(scrollView, "verticalLineScroll"));
    pane.SetHasVerticalScroller(true);
    EXPECT_TRUE(ObjCSend<BOOL>(scrollView, "hasVerticalScroller"));

    CPage content;
    content.SetSize(Core::C2DSize(200, 600));
    ASSERT_TRUE(content.Create(&container));
    pane.SetContent(&content, false);
    EXPECT_EQ(Native(content), ObjCSend<id>(scrollView, "documentView"));
    EXPECT_EQ(Core::C2DPoint(0, 0), content.GetPosition());

    // Two lines of 20 pixels down, then more than there is.
    pane.SetVerticalLineScroll(20);
    // A delta of -2 lines at 20 pixels each moves down 40: visible origin y 40, content at (0,
    // -40).
    AppKitDriver::SendScroll(window, At(50, 50), -2);
    EXPECT_EQ(40.0f, ObjCSend<NSRect>(clip, "documentVisibleRect").origin.y);
    EXPECT_EQ(Core::C2DPoint(0, -40), content.GetPosition());
    // -100 lines would be 2000 pixels, but content 600 high in a 100-high pane stops at 600 - 100
    // = 500.
    AppKitDriver::SendScroll(window, At(50, 50), -100);
    EXPECT_EQ(500.0f, ObjCSend<NSRect>(clip, "documentVisibleRect").origin.y);
    // Null clears the document view.
    pane.SetContent(nullptr, false);
    EXPECT_EQ(nullptr, ObjCSend<id>(scrollView, "documentView"));
}

TEST_F(ContainersFixture, PaneDeletesOnlyTheContentItOwns)
{
    std::vector<std::string> log;
    CPage borrowed(&log, "borrowed");
    {
        Widgets::CScrollablePane pane;
        ASSERT_TRUE(pane.Create(&container));
        auto* owned = new CPage(&log, "owned");
        ASSERT_TRUE(owned->Create(&container));
        pane.SetContent(owned, true);
        pane.SetContent(owned, true);  // the same content again is kept
        EXPECT_TRUE(log.empty());
        ASSERT_TRUE(borrowed.Create(&container));
        // Swapping in borrowed content deletes the owned content at once, before the pane goes
        // away.
        pane.SetContent(&borrowed, false);
        EXPECT_EQ((std::vector<std::string>{"~owned"}), log);
        // This owned page is deleted with the pane; "borrowed" is a stack object and is destroyed
        // only after the final check.
        pane.SetContent(new CPage(&log, "last"), true);
    }
    EXPECT_EQ((std::vector<std::string>{"~owned", "~last"}), log);
}

}  // namespace
