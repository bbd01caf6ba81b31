/*
 * Implements the headless NSWindow and NSPanel classes over CWindowState, and a shared
 * NSGraphicsContext that answers for the thread's current drawing context. A window owns its
 * content view and sets itself as the window of that view tree; the application's window list, key
 * window and ordering are kept through Application calls made on init, ordering and dealloc.
 * sendEvent: routes presses to the view under the point and holds that view until the button goes
 * up, mouse moves to tracking areas, and keys to key equivalents or the first responder. display
 * draws the content view into the current context or into the window's backing store, and
 * DrawWindow renders a window into a new context for the driver.
 */
#include <algorithm>
#include <atomic>
#include <mutex>
#include <new>

#include "Platform/AppKit/Application.h"
#include "Platform/AppKit/Driver.h"
#include "Platform/AppKit/ViewState.h"
#include "Platform/QuickDraw/Windows.h"

namespace {

// Per-window state; ownership of each reference is noted beside it, and the destructor unlinks
// parent and children and detaches the views.
class CWindowState : public CObjCState
{
public:
    NSRect frame = {{0, 0}, {0, 0}};
    id contentView = nullptr;  // retained
    id title = nullptr;        // retained
    float alpha = 1;
    bool visible = false;
    NSInteger level = 0;
    id parent = nullptr;           // not retained
    std::vector<id> children;      // not retained
    id firstResponder = nullptr;   // not retained; the window itself when null
    bool releasedWhenClosed = true;
    bool floatingPanel = false;
    id mouseDownView = nullptr;    // the view that got the last mouse down, until the button goes up (retained)
    // Assigned once at init from a counter shared by all windows, starting at 1.
    NSInteger number = 0;
    id defaultButtonCell = nullptr;  // retained
    // Set by KeepBackingStore; backingStore and backingSize are then made lazily at the content
    // view's size.
    bool keepsBackingStore = false;
    CGContextRef backingStore = nullptr;  // owned
    NSSize backingSize = {0, 0};
    // The Carbon window a window made by initWithWindowRef: stands for; the caller's retain of it
    // is the window's, released when the window goes.
    WindowRef carbonWindow = nullptr;
    bool excludedFromWindowsMenu = false;
    bool hasShadow = true;
    ~CWindowState() override;
};

// Null for nil and for objects without window state; every method then does nothing or answers
// zero.
CWindowState* StateOf(id window)
{
    return ObjCStateOf<CWindowState>(window);
}

void Post(id name, id window)
{
    ObjCSend(NSNotificationCenter_defaultCenter(), "postNotificationName:object:", name, window);
}

id InitWithContentRect(id self, SEL, NSRect rect, NSUInteger, NSUInteger, BOOL)
{
    CWindowState* w = StateOf(self);
    if (w == nullptr)
        return self;
    // Atomic so windows made on different threads still get distinct numbers; the style mask,
    // backing and defer arguments are ignored.
    static std::atomic<NSInteger> nextNumber{0};
    w->number = ++nextNumber;
    w->frame = rect;
    // A window without its content view, or left out of the application's windows, is none: when
    // memory runs out as they are made, the window is freed as an init that fails frees its
    // object, and the caller gets nil (or the exception).
    try
    {
        // The content view fills the window's size with its frame at the base origin.
        id content = ObjCSend<id>(objc_alloc(NSViewClass()), "initWithFrame:", NSRect{{0, 0}, rect.size});
        if (content == nullptr)
        {
            objc_release(self);
            return nullptr;
        }
        ObjCSend(self, "setContentView:", content);
        // setContentView: took its own reference, so the one from alloc is given back.
        objc_release(content);
        w->title = objc_retain(NSString_stringWithUTF8String(""));
        ApplicationAddWindow(self);
    }
    catch (...)
    {
        objc_release(self);
        throw;
    }
    return self;
}

id InitWithWindowRef(id self, SEL, void* windowRef)
{
    CWindowState* w = StateOf(self);
    if (w == nullptr)
        return self;
    // The caller's reference of the Carbon window is the window's from here on: it goes with the
    // window, also with one that cannot be made for want of memory.
    w->carbonWindow = static_cast<WindowRef>(windowRef);
    id window = nullptr;
    try
    {
        // The Carbon window's place, top-left global coordinates of the main screen, in Cocoa's.
        const Rect bounds = Platform::GetWindowGlobalBounds(static_cast<WindowRef>(windowRef));
        // Only memory running out leaves no main screen: a window placed against none would
        // lie off the screen.
        id mainScreen = NSScreen_mainScreen();
        if (mainScreen == nullptr)
            throw std::bad_alloc();
        const NSRect screen = ObjCSend<NSRect>(mainScreen, "frame");
        const float width = float(bounds.right - bounds.left), height = float(bounds.bottom - bounds.top);
        // Example: main screen frame (0, 0, 1440, 900), Carbon bounds left 100, top 50, right 500,
        // bottom 350: the size is 400 by 300 and the bottom edge becomes y = 900 - 350 = 550,
        // giving (100, 550, 400, 300).
        const NSRect content =
            NSMakeRect(float(bounds.left), screen.origin.y + screen.size.height - float(bounds.bottom), width, height);
        // Freed by the init itself when it fails.
        id made = self;
        // Cleared before the call so the handler knows which reference is still this function's:
        // InitWithContentRect releases the object itself on failure, leaving window null.
        self = nullptr;
        window = InitWithContentRect(made, nullptr, content, NSUInteger(NSTitledWindowMask),
                                     NSUInteger(NSBackingStoreBuffered), NO);
        // Shown as the Carbon window is.
        if (window != nullptr && windowRef != nullptr)
        {
            // w still belongs to the same object, since a successful init returns the object it
            // was given.
            w->visible = true;
            ApplicationOrderFront(window);
        }
    }
    catch (...)
    {
        objc_release(self != nullptr ? self : window);
        throw;
    }
    return window;
}

void* CarbonWindowRef(id self, SEL)
{
    CWindowState* w = StateOf(self);
    return w != nullptr ? w->carbonWindow : nullptr;
}

id WindowInit(id self, SEL)
{
    // The window starts with an empty content rectangle and no style.
    return ObjCSend<id>(self, "initWithContentRect:styleMask:backing:defer:", NSMakeRect(0, 0, 0, 0),
                        NSUInteger(0), NSUInteger(NSBackingStoreBuffered), NO);
}

void WindowDealloc(id self, SEL)
{
    // The window leaves the application's list before NSObject's dealloc runs.
    ApplicationRemoveWindow(self);
    objc_super super{self, NSObjectClass()};
    objc_msgSendSuper(&super, sel_registerName("dealloc"));
}

NSRect Frame(id self, SEL)
{
    CWindowState* w = StateOf(self);
    return w != nullptr ? w->frame : NSRect{};
}

void SetFrameDisplay(id self, SEL, NSRect frame, BOOL display)
{
    CWindowState* w = StateOf(self);
    if (w == nullptr)
        return;
    // Only a size change resizes the content view and posts the resize notification; a move alone
    // is silent.
    const bool resized = frame.size.width != w->frame.size.width || frame.size.height != w->frame.size.height;
    w->frame = frame;
    if (resized)
    {
        ObjCSend(w->contentView, "setFrameSize:", frame.size);
        Post(NSWindowDidResizeNotification(), self);
    }
    if (display)
        ObjCSend(self, "display");
}

void SetContentSize(id self, SEL, NSSize size)
{
    // The top edge stays where it is, as on screen.
    CWindowState* w = StateOf(self);
    if (w == nullptr)
        return;
    const NSRect frame = w->frame;
    // Example: frame (100, 550, 400, 300) set to 400 by 200 gets origin y 550 + 300 - 200 = 650,
    // so the top edge stays at 850.
    SetFrameDisplay(self, nullptr,
                    NSRect{{frame.origin.x, frame.origin.y + frame.size.height - size.height}, size}, NO);
}

void SetFrameOrigin(id self, SEL, NSPoint origin)
{
    // Moves without notifying and without touching the content view, whose frame is
    // window-relative.
    if (CWindowState* w = StateOf(self))
        w->frame.origin = origin;
}

NSRect SameRect(id, SEL, NSRect rect)
{
    // Frame and content rectangles coincide because the window draws no frame.
    return rect;
}

id ContentView(id self, SEL)
{
    CWindowState* w = StateOf(self);
    return w != nullptr ? w->contentView : nullptr;
}

void SetContentView(id self, SEL, id view)
{
    CWindowState* w = StateOf(self);
    if (w == nullptr || view == w->contentView)
        return;
    // Retained first so leaving its old superview cannot free it; this reference becomes the
    // window's.
    objc_retain(view);
    ObjCSend(view, "removeFromSuperview");
    if (w->contentView != nullptr)
    {
        // The old tree leaves the window, with its callbacks, before the window's reference to it
        // is dropped.
        SetViewWindow(w->contentView, nullptr);
        objc_release(w->contentView);
    }
    w->contentView = view;
    // Sized to fill the window before the window is pushed down its tree.
    ObjCSend(view, "setFrame:", NSRect{{0, 0}, w->frame.size});
    SetViewWindow(view, self);
}

id Title(id self, SEL)
{
    CWindowState* w = StateOf(self);
    return w != nullptr ? w->title : nullptr;
}

void SetTitle(id self, SEL, id title)
{
    CWindowState* w = StateOf(self);
    // A nil title is ignored; retaining before releasing keeps a title alive when it is set again
    // to itself.
    if (w == nullptr || title == nullptr)
        return;
    objc_retain(title);
    objc_release(w->title);
    w->title = title;
}

float AlphaValue(id self, SEL)
{
    CWindowState* w = StateOf(self);
    return w != nullptr ? w->alpha : 0;
}

void SetAlphaValue(id self, SEL, float alpha)
{
    if (CWindowState* w = StateOf(self))
        w->alpha = alpha;
}

BOOL IsKeyWindow(id self, SEL)
{
    // The application holds the single key window; this only compares against it.
    return self != nullptr && ApplicationKeyWindow() == self ? YES : NO;
}

BOOL CanBecomeKey(id, SEL)
{
    return YES;
}

void MakeKeyWindow(id self, SEL)
{
    // canBecomeKeyWindow is asked by message, so a subclass can refuse.
    if (ObjCSend<BOOL>(self, "canBecomeKeyWindow"))
        ApplicationSetKeyWindow(self);
}

void OrderFront(id self, SEL, id)
{
    CWindowState* w = StateOf(self);
    if (w == nullptr)
        return;
    w->visible = true;
    ApplicationOrderFront(self);
    // Children follow their parent, each ordered front after it with a nil sender.
    for (id child : w->children)
        ObjCSend(child, "orderFront:", static_cast<id>(nullptr));
}

void OrderOut(id self, SEL, id)
{
    CWindowState* w = StateOf(self);
    if (w == nullptr)
        return;
    w->visible = false;
    ApplicationOrderOut(self);
    // A window that was key stops being key; no other window is made key in its place.
    if (ApplicationKeyWindow() == self)
        ApplicationSetKeyWindow(nullptr);
    // Walked in place, allocating nothing, since a window's close orders it out; a child's
    // ordering out leaves the list as it is.
    for (size_t i = 0; i < w->children.size(); ++i)
        ObjCSend(w->children[i], "orderOut:", static_cast<id>(nullptr));
}

void MakeKeyAndOrderFront(id self, SEL, id sender)
{
    // Shown before it is made key.
    OrderFront(self, nullptr, sender);
    ObjCSend(self, "makeKeyWindow");
}

BOOL IsVisible(id self, SEL)
{
    CWindowState* w = StateOf(self);
    return w != nullptr && w->visible ? YES : NO;
}

id ParentWindow(id self, SEL)
{
    CWindowState* w = StateOf(self);
    return w != nullptr ? w->parent : nullptr;
}

void RemoveChildWindow(id self, SEL, id child)
{
    CWindowState* w = StateOf(self);
    CWindowState* c = StateOf(child);
    // Only unlinks a window whose parent is this one; the child's visibility is left as it is.
    if (w == nullptr || c == nullptr || c->parent != self)
        return;
    w->children.erase(std::remove(w->children.begin(), w->children.end(), child), w->children.end());
    c->parent = nullptr;
}

void AddChildWindow(id self, SEL, id child, NSInteger)
{
    CWindowState* w = StateOf(self);
    CWindowState* c = StateOf(child);
    // The ordering argument is ignored. A child of another window moves here; one already here is
    // removed and appended again, so it is never listed twice.
    if (w == nullptr || c == nullptr || child == self)
        return;
    if (c->parent != nullptr)
        RemoveChildWindow(c->parent, nullptr, child);
    w->children.push_back(child);
    c->parent = self;
    // A visible parent shows the new child at once.
    if (w->visible)
        ObjCSend(child, "orderFront:", static_cast<id>(nullptr));
}

id ChildWindows(id self, SEL)
{
    CWindowState* w = StateOf(self);
    return NSArray_arrayWithObjects(w != nullptr ? w->children : std::vector<id>());
}

void Close(id self, SEL)
{
    CWindowState* w = StateOf(self);
    if (w == nullptr)
        return;
    // Held for the whole close: an observer or orderOut: may drop every other reference.
    objc_retain(self);
    // The post allocates nothing but its notification, which its observers do without when it
    // cannot be made; only the name, made once for the process, may be missing: the close then
    // goes on untold.
    static std::atomic<bool> said(false);
    try
    {
        Post(NSWindowWillCloseNotification(), self);
    }
    catch (const std::bad_alloc&)
    {
        ReportOutOfMemoryOnce(said, "Out of memory: a window closed without telling its observers.");
    }
    ObjCSend(self, "orderOut:", static_cast<id>(nullptr));
    // Read before the release below, which may free the state.
    const bool release = w->releasedWhenClosed;
    objc_release(self);
    // The second release gives up the window's own reference when releasedWhenClosed is set, which
    // it is by default.
    if (release)
        objc_release(self);
}

void SetReleasedWhenClosed(id self, SEL, BOOL released)
{
    if (CWindowState* w = StateOf(self))
        w->releasedWhenClosed = released != NO;
}

BOOL IsReleasedWhenClosed(id self, SEL)
{
    CWindowState* w = StateOf(self);
    return w != nullptr && w->releasedWhenClosed ? YES : NO;
}

NSInteger Level(id self, SEL)
{
    CWindowState* w = StateOf(self);
    return w != nullptr ? w->level : 0;
}

void SetLevel(id self, SEL, NSInteger level)
{
    if (CWindowState* w = StateOf(self))
        w->level = level;
}

NSInteger WindowNumber(id self, SEL)
{
    CWindowState* w = StateOf(self);
    return w != nullptr ? w->number : 0;
}

id FirstResponder(id self, SEL)
{
    CWindowState* w = StateOf(self);
    if (w == nullptr)
        return nullptr;
    // A null firstResponder stands for the window itself.
    return w->firstResponder != nullptr ? w->firstResponder : self;
}

BOOL MakeFirstResponder(id self, SEL, id responder)
{
    CWindowState* w = StateOf(self);
    if (w == nullptr)
        return NO;
    id current = FirstResponder(self, nullptr);
    if (responder == current)
        return YES;
    // The current responder must resign first; the window itself always gives way.
    if (current != self && !ObjCSend<BOOL>(current, "resignFirstResponder"))
        return NO;
    w->firstResponder = nullptr;
    // Nil or the window itself clears the responder and succeeds.
    if (responder == nullptr || responder == self)
        return YES;
    if (!ObjCSend<BOOL>(responder, "acceptsFirstResponder"))
        return NO;
    // The responder may leave the window (or go) while it takes the focus: it is then not kept.
    objc_retain(responder);
    const BOOL became = ObjCSend<BOOL>(responder, "becomeFirstResponder");
    const bool stays = ObjCSend<id>(responder, "window") == self;
    if (became && stays)
        w->firstResponder = responder;
    objc_release(responder);
    return became && stays ? YES : NO;
}

NSPoint ConvertBaseToScreen(id self, SEL, NSPoint p)
{
    CWindowState* w = StateOf(self);
    // Adds the frame origin: base (10, 20) in a window at (100, 550) is (110, 570) on screen.
    return w != nullptr ? NSPoint{p.x + w->frame.origin.x, p.y + w->frame.origin.y} : p;
}

NSPoint ConvertScreenToBase(id self, SEL, NSPoint p)
{
    CWindowState* w = StateOf(self);
    return w != nullptr ? NSPoint{p.x - w->frame.origin.x, p.y - w->frame.origin.y} : p;
}

CGContextRef WindowBackingStoreOf(CWindowState* w);

void WindowDisplay(id self, SEL)
{
    CWindowState* w = StateOf(self);
    if (w == nullptr)
        return;
    // A window that keeps its pixels is displayed whole into them.
    CGContextRef backing = CurrentDrawingContext() == nullptr ? WindowBackingStoreOf(w) : nullptr;
    // Used only when no display is under way, and reset to null afterwards; a display nested in
    // another draws into the outer context.
    if (backing != nullptr)
        SetCurrentDrawingContext(backing);
    ObjCSend(w->contentView, "display");
    if (backing != nullptr)
        SetCurrentDrawingContext(nullptr);
}

id HitView(CWindowState* w, NSPoint location)
{
    // The content view's frame sits at the base origin, so base coordinates are its superview's.
    return ObjCSend<id>(w->contentView, "hitTest:", location);
}

void Track(id self, CWindowState* w, id event, NSPoint location)
{
    // An owner may take views and their tracking areas away while it handles a crossing (a widget
    // deleted by one of its listeners): everything collected is held until the pass ends, and
    // what left its window or view meanwhile hears nothing more.
    std::vector<id> views;
    CollectViews(w->contentView, views);
    for (id view : views)
        objc_retain(view);
    for (id view : views)
    {
        // A view taken out of the window since the pass began hears nothing.
        if (ObjCSend<id>(view, "window") != self)
            continue;
        CViewState* v = ObjCStateOf<CViewState>(view);
        const bool shown = !ObjCSend<BOOL>(view, "isHiddenOrHasHiddenAncestor");
        // location is in base coordinates, and a nil fromView: converts from the window base.
        const NSPoint local = ObjCSend<NSPoint>(view, "convertPoint:fromView:", location, static_cast<id>(nullptr));
        const std::vector<id> areas = v->trackingAreas;
        for (id area : areas)
            objc_retain(area);
        for (id area : areas)
        {
            const auto registered = [v, area] {
                return std::find(v->trackingAreas.begin(), v->trackingAreas.end(), area) != v->trackingAreas.end();
            };
            // An area removed by an earlier owner callback in this pass is skipped.
            if (!registered())
                continue;
            CTrackingAreaState* t = ObjCStateOf<CTrackingAreaState>(area);
            // NSTrackingInVisibleRect tracks the view's whole bounds and ignores the stored
            // rectangle.
            const NSRect rect = (t->options & NSTrackingInVisibleRect) != 0 ? NSRect{{0, 0}, v->frame.size} : t->rect;
            // Areas of a hidden view count as outside, so hiding a view yields an exit on the next
            // move.
            const bool inside = shown && NSPointInRect(local, rect);
            const bool crossed = inside != t->inside;
            // Stored before the owner is told, so a nested pass sees the new state and does not
            // report the same crossing twice.
            t->inside = inside;
            if (crossed && (t->options & NSTrackingMouseEnteredAndExited) != 0)
            {
                // Entered and exited events are of their own type, at the same place.
                CEventDescription crossing;
                crossing.type = inside ? NSMouseEntered : NSMouseExited;
                crossing.location = location;
                crossing.window = self;
                crossing.modifierFlags = ObjCSend<NSUInteger>(event, "modifierFlags");
                ObjCSend(t->owner, inside ? "mouseEntered:" : "mouseExited:", NSEvent_create(crossing));
            }
            // Checked again since mouseEntered: or mouseExited: may have removed the area.
            if (inside && (t->options & NSTrackingMouseMoved) != 0 && registered())
                ObjCSend(t->owner, "mouseMoved:", event);
        }
        for (id area : areas)
            objc_release(area);
    }
    for (id view : views)
        objc_release(view);
}

void SendEvent(id self, SEL, id event)
{
    CWindowState* w = StateOf(self);
    if (w == nullptr || event == nullptr)
        return;
    // Held for the whole dispatch since a handler may close the window and free it.
    objc_retain(self);
    const NSUInteger type = ObjCSend<NSUInteger>(event, "type");
    const NSPoint location = ObjCSend<NSPoint>(event, "locationInWindow");
    switch (type)
    {
    case NSLeftMouseDown:
    case NSRightMouseDown:
    case NSOtherMouseDown:
    {
        // A press in a window that is not key makes it key first, as the window server does: a
        // click elsewhere takes the keyboard from the window that had it.
        if (ApplicationKeyWindow() != self && w->visible && ObjCSend<BOOL>(self, "canBecomeKeyWindow"))
            ObjCSend(self, "makeKeyWindow");
        id view = HitView(w, location);
        if (view != nullptr)
        {
            // Taking the focus may take the view out of its window (or delete it): the press
            // then goes nowhere.
            objc_retain(view);
            // Only the left button moves the keyboard focus.
            if (type == NSLeftMouseDown && ObjCSend<BOOL>(view, "acceptsFirstResponder"))
                ObjCSend<BOOL>(self, "makeFirstResponder:", view);
            if (ObjCSend<id>(view, "window") == self)
            {
                // Held until the button goes up: the view may be taken out of its window meanwhile.
                objc_release(w->mouseDownView);
                w->mouseDownView = objc_retain(view);
                ObjCSend(view, type == NSLeftMouseDown    ? "mouseDown:"
                               : type == NSRightMouseDown ? "rightMouseDown:"
                                                          : "otherMouseDown:",
                         event);
            }
            objc_release(view);
        }
        break;
    }
    case NSLeftMouseUp:
    case NSRightMouseUp:
    case NSOtherMouseUp:
    case NSLeftMouseDragged:
    case NSRightMouseDragged:
    case NSOtherMouseDragged:
    {
        // Drags and releases go to the view that got the press, even outside it; with no press
        // recorded they go to the view under the point. Both branches take a reference so the
        // target survives its own handler.
        id view = w->mouseDownView != nullptr ? objc_retain(w->mouseDownView) : objc_retain(HitView(w, location));
        const char* selector = type == NSLeftMouseUp         ? "mouseUp:"
                               : type == NSRightMouseUp      ? "rightMouseUp:"
                               : type == NSOtherMouseUp      ? "otherMouseUp:"
                               : type == NSLeftMouseDragged  ? "mouseDragged:"
                               : type == NSRightMouseDragged ? "rightMouseDragged:"
                                                             : "otherMouseDragged:";
        // A release clears the recorded view before the event is sent, so the next press starts
        // afresh.
        if (type == NSLeftMouseUp || type == NSRightMouseUp || type == NSOtherMouseUp)
        {
            objc_release(w->mouseDownView);
            w->mouseDownView = nullptr;
        }
        ObjCSend(view, selector, event);
        objc_release(view);
        break;
    }
    case NSMouseMoved:
        Track(self, w, event, location);
        break;
    case NSScrollWheel:
        // Scrolls go to the view under the point, with no press held.
        ObjCSend(HitView(w, location), "scrollWheel:", event);
        break;
    case NSKeyDown:
        // Key equivalents go to the views, then to the main menu, before the first responder.
        if ((ObjCSend<NSUInteger>(event, "modifierFlags") & NSCommandKeyMask) != 0 &&
            (ObjCSend<BOOL>(w->contentView, "performKeyEquivalent:", event) ||
             ObjCSend<BOOL>(ObjCSend<id>(NSApp_shared(), "mainMenu"), "performKeyEquivalent:", event)))
            break;
        // A key down that no key equivalent took goes on to the first responder.
        [[fallthrough]];
    case NSKeyUp:
    case NSFlagsChanged:
        // With none set, FirstResponder answers the window itself.
        ObjCSend(FirstResponder(self, nullptr), type == NSKeyDown ? "keyDown:" : type == NSKeyUp ? "keyUp:" : "flagsChanged:",
                 event);
        break;
    default:
        break;
    }
    objc_release(self);
}

void WindowNothing(id, SEL)
{
}

void SetDefaultButtonCell(id self, SEL, id cell)
{
    CWindowState* w = StateOf(self);
    if (w == nullptr || w->defaultButtonCell == cell)
        return;
    // Retaining before releasing keeps a cell set again to itself alive.
    objc_retain(cell);
    objc_release(w->defaultButtonCell);
    w->defaultButtonCell = cell;
}

id DefaultButtonCell(id self, SEL)
{
    CWindowState* w = StateOf(self);
    return w != nullptr ? w->defaultButtonCell : nullptr;
}

void WindowNothingWithBool(id, SEL, BOOL)
{
}

id StandardWindowButton(id, SEL, NSUInteger)
{
    // The headless window draws no frame: it has no buttons.
    return nullptr;
}

void SetParentWindow(id self, SEL, id parent)
{
    CWindowState* w = StateOf(self);
    if (w == nullptr || w->parent == parent)
        return;
    // Goes through RemoveChildWindow and AddChildWindow, so a visible new parent shows this window
    // at once.
    if (w->parent != nullptr)
        RemoveChildWindow(w->parent, nullptr, self);
    if (parent != nullptr)
        AddChildWindow(parent, nullptr, self, NSWindowAbove);
}

void OrderWindowRelativeTo(id self, SEL, NSInteger place, NSInteger otherNumber)
{
    CWindowState* w = StateOf(self);
    if (w == nullptr)
        return;
    // NSWindowOut orders out as orderOut: does, children included; any other place shows the
    // window and leaves its placing against otherNumber to the application.
    if (place == NSWindowOut)
    {
        OrderOut(self, nullptr, nullptr);
        return;
    }
    w->visible = true;
    ApplicationOrderRelative(self, place, otherNumber);
}

void SetExcludedFromWindowsMenu(id self, SEL, BOOL excluded)
{
    if (CWindowState* w = StateOf(self))
        w->excludedFromWindowsMenu = excluded != NO;
}

BOOL IsExcludedFromWindowsMenu(id self, SEL)
{
    CWindowState* w = StateOf(self);
    return w != nullptr && w->excludedFromWindowsMenu ? YES : NO;
}

void SetHasShadow(id self, SEL, BOOL shadow)
{
    if (CWindowState* w = StateOf(self))
        w->hasShadow = shadow != NO;
}

BOOL HasShadow(id self, SEL)
{
    CWindowState* w = StateOf(self);
    return w != nullptr && w->hasShadow ? YES : NO;
}

void Center(id self, SEL)
{
    CWindowState* w = StateOf(self);
    if (w == nullptr)
        return;
    id screen = NSScreen_mainScreen();
    const NSRect s = ObjCSend<NSRect>(screen, "frame");
    // Example: main screen (0, 0, 1440, 900) and a 400 by 300 window give origin (520, 300); sent
    // as setFrameOrigin: so a subclass override applies.
    ObjCSend(self, "setFrameOrigin:",
             NSMakePoint(s.origin.x + (s.size.width - w->frame.size.width) / 2,
                         s.origin.y + (s.size.height - w->frame.size.height) / 2));
}

// The key-window and key-view-loop hooks do nothing; contentRectForFrameRect: and
// frameRectForContentRect: return their argument.
const ObjCMethodEntry windowMethods[] = {
    {"becomeKeyWindow", ObjCImp(WindowNothing), "v@:"},
    {"resignKeyWindow", ObjCImp(WindowNothing), "v@:"},
    {"setAutorecalculatesKeyViewLoop:", ObjCImp(WindowNothingWithBool), "v@:c"},
    {"recalculateKeyViewLoop", ObjCImp(WindowNothing), "v@:"},
    {"standardWindowButton:", ObjCImp(StandardWindowButton), "@@:Q"},
    {"setParentWindow:", ObjCImp(SetParentWindow), "v@:@"},
    {"center", ObjCImp(Center), "v@:"},
    {"initWithWindowRef:", ObjCImp(InitWithWindowRef), "@@:^v"},
    {"windowRef", ObjCImp(CarbonWindowRef), "^v@:"},
    {"orderWindow:relativeTo:", ObjCImp(OrderWindowRelativeTo), "v@:qq"},
    {"setExcludedFromWindowsMenu:", ObjCImp(SetExcludedFromWindowsMenu), "v@:c"},
    {"isExcludedFromWindowsMenu", ObjCImp(IsExcludedFromWindowsMenu), "c@:"},
    {"setHasShadow:", ObjCImp(SetHasShadow), "v@:c"},
    {"hasShadow", ObjCImp(HasShadow), "c@:"},
    {"init", ObjCImp(WindowInit), "@@:"},
    {"initWithContentRect:styleMask:backing:defer:", ObjCImp(InitWithContentRect),
     "@@:{_NSRect={_NSPoint=ff}{_NSSize=ff}}QQc"},
    {"dealloc", ObjCImp(WindowDealloc), "v@:"},
    {"frame", ObjCImp(Frame), "{_NSRect={_NSPoint=ff}{_NSSize=ff}}@:"},
    {"setFrame:display:", ObjCImp(SetFrameDisplay), "v@:{_NSRect={_NSPoint=ff}{_NSSize=ff}}c"},
    {"setFrameOrigin:", ObjCImp(SetFrameOrigin), "v@:{_NSPoint=ff}"},
    {"setContentSize:", ObjCImp(SetContentSize), "v@:{_NSSize=ff}"},
    {"contentRectForFrameRect:", ObjCImp(SameRect), "{_NSRect={_NSPoint=ff}{_NSSize=ff}}@:{_NSRect={_NSPoint=ff}{_NSSize=ff}}"},
    {"frameRectForContentRect:", ObjCImp(SameRect), "{_NSRect={_NSPoint=ff}{_NSSize=ff}}@:{_NSRect={_NSPoint=ff}{_NSSize=ff}}"},
    {"contentView", ObjCImp(ContentView), "@@:"},
    {"setContentView:", ObjCImp(SetContentView), "v@:@"},
    {"title", ObjCImp(Title), "@@:"},
    {"setTitle:", ObjCImp(SetTitle), "v@:@"},
    {"alphaValue", ObjCImp(AlphaValue), "f@:"},
    {"setAlphaValue:", ObjCImp(SetAlphaValue), "v@:f"},
    {"isKeyWindow", ObjCImp(IsKeyWindow), "c@:"},
    {"canBecomeKeyWindow", ObjCImp(CanBecomeKey), "c@:"},
    {"makeKeyWindow", ObjCImp(MakeKeyWindow), "v@:"},
    {"makeKeyAndOrderFront:", ObjCImp(MakeKeyAndOrderFront), "v@:@"},
    {"orderFront:", ObjCImp(OrderFront), "v@:@"},
    {"orderOut:", ObjCImp(OrderOut), "v@:@"},
    {"isVisible", ObjCImp(IsVisible), "c@:"},
    {"parentWindow", ObjCImp(ParentWindow), "@@:"},
    {"addChildWindow:ordered:", ObjCImp(AddChildWindow), "v@:@q"},
    {"removeChildWindow:", ObjCImp(RemoveChildWindow), "v@:@"},
    {"childWindows", ObjCImp(ChildWindows), "@@:"},
    {"close", ObjCImp(Close), "v@:"},
    {"setReleasedWhenClosed:", ObjCImp(SetReleasedWhenClosed), "v@:c"},
    {"isReleasedWhenClosed", ObjCImp(IsReleasedWhenClosed), "c@:"},
    {"level", ObjCImp(Level), "q@:"},
    {"setLevel:", ObjCImp(SetLevel), "v@:q"},
    {"windowNumber", ObjCImp(WindowNumber), "q@:"},
    {"firstResponder", ObjCImp(FirstResponder), "@@:"},
    {"makeFirstResponder:", ObjCImp(MakeFirstResponder), "c@:@"},
    {"convertBaseToScreen:", ObjCImp(ConvertBaseToScreen), "{_NSPoint=ff}@:{_NSPoint=ff}"},
    {"convertScreenToBase:", ObjCImp(ConvertScreenToBase), "{_NSPoint=ff}@:{_NSPoint=ff}"},
    {"sendEvent:", ObjCImp(SendEvent), "v@:@"},
    {"display", ObjCImp(WindowDisplay), "v@:"},
    {"setDefaultButtonCell:", ObjCImp(SetDefaultButtonCell), "v@:@"},
    {"defaultButtonCell", ObjCImp(DefaultButtonCell), "@@:"},
};

void SetFloatingPanel(id self, SEL, BOOL floating)
{
    if (CWindowState* w = StateOf(self))
        w->floatingPanel = floating != NO;
}

BOOL IsFloatingPanel(id self, SEL)
{
    CWindowState* w = StateOf(self);
    return w != nullptr && w->floatingPanel ? YES : NO;
}

void SetBecomesKeyOnlyIfNeeded(id, SEL, BOOL)
{
}

// NSPanel keeps its floating flag in the window state and adds none of its own.
const ObjCMethodEntry panelMethods[] = {
    {"setFloatingPanel:", ObjCImp(SetFloatingPanel), "v@:c"},
    {"isFloatingPanel", ObjCImp(IsFloatingPanel), "c@:"},
    {"setBecomesKeyOnlyIfNeeded:", ObjCImp(SetBecomesKeyOnlyIfNeeded), "v@:c"},
};

}  // namespace

