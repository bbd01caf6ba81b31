/*
 * Checks OSXNative's window and view helpers against the test AppKit driver. Handles of the wrong
 * kind act as null, and geometry is read and set in top-left coordinates with top edges kept on
 * resize. The tests also cover reparenting and restacking that keep positions, cursor and colour
 * lookups, mouse location, alert styles, and action targets and timers that run a Core::ICommand.
 * Each test gets a reset driver, a pool, and a 300×200 window at (100, 100) whose content view is
 * the parent for added views; TearDown releases the window before the pool.
 */
#include <gtest/gtest.h>

#include "Platform/AppKit/Driver.h"
#include "Quarn/GUI/OSX/OSXGUIUtils.h"
#include "Quarn/GUI/OSX/OSXNative.h"

namespace {

using namespace Quarn;
using namespace Quarn::GUI;

BOOL No(id, SEL)
{
    return NO;
}

// A foreign view that asks to keep its top edge while it is resized.
Class KeepingTopViewClass()
{
    static Class cls = [] {
        Class c = objc_allocateClassPair(NSViewClass(), "OSXNativeTestKeepingTop", 0);
        // It is the only method added; answering NO makes SetViewSize move this view's origin down
        // so its top edge stays put.
        class_addMethod(c, sel_registerName("zltExtShouldNotMoveWhileResize"), reinterpret_cast<IMP>(&No), "c@:");
        objc_registerClassPair(c);
        return c;
    }();
    return cls;
}

class OSXNativeFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AppKitDriver::Reset();
        pool = objc_alloc_init(NSAutoreleasePoolClass());
        window = ObjCSend<id>(objc_alloc(NSWindowClass()), "initWithContentRect:styleMask:backing:defer:",
                              NSMakeRect(100, 100, 300, 200), NSUInteger(0), NSUInteger(2), NO);
        // Keeps the window alive after closing, so TearDown's release is the one that frees it.
        ObjCSend(window, "setReleasedWhenClosed:", NO);
        content = ObjCSend<id>(window, "contentView");
    }
    void TearDown() override
    {
        objc_release(window);
        objc_release(pool);
    }

    // The view is autoreleased into the fixture's pool and added under `parent`.
    id AddView(Class cls, NSRect frame, id parent)
    {
        id view = objc_autorelease(ObjCSend<id>(objc_alloc(cls), "initWithFrame:", frame));
        ObjCSend(parent, "addSubview:", view);
        return view;
    }

    id pool = nullptr;
    id window = nullptr;
    id content = nullptr;
};

TEST_F(OSXNativeFixture, HandlesOfTheWrongKindActAsNull)
{
    // A window where a view is expected gives null, false or an empty rectangle, and so does the
    // content view where a window is expected.
    EXPECT_EQ(OSXNative::GetViewWindow(window), nullptr);
    EXPECT_FALSE(OSXNative::IsViewShown(window));
    EXPECT_EQ(OSXNative::GetViewRectangle(window), Core::C2DRectangle(0, 0, 0, 0));
    EXPECT_EQ(OSXNative::GetWindowSize(content), Core::C2DSize(0, 0));
    EXPECT_FALSE(OSXNative::IsWindowVisible(content));
    OSXNative::SetWindowSize(content, Core::C2DSize(5, 5));
    OSXNative::SetViewSize(window, Core::C2DSize(5, 5));
    // The mismatched setters above changed nothing; the window is still 300×200.
    EXPECT_EQ(OSXNative::GetWindowSize(window), Core::C2DSize(300, 200));
    Core::C2DPoint p(3, 4);
    // The conversion reports failure and leaves the point as it was.
    EXPECT_FALSE(OSXNative::ScreenToClient(window, p));
    EXPECT_EQ(p, Core::C2DPoint(3, 4));
    EXPECT_EQ(OSXNative::GetWidgetBase(window), nullptr);
    EXPECT_EQ(OSXNative::GetWindowBase(content), nullptr);
}

