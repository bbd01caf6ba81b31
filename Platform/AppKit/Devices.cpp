// Events, screens, colours and cursors, and the driver calls that feed them.

#include <mutex>
#include <new>

#include "Platform/AppKit/Builtin.h"
#include "Platform/AppKit/Driver.h"
#include "Platform/CoreFoundation/Clock.h"

namespace AppKitDriver {
void ResetApplication();
}

namespace {

// Events -----------------------------------------------------------------------------------

class CEventState : public CObjCState
{
public:
    // A copy of the description given to NSEvent_create, except that a negative timestamp is
    // replaced there by the time elapsed since the clock started.
    CEventDescription description;
    // Both strings are retained NSStrings and are made only for key-down and key-up events; for
    // every other event they stay nil. The destructor releases them.
    id characters = nullptr;
    id charactersIgnoringModifiers = nullptr;
    ~CEventState() override
    {
        objc_release(characters);
        objc_release(charactersIgnoringModifiers);
    }
};

// Used by the accessors below. For nil or an object without event state, this answers a shared
// default-constructed description. A stray receiver then reads that default's fields instead of
// dereferencing null.
const CEventDescription& DescriptionOf(id self)
{
    static const CEventDescription none;
    CEventState* e = ObjCStateOf<CEventState>(self);
    return e != nullptr ? e->description : none;
}

NSUInteger EventType(id self, SEL)
{
    return DescriptionOf(self).type;
}

NSUInteger EventModifierFlags(id self, SEL)
{
    return DescriptionOf(self).modifierFlags;
}

NSPoint EventLocation(id self, SEL)
{
    return DescriptionOf(self).location;
}

id EventWindow(id self, SEL)
{
    return DescriptionOf(self).window;
}

id EventCharacters(id self, SEL)
{
    CEventState* e = ObjCStateOf<CEventState>(self);
    return e != nullptr ? e->characters : nullptr;
}

id EventCharactersIgnoringModifiers(id self, SEL)
{
    CEventState* e = ObjCStateOf<CEventState>(self);
    return e != nullptr ? e->charactersIgnoringModifiers : nullptr;
}

float EventDeltaX(id self, SEL)
{
    return DescriptionOf(self).deltaX;
}

float EventDeltaY(id self, SEL)
{
    return DescriptionOf(self).deltaY;
}

NSInteger EventClickCount(id self, SEL)
{
    return DescriptionOf(self).clickCount;
}

// The button is derived from the event type rather than stored: right-button types give 1 and
// other-button types give 2. Left-button, key, scroll and flags events all give 0, so
// NSRightMouseDragged answers 1 and NSKeyDown answers 0.
NSInteger EventButtonNumber(id self, SEL)
{
    switch (DescriptionOf(self).type)
    {
    case NSRightMouseDown:
    case NSRightMouseUp:
    case NSRightMouseDragged:
        return 1;
    case NSOtherMouseDown:
    case NSOtherMouseUp:
    case NSOtherMouseDragged:
        return 2;
    default:
        return 0;
    }
}

double EventTimestamp(id self, SEL)
{
    return DescriptionOf(self).timestamp;
}

unsigned short EventKeyCode(id self, SEL)
{
    return DescriptionOf(self).keyCode;
}

// The type encodings follow the fields: NSPoint is two floats, clickCount and buttonNumber are
// signed (q), keyCode is an unsigned short (S) and timestamp a double.
const ObjCMethodEntry eventMethods[] = {
    {"type", ObjCImp(EventType), "Q@:"},
    {"modifierFlags", ObjCImp(EventModifierFlags), "Q@:"},
    {"locationInWindow", ObjCImp(EventLocation), "{_NSPoint=ff}@:"},
    {"window", ObjCImp(EventWindow), "@@:"},
    {"characters", ObjCImp(EventCharacters), "@@:"},
    {"charactersIgnoringModifiers", ObjCImp(EventCharactersIgnoringModifiers), "@@:"},
    {"deltaX", ObjCImp(EventDeltaX), "f@:"},
    {"deltaY", ObjCImp(EventDeltaY), "f@:"},
    {"clickCount", ObjCImp(EventClickCount), "q@:"},
    {"buttonNumber", ObjCImp(EventButtonNumber), "q@:"},
    {"keyCode", ObjCImp(EventKeyCode), "S@:"},
    {"timestamp", ObjCImp(EventTimestamp), "d@:"},
};

// Screens ----------------------------------------------------------------------------------

class CScreenState : public CObjCState
{
public:
    NSRect frame = {{0, 0}, {0, 0}};
};

// Serves both frame and visibleFrame, so a screen's visible frame always equals its whole frame.
NSRect ScreenFrame(id self, SEL)
{
    CScreenState* s = ObjCStateOf<CScreenState>(self);
    return s != nullptr ? s->frame : NSRect{};
}

const ObjCMethodEntry screenMethods[] = {
    {"frame", ObjCImp(ScreenFrame), "{_NSRect={_NSPoint=ff}{_NSSize=ff}}@:"},
    {"visibleFrame", ObjCImp(ScreenFrame), "{_NSRect={_NSPoint=ff}{_NSSize=ff}}@:"},
};

// Process-wide device state, all read and written under lock. The screens and the array that lists
// them are replaced together, so a reader never sees one without the other.
struct CDevices
{
    std::mutex lock;
    std::vector<id> screens;  // retained
    // What [NSScreen screens] answers, made once per set of screens (retained; the driver sets
    // screens on the user-interface thread, as a display change would come): a frame read of the
    // main screen then meets no allocation, whose failure would read as a screen of no size.
    id screensArray = nullptr;
    NSPoint mouse = {0, 0};
    id currentCursor = nullptr;
};

CDevices& Devices()
{
    // Made on first use and never destroyed, so it stays usable by calls made while the process
    // exits.
    static CDevices* devices = new CDevices;
    return *devices;
}

// Everything is built before the lock is taken, and only the swap happens under it. An empty
// frames list installs no screens and an empty array; NSScreen_screens then treats that as unset
// and installs the default.
void SetScreenFrames(const std::vector<NSRect>& frames)
{
    // The screens are set whole or not at all: a screen or the array that memory did not allow
    // would leave a main screen of no size, or none.
    std::vector<id> made;
    id array = nullptr;
    try
    {
        made.reserve(frames.size());
        for (const NSRect& frame : frames)
        {
            // A failed allocation is turned into bad_alloc so the handler below releases the
            // screens made so far.
            id screen = objc_alloc(NSScreenClass());
            if (screen == nullptr)
                throw std::bad_alloc();
            ObjCStateOf<CScreenState>(screen)->frame = frame;
            made.push_back(screen);
        }
        // NewArrayOf retains each screen, so each screen is held once by the screens vector and
        // once by the array.
        array = NewArrayOf(made);
    }
    catch (...)
    {
        for (id screen : made)
            objc_release(screen);
        // Rethrown with the previous screens and array left in place.
        throw;
    }
    CDevices& devices = Devices();
    std::lock_guard<std::mutex> guard(devices.lock);
    for (id screen : devices.screens)
        objc_release(screen);
    // After the swap, made holds the old, already released ids and is discarded without releasing
    // them again.
    devices.screens.swap(made);
    // Releasing the old array drops its own references to the old screens.
    objc_release(devices.screensArray);
    devices.screensArray = array;
}

// Colours ----------------------------------------------------------------------------------

class CColorState : public CObjCState
{
public:
    enum ESpace
    {
        eCalibrated,
        eDevice,
        eCatalog
    } space = eCalibrated;
    // Red, green, blue, then alpha; alpha is 1 unless MakeColor sets it.
    float components[4] = {0, 0, 0, 1};
    bool convertible = true;  // a catalog colour that has an RGB form
    std::string name;
};

CColorState* ColorOf(id self)
{
    return ObjCStateOf<CColorState>(self);
}

// A null rgb marks a colour with no RGB form: its components stay 0, 0, 0 and conversion answers
// nil. Copying the name can throw, so the colour is released before the exception leaves.
id MakeColor(CColorState::ESpace space, const float* rgb, float alpha, const char* name)
{
    id color = objc_alloc(NSColorClass());
    CColorState* c = ColorOf(color);
    // Without memory there is no colour, as a Cocoa allocation that fails gives nil.
    if (c == nullptr)
        return nullptr;
    c->space = space;
    c->convertible = rgb != nullptr;
    for (int i = 0; i < 3 && rgb != nullptr; ++i)
        c->components[i] = rgb[i];
    c->components[3] = alpha;
    try
    {
        c->name = name != nullptr ? name : "";
    }
    catch (...)
    {
        objc_release(color);
        throw;
    }
    return objc_autorelease(color);
}

// Target spaces are matched by name text, and only the calibrated and device RGB spaces are
// accepted; any other name gives nil. A colour already in the target space answers itself.
// Otherwise a new colour carries the components. For example, textColor converted to calibrated
// becomes calibrated black with alpha 1.
id ColorUsingSpace(id self, SEL, id spaceName)
{
    CColorState* c = ColorOf(self);
    if (c == nullptr || !c->convertible)
        return nullptr;
    const std::string space = NSStringToStd(spaceName);
    CColorState::ESpace target;
    if (space == NSStringToStd(NSCalibratedRGBColorSpace()))
        target = CColorState::eCalibrated;
    else if (space == NSStringToStd(NSDeviceRGBColorSpace()))
        target = CColorState::eDevice;
    else
        return nullptr;
    if (c->space == target)
        return self;
    // The copy has no name and is convertible, since its components come from an RGB form.
    return MakeColor(target, c->components, c->components[3], nullptr);
}

// A catalog colour answers 0 for red, green and blue even when it has an RGB form;
// colorUsingColorSpaceName: must be called first to read them.
float Component(id self, int index)
{
    CColorState* c = ColorOf(self);
    // Components of a colour that is not in an RGB space are not defined; zero here.
    return c != nullptr && c->space != CColorState::eCatalog ? c->components[index] : 0;
}

float Red(id self, SEL)
{
    return Component(self, 0);
}

float Green(id self, SEL)
{
    return Component(self, 1);
}

float Blue(id self, SEL)
{
    return Component(self, 2);
}

// Unlike the other components, alpha is answered for catalog colours too.
float Alpha(id self, SEL)
{
    CColorState* c = ColorOf(self);
    return c != nullptr ? c->components[3] : 0;
}

id ColorSpaceName(id self, SEL)
{
    CColorState* c = ColorOf(self);
    if (c == nullptr)
        return nullptr;
    return c->space == CColorState::eCalibrated ? NSCalibratedRGBColorSpace()
           : c->space == CColorState::eDevice   ? NSDeviceRGBColorSpace()
                                                : NSNamedColorSpace();
}

const ObjCMethodEntry colorMethods[] = {
    {"colorUsingColorSpaceName:", ObjCImp(ColorUsingSpace), "@@:@"},
    {"redComponent", ObjCImp(Red), "f@:"},
    {"greenComponent", ObjCImp(Green), "f@:"},
    {"blueComponent", ObjCImp(Blue), "f@:"},
    {"alphaComponent", ObjCImp(Alpha), "f@:"},
    {"colorSpaceName", ObjCImp(ColorSpaceName), "@@:"},
};

// Cursors ----------------------------------------------------------------------------------

class CCursorState : public CObjCState
{
public:
    id name = nullptr;
    ~CCursorState() override { objc_release(name); }
};

// Stores the pointer without retaining it; the shared cursors ignore retain and release, so they
// outlive this reference.
void CursorSet(id self, SEL)
{
    CDevices& devices = Devices();
    std::lock_guard<std::mutex> guard(devices.lock);
    devices.currentCursor = self;
}

id CursorName(id self, SEL)
{
    CCursorState* c = ObjCStateOf<CCursorState>(self);
    return c != nullptr ? c->name : nullptr;
}

// Shared cursors live for the whole process.
id RetainSelf(id self, SEL)
{
    return self;
}

void ReleaseNothing(id, SEL)
{
}

// Overriding retain, release and autorelease makes reference counting a no-op for cursors. An
// autorelease pool therefore never frees a shared cursor.
const ObjCMethodEntry cursorMethods[] = {
    {"set", ObjCImp(CursorSet), "v@:"},
    {"name", ObjCImp(CursorName), "@@:"},
    {"retain", ObjCImp(RetainSelf), "@@:"},
    {"release", ObjCImp(ReleaseNothing), "v@:"},
    {"autorelease", ObjCImp(RetainSelf), "@@:"},
};

// If setting the name throws, the cursor is released before the exception leaves.
id SharedCursor(const char* name)
{
    id cursor = KeptOnce(objc_alloc(NSCursorClass()));
    try
    {
        ObjCStateOf<CCursorState>(cursor)->name = ConstantString(name);
    }
    catch (...)
    {
        objc_release(cursor);
        throw;
    }
    return cursor;
}

}  // namespace

