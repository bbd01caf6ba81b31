#pragma once

// A headless stand-in for the Foundation and AppKit objects the OS X layer talks to. Objects are
// instances of the object runtime's built-in classes and answer messages through it, so classes
// made at run time under them override and call up as they would on the real system. Messages
// and the argument types their implementations take are listed per class; class methods are
// free functions named Class_method.

#include <string>
#include <vector>

#include "Platform/ObjC/Object.h"

typedef unsigned long NSUInteger;
typedef long NSInteger;
typedef unsigned short unichar;

// Geometry in floats: the 32-bit layout the type strings describe ("{_NSPoint=ff}"), apart from
// Core Graphics' double-precision one.
struct NSPoint
{
    float x;
    float y;
};
struct NSSize
{
    float width;
    float height;
};
struct NSRect
{
    NSPoint origin;
    NSSize size;
};

inline NSPoint NSMakePoint(float x, float y)
{
    return NSPoint{x, y};
}
inline NSSize NSMakeSize(float w, float h)
{
    return NSSize{w, h};
}
inline NSRect NSMakeRect(float x, float y, float w, float h)
{
    return NSRect{{x, y}, {w, h}};
}
bool NSPointInRect(NSPoint point, NSRect rect);
NSRect NSUnionRect(NSRect a, NSRect b);
bool NSEqualRects(NSRect a, NSRect b);

// Foundation ---------------------------------------------------------------------------------

// NSString: initWithUTF8String: (const char*) · init · UTF8String → const char* · length →
// NSUInteger (UTF-16 units) · characterAtIndex: (NSUInteger) → unichar · isEqualToString: (id) → BOOL
Class NSStringClass();
id NSString_stringWithUTF8String(const char* text);  // autoreleased
// The text of a string, "" for nil.
std::string NSStringToStd(id string);

// NSArray: count → NSUInteger · objectAtIndex: (NSUInteger) → id (nil past the end)
Class NSArrayClass();
id NSArray_arrayWithObjects(const std::vector<id>& objects);  // autoreleased, retains each

// NSNotification: name → id · object → id
// NSNotificationCenter: addObserver:selector:name:object: (id, SEL, id, id) · removeObserver: (id)
// · removeObserver:name:object: (id, id, id) · postNotificationName:object: (id, id)
// A nil name or object in an observation matches every name or object.
id NSNotificationCenter_defaultCenter();
id NSViewFrameDidChangeNotification();
id NSWindowDidResizeNotification();
id NSWindowWillCloseNotification();
id NSWindowDidBecomeKeyNotification();
id NSWindowDidResignKeyNotification();

// NSThread: isFinished → BOOL · isMainThread → BOOL. Every object answers
// performSelector:onThread:withObject:waitUntilDone: (SEL, id, id, BOOL): the message is sent on
// the thread's run loop the next time it runs (at once when waiting on that thread itself); a
// thread that has ended runs nothing and releases a waiting sender.
Class NSThreadClass();
id NSThread_currentThread();

enum
{
    NSLibraryDirectory = 5,
    NSUserDomainMask = 1
};
// The user domain's Library folder is the one of Platform/Folders (the XDG configuration home);
// an empty array when the environment names none.
id NSSearchPathForDirectoriesInDomains(NSUInteger directory, NSUInteger domains, BOOL expandTilde);

// AppKit ------------------------------------------------------------------------------------

// NSResponder: nextResponder · acceptsFirstResponder → BOOL · becomeFirstResponder → BOOL ·
// resignFirstResponder → BOOL · mouseDown: mouseUp: mouseDragged: mouseMoved: rightMouseDown:
// rightMouseUp: rightMouseDragged: otherMouseDown: otherMouseUp: otherMouseDragged: scrollWheel:
// keyDown: keyUp: flagsChanged: mouseEntered: mouseExited: (id event): passed to nextResponder.

