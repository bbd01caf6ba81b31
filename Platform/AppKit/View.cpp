/*
 * Implements the headless NSResponder, NSView, NSControl and NSTrackingArea classes as method
 * tables over per-object state, plus the helpers the window code uses to walk view trees. Views
 * form a tree in which each parent retains its subviews, kept back to front, and each view records
 * its window; SetViewWindow pushes a change of window down a whole subtree. Points move one level
 * at a time through ToSuperview and FromSuperview, and ViewToBase and ViewFromBase chain those
 * steps up to the window's base coordinates. Drawing goes through the thread's current drawing
 * context: display and displayIfNeeded call DrawView, which sets up the context for one view,
 * sends drawRect:, then walks the subviews.
 */
#include <algorithm>

#include "Platform/AppKit/Driver.h"
#include "Platform/AppKit/ViewState.h"

namespace {

// Runs its action however the scope ends: a drawing that runs out of memory part-way still gives
// back what it took (a view's reference, its focus, the context's state).
template <class Action>
class CAtExit
{
public:
    explicit CAtExit(Action action) : action(action) {}
    // The action runs from a destructor, which is noexcept by default, so an action that throws
    // ends the program.
    ~CAtExit() { action(); }
    // Copying is deleted so that the action runs once, from its single owner.
    CAtExit(const CAtExit&) = delete;
    CAtExit& operator=(const CAtExit&) = delete;

private:
    Action action;
};

// Every caller below tests the result for null and then does nothing or answers zero, so nil and
// objects without view state are harmless receivers.
CViewState* StateOf(id view)
{
    return ObjCStateOf<CViewState>(view);
}

// Asked by message rather than read from state, so a subclass that overrides isFlipped changes
// every conversion and every drawing transform below.
BOOL IsFlipped(id view)
{
    return ObjCSend<BOOL>(view, "isFlipped");
}

// From the view's coordinates into its superview's (the window's base for a view without one).
NSPoint ToSuperview(id view, NSPoint p)
{
    CViewState* v = StateOf(view);
    // A view without state passes the point through unchanged.
    if (v == nullptr)
        return p;
    const float height = v->frame.size.height;
    // Example: frame origin (10, 20), height 100, point (5, 30). With nothing flipped the result
    // is (15, 50). With the view flipped the unflipped y is 70, giving (15, 90). With only the
    // superview flipped y becomes 20 + (100 - 30) = 90.
    const float unflippedY = IsFlipped(view) ? height - p.y : p.y;
    // A view with no superview is mapped as if into an unflipped parent, which is the window's
    // base.
    const bool superFlipped = v->superview != nullptr && IsFlipped(v->superview);
    return NSPoint{v->frame.origin.x + p.x, superFlipped ? v->frame.origin.y + (height - unflippedY)
                                                         : v->frame.origin.y + unflippedY};
}

// The inverse of ToSuperview: it removes the superview's flip, then the frame offset, then the
// view's own flip. Example: origin (10, 20), height 100, nothing flipped: (15, 50) comes back as
// (5, 30).
NSPoint FromSuperview(id view, NSPoint p)
{
    CViewState* v = StateOf(view);
    if (v == nullptr)
        return p;
    const float height = v->frame.size.height;
    const bool superFlipped = v->superview != nullptr && IsFlipped(v->superview);
    const float unflippedY = superFlipped ? height - (p.y - v->frame.origin.y) : p.y - v->frame.origin.y;
    return NSPoint{p.x - v->frame.origin.x, IsFlipped(view) ? height - unflippedY : unflippedY};
}

void PostFrameChanged(id self)
{
    CViewState* v = StateOf(self);
    // Posts only while postsFrameChanged is set, which it is by default; the notification's object
    // is the view.
    if (v != nullptr && v->postsFrameChanged)
        ObjCSend(NSNotificationCenter_defaultCenter(), "postNotificationName:object:",
                 NSViewFrameDidChangeNotification(), self);
}

// Responder ----------------------------------------------------------------------------------

id ResponderNext(id self, SEL)
{
    CViewState* v = StateOf(self);
    if (v == nullptr)
        return nullptr;
    // The superview comes first; only a view with none hands on to a window, and only when it is
    // that window's content view, so a detached subtree ends the chain at its root.
    if (v->superview != nullptr)
        return v->superview;
    // A window's content view hands on to its window.
    return v->window != nullptr && ObjCSend<id>(v->window, "contentView") == self ? v->window : nullptr;
}

void ResponderForward(id self, SEL selector, id event)
{
    // Asked by message, so a view answers through ResponderNext while a plain responder answers
    // nil and the event stops here.
    id next = ObjCSend<id>(self, "nextResponder");
    // With no next responder the event is dropped.
    if (next != nullptr)
        objc_msgSend<void, id>(next, selector, event);
}

BOOL ReturnNo(id, SEL)
{
    return NO;
}

BOOL ReturnYes(id, SEL)
{
    return YES;
}

id ReturnNil(id, SEL)
{
    return nullptr;
}

// The base responder: it has no next responder, refuses to become first responder, and hands every
// mouse and key event on to nextResponder. Each entry pairs a selector with the function answering
// it and its Objective-C type string.
const ObjCMethodEntry responderMethods[] = {
    {"nextResponder", ObjCImp(ReturnNil), "@@:"},
    {"acceptsFirstResponder", ObjCImp(ReturnNo), "c@:"},
    {"becomeFirstResponder", ObjCImp(ReturnYes), "c@:"},
    {"resignFirstResponder", ObjCImp(ReturnYes), "c@:"},
    {"mouseDown:", ObjCImp(ResponderForward), "v@:@"},
    {"mouseUp:", ObjCImp(ResponderForward), "v@:@"},
    {"mouseDragged:", ObjCImp(ResponderForward), "v@:@"},
    {"mouseMoved:", ObjCImp(ResponderForward), "v@:@"},
    {"rightMouseDown:", ObjCImp(ResponderForward), "v@:@"},
    {"rightMouseUp:", ObjCImp(ResponderForward), "v@:@"},
    {"rightMouseDragged:", ObjCImp(ResponderForward), "v@:@"},
    {"otherMouseDown:", ObjCImp(ResponderForward), "v@:@"},
    {"otherMouseUp:", ObjCImp(ResponderForward), "v@:@"},
    {"otherMouseDragged:", ObjCImp(ResponderForward), "v@:@"},
    {"scrollWheel:", ObjCImp(ResponderForward), "v@:@"},
    {"keyDown:", ObjCImp(ResponderForward), "v@:@"},
    {"keyUp:", ObjCImp(ResponderForward), "v@:@"},
    {"flagsChanged:", ObjCImp(ResponderForward), "v@:@"},
    {"mouseEntered:", ObjCImp(ResponderForward), "v@:@"},
    {"mouseExited:", ObjCImp(ResponderForward), "v@:@"},
};

// View ---------------------------------------------------------------------------------------

void SetFrameOrigin(id self, SEL, NSPoint origin)
{
    CViewState* v = StateOf(self);
    // An unchanged origin returns early, so no notification is posted for it.
    if (v == nullptr || (v->frame.origin.x == origin.x && v->frame.origin.y == origin.y))
        return;
    v->frame.origin = origin;
    PostFrameChanged(self);
}

void SetFrameSize(id self, SEL, NSSize size)
{
    CViewState* v = StateOf(self);
    if (v == nullptr || (v->frame.size.width == size.width && v->frame.size.height == size.height))
        return;
    v->frame.size = size;
    PostFrameChanged(self);
}

// Sent as two messages so that overrides of either run; each posts its own frame-changed
// notification, so changing both origin and size posts two.
void SetFrame(id self, SEL, NSRect frame)
{
    ObjCSend(self, "setFrameOrigin:", frame.origin);
    ObjCSend(self, "setFrameSize:", frame.size);
}

id InitWithFrame(id self, SEL, NSRect frame)
{
    // No superclass init is called; an object without view state is returned untouched.
    if (CViewState* v = StateOf(self))
        v->frame = frame;
    return self;
}

id ViewInit(id self, SEL)
{
    // The designated initializer gets an empty frame at the origin.
    return ObjCSend<id>(self, "initWithFrame:", NSMakeRect(0, 0, 0, 0));
}

NSRect Frame(id self, SEL)
{
    CViewState* v = StateOf(self);
    return v != nullptr ? v->frame : NSRect{};
}

NSRect Bounds(id self, SEL)
{
    CViewState* v = StateOf(self);
    // Bounds always start at (0, 0) with the frame's size; no separate bounds origin is kept.
    return v != nullptr ? NSRect{{0, 0}, v->frame.size} : NSRect{};
}

BOOL IsHidden(id self, SEL)
{
    CViewState* v = StateOf(self);
    return v != nullptr && v->hidden ? YES : NO;
}

void SetHidden(id self, SEL, BOOL hidden)
{
    CViewState* v = StateOf(self);
    // Only a real change is stored and announced; any nonzero BOOL counts as YES, so YES twice
    // sends viewDidHide once.
    if (v == nullptr || v->hidden == (hidden != NO))
        return;
    v->hidden = hidden != NO;
    ObjCSend(self, hidden ? "viewDidHide" : "viewDidUnhide");
}

// Stored only: nothing in this file reads the view's alpha when drawing.
float ViewAlpha(id self, SEL)
{
    CViewState* v = StateOf(self);
    return v != nullptr ? v->alpha : 0;
}

void SetViewAlpha(id self, SEL, float alpha)
{
    if (CViewState* v = StateOf(self))
        v->alpha = alpha;
}

BOOL IsHiddenOrHasHiddenAncestor(id self, SEL)
{
    // Starts at the view itself, so its own flag counts, and stops at the first ancestor without
    // state, nil included.
    for (CViewState* v = StateOf(self); v != nullptr; v = StateOf(v->superview))
        if (v->hidden)
            return YES;
    return NO;
}

id Superview(id self, SEL)
{
    CViewState* v = StateOf(self);
    return v != nullptr ? v->superview : nullptr;
}

id Subviews(id self, SEL)
{
    CViewState* v = StateOf(self);
    // The array lists the subviews back to front, as they are stored.
    return NSArray_arrayWithObjects(v != nullptr ? v->subviews : std::vector<id>());
}

id Window(id self, SEL)
{
    CViewState* v = StateOf(self);
    return v != nullptr ? v->window : nullptr;
}

void RemoveFromSuperview(id self, SEL)
{
    CViewState* v = StateOf(self);
    // A view without a superview has nothing to leave.
    if (v == nullptr || v->superview == nullptr)
        return;
    CViewState* parent = StateOf(v->superview);
    // The window goes first, while the view is still in the tree, so the old window forgets it as
    // first responder and the window callbacks run before the view is unlinked.
    if (v->window != nullptr)
        SetViewWindow(self, nullptr);
    v->superview = nullptr;
    // When the old superview has no state the view is unlinked but nothing is released.
    if (parent != nullptr)
    {
        auto found = std::find(parent->subviews.begin(), parent->subviews.end(), self);
        if (found != parent->subviews.end())
        {
            parent->subviews.erase(found);
            ObjCSend(self, "viewDidMoveToSuperview");
            // The superview's reference is released last, after viewDidMoveToSuperview, since it
            // may be the view's only one and free it.
            objc_release(self);
        }
    }
}

void AddSubviewPositioned(id self, SEL, id view, NSInteger place, id relativeTo)
{
    CViewState* v = StateOf(self);
    CViewState* child = StateOf(view);
    // Nil, views without state, and a view added to itself are ignored.
    if (v == nullptr || child == nullptr || view == self)
        return;
    // Retained before the removal so the old superview's release cannot free it; this reference
    // becomes the new superview's.
    objc_retain(view);
    ObjCSend(view, "removeFromSuperview");
    // Subviews run back to front. NSWindowBelow inserts just before relativeTo, or at the very
    // back when relativeTo is not a subview; any other place inserts just after it, or at the
    // front (the end). Example: with [a, b, c], below b gives [a, v, b, c] and above b gives [a,
    // b, v, c]. The search runs after the removal, so reordering within the same superview works.
    auto position = v->subviews.end();
    auto relative = std::find(v->subviews.begin(), v->subviews.end(), relativeTo);
    if (place == NSWindowBelow)
        position = relative != v->subviews.end() ? relative : v->subviews.begin();
    else if (relative != v->subviews.end())
        position = relative + 1;
    try
    {
        v->subviews.insert(position, view);  // keeps the reference taken above
    }
    catch (...)
    {
        // A failed insert leaves the view with no superview and gives back the reference taken
        // above.
        objc_release(view);
        throw;
    }
    // Linked only after the insert succeeded, so a failure never leaves a one-sided link.
    child->superview = self;
    ObjCSend(view, "viewDidMoveToSuperview");
    // The window is pushed down the new subtree last, after viewDidMoveToSuperview.
    if (v->window != nullptr)
        SetViewWindow(view, v->window);
}

void AddSubview(id self, SEL selector, id view)
{
    // NSWindowAbove with no relativeTo appends, so the new view is front-most and draws last.
    AddSubviewPositioned(self, selector, view, NSWindowAbove, nullptr);
}

NSPoint ConvertPointFromView(id self, SEL, NSPoint point, id other)
{
    // Both conversions pass through window base coordinates; a nil other view means the point is
    // already, or should end, in base coordinates.
    const NSPoint base = other != nullptr ? ViewToBase(other, point) : point;
    return ViewFromBase(self, base);
}

NSPoint ConvertPointToView(id self, SEL, NSPoint point, id other)
{
    const NSPoint base = ViewToBase(self, point);
    return other != nullptr ? ViewFromBase(other, base) : base;
}

id HitTest(id self, SEL, NSPoint point)
{
    CViewState* v = StateOf(self);
    // The point is in the superview's coordinates (window base for a content view), matching the
    // frame test; a hidden view hides its whole subtree from hits.
    if (v == nullptr || v->hidden || !NSPointInRect(point, v->frame))
        return nullptr;
    const NSPoint local = FromSuperview(self, point);
    // Copied so a hitTest: override that changes the subviews does not disturb the walk; walked in
    // reverse, front-most first, so the topmost view under the point wins.
    const std::vector<id> subviews = v->subviews;
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it)
        if (id hit = ObjCSend<id>(*it, "hitTest:", local))
            return hit;
    // A point inside the frame but in no subview hits this view.
    return self;
}