Class NSEventClass()
{
    // The class is registered on the first call only, as the static is initialised once.
    static Class cls = MakeBuiltin<CEventState>("NSEvent", NSObjectClass(), eventMethods);
    return cls;
}

// Answers nil when the event cannot be allocated. For example, a timestamp of -1 with the clock at
// 12.5 and started at 2.5 becomes 10.
id NSEvent_create(const CEventDescription& description)
{
    id event = objc_alloc(NSEventClass());
    CEventState* e = ObjCStateOf<CEventState>(event);
    if (e == nullptr)
        return nullptr;
    e->description = description;
    if (description.timestamp < 0)
        e->description.timestamp = Platform::GetClock().Now() - Platform::GetClockStart();
    // Only key events get strings. An empty charactersIgnoringModifiers falls back to characters,
    // so "A" with "" answers "A" for both.
    const bool key = description.type == NSKeyDown || description.type == NSKeyUp;
    if (key)
    {
        // The strings are autoreleased and must outlive the pool, so each is retained and later
        // released by ~CEventState.
        e->characters = objc_retain(NSString_stringWithUTF8String(description.characters.c_str()));
        const std::string& ignoring =
            description.charactersIgnoringModifiers.empty() ? description.characters : description.charactersIgnoringModifiers;
        e->charactersIgnoringModifiers = objc_retain(NSString_stringWithUTF8String(ignoring.c_str()));
    }
    return objc_autorelease(event);
}

