/*
 * Implements the state half of a top-level window on macOS, mirroring the widget root: setters
 * record values and forward them to the native window, most change events fire only on real
 * changes, and getters refresh their caches from the native window when one exists. The window
 * also follows its content widget: ListenToContent hooks FitToContent to the content's size
 * changes and, for a CWidgetRoot, ForgetContent to its deletion; the destructor unhooks both.
 */
#include "Quarn/GUI/WindowRoot.h"

#include "Quarn/GUI/WidgetRoot.h"

#include "Quarn/GUI/OSX/AutoreleasePool.h"
#include "Quarn/GUI/OSX/OSXGUIUtils.h"
#include "Quarn/GUI/OSX/OSXNative.h"
#include "Quarn/GUI/OSX/WindowBase.h"

namespace Quarn {
namespace GUI {

CWindowRoot::CWindowRoot()
    : nativeWindow(nullptr), enabled(true), visible(true), opacity(1.0f),
      contentSizeListener(this, &CWindowRoot::FitToContent), contentDeletedListener(this, &CWindowRoot::ForgetContent),
      closeOnEscape(false)
{}

CWindowRoot::~CWindowRoot()
{
    // Listeners hear of the deletion while the window's members are still intact.
    deleted.Notify();
    nativeWindow = nullptr;
    // Unhooks from a content that may outlive the window, so it never calls back into a deleted
    // window.
    ListenToContent(content.Get(), false);
}

void CWindowRoot::SetEnabled(bool value)
{
    if (value == enabled)
        return;
    enabled = value;
    OSXNative::SetWindowEnabled(nativeWindow, value);
    enabledChanged.Notify();
}

void* CWindowRoot::GetNativeWindow()
{
    // For a window, IObject asks for the parent window.
    return OSXNative::GetParentWindow(nativeWindow);
}

void CWindowRoot::SetVisible(bool value)
{
    if (value == visible)
        return;
    visible = value;
    OSXNative::OrderWindow(nativeWindow, value);
    visibleChanged.Notify();
}

bool CWindowRoot::IsShown()
{
    return OSXNative::IsWindowVisible(nativeWindow);
}

void CWindowRoot::SetPosition(const Core::C2DPoint& value)
{
    position = value;
    // GetPosition overwrites position with the native origin when a window exists, so value is
    // stored again afterwards; the window is moved only when it sits elsewhere.
    const Core::C2DPoint current = GetPosition();
    if (!(current == value) && nativeWindow != nullptr)
        OSXNative::SetWindowPosition(nativeWindow, value);
    position = value;
}

void CWindowRoot::MoveBy(const Core::C2DPoint& delta)
{
    if (nativeWindow != nullptr)
        OSXNative::MoveWindowBy(nativeWindow, delta);
    else
        position = Core::C2DPoint(position.x + delta.x, position.y + delta.y);
}

Core::C2DPoint CWindowRoot::GetPosition()
{
    if (nativeWindow != nullptr)
        position = OSXNative::GetWindowScreenOrigin(nativeWindow);
    return position;
}

void CWindowRoot::BringToFront()
{
    OSXNative::MakeKeyAndOrderFront(nativeWindow);
}

void CWindowRoot::BringToTopLevel()
{
    OSXNative::ShowAboveAll(nativeWindow);
}

bool CWindowRoot::IsTransparent()
{
    // Without a native window the window counts as opaque.
    return nativeWindow != nullptr && !OSXNative::IsWindowOpaque(nativeWindow);
}

void CWindowRoot::SetFocus(bool focus)
{
    // A window gives up key status only when another becomes key.
    if (focus)
        OSXNative::MakeKeyWindow(nativeWindow);
}

bool CWindowRoot::HasFocus()
{
    return OSXNative::IsInKeyWindow(nativeWindow);
}

void CWindowRoot::SetOpacity(float value)
{
    if (value > 1.0f)
        value = 1.0f;
    if (!(value >= 0.0f))
        value = 0.0f;
    if (!(value < opacity || value > opacity))
        return;
    opacity = value;
    OSXNative::SetWindowAlpha(nativeWindow, value);
    opacityChanged.Notify();
}

void CWindowRoot::SetTitle(const char* value)
{
    // A null title is stored as the empty string; the cached copy lets GetTitle answer without a
    // native window.
    title = value != nullptr ? value : "";
    OSXNative::SetWindowTitle(nativeWindow, title.GetCString());
}

const char* CWindowRoot::GetTitle()
{
    // With a native window the cached title is refreshed from it; the returned pointer lives until
    // the title changes again.
    if (nativeWindow != nullptr)
        OSXNative::GetWindowTitle(nativeWindow, title);
    return title.GetCString();
}

void CWindowRoot::SetSize(const Core::C2DSize& value)
{
    size = value;
    if (nativeWindow != nullptr && !(OSXNative::GetWindowSize(nativeWindow) == value))
        OSXNative::SetWindowSize(nativeWindow, value);
}

Core::C2DSize CWindowRoot::GetSize() const
{
    if (nativeWindow != nullptr)
        size = OSXNative::GetWindowSize(nativeWindow);
    return size;
}

Core::C2DSize CWindowRoot::GetClientSize()
{
    // Zero without a native window, while GetClientRectangle falls back to the stored size.
    return nativeWindow != nullptr ? OSXNative::GetWindowClientSize(nativeWindow) : Core::C2DSize(0, 0);
}

Core::C2DRectangle CWindowRoot::GetClientRectangle()
{
    if (nativeWindow == nullptr)
        return Core::C2DRectangle(Core::C2DPoint(0, 0), size);
    return OSXNative::GetWindowClientRectangle(nativeWindow);
}

void CWindowRoot::Destroy()
{
    // The pool drains objects autoreleased while the window closes.
    CAutoreleasePool pool;
    OSXNative::CloseWindow(nativeWindow);
}

IWindow* CWindowRoot::FromNativeHandle(void* window)
{
    return OSXNative::GetWindowBase(window);
}

void CWindowRoot::FitToContent()
{
    if (content.Get() == nullptr)
        return;
    // Adds the frame's border to the content size: frame 420x330 with client 400x300 and content
    // 500x350 gives 520x380.
    const Core::C2DSize frame = GetSize();
    const Core::C2DSize wanted = content->GetSize();
    const Core::C2DSize client = GetClientRectangle().size;
    SetSize(Core::C2DSize(frame.width + wanted.width - client.width, frame.height + wanted.height - client.height));
}

void CWindowRoot::ListenToContent(IWidget* widget, bool listen)
{
    if (widget == nullptr)
        return;
    // Only a CWidgetRoot offers a deleted event, so other widgets get the size listener alone.
    CWidgetRoot* root = dynamic_cast<CWidgetRoot*>(widget);
    if (listen)
    {
        widget->GetSizeChangedEvent().AddListener(&contentSizeListener);
        if (root != nullptr)
            root->GetDeletedEvent().AddListener(&contentDeletedListener);
    }
    else
    {
        widget->GetSizeChangedEvent().RemoveListener(&contentSizeListener);
        if (root != nullptr)
            root->GetDeletedEvent().RemoveListener(&contentDeletedListener);
    }
}

void CWindowRoot::ForgetContent()
{
    // Unhooked first, since the content's event providers are about to go away.
    ListenToContent(content.Get(), false);
    // Its owner is deleting it: only the holder lets go.
    content.Set(content.Get(), false);
    // Cleared only after ownership was dropped, so the holder does not delete the widget again.
    content.Set(nullptr, false);
}

}  // namespace GUI
}  // namespace Quarn
