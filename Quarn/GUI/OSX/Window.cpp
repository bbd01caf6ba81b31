#include "Quarn/GUI/OSX/Window.h"

#include <atomic>
#include <memory>
#include <new>
#include <string>

#include "Quarn/GUI/OSX/AutoreleasePool.h"
#include "Quarn/GUI/OSX/OSXGUIUtils.h"
#include "Quarn/GUI/OSX/OSXMouseEvent.h"
#include "Quarn/GUI/OSX/OSXNative.h"
#include "Quarn/GUI/OSX/RuntimeClassRegistry.h"
#include "Quarn/System/TimerTick.h"

namespace Quarn {
namespace GUI {

CWindow::CWindow() : eventsTarget(this), keyboardTarget(this), modal(false) {}

CWindow::~CWindow() {}

Class CWindow::CreateObjCClass(Class cls, const char* name)
{
    Class created = CWindowBase::CreateObjCClass(cls, name);
    if (created != nullptr)
        class_addIvar(created, "m_GUIWindowBaseMember", sizeof(void*), 3, "^v");
    return created;
}

bool CWindow::CreateNativeWindow(void* parentWindow, Class cls, const char* name, NSUInteger styleMask)
{
    if (nativeWindow != nullptr)
        Destroy();
    std::unique_ptr<char[]> prefixed(OSXNative::MakeClassName(name));
    const std::string fullName = std::string(prefixed.get()) + "_" + class_getName(cls);
    Class windowClass = objc_getClass(fullName.c_str());
    if (windowClass == nullptr)
    {
        OSXNative::CClassBuild build;
        windowClass = CreateObjCClass(cls, fullName.c_str());
        if (!OSXNative::RegisterClass(windowClass))
            return false;
    }
    superclass = cls;
    const Core::C2DRectangle rectangle(position, size);
    // The headless windows have no frame decoration: the content rectangle is the frame.
    const NSRect contentRect = OSXGUIUtils::ToNSRect(OSXGUIUtils::GetMainScreen(), rectangle);
    id window = ObjCSend<id>(objc_alloc(windowClass), "initWithContentRect:styleMask:backing:defer:", contentRect,
                             styleMask, NSUInteger(NSBackingStoreBuffered), YES);
    // Only memory running out leaves the window unmade: said as a shortage, as the rest of its
    // creation does.
    if (window == nullptr)
        throw std::bad_alloc();
    // Taken at once, so that a creation that runs out of memory anywhere from here closes the
    // window again, as a refused one is closed: nothing of it stays open or registered.
    nativeWindow = window;
    std::weak_ptr<int> alive = GetLifeToken();
    try
    {
        OSXNative::SetWindowBaseMember(window, this);
        ObjCSend(window, "setAutorecalculatesKeyViewLoop:", YES);
        if (id parent = OSXGUIUtils::AsNSWindow(static_cast<id>(parentWindow)))
        {
            ObjCSend(parent, "addChildWindow:ordered:", window, NSInteger(NSWindowAbove));
            const NSInteger parentLevel = ObjCSend<NSInteger>(parent, "level");
            if (ObjCSend<NSInteger>(window, "level") < parentLevel)
                ObjCSend(window, "setLevel:", parentLevel);
        }
        SetThread(NSThread_currentThread());
        Private::COSXOpenEvent open(rectangle);
        if (!GetEventsTarget()->OnCreated(open))
        {
            if (!alive.expired())
                Destroy();
            return false;
        }
        if (alive.expired() || nativeWindow == nullptr)
            return false;
        RegisterNotifications();
        ObjCSend(window, "setReleasedWhenClosed:", YES);
        ObjCSend(window, "recalculateKeyViewLoop");
        if (IButton* button = defaultButtons.GetDefaultButton())
            defaultButtons.SetDefaultButton(button);
        OSXNative::OrderWindow(window, visible);
        OSXNative::SetWindowEnabled(window, enabled);
        OSXNative::SetWindowTitle(window, title.GetCString());
        OSXNative::SetWindowAlpha(window, opacity);
    }
    catch (...)
    {
        if (!alive.expired())
            Destroy();
        throw;
    }
    return nativeWindow != nullptr;
}

bool CWindow::CreateWindow(void* parentWindow)
{
    return CreateNativeWindow(parentWindow, NSWindowClass(), "CWindow", NSTitledWindowMask | NSClosableWindowMask);
}

bool CWindow::CreatePanel(void* parentWindow)
{
    // Titled utility window.
    if (!CreateNativeWindow(parentWindow, NSPanelClass(), "CWindow", 17))
        return false;
    id window = static_cast<id>(nativeWindow);
    ObjCSend(ObjCSend<id>(window, "standardWindowButton:", NSUInteger(2)), "setHidden:", YES);
    ObjCSend(ObjCSend<id>(window, "standardWindowButton:", NSUInteger(1)), "setHidden:", YES);
    // The panel stays a proper child of its parent: cutting the parent link here would leave the
    // parent holding a child that closes without detaching.
    return true;
}

bool CWindow::DoCreate(IWidget& widget)
{
    return CreateWithParent(widget.GetNativeWindow());
}

bool CWindow::DoCreateInWindow(IWindow& window)
{
    return CreateWithParent(window.GetNativeHandle());
}

bool CWindow::DoCreateAtWidget(IWidget& widget)
{
    if (widget.GetNativeHandle() == nullptr)
        return false;
    MoveBy(widget.GetAbsolutePosition());
    return DoCreate(widget);
}

void CWindow::OnNativeClose(INativeEvent& event)
{
    // What the events target does as the window goes is its own: running out of memory there
    // leaves the window's calls still to be cancelled.
    static std::atomic<bool> said(false);
    std::weak_ptr<int> alive = GetLifeToken();
    if (IEvent* e = dynamic_cast<IEvent*>(&event))
        System::RunWithinMemory([&] { GetEventsTarget()->OnDestroying(*e); }, said,
                                "Out of memory: a window's closing was not told to all that watched it.");
    if (!alive.expired())
        CWindowBase::OnNativeClose(event);
}

void CWindow::OnKeyDown(INativeEvent& event)
{
    auto* native = dynamic_cast<Private::COSXNativeNSEvent*>(&event);
    if (native != nullptr && ObjCSend<NSUInteger>(native->GetNSEvent(), "type") == NSKeyDown)
    {
        Private::COSXKeyEvent key(native);
        if (key.GetKeyCode() == OSXGUIUtils::eKeyEscape && closeOnEscape)
        {
            Destroy();
            return;
        }
    }
    DefaultProcessing(event);
}

void CWindow::OnCancelOperation()
{
    // Escape typed in one of the window's fields closes it as Escape typed in the window does.
    if (closeOnEscape)
        Destroy();
}

void CWindow::OnCanBecomeKeyWindow(INativeEvent& event)
{
    // Utility panels and borderless child windows must be able to take the keyboard.
    if (auto* result = dynamic_cast<Private::COSXNativeBoolReturnEvent*>(&event))
        result->SetResult(YES);
}

void CWindow::OnWillClose()
{
    if (modal)
        ObjCSend(NSApp_shared(), "stopModal");
}

void CWindow::RunModal()
{
    CAutoreleasePool pool;
    id window = static_cast<id>(nativeWindow);
    if (window == nullptr)
        return;
    std::weak_ptr<int> alive = GetLifeToken();
    modal = true;
    objc_retain(window);
    ObjCSend<NSInteger>(NSApp_shared(), "runModalForWindow:", window);
    if (!alive.expired())
        modal = false;
    objc_release(window);
}

void CenterOnScreen(IWindow& window)
{
    ObjCSend(OSXGUIUtils::AsNSWindow(static_cast<id>(window.GetNativeHandle())), "center");
}

bool IsWidgetInKeyWindow(IWidgetBase& widget)
{
    return OSXNative::IsInKeyWindow(widget.GetNativeWindow());
}

Core::C2DPoint WidgetToScreen(IWidget& widget, const Core::C2DPoint& point)
{
    Core::C2DPoint p = point;
    OSXNative::ClientToScreen(widget.GetNativeHandle(), p);
    return p;
}

}  // namespace GUI
}  // namespace Quarn