// Answers the screen location last given to SetMouseLocation, or the origin after Reset.
NSPoint NSEvent_mouseLocation()
{
    CDevices& devices = Devices();
    std::lock_guard<std::mutex> guard(devices.lock);
    return devices.mouse;
}

Class NSScreenClass()
{
    static Class cls = MakeBuiltin<CScreenState>("NSScreen", NSObjectClass(), screenMethods);
    return cls;
}

// The lock is dropped before SetScreenFrames, which takes the same non-recursive mutex itself and
// would otherwise deadlock.
id NSScreen_screens()
{
    CDevices& devices = Devices();
    {
        std::lock_guard<std::mutex> guard(devices.lock);
        // An array with no screens behind it, as after SetScreens with an empty list, counts as
        // unset.
        if (devices.screensArray != nullptr && !devices.screens.empty())
            return devices.screensArray;
    }
    // The default screen; a shortage as it is made throws, and the next call makes it again.
    SetScreenFrames({NSMakeRect(0, 0, 1920, 1080)});
    // Read again under the lock, since another thread may have set screens between the two locks.
    std::lock_guard<std::mutex> guard(devices.lock);
    return devices.screensArray;
}

id NSScreen_mainScreen()
{
    // The main screen is the first one listed.
    return ObjCSend<id>(NSScreen_screens(), "objectAtIndex:", NSUInteger(0));
}

