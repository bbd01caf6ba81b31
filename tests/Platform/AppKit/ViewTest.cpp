#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/AppKit/Driver.h"
#include "Platform/CoreFoundation/RunLoop.h"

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
