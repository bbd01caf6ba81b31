#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <string>
#include <vector>

#include "Platform/AppKit/Driver.h"
#include "Platform/Carbon/Log.h"
#include "Platform/CoreFoundation/RunLoop.h"
#include "Quarn/Audio/DSP/AllocationCounter.h"

namespace {

std::vector<std::string> calls;

void Record(id, SEL selector, id)
{
    calls.push_back(sel_getName(selector));
}

BOOL Yes(id, SEL)
{
    return YES;
}

// A view class that records the events it gets and takes the focus.
Class RecordingViewClass()
{
    static Class cls = [] {
        Class c = objc_allocateClassPair(NSViewClass(), "AppKitTestRecordingView", 0);
        for (const char* selector : {"mouseDown:", "mouseUp:", "mouseDragged:", "keyDown:", "scrollWheel:",
                                     "mouseEntered:", "mouseExited:", "flagsChanged:"})
            class_addMethod(c, sel_registerName(selector), reinterpret_cast<IMP>(&Record), "v@:@");
        class_addMethod(c, sel_registerName("acceptsFirstResponder"), reinterpret_cast<IMP>(&Yes), "c@:");
        objc_registerClassPair(c);
        return c;
    }();
    return cls;
}

Class FlippedViewClass()
{
    static Class cls = [] {
        Class c = objc_allocateClassPair(NSViewClass(), "AppKitTestFlippedView", 0);
        class_addMethod(c, sel_registerName("isFlipped"), reinterpret_cast<IMP>(&Yes), "c@:");
        objc_registerClassPair(c);
        return c;
    }();
    return cls;
}

// The observers that heard a post, in order, kept without allocating (the posts under test run
// while memory runs out); one observer may be made to run out of memory itself, and a hook may
// run as one hears.
struct CHeard
{
    id by[8] = {};
    int count = 0;
    id failing = nullptr;
    std::function<void(id)> hook;
} heard;

void Hear(id self, SEL, id)
{
    if (self == heard.failing)
        throw std::bad_alloc();
    if (heard.count < 8)
        heard.by[heard.count++] = self;
    if (heard.hook)
        heard.hook(self);
}

Class HearingObserverClass()
{
    static Class cls = [] {
        Class c = objc_allocateClassPair(NSObjectClass(), "AppKitTestHearingObserver", 0);
        class_addMethod(c, sel_registerName("heard:"), reinterpret_cast<IMP>(&Hear), "v@:@");
        objc_registerClassPair(c);
        return c;
    }();
    return cls;
}

id MakeView(Class cls, NSRect frame)
{
    return ObjCSend<id>(objc_alloc(cls), "initWithFrame:", frame);
}

id MakeWindow(NSRect frame)
{
    id window = ObjCSend<id>(objc_alloc(NSWindowClass()), "initWithContentRect:styleMask:backing:defer:", frame,
                             NSUInteger(NSTitledWindowMask), NSUInteger(NSBackingStoreBuffered), NO);
    ObjCSend(window, "setReleasedWhenClosed:", NO);
    return window;
}

class AppKitFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AppKitDriver::Reset();
        calls.clear();
        pool = objc_alloc_init(NSAutoreleasePoolClass());
    }
    void TearDown() override
    {
        objc_release(pool);
        AppKitDriver::Reset();
    }
    id pool = nullptr;
};