Class NSColorClass()
{
    static Class cls = MakeBuiltin<CColorState>("NSColor", NSObjectClass(), colorMethods);
    return cls;
}

id NSCalibratedRGBColorSpace()
{
    static id name = ConstantString("NSCalibratedRGBColorSpace");
    return name;
}

id NSDeviceRGBColorSpace()
{
    static id name = ConstantString("NSDeviceRGBColorSpace");
    return name;
}

id NSNamedColorSpace()
{
    static id name = ConstantString("NSNamedColorSpace");
    return name;
}

id NSColor_colorWithCalibratedRed(float red, float green, float blue, float alpha)
{
    const float rgb[3] = {red, green, blue};
    return MakeColor(CColorState::eCalibrated, rgb, alpha, nullptr);
}

id NSColor_colorWithDeviceRed(float red, float green, float blue, float alpha)
{
    const float rgb[3] = {red, green, blue};
    return MakeColor(CColorState::eDevice, rgb, alpha, nullptr);
}

// Catalog colours always have alpha 1. A null rgb gives one that cannot be converted to RGB.
id NSColor_catalogColor(const char* name, const float* rgb)
{
    return MakeColor(CColorState::eCatalog, rgb, 1, name);
}

// Each call makes a new autoreleased colour; nothing is cached.
id NSColor_textColor()
{
    static const float black[3] = {0, 0, 0};
    return NSColor_catalogColor("textColor", black);
}

id NSColor_textBackgroundColor()
{
    static const float white[3] = {1, 1, 1};
    return NSColor_catalogColor("textBackgroundColor", white);
}