// NSView: initWithFrame: (NSRect) · init · frame/bounds → NSRect · setFrame: (NSRect) ·
// setFrameSize: (NSSize) · setFrameOrigin: (NSPoint) · isFlipped → BOOL · isOpaque → BOOL ·
// isHidden → BOOL · setHidden: (BOOL) · isHiddenOrHasHiddenAncestor → BOOL · superview · subviews
// (NSArray) · window · addSubview: (id) · addSubview:positioned:relativeTo: (id, NSInteger, id) ·
// removeFromSuperview · convertPoint:fromView: / convertPoint:toView: (NSPoint, id) → NSPoint ·
// hitTest: (NSPoint, in the superview's coordinates) → id · setNeedsDisplay: (BOOL) ·
// setNeedsDisplayInRect: (NSRect) · needsDisplay → BOOL · display · drawRect: (NSRect) ·
// setPostsFrameChangedNotifications: (BOOL) · addTrackingArea: / removeTrackingArea: (id) ·
// trackingAreas (NSArray) · viewWillMoveToWindow: (id) · viewDidMoveToWindow ·
// viewDidMoveToSuperview · addToolTipRect:owner:userData: (NSRect, id, void*) → NSInteger tag ·
// removeToolTip: (NSInteger); the owner answers view:stringForToolTip:point:userData: (id,
// NSInteger, NSPoint, void*) → NSString
Class NSResponderClass();
Class NSViewClass();
// NSControl (NSView): setEnabled: (BOOL) · isEnabled → BOOL · setTarget: (id) · target ·
// setAction: (SEL) · action → SEL · sendAction:to: (SEL, id) → BOOL
Class NSControlClass();
// The area that needs display since the last display, in the view's coordinates.
NSRect NSView_dirtyRect(id view);
// Draws the view and its subviews whole into the context, the view's bottom-left corner at the
// context's origin, as the window's display would (the platform's
// displayRectIgnoringOpacity:inContext:): what needs display is left as it was.
void NSView_displayInContext(id view, struct CGContext* context);

enum
{
    NSWindowBelow = -1,
    NSWindowOut = 0,
    NSWindowAbove = 1
};

// NSWindow: initWithContentRect:styleMask:backing:defer: (NSRect, NSUInteger, NSUInteger, BOOL)
// · frame → NSRect (screen coordinates, bottom-left origin; the headless window has no frame
// decoration, so its frame is its content rectangle) · setFrame:display: (NSRect, BOOL) ·
// setFrameOrigin: (NSPoint) · setContentSize: (NSSize, keeps the top edge) · contentRectForFrameRect: / frameRectForContentRect: (NSRect) ·
// contentView · setContentView: (id) · title (NSString) · setTitle: (id) · alphaValue → float
// · setAlphaValue: (float) · isKeyWindow → BOOL · canBecomeKeyWindow → BOOL · makeKeyWindow ·
// makeKeyAndOrderFront: (id) · orderFront: (id) · orderOut: (id) · isVisible → BOOL ·
// parentWindow · addChildWindow:ordered: (id, NSInteger) · removeChildWindow: (id) · childWindows
// (NSArray) · close · setReleasedWhenClosed: (BOOL) · isReleasedWhenClosed → BOOL · level →
// NSInteger · setLevel: (NSInteger) · firstResponder · makeFirstResponder: (id) → BOOL ·
// convertBaseToScreen: / convertScreenToBase: (NSPoint) → NSPoint · sendEvent: (id) · display ·
// windowNumber → NSInteger · becomeKeyWindow / resignKeyWindow (sent as key status changes) ·
// setAutorecalculatesKeyViewLoop: (BOOL) · recalculateKeyViewLoop · standardWindowButton:
// (NSUInteger) → nil · setParentWindow: (id) · center · orderWindow:relativeTo: (NSInteger place,
// NSInteger windowNumber) · setExcludedFromWindowsMenu: / setHasShadow: (BOOL) ·
// isExcludedFromWindowsMenu / hasShadow → BOOL · initWithWindowRef: (void* WindowRef: a window over
// a Carbon window of Platform/QuickDraw/Windows.h, at its place, shown; it takes over one retain
// of the window ref, released when it goes) · windowRef → void*
// NSPanel (NSWindow): setFloatingPanel: (BOOL) · isFloatingPanel → BOOL ·
// setBecomesKeyOnlyIfNeeded: (BOOL)
Class NSWindowClass();
Class NSPanelClass();
// The windows that are ordered in, back to front.
std::vector<id> NSApp_orderedWindows();

enum
{
    NSBorderlessWindowMask = 0,
    NSTitledWindowMask = 1,
    NSClosableWindowMask = 2,
    NSResizableWindowMask = 8,
    NSBackingStoreBuffered = 2
};

// Window levels by key, as Core Graphics numbers them (key 13 is the level that keeps a window
// above every other).
NSInteger CGWindowLevelForKey(int key);

enum NSEventType
{
    NSLeftMouseDown = 1,
    NSLeftMouseUp = 2,
    NSRightMouseDown = 3,
    NSRightMouseUp = 4,
    NSMouseMoved = 5,
    NSLeftMouseDragged = 6,
    NSRightMouseDragged = 7,
    NSMouseEntered = 8,
    NSMouseExited = 9,
    NSKeyDown = 10,
    NSKeyUp = 11,
    NSFlagsChanged = 12,
    NSScrollWheel = 22,
    NSOtherMouseDown = 25,
    NSOtherMouseUp = 26,
    NSOtherMouseDragged = 27
};
enum
{
    NSAlphaShiftKeyMask = 1 << 16,
    NSShiftKeyMask = 1 << 17,
    NSControlKeyMask = 1 << 18,
    NSAlternateKeyMask = 1 << 19,
    NSCommandKeyMask = 1 << 20
};