TEST_F(AppKitFixture, PointsConvertThroughFlippedAndUnflippedViews)
{
    id window = MakeWindow(NSMakeRect(100, 200, 300, 200));
    id content = ObjCSend<id>(window, "contentView");
    id flipped = MakeView(FlippedViewClass(), NSMakeRect(10, 20, 100, 50));  // in the unflipped content
    id inner = MakeView(NSViewClass(), NSMakeRect(5, 10, 40, 30));          // in the flipped view
    ObjCSend(content, "addSubview:", flipped);
    ObjCSend(flipped, "addSubview:", inner);

    struct Case
    {
        id view;
        NSPoint local;
        NSPoint base;
    } cases[] = {
        {flipped, {0, 0}, {10, 70}},  // a flipped view's origin is its top-left corner
        {flipped, {0, 50}, {10, 20}},
        {inner, {0, 0}, {15, 30}},    // bottom-left of inner: 10 + 30 down from the flipped top
        {inner, {0, 30}, {15, 60}},
        {content, {7, 8}, {7, 8}},
    };
    for (const Case& c : cases)
    {
        const NSPoint base = ObjCSend<NSPoint>(c.view, "convertPoint:toView:", c.local, static_cast<id>(nullptr));
        EXPECT_FLOAT_EQ(base.x, c.base.x);
        EXPECT_FLOAT_EQ(base.y, c.base.y);
        const NSPoint back = ObjCSend<NSPoint>(c.view, "convertPoint:fromView:", c.base, static_cast<id>(nullptr));
        EXPECT_FLOAT_EQ(back.x, c.local.x);
        EXPECT_FLOAT_EQ(back.y, c.local.y);
    }
    const NSPoint screen = ObjCSend<NSPoint>(window, "convertBaseToScreen:", NSMakePoint(1, 2));
    EXPECT_FLOAT_EQ(screen.x, 101);
    EXPECT_FLOAT_EQ(screen.y, 202);

    // Hit testing takes the superview's coordinates and skips hidden views.
    EXPECT_EQ(ObjCSend<id>(content, "hitTest:", NSMakePoint(16, 31)), inner);
    EXPECT_EQ(ObjCSend<id>(content, "hitTest:", NSMakePoint(12, 68)), flipped);
    EXPECT_EQ(ObjCSend<id>(content, "hitTest:", NSMakePoint(250, 150)), content);
    EXPECT_EQ(ObjCSend<id>(content, "hitTest:", NSMakePoint(-1, 0)), nullptr);
    ObjCSend(flipped, "setHidden:", YES);
    EXPECT_EQ(ObjCSend<id>(content, "hitTest:", NSMakePoint(16, 31)), content);
    EXPECT_TRUE(ObjCSend<BOOL>(inner, "isHiddenOrHasHiddenAncestor"));
    EXPECT_FALSE(ObjCSend<BOOL>(inner, "isHidden"));

    objc_release(inner);
    objc_release(flipped);
    objc_release(window);
}

TEST_F(AppKitFixture, SubviewOrderAndFrameNotifications)
{
    id parent = MakeView(NSViewClass(), NSMakeRect(0, 0, 100, 100));
    id a = MakeView(NSViewClass(), NSMakeRect(0, 0, 10, 10));
    id b = MakeView(NSViewClass(), NSMakeRect(0, 0, 10, 10));
    id c = MakeView(NSViewClass(), NSMakeRect(0, 0, 10, 10));
    for (id v : {a, b, c})
        ObjCSend(parent, "addSubview:", v);
    ObjCSend(parent, "addSubview:positioned:relativeTo:", c, NSInteger(NSWindowBelow), a);
    ObjCSend(parent, "addSubview:positioned:relativeTo:", a, NSInteger(NSWindowAbove), b);
    id subviews = ObjCSend<id>(parent, "subviews");
    ASSERT_EQ(ObjCSend<NSUInteger>(subviews, "count"), 3u);
    EXPECT_EQ(ObjCSend<id>(subviews, "objectAtIndex:", NSUInteger(0)), c);
    EXPECT_EQ(ObjCSend<id>(subviews, "objectAtIndex:", NSUInteger(1)), b);
    EXPECT_EQ(ObjCSend<id>(subviews, "objectAtIndex:", NSUInteger(2)), a);

    Class observerClass = objc_allocateClassPair(NSObjectClass(), "AppKitTestObserver", 0);
    class_addMethod(observerClass, sel_registerName("changed:"), reinterpret_cast<IMP>(&Record), "v@:@");
    objc_registerClassPair(observerClass);
    id observer = objc_alloc_init(observerClass);
    id center = NSNotificationCenter_defaultCenter();
    ObjCSend(center, "addObserver:selector:name:object:", observer, sel_registerName("changed:"),
             NSViewFrameDidChangeNotification(), a);
    ObjCSend(a, "setFrameSize:", NSMakeSize(20, 10));
    ObjCSend(a, "setFrameSize:", NSMakeSize(20, 10));  // unchanged: no notification
    ObjCSend(b, "setFrameSize:", NSMakeSize(20, 10));  // another object
    ObjCSend(a, "setPostsFrameChangedNotifications:", NO);
    ObjCSend(a, "setFrameOrigin:", NSMakePoint(3, 3));
    EXPECT_EQ(calls, std::vector<std::string>{"changed:"});
    ObjCSend(center, "removeObserver:", observer);
    objc_release(observer);
    objc_disposeClassPair(observerClass);

    ObjCSend(b, "removeFromSuperview");
    EXPECT_EQ(ObjCSend<id>(b, "superview"), nullptr);
    for (id v : {a, b, c})
        objc_release(v);
    objc_release(parent);
}

