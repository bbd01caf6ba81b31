/*
 * Checks the OSX event wrappers against the test AppKit driver. Native events are built from a
 * receiver, a selector and an argument, and forward their default processing to a chosen
 * superclass. The mouse, wheel, key, modifier and widget event classes read buttons, positions,
 * deltas, characters and key codes from the wrapped NSEvent. A runtime-registered NSView subclass
 * logs each call it receives into `received`, so a test can assert exactly which superclass
 * methods ran and whether they got an argument. The fixture resets the driver, opens an
 * autorelease pool and makes a 40×30 view before each test, then drains the pool afterwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/AppKit/Driver.h"
#include "Quarn/GUI/OSX/OSXMouseEvent.h"

namespace {

using namespace Quarn;
using namespace Quarn::GUI;
using namespace Quarn::GUI::Private;

// Shared call log, one string per call that reaches a recording method; SetUp clears it so each
// test compares the whole sequence from empty.
std::vector<std::string> received;

// Appends "+arg" only for a non-null object argument, which lets a test tell a forwarded argument
// from a dropped one.
void RecordObject(id, SEL selector, id argument)
{
    received.push_back(std::string(sel_getName(selector)) + (argument != nullptr ? "+arg" : ""));
}

// The width is truncated to int, so a 12-wide rect logs "drawRect:12".
void RecordRect(id, SEL selector, NSRect rect)
{
    received.push_back(std::string(sel_getName(selector)) + std::to_string(static_cast<int>(rect.size.width)));
}

void RecordBool(id, SEL selector, BOOL value)
{
    received.push_back(std::string(sel_getName(selector)) + (value ? "YES" : "NO"));
}

// Serves both the void viewDidMoveToWindow and the BOOL acceptsFirstResponder; it logs the bare
// selector and answers YES.
BOOL AnswerYes(id, SEL selector)
{
    received.push_back(sel_getName(selector));
    return YES;
}

// A superclass with implementations for the default processing to reach.
Class SuperClass()
{
    // The static local builds and registers the class once per process, so every fixture instance
    // reuses the same class rather than allocating a second pair under the same name.
    static Class cls = [] {
        Class c = objc_allocateClassPair(NSViewClass(), "OSXEventsTestSuper", 0);
        class_addMethod(c, sel_registerName("mouseDown:"), reinterpret_cast<IMP>(&RecordObject), "v@:@");
        class_addMethod(c, sel_registerName("viewDidMoveToWindow"), reinterpret_cast<IMP>(&AnswerYes), "c@:");
        class_addMethod(c, sel_registerName("drawRect:"), reinterpret_cast<IMP>(&RecordRect), "v@:{_NSRect=}");
        class_addMethod(c, sel_registerName("setEnabled:"), reinterpret_cast<IMP>(&RecordBool), "v@:c");
        class_addMethod(c, sel_registerName("acceptsFirstResponder"), reinterpret_cast<IMP>(&AnswerYes), "c@:");
        class_addMethod(c, sel_registerName("frameChanged:"), reinterpret_cast<IMP>(&RecordObject), "v@:@");
        // Methods are added before registration; instances can only be allocated once the pair is
        // registered.
        objc_registerClassPair(c);
        return c;
    }();
    return cls;
}

class OSXEventsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AppKitDriver::Reset();
        received.clear();
        pool = objc_alloc_init(NSAutoreleasePoolClass());
        // The view is autoreleased into the pool opened just above, so TearDown's pool release
        // frees it and tests never release it themselves.
        view = objc_autorelease(ObjCSend<id>(objc_alloc(SuperClass()), "initWithFrame:", NSMakeRect(0, 0, 40, 30)));
    }
    void TearDown() override { objc_release(pool); }

    // Builds a left-mouse-down NSEvent; the wheel test reuses it under the scrollWheel: selector
    // and varies only deltaY.
    id MouseEvent(NSPoint location, NSUInteger flags = 0, float deltaY = 0)
    {
        CEventDescription d;
        d.type = NSLeftMouseDown;
        d.location = location;
        d.modifierFlags = flags;
        d.deltaY = deltaY;
        return NSEvent_create(d);
    }

    id pool = nullptr;
    id view = nullptr;
};

TEST_F(OSXEventsFixture, DefaultProcessingSendsToTheSuperclassWithTheArgument)
{
    id event = MouseEvent(NSMakePoint(1, 1));
    COSXNativeNSEvent withEvent(view, sel_registerName("mouseDown:"), event);
    EXPECT_EQ(withEvent.GetNSEvent(), event);
    // The native event is its own INativeEvent, so GetNativeEvent hands back this same object.
    EXPECT_EQ(&withEvent.GetNativeEvent(), static_cast<INativeEvent*>(&withEvent));
    // Sends mouseDown: with the event to SuperClass, producing the first log entry
    // "mouseDown:+arg".
    withEvent.CallDefault(SuperClass());
    // Not an NSEvent: not kept, and nothing is sent.
    COSXNativeNSEvent withView(view, sel_registerName("mouseDown:"), view);
    EXPECT_EQ(withView.GetNSEvent(), nullptr);
    withView.CallDefault(SuperClass());
    // A superclass that does not answer, or none at all: nothing.
    withEvent.CallDefault(NSObjectClass());
    // A superclass without mouseDown: and a null superclass both send nothing; the final log
    // comparison shows no extra entry.
    withEvent.CallDefault(nullptr);
    COSXNativeEvent noSelector(view, nullptr);
    noSelector.CallDefault(SuperClass());

    COSXNativeDrawEvent draw(view, sel_registerName("drawRect:"), NSMakeRect(0, 0, 12, 5));
    // GetArgumentData points at the stored NSRect, whose width is the 12 passed in.
    EXPECT_EQ(static_cast<NSRect*>(draw.GetArgumentData())->size.width, 12);
    draw.CallDefault(SuperClass());
    COSXNativeBoolEvent enable(view, sel_registerName("setEnabled:"), NO);
    enable.CallDefault(SuperClass());
    COSXNativeBoolReturnEvent accepts(view, sel_registerName("acceptsFirstResponder"));
    // The result stays NO until CallDefault copies in the superclass's YES.
    EXPECT_EQ(accepts.GetResult(), NO);
    accepts.CallDefault(SuperClass());
    EXPECT_EQ(accepts.GetResult(), YES);
    COSXNativeNotificationEvent notification(view, sel_registerName("frameChanged:"), view);
    notification.CallDefault(SuperClass());
    // One entry per CallDefault that reached a SuperClass method. The non-NSEvent argument,
    // NSObject, the null superclass and the null selector add none.
    EXPECT_EQ(received, (std::vector<std::string>{"mouseDown:+arg", "drawRect:12", "setEnabled:NO",
                                                  "acceptsFirstResponder", "frameChanged:+arg"}));

    // Hit testing: the superclass's answer is kept; one that does not answer leaves nil.
    COSXNativeHitTestEvent hit(view, sel_registerName("hitTest:"), NSMakePoint(5, 5));
    // SuperClass adds no hitTest:, so the inherited NSView one answers, and (5, 5) lies inside the
    // 40×30 view.
    hit.CallDefault(SuperClass());
    EXPECT_EQ(hit.GetResult(), view);
    COSXNativeHitTestEvent unanswered(view, sel_registerName("hitTest:"), NSMakePoint(5, 5));
    unanswered.CallDefault(NSObjectClass());
    EXPECT_EQ(unanswered.GetResult(), nullptr);

    // A dummy event carries neither an object nor argument data.
    CDummyEvent dummy;
    EXPECT_EQ(dummy.GetObject(), nullptr);
    EXPECT_EQ(dummy.GetArgumentData(), nullptr);
    CEvent wrapper(&withEvent);
    EXPECT_EQ(&wrapper.GetNativeEvent(), static_cast<INativeEvent*>(&withEvent));
}

TEST_F(OSXEventsFixture, MouseEventsReportButtonsAndTheTopLeftPosition)
{
    id window = ObjCSend<id>(objc_alloc(NSWindowClass()), "initWithContentRect:styleMask:backing:defer:",
                             NSMakeRect(0, 0, 200, 100), NSUInteger(0), NSUInteger(2), NO);
    ObjCSend(window, "setReleasedWhenClosed:", NO);
    // The view now covers x 10..49 and y 20..49 in the content view.
    ObjCSend(view, "setFrameOrigin:", NSMakePoint(10, 20));
    ObjCSend(ObjCSend<id>(window, "contentView"), "addSubview:", view);
    // Base (15, 45): 5 right of the view's left edge, 25 up from its bottom, so row 30 - 1 - 25 = 4.
    COSXNativeNSEvent native(view, sel_registerName("mouseDown:"), MouseEvent(NSMakePoint(15, 45), NSShiftKeyMask));
    struct Case
    {
        bool left, third, right;
        bool any;
    } cases[] = {{false, false, false, false}, {true, false, false, true}, {false, true, false, true},
                 {false, false, true, true}};
    for (const Case& c : cases)
    {
        // The constructor takes left, third, right, but IsButtonDown reads index 1 as right and 2
        // as third.
        COSXMouseEvent mouse(&native, c.left, c.third, c.right);
        EXPECT_EQ(mouse.IsButtonDown(0), c.left);
        EXPECT_EQ(mouse.IsButtonDown(1), c.right);
        EXPECT_EQ(mouse.IsButtonDown(2), c.third);
        EXPECT_FALSE(mouse.IsButtonDown(3));
        EXPECT_EQ(mouse.IsAnyButtonDown(), c.any);
        EXPECT_EQ(mouse.GetPosition(), Core::C2DPoint(5, 4));
        // NSShiftKeyMask shows up as modifier kind 1; kind 0 stays false.
        EXPECT_TRUE(mouse.IsModifierDown(1));
        EXPECT_FALSE(mouse.IsModifierDown(0));
    }
    // Without an NSEvent: no buttons, no position.
    COSXNativeNSEvent empty(view, sel_registerName("mouseDown:"), nullptr);
    // All three button flags are set, yet without an NSEvent no button reports down.
    COSXMouseEvent none(&empty, true, true, true);
    EXPECT_FALSE(none.IsAnyButtonDown());
    EXPECT_EQ(none.GetPosition(), Core::C2DPoint(0, 0));
    // The receiver is not a view: no position.
    COSXNativeNSEvent fromWindow(window, sel_registerName("mouseDown:"), MouseEvent(NSMakePoint(15, 45)));
    EXPECT_EQ(COSXMouseEvent(&fromWindow, true, false, false).GetPosition(), Core::C2DPoint(0, 0));
    // The window was allocated and not autoreleased, and it is not released when closed, so it is
    // released explicitly.
    objc_release(window);
}

TEST_F(OSXEventsFixture, WheelKeyAndWidgetEvents)
{
    const struct
    {
        float deltaY;
        int delta;
    } wheels[] = {{0.9f, 0}, {-1.7f, -1}, {3.0f, 3}, {0.0f, 0}};
    for (const auto& w : wheels)
    {
        COSXNativeNSEvent native(view, sel_registerName("scrollWheel:"), MouseEvent(NSMakePoint(0, 0), 0, w.deltaY));
        EXPECT_EQ(COSXMouseWheelEvent(&native).GetDelta(), w.delta) << w.deltaY;
    }

    const struct
    {
        const char* characters;
        int character;
        int code;
    } keys[] = {{"a", 'a', 0}, {"", -1, 15}, {"ab", -1, 15}, {"\xEF\x9C\x82", 0xF702, 9}, {"\r", 13, 1}};
    for (const auto& k : keys)
    {
        CEventDescription d;
        d.type = NSKeyDown;
        d.characters = k.characters;
        // Control is set on every key, so modifier kind 2 must read true in each case.
        d.modifierFlags = NSControlKeyMask;
        COSXNativeNSEvent native(view, sel_registerName("keyDown:"), NSEvent_create(d));
        COSXKeyEvent key(&native);
        EXPECT_EQ(key.GetCharacter(), k.character) << k.characters;
        EXPECT_EQ(key.GetKeyCode(), k.code) << k.characters;
        EXPECT_TRUE(key.IsModifierDown(2));
        // IsValid holds even for the cases whose character is -1.
        EXPECT_TRUE(key.IsValid());
    }

    CEventDescription flags;
    flags.type = NSFlagsChanged;
    flags.modifierFlags = NSShiftKeyMask;
    COSXNativeNSEvent nativeFlags(view, sel_registerName("flagsChanged:"), NSEvent_create(flags));
    // The key code comes from the constructor, not from the event's flags, and the character is
    // always -1 here.
    COSXModifierKeyEvent modifier(&nativeFlags, 5);
    EXPECT_EQ(modifier.GetKeyCode(), 5);
    EXPECT_EQ(modifier.GetCharacter(), -1);
    EXPECT_TRUE(modifier.IsModifierDown(1));
    EXPECT_EQ(modifier.GetNativeEvent().GetNSEvent(), nullptr);

    // The position event reports (0, 0) whatever point it is given, while the size and open events
    // return theirs unchanged.
    EXPECT_EQ(COSXPositionEvent(Core::C2DPoint(3, 4)).GetPosition(), Core::C2DPoint(0, 0));
    EXPECT_EQ(COSXSizeEvent(Core::C2DSize(3, 4)).GetSize(), Core::C2DSize(3, 4));
    EXPECT_EQ(COSXOpenEvent(Core::C2DRectangle(1, 2, 3, 4)).GetRectangle(), Core::C2DRectangle(1, 2, 3, 4));
    COSXNativeBoolEvent enabled(view, sel_registerName("setEnabled:"), YES);
    // IsEnabled reads the BOOL held by the wrapped native bool event.
    EXPECT_TRUE(COSXEnableEvent(&enabled).IsEnabled());
}

}  // namespace
