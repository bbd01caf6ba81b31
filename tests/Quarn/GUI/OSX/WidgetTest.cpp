#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <new>
#include <string>

#include "Quarn/Audio/DSP/AllocationCounter.h"
#include "Quarn/GUI/OSX/WidgetTestSupport.h"
#include "Quarn/Graphics/GraphicsTestUtilities.h"
#include "Quarn/Graphics/ColorDrawer.h"
#include "Quarn/Graphics/DrawSurface.h"
#include "Quarn/GUI/IsolationWidget.h"
#include "Quarn/GUI/OSX/WidgetAdapter.h"

namespace {

using namespace Quarn;
using namespace Quarn::GUI;
using WidgetTest::CTestWidget;
using Strings = std::vector<std::string>;
using GraphicsTest::CEventCount;

// Counts notifications of a provider that may go before it (it never unregisters).
struct CCount : Core::ICommand
{
    void Execute() override { ++count; }
    int count = 0;
};

class WidgetFixture : public WidgetTest::CWindowFixture
{
protected:
    // A widget at (10, 20), 100 x 50, in the content view.
    std::unique_ptr<CTestWidget> Make(bool interactive = true)
    {
        auto widget = std::make_unique<CTestWidget>(interactive);
        widget->SetPosition(Core::C2DPoint(10, 20));
        widget->SetSize(Core::C2DSize(100, 50));
        EXPECT_TRUE(widget->CreateIn(content));
        return widget;
    }
    // A widget at (150, 100), 120 x 80, drawn by the drawer, not interactive.
    std::unique_ptr<CTestWidget> MakeRight(Graphics::C2DGraphicsBase& drawer)
    {
        auto widget = std::make_unique<CTestWidget>(false);
        widget->drawer = &drawer;
        widget->SetPosition(Core::C2DPoint(150, 100));
        widget->SetSize(Core::C2DSize(120, 80));
        EXPECT_TRUE(widget->CreateIn(content));
        return widget;
    }
};

TEST_F(WidgetFixture, StateIsKeptWithoutAViewAndAppliedOnCreation)
{
    CTestWidget widget;
    CEventCount enabled(widget.GetEnabledChangedEvent()), visible(widget.GetVisibleChangedEvent()),
        opacity(widget.GetOpacityChangedEvent());
    widget.SetEnabled(false);
    widget.SetVisible(false);
    widget.SetVisible(false);
    widget.SetOpacity(1.5f);  // clamped to the stored 1.0: no change
    widget.SetOpacity(0.5f);
    widget.SetPosition(Core::C2DPoint(10, 20));
    widget.MoveBy(Core::C2DPoint(5, 5));
    widget.SetSize(Core::C2DSize(100, 50));
    EXPECT_EQ(1, enabled.count);
    EXPECT_EQ(1, visible.count);
    EXPECT_EQ(1, opacity.count);

    // Without a view: the stored state, and nothing native.
    EXPECT_FALSE(widget.IsCreated());
    EXPECT_EQ(nullptr, widget.GetNativeHandle());
    EXPECT_EQ(nullptr, widget.GetNativeWindow());
    EXPECT_EQ(nullptr, widget.GetParent());
    EXPECT_FALSE(widget.HasFocus());
    EXPECT_FALSE(widget.IsShown());
    EXPECT_FALSE(widget.HitTest(Core::C2DPoint(1, 1)));
    EXPECT_EQ(Core::C2DPoint(15, 25), widget.GetPosition());
    EXPECT_EQ(Core::C2DRectangle(0, 0, 100, 50), widget.GetClientRectangle());
    widget.Invalidate();
    widget.BringToFront();
    widget.SetFocus(true);
    std::unique_ptr<Containers::IIterator<IWidget>> children(widget.NewChildIterator());
    EXPECT_EQ(nullptr, children->First());
    EXPECT_TRUE(children->IsEnd());

    ASSERT_TRUE(widget.CreateIn(content));
    id view = static_cast<id>(widget.GetNativeHandle());
    EXPECT_EQ(window, widget.GetNativeWindow());
    EXPECT_EQ(YES, ObjCSend<BOOL>(view, "isHidden"));
    EXPECT_FLOAT_EQ(0.5f, ObjCSend<float>(view, "alphaValue"));
    EXPECT_EQ(Core::C2DPoint(15, 25), widget.GetPosition());
    EXPECT_EQ(Core::C2DSize(100, 50), widget.GetSize());
    const NSRect frame = ObjCSend<NSRect>(view, "frame");
    EXPECT_EQ(200 - 25 - 50, int(frame.origin.y));
    IWidget* parent = widget.GetParent();
    ASSERT_NE(nullptr, parent);
    EXPECT_EQ(content, parent->GetNativeHandle());
    EXPECT_EQ(parent, widget.GetParent());
    widget.SetVisible(true);
    EXPECT_TRUE(widget.HitTest(Core::C2DPoint(5, 5)));
    EXPECT_TRUE(widget.HitTest(Core::C2DPoint(99, 49)));
    EXPECT_FALSE(widget.HitTest(Core::C2DPoint(100, 5)));
    widget.SetVisible(false);
    EXPECT_FALSE(widget.HitTest(Core::C2DPoint(5, 5)));
    widget.SetVisible(true);

    // Showing the view directly reaches the widget once; its own SetVisible fires once too.
    widget.SetVisible(false);
    const int before = visible.count;
    ObjCSend(view, "setHidden:", NO);
    EXPECT_TRUE(widget.IsVisible());
    EXPECT_EQ(before + 1, visible.count);
    widget.SetVisible(false);
    EXPECT_EQ(before + 2, visible.count);
    EXPECT_EQ(YES, ObjCSend<BOOL>(view, "isHidden"));

    widget.SetOpacity(-1.0f);
    EXPECT_FLOAT_EQ(0.0f, ObjCSend<float>(view, "alphaValue"));
    EXPECT_FLOAT_EQ(0.0f, widget.GetOpacity());
}

TEST_F(WidgetFixture, MouseSequencesReachTheTargetInWidgetCoordinates)
{
    auto widget = Make();
    Strings expected;
    // Press, drag, release outside the widget: the view that took the press gets the rest.
    Mouse(NSLeftMouseDown, 15, 25);
    Mouse(NSLeftMouseDragged, 40, 30);
    Mouse(NSLeftMouseUp, 250, 150);
    // The press also gives the interactive widget the keyboard focus.
    EXPECT_EQ((Strings{"focus+", "ldown 5,5 L", "drag 30,10 L", "lup 240,130", "lclick 240,130"}),
              widget->recorder.Take());

    // A double click: no second press, the release gives the double click; a third press and
    // release only the release.
    Mouse(NSLeftMouseDown, 20, 30, 1);
    Mouse(NSLeftMouseUp, 20, 30, 1);
    Mouse(NSLeftMouseDown, 20, 30, 2);
    Mouse(NSLeftMouseUp, 20, 30, 2);
    Mouse(NSLeftMouseDown, 20, 30, 3);
    Mouse(NSLeftMouseUp, 20, 30, 3);
    EXPECT_EQ((Strings{"ldown 10,10 L", "lup 10,10", "lclick 10,10", "lup 10,10", "ldouble 10,10", "lup 10,10"}),
              widget->recorder.Take());

    // The right press reports the button as it was before the press.
    Mouse(NSRightMouseDown, 20, 30);
    Mouse(NSRightMouseDragged, 21, 30);
    Mouse(NSRightMouseUp, 20, 30);
    EXPECT_EQ((Strings{"rdown 10,10", "drag 11,10 R", "rup 10,10", "rclick 10,10"}), widget->recorder.Take());

    AppKitDriver::SendScroll(window, At(20, 30), -1.7f, NSShiftKeyMask);
    AppKitDriver::SendScroll(window, At(20, 30), 0.9f);
    EXPECT_EQ((Strings{"wheel -1 shift", "wheel 0"}), widget->recorder.Take());
}

TEST_F(WidgetFixture, MovesGiveEnterMoveAndLeave)
{
    auto widget = Make();
    CEventCount over(widget->GetMouseOverChangedEvent());
    Mouse(NSMouseMoved, 200, 150);
    Mouse(NSMouseMoved, 15, 25);
    EXPECT_TRUE(widget->IsMouseOver());
    Mouse(NSMouseMoved, 16, 25);
    Mouse(NSMouseMoved, 200, 150);
    EXPECT_FALSE(widget->IsMouseOver());
    EXPECT_EQ((Strings{"enter 5,5", "move 5,5", "move 6,5", "leave"}), widget->recorder.Take());
    EXPECT_EQ(2, over.count);

    // A point the drawer's hit test refuses is not over the content; the click there falls
    // through to the view beneath.
    Graphics::CColorDrawer seeThrough(Graphics::CColor(0, 0, 0), false);
    widget->drawer = &seeThrough;
    widget->SetOpacity(0.5f);
    Mouse(NSMouseMoved, 15, 25);
    EXPECT_FALSE(widget->IsMouseOver());
    EXPECT_EQ(content, ObjCSend<id>(content, "hitTest:", At(15, 25)));
    widget->SetMouseSensitive(true);
    widget->SetOpacity(1.0f);
    EXPECT_EQ(widget->GetNativeHandle(), ObjCSend<id>(content, "hitTest:", At(15, 25)));
    widget->drawer = nullptr;
}

TEST_F(WidgetFixture, KeysModifiersAndFocusChanges)
{
    auto first = Make();
    auto second = std::make_unique<CTestWidget>();
    second->SetPosition(Core::C2DPoint(150, 20));
    second->SetSize(Core::C2DSize(100, 50));
    ASSERT_TRUE(second->CreateIn(content));
    CEventCount focus(first->GetFocusChangedEvent());

    Mouse(NSLeftMouseDown, 15, 25);
    Mouse(NSLeftMouseUp, 15, 25);
    EXPECT_TRUE(first->HasFocus());
    first->recorder.Take();

    AppKitDriver::SendKey(window, NSKeyDown, "A", NSShiftKeyMask);
    AppKitDriver::SendKey(window, NSKeyUp, "A", NSShiftKeyMask);
    AppKitDriver::SendFlagsChanged(window, NSAlternateKeyMask | NSShiftKeyMask);
    AppKitDriver::SendFlagsChanged(window, NSAlternateKeyMask | NSShiftKeyMask | NSControlKeyMask);
    AppKitDriver::SendFlagsChanged(window, 0);
    EXPECT_EQ((Strings{"keydown 0 A shift", "keyup 0 A shift", "keydown 6 shift", "keydown 5 shift", "keyup 6",
                       "keyup 5"}),
              first->recorder.Take());

    // Keys the target does not want go on to Cocoa.
    first->recorder.wantsKeys = false;
    AppKitDriver::SendKey(window, NSKeyDown, "b");
    EXPECT_TRUE(first->recorder.Take().empty());

    // Clicking the other widget moves the focus.
    Mouse(NSLeftMouseDown, 160, 25);
    EXPECT_EQ((Strings{"focus-"}), first->recorder.Take());
    EXPECT_EQ("focus+", second->recorder.log.front());
    EXPECT_FALSE(first->HasFocus());
    EXPECT_TRUE(second->HasFocus());
    EXPECT_EQ(2, focus.count);

    // A widget without targets of its own leaves the first-responder question to the view.
    auto plain = Make(false);
    EXPECT_EQ(NO, ObjCSend<BOOL>(static_cast<id>(plain->GetNativeHandle()), "acceptsFirstResponder"));
    EXPECT_EQ(YES, ObjCSend<BOOL>(static_cast<id>(first->GetNativeHandle()), "acceptsFirstResponder"));
}

TEST_F(WidgetFixture, DeletingOrDestroyingFromItsOwnHandlersIsSafe)
{
    struct CCase
    {
        const char* trigger;
        bool deleteIt;
    };
    for (const CCase& c : {CCase{"ldown", true}, CCase{"lup", true}, CCase{"lclick", false}, CCase{"enter", true},
                           CCase{"keydown", true}, CCase{"wheel", false}, CCase{"drag", false}})
    {
        SCOPED_TRACE(c.trigger);
        CTestWidget* widget = Make().release();
        CCount destroyed;
        widget->GetDestroyEvent().AddListener(destroyed);
        bool gone = false;
        widget->recorder.hook = [&](const std::string& entry) {
            if (gone || entry.compare(0, strlen(c.trigger), c.trigger) != 0)
                return;
            gone = true;
            if (c.deleteIt)
                delete widget;
            else
                widget->Destroy();
        };
        Mouse(NSMouseMoved, 15, 25);
        Mouse(NSLeftMouseDown, 15, 25);
        Mouse(NSLeftMouseDragged, 16, 25);
        Mouse(NSLeftMouseUp, 15, 25);
        AppKitDriver::SendKey(window, NSKeyDown, "x");
        AppKitDriver::SendScroll(window, At(15, 25), 2.0f);
        Mouse(NSMouseMoved, 250, 150);
        EXPECT_TRUE(gone);
        if (!c.deleteIt)
        {
            EXPECT_EQ(1, destroyed.count);
            EXPECT_FALSE(widget->IsCreated());
            delete widget;
        }
        EXPECT_EQ(0, ObjCSend<NSUInteger>(ObjCSend<id>(content, "subviews"), "count"));
    }
}

TEST_F(WidgetFixture, DeletedByAListenerOfItsOwnEventsWhileHandlingInput)
{
    // A skin deletes the widget from a listener of one of its events: the handler that
    // announced it stops there, and the rest of the input goes to the content view.
    struct CDeleter : Core::ICommand, Core::TIArgCommand<const IEvent&>
    {
        void Execute() override
        {
            CTestWidget* doomed = *widget;
            *widget = nullptr;
            delete doomed;
        }
        void Execute(const IEvent&) override { Execute(); }
        CTestWidget** widget = nullptr;
    };
    enum EEvent
    {
        eNativeEvents,
        eMouseOver,
        eFocus
    };
    for (EEvent event : {eNativeEvents, eMouseOver, eFocus})
    {
        SCOPED_TRACE(int(event));
        CTestWidget* widget = Make().release();
        CDeleter deleter;
        deleter.widget = &widget;
        if (event == eNativeEvents)
            widget->GetNativeEventsEvent().AddListener(deleter);
        else if (event == eMouseOver)
            widget->GetMouseOverChangedEvent().AddListener(static_cast<Core::ICommand&>(deleter));
        else
            widget->GetFocusChangedEvent().AddListener(static_cast<Core::ICommand&>(deleter));
        Mouse(NSMouseMoved, 15, 25);
        Mouse(NSLeftMouseDown, 15, 25);
        Mouse(NSLeftMouseDragged, 16, 25);
        Mouse(NSLeftMouseUp, 15, 25);
        AppKitDriver::SendKey(window, NSKeyDown, "x");
        AppKitDriver::SendScroll(window, At(15, 25), 2.0f);
        Mouse(NSMouseMoved, 250, 150);
        EXPECT_EQ(nullptr, widget);
        delete widget;
        EXPECT_EQ(0, ObjCSend<NSUInteger>(ObjCSend<id>(content, "subviews"), "count"));
    }
}

TEST_F(WidgetFixture, DeletedByItsEventsTargetWhileItsViewGoes)
{
    // The events target deletes the widget when told that its view goes, whether the widget
    // destroys the view itself or the view is released from elsewhere.
    struct CClosingWidget : CTestWidget
    {
        struct CTarget : CWidgetEventsTarget
        {
            explicit CTarget(CClosingWidget** widget) : CWidgetEventsTarget(nullptr), widget(widget) {}
            void OnDestroying(IEvent&) override
            {
                CClosingWidget* doomed = *widget;
                *widget = nullptr;
                delete doomed;
            }
            CClosingWidget** widget;
        };
        explicit CClosingWidget(CClosingWidget** self) : target(self) {}
        IWidgetEventsTarget* GetWidgetEventsTarget() override { return &target; }
        CTarget target;
    };
    for (bool fromView : {false, true})
    {
        SCOPED_TRACE(fromView ? "view released" : "Destroy");
        CClosingWidget* widget = nullptr;
        widget = new CClosingWidget(&widget);
        widget->SetSize(Core::C2DSize(100, 50));
        ASSERT_TRUE(widget->CreateIn(content));
        if (fromView)
            ObjCSend(static_cast<id>(widget->GetNativeHandle()), "removeFromSuperview");
        else
            widget->Destroy();
        EXPECT_EQ(nullptr, widget);
        delete widget;
        EXPECT_EQ(0, ObjCSend<NSUInteger>(ObjCSend<id>(content, "subviews"), "count"));
    }
}

TEST_F(WidgetFixture, DeferredDisplayPostsOnceAndDiesWithTheWidget)
{
    struct CCountingDrawer : Graphics::CColorDrawer
    {
        CCountingDrawer() : CColorDrawer(Graphics::CColor(10, 20, 30), true) {}
        void Draw(Graphics::IDrawSurface& surface, const Graphics::ISimple2DRegion* region) override
        {
            ++draws;
            CColorDrawer::Draw(surface, region);
        }
        int draws = 0;
    } drawer;
    auto widget = Make();
    widget->drawer = &drawer;
    widget->SetDeferredDisplay(true);
    widget->Invalidate();
    EXPECT_TRUE(widget->IsDisplayPending());
    widget->InvalidateRectangle(Core::C2DRectangle(0, 0, 5, 5));
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.05, false);
    EXPECT_FALSE(widget->IsDisplayPending());
    EXPECT_EQ(NO, ObjCSend<BOOL>(static_cast<id>(widget->GetNativeHandle()), "needsDisplay"));