Class NSCursorClass()
{
    static Class cls = MakeBuiltin<CCursorState>("NSCursor", NSObjectClass(), cursorMethods);
    return cls;
}

// Each generated function makes its cursor on the first call and answers the same object ever
// after.
#define QUARN_SHARED_CURSOR(function, name) \
    id function()                           \
    {                                       \
        static id cursor = SharedCursor(name); \
        return cursor;                      \
    }
QUARN_SHARED_CURSOR(NSCursor_arrowCursor, "arrow")
QUARN_SHARED_CURSOR(NSCursor_pointingHandCursor, "pointingHand")
QUARN_SHARED_CURSOR(NSCursor_crosshairCursor, "crosshair")
QUARN_SHARED_CURSOR(NSCursor_resizeUpCursor, "resizeUp")
QUARN_SHARED_CURSOR(NSCursor_resizeLeftRightCursor, "resizeLeftRight")
QUARN_SHARED_CURSOR(NSCursor_resizeUpDownCursor, "resizeUpDown")
QUARN_SHARED_CURSOR(NSCursor_operationNotAllowedCursor, "operationNotAllowed")
QUARN_SHARED_CURSOR(NSCursor_IBeamCursor, "IBeam")
QUARN_SHARED_CURSOR(NSCursor_openHandCursor, "openHand")
#undef QUARN_SHARED_CURSOR

id NSCursor_currentCursor()
{
    // The arrow cursor is answered whenever no cursor has been set, at start or after Reset. The
    // lock is released before that call, which may allocate.
    CDevices& devices = Devices();
    {
        std::lock_guard<std::mutex> guard(devices.lock);
        if (devices.currentCursor != nullptr)
            return devices.currentCursor;
    }
    return NSCursor_arrowCursor();
}

namespace AppKitDriver {

// On a memory shortage this throws and leaves the previous screens in place.
void SetScreens(const std::vector<NSRect>& frames)
{
    SetScreenFrames(frames);
}

void SetMouseLocation(NSPoint screenLocation)
{
    CDevices& devices = Devices();
    std::lock_guard<std::mutex> guard(devices.lock);
    devices.mouse = screenLocation;
}

namespace {
// The pool drains the autoreleased event, and anything autoreleased while the window handles it,
// right after sendEvent: returns.
void Send(id window, const CEventDescription& description)
{
    id pool = objc_alloc_init(NSAutoreleasePoolClass());
    ObjCSend(window, "sendEvent:", NSEvent_create(description));
    objc_release(pool);
}
}  // namespace

void SendMouse(id window, NSUInteger type, NSPoint location, NSUInteger modifierFlags, NSInteger clickCount)
{
    CEventDescription d;
    d.type = type;
    d.location = location;
    d.modifierFlags = modifierFlags;
    d.window = window;
    d.clickCount = clickCount;
    Send(window, d);
}

// Null characters become empty. charactersIgnoringModifiers is left empty, so NSEvent_create
// copies the characters into it.
void SendKey(id window, NSUInteger type, const char* characters, NSUInteger modifierFlags)
{
    CEventDescription d;
    d.type = type;
    d.modifierFlags = modifierFlags;
    d.window = window;
    d.characters = characters != nullptr ? characters : "";
    Send(window, d);
}

// A flags-changed event is not a key event, so it carries no strings.
void SendFlagsChanged(id window, NSUInteger modifierFlags)
{
    CEventDescription d;
    d.type = NSFlagsChanged;
    d.modifierFlags = modifierFlags;
    d.window = window;
    Send(window, d);
}

// Only the vertical delta is set; deltaX keeps the description's default.
void SendScroll(id window, NSPoint location, float deltaY, NSUInteger modifierFlags)
{
    CEventDescription d;
    d.type = NSScrollWheel;
    d.location = location;
    d.deltaY = deltaY;
    d.modifierFlags = modifierFlags;
    d.window = window;
    Send(window, d);
}

// The application is reset first, then the default 1920 x 1080 screen is installed. The mouse
// returns to the origin and the cursor is cleared, so currentCursor answers the arrow.
void Reset()
{
    ResetApplication();
    SetScreenFrames({NSMakeRect(0, 0, 1920, 1080)});
    CDevices& devices = Devices();
    std::lock_guard<std::mutex> guard(devices.lock);
    devices.mouse = NSPoint{0, 0};
    devices.currentCursor = nullptr;
}

}  // namespace AppKitDriver
