/*
 * Builds a run-time subclass of a native window class whose key, cancel, key-status,
 * first-responder, resize, will-close and dealloc methods find the attached CWindowBase and hand
 * the message to it, or to the superclass when none is attached. The C++ object lets go of its
 * native window in one of three ways: its destructor, a will-close notification (HandleWillClose,
 * then DetachClosed), or the window's dealloc (OnNativeDestroy). Each clears the back pointer and
 * the notification observers before any listener hears of the close. The shared life token lets a
 * handler see, through an expired weak_ptr, that a listener deleted this object during the call.
 */
#include "Quarn/GUI/OSX/WindowBase.h"

#include <atomic>
#include <new>

#include "Quarn/GUI/OSX/AutoreleasePool.h"
#include "Quarn/GUI/OSX/OSXMouseEvent.h"
#include "Quarn/GUI/OSX/OSXNative.h"
#include "Quarn/GUI/OSX/RuntimeClassRegistry.h"
#include "Quarn/GUI/OSX/WidgetAdapter.h"
#include "Quarn/System/TimerTick.h"

namespace Quarn {
namespace GUI {

namespace {

template <class F>
IMP Imp(F function)
{
    // The runtime calls the IMP with the signature given by each type encoding in CreateObjCClass,
    // so the two must agree.
    return reinterpret_cast<IMP>(function);
}

// Null once the back pointer is cleared (destructor, DetachClosed, OnNativeDestroy), so late
// messages go to the superclass.
CWindowBase* W(id self)
{
    return OSXNative::GetWindowBase(self);
}

// The superclass of the object's own class, which for a run-time class is the class it was made
// from.
objc_super Super(id self)
{
    return objc_super{self, class_getSuperclass(object_getClass(self))};
}

// Keeps the window alive for the length of one of its methods: the handler may close it.
class CWindowHold
{
public:
    explicit CWindowHold(id window) : window(objc_retain(window)) {}
    ~CWindowHold() { objc_release(window); }

private:
    id window;
};

void KeyDownMethod(id self, SEL cmd, id argument)
{
    // With no framework window attached, the key goes to the superclass so the native window still
    // handles it.
    CWindowBase* w = W(self);
    if (w == nullptr)
    {
        objc_super super = Super(self);
        objc_msgSendSuper(&super, cmd, argument);
        return;
    }
    CWindowHold hold(self);
    Private::COSXNativeNSEvent event(self, cmd, argument);
    static std::atomic<bool> said(false);
    System::RunWithinMemory([&] { w->OnNativeNSEvent(event); }, said, "Out of memory: a key was dropped.");
}

void CancelOperationMethod(id self, SEL cmd, id sender)
{
    CWindowBase* w = W(self);
    if (w == nullptr)
    {
        objc_super super = Super(self);
        // The superclass need not implement cancelOperation:, so it is asked first rather than
        // sent an unknown selector.
        if (class_respondsToSelector(super.super_class, cmd))
            objc_msgSendSuper<void, id>(&super, cmd, sender);
        return;
    }
    CWindowHold hold(self);
    w->OnCancelOperation();
}

// The handler sets the event's result; default processing lets the superclass answer through
// CallDefault.
BOOL BoolMethod(id self, SEL cmd, void (CWindowBase::*handler)(INativeEvent&))
{
    CWindowBase* w = W(self);
    if (w == nullptr)
    {
        objc_super super = Super(self);
        return objc_msgSendSuper<BOOL>(&super, cmd);
    }
    Private::COSXNativeBoolReturnEvent event(self, cmd);
    (w->*handler)(event);
    return event.GetResult();
}

BOOL AcceptsFirstResponderMethod(id self, SEL cmd)
{
    return BoolMethod(self, cmd, &CWindowBase::OnAcceptsFirstResponder);
}

BOOL CanBecomeKeyWindowMethod(id self, SEL cmd)
{
    return BoolMethod(self, cmd, &CWindowBase::OnCanBecomeKeyWindow);
}

void KeyStatusMethod(id self, SEL cmd)
{
    // The superclass runs first, so the native key status has changed before the watchers hear of
    // it.
    objc_super super = Super(self);
    objc_msgSendSuper(&super, cmd);
    // A window that loses the keyboard as it closes must close whatever its watchers do.
    static std::atomic<bool> said(false);
    if (CWindowBase* w = W(self))
        System::RunWithinMemory([w] { w->HandleKeyStatus(); }, said,
                                "Out of memory: a window's change of keyboard focus was not told to all that watched it.");
}

void WillCloseMethod(id self, SEL, id)
{
    if (CWindowBase* w = W(self))
        w->HandleWillClose();
    // Runs even after detaching, so a closed child window is taken off its parent.
    if (id parent = ObjCSend<id>(self, "parentWindow"))
        ObjCSend(parent, "removeChildWindow:", self);
}

void DeallocMethod(id self, SEL cmd)
{
    Private::COSXNativeEvent event(self, cmd);
    if (CWindowBase* w = W(self))
    {
        // OnNativeDestroy runs the superclass's dealloc itself, so returning here keeps dealloc
        // from running twice.
        w->OnNativeDestroy(event);
        return;
    }
    objc_super super = Super(self);
    objc_msgSendSuper(&super, cmd);
}

void ResizedMethod(id self, SEL, id)
{
    static std::atomic<bool> said(false);
    if (CWindowBase* w = W(self))
        System::RunWithinMemory([w] { w->HandleResized(); }, said,
                                "Out of memory: a window's new size was not laid out.");
}

}  // namespace

// The timers bind to the calling thread's run loop and the invoker to the calling thread.
CWindowBase::CWindowBase()
    : superclass(nullptr), timers(CFRunLoopGetCurrent()), invoker(NSThread_currentThread()),
      life(std::make_shared<int>(0))
{
    NSApplicationLoad();
}

CWindowBase::~CWindowBase()
{
    // The back pointer is cleared before the close, so the methods and notifications the close
    // triggers go to the superclass and never reach this object as it is destroyed.
    life.reset();
    if (nativeWindow != nullptr)
    {
        void* window = nativeWindow;
        OSXNative::SetWindowBaseMember(window, nullptr);
        UnregisterNotifications();
        nativeWindow = nullptr;
        OSXNative::CloseWindow(window);
    }
}

Class CWindowBase::CreateObjCClass(Class cls, const char* name)
{
    Class created = OSXNative::AllocateClassPair(cls, name);
    // A class that cannot be allocated ends creation with no methods added.
    if (created == nullptr)
        return nullptr;
    class_addMethod(created, sel_registerName("keyDown:"), Imp(KeyDownMethod), "v@:@");
    class_addMethod(created, sel_registerName("cancelOperation:"), Imp(CancelOperationMethod), "v@:@");
    class_addMethod(created, sel_registerName("acceptsFirstResponder"), Imp(AcceptsFirstResponderMethod), "c@:");
    class_addMethod(created, sel_registerName("canBecomeKeyWindow"), Imp(CanBecomeKeyWindowMethod), "c@:");
    // Becoming and resigning key share one handler; it only reports focusChanged.
    class_addMethod(created, sel_registerName("becomeKeyWindow"), Imp(KeyStatusMethod), "v@:");
    class_addMethod(created, sel_registerName("resignKeyWindow"), Imp(KeyStatusMethod), "v@:");
    // This private selector and CWindowBase_OnResized: are the notification targets that
    // RegisterNotifications subscribes to.
    class_addMethod(created, sel_registerName("CWindowBase_OnWillClose:"), Imp(WillCloseMethod), "v@:@");
    class_addMethod(created, sel_registerName("dealloc"), Imp(DeallocMethod), "v@:");
    class_addMethod(created, sel_registerName("CWindowBase_OnResized:"), Imp(ResizedMethod), "v@:@");
    return created;
}

IWidget* CWindowBase::GetContent()
{
    // Before a native window exists, the stored content is returned; after that, the widget of the
    // native content view.
    if (nativeWindow == nullptr)
        return content.Get();
    return OSXNative::WidgetFromNativeView(ObjCSend<id>(static_cast<id>(nativeWindow), "contentView"));
}

void CWindowBase::SetContent(IWidget& widget, bool owned)
{
    // The old content stops being watched before it is replaced, and the new one is watched only
    // after it is set.
    ListenToContent(content.Get(), false);
    content.Set(&widget, owned);
    id window = static_cast<id>(nativeWindow);
    id view = static_cast<id>(widget.GetNativeHandle());
    if (window != nullptr && view != nullptr)
    {
        // The view's size is read before it becomes the content view, and the window is then sized
        // to fit it.
        const NSSize viewSize = ObjCSend<NSRect>(view, "frame").size;
        ObjCSend(window, "setContentView:", view);
        ObjCSend(window, "setContentSize:", viewSize);
    }
    ListenToContent(&widget, true);
}

void CWindowBase::Destroy()
{
    id window = static_cast<id>(nativeWindow);
    if (window == nullptr)
        return;
    std::weak_ptr<int> alive = life;
    // The close may run listeners that delete this object or drop the last reference to the
    // window, so both are guarded around it.
    objc_retain(window);
    // The will-close notification lets the window go (DetachClosed); a window that sends none
    // is let go here.
    OSXNative::CloseWindow(window);
    // If will-close already detached the window, or a listener deleted this object, nothing more
    // is done here.
    if (!alive.expired() && nativeWindow == window)
        DetachClosed();
    objc_release(window);
}

void CWindowBase::DetachClosed()
{
    // Let go of the window before anyone hears of it: a listener may delete this object, whose
    // destructor must not close the window a second time.
    OSXNative::SetWindowBaseMember(nativeWindow, nullptr);
    UnregisterNotifications();
    nativeWindow = nullptr;
    // With no superclass, DefaultProcessing does nothing for a detached window.
    superclass = nullptr;
    NotifyClosed(nullptr);
}

void CWindowBase::NotifyClosed(INativeEvent* event)
{
    // A close goes on whatever its listeners do: what runs out of memory there is dropped, said
    // once, and the window is let go all the same.
    static std::atomic<bool> said(false);
    const char* const dropped = "Out of memory: a window's closing was not told to all that watched it.";
    std::weak_ptr<int> alive = life;
    System::RunWithinMemory([this] { destroyed.Notify(); }, said, dropped);
    if (alive.expired())
        return;
    // A placeholder event for OnNativeClose when the close came without a native event.
    Private::COSXNativeEvent none(nullptr, nullptr);
    System::RunWithinMemory([&] { OnNativeClose(event != nullptr ? *event : none); }, said, dropped);
    if (event == nullptr || alive.expired())
        return;
    // Only a native event that is also an IEvent goes to the native-event listeners.
    if (IEvent* published = dynamic_cast<IEvent*>(event))
        System::RunWithinMemory([&] { nativeEvents.Notify(*published); }, said, dropped);
}

void CWindowBase::RegisterNotifications()
{
    id center = NSNotificationCenter_defaultCenter();
    id window = static_cast<id>(nativeWindow);
    // The window is both the observer and the object, so it hears only its own notifications.
    ObjCSend(center, "addObserver:selector:name:object:", window, sel_registerName("CWindowBase_OnResized:"),
             NSWindowDidResizeNotification(), window);
    ObjCSend(center, "addObserver:selector:name:object:", window, sel_registerName("CWindowBase_OnWillClose:"),
             NSWindowWillCloseNotification(), window);
}

void CWindowBase::UnregisterNotifications()
{
    id center = NSNotificationCenter_defaultCenter();
    id window = static_cast<id>(nativeWindow);
    // No native window means nothing was registered.
    if (window == nullptr)
        return;
    // A name that cannot be made now was never made, so nothing was registered under it: its
    // removal is skipped, as a window's end cannot fail.
    for (id (*name)() : {&NSWindowDidResizeNotification, &NSWindowWillCloseNotification})
    {
        try
        {
            ObjCSend(center, "removeObserver:name:object:", window, name(), window);
        }
        catch (const std::bad_alloc&)
        {
        }
    }
}

void CWindowBase::OnNativeDestroy(INativeEvent& event)
{
    // Kept before it is cleared, because the superclass's dealloc must run after the members are
    // reset.
    Class cls = superclass;
    // Forgotten first: the window is going whatever the listeners do.
    UnregisterNotifications();
    OSXNative::SetWindowBaseMember(nativeWindow, nullptr);
    nativeWindow = nullptr;
    superclass = nullptr;
    NotifyClosed(&event);
    // The superclass's dealloc frees the window.
    event.CallDefault(cls);
}

void CWindowBase::OnNativeNSEvent(INativeEvent& event)
{
    // Only messages carrying an NSEvent reach OnKeyDown.
    if (event.GetNSEvent() != nullptr)
        OnKeyDown(event);
}

void CWindowBase::DefaultProcessing(INativeEvent& event)
{
    // After detaching, the default processing is skipped.
    if (nativeWindow != nullptr && superclass != nullptr)
        event.CallDefault(superclass);
}

void CWindowBase::OnNativeClose(INativeEvent&)
{
    // Once the window closes, the invoker is freed from its thread and its pending calls are
    // cancelled.
    invoker.SetThread(nullptr);
    invoker.CancelAll();
}

void CWindowBase::OnKeyDown(INativeEvent& event)
{
    DefaultProcessing(event);
}

void CWindowBase::OnResized() {}

void CWindowBase::OnCancelOperation() {}

void CWindowBase::OnAcceptsFirstResponder(INativeEvent& event)
{
    DefaultProcessing(event);
}

void CWindowBase::OnCanBecomeKeyWindow(INativeEvent& event)
{
    DefaultProcessing(event);
}

void CWindowBase::OnWillClose() {}

void CWindowBase::SetThread(void* thread)
{
    invoker.SetThread(thread);
}

void CWindowBase::HandleResized()
{
    std::weak_ptr<int> alive = life;
    // Called before the handlers run; the size member is read afterwards for the native size
    // event.
    GetSize();
    OnResized();
    // The life token is checked after each step, because a handler may delete this object.
    if (alive.expired())
        return;
    sizeChanged.Notify();
    if (alive.expired())
        return;
    Private::COSXSizeEvent event(size);
    nativeEvents.Notify(event);
}

void CWindowBase::HandleKeyStatus()
{
    focusChanged.Notify();
}

void CWindowBase::HandleWillClose()
{
    // A closed window is never closed again: whoever closed it, the framework window lets it go
    // now (its release may come later, when other holders let go).
    std::weak_ptr<int> alive = life;
    // OnWillClose runs while the native window is still attached.
    OnWillClose();
    if (!alive.expired() && nativeWindow != nullptr)
        DetachClosed();
}

}  // namespace GUI
}  // namespace Quarn