void SetNeedsDisplay(id self, SEL, BOOL needs)
{
    CViewState* v = StateOf(self);
    if (v == nullptr)
        return;
    v->needsDisplay = needs != NO;
    // YES marks the whole bounds dirty; NO clears both the flag and the dirty rectangle.
    v->dirty = needs ? NSRect{{0, 0}, v->frame.size} : NSRect{};
}

void SetNeedsDisplayInRect(id self, SEL, NSRect rect)
{
    CViewState* v = StateOf(self);
    // Empty or negative rectangles are ignored and never set needsDisplay.
    if (v == nullptr || rect.size.width <= 0 || rect.size.height <= 0)
        return;
    // While display is pending the dirty area grows to the union; otherwise this rectangle starts
    // it afresh. Example: dirty (0, 0, 10, 10) plus (20, 5, 10, 10) gives (0, 0, 30, 15).
    v->dirty = v->needsDisplay ? NSUnionRect(v->dirty, rect) : rect;
    v->needsDisplay = true;
}

BOOL NeedsDisplay(id self, SEL)
{
    CViewState* v = StateOf(self);
    return v != nullptr && v->needsDisplay ? YES : NO;
}

// Draws nothing; drawing views override it.
void DrawRect(id, SEL, NSRect)
{
}

// While a view is drawn into a context of the caller's, what needs display stays as it was: the
// window's own display is still to come.
thread_local bool keepingWhatNeedsDisplay = false;