    // Pending when the widget goes: the posted display is dropped.
    widget->Invalidate();
    EXPECT_TRUE(widget->IsDisplayPending());
    widget.reset();
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.05, false);

    // Pending when the view goes.
    widget = Make();
    widget->SetDeferredDisplay(true);
    widget->Invalidate();
    widget->Destroy();
    EXPECT_FALSE(widget->IsDisplayPending());
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.05, false);
}

TEST_F(WidgetFixture, ForeignViewsAreAdoptedOnceAndGivenTheirClassBack)
{
    auto widget = Make();
    id foreign[3];
    for (int i = 0; i < 3; ++i)
    {
        foreign[i] = ObjCSend<id>(objc_alloc(NSViewClass()), "initWithFrame:", NSMakeRect(float(i * 10), 0, 5, 5));
        ObjCSend(static_cast<id>(widget->GetNativeHandle()), "addSubview:", foreign[i]);
    }
    // The subview arrays the walk reads are autoreleased: drained before the views go.
    id walk = objc_alloc_init(NSAutoreleasePoolClass());
    std::unique_ptr<Containers::IIterator<IWidget>> it(widget->NewChildIterator());
    IWidget* a = it->First();
    IWidget* b = it->Next();
    IWidget* c = it->Next();
    EXPECT_EQ(nullptr, it->Next());
    EXPECT_TRUE(it->IsEnd());
    EXPECT_EQ(c, it->Last());
    EXPECT_EQ(b, it->Previous());
    EXPECT_EQ(a, it->Previous());
    EXPECT_EQ(nullptr, it->Previous());
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(foreign[0], a->GetNativeHandle());
    EXPECT_EQ(a, OSXNative::WidgetFromNativeView(foreign[0]));
    EXPECT_EQ(widget.get(), a->GetParent());
    EXPECT_EQ(Core::C2DSize(5, 5), a->GetSize());
    EXPECT_STRNE("NSView", class_getName(object_getClass(foreign[0])));
    objc_release(walk);

    // The adopted view deallocated: its own dealloc ran and the adapter is gone.
    const int adapters = CWidgetAdapter::GetAdapterCount();
    const long live = objc_liveInstanceCount();
    CCount destroyed;
    a->GetDestroyEvent().AddListener(destroyed);
    objc_release(foreign[0]);
    ObjCSend(foreign[0], "removeFromSuperview");
    EXPECT_EQ(1, destroyed.count);
    EXPECT_EQ(adapters - 1, CWidgetAdapter::GetAdapterCount());
    EXPECT_GT(live, objc_liveInstanceCount());
    EXPECT_EQ(nullptr, CWidgetAdapter::FindAdapter(foreign[0]));

    // Detached (as at unload): the view answers as its own class again.
    CWidgetAdapter::FindAdapter(foreign[1])->Detach();
    EXPECT_STREQ("NSView", class_getName(object_getClass(foreign[1])));
    objc_release(foreign[1]);
    objc_release(foreign[2]);
}

