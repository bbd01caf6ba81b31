/*
 * Builds the Cocoa side of native widgets. Each view is given a run-time subclass of its Cocoa
 * class whose event, responder, hit-test, visibility, enable and dealloc methods are the C
 * functions below; they look up the widget from the view and call its virtual handlers, which by
 * default pass the message on to the recorded superclass. A separate NSObject-based tracker class
 * gets the tracking area's mouse messages and finds the widget through a pointer instance
 * variable. Handlers may delete the widget, so the functions keep the view retained and check the
 * weak life token before touching the widget again. RegisterNativeObservers does nothing until a
 * view has been set.
 */
#include "Quarn/GUI/OSX/WidgetBase.h"

#include <atomic>
#include <memory>
#include <string>

#include "Quarn/GUI/OSX/AutoreleasePool.h"
#include "Quarn/GUI/OSX/OSXGUIUtils.h"
#include "Quarn/GUI/OSX/OSXNative.h"
#include "Quarn/GUI/OSX/RuntimeClassRegistry.h"
#include "Quarn/System/TimerTick.h"

namespace Quarn {
namespace GUI {

namespace {

// The constructor stores `this` in this tracker ivar and the destructor clears it, so a tracker
// message that arrives after the widget is gone reads null and is ignored.
const char* const trackerMember = "m_GUIWidgetBaseDataMember";
const NSUInteger trackingOptions = 0x643;

// The runtime calls through the IMP with the type encoding given to class_addMethod, so that
// encoding must match the function's real signature.
template <class F>
IMP Imp(F function)
{
    return reinterpret_cast<IMP>(function);
}

CWidgetBase* W(id self)
{
    return OSXNative::GetWidgetBase(self);
}

// Keeps the view alive for the length of one of its methods: the widget may take it out of its
// window (or be deleted) while handling the message.
class CViewHold
{
public:
    // Retains on construction and releases on scope exit, so the view outlives the handler call
    // even if the widget lets go of it.
    explicit CViewHold(id view) : view(objc_retain(view)) {}
    ~CViewHold() { objc_release(view); }

private:
    id view;
};

// Serves every mouse, key and scroll selector of the run-time class. Observers are notified only
// if the widget survived OnNativeEvent. Running out of memory inside the handler drops this one
// event instead of failing the Cocoa call.
void EventDispatch(id self, SEL cmd, id argument)
{
    CWidgetBase* w = W(self);
    if (w == nullptr)
        return;
    CViewHold hold(self);
    Private::COSXNativeNSEvent event(self, cmd, argument);
    // A message whose argument gives no NSEvent is ignored.
    if (event.GetNSEvent() == nullptr)
        return;
    std::weak_ptr<int> alive = w->GetLifeToken();
    static std::atomic<bool> said(false);
    System::RunWithinMemory(
        [&] {
            w->OnNativeEvent(event);
            if (!alive.expired())
                w->PublishNativeEvent(event);
        },
        said, "Out of memory: an input event was dropped.");
}

// With no widget the view returns nil and takes no hit. Otherwise the answer is whatever the event
// holds after OnHitTest, by default the superclass's hitTest: result.
id HitTestMethod(id self, SEL cmd, NSPoint point)
{
    CWidgetBase* w = W(self);
    if (w == nullptr)
        return nullptr;
    Private::COSXNativeHitTestEvent event(self, cmd, point);
    w->OnHitTest(event);
    return event.GetResult();
}

BOOL AcceptsFirstResponder(id self, SEL cmd)
{
    CWidgetBase* w = W(self);
    if (w == nullptr)
        return NO;
    Private::COSXNativeBoolReturnEvent event(self, cmd);
    w->OnAcceptsFirstResponder(event);
    return event.GetResult();
}

// The focus flag changes only if Cocoa is told YES and the handler did not delete the widget. A
// view without a widget accepts the change.
BOOL BecomeFirstResponder(id self, SEL cmd)
{
    CWidgetBase* w = W(self);
    if (w == nullptr)
        return YES;
    CViewHold hold(self);
    Private::COSXNativeBoolReturnEvent event(self, cmd);
    std::weak_ptr<int> alive = w->GetLifeToken();
    w->OnBecomeFirstResponder(event);
    if (!alive.expired() && event.GetResult())
        w->SetFocusFlag(true);
    return event.GetResult();
}

BOOL ResignFirstResponder(id self, SEL cmd)
{
    CWidgetBase* w = W(self);
    if (w == nullptr)
        return YES;
    CViewHold hold(self);
    Private::COSXNativeBoolReturnEvent event(self, cmd);
    std::weak_ptr<int> alive = w->GetLifeToken();
    w->OnResignFirstResponder(event);
    if (!alive.expired() && event.GetResult())
        w->SetFocusFlag(false);
    return event.GetResult();
}

// Answers from the widget's canTakeFocus flag instead of asking the superclass. A view without a
// widget answers YES.
BOOL CanBecomeKeyView(id self, SEL)
{
    CWidgetBase* w = W(self);
    return w == nullptr ? YES : (w->CanTakeFocusFlag() ? YES : NO);
}

// When a widget owns the view, OnNativeDealloc must chain to the superclass dealloc itself.
// Otherwise this function chains directly.
void Dealloc(id self, SEL cmd)
{
    Private::COSXNativeEvent event(self, cmd);
    if (CWidgetBase* w = W(self))
    {
        w->OnNativeDealloc(event);
        return;
    }
    // object_getClass gives the run-time subclass, so its superclass is the view's original Cocoa
    // class.
    objc_super super{self, class_getSuperclass(object_getClass(self))};
    objc_msgSendSuper(&super, cmd);
}

// Target of the NSViewFrameDidChangeNotification that RegisterNativeObservers subscribes under the
// selector "CWidgetBase_OnFrameChanged:".
void FrameChanged(id self, SEL, id)
{
    static std::atomic<bool> said(false);
    if (CWidgetBase* w = W(self))
        System::RunWithinMemory([w] { w->HandleFrameChanged(); }, said,
                                "Out of memory: a view's new size was not laid out.");
}

void VisibilityChanged(id self, SEL)
{
    if (CWidgetBase* w = W(self))
        w->SetVisibleFromView(self);
}

// The superclass's setEnabled: runs first so the view already shows the new state when OnEnable
// and enabledChanged run.
void SetEnabledMethod(id self, SEL cmd, BOOL flag)
{
    CWidgetBase* w = W(self);
    if (w == nullptr)
        return;
    Private::COSXNativeBoolEvent event(self, cmd, flag);
    w->DefaultProcessing(event);
    w->OnEnable(event);
    w->SetEnabledFromView(flag != NO);
}

// The argument is ignored: any call sets the flag, and only ForgetView clears it.
void SetShouldNotMove(id self, SEL, BOOL)
{
    if (CWidgetBase* w = W(self))
        w->SetShouldNotMoveWhileResize();
}

BOOL ShouldNotMove(id self, SEL)
{
    CWidgetBase* w = W(self);
    return w == nullptr || w->ShouldNotMoveWhileResize() ? YES : NO;
}

// Here self is the tracker object, not the view. The widget comes from the ivar, and the event is
// built against the widget's view so handlers see the view as its sender.
void TrackerMethod(id self, SEL cmd, id nsEvent)
{
    void* value = nullptr;
    object_getInstanceVariable(self, trackerMember, &value);
    CWidgetBase* w = static_cast<CWidgetBase*>(value);
    if (w == nullptr)
        return;
    id view = static_cast<id>(w->GetNativeHandle());
    CViewHold hold(view);
    Private::COSXNativeNSEvent event(view, cmd, nsEvent);
    static std::atomic<bool> said(false);
    System::RunWithinMemory([&] { w->HandleTrackingEvent(event); }, said,
                            "Out of memory: a mouse movement was dropped.");
}

// GetOrMakeClass makes the class once under its name; every widget's tracker object is an instance
// of it, with one pointer ivar.
Class TrackerClass()
{
    static const OSXNative::CMethodDescription methods[] = {
        {"mouseMoved:", Imp(TrackerMethod), "v@:@"},
        {"mouseEntered:", Imp(TrackerMethod), "v@:@"},
        {"mouseExited:", Imp(TrackerMethod), "v@:@"},
        {"cursorUpdate:", Imp(TrackerMethod), "v@:@"},
    };
    static const OSXNative::CIvarDescription ivars[] = {{trackerMember, "^v"}};
    std::unique_ptr<char[]> name(OSXNative::MakeClassName("CWidgetBase_ObjCAreaTrackerClass"));
    return OSXNative::GetOrMakeClass(name.get(), "NSObject", methods, 4, ivars, 1);
}

}  // namespace

// The tracker object is made here and lives until the destructor. `life` is the shared token whose
// weak copies tell callers whether the widget still exists.
CWidgetBase::CWidgetBase()
    : superclass(nullptr), timerProvider(CFRunLoopGetCurrent()), threadInvoker(nullptr), trackingArea(nullptr),
      trackingOwner(nullptr), hasFocus(false), observersRegistered(false), canTakeFocus(false),
      shouldNotMoveWhileResize(false), displayPending(false), deferredDisplay(false),
      displayCommand(this, &CWidgetBase::DisplayIfNeeded), life(std::make_shared<int>(0))
{
    NSApplicationLoad();
    trackingOwner = objc_alloc_init(TrackerClass());
    // If storing the pointer throws, the tracker is released here, because no destructor runs for
    // a half-built object.
    try
    {
        object_setInstanceVariable(trackingOwner, trackerMember, this);
    }
    catch (...)
    {
        // No destructor runs for a widget that was never made.
        objc_release(trackingOwner);
        throw;
    }
}

// The token is reset first so any weak copy held further up the stack sees the widget as gone. The
// view's widget pointer is cleared so later messages find no widget and fall back to defaults.
CWidgetBase::~CWidgetBase()
{
    life.reset();
    if (nativeView != nullptr)
    {
        OSXNative::SetWidgetBaseMember(nativeView, nullptr);
        UnregisterNativeObservers();
        OSXNative::RemoveFromParent(nativeView);
        nativeView = nullptr;
    }
    objc_release(trackingArea);
    trackingArea = nullptr;
    // Cleared before release so a tracker still held elsewhere stops reaching this widget.
    object_setInstanceVariable(trackingOwner, trackerMember, nullptr);
    objc_release(trackingOwner);
}

// Clamps to [0, 1]: 1.5 becomes 1.0 and -0.2 becomes 0.0. NaN fails `>= 0` and also becomes 0.0.
void CWidgetBase::SetOpacity(float value)
{
    if (value > 1.0f)
        value = 1.0f;
    if (!(value >= 0.0f))
        value = 0.0f;
    ObjCSend(static_cast<id>(nativeView), "setAlphaValue:", value);
    CWidgetRoot::SetOpacity(value);
}

// With deferred display, at most one displayCommand is posted until DisplayIfNeeded clears
// displayPending. If Post returns false the flag stays false and the next invalidation tries
// again.
void CWidgetBase::Invalidate()
{
    if (nativeView == nullptr)
        return;
    OSXNative::InvalidateView(nativeView);
    if (!displayPending && deferredDisplay)
        displayPending = threadInvoker.Post(&displayCommand, false);
}

void CWidgetBase::InvalidateRectangle(const Core::C2DRectangle& rectangle)
{
    if (nativeView == nullptr)
        return;
    OSXNative::InvalidateViewRectangle(nativeView, rectangle);
    if (!displayPending && deferredDisplay)
        displayPending = threadInvoker.Post(&displayCommand, false);
}

// The flag is cleared before displaying, so an invalidation made during the display posts a new
// command.
void CWidgetBase::DisplayIfNeeded()
{
    displayPending = false;
    ObjCSend(static_cast<id>(nativeView), "displayIfNeeded");
}

bool CWidgetBase::CanTakeFocus()
{
    return ObjCSend<BOOL>(static_cast<id>(nativeView), "canBecomeKeyView") != NO;
}

// The superclass is recorded even when null, which turns DefaultProcessing off. For example, name
// "X" on NSButton gives the prefixed "X" + "_NSButton". A class already registered under that name
// is reused, and a failed registration yields null.
Class CWidgetBase::GetOrCreateNativeClass(Class cls, const char* name)
{
    superclass = cls;
    if (cls == nullptr)
        return nullptr;
    std::unique_ptr<char[]> prefixed(OSXNative::MakeClassName(name));
    const std::string fullName = std::string(prefixed.get()) + "_" + class_getName(cls);
    if (Class existing = objc_getClass(fullName.c_str()))
        return existing;
    OSXNative::CClassBuild build;
    Class created = CreateNativeClass(cls, fullName.c_str());
    return OSXNative::RegisterClass(created) ? created : nullptr;
}

// A fresh subclass is made, so each class_addMethod overrides the inherited method. A null from
// AllocateClassPair is passed on. Derived widgets may override this to add more methods.
Class CWidgetBase::CreateNativeClass(Class cls, const char* className)
{
    Class created = OSXNative::AllocateClassPair(cls, className);
    if (created == nullptr)
        return nullptr;
    static const char* const eventSelectors[] = {
        "mouseDown:", "mouseDragged:", "mouseUp:", "rightMouseDown:", "rightMouseDragged:", "rightMouseUp:",
        "otherMouseDown:", "otherMouseDragged:", "otherMouseUp:", "keyDown:", "keyUp:", "flagsChanged:",
        "scrollWheel:"};
    for (const char* selector : eventSelectors)
        class_addMethod(created, sel_registerName(selector), Imp(EventDispatch), "v@:@");
    class_addMethod(created, sel_registerName("hitTest:"), Imp(HitTestMethod), "@@:{_NSPoint=ff}");
    class_addMethod(created, sel_registerName("acceptsFirstResponder"), Imp(AcceptsFirstResponder), "c@:");
    class_addMethod(created, sel_registerName("becomeFirstResponder"), Imp(BecomeFirstResponder), "c@:");
    class_addMethod(created, sel_registerName("resignFirstResponder"), Imp(ResignFirstResponder), "c@:");
    class_addMethod(created, sel_registerName("canBecomeKeyView"), Imp(CanBecomeKeyView), "c@:");
    class_addMethod(created, sel_registerName("dealloc"), Imp(Dealloc), "v@:");
    // This selector must match the one RegisterNativeObservers gives the notification center.
    class_addMethod(created, sel_registerName("CWidgetBase_OnFrameChanged:"), Imp(FrameChanged), "v@:@");
    class_addMethod(created, sel_registerName("viewDidHide"), Imp(VisibilityChanged), "v@:");
    class_addMethod(created, sel_registerName("viewDidUnhide"), Imp(VisibilityChanged), "v@:");
    class_addMethod(created, sel_registerName("setEnabled:"), Imp(SetEnabledMethod), "v@:c");
    class_addMethod(created, sel_registerName("zltExtSetShouldNotMoveWhileResize:"), Imp(SetShouldNotMove), "v@:B");
    class_addMethod(created, sel_registerName("zltExtShouldNotMoveWhileResize"), Imp(ShouldNotMove), "c@:");
    return created;
}

// Subscribes the view to its own frame notifications. It then releases any tracking area held
// before and adds a new one over the current bounds, owned by trackingOwner rather than the view,
// so mouse messages reach TrackerMethod.
void CWidgetBase::RegisterNativeObservers()
{
    id view = static_cast<id>(nativeView);
    if (view == nullptr)
        return;
    // Marked first: a registration that runs out of memory half-way is undone whole.
    observersRegistered = true;
    ObjCSend(NSNotificationCenter_defaultCenter(), "addObserver:selector:name:object:", view,
             sel_registerName("CWidgetBase_OnFrameChanged:"), NSViewFrameDidChangeNotification(), view);
    ObjCSend(view, "setPostsFrameChangedNotifications:", YES);
    objc_release(trackingArea);
    trackingArea = nullptr;
    const NSRect bounds = ObjCSend<NSRect>(view, "bounds");
    id area = objc_alloc(NSTrackingAreaClass());
    // If init throws, the allocated object is released here. trackingArea is still null at this
    // point, so the widget keeps nothing half-made.
    try
    {
        area = ObjCSend<id>(area, "initWithRect:options:owner:userInfo:", bounds, trackingOptions, trackingOwner,
                            static_cast<id>(nullptr));
    }
    catch (...)
    {
        objc_release(area);
        throw;
    }
    trackingArea = area;
    ObjCSend(view, "addTrackingArea:", trackingArea);
}

// The view is detached only if it was registered. The area is always released and the flag reset,
// so a second call finds nothing to undo.
void CWidgetBase::UnregisterNativeObservers()
{
    id view = static_cast<id>(nativeView);
    if (observersRegistered && view != nullptr)
    {
        ObjCSend(NSNotificationCenter_defaultCenter(), "removeObserver:", view);
        ObjCSend(view, "removeTrackingArea:", trackingArea);
    }
    objc_release(trackingArea);
    trackingArea = nullptr;
    observersRegistered = false;
}

// Clearing the superclass makes DefaultProcessing a no-op once the view is gone.
void CWidgetBase::ForgetView()
{
    nativeView = nullptr;
    superclass = nullptr;
    shouldNotMoveWhileResize = false;
}

// Steps run in this order: destroyed watchers, OnNativeClose, unregister, publish, forget, then
// the superclass dealloc. The superclass is captured in cls before any callback, because
// ForgetView or deleting the widget would lose it. Each step checks the token, and dealloc still
// chains if the widget was deleted.
void CWidgetBase::OnNativeDealloc(Private::COSXNativeEvent& event)
{
    std::weak_ptr<int> alive = life;
    Class cls = superclass;
    // What watchers do when the view goes (a viewer measuring its text again, say) is theirs: one
    // that runs out of memory is dropped, and the view is freed all the same.
    static std::atomic<bool> said(false);
    const char* const dropped = "Out of memory: a view's closing was not told to all that watched it.";
    System::RunWithinMemory([this] { destroyed.Notify(); }, said, dropped);
    if (alive.expired())
    {
        event.CallDefault(cls);
        return;
    }
    System::RunWithinMemory([&] { OnNativeClose(event); }, said, dropped);
    if (!alive.expired())
    {
        UnregisterNativeObservers();
        System::RunWithinMemory([&] { nativeEvents.Notify(event); }, said, dropped);
    }
    if (!alive.expired())
        ForgetView();
    // The superclass's dealloc frees the view: nothing of it may be used afterwards.
    event.CallDefault(cls);
}

// Does nothing without both a view and a superclass, as after ForgetView.
void CWidgetBase::DefaultProcessing(INativeEvent& event)
{
    if (nativeView != nullptr && superclass != nullptr)
        event.CallDefault(superclass);
}

void CWidgetBase::OnNativeEvent(Private::COSXNativeNSEvent& event)
{
    DefaultProcessing(event);
}

void CWidgetBase::OnMouseTracking(Private::COSXNativeNSEvent&) {}

// The invoker's posted commands are cancelled, so a pending display never runs, and its flag is
// reset to match.
void CWidgetBase::OnNativeClose(Private::COSXNativeEvent&)
{
    threadInvoker.SetThread(nullptr);
    threadInvoker.CancelAll();
    displayPending = false;
}

void CWidgetBase::OnFrameChanged() {}

void CWidgetBase::OnHitTest(Private::COSXNativeHitTestEvent& event)
{
    DefaultProcessing(event);
}

void CWidgetBase::OnAcceptsFirstResponder(Private::COSXNativeBoolReturnEvent& event)
{
    DefaultProcessing(event);
}

void CWidgetBase::OnBecomeFirstResponder(Private::COSXNativeBoolReturnEvent& event)
{
    DefaultProcessing(event);
}

void CWidgetBase::OnResignFirstResponder(Private::COSXNativeBoolReturnEvent& event)
{
    DefaultProcessing(event);
}

void CWidgetBase::OnEnable(Private::COSXNativeBoolEvent&) {}

// The view is retained across RemoveFromParent, which may drop the last other reference. The order
// of steps follows OnNativeDealloc. The view's widget pointer is then cleared, so a view that
// lives on dispatches nowhere.
void CWidgetBase::Destroy()
{
    id view = static_cast<id>(nativeView);
    if (view == nullptr)
        return;
    std::weak_ptr<int> alive = life;
    objc_retain(view);
    OSXNative::RemoveFromParent(view);
    // Still held by someone else: the view lives on without its widget. What watchers do as it
    // goes is theirs, and what runs out of memory there is dropped: the widget lets go of its
    // view all the same.
    static std::atomic<bool> said(false);
    const char* const dropped = "Out of memory: a view's closing was not told to all that watched it.";
    System::RunWithinMemory([this] { destroyed.Notify(); }, said, dropped);
    if (alive.expired())
    {
        objc_release(view);
        return;
    }
    // There is no Cocoa message behind this close, so the event has a null receiver and selector.
    Private::COSXNativeEvent none(nullptr, nullptr);
    System::RunWithinMemory([&] { OnNativeClose(none); }, said, dropped);
    if (!alive.expired())
    {
        OSXNative::SetWidgetBaseMember(view, nullptr);
        UnregisterNativeObservers();
        ForgetView();
    }
    objc_release(view);
}

void CWidgetBase::PublishNativeEvent(IEvent& event)
{
    nativeEvents.Notify(event);
}

// For moved or entered events, the view must be the topmost hit under the pointer. If another view
// covers it, a move while mouseOver is set goes to OnMouseTracking and clears mouseOver, and
// nothing else happens. Otherwise the cursor is set for moved or entered events, and the event
// goes to OnMouseTracking and then to observers.
void CWidgetBase::HandleTrackingEvent(Private::COSXNativeNSEvent& event)
{
    id e = event.GetNSEvent();
    id view = static_cast<id>(nativeView);
    if (view == nullptr)
        return;
    const NSUInteger type = ObjCSend<NSUInteger>(e, "type");
    if (e != nullptr && (type == NSMouseMoved || type == NSMouseEntered))
    {
        id root = view;
        while (id up = ObjCSend<id>(root, "superview"))
            root = up;
        // The outermost view sits at the window's base origin: the location is already in the
        // coordinates its hit test takes.
        const NSPoint p = ObjCSend<NSPoint>(e, "locationInWindow");
        if (ObjCSend<id>(root, "hitTest:", p) != view)
        {
            if (type == NSMouseMoved && IsMouseOver())
            {
                std::weak_ptr<int> alive = life;
                OnMouseTracking(event);
                if (!alive.expired() && mouseOver)
                {
                    mouseOver = false;
                    mouseOverChanged.Notify();
                }
            }
            return;
        }
    }
    if (e == nullptr)
        return;
    if (type == NSMouseMoved || type == NSMouseEntered)
        OSXNative::SetCursor(cursor != nullptr ? cursor->GetNativeCursor() : NSCursor_arrowCursor());
    std::weak_ptr<int> alive = life;
    OnMouseTracking(event);
    if (!alive.expired())
        nativeEvents.Notify(event);
}

// Non-flipped views measure y from the bottom, so subviews are shifted by the height change to
// keep their distance from the top. For example, height 100 to 120 gives d = 119 - 99 = 20, and
// each subview's y rises by 20. Heights 0 and 1 both count as 0. `changed` is taken before
// lastSize is updated.
void CWidgetBase::HandleFrameChanged()
{
    id view = static_cast<id>(nativeView);
    const Core::C2DSize n = GetSize();
    const bool changed = !(n == lastSize);
    const int d = std::max(n.height - 1, 0) - std::max(lastSize.height - 1, 0);
    if (d != 0 && view != nullptr && !ObjCSend<BOOL>(view, "isFlipped"))
    {
        id subviews = ObjCSend<id>(view, "subviews");
        const NSUInteger count = ObjCSend<NSUInteger>(subviews, "count");
        for (NSUInteger i = 0; i < count; ++i)
        {
            id subview = ObjCSend<id>(subviews, "objectAtIndex:", i);
            const NSRect frame = ObjCSend<NSRect>(subview, "frame");
            ObjCSend(subview, "setFrameOrigin:", NSMakePoint(frame.origin.x, frame.origin.y + d));
        }
    }
    // Updated before the callbacks, so a nested frame change is measured from the new size.
    lastSize = GetSize();
    std::weak_ptr<int> alive = life;
    OnFrameChanged();
    if (alive.expired())
        return;
    if (changed)
        sizeChanged.Notify();
    if (alive.expired())
        return;
    Private::CDummyEvent dummy;
    nativeEvents.Notify(dummy);
}

// Observers hear only real changes.
void CWidgetBase::SetFocusFlag(bool focus)
{
    if (hasFocus == focus)
        return;
    hasFocus = focus;
    focusChanged.Notify();
}

// Reads isHidden from the view rather than trusting which message arrived.
void CWidgetBase::SetVisibleFromView(id view)
{
    // The view may tell before the widget has taken it (while it is being made).
    const bool shown = !ObjCSend<BOOL>(view, "isHidden");
    if (shown == visible)
        return;
    visible = shown;
    visibleChanged.Notify();
}

// Notifies only when the value actually changes.
void CWidgetBase::SetEnabledFromView(bool value)
{
    if (value == enabled)
        return;
    enabled = value;
    enabledChanged.Notify();
}

}  // namespace GUI
}  // namespace Quarn