// Draws the view's rectangle (its own coordinates), then its subviews: whole when the view is
// displayed whole, otherwise only those that are dirty themselves.
void DrawView(id self, NSRect rect, bool whole)
{
    CViewState* v = StateOf(self);
    if (v == nullptr || v->hidden)
        return;
    // Held so that drawRect: or a subview's handler cannot free the view mid-draw; the guard gives
    // the reference back on every exit.
    objc_retain(self);
    const CAtExit release([self] { objc_release(self); });
    // Inside a window's display the view draws into the window's pixels, its bounds origin at
    // its place in the window (bottom-left origin, as Core Graphics draws).
    CGContextRef context = CurrentDrawingContext();
    {
        if (context != nullptr)
        {
            // base is the view's bottom-left in window base coordinates: its (0, 0) when
            // unflipped, its (0, height) when flipped, since a flipped view's y grows downward.
            // Example: an unflipped view whose frame in an unflipped content view starts at (30,
            // 40) moves the context by (30, 40).
            const NSPoint base =
                ViewToBase(self, IsFlipped(self) ? NSPoint{0, v->frame.size.height} : NSPoint{0, 0});
            CGContextSaveGState(context);
            CGContextTranslateCTM(context, base.x, base.y);
            // Mirrored so that a flipped view's (0, 0) is its top-left corner.
            if (IsFlipped(self))
                CGContextScaleCTM(context, 1, -1);
            // Both clips are applied after the transform, so they are in the view's coordinates:
            // drawing stays within the bounds and, for a partial draw, within rect.
            CGContextClipToRect(context, CGRectMake(0, 0, v->frame.size.width, v->frame.size.height));
            if (!whole)
                CGContextClipToRect(context,
                                    CGRectMake(rect.origin.x, rect.origin.y, rect.size.width, rect.size.height));
        }
        // Declared after the state is saved and before focus is taken: guards are destroyed in
        // reverse, so unlockFocus runs before the state is restored, also when drawRect: throws.
        const CAtExit restore([context] {
            if (context != nullptr)
                CGContextRestoreGState(context);
        });
        // Kept for getRectsBeingDrawn:count:, and passed to drawRect: as the same rectangle.
        v->beingDrawn = rect;
        // As the platform does, the view holds the focus while it draws: views with their own
        // drawing context (OpenGL) attach it here.
        ObjCSend(self, "lockFocus");
        const CAtExit unlock([self] { ObjCSend(self, "unlockFocus"); });
        ObjCSend(self, "drawRect:", v->beingDrawn);
    }
    // Cleared after the view has drawn and before its subviews draw, except while rendering into a
    // caller's context.
    if (!keepingWhatNeedsDisplay)
    {
        v->needsDisplay = false;
        v->dirty = NSRect{};
    }
    // Copied so subviews added or removed while drawing do not disturb the walk. A whole display
    // redraws every subview; a partial one sends displayIfNeeded, so only subviews marked dirty
    // redraw, each with its own dirty rectangle.
    const std::vector<id> subviews = v->subviews;
    for (id subview : subviews)
        ObjCSend(subview, whole ? "display" : "displayIfNeeded");
}