TEST_F(WidgetFixture, IsolationWidgetNeedsAView)
{
    CIsolationWidget isolation;
    EXPECT_FALSE(isolation.CreateInNativeView(nullptr));
    EXPECT_FALSE(isolation.IsCreated());
    isolation.SetSize(Core::C2DSize(40, 40));
    EXPECT_TRUE(isolation.CreateInNativeView(content));
    CTestWidget inner;
    EXPECT_TRUE(inner.Create(&isolation));
    EXPECT_EQ(&isolation, inner.GetParent());
}

// A fill that runs out of memory when asked, after it has saved and narrowed the surface's state.
class CFailingFill : public Graphics::CColorDrawer
{
public:
    explicit CFailingFill(const Graphics::CColor& color) : CColorDrawer(color, true) {}
    void Draw(Graphics::IDrawSurface& surface, const Graphics::ISimple2DRegion* region) override
    {
        if (failing)
        {
            surface.SaveState();
            surface.ClipToRectangle(Core::C2DRectangle(0, 0, 1, 1));
            throw std::bad_alloc();
        }
        CColorDrawer::Draw(surface, region);
    }
    bool failing = true;
};

// Memory running out in a view's paint or in its input loses that paint or that event, not the
// process: the views drawn after it draw whole (the context got back the states the paint
// saved), the next paint and the next event go through.
TEST_F(WidgetFixture, OutOfMemoryInAPaintOrAnEventLosesOnlyThatWork)
{
    CFailingFill red(Graphics::CColor(200, 30, 30));
    Graphics::CColorDrawer blue(Graphics::CColor(30, 30, 200), true);
    auto left = Make(true);
    left->drawer = &red;
    auto right = MakeRight(blue);

    for (int mode : {1, 2})
    {
        SCOPED_TRACE(mode);
        left->SetDrawingMode(mode);
        red.failing = true;
        auto pixels = WidgetTest::Snapshot(window);
        ASSERT_NE(nullptr, pixels);
        EXPECT_EQ(GraphicsTest::Pixel32(*pixels, 200, 140), GraphicsTest::Pixel32(*pixels, 151, 101));
        EXPECT_EQ(0xff1e1ec8u, GraphicsTest::Pixel32(*pixels, 269, 179));
        red.failing = false;
        left->Invalidate();
        pixels = WidgetTest::Snapshot(window);
        EXPECT_EQ(0xffc81e1eu, GraphicsTest::Pixel32(*pixels, 60, 45));
        EXPECT_EQ(0xff1e1ec8u, GraphicsTest::Pixel32(*pixels, 269, 179));
    }

    left->recorder.hook = [](const std::string& entry) {
        if (entry.rfind("ldown", 0) == 0)
            throw std::bad_alloc();
    };
    Mouse(NSLeftMouseDown, 20, 30);
    Mouse(NSLeftMouseUp, 20, 30);
    const Strings log = left->recorder.Take();
    ASSERT_FALSE(log.empty());
    EXPECT_NE(log.end(), std::find(log.begin(), log.end(), "ldown 10,10 L"));
    EXPECT_NE(log.end(), std::find(log.begin(), log.end(), "lup 10,10"));
}

