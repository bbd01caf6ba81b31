/*
 * Drives CLightWidgetAdapter, the native host of a light-widget tree, through a fixture. The
 * fixture supplies the host, its root, a widget factory, the mouse router and a log of what test
 * widgets received. Each entry reads as widget name, event, position in that widget's own
 * coordinates and the buttons held (L, R). The tests cover: size and state kept equal between host
 * and root, and hit testing. They also cover mouse routing with capture and enter/leave pairs,
 * wheel and keys reaching the focused widget, and routing that survives widgets or the host being
 * deleted inside their own handlers.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "Quarn/GUI/LightWidgetTestSupport.h"

namespace {

using namespace Quarn;
using namespace Quarn::GUI;
using Core::C2DPoint;
using Core::C2DRectangle;
using Core::C2DSize;
using LightWidgetTest::CMouse;
using LightWidgetTest::CTestLightWidget;
// Logs are compared whole, so both the order of entries and any extra entry matter.
typedef std::vector<std::string> Log;

class LightWidgetAdapter : public LightWidgetTest::CHostFixture
{
protected:
    IInputManager& Input() { return adapter->GetInputManager(); }
    IKeyboardTarget& Keys() { return *adapter->GetKeyboardTarget(); }
};

TEST_F(LightWidgetAdapter, HostFollowsTheRootAndTheRootTheHost)
{
    EXPECT_EQ(root, adapter->GetRootWidget());
    EXPECT_EQ(adapter.get(), root->GetHostWidget());
    EXPECT_EQ(C2DSize(200, 150), adapter->GetSize());
    root->SetSize(C2DSize(120, 80));
    EXPECT_EQ(C2DSize(120, 80), adapter->GetSize());
    adapter->SetSize(C2DSize(90, 70));
    EXPECT_EQ(C2DSize(90, 70), root->GetSize());
    // A negative width is clamped to zero, while the height of 5 is kept.
    adapter->SetSize(C2DSize(-10, 5));
    EXPECT_EQ(C2DSize(0, 5), root->GetSize());
    root->SetEnabled(false);
    EXPECT_FALSE(adapter->IsEnabled());
    adapter->SetEnabled(true);
    EXPECT_TRUE(root->IsEnabled());
    adapter->SetMouseSensitive(false);
    EXPECT_FALSE(root->IsMouseSensitive());
    // An insensitive root leaves the host reporting no content under the point.
    EXPECT_FALSE(adapter->HitTestContent(C2DPoint(5, 5)));

    // A borrowed root outlives its host and forgets it.
    CTestLightWidget borrowed("b", C2DRectangle(0, 0, 10, 10), nullptr);
    // The false argument makes the adapter borrow the root. Once the adapter goes, the root stays
    // alive with its host and input manager cleared.
    auto other = std::make_unique<CLightWidgetAdapter>(&borrowed, false);
    EXPECT_EQ(other.get(), borrowed.GetHostWidget());
    other.reset();
    EXPECT_EQ(nullptr, borrowed.GetHostWidget());
    EXPECT_EQ(nullptr, borrowed.GetInputManager());
}

TEST_F(LightWidgetAdapter, HitTestsFindTheTopmostWidgetThatAccepts)
{
    // a spans 20..80 and b spans 50..110 on both axes. So (60,60) lies in both, and b, added
    // later, is on top.
    CTestLightWidget* a = Add(root, "a", C2DRectangle(20, 20, 60, 60));
    CTestLightWidget* b = Add(root, "b", C2DRectangle(50, 50, 60, 60));
    struct CCase
    {
        const char* what;
        std::function<void(CTestLightWidget&)> change;
        C2DPoint at;
        ILightWidget* expected;
    };
    const CCase cases[] = {
        {"topmost", [](CTestLightWidget&) {}, C2DPoint(60, 60), b},
        {"hidden", [](CTestLightWidget& w) { w.SetVisible(false); }, C2DPoint(60, 60), a},
        {"disabled", [](CTestLightWidget& w) { w.SetEnabled(false); }, C2DPoint(60, 60), a},
        {"insensitive", [](CTestLightWidget& w) { w.SetMouseSensitive(false); }, C2DPoint(60, 60), a},
        {"drawer refuses", [](CTestLightWidget& w) { w.drawer.hits = false; }, C2DPoint(60, 60), a},
        {"left border", [](CTestLightWidget&) {}, C2DPoint(50, 60), a},
        {"top border", [](CTestLightWidget&) {}, C2DPoint(60, 50), a},
        {"right edge inside", [](CTestLightWidget&) {}, C2DPoint(109, 60), b},
        {"outside both", [](CTestLightWidget&) {}, C2DPoint(150, 10), root},
    };
    // Each case changes b, probes one point from the root, then restores every setting so the next
    // case starts from the same tree.
    for (const CCase& c : cases)
    {
        c.change(*b);
        EXPECT_EQ(c.expected, CLightWidgetAdapter::FindWidgetAt(root, c.at)) << c.what;
        b->SetVisible(true);
        b->SetEnabled(true);
        b->SetMouseSensitive(true);
        b->drawer.hits = true;
    }
    // With the root's drawer refusing, a point over no child finds nothing, and the host reports
    // no content there. b still accepts at (60,60).
    root->drawer.hits = false;
    EXPECT_EQ(nullptr, CLightWidgetAdapter::FindWidgetAt(root, C2DPoint(150, 10)));
    EXPECT_FALSE(adapter->HitTestContent(C2DPoint(150, 10)));
    EXPECT_TRUE(adapter->HitTestContent(C2DPoint(60, 60)));

    // The position report goes to the widget under the point, in its coordinates.
    Router().OnMousePosition(CMouse(60, 60));
    // (60,60) minus b's origin (50,50) gives 10,10.
    EXPECT_EQ(Log{"b:position 10,10"}, Take());
}

TEST_F(LightWidgetAdapter, PressDragOutsideAndReleaseStayWithThePressedWidget)
{
    Add(root, "a", C2DRectangle(20, 20, 40, 40));
    Router().OnMouseEnter(CMouse(30, 30));
    Router().OnLeftButtonDown(CMouse(30, 30, true));
    // a spans 20..60, so (100,100) is outside it. The press's capture keeps the drag with a, at
    // 100-20 = 80,80, and a leave follows.
    Router().OnMouseDrag(CMouse(100, 100, true));
    Router().OnMouseDrag(CMouse(35, 35, true));
    Router().OnMouseDrag(CMouse(150, 100, true));
    // A plain move made while captured also goes to a rather than to the root.
    Router().OnMouseMove(CMouse(150, 100, true));
    // Releasing the captured button ends the capture. The adapter then adds its own click, even at
    // a point outside a.
    Router().OnLeftButtonUp(CMouse(150, 100));
    EXPECT_EQ((Log{"a:enter 10,10", "a:ldown 10,10 L", "a:focus+", "a:drag 80,80 L", "a:leave",
                   "a:enter 15,15 L", "a:drag 15,15 L", "a:drag 130,80 L", "a:leave", "a:move 130,80 L",
                   "a:lup 130,80", "a:lclick 130,80"}),
              Take());
    EXPECT_EQ(nullptr, Input().GetCapture());

    // Without a capture a release is only a release, and platform clicks are ignored.
    Router().OnLeftButtonUp(CMouse(30, 30));
    // The platform's left click is not passed on, but the right double click is, as the log shows.
    Router().OnLeftClick(CMouse(30, 30));
    Router().OnRightDoubleClick(CMouse(30, 30));
    EXPECT_EQ((Log{"a:lup 10,10", "a:rdouble 10,10"}), Take());

    // The capture lasts while another button is still down.
    Router().OnRightButtonDown(CMouse(30, 30, true, true));
    // The left button is still down, so the capture stays. The right release yields rup and rclick
    // at 190-20 = 170 and 140-20 = 120.
    Router().OnRightButtonUp(CMouse(190, 140, true));
    EXPECT_NE(nullptr, Input().GetCapture());
    Router().OnLeftButtonUp(CMouse(190, 140));
    EXPECT_EQ(nullptr, Input().GetCapture());
    EXPECT_EQ((Log{"a:rdown 10,10 L R", "a:focus+", "a:rup 170,120 L", "a:rclick 170,120 L", "a:lup 170,120", "a:lclick 170,120"}),
              Take());
}

TEST_F(LightWidgetAdapter, MovingFromOneWidgetToAnotherLeavesThenEnters)
{
    Add(root, "a", C2DRectangle(10, 10, 30, 30));
    Add(root, "b", C2DRectangle(50, 10, 30, 30));
    // The first move into a gives only an enter, and a second move inside a gives a move. Crossing
    // into b leaves a before entering b.
    Router().OnMouseMove(CMouse(15, 15));
    Router().OnMouseMove(CMouse(16, 15));
    Router().OnMouseMove(CMouse(55, 15));
    Router().OnMouseMove(CMouse(56, 15));
    Router().OnMouseLeave(CMouse(300, 300));
    // The second leave adds nothing, since no widget is under the mouse any more.
    Router().OnMouseLeave(CMouse(300, 300));
    EXPECT_EQ((Log{"a:enter 5,5", "a:move 6,5", "a:leave", "b:enter 5,5", "b:move 6,5", "b:leave"}), Take());
    EXPECT_EQ(nullptr, adapter->GetCursor());
}

TEST_F(LightWidgetAdapter, WheelAndKeysGoToTheFocusedWidget)
{
    CTestLightWidget* a = Add(root, "a", C2DRectangle(10, 10, 30, 30));
    Add(root, "b", C2DRectangle(50, 10, 30, 30));
    LightWidgetTest::CWheel wheel;
    LightWidgetTest::CKey key;
    // With nothing focused, the wheel and the key reach no widget, and no widget wants keys.
    Router().OnMouseWheel(wheel);
    Keys().OnKeyDown(key);
    EXPECT_FALSE(Keys().WantsKey(key));
    EXPECT_TRUE(Take().empty());

    a->SetFocus(true);
    Router().OnMouseMove(CMouse(55, 15));
    // The mouse is over b, yet the wheel goes to the focused a.
    Router().OnMouseWheel(wheel);
    EXPECT_TRUE(Keys().WantsKey(key));
    Keys().OnKeyDown(key);
    Keys().OnKeyUp(key);
    EXPECT_EQ((Log{"a:focus+", "b:enter 5,5", "a:wheel 3", "a:keydown 0 a", "a:keyup 0 a"}), Take());

    // Focusing the focused widget again while the host has the keyboard tells it again.
    ASSERT_TRUE(adapter->HasFocus());
    a->SetFocus(true);
    EXPECT_EQ(Log{"a:focus+"}, Take());
    Private::CDummyEvent lost;
    // Losing the host's keyboard focus tells a, and clears the input manager's focus.
    Keys().OnFocusLost(lost);
    EXPECT_EQ(Log{"a:focus-"}, Take());
    EXPECT_EQ(nullptr, Input().GetFocus());
}

TEST_F(LightWidgetAdapter, WidgetsRemovedWhileTheirEventIsRoutedAreLeftAlone)
{
    struct CCase
    {
        const char* trigger;  // the entry after which the widget goes
        bool deleteIt;
    };
    // Each case names the log entry after which a's subtree is removed. It also says whether the
    // subtree is deleted or kept alive in keep.
    for (const CCase& c : {CCase{"ldown", true}, CCase{"ldown", false}, CCase{"enter", true}, CCase{"drag", true},
                           CCase{"lup", true}, CCase{"focus+", true}, CCase{"leave", true}})
    {
        SCOPED_TRACE(std::string(c.trigger) + (c.deleteIt ? " deleted" : " removed"));
        CTestLightWidget* a = Add(root, "a", C2DRectangle(20, 20, 40, 40));
        CTestLightWidget* inner = Add(a, "inner", C2DRectangle(5, 5, 20, 20));
        std::unique_ptr<ILightWidget> keep;
        bool gone = false;
        // This runs inside inner's handler, and deleting a's subtree destroys this closure with
        // inner.
        inner->onEntry = [&, a](const std::string& entry) {
            if (gone || entry.compare(0, std::string(c.trigger).size(), c.trigger) != 0)
                return;
            // The whole subtree of a goes, from inside inner's own handler (which goes with it:
            // nothing of this closure is touched after the deletion).
            const bool deleteIt = c.deleteIt;
            ILightWidget* doomed = a;
            std::unique_ptr<ILightWidget>* holder = &keep;
            gone = true;
            inner = nullptr;
            root->RemoveChild(doomed);
            if (deleteIt)
                delete doomed;
            else
                holder->reset(doomed);
        };
        Router().OnMouseMove(CMouse(30, 30));
        Router().OnLeftButtonDown(CMouse(30, 30, true));
        Router().OnMouseDrag(CMouse(31, 31, true));
        Router().OnMouseDrag(CMouse(150, 100, true));
        Router().OnLeftButtonUp(CMouse(150, 100));
        LightWidgetTest::CKey key;
        Keys().OnKeyDown(key);
        Router().OnMouseMove(CMouse(30, 30));
        EXPECT_EQ(nullptr, Input().GetCapture());
        // Focus may fall back to the root; any other widget would be a stale one.
        EXPECT_EQ(nullptr, Input().GetFocus() == root ? nullptr : Input().GetFocus());

        // Once it went, only the root hears anything.
        const Log log = Take();
        size_t i = 0;
        // Skips to the trigger entry. Every entry after it must come from the root.
        while (i < log.size() && log[i].compare(0, 6 + std::string(c.trigger).size(), "inner:" + std::string(c.trigger)) != 0)
            ++i;
        ASSERT_LT(i, log.size());
        for (++i; i < log.size(); ++i)
            EXPECT_EQ(0u, log[i].find("root:")) << log[i];
        EXPECT_EQ(nullptr, inner);
        keep.reset();
        // keep.reset deletes a subtree that was only removed, and RemoveAllChildren clears the
        // tree for the next case.
        root->RemoveAllChildren();
    }
}

TEST_F(LightWidgetAdapter, WidgetsDeletedByAListenerOfTheirOwnEventsAreLeftAlone)
{
    // A skin deletes the widget from a listener of one of its events: the widget announces
    // nothing more and the rest of the input reaches only the root.
    struct CDeleter : Core::ICommand, Core::TIArgCommand<const IEvent&>, Core::TIArgCommand<const C2DPoint&>,
                      Core::TIArgCommand<const C2DRectangle&>
    {
        // Deletes through a pointer to the test's own variable and nulls that variable first.
        // Later events and the test's checks then see the widget as gone.
        void Execute() override
        {
            // Makes any event after the deletion do nothing.
            if (*widget == nullptr)
                return;
            CTestLightWidget* doomed = *widget;
            *widget = nullptr;
            root->RemoveChild(doomed);
            delete doomed;
        }
        // Every typed event leads to the same deletion.
        void Execute(const IEvent&) override { Execute(); }
        void Execute(const C2DPoint&) override { Execute(); }
        void Execute(const C2DRectangle&) override { Execute(); }
        CTestLightWidget** widget = nullptr;
        ILightWidget* root = nullptr;
    };
    const char* const events[] = {"input", "mouse over", "focus", "position", "invalidated"};
    for (const char* event : events)
    {
        SCOPED_TRACE(event);
        CTestLightWidget* a = Add(root, "a", C2DRectangle(20, 20, 40, 40));
        CDeleter deleter;
        deleter.widget = &a;
        deleter.root = root;
        const std::string e = event;
        if (e == "input")
            a->GetNativeEventsEvent().AddListener(deleter);
        else if (e == "mouse over")
            a->GetMouseOverChangedEvent().AddListener(static_cast<Core::ICommand&>(deleter));
        else if (e == "focus")
            a->GetFocusChangedEvent().AddListener(static_cast<Core::ICommand&>(deleter));
        else if (e == "position")
            a->GetPositionChangedEvent().AddListener(deleter);
        else
            a->GetInvalidatedRectangleEvent().AddListener(deleter);
        // Every case runs the same input. Whichever event the listener watches, a must be deleted
        // by the check below.
        Router().OnMousePosition(CMouse(30, 30));
        Router().OnMouseMove(CMouse(30, 30));
        Router().OnLeftButtonDown(CMouse(30, 30, true));
        Router().OnMouseDrag(CMouse(31, 31, true));
        Router().OnLeftButtonUp(CMouse(31, 31));
        // Only a widget that survived the input is hidden.
        if (a != nullptr)
            a->SetVisible(false);
        LightWidgetTest::CKey key;
        Keys().OnKeyDown(key);
        Router().OnMouseMove(CMouse(150, 100));
        EXPECT_EQ(nullptr, a);
        EXPECT_EQ(nullptr, Input().GetCapture());
        // The log is discarded. Only the deletion and the cleared capture are checked.
        Take();
        root->RemoveAllChildren();
    }
}

TEST_F(LightWidgetAdapter, TheHostMayGoWhileItRoutes)
{
    CTestLightWidget* a = Add(root, "a", C2DRectangle(20, 20, 40, 40));
    // Deletes the host from a's click handler, which runs while the adapter handles the release.
    a->onEntry = [this](const std::string& entry) {
        if (entry.compare(0, 6, "lclick") == 0)
            adapter.reset();
    };
    CLightWidgetAdapter* host = adapter.get();
    // The router reference is taken beforehand, so the release is sent to the host that gets
    // deleted.
    IMouseTarget& router = *host->GetMouseTarget();
    router.OnLeftButtonDown(CMouse(30, 30, true));
    router.OnLeftButtonUp(CMouse(30, 30));
    EXPECT_EQ(nullptr, adapter);
}

TEST_F(LightWidgetAdapter, CocoaInputReachesLightWidgetsInTheirCoordinates)
{
    Add(root, "a", C2DRectangle(20, 20, 40, 40));
    // Real AppKit events: positions reach a less its origin (30-20 = 10). The press focuses a so
    // the key reaches it, and the move to x=250 leaves a.
    Mouse(NSMouseMoved, 30, 30);
    Mouse(NSLeftMouseDown, 30, 30);
    Mouse(NSLeftMouseUp, 31, 30);
    AppKitDriver::SendKey(window, NSKeyDown, "x");
    AppKitDriver::SendScroll(window, At(30, 30), 2.0f);
    Mouse(NSMouseMoved, 250, 30);
    EXPECT_EQ((Log{"a:enter 10,10", "a:move 10,10", "a:ldown 10,10 L", "a:focus+", "a:lup 11,10", "a:lclick 11,10",
                   "a:keydown 0 x", "a:wheel 2", "a:leave"}),
              Take());
}

}  // namespace