void Display(id self, SEL)
{
    CViewState* v = StateOf(self);
    // Draws the whole bounds and every subview, into the current context or, with none, into
    // nothing while still clearing what needs display.
    if (v != nullptr)
        DrawView(self, NSRect{{0, 0}, v->frame.size}, true);
}

NSInteger AddToolTipRect(id self, SEL, NSRect rect, id owner, void* userData)
{
    // One counter shared by every view, so tags are unique across views; the first tag handed out
    // is 1, and 0 means the view had no state.
    static NSInteger nextTag = 0;
    CViewState* v = StateOf(self);
    if (v == nullptr)
        return 0;
    v->toolTips.push_back(CViewState::CToolTip{++nextTag, rect, owner, userData});
    return nextTag;
}

void RemoveToolTip(id self, SEL, NSInteger tag)
{
    // Removes every tooltip carrying that tag; an unknown tag changes nothing.
    if (CViewState* v = StateOf(self))
        v->toolTips.erase(std::remove_if(v->toolTips.begin(), v->toolTips.end(),
                                         [tag](const CViewState::CToolTip& t) { return t.tag == tag; }),
                          v->toolTips.end());
}

void DisplayIfNeeded(id self, SEL)
{
    CViewState* v = StateOf(self);
    if (v == nullptr)
        return;
    // Outside a window's display, a window that keeps its pixels gets what changed drawn into
    // them; otherwise the view draws whole (into nothing, when no display is under way).
    CGContextRef backing = CurrentDrawingContext() == nullptr ? WindowBackingStore(v->window) : nullptr;
    // Only the dirty rectangle is redrawn, clipped to it, and the thread's drawing context is
    // reset to null afterwards even if drawing throws.
    if (v->needsDisplay && backing != nullptr)
    {
        SetCurrentDrawingContext(backing);
        const CAtExit leave([] { SetCurrentDrawingContext(nullptr); });
        DrawView(self, v->dirty, false);
        return;
    }
    // Without a backing store a pending display redraws the view whole, subviews included.
    if (v->needsDisplay)
    {
        ObjCSend(self, "display");
        return;
    }
    // Nothing pending here, yet subviews may still need display, so the walk goes on down the
    // tree.
    const std::vector<id> subviews = v->subviews;
    for (id subview : subviews)
        ObjCSend(subview, "displayIfNeeded");
}