// A widget whose creation runs out of memory once its view is made leaves the view to its
// superview alone: the view goes with the widget.
TEST_F(WidgetFixture, AViewWhoseWidgetRunsOutOfMemoryAsItIsCreatedGoesWithTheWidget)
{
    Make().reset();  // what the first widget makes once for the process
    const long live = objc_liveInstanceCount();
    auto widget = std::make_unique<CTestWidget>(true);
    widget->onCreated = [] { throw std::bad_alloc(); };
    EXPECT_THROW(widget->CreateIn(content), std::bad_alloc);
    widget.reset();
    EXPECT_EQ(live, objc_liveInstanceCount());
}

// Memory running out anywhere in a widget's creation is said (the creation throws): a creation
// that ends without a word has made the view. Either way no view is left behind once the widget
// goes.
TEST_F(WidgetFixture, AWidgetCreatedWhileMemoryRunsOutLeavesNoViewBehind)
{
    Make().reset();  // what the first widget makes once for the process
    const long live = objc_liveInstanceCount();
    EXPECT_TRUE(Quarn::Testing::FailEachAllocationInTurn([&](std::size_t nth, auto failing) {
        // What the life autoreleases goes with its own pool.
        id pool = objc_alloc_init(NSAutoreleasePoolClass());
        auto widget = std::make_unique<CTestWidget>(true);
        widget->SetSize(Core::C2DSize(100, 50));
        const bool threw = failing([&] { widget->CreateIn(content); }).threw;
        EXPECT_TRUE(threw || widget->GetNativeHandle() != nullptr) << nth;
        widget.reset();
        objc_release(pool);
        EXPECT_EQ(live, objc_liveInstanceCount()) << nth;
    }));
}