TEST_F(OSXNativeFixture, WindowSizesKeepTheTopEdge)
{
    // The frame now spans rows 100..299, so its top row is 299.
    ObjCSend(window, "setFrame:display:", NSMakeRect(0, 100, 300, 200), NO);
    OSXNative::SetWindowSize(window, Core::C2DSize(300, 300));
    const NSRect frame = ObjCSend<NSRect>(window, "frame");
    EXPECT_FLOAT_EQ(frame.origin.y, 0);
    // Height 300 with the top row kept at 299 puts the origin at 299 - 300 + 1 = 0.
    EXPECT_FLOAT_EQ(frame.origin.y + frame.size.height - 1, 299);

    // Screen positions: main screen 1080 high, top-left origin.
    OSXNative::SetWindowPosition(window, Core::C2DPoint(50, 80));
    EXPECT_EQ(OSXNative::GetWindowScreenOrigin(window), Core::C2DPoint(50, 80));
    Core::C2DPoint point(60, 90);
    OSXNative::ScreenToWindow(window, point);
    // The screen point minus the window origin: (60 - 50, 90 - 80) = (10, 10).
    EXPECT_EQ(point, Core::C2DPoint(10, 10));
    OSXNative::MoveWindowBy(window, Core::C2DPoint(5, 7));
    // (50 + 5, 80 + 7) = (55, 87).
    EXPECT_EQ(OSXNative::GetWindowScreenOrigin(window), Core::C2DPoint(55, 87));
    EXPECT_EQ(OSXNative::GetWindowClientSize(window), Core::C2DSize(300, 300));

    Core::CCharString title;
    OSXNative::SetWindowTitle(window, "Tr\xC3\xADlune");
    OSXNative::GetWindowTitle(window, title);
    // A UTF-8 title round-trips unchanged; a null title below clears it to "".
    EXPECT_EQ(title, "Tr\xC3\xADlune");
    OSXNative::SetWindowTitle(window, nullptr);
    OSXNative::GetWindowTitle(window, title);
    EXPECT_EQ(title, "");

    EXPECT_TRUE(OSXNative::IsWindowOpaque(window));
    OSXNative::SetWindowAlpha(window, 0.5f);
    // Any alpha below 1 makes the window non-opaque.
    EXPECT_FALSE(OSXNative::IsWindowOpaque(window));

    OSXNative::ShowAboveAll(window);
    // ShowAboveAll also makes the window key and visible, as the next two checks show.
    EXPECT_EQ(ObjCSend<NSInteger>(window, "level"), CGWindowLevelForKey(13));
    EXPECT_TRUE(OSXNative::IsInKeyWindow(window));
    EXPECT_TRUE(OSXNative::IsWindowVisible(window));
}

TEST_F(OSXNativeFixture, ViewPositionsSizesAndFocus)
{
    id view = AddView(NSViewClass(), NSMakeRect(10, 150, 40, 30), content);  // rows 150..179 of 0..199: top-left (10, 20)
    EXPECT_EQ(OSXNative::GetPositionInParent(view), Core::C2DPoint(10, 20));
    // The content view is at (0, 0) with no parent view, and setting its position below has no
    // effect.
    EXPECT_EQ(OSXNative::GetPositionInParent(content), Core::C2DPoint(0, 0));
    EXPECT_EQ(OSXNative::GetParentView(content), nullptr);
    EXPECT_EQ(OSXNative::GetParentView(view), content);
    EXPECT_EQ(OSXNative::GetViewWindow(view), window);

    OSXNative::SetViewPosition(view, Core::C2DPoint(20, 30));
    EXPECT_EQ(OSXNative::GetPositionInParent(view), Core::C2DPoint(20, 30));
    OSXNative::SetViewPosition(content, Core::C2DPoint(20, 30));
    EXPECT_EQ(OSXNative::GetPositionInParent(content), Core::C2DPoint(0, 0));

    ObjCSend(view, "setNeedsDisplay:", NO);
    // A zero move leaves the view unmarked; a real move marks it for redisplay and shifts it to
    // (20 + 1, 30 + 2).
    OSXNative::MoveViewBy(view, Core::C2DPoint(0, 0));
    EXPECT_FALSE(ObjCSend<BOOL>(view, "needsDisplay"));
    OSXNative::MoveViewBy(view, Core::C2DPoint(1, 2));
    EXPECT_TRUE(ObjCSend<BOOL>(view, "needsDisplay"));
    EXPECT_EQ(OSXNative::GetPositionInParent(view), Core::C2DPoint(21, 32));

    Core::C2DPoint screen(0, 0);
    OSXNative::ClientToScreen(view, screen);
    // Client (0, 0) maps to the same point GetScreenPosition reports, and the reverse conversion
    // succeeds and returns to (0, 0).
    EXPECT_EQ(screen, OSXNative::GetScreenPosition(view));
    EXPECT_TRUE(OSXNative::ScreenToClient(view, screen));
    EXPECT_EQ(screen, Core::C2DPoint(0, 0));

    // (22, 33) in the content view lies inside the view, now at (21, 32) and 40×30.
    EXPECT_TRUE(OSXNative::HitTestView(content, Core::C2DPoint(22, 33)));
    OSXNative::SetViewVisible(view, false);
    EXPECT_FALSE(OSXNative::IsViewShown(view));
    OSXNative::SetViewVisible(view, true);

    // The content view's size is the window's.
    OSXNative::SetViewSize(content, Core::C2DSize(310, 220));
    EXPECT_EQ(OSXNative::GetWindowSize(window), Core::C2DSize(310, 220));

    // Focus needs a view that takes it and a window.
    EXPECT_FALSE(OSXNative::HasKeyFocus(view));
    OSXNative::SetKeyFocus(nullptr);
    id other = objc_autorelease(objc_alloc_init(NSViewClass()));
    OSXNative::SetKeyFocus(other);
    // `other` has no window, so focusing it leaves no key window.
    EXPECT_EQ(ObjCSend<id>(NSApp_shared(), "keyWindow"), nullptr);
}

