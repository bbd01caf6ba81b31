/*
 * Tests of the Cocoa framework window driven through the headless AppKit driver, each alongside
 * the fixture's own key window. A small window subclass chooses panel or plain window creation and
 * can hand out a refusing events target. Counters on the destroy, deleted and changed events check
 * how often each notification arrives. The tests cover state held before creation, child windows
 * and placement, Escape and modal runs, content widgets sizing the window, deletion from inside
 * the window's own handlers, closing while allocations fail, a drawn snapshot, and the default
 * button following the focus.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Quarn/Audio/DSP/AllocationCounter.h"
#include "Quarn/GUI/OSX/WidgetTestSupport.h"
#include "Quarn/Graphics/ColorDrawer.h"
#include "Quarn/Graphics/GraphicsTestUtilities.h"
#include "Quarn/GUI/DefaultButtonManager.h"

namespace {

using namespace Quarn;
using namespace Quarn::GUI;
using WidgetTest::CTestWidget;
using GraphicsTest::CEventCount;

// Counts notifications of a provider that may go before it (it never unregisters).
struct CCount : Core::ICommand
{
    void Execute() override { ++count; }
    int count = 0;
};

// An events target whose OnCreated returns false, so a window that hands it out fails its
// creation.
struct CRefuser : CNativeWidgetEventsHandler
{
    CRefuser() : CNativeWidgetEventsHandler(nullptr) {}
    bool OnCreated(IWindowCreateEvent&) override { return false; }
};

// A concrete window that creates its native object through CreatePanel or CreateWindow, as chosen
// at construction. With refuse set it gives the refuser as its events target in place of its own.
class CTestWindow : public CWindow
{
public:
    explicit CTestWindow(bool panel = false) : panel(panel) {}

    bool CreateNative(void* parent) override { return panel ? CreatePanel(parent) : CreateWindow(parent); }
    IWidgetEventsTarget* GetEventsTarget() override { return refuse ? &refuser : CWindow::GetEventsTarget(); }

    bool panel;
    bool refuse = false;
    CRefuser refuser;
};

// Counts notifications, allocating as it does, so that memory running out reaches it.
struct CAllocatingCount : Core::ICommand
{
    void Execute() override
    {
        // When this allocation fails, it throws before count moves, so a listener that ran out of
        // memory keeps its count at 0.
        heard.push_back(std::string(64, 'x'));
        ++count;
    }
    std::vector<std::string> heard;
    int count = 0;
};

class WindowFixture : public WidgetTest::CWindowFixture
{
protected:
    // The framework window's native handle, taken as the Cocoa window object.
    id Native(IWindow& w) { return static_cast<id>(w.GetNativeHandle()); }
    // Sends an Escape key-down straight to the window, whether or not it is key.
    void Escape(IWindow& w) { AppKitDriver::SendKey(Native(w), NSKeyDown, "\x1b"); }
};

// Setters with no native window only store values, and a repeated equal value notifies once.
// Destroy, BringToFront and RunModal are called here with no native window to run.
TEST_F(WindowFixture, StateIsKeptWithoutAWindowAndAppliedOnCreation)
{
    CTestWindow w;
    CEventCount visible(w.GetVisibleChangedEvent()), opacity(w.GetOpacityChangedEvent());
    w.SetTitle("Settings");
    w.SetOpacity(0.75f);
    w.SetOpacity(0.75f);
    w.SetPosition(Core::C2DPoint(50, 60));
    w.SetSize(Core::C2DSize(300, 200));
    w.SetVisible(false);
    w.SetVisible(false);
    // Each counter reads 1 although its value was set twice: the second, equal set does not
    // notify.
    EXPECT_EQ(1, visible.count);
    EXPECT_EQ(1, opacity.count);
    EXPECT_FALSE(w.IsCreated());
    EXPECT_EQ(nullptr, w.GetNativeHandle());
    EXPECT_EQ(nullptr, w.GetNativeWindow());
    EXPECT_FALSE(w.IsShown());
    EXPECT_FALSE(w.HasFocus());
    EXPECT_FALSE(w.IsTransparent());
    EXPECT_EQ(nullptr, w.GetContent());
    EXPECT_EQ(Core::C2DSize(0, 0), w.GetClientSize());
    EXPECT_STREQ("Settings", w.GetTitle());
    w.Destroy();
    w.BringToFront();
    w.RunModal();

    // Creation applies every stored value (title, opacity, position, size, hidden) to the new
    // native window.
    ASSERT_TRUE(w.CreateWithParent(nullptr));
    id native = Native(w);
    EXPECT_EQ(w.GetNativeHandle(), static_cast<void*>(native));
    EXPECT_EQ(&w, CWindowRoot::FromNativeHandle(native));
    EXPECT_EQ("Settings", NSStringToStd(ObjCSend<id>(native, "title")));
    EXPECT_FLOAT_EQ(0.75f, ObjCSend<float>(native, "alphaValue"));
    // An opacity of 0.75, below 1, makes the window report itself transparent.
    EXPECT_TRUE(w.IsTransparent());
    EXPECT_EQ(NO, ObjCSend<BOOL>(native, "isVisible"));
    EXPECT_EQ(Core::C2DPoint(50, 60), w.GetPosition());
    EXPECT_EQ(Core::C2DSize(300, 200), w.GetSize());
    w.SetVisible(true);
    EXPECT_TRUE(w.IsShown());
    w.SetFocus(true);
    EXPECT_TRUE(w.HasFocus());
    // Making the fixture window key takes the focus away from w, and HasFocus follows.
    ObjCSend(window, "makeKeyWindow");
    EXPECT_FALSE(w.HasFocus());

    // A second creation replaces the first window.
    CCount destroyed;
    // This listener shows the first native window ending when the second creation replaces it.
    w.GetDestroyEvent().AddListener(destroyed);
    ASSERT_TRUE(w.CreateWithParent(nullptr));
    // The new window may well lie where the first one's memory was: its being there and the first
    // one's end are what tell the replacement.
    EXPECT_NE(nullptr, Native(w));
    EXPECT_EQ(&w, CWindowRoot::FromNativeHandle(Native(w)));
    EXPECT_EQ(1, destroyed.count);
    // The listener is removed before it goes out of scope, which happens before w's end, so w
    // keeps no pointer to it.
    w.GetDestroyEvent().RemoveListener(&destroyed);
}

TEST_F(WindowFixture, RefusedCreationAndChildWindows)
{
    CTestWindow refused;
    refused.refuse = true;
    EXPECT_FALSE(refused.CreateWithParent(nullptr));
    EXPECT_FALSE(refused.IsCreated());

    // Level 3 on the parent window; the panel created as its child takes the same level.
    ObjCSend(window, "setLevel:", NSInteger(3));
    CTestWindow panel(true);
    panel.SetPosition(Core::C2DPoint(5, 5));
    ASSERT_TRUE(panel.CreateWithParent(window));
    EXPECT_EQ(3, ObjCSend<NSInteger>(Native(panel), "level"));
    EXPECT_EQ(window, ObjCSend<id>(Native(panel), "parentWindow"));
    EXPECT_EQ(window, panel.GetNativeWindow());

    // Placed at a widget: moved by its place in the window; a widget without a view refuses.
    CTestWindow atWidget;
    CTestWidget viewless;
    // viewless was never created, so it has no view to place the window at, and its position stays
    // at 0,0.
    EXPECT_FALSE(atWidget.CreateAtWidget(viewless));
    EXPECT_EQ(Core::C2DPoint(0, 0), atWidget.GetPosition());
    CTestWidget anchor;
    anchor.SetPosition(Core::C2DPoint(30, 40));
    anchor.SetSize(Core::C2DSize(10, 10));
    ASSERT_TRUE(anchor.CreateIn(content));
    atWidget.SetPosition(Core::C2DPoint(100, 100));
    ASSERT_TRUE(atWidget.CreateAtWidget(anchor));
    // The window's own position of 100,100 is offset by the anchor's 30,40 in the content view,
    // giving 130,140.
    EXPECT_EQ(Core::C2DPoint(130, 140), atWidget.GetPosition());
    EXPECT_EQ(window, ObjCSend<id>(Native(atWidget), "parentWindow"));
}

TEST_F(WindowFixture, EscapeClosesOnlyWhenAsked)
{
    CTestWindow panel(true);
    panel.SetSize(Core::C2DSize(120, 80));
    ASSERT_TRUE(panel.CreateWithParent(window));
    CEventCount destroyed(panel.GetDestroyEvent());
    // Without SetCloseOnEscape, Escape leaves the panel open.
    Escape(panel);
    EXPECT_TRUE(panel.IsCreated());
    EXPECT_EQ(0, destroyed.count);

    panel.SetCloseOnEscape(true);
    // Once asked, only Escape closes: another key leaves the panel open.
    AppKitDriver::SendKey(Native(panel), NSKeyDown, "q");
    EXPECT_TRUE(panel.IsCreated());
    Escape(panel);
    EXPECT_FALSE(panel.IsCreated());
    EXPECT_EQ(1, destroyed.count);
    // The closed panel no longer counts among the fixture window's children.
    EXPECT_EQ(0, ObjCSend<NSUInteger>(ObjCSend<id>(window, "childWindows"), "count"));

    // The framework window outlives its native one and can be created again.
    ASSERT_TRUE(panel.CreateWithParent(window));
    EXPECT_TRUE(panel.IsCreated());
}

TEST_F(WindowFixture, ModalRunsEndWhenTheWindowCloses)
{
    CTestWindow dialog(true);
    dialog.SetCloseOnEscape(true);
    ASSERT_TRUE(dialog.CreateWithParent(nullptr));
    bool modalDuringRun = false;
    // The responder stands in for the modal loop. It records IsModal during the run and closes the
    // dialog with Escape, and its return ends the run.
    AppKitDriver::SetModalResponder([&](const AppKitDriver::CModalRequest& request) -> NSInteger {
        modalDuringRun = dialog.IsModal();
        AppKitDriver::SendKey(request.object, NSKeyDown, "\x1b");
        return 0;
    });
    dialog.RunModal();
    EXPECT_TRUE(modalDuringRun);
    EXPECT_FALSE(dialog.IsModal());
    EXPECT_FALSE(dialog.IsCreated());
    ASSERT_EQ(1u, AppKitDriver::ModalRequests().size());
    EXPECT_EQ(AppKitDriver::CModalRequest::eWindow, AppKitDriver::ModalRequests()[0].kind);

    // A run the responder ends without closing leaves the window open.
    AppKitDriver::SetModalResponder([](const AppKitDriver::CModalRequest&) -> NSInteger { return 1; });
    ASSERT_TRUE(dialog.CreateWithParent(nullptr));
    dialog.RunModal();
    EXPECT_TRUE(dialog.IsCreated());
    EXPECT_FALSE(dialog.IsModal());
}

TEST_F(WindowFixture, ContentWidgetSizesTheWindow)
{
    CTestWindow w;
    // This size before creation is overridden once a content widget is set.
    w.SetSize(Core::C2DSize(280, 202));
    ASSERT_TRUE(w.CreateWithParent(nullptr));
    CEventCount sized(w.GetSizeChangedEvent());
    // Collects the size of each size event the window publishes on its native events event,
    // ignoring every other kind of event.
    struct CSizeEvents : Core::TIArgCommand<const IEvent&>
    {
        void Execute(const IEvent& e) override
        {
            if (auto* s = dynamic_cast<const ISizeEvent*>(&e))
                sizes.push_back(s->GetSize());
        }
        std::vector<Core::C2DSize> sizes;
    } published;
    w.GetNativeEventsEvent().AddListener(published);

    // Made on the heap because SetContent with true hands ownership to the window, which deletes
    // the widget when it is replaced.
    auto* widget = new CTestWidget(false);
    widget->SetSize(Core::C2DSize(300, 200));
    CCount deleted;
    widget->GetDeletedEvent().AddListener(deleted);
    widget->CreateInWindow(w);
    w.SetContent(*widget, true);
    EXPECT_EQ(widget, w.GetContent());
    // The client size follows the content's 300x200, not the 280x202 the window was given.
    EXPECT_EQ(Core::C2DSize(300, 200), w.GetClientSize());

    widget->SetSize(Core::C2DSize(320, 240));
    // Resizing the content resizes the window to the same 320x240. It publishes at least one size
    // event, and the last one carries that size.
    EXPECT_EQ(Core::C2DSize(320, 240), w.GetSize());
    EXPECT_LE(1, sized.count);
    ASSERT_FALSE(published.sizes.empty());
    EXPECT_EQ(Core::C2DSize(320, 240), published.sizes.back());

    // An owned content widget goes when another takes its place; one not owned stays.
    CTestWidget second(false);
    second.SetSize(Core::C2DSize(100, 100));
    ASSERT_TRUE(second.CreateIn(content));
    w.SetContent(second, false);
    // Replacing the owned content deleted it, once.
    EXPECT_EQ(1, deleted.count);
    EXPECT_EQ(Core::C2DSize(100, 100), w.GetClientSize());
    // published was declared after w and goes first, so it leaves w's listeners here.
    w.GetNativeEventsEvent().RemoveListener(&published);
}

// Deletes its window when the window tells it that it is going.
struct CDeletingTarget : CNativeWidgetEventsHandler
{
    CDeletingTarget() : CNativeWidgetEventsHandler(nullptr) {}
    // Deletes the window from inside its own destroying notification, then clears target so the
    // test can see that it ran.
    void OnDestroying(IEvent&) override
    {
        delete target;
        target = nullptr;
    }
    CWindow* target = nullptr;
};

// A panel whose events target is the given deleting target, pointed back at this window on
// construction.
class CSelfDeletingWindow : public CTestWindow
{
public:
    explicit CSelfDeletingWindow(CDeletingTarget& events) : CTestWindow(true), events(events)
    {
        events.target = this;
    }
    IWidgetEventsTarget* GetEventsTarget() override { return &events; }
    CDeletingTarget& events;
};

// Each way of closing deletes the framework window from inside its own destroying notification:
// Escape, Destroy, a Cocoa close, and Escape during a modal run.
TEST_F(WindowFixture, DeletingAWindowFromItsOwnHandlersIsSafe)
{
    enum EClose
    {
        eEscape,
        eDestroy,
        eCocoaClose,
        eModalEscape
    };
    for (EClose how : {eEscape, eDestroy, eCocoaClose, eModalEscape})
    {
        SCOPED_TRACE(how);
        CDeletingTarget events;
        auto* w = new CSelfDeletingWindow(events);
        w->SetCloseOnEscape(true);
        ASSERT_TRUE(w->CreateWithParent(window));
        // Retained so the native object outlives its deleted framework window and can still be
        // sent events.
        id native = objc_retain(Native(*w));
        // Set in every case, but only the modal case runs a loop that uses it.
        AppKitDriver::SetModalResponder([](const AppKitDriver::CModalRequest& request) -> NSInteger {
            AppKitDriver::SendKey(request.object, NSKeyDown, "\x1b");
            return 0;
        });
        switch (how)
        {
        case eEscape:
            AppKitDriver::SendKey(native, NSKeyDown, "\x1b");
            break;
        case eDestroy:
            w->Destroy();
            break;
        case eCocoaClose:
            ObjCSend(native, "close");
            break;
        case eModalEscape:
            w->RunModal();
            break;
        }
        // A cleared target shows OnDestroying ran and deleted the window.
        EXPECT_EQ(nullptr, events.target);
        // The native window lives on without its framework window and ignores what comes.
        AppKitDriver::SendKey(native, NSKeyDown, "\x1b");
        ObjCSend(native, "makeKeyWindow");
        objc_release(native);
        // Whatever the way of closing, the native window has left its parent.
        EXPECT_EQ(0, ObjCSend<NSUInteger>(ObjCSend<id>(window, "childWindows"), "count"));
    }
    // Deleted while its native window is open.
    auto* w = new CTestWindow(false);
    ASSERT_TRUE(w->CreateWithParent(nullptr));
    id native = objc_retain(Native(*w));
    delete w;
    AppKitDriver::SendKey(native, NSKeyDown, "\x1b");
    objc_release(native);
}

// A framework window closes whole however short memory is, also while it runs short for a while,
// and so does one deleted while it is open: no exception leaves the close, the native window
// leaves its parent and is freed with the views in it (the widget in it and its adopted content
// view hear theirs go), and listeners that run out of memory have their part dropped.
TEST_F(WindowFixture, AWindowClosesWholeWhileMemoryRunsOut)
{
    {
        // What the first window and widget make once for the process.
        CTestWindow w;
        ASSERT_TRUE(w.CreateWithParent(window));
        CTestWidget widget(false);
        ASSERT_TRUE(widget.CreateIn(ObjCSend<id>(Native(w), "contentView")));
        ASSERT_NE(nullptr, w.GetContent());
        w.Destroy();
    }
    // The live Objective-C instances after the warm-up; each life must return to exactly this
    // count.
    const long live = objc_liveInstanceCount();
    for (const bool deleting : {false, true})
    {
        SCOPED_TRACE(deleting ? "deleted" : "destroyed");
        // One life of a window holding a widget, run once per failure point by the helpers below.
        // nth labels the failure point in messages. failing runs the close while allocations fail
        // and reports whether it threw and whether the failure was reached.
        const auto life = [&](std::size_t nth, auto failing) {
            // A pool for each life collects autoreleased objects, so releasing it before the count
            // check frees them.
            id lifePool = objc_alloc_init(NSAutoreleasePoolClass());
            auto w = std::make_unique<CTestWindow>(false);
            w->SetSize(Core::C2DSize(200, 100));
            ASSERT_TRUE(w->CreateWithParent(window));
            auto widget = std::make_unique<CTestWidget>(false);
            widget->SetSize(Core::C2DSize(50, 40));
            ASSERT_TRUE(widget->CreateIn(ObjCSend<id>(Native(*w), "contentView")));
            // The content view the widget was created in, adopted by the window as its content
            // widget.
            IWidget* adopted = w->GetContent();
            ASSERT_NE(nullptr, adopted);
            CAllocatingCount windowGone, widgetGone, contentGone;
            w->GetDestroyEvent().AddListener(windowGone);
            widget->GetDestroyEvent().AddListener(widgetGone);
            adopted->GetDestroyEvent().AddListener(contentGone);
            w->SetFocus(true);

            const Quarn::Testing::CFailedRun run = failing([&] {
                if (deleting)
                    w.reset();
                else
                    w->Destroy();
            });
            EXPECT_FALSE(run.threw) << nth;
            // Deleting resets w, so the window is either gone or no longer created.
            EXPECT_TRUE(w == nullptr || !w->IsCreated()) << nth;
            EXPECT_EQ(nullptr, widget->GetNativeHandle()) << nth;
            EXPECT_EQ(0u, ObjCSend<NSUInteger>(ObjCSend<id>(window, "childWindows"), "count")) << nth;
            // Each listener hears the close at most once; with memory enough, every one does (a
            // window deleted tells no one).
            for (const CAllocatingCount* gone : {&windowGone, &widgetGone, &contentGone})
            {
                // When no failure was reached, each listener must have been told exactly once,
                // except the window's own listener when the window was deleted. In every other
                // case the count is left free and only checked to be at most 1. For example, a
                // destroy that is never reached by a failure must count 1 for windowGone.
                const bool told = !run.reached && !(deleting && gone == &windowGone);
                EXPECT_EQ(told ? 1 : gone->count, gone->count) << nth;
                EXPECT_GE(1, gone->count) << nth;
            }
            // Only a destroyed window still exists and holds windowGone; a deleted one is null.
            if (w)
                w->GetDestroyEvent().RemoveListener(&windowGone);
            // The widget goes first, then the window, then the pool, so every object of this life
            // is freed before the count is compared.
            widget.reset();
            w.reset();
            objc_release(lifePool);
            EXPECT_EQ(live, objc_liveInstanceCount()) << nth;
        };
        // First each allocation fails alone, in turn; then bursts of failing allocations start
        // from each one.
        EXPECT_TRUE(Quarn::Testing::FailEachAllocationInTurn(life));
        EXPECT_TRUE(Quarn::Testing::FailBurstsFromEachAllocationInTurn(life, 3, 200));
    }
}

TEST_F(WindowFixture, PanelWithWidgetsSnapshot)
{
    CTestWindow panel(true);
    panel.SetSize(Core::C2DSize(160, 100));
    ASSERT_TRUE(panel.CreateWithParent(window));
    // Each colour drawer fills the area of the widget it is set on.
    Graphics::CColorDrawer background(Graphics::CColor(230, 230, 220), true);
    Graphics::CColorDrawer green(Graphics::CColor(40, 160, 60), true);
    Graphics::CColorDrawer orange(Graphics::CColor(240, 140, 20), true);
    CTestWidget host(false);
    host.drawer = &background;
    host.SetSize(Core::C2DSize(160, 100));
    ASSERT_TRUE(host.CreateInWindow(panel));
    CTestWidget left(false), right(false);
    left.drawer = &green;
    right.drawer = &orange;
    left.SetPosition(Core::C2DPoint(10, 10));
    left.SetSize(Core::C2DSize(60, 80));
    right.SetPosition(Core::C2DPoint(80, 50));
    right.SetSize(Core::C2DSize(70, 40));
    ASSERT_TRUE(left.Create(&host));
    ASSERT_TRUE(right.Create(&host));
    right.SetDrawingMode(2);
    // The drawn panel is compared with a stored reference image named for this case.
    auto pixels = WidgetTest::Snapshot(Native(panel));
    ASSERT_NE(nullptr, pixels);
    EXPECT_TRUE(GraphicsTest::MatchesSnapshot(*pixels, "window-panel-with-widgets"));
}

// A push button as the default-button manager sees it.
class CTestButton : public CTestWidget, public IButton
{
public:
    CTestButton() : CTestWidget(true) {}
    // Records each SetDefault argument in order, so the test can check the manager's calls.
    void SetDefault(bool isDefault) override { calls.push_back(isDefault); }
    void Click() override {}
    std::vector<bool> calls;
};

TEST_F(WindowFixture, DefaultButtonFollowsTheFocus)
{
    // The buttons outlive the window's manager, as the window's own widgets do.
    CTestButton ok, cancel;
    CTestWindow w;
    ASSERT_TRUE(w.CreateWithParent(nullptr));
    for (CTestButton* b : {&ok, &cancel})
    {
        b->SetSize(Core::C2DSize(40, 20));
        ASSERT_TRUE(b->CreateIn(ObjCSend<id>(Native(w), "contentView")));
    }
    cancel.SetPosition(Core::C2DPoint(50, 0));
    CDefaultButtonManager& manager = w.GetDefaultButtonManager();
    // Setting ok twice gives true, false, true: the second call first unsets the current default,
    // ok itself, and then sets it again.
    manager.SetDefaultButton(&ok);
    manager.SetDefaultButton(&ok);
    EXPECT_EQ((std::vector<bool>{true, false, true}), ok.calls);
    // The manager then reports no default, yet ok's calls stay at three.
    manager.SetDefaultButton(nullptr);
    EXPECT_EQ(nullptr, manager.GetDefaultButton());
    EXPECT_EQ(3u, ok.calls.size());
    manager.SetDefaultButton(&cancel);
    ok.calls.clear();
    cancel.calls.clear();

    // The registered button that gains the focus becomes the default one.
    ok.SetFocus(true);
    EXPECT_EQ(&ok, manager.GetDefaultButton());
    EXPECT_EQ((std::vector<bool>{false}), cancel.calls);
    EXPECT_EQ((std::vector<bool>{true}), ok.calls);
}

}  // namespace