void GetRectsBeingDrawn(id self, SEL, const NSRect** rects, NSInteger* count)
{
    CViewState* v = StateOf(self);
    // Always reports a single rectangle, the one of the drawRect: under way or the last one drawn;
    // a view without state reports none.
    if (rects != nullptr)
        *rects = v != nullptr ? &v->beingDrawn : nullptr;
    if (count != nullptr)
        *count = v != nullptr ? 1 : 0;
}

void SetPostsFrameChanged(id self, SEL, BOOL posts)
{
    if (CViewState* v = StateOf(self))
        v->postsFrameChanged = posts != NO;
}

void AddTrackingArea(id self, SEL, id area)
{
    CViewState* v = StateOf(self);
    // Only objects carrying tracking-area state are accepted, and an area already listed is not
    // added a second time.
    if (v != nullptr && ObjCStateOf<CTrackingAreaState>(area) != nullptr &&
        std::find(v->trackingAreas.begin(), v->trackingAreas.end(), area) == v->trackingAreas.end())
    {
        // Retained once it is listed: a listing that runs out of memory takes nothing.
        v->trackingAreas.push_back(area);
        objc_retain(area);
    }
}

void RemoveTrackingArea(id self, SEL, id area)
{
    CViewState* v = StateOf(self);
    if (v == nullptr)
        return;
    auto found = std::find(v->trackingAreas.begin(), v->trackingAreas.end(), area);
    // Only a listed area is released, so removing an unknown area changes nothing.
    if (found != v->trackingAreas.end())
    {
        v->trackingAreas.erase(found);
        objc_release(area);
    }
}

id TrackingAreas(id self, SEL)
{
    CViewState* v = StateOf(self);
    return NSArray_arrayWithObjects(v != nullptr ? v->trackingAreas : std::vector<id>());
}

void Nothing(id, SEL)
{
}

BOOL PerformKeyEquivalent(id self, SEL, id event)
{
    CViewState* v = StateOf(self);
    // A hidden view and its whole subtree answer NO.
    if (v == nullptr || v->hidden)
        return NO;
    // Copied so a handler that changes the subviews does not disturb the walk; offered in stored
    // order, back-most first, stopping at the first that handles it.
    const std::vector<id> subviews = v->subviews;
    for (id subview : subviews)
        if (ObjCSend<BOOL>(subview, "performKeyEquivalent:", event))
            return YES;
    return NO;
}

void NothingWithObject(id, SEL, id)
{
}