TEST_F(AppKitFixture, EventsReachTheViewsAsTheEventLoopWouldSendThem)
{
    id window = MakeWindow(NSMakeRect(0, 0, 200, 100));
    id view = MakeView(RecordingViewClass(), NSMakeRect(10, 10, 50, 50));
    ObjCSend(ObjCSend<id>(window, "contentView"), "addSubview:", view);
    id area = ObjCSend<id>(objc_alloc(NSTrackingAreaClass()), "initWithRect:options:owner:userInfo:",
                           NSMakeRect(0, 0, 50, 50), NSUInteger(NSTrackingMouseEnteredAndExited), view,
                           static_cast<id>(nullptr));
    ObjCSend(view, "addTrackingArea:", area);
    objc_release(area);
    ObjCSend(window, "makeKeyAndOrderFront:", static_cast<id>(nullptr));

    AppKitDriver::SendMouse(window, NSMouseMoved, NSMakePoint(5, 5));
    AppKitDriver::SendMouse(window, NSMouseMoved, NSMakePoint(20, 20));
    AppKitDriver::SendMouse(window, NSLeftMouseDown, NSMakePoint(20, 20));
    AppKitDriver::SendMouse(window, NSLeftMouseDragged, NSMakePoint(150, 90));
    AppKitDriver::SendMouse(window, NSLeftMouseUp, NSMakePoint(150, 90));  // released outside: still ours
    AppKitDriver::SendKey(window, NSKeyDown, "a");
    AppKitDriver::SendScroll(window, NSMakePoint(150, 90), 1.5f);  // outside: the content view's
    AppKitDriver::SendMouse(window, NSMouseMoved, NSMakePoint(150, 90));
    EXPECT_EQ(calls, (std::vector<std::string>{"mouseEntered:", "mouseDown:", "mouseDragged:", "mouseUp:", "keyDown:",
                                               "mouseExited:"}));
    EXPECT_EQ(ObjCSend<id>(window, "firstResponder"), view);
    EXPECT_EQ(ObjCSend<id>(NSApp_shared(), "keyWindow"), window);

    objc_release(view);
    ObjCSend(window, "close");
    EXPECT_EQ(ObjCSend<id>(NSApp_shared(), "keyWindow"), nullptr);
    objc_release(window);
}

TEST_F(AppKitFixture, WindowsKeepTheirChildrenKeyStateAndLevels)
{
    id parent = MakeWindow(NSMakeRect(0, 0, 200, 100));
    id child = MakeWindow(NSMakeRect(10, 10, 50, 50));
    ObjCSend(parent, "addChildWindow:ordered:", child, NSInteger(NSWindowAbove));
    EXPECT_EQ(ObjCSend<id>(child, "parentWindow"), parent);
    EXPECT_FALSE(ObjCSend<BOOL>(child, "isVisible"));
    ObjCSend(parent, "orderFront:", static_cast<id>(nullptr));
    EXPECT_TRUE(ObjCSend<BOOL>(child, "isVisible"));
    EXPECT_EQ(NSApp_orderedWindows(), (std::vector<id>{parent, child}));
    ObjCSend(child, "makeKeyWindow");
    EXPECT_TRUE(ObjCSend<BOOL>(child, "isKeyWindow"));
    ObjCSend(parent, "orderOut:", static_cast<id>(nullptr));
    EXPECT_FALSE(ObjCSend<BOOL>(child, "isVisible"));
    EXPECT_EQ(ObjCSend<id>(NSApp_shared(), "keyWindow"), nullptr);

    // A window released while it has a child leaves the child without a parent.
    objc_release(parent);
    EXPECT_EQ(ObjCSend<id>(child, "parentWindow"), nullptr);

    // Resizing a window resizes its content view and tells the observers.
    ObjCSend(child, "setFrame:display:", NSMakeRect(0, 0, 80, 60), NO);
    EXPECT_TRUE(NSEqualRects(ObjCSend<NSRect>(ObjCSend<id>(child, "contentView"), "frame"), NSMakeRect(0, 0, 80, 60)));

    // Closing a window that is released when closed frees it.
    const long live = objc_liveInstanceCount();
    ObjCSend(child, "setReleasedWhenClosed:", YES);
    ObjCSend(child, "close");
    EXPECT_LT(objc_liveInstanceCount(), live);
}