TEST_F(OSXNativeFixture, ResizingAForeignUnflippedViewKeepsItsSubviewsFromTheTop)
{
    struct Case
    {
        Class cls;
        NSPoint expectedOrigin;  // of the resized view, in its superview
    } cases[] = {
        {NSViewClass(), {10, 10}},                // resized from its bottom-left corner
        {KeepingTopViewClass(), {10, -40}},       // keeps its top edge
    };
    for (const Case& c : cases)
    {
        // The subview's top at 80 + 10 = 90 is 10 below the view's top at 110.
        id view = AddView(c.cls, NSMakeRect(10, 10, 50, 100), content);
        id sub = AddView(NSViewClass(), NSMakeRect(0, 80, 10, 10), view);
        // Height grows by 50. A plain NSView keeps origin y 10, while the keeping-top class moves
        // it to 10 - 50 = -40 so its top stays at 110.
        OSXNative::SetViewSize(view, Core::C2DSize(50, 150));
        const NSRect frame = ObjCSend<NSRect>(view, "frame");
        EXPECT_FLOAT_EQ(frame.size.height, 150);
        EXPECT_FLOAT_EQ(frame.origin.y, c.expectedOrigin.y) << class_getName(c.cls);
        // The subview shifts by the same 50, from 80 to 130, so its gap to the top stays 10 in
        // both cases.
        EXPECT_FLOAT_EQ(ObjCSend<NSRect>(sub, "frame").origin.y, 130);  // still 10 below the top
        // The view is removed so each case starts with the same content subviews.
        OSXNative::RemoveFromParent(view);
    }
}

TEST_F(OSXNativeFixture, ReparentingAndStackingKeepPositions)
{
    id a = AddView(NSViewClass(), NSMakeRect(0, 0, 10, 10), content);
    id b = AddView(NSViewClass(), NSMakeRect(0, 0, 10, 10), content);
    id holder = AddView(NSViewClass(), NSMakeRect(50, 50, 100, 100), content);
    OSXNative::BringToFront(a);
    id subviews = ObjCSend<id>(content, "subviews");
    // BringToFront moves `a` to the last index, the frontmost, past `b` and `holder`.
    EXPECT_EQ(ObjCSend<id>(subviews, "objectAtIndex:", NSUInteger(2)), a);
    OSXNative::MoveAbove(b, a);
    subviews = ObjCSend<id>(content, "subviews");
    // MoveAbove puts `b` directly above `a`, so it now holds the frontmost index.
    EXPECT_EQ(ObjCSend<id>(subviews, "objectAtIndex:", NSUInteger(2)), b);

    OSXNative::SetViewPosition(a, Core::C2DPoint(5, 6));
    OSXNative::Reparent(a, holder);
    EXPECT_EQ(ObjCSend<id>(a, "superview"), holder);
    // Reparenting keeps the top-left position of (5, 6) relative to the new parent.
    EXPECT_EQ(OSXNative::GetPositionInParent(a), Core::C2DPoint(5, 6));
    OSXNative::Reparent(a, window);  // not a view: nothing
    EXPECT_EQ(ObjCSend<id>(a, "superview"), holder);
}