// Unless overridden, views are unflipped, not opaque, cannot become key view, and their focus,
// hide and move hooks do nothing.
const ObjCMethodEntry viewMethods[] = {
    {"init", ObjCImp(ViewInit), "@@:"},
    {"initWithFrame:", ObjCImp(InitWithFrame), "@@:{_NSRect={_NSPoint=ff}{_NSSize=ff}}"},
    {"nextResponder", ObjCImp(ResponderNext), "@@:"},
    {"frame", ObjCImp(Frame), "{_NSRect={_NSPoint=ff}{_NSSize=ff}}@:"},
    {"bounds", ObjCImp(Bounds), "{_NSRect={_NSPoint=ff}{_NSSize=ff}}@:"},
    {"setFrame:", ObjCImp(SetFrame), "v@:{_NSRect={_NSPoint=ff}{_NSSize=ff}}"},
    {"setFrameOrigin:", ObjCImp(SetFrameOrigin), "v@:{_NSPoint=ff}"},
    {"setFrameSize:", ObjCImp(SetFrameSize), "v@:{_NSSize=ff}"},
    {"isFlipped", ObjCImp(ReturnNo), "c@:"},
    {"isOpaque", ObjCImp(ReturnNo), "c@:"},
    {"isHidden", ObjCImp(IsHidden), "c@:"},
    {"setHidden:", ObjCImp(SetHidden), "v@:c"},
    {"isHiddenOrHasHiddenAncestor", ObjCImp(IsHiddenOrHasHiddenAncestor), "c@:"},
    {"superview", ObjCImp(Superview), "@@:"},
    {"subviews", ObjCImp(Subviews), "@@:"},
    {"window", ObjCImp(Window), "@@:"},
    {"addSubview:", ObjCImp(AddSubview), "v@:@"},
    {"addSubview:positioned:relativeTo:", ObjCImp(AddSubviewPositioned), "v@:@q@"},
    {"removeFromSuperview", ObjCImp(RemoveFromSuperview), "v@:"},
    {"convertPoint:fromView:", ObjCImp(ConvertPointFromView), "{_NSPoint=ff}@:{_NSPoint=ff}@"},
    {"convertPoint:toView:", ObjCImp(ConvertPointToView), "{_NSPoint=ff}@:{_NSPoint=ff}@"},
    {"hitTest:", ObjCImp(HitTest), "@@:{_NSPoint=ff}"},
    {"setNeedsDisplay:", ObjCImp(SetNeedsDisplay), "v@:c"},
    {"setNeedsDisplayInRect:", ObjCImp(SetNeedsDisplayInRect), "v@:{_NSRect={_NSPoint=ff}{_NSSize=ff}}"},
    {"needsDisplay", ObjCImp(NeedsDisplay), "c@:"},
    {"display", ObjCImp(Display), "v@:"},
    {"displayIfNeeded", ObjCImp(DisplayIfNeeded), "v@:"},
    {"lockFocus", ObjCImp(Nothing), "v@:"},
    {"unlockFocus", ObjCImp(Nothing), "v@:"},
    {"addToolTipRect:owner:userData:", ObjCImp(AddToolTipRect), "q@:{_NSRect={_NSPoint=ff}{_NSSize=ff}}@^v"},
    {"removeToolTip:", ObjCImp(RemoveToolTip), "v@:q"},
    {"getRectsBeingDrawn:count:", ObjCImp(GetRectsBeingDrawn), "v@:^^{_NSRect}^q"},
    {"alphaValue", ObjCImp(ViewAlpha), "f@:"},
    {"setAlphaValue:", ObjCImp(SetViewAlpha), "v@:f"},
    {"canBecomeKeyView", ObjCImp(ReturnNo), "c@:"},
    {"viewDidHide", ObjCImp(Nothing), "v@:"},
    {"viewDidUnhide", ObjCImp(Nothing), "v@:"},
    {"drawRect:", ObjCImp(DrawRect), "v@:{_NSRect={_NSPoint=ff}{_NSSize=ff}}"},
    {"setPostsFrameChangedNotifications:", ObjCImp(SetPostsFrameChanged), "v@:c"},
    {"addTrackingArea:", ObjCImp(AddTrackingArea), "v@:@"},
    {"removeTrackingArea:", ObjCImp(RemoveTrackingArea), "v@:@"},
    {"trackingAreas", ObjCImp(TrackingAreas), "@@:"},
    {"viewWillMoveToWindow:", ObjCImp(NothingWithObject), "v@:@"},
    {"viewDidMoveToWindow", ObjCImp(Nothing), "v@:"},
    {"viewDidMoveToSuperview", ObjCImp(Nothing), "v@:"},
    {"performKeyEquivalent:", ObjCImp(PerformKeyEquivalent), "c@:@"},
};

// Control ------------------------------------------------------------------------------------

void SetEnabled(id self, SEL, BOOL enabled)
{
    if (CControlState* c = ObjCStateOf<CControlState>(self))
        c->enabled = enabled != NO;
}

BOOL IsEnabled(id self, SEL)
{
    CControlState* c = ObjCStateOf<CControlState>(self);
    return c != nullptr && c->enabled ? YES : NO;
}

void SetTarget(id self, SEL, id target)
{
    if (CControlState* c = ObjCStateOf<CControlState>(self))
        c->target = target;
}

id Target(id self, SEL)
{
    CControlState* c = ObjCStateOf<CControlState>(self);
    return c != nullptr ? c->target : nullptr;
}

void SetAction(id self, SEL, SEL action)
{
    if (CControlState* c = ObjCStateOf<CControlState>(self))
        c->action = action;
}

SEL Action(id self, SEL)
{
    CControlState* c = ObjCStateOf<CControlState>(self);
    return c != nullptr ? c->action : nullptr;
}