CWindowState::~CWindowState()
{
    objc_release(defaultButtonCell);
    if (backingStore != nullptr)
        CGContextRelease(backingStore);
    // Matched by state pointer, since the destructor has its state and not its window object.
    if (parent != nullptr)
        if (CWindowState* p = ObjCStateOf<CWindowState>(parent))
            p->children.erase(std::remove_if(p->children.begin(), p->children.end(),
                                             [this](id c) { return ObjCStateOf<CWindowState>(c) == this; }),
                              p->children.end());
    // Children outlive this window but lose their parent link.
    for (id child : children)
        if (CWindowState* c = ObjCStateOf<CWindowState>(child))
            c->parent = nullptr;
    if (contentView != nullptr)
    {
        // The views are only unlinked, with no window callbacks, before the content view's
        // reference is dropped.
        DetachViewsFromWindow(contentView);
        objc_release(contentView);
    }
    objc_release(title);
    objc_release(mouseDownView);
    // The Carbon window reference taken over by initWithWindowRef: goes with the window.
    if (carbonWindow != nullptr)
        CFRelease(carbonWindow);
}

Class NSWindowClass()
{
    // NSWindow derives from NSResponder, so events it does not handle itself take the responder
    // table's forwarding.
    static Class cls = MakeBuiltin<CWindowState>("NSWindow", NSResponderClass(), windowMethods);
    return cls;
}

