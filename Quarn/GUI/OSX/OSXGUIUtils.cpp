/*
 * Converts between Cocoa objects and the framework's plain values: modifier and key state of
 * events, strings and colours, kind checks, and coordinates. The framework measures whole pixels
 * from the top-left, while Cocoa measures floats from the bottom-left. Each conversion therefore
 * flips y against the frame height of a view, window or screen minus one (RowSpan), and skips the
 * flip for null objects and, in the InView forms, for flipped views. GetFlippedClass builds a
 * runtime subclass whose isFlipped answers YES, so views of that subclass need no flipping.
 */
#include "Quarn/GUI/OSX/OSXGUIUtils.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <string>

#include "Quarn/Core/Truncate.h"
#include "Quarn/GUI/OSX/AutoreleasePool.h"
#include "Quarn/GUI/OSX/RuntimeClassRegistry.h"

namespace Quarn {
namespace GUI {
namespace OSXGUIUtils {

namespace {

// F of the conversions: the reference height minus one, never below 0.
float RowSpan(float height)
{
    return std::max(height - 1.0f, 0.0f);
}

float FrameHeight(id object)
{
    if (object == nullptr)
        return 0;
    return ObjCSend<NSRect>(object, "frame").size.height;
}

// Null views, and views that already count y downward, take coordinates as they are.
bool IsUnconvertedView(id view)
{
    return view == nullptr || ObjCSend<BOOL>(view, "isFlipped") != NO;
}

// The isFlipped implementation given to the subclasses that GetFlippedClass makes.
BOOL AnswerYes(id, SEL)
{
    return YES;
}

id AsKind(id object, const char* className)
{
    return OSXNative::IsKindOfClass(object, objc_getClass(className));
}

}  // namespace

bool IsModifierDown(int kind, id event)
{
    if (event == nullptr)
        return false;
    const NSUInteger flags = ObjCSend<NSUInteger>(event, "modifierFlags");
    // Each kind tests one bit of the event's modifier flags. Unknown kinds and a null event answer
    // false.
    switch (kind)
    {
    case eModifierOption:
        return (flags & 0x80000) != 0;
    case eModifierShift:
        return (flags & 0x20000) != 0;
    case eModifierControl:
        return (flags & 0x40000) != 0;
    default:
        return false;
    }
}

int TranslateKeyCode(id event)
{
    if (event == nullptr)
        return eKeyNone;
    const NSUInteger type = ObjCSend<NSUInteger>(event, "type");
    // For a flags change the Option bit wins, so Shift and Option held together give eKeyOption.
    if (type == NSFlagsChanged)
    {
        const NSUInteger flags = ObjCSend<NSUInteger>(event, "modifierFlags");
        if ((flags & 0x80000) != 0)
            return eKeyOption;
        return (flags & 0x20000) != 0 ? eKeyShift : eKeyNone;
    }
    if (type != NSKeyDown && type != NSKeyUp)
        return eKeyNone;
    id characters = ObjCSend<id>(event, "charactersIgnoringModifiers");
    // Only events with exactly one character are mapped; any other length gives eKeyNone.
    if (ObjCSend<NSUInteger>(characters, "length") != 1)
        return eKeyNone;
    const unichar c = ObjCSend<unichar>(characters, "characterAtIndex:", NSUInteger(0));
    switch (c)
    {
    case 13:
        return eKeyReturn;
    case 32:
        return eKeySpace;
    case 27:
        return eKeyEscape;
    case 0xF735:
        return eKeyOption;
    case 0xF700:
        return eKeyUp;
    case 0xF701:
        return eKeyDown;
    case 0xF702:
        return eKeyLeft;
    case 0xF703:
        return eKeyRight;
    case 0xF72C:
        return eKeyPageUp;
    case 0xF72D:
        return eKeyPageDown;
    default:
        // Characters in these two ranges give eKeyNone, and every other character gives eKeyOther.
        if ((c >= 0xF736 && c <= 0xF73B) || (c >= 0xF73F && c <= 0xF747))
            return eKeyNone;
        return eKeyOther;
    }
}

id GetMainScreen()
{
    // The screens are there from the start; none means that memory ran out as they were made,
    // and coordinates flipped against a screen of no size would put every view in the wrong place.
    id screen = ObjCSend<id>(NSScreen_screens(), "objectAtIndex:", NSUInteger(0));
    if (screen == nullptr)
        throw std::bad_alloc();
    return screen;
}

NSRect GetMainScreenFrame()
{
    return ObjCSend<NSRect>(GetMainScreen(), "frame");
}

void ShowMessageBox(void*, const char* text, const char* title, int style)
{
    CAutoreleasePool pool;
    id alert = objc_alloc_init(NSAlertClass());
    id informative = ToNSString(text);
    id message = ToNSString(title);
    // The alert keeps its own copies of the texts, so the strings are released right after being
    // set.
    ObjCSend(alert, "setInformativeText:", informative);
    ObjCSend(alert, "setMessageText:", message);
    objc_release(informative);
    objc_release(message);
    ObjCSend(alert, "setAlertStyle:", static_cast<NSUInteger>(style));
    // Blocks until the alert is closed. Which button closed it is not used.
    ObjCSend<NSInteger>(alert, "runModal");
    objc_release(alert);
}

id ToNSString(const char* text)
{
    // The pool only drains temporaries. The string comes from alloc and init, so the caller owns
    // it.
    CAutoreleasePool pool;
    id string = objc_alloc(NSStringClass());
    if (text == nullptr)
        return ObjCSend<id>(string, "init");
    return ObjCSend<id>(string, "initWithUTF8String:", text);
}

id ToNSColor(const Graphics::CColor& colour)
{
    // Maps 0..255 to 0..1: 255 gives about 1.0 and 128 about 0.502.
    const float scale = 0.003921569f;
    // The class method returns an autoreleased colour, so it is retained for the caller.
    return objc_retain(NSColor_colorWithCalibratedRed(colour.red * scale, colour.green * scale,
                                                      colour.blue * scale, 1.0f));
}

Graphics::CColor FromNSColor(id colour)
{
    // Tries the calibrated space first, then the device space. A colour that converts to neither
    // gives black.
    id rgb = ObjCSend<id>(colour, "colorUsingColorSpaceName:", NSCalibratedRGBColorSpace());
    if (rgb == nullptr)
        rgb = ObjCSend<id>(colour, "colorUsingColorSpaceName:", NSDeviceRGBColorSpace());
    if (rgb == nullptr)
        return Graphics::CColor(0, 0, 0);
    // Components outside 0..1 (extended colours) are clamped instead of wrapping around.
    auto byte = [](float component) {
        // Clamps, then truncates: 0.5 gives 127, 1.2 gives 255 and -0.1 gives 0.
        const float value = std::min(std::max(component * 255.0f, 0.0f), 255.0f);
        return static_cast<unsigned char>(value);
    };
    return Graphics::CColor(byte(ObjCSend<float>(rgb, "redComponent")), byte(ObjCSend<float>(rgb, "greenComponent")),
                            byte(ObjCSend<float>(rgb, "blueComponent")));
}

id AsNSFont(id object)
{
    return AsKind(object, "NSFont");
}

id AsNSEvent(id object)
{
    return AsKind(object, "NSEvent");
}

id AsNSCursor(id object)
{
    return AsKind(object, "NSCursor");
}

id AsNSWindow(id object)
{
    return AsKind(object, "NSWindow");
}

id AsNSView(id object)
{
    return AsKind(object, "NSView");
}

int ToPixels(double value)
{
    return Core::TruncateToInt(value);
}

int RoundToPixels(double value)
{
    // Adding 0.5 before truncating rounds positive values: 2.4 gives 2 and 2.5 gives 3.
    return ToPixels(value + 0.5);
}

NSPoint ToNSPoint(id object, const Core::C2DPoint& point)
{
    if (object == nullptr)
        return NSMakePoint(static_cast<float>(point.x), static_cast<float>(point.y));
    // With a frame height of 100 the span is 99, so top-left y 0 becomes 99 and y 99 becomes 0.
    const float span = RowSpan(FrameHeight(object));
    return NSMakePoint(static_cast<float>(point.x), static_cast<float>(ToPixels(span - point.y)));
}

NSPoint ToNSPointInView(id view, const Core::C2DPoint& point)
{
    return IsUnconvertedView(view) ? ToNSPoint(nullptr, point) : ToNSPoint(view, point);
}

NSRect ToNSRect(id object, const Core::C2DRectangle& rectangle)
{
    const float x = static_cast<float>(rectangle.GetX());
    const float width = static_cast<float>(rectangle.GetWidth());
    const float height = static_cast<float>(rectangle.GetHeight());
    if (object == nullptr)
        return NSMakeRect(x, static_cast<float>(rectangle.GetY()), width, height);
    const float span = RowSpan(FrameHeight(object));
    const int top = ToPixels(span - rectangle.GetY());
    // The bottom edge is the top row minus (height - 1). For frame height 100, y 10 and height 20,
    // top is 89 and bottom is 70, so the rectangle covers rows 70 to 89.
    const double bottom = static_cast<double>(top) - std::max(rectangle.GetHeight() - 1, 0);
    return NSMakeRect(x, static_cast<float>(bottom), width, height);
}

NSRect ToNSRectInView(id view, const Core::C2DRectangle& rectangle)
{
    return IsUnconvertedView(view) ? ToNSRect(nullptr, rectangle) : ToNSRect(view, rectangle);
}

Core::C2DPoint FromNSPoint(id object, NSPoint point)
{
    if (object == nullptr)
        return Core::C2DPoint(ToPixels(point.x), ToPixels(point.y));
    const float span = RowSpan(FrameHeight(object));
    return Core::C2DPoint(ToPixels(point.x), ToPixels(span - point.y));
}

Core::C2DPoint FromNSPointInView(id view, NSPoint point)
{
    return IsUnconvertedView(view) ? FromNSPoint(nullptr, point) : FromNSPoint(view, point);
}

Core::C2DRectangle FromNSRect(NSSize frameSize, NSRect rectangle)
{
    const double span = RowSpan(frameSize.height);
    const double height = rectangle.size.height;
    // This reverses ToNSRect: for frame height 100, origin y 70 and height 20, top is 99 - 70 - 19
    // = 10.
    const double top = span - rectangle.origin.y - std::max(height - 1.0, 0.0);
    // Origins truncate and sizes round.
    return Core::C2DRectangle(ToPixels(rectangle.origin.x), ToPixels(top), RoundToPixels(rectangle.size.width),
                              RoundToPixels(height));
}

Core::C2DRectangle FromNSRectInView(id view, NSRect rectangle)
{
    if (IsUnconvertedView(view))
        return Core::C2DRectangle(ToPixels(rectangle.origin.x), ToPixels(rectangle.origin.y),
                                  RoundToPixels(rectangle.size.width), RoundToPixels(rectangle.size.height));
    // The view's own frame height is the reference for a rectangle inside it.
    return FromNSRect(ObjCSend<NSRect>(view, "frame").size, rectangle);
}

Class GetFlippedClass(Class cls)
{
    if (cls == nullptr)
        return nullptr;
    const std::unique_ptr<char[]> prefixed(OSXNative::MakeClassName("OSXGUIUtils_Flipped"));
    // The name carries the original class name, so each class gets its own subclass and a later
    // call finds it through objc_getClass.
    const std::string name = std::string(prefixed.get()) + "_" + class_getName(cls);
    if (Class existing = objc_getClass(name.c_str()))
        return existing;
    OSXNative::CClassBuild build;
    Class flipped = OSXNative::AllocateClass(name.c_str(), class_getName(cls));
    if (flipped == nullptr)
        return nullptr;
    AddBoolMethod(flipped, sel_registerName("isFlipped"), reinterpret_cast<IMP>(&AnswerYes));
    // A failed allocation or registration gives null.
    return OSXNative::RegisterClass(flipped) ? flipped : nullptr;
}

void AddBoolMethod(Class cls, SEL selector, IMP implementation)
{
    // The type encoding is a BOOL return with self and _cmd. class_addMethod does not replace a
    // method the class itself already has.
    class_addMethod(cls, selector, implementation, "c@:");
}

}  // namespace OSXGUIUtils
}  // namespace GUI
}  // namespace Quarn