TEST_F(OSXNativeFixture, CursorsColoursAndMessages)
{
    // Kinds 5 and 6 share one cursor.
    EXPECT_EQ(OSXNative::GetMouseCursor(5), OSXNative::GetMouseCursor(6));
    EXPECT_EQ(OSXNative::GetMouseCursor(3), NSCursor_arrowCursor());
    EXPECT_EQ(OSXNative::GetMouseCursor(12), NSCursor_IBeamCursor());
    OSXGUIUtils::SetCursor(OSXGUIUtils::GetSystemCursor(1));
    EXPECT_EQ(OSXGUIUtils::GetCurrentCursor(), NSCursor_pointingHandCursor());
    // A non-cursor object is ignored, so the pointing hand stays current.
    OSXGUIUtils::SetCursor(window);  // not a cursor
    EXPECT_EQ(OSXGUIUtils::GetCurrentCursor(), NSCursor_pointingHandCursor());
    EXPECT_EQ(OSXGUIUtils::LoadCursor("hand"), nullptr);

    EXPECT_EQ(OSXGUIUtils::GetSystemColor(0), Graphics::CColor(0, 0, 0));
    EXPECT_EQ(OSXGUIUtils::GetSystemColor(1), Graphics::CColor(255, 255, 255));
    EXPECT_EQ(OSXGUIUtils::GetSystemColor(2), Graphics::CColor(255, 255, 255));
    EXPECT_EQ(OSXGUIUtils::GetSystemColor(9), Graphics::CColor(0, 0, 0));

    // On the 1080-high screen, y 1079 flips to 1080 - 1 - 1079 = 0.
    AppKitDriver::SetMouseLocation(NSMakePoint(10, 1079));
    EXPECT_EQ(OSXGUIUtils::GetMouseLocation(), Core::C2DPoint(10, 0));

    OSXGUIUtils::ShowErrorMessage(nullptr, "e", "E");
    OSXGUIUtils::ShowWarningMessage(nullptr, "w", "W");
    OSXGUIUtils::ShowInfoMessage(nullptr, "i", "I");
    const std::vector<AppKitDriver::CModalRequest> requests = AppKitDriver::ModalRequests();
    ASSERT_EQ(requests.size(), 3u);
    // Error records style 2, warning 0 and info 1.
    EXPECT_EQ(requests[0].alertStyle, 2u);
    EXPECT_EQ(requests[1].alertStyle, 0u);
    EXPECT_EQ(requests[2].alertStyle, 1u);
}

// Counts Execute calls so the tests can see when a target or timer ran the command.
class CCountingCommand : public Core::ICommand
{
public:
    void Execute() override { ++count; }
    int count = 0;
};

TEST_F(OSXNativeFixture, ActionTargetsRunTheirCommand)
{
    CCountingCommand command;
    // The target is owned by the test and released once the action checks are done.
    id target = OSXNative::CreateActionTarget(&command);
    EXPECT_EQ(object_getClass(target), OSXNative::GetActionTargetClass());
    id control = objc_autorelease(objc_alloc_init(NSControlClass()));
    ObjCSend(control, "setTarget:", target);
    ObjCSend(control, "setAction:", sel_registerName("onAction:"));
    EXPECT_TRUE(ObjCSend<BOOL>(control, "sendAction:to:", sel_registerName("onAction:"), target));
    EXPECT_EQ(command.count, 1);
    // With its callback ivar cleared, onAction: runs nothing, so the count stays 1.
    object_setInstanceVariable(target, "m_callbackMember", nullptr);
    ObjCSend(target, "onAction:", control);
    EXPECT_EQ(command.count, 1);
    objc_release(target);

    OSXNative::TimerCallout(nullptr, &command);
    // The command comes from the second argument; a null one is skipped, so only one of these two
    // calls counts.
    OSXNative::TimerCallout(nullptr, nullptr);
    EXPECT_EQ(command.count, 2);

    OSXNative::SetEnabled(control, false);
    EXPECT_FALSE(ObjCSend<BOOL>(control, "isEnabled"));
    // Controls take the enabled state; a plain view has no setEnabled: and is left unchanged.
    OSXNative::SetEnabled(content, false);  // views without setEnabled: are left alone
}

}  // namespace