Class NSPanelClass()
{
    static Class cls = MakeBuiltinStateless("NSPanel", NSWindowClass(), panelMethods);
    return cls;
}

NSInteger CGWindowLevelForKey(int key)
{
    // The levels of the keys the layer uses; every other key is the normal level.
    switch (key)
    {
    case 13:  // maximum window level
        return 2147483631;
    case 5:  // floating
        return 3;
    case 8:  // modal panel
        return 8;
    default:
        return 0;
    }
}

void WindowForgetView(id window, id view)
{
    CWindowState* w = StateOf(window);
    // A window whose first responder is another view keeps it.
    if (w != nullptr && w->firstResponder == view)
        w->firstResponder = nullptr;
}

// Graphics context -----------------------------------------------------------------------------

namespace {

void* GraphicsPort(id, SEL)
{
    // The thread's current drawing context, null outside a display.
    return CurrentDrawingContext();
}

void SaveGraphicsState(id, SEL)
{
    // Both act on the thread's current drawing context, the same one graphicsPort answers.
    CGContextSaveGState(CurrentDrawingContext());
}

void RestoreGraphicsState(id, SEL)
{
    CGContextRestoreGState(CurrentDrawingContext());
}

const ObjCMethodEntry graphicsContextMethods[] = {
    {"graphicsPort", ObjCImp(GraphicsPort), "^v@:"},
    {"saveGraphicsState", ObjCImp(SaveGraphicsState), "v@:"},
    {"restoreGraphicsState", ObjCImp(RestoreGraphicsState), "v@:"},
};

}  // namespace