// A window's close runs to its end however short memory is, also when it runs short for a while:
// its observers hear it go and lose the keyboard (with nil in place of a notification that could
// not be made), it leaves its parent, orders its child out, is freed with its views, and no
// exception leaves the close or the removal of the observations.
TEST_F(AppKitFixture, AWindowClosesWholeWhileMemoryRunsOut)
{
    id center = NSNotificationCenter_defaultCenter();
    id observer = objc_alloc_init(HearingObserverClass());
    long live = 0;
    const auto life = [&](std::size_t nth, auto failing) {
        id lifePool = objc_alloc_init(NSAutoreleasePoolClass());
        id parent = MakeWindow(NSMakeRect(0, 0, 300, 200));
        id window = MakeWindow(NSMakeRect(10, 10, 200, 100));
        ObjCSend(window, "setReleasedWhenClosed:", YES);
        id child = MakeWindow(NSMakeRect(20, 20, 50, 50));
        id view = MakeView(RecordingViewClass(), NSMakeRect(10, 10, 50, 50));
        id area = ObjCSend<id>(objc_alloc(NSTrackingAreaClass()), "initWithRect:options:owner:userInfo:",
                               NSMakeRect(0, 0, 50, 50), NSUInteger(NSTrackingMouseEnteredAndExited), view,
                               static_cast<id>(nullptr));
        ObjCSend(view, "addTrackingArea:", area);
        ObjCSend(ObjCSend<id>(window, "contentView"), "addSubview:", view);
        objc_release(area);
        objc_release(view);
        ObjCSend(parent, "addChildWindow:ordered:", window, NSInteger(NSWindowAbove));
        ObjCSend(window, "addChildWindow:ordered:", child, NSInteger(NSWindowAbove));
        ObjCSend(parent, "orderFront:", static_cast<id>(nullptr));
        ObjCSend(window, "makeKeyWindow");
        for (id name : {NSWindowWillCloseNotification(), NSWindowDidResignKeyNotification()})
            ObjCSend(center, "addObserver:selector:name:object:", observer, sel_registerName("heard:"), name, window);
        heard = CHeard();

        const Quarn::Testing::CFailedRun run = failing([&] {
            ObjCSend(window, "close");
            for (id name : {NSWindowWillCloseNotification(), NSWindowDidResignKeyNotification()})
                ObjCSend(center, "removeObserver:name:object:", observer, name, window);
        });
        EXPECT_FALSE(run.threw) << nth;
        EXPECT_EQ(2, heard.count) << nth;
        EXPECT_EQ(nullptr, ObjCSend<id>(NSApp_shared(), "keyWindow")) << nth;
        EXPECT_FALSE(ObjCSend<BOOL>(child, "isVisible")) << nth;
        EXPECT_EQ(nullptr, ObjCSend<id>(child, "parentWindow")) << nth;
        EXPECT_EQ(0u, ObjCSend<NSUInteger>(ObjCSend<id>(parent, "childWindows"), "count")) << nth;
        // The observations went: a later post of the same names for that object reaches no one.
        heard = CHeard();
        for (id name : {NSWindowWillCloseNotification(), NSWindowDidResignKeyNotification()})
            ObjCSend(center, "postNotificationName:object:", name, window);
        EXPECT_EQ(0, heard.count) << nth;
        objc_release(child);
        objc_release(parent);
        objc_release(lifePool);
        if (nth > 0)
        {
            EXPECT_EQ(live, objc_liveInstanceCount()) << nth;
        }
    };
    // One close with memory to spare first: the process's shared objects that a first close makes
    // (and keeps) are not the failing closes' to free.
    life(0, [](auto&& work) {
        work();
        return Quarn::Testing::CFailedRun{false, false};
    });
    live = objc_liveInstanceCount();
    EXPECT_TRUE(Quarn::Testing::FailEachAllocationInTurn(life));
    EXPECT_TRUE(Quarn::Testing::FailBurstsFromEachAllocationInTurn(life, 3, 200));
    objc_release(observer);
}