BOOL SendActionTo(id self, SEL, SEL action, id target)
{
    // Sent only when action and target are both set and the target's class responds; a nil target
    // is not looked up along the responder chain, it answers NO.
    if (action == nullptr || target == nullptr || !class_respondsToSelector(object_getClass(target), action))
        return NO;
    // The control itself is passed as the sender.
    objc_msgSend<void, id>(target, action, self);
    return YES;
}

// NSControl adds enabled, target and action on top of NSView; controls start enabled.
const ObjCMethodEntry controlMethods[] = {
    {"setEnabled:", ObjCImp(SetEnabled), "v@:c"},
    {"isEnabled", ObjCImp(IsEnabled), "c@:"},
    {"setTarget:", ObjCImp(SetTarget), "v@:@"},
    {"target", ObjCImp(Target), "@@:"},
    {"setAction:", ObjCImp(SetAction), "v@::"},
    {"action", ObjCImp(Action), ":@:"},
    {"sendAction:to:", ObjCImp(SendActionTo), "c@::@"},
};

// Tracking areas -------------------------------------------------------------------------------

id TrackingInit(id self, SEL, NSRect rect, NSUInteger options, id owner, id)
{
    // The userInfo argument is ignored and the owner is stored without a reference.
    if (CTrackingAreaState* t = ObjCStateOf<CTrackingAreaState>(self))
    {
        t->rect = rect;
        t->options = options;
        t->owner = owner;
    }
    return self;
}

NSRect TrackingRect(id self, SEL)
{
    CTrackingAreaState* t = ObjCStateOf<CTrackingAreaState>(self);
    return t != nullptr ? t->rect : NSRect{};
}

NSUInteger TrackingOptions(id self, SEL)
{
    CTrackingAreaState* t = ObjCStateOf<CTrackingAreaState>(self);
    return t != nullptr ? t->options : 0;
}

id TrackingOwner(id self, SEL)
{
    CTrackingAreaState* t = ObjCStateOf<CTrackingAreaState>(self);
    return t != nullptr ? t->owner : nullptr;
}

const ObjCMethodEntry trackingMethods[] = {
    {"initWithRect:options:owner:userInfo:", ObjCImp(TrackingInit), "@@:{_NSRect={_NSPoint=ff}{_NSSize=ff}}Q@@"},
    {"rect", ObjCImp(TrackingRect), "{_NSRect={_NSPoint=ff}{_NSSize=ff}}@:"},
    {"options", ObjCImp(TrackingOptions), "Q@:"},
    {"owner", ObjCImp(TrackingOwner), "@@:"},
};

}  // namespace

CViewState::~CViewState()
{
    // Each subview loses its superview link and leaves the window, with its callbacks, before the
    // reference this view held is released.
    for (id subview : subviews)
    {
        if (CViewState* child = ObjCStateOf<CViewState>(subview))
        {
            child->superview = nullptr;
            if (child->window != nullptr)
                SetViewWindow(subview, nullptr);
        }
        objc_release(subview);
    }
    // The references taken by addTrackingArea: are given back.
    for (id area : trackingAreas)
        objc_release(area);
}

NSPoint ViewToBase(id view, NSPoint point)
{
    // Applies ToSuperview from the view up to its root, so the root's frame origin places the
    // result in the window's base.
    for (id v = view; v != nullptr; v = StateOf(v) != nullptr ? StateOf(v)->superview : nullptr)
        point = ToSuperview(v, point);
    return point;
}

NSPoint ViewFromBase(id view, NSPoint point)
{
    CViewState* v = StateOf(view);
    if (v == nullptr)
        return point;
    // Recurses to the root first, then applies FromSuperview on the way back down: the reverse
    // order of ViewToBase.
    return FromSuperview(view, v->superview != nullptr ? ViewFromBase(v->superview, point) : point);
}

void CollectViews(id view, std::vector<id>& views)
{
    CViewState* v = StateOf(view);
    if (v == nullptr)
        return;
    // Pre-order: each view comes before its subviews, which are visited back to front.
    views.push_back(view);
    for (id subview : v->subviews)
        CollectViews(subview, views);
}

void SetViewWindow(id view, id window)
{
    // Walked in place, allocating nothing, since a view's removal (a teardown) comes here: the
    // view first, then its subviews, read again at each step as the views' own calls may change
    // them.
    CViewState* state = StateOf(view);
    if (state == nullptr)
        return;
    // The callbacks fire only for views whose window changes, but the recursion still visits every
    // subview.
    if (state->window != window)
    {
        // The old window drops the view as first responder before viewWillMoveToWindow: is sent.
        if (state->window != nullptr)
            WindowForgetView(state->window, view);
        ObjCSend(view, "viewWillMoveToWindow:", window);
        state->window = window;
        ObjCSend(view, "viewDidMoveToWindow");
    }
    for (size_t i = 0; i < state->subviews.size(); ++i)
        SetViewWindow(state->subviews[i], window);
}

void DetachViewsFromWindow(id contentView)
{
    // A window's teardown: walked in place, allocating nothing.
    CViewState* v = StateOf(contentView);
    if (v == nullptr)
        return;
    // Clears the pointer only: no willMove or didMove messages and no first-responder update.
    v->window = nullptr;
    for (id subview : v->subviews)
        DetachViewsFromWindow(subview);
}