Class NSGraphicsContextClass()
{
    static Class cls = MakeBuiltinStateless("NSGraphicsContext", NSObjectClass(), graphicsContextMethods);
    return cls;
}

id NSGraphicsContext_currentContext()
{
    // One shared instance: it only stands for the drawing context of the display under way.
    static id shared = KeptOnce(class_createInstance(NSGraphicsContextClass(), 0));
    // Nil outside a display, so code that draws only when a context exists skips its drawing.
    return CurrentDrawingContext() != nullptr ? shared : nullptr;
}

CGContextRef WindowBackingStore(id window)
{
    return WindowBackingStoreOf(StateOf(window));
}

namespace {

CGContextRef WindowBackingStoreOf(CWindowState* w)
{
    if (w == nullptr || !w->keepsBackingStore || w->contentView == nullptr)
        return nullptr;
    const NSRect frame = ObjCSend<NSRect>(w->contentView, "frame");
    // A change of the content view's size discards the kept pixels; the sizes are compared
    // exactly.
    if (w->backingStore != nullptr &&
        (w->backingSize.width != frame.size.width || w->backingSize.height != frame.size.height))
    {
        CGContextRelease(w->backingStore);
        w->backingStore = nullptr;
    }
    if (w->backingStore == nullptr)
    {
        // Rounded to whole pixels: 400.4 becomes 400 and 400.5 becomes 401. When creation fails
        // null is returned and the next call tries again.
        w->backingStore = CGWindowContextCreate(size_t(frame.size.width + 0.5f), size_t(frame.size.height + 0.5f));
        w->backingSize = frame.size;
    }
    return w->backingStore;
}

}  // namespace

namespace AppKitDriver {

void KeepBackingStore(id window)
{
    // Only turns keeping on; nothing in this file turns it off.
    if (CWindowState* w = StateOf(window))
        w->keepsBackingStore = true;
}

CGContextRef DrawWindow(id window)
{
    CWindowState* w = StateOf(window);
    if (w == nullptr || w->contentView == nullptr)
        return nullptr;
    const NSRect frame = ObjCSend<NSRect>(w->contentView, "frame");
    // A new context at the content view's size; it is not released here, so it goes to the caller.
    CGContextRef context = CGWindowContextCreate(size_t(frame.size.width + 0.5f), size_t(frame.size.height + 0.5f));
    if (context == nullptr)
        return nullptr;
    CGContextRef previous = CurrentDrawingContext();
    SetCurrentDrawingContext(context);
    // Displays the window whole into the new context and then puts the previous context back;
    // unlike NSView_displayInContext, this clears what needs display.
    ObjCSend(w->contentView, "display");
    SetCurrentDrawingContext(previous);
    return context;
}

}  // namespace AppKitDriver