// A list or the main screen read while memory runs out is what it is with memory to spare, or an
// exception: never nil read as "none" (a view without subviews, a screen of no size). Screens set
// while memory runs out are set whole or not at all.
TEST_F(AppKitFixture, ListsAndScreensReadWhileMemoryRunsOutAreWholeOrThrow)
{
    id window = MakeWindow(NSMakeRect(0, 0, 300, 200));
    id content = ObjCSend<id>(window, "contentView");
    for (int i = 0; i < 3; ++i)
    {
        id view = MakeView(NSViewClass(), NSMakeRect(10.0f * i, 0, 10, 10));
        ObjCSend(content, "addSubview:", view);
        objc_release(view);
    }
    const NSRect before = NSMakeRect(0, 0, 800, 600), after = NSMakeRect(0, 0, 1024, 768);
    auto mainFrame = [] { return ObjCSend<NSRect>(NSScreen_mainScreen(), "frame"); };
    const auto life = [&](std::size_t nth, auto failing) {
        AppKitDriver::SetScreens({before});
        NSUInteger count = 0;
        NSRect read = {};
        const bool threw = failing([&] {
                               count = ObjCSend<NSUInteger>(ObjCSend<id>(content, "subviews"), "count");
                               AppKitDriver::SetScreens({after, before});
                               read = mainFrame();
                           }).threw;
        if (!threw)
        {
            EXPECT_EQ(3u, count) << nth;
            EXPECT_EQ(after.size.width, read.size.width) << nth;
        }
        ASSERT_NE(nullptr, NSScreen_mainScreen()) << nth;
        const float width = mainFrame().size.width;
        EXPECT_TRUE(width == before.size.width || width == after.size.width) << nth << ": " << width;
    };
    EXPECT_TRUE(Quarn::Testing::FailEachAllocationInTurn(life));
    EXPECT_TRUE(Quarn::Testing::FailBurstsFromEachAllocationInTurn(life, 2, 20));
    objc_release(window);
}

// A post calls each observer once, in the order they were added: one removed by an earlier one
// meanwhile is not called, one added meanwhile waits for the next post, and one that runs out of
// memory has its call dropped (said once in the log) while the others still hear the post.
TEST_F(AppKitFixture, APostReachesEachObserverOnceAndOutlivesOneThatRunsOutOfMemory)
{
    id center = NSNotificationCenter_defaultCenter();
    id name = NSString_stringWithUTF8String("AppKitTestPostedWhileMemoryIsShort");
    id first = objc_alloc_init(HearingObserverClass());
    id second = objc_alloc_init(HearingObserverClass());
    id third = objc_alloc_init(HearingObserverClass());
    id late = objc_alloc_init(HearingObserverClass());
    for (id observer : {first, second, third})
        ObjCSend(center, "addObserver:selector:name:object:", observer, sel_registerName("heard:"), name,
                 static_cast<id>(nullptr));
    std::vector<std::string> logged;
    Platform::SetLogSink([&](const char* message) { logged.push_back(message); });

    heard = CHeard();
    heard.hook = [&](id by) {
        if (by != second)
            return;
        ObjCSend(center, "removeObserver:", third);
        ObjCSend(center, "addObserver:selector:name:object:", late, sel_registerName("heard:"), name,
                 static_cast<id>(nullptr));
    };
    ObjCSend(center, "postNotificationName:object:", name, static_cast<id>(nullptr));
    EXPECT_EQ(2, heard.count);
    EXPECT_EQ(first, heard.by[0]);
    EXPECT_EQ(second, heard.by[1]);
    heard = CHeard();
    ObjCSend(center, "postNotificationName:object:", name, static_cast<id>(nullptr));
    ASSERT_EQ(3, heard.count);
    EXPECT_EQ(late, heard.by[2]);

    heard = CHeard();
    heard.failing = first;
    for (int post = 0; post < 2; ++post)
        EXPECT_NO_THROW(ObjCSend(center, "postNotificationName:object:", name, static_cast<id>(nullptr)));
    EXPECT_EQ(4, heard.count);
    EXPECT_EQ(second, heard.by[0]);
    EXPECT_EQ(late, heard.by[1]);
    EXPECT_EQ(std::vector<std::string>{"Out of memory: a notification was not handled by all its observers."}, logged);
    Platform::SetLogSink(nullptr);
    heard = CHeard();
    for (id observer : {first, second, third, late})
    {
        ObjCSend(center, "removeObserver:", observer);
        objc_release(observer);
    }
}