// A foreign view adopted while memory runs out, also while it runs short for a while, is adopted
// whole or not at all: a view left with the adapter's class or table entry once the adapter was
// gone would call into the freed adapter as it goes. Either way it goes cleanly with its
// superview's reference, and nothing of the adapter stays.
TEST_F(WidgetFixture, AForeignViewAdoptedWhileMemoryRunsOutIsAdoptedWholeOrNotAtAll)
{
    const auto makeView = [&] {
        id view = ObjCSend<id>(objc_alloc(NSViewClass()), "initWithFrame:", NSMakeRect(0, 0, 5, 5));
        ObjCSend(content, "addSubview:", view);
        objc_release(view);
        return view;
    };
    // The adapter's class, made once for the process.
    id first = makeView();
    ASSERT_NE(nullptr, OSXNative::WidgetFromNativeView(first));
    ObjCSend(first, "removeFromSuperview");
    const int adapters = CWidgetAdapter::GetAdapterCount();
    const long live = objc_liveInstanceCount();
    const auto life = [&](std::size_t nth, auto failing) {
        id view = makeView();
        IWidget* adopted = nullptr;
        const bool threw = failing([&] { adopted = OSXNative::WidgetFromNativeView(view); }).threw;
        EXPECT_EQ(threw, adopted == nullptr) << nth;
        EXPECT_EQ(threw ? adapters : adapters + 1, CWidgetAdapter::GetAdapterCount()) << nth;
        EXPECT_EQ(threw, object_getClass(view) == NSViewClass()) << nth;
        ObjCSend(view, "removeFromSuperview");
        EXPECT_EQ(adapters, CWidgetAdapter::GetAdapterCount()) << nth;
        EXPECT_EQ(live, objc_liveInstanceCount()) << nth;
    };
    EXPECT_TRUE(Quarn::Testing::FailEachAllocationInTurn(life));
    EXPECT_TRUE(Quarn::Testing::FailBurstsFromEachAllocationInTurn(life, 3, 200));
}