// NSEvent: type → NSUInteger · modifierFlags → NSUInteger · locationInWindow → NSPoint · window ·
// characters / charactersIgnoringModifiers (NSString) · deltaX / deltaY → float · clickCount
// → NSInteger · buttonNumber → NSInteger · keyCode → unsigned short · timestamp → double
Class NSEventClass();
struct CEventDescription
{
    NSUInteger type = NSMouseMoved;
    NSPoint location = {0, 0};  // in the window's base coordinates
    NSUInteger modifierFlags = 0;
    id window = nullptr;
    std::string characters;
    std::string charactersIgnoringModifiers;  // the characters when left empty with characters set
    float deltaX = 0;
    float deltaY = 0;
    NSInteger clickCount = 0;
    unsigned short keyCode = 0;
    // Seconds; a negative value stands for the clock's time since it was set when the event is made.
    double timestamp = -1;
};
id NSEvent_create(const CEventDescription& description);  // autoreleased
// Where the mouse is, in screen coordinates (bottom-left origin of the main screen).
NSPoint NSEvent_mouseLocation();

// NSGraphicsContext: graphicsPort → void* (the CGContextRef views draw into) · saveGraphicsState
// · restoreGraphicsState. There is a current context only while a window displays into pixels
// (AppKitDriver::DrawWindow); nil otherwise.
Class NSGraphicsContextClass();
id NSGraphicsContext_currentContext();

// NSScreen: frame → NSRect · visibleFrame → NSRect
Class NSScreenClass();
id NSScreen_screens();  // NSArray; the first is the main screen
id NSScreen_mainScreen();

// NSColor: colorUsingColorSpaceName: (id) → id (nil when it does not convert) · redComponent /
// greenComponent / blueComponent / alphaComponent → float · colorSpaceName (NSString)
Class NSColorClass();
id NSCalibratedRGBColorSpace();
id NSDeviceRGBColorSpace();
id NSNamedColorSpace();
id NSColor_colorWithCalibratedRed(float red, float green, float blue, float alpha);  // autoreleased
id NSColor_colorWithDeviceRed(float red, float green, float blue, float alpha);      // autoreleased
// A catalog colour; it converts to the given components, or to no RGB space when rgb is null.
id NSColor_catalogColor(const char* name, const float* rgb);  // autoreleased
id NSColor_textColor();
id NSColor_textBackgroundColor();

// NSCursor: set · name (NSString). Shared instances, one per kind.
Class NSCursorClass();
id NSCursor_arrowCursor();
id NSCursor_pointingHandCursor();
id NSCursor_crosshairCursor();
id NSCursor_resizeUpCursor();
id NSCursor_resizeLeftRightCursor();
id NSCursor_resizeUpDownCursor();
id NSCursor_operationNotAllowedCursor();
id NSCursor_IBeamCursor();
id NSCursor_openHandCursor();
id NSCursor_currentCursor();

enum
{
    NSWarningAlertStyle = 0,
    NSInformationalAlertStyle = 1,
    NSCriticalAlertStyle = 2
};
enum
{
    NSAlertFirstButtonReturn = 1000,
    NSRunStoppedResponse = -1000,
    NSRunAbortedResponse = -1001
};

// NSAlert: init · setMessageText: / setInformativeText: (id) · messageText / informativeText ·
// setAlertStyle: (NSUInteger) · alertStyle → NSUInteger · addButtonWithTitle: (id) → id ·
// runModal → NSInteger (the scripted responder's answer)
Class NSAlertClass();

// NSTrackingArea: initWithRect:options:owner:userInfo: (NSRect, NSUInteger, id, id) · rect ·
// options → NSUInteger · owner
Class NSTrackingAreaClass();
enum
{
    NSTrackingMouseEnteredAndExited = 0x01,
    NSTrackingMouseMoved = 0x02,
    NSTrackingActiveAlways = 0x80,
    NSTrackingInVisibleRect = 0x200
};

// The application: NSApp answers keyWindow · runModalForWindow: (id) → NSInteger · stopModal ·
// stopModalWithCode: (NSInteger) · abortModal · modalWindow · postEvent:atStart: (id, BOOL) ·
// nextEvent (the first posted event, retained by the caller, or nil) · sendEvent: (id)
Class NSApplicationClass();
id NSApp_shared();
BOOL NSApplicationLoad();

#include "Platform/AppKit/Controls.h"