namespace {
// One per thread, so a display running on one thread is not seen by another.
thread_local CGContextRef drawingContext = nullptr;
}

CGContextRef CurrentDrawingContext()
{
    return drawingContext;
}

void SetCurrentDrawingContext(CGContextRef context)
{
    drawingContext = context;
}

namespace AppKitDriver {

std::vector<NSRect> ToolTipRects(id view)
{
    std::vector<NSRect> rects;
    if (CViewState* v = StateOf(view))
        for (const CViewState::CToolTip& t : v->toolTips)
            rects.push_back(t.rect);
    return rects;
}

std::string ToolTipAt(id view, NSPoint point)
{
    CViewState* v = StateOf(view);
    if (v == nullptr)
        return std::string();
    // Copied since the owner's callback may add or remove tooltips; walked newest first, so the
    // most recently added rectangle containing the point answers.
    const std::vector<CViewState::CToolTip> tips = v->toolTips;
    for (auto it = tips.rbegin(); it != tips.rend(); ++it)
        if (NSPointInRect(point, it->rect))
            return NSStringToStd(ObjCSend<id>(it->owner, "view:stringForToolTip:point:userData:", view, it->tag,
                                              point, it->userData));
    return std::string();
}

}  // namespace AppKitDriver

void NSView_displayInContext(id view, CGContext* context)
{
    CViewState* v = StateOf(view);
    if (v == nullptr || context == nullptr)
        return;
    // The previous context and flag are saved and put back by the guard, so nested or failing
    // renders leave the thread as they found it.
    CGContextRef previous = CurrentDrawingContext();
    const bool previousKeeping = keepingWhatNeedsDisplay;
    SetCurrentDrawingContext(context);
    // The caller's render must not clear what the window still has to display.
    keepingWhatNeedsDisplay = true;
    // The view draws at its place in the window: move that place to the context's origin.
    const NSPoint base = ViewToBase(view, IsFlipped(view) ? NSPoint{0, v->frame.size.height} : NSPoint{0, 0});
    CGContextSaveGState(context);
    const CAtExit leave([context, previous, previousKeeping] {
        CGContextRestoreGState(context);
        keepingWhatNeedsDisplay = previousKeeping;
        SetCurrentDrawingContext(previous);
    });
    // Cancels the translation DrawView applies for this view, so the view's bottom-left lands at
    // the context origin: with base (30, 40) the context first moves by (-30, -40), then DrawView
    // moves it back.
    CGContextTranslateCTM(context, -base.x, -base.y);
    ObjCSend(view, "display");
}

NSRect NSView_dirtyRect(id view)
{
    CViewState* v = StateOf(view);
    return v != nullptr ? v->dirty : NSRect{};
}

Class NSResponderClass()
{
    // Built on the first call only; each class function builds its superclass first, so
    // NSResponder exists before NSView and NSView before NSControl.
    static Class cls = MakeBuiltinStateless("NSResponder", NSObjectClass(), responderMethods);
    return cls;
}

Class NSViewClass()
{
    static Class cls = MakeBuiltin<CViewState>("NSView", NSResponderClass(), viewMethods);
    return cls;
}

Class NSControlClass()
{
    static Class cls = MakeBuiltin<CControlState>("NSControl", NSViewClass(), controlMethods);
    return cls;
}

Class NSTrackingAreaClass()
{
    static Class cls = MakeBuiltin<CTrackingAreaState>("NSTrackingArea", NSObjectClass(), trackingMethods);
    return cls;
}

bool NSPointInRect(NSPoint p, NSRect r)
{
    // Half-open: the left and bottom edges are inside, the right and top outside. Example: (10, 5)
    // is outside (0, 0, 10, 10).
    return p.x >= r.origin.x && p.y >= r.origin.y && p.x < r.origin.x + r.size.width &&
           p.y < r.origin.y + r.size.height;
}

NSRect NSUnionRect(NSRect a, NSRect b)
{
    // A rectangle with zero or negative width or height adds nothing, so the union of two empty
    // rectangles is the second.
    if (a.size.width <= 0 || a.size.height <= 0)
        return b;
    if (b.size.width <= 0 || b.size.height <= 0)
        return a;
    const float left = std::min(a.origin.x, b.origin.x);
    const float bottom = std::min(a.origin.y, b.origin.y);
    const float right = std::max(a.origin.x + a.size.width, b.origin.x + b.size.width);
    const float top = std::max(a.origin.y + a.size.height, b.origin.y + b.size.height);
    return NSMakeRect(left, bottom, right - left, top - bottom);
}

bool NSEqualRects(NSRect a, NSRect b)
{
    // Exact float comparison of all four values, with no tolerance.
    return a.origin.x == b.origin.x && a.origin.y == b.origin.y && a.size.width == b.size.width &&
           a.size.height == b.size.height;
}