TEST_F(AppKitFixture, ModalRunsAndAlertsTakeTheScriptedAnswers)
{
    id alert = objc_alloc_init(NSAlertClass());
    ObjCSend(alert, "setMessageText:", NSString_stringWithUTF8String("Title"));
    ObjCSend(alert, "setInformativeText:", NSString_stringWithUTF8String("Details"));
    ObjCSend(alert, "setAlertStyle:", NSUInteger(NSCriticalAlertStyle));
    EXPECT_EQ(ObjCSend<NSInteger>(alert, "runModal"), NSAlertFirstButtonReturn);

    id window = MakeWindow(NSMakeRect(0, 0, 100, 100));
    EXPECT_EQ(ObjCSend<NSInteger>(NSApp_shared(), "runModalForWindow:", window), NSRunAbortedResponse);

    AppKitDriver::SetModalResponder([](const AppKitDriver::CModalRequest& request) -> NSInteger {
        if (request.kind == AppKitDriver::CModalRequest::eAlert)
            return 1001;
        EXPECT_EQ(ObjCSend<id>(NSApp_shared(), "modalWindow"), request.object);
        ObjCSend(NSApp_shared(), "stopModalWithCode:", NSInteger(7));
        return 0;
    });
    EXPECT_EQ(ObjCSend<NSInteger>(alert, "runModal"), 1001);
    EXPECT_EQ(ObjCSend<NSInteger>(NSApp_shared(), "runModalForWindow:", window), 7);
    EXPECT_EQ(ObjCSend<id>(NSApp_shared(), "modalWindow"), nullptr);

    const std::vector<AppKitDriver::CModalRequest> requests = AppKitDriver::ModalRequests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].messageText, "Title");
    EXPECT_EQ(requests[0].informativeText, "Details");
    EXPECT_EQ(requests[0].alertStyle, NSUInteger(NSCriticalAlertStyle));
    EXPECT_EQ(requests[1].kind, AppKitDriver::CModalRequest::eWindow);
    objc_release(alert);
    objc_release(window);
}

// A modal run or a menu waits for the user while the run loop turns: what was posted runs
// first, and a window's run that it ends never reaches the user; timers of the default mode wait.
TEST_F(AppKitFixture, ModalRunsTurnTheRunLoopWhileTheyWaitForTheAnswer)
{
    std::vector<std::string> log;
    AppKitDriver::SetModalResponder([&log](const AppKitDriver::CModalRequest& request) -> NSInteger {
        log.push_back(request.kind == AppKitDriver::CModalRequest::eMenu ? "menu answered" : "answered");
        return request.kind == AppKitDriver::CModalRequest::eMenu ? -1 : 1001;
    });
    CFRunLoopTimerContext context = {};
    context.info = &log;
    CFRunLoopTimerRef timer = CFRunLoopTimerCreate(
        nullptr, CFAbsoluteTimeGetCurrent() - 1, 0, 0, 0,
        [](CFRunLoopTimerRef, void* info) { static_cast<std::vector<std::string>*>(info)->push_back("timer"); },
        &context);
    CFRunLoopAddTimer(CFRunLoopGetCurrent(), timer, kCFRunLoopDefaultMode);

    id alert = objc_alloc_init(NSAlertClass());
    Platform::PerformOnRunLoop(CFRunLoopGetCurrent(), [&log] { log.push_back("posted"); });
    EXPECT_EQ(ObjCSend<NSInteger>(alert, "runModal"), 1001);
    id menu = objc_alloc_init(NSMenuClass());
    id item = ObjCSend<id>(menu, "addItemWithTitle:action:keyEquivalent:", NSString_stringWithUTF8String("One"),
                           static_cast<SEL>(nullptr), NSString_stringWithUTF8String(""));
    (void)item;
    id cell = ObjCSend<id>(objc_alloc(NSPopUpButtonCellClass()), "initTextCell:pullsDown:",
                           NSString_stringWithUTF8String(""), NO);
    ObjCSend(cell, "setMenu:", menu);
    Platform::PerformOnRunLoop(CFRunLoopGetCurrent(), [&log] { log.push_back("posted"); });
    ObjCSend(cell, "performClickWithFrame:inView:", NSMakeRect(0, 0, 10, 10), static_cast<id>(nullptr));
    EXPECT_EQ(log, (std::vector<std::string>{"posted", "answered", "posted", "menu answered"}));

    // A close posted before the window's run ends it before the user could answer.
    log.clear();
    id window = MakeWindow(NSMakeRect(0, 0, 100, 100));
    Platform::PerformOnRunLoop(CFRunLoopGetCurrent(),
                               [] { ObjCSend(NSApp_shared(), "stopModalWithCode:", NSInteger(5)); });
    EXPECT_EQ(ObjCSend<NSInteger>(NSApp_shared(), "runModalForWindow:", window), 5);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(AppKitDriver::ModalRequests().size(), 3u);

    // The default mode's timer fires once the modal runs are over.
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false);
    EXPECT_EQ(log, std::vector<std::string>{"timer"});
    CFRunLoopTimerInvalidate(timer);
    CFRelease(timer);
    objc_release(cell);
    objc_release(menu);
    objc_release(alert);
    objc_release(window);

    // Work posted meanwhile that closes and lets go of the window leaves it to the run, which
    // holds it until the answer: the responder still reaches it.
    id closing = MakeWindow(NSMakeRect(0, 0, 100, 100));
    AppKitDriver::SetModalResponder([](const AppKitDriver::CModalRequest& request) -> NSInteger {
        return ObjCSend<BOOL>(request.object, "isVisible") ? 3 : 4;
    });
    Platform::PerformOnRunLoop(CFRunLoopGetCurrent(), [closing] {
        ObjCSend(closing, "orderOut:", static_cast<id>(nullptr));
        objc_release(closing);
    });
    EXPECT_EQ(ObjCSend<NSInteger>(NSApp_shared(), "runModalForWindow:", closing), 4);
}