// A view class whose making runs out of memory at any step leaves its name free: the next
// creation, with memory back, makes the class and the view, where a pair left half-built would
// hold the name and refuse every view of that kind for the process's life.
TEST_F(WidgetFixture, AViewClassWhoseMakingRunsOutOfMemoryIsMadeAgainNextTime)
{
    int lives = 0;
    EXPECT_TRUE(Quarn::Testing::FailEachAllocationInTurn([&](std::size_t nth, auto failing) {
        // A class of its own for each life, made by the first creation of its kind.
        const std::string name = "WidgetTestClassMadeWhileShort" + std::to_string(lives++);
        CTestWidget widget(false);
        widget.SetSize(Core::C2DSize(20, 10));
        bool created = false;
        failing([&] { created = widget.CreateView(content, NSViewClass(), name.c_str()); });
        EXPECT_TRUE(created || widget.CreateView(content, NSViewClass(), name.c_str())) << nth;
        EXPECT_NE(nullptr, widget.GetNativeHandle()) << nth;
    }));
}

TEST_F(WidgetFixture, DrawsThroughItsDrawerDirectlyOrThroughTheCache)
{
    Graphics::CColorDrawer red(Graphics::CColor(200, 30, 30), true);
    Graphics::CColorDrawer blue(Graphics::CColor(30, 30, 200), true);
    auto left = Make(false);
    left->drawer = &red;
    auto right = MakeRight(blue);
    right->SetDrawingMode(2);

    auto pixels = WidgetTest::Snapshot(window);
    ASSERT_NE(nullptr, pixels);
    EXPECT_TRUE(GraphicsTest::MatchesSnapshot(*pixels, "widgets-direct-and-cached"));
    Graphics::IBitmap* cache = right->GetCacheBitmap();
    ASSERT_NE(nullptr, cache);
    EXPECT_EQ(Core::C2DSize(120, 80), cache->GetSize());
    EXPECT_EQ(cache, right->GetCacheBitmap());
    right->SetSize(Core::C2DSize(60, 40));
    EXPECT_EQ(Core::C2DSize(60, 40), right->GetCacheBitmap()->GetSize());
    right->SetDrawingMode(1);
    right->SetDrawingMode(2);
}

}  // namespace