// A press in a window that is not key makes it key before the press reaches its views, as the
// window server does; the window that had the keyboard hears that it lost it.
TEST_F(AppKitFixture, APressInAnotherWindowTakesTheKeyboard)
{
    id first = MakeWindow(NSMakeRect(0, 0, 100, 100));
    id second = MakeWindow(NSMakeRect(200, 0, 100, 100));
    id view = MakeView(RecordingViewClass(), NSMakeRect(0, 0, 100, 100));
    ObjCSend(ObjCSend<id>(second, "contentView"), "addSubview:", view);
    ObjCSend(second, "orderFront:", static_cast<id>(nullptr));
    ObjCSend(first, "makeKeyAndOrderFront:", static_cast<id>(nullptr));
    AppKitDriver::SendMouse(second, NSLeftMouseDown, NSMakePoint(20, 20));
    AppKitDriver::SendMouse(second, NSLeftMouseUp, NSMakePoint(20, 20));
    EXPECT_EQ(ObjCSend<id>(NSApp_shared(), "keyWindow"), second);
    EXPECT_EQ(calls, (std::vector<std::string>{"mouseDown:", "mouseUp:"}));
    // A window that is not on screen takes nothing.
    ObjCSend(first, "orderOut:", static_cast<id>(nullptr));
    AppKitDriver::SendMouse(first, NSLeftMouseDown, NSMakePoint(20, 20));
    EXPECT_EQ(ObjCSend<id>(NSApp_shared(), "keyWindow"), second);
    objc_release(view);
    objc_release(first);
    objc_release(second);
}

TEST_F(AppKitFixture, StringsCountUtf16Units)
{
    struct Case
    {
        const char* text;
        NSUInteger length;
        unichar first;
    } cases[] = {
        {"", 0, 0}, {"a", 1, 'a'}, {"\xC3\xA9", 1, 0xE9}, {"\xEF\x9C\x82", 1, 0xF702}, {"\xF0\x9F\x8E\xB5", 2, 0xD83C},
        {"\xC3", 1, 0xFFFD},
    };
    for (const Case& c : cases)
    {
        id string = NSString_stringWithUTF8String(c.text);
        EXPECT_EQ(ObjCSend<NSUInteger>(string, "length"), c.length) << c.text;
        EXPECT_EQ(ObjCSend<unichar>(string, "characterAtIndex:", NSUInteger(0)), c.first) << c.text;
    }
}

}  // namespace
