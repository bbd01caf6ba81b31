/*
 * Implements the state half of a native widget on macOS. Each setter records its value in a
 * member, forwards it to the view through OSXNative, and most notify their event only when the
 * value really changed. Position and size getters read back from the view while one exists and
 * refresh the cached member, so the cache keeps the last known value once Destroy clears the
 * handle. Window coordinates come from converting through the window's content view, falling back
 * to screen or parent positions.
 */
#include "Quarn/GUI/WidgetRoot.h"

#include "Quarn/GUI/OSX/AutoreleasePool.h"
#include "Quarn/GUI/OSX/OSXGUIUtils.h"
#include "Quarn/GUI/OSX/OSXNative.h"
#include "Quarn/GUI/OSX/WidgetAdapter.h"
#include "Quarn/GUI/OSX/WidgetBase.h"
#include "Quarn/GUI/OSX/WidgetIterator.h"

namespace Quarn {
namespace GUI {

namespace {

id View(void* handle)
{
    // Casts the opaque handle to an Objective-C id and asks the utilities for its NSView.
    return OSXGUIUtils::AsNSView(static_cast<id>(handle));
}

}  // namespace

CWidgetRoot::CWidgetRoot()
    : nativeView(nullptr), cursor(nullptr), mouseOver(false), enabled(true), visible(true), opacity(1.0f),
      mouseSensitive(true), autoFocus(false)
{}

CWidgetRoot::~CWidgetRoot()
{
    // Listeners such as a window holding this widget as content hear of the deletion before the
    // cursor is freed.
    deleted.Notify();
    nativeView = nullptr;
    delete cursor;
}

void CWidgetRoot::SetEnabled(bool value)
{
    // An equal value returns early, so enabledChanged fires only on a real change.
    if (value == enabled)
        return;
    enabled = value;
    OSXNative::SetEnabled(nativeView, value);
    enabledChanged.Notify();
}

void* CWidgetRoot::GetNativeWindow()
{
    return OSXNative::GetViewWindow(nativeView);
}

void CWidgetRoot::SetVisible(bool value)
{
    if (value == visible)
        return;
    visible = value;
    OSXNative::SetViewVisible(nativeView, value);
    visibleChanged.Notify();
}

bool CWidgetRoot::IsShown()
{
    return OSXNative::IsViewShown(nativeView);
}

void CWidgetRoot::SetPosition(const Core::C2DPoint& value)
{
    // GetPosition overwrites position with the view's position when a view exists, so value is
    // stored again afterwards; the view is moved only when it sits elsewhere.
    position = value;
    const Core::C2DPoint current = GetPosition();
    if (!(current == value) && nativeView != nullptr)
        OSXNative::SetViewPosition(nativeView, value);
    position = value;
}

void CWidgetRoot::MoveBy(const Core::C2DPoint& delta)
{
    // Without a view the offset accumulates in the cached position.
    if (nativeView != nullptr)
        OSXNative::MoveViewBy(nativeView, delta);
    else
        position = Core::C2DPoint(position.x + delta.x, position.y + delta.y);
}

Core::C2DPoint CWidgetRoot::GetPosition()
{
    // Refreshes the cache from the view, so after Destroy the last seen position remains.
    if (nativeView != nullptr)
        position = OSXNative::GetPositionInParent(nativeView);
    return position;
}

void CWidgetRoot::BringToFront()
{
    OSXNative::BringToFront(nativeView);
}

void CWidgetRoot::MoveAbove(IWidget& sibling)
{
    // Both views must exist; otherwise nothing is reordered.
    if (nativeView != nullptr && sibling.GetNativeHandle() != nullptr)
        OSXNative::MoveAbove(nativeView, sibling.GetNativeHandle());
}

bool CWidgetRoot::IsTransparent()
{
    return !OSXNative::IsViewOpaque(nativeView);
}

void CWidgetRoot::SetFocus(bool focus)
{
    // Giving the focus up is left to the window: the first responder stays as it is.
    if (focus)
        OSXNative::SetKeyFocus(nativeView);
}

bool CWidgetRoot::HasFocus()
{
    return OSXNative::HasKeyFocus(nativeView);
}

void CWidgetRoot::SetOpacity(float value)
{
    // Clamped into 0..1; the negated test also maps NaN to 0. Example: 1.5 becomes 1, -0.2 becomes
    // 0.
    if (value > 1.0f)
        value = 1.0f;
    if (!(value >= 0.0f))
        value = 0.0f;
    // An equality test built from < and >: unchanged opacity returns without a redraw or event.
    if (!(value < opacity || value > opacity))
        return;
    opacity = value;
    // The change reaches the screen through a repaint; no native view call is made here.
    Invalidate();
    opacityChanged.Notify();
}

bool CWidgetRoot::HitTest(const Core::C2DPoint& point)
{
    return OSXNative::HitTestView(nativeView, point);
}

void CWidgetRoot::Invalidate()
{
    // Skipped with no view or while the widget is not on screen.
    if (nativeView != nullptr && IsShown())
        InvalidateRectangle(GetClientRectangle());
}

void CWidgetRoot::SetCursor(const ICursor* value)
{
    // The previous clone is freed first; the widget keeps only its own clone, never the caller's
    // cursor.
    delete cursor;
    cursor = value != nullptr ? value->Clone() : nullptr;
}

Core::C2DPoint CWidgetRoot::GetAbsolutePosition()
{
    return GetPositionInWindow();
}

IWidget* CWidgetRoot::GetParent()
{
    return OSXNative::WidgetFromNativeView(OSXNative::GetParentView(nativeView));
}

void CWidgetRoot::SetParent(IWidget& parent)
{
    if (nativeView != nullptr)
        OSXNative::Reparent(nativeView, parent.GetNativeHandle());
}

Containers::IIterator<IWidget>* CWidgetRoot::NewChildIterator()
{
    // The caller owns and deletes the returned iterator.
    return new CWidgetIterator(this);
}

Core::C2DPoint CWidgetRoot::GetPositionInWindow()
{
    id view = View(nativeView);
    // Without an NSView the screen position is used, which is the cached position when there is no
    // handle.
    if (view == nullptr)
        return GetScreenPosition();
    id window = ObjCSend<id>(view, "window");
    id content = ObjCSend<id>(window, "contentView");
    // A window without a content view falls back to the position in the parent.
    if (content == nullptr)
        return GetPosition();
    // The view's local origin is converted into the content view's coordinates, then back into
    // framework coordinates with the content view's own conversion.
    const NSPoint base = ObjCSend<NSPoint>(view, "convertPoint:toView:",
                                           OSXGUIUtils::ToNSPointInView(view, Core::C2DPoint(0, 0)), content);
    return OSXGUIUtils::FromNSPointInView(content, base);
}

Core::C2DPoint CWidgetRoot::GetScreenPosition()
{
    if (nativeView == nullptr)
        return position;
    return OSXNative::GetScreenPosition(nativeView);
}

void CWidgetRoot::Destroy()
{
    {
        // The pool drains objects autoreleased while the view is removed, before the handle is
        // dropped; afterwards IsCreated is false and getters use cached state.
        CAutoreleasePool pool;
        OSXNative::RemoveFromParent(nativeView);
    }
    nativeView = nullptr;
}

void CWidgetRoot::SetSize(const Core::C2DSize& value)
{
    size = value;
    // The native resize happens only when the view's size differs.
    if (nativeView != nullptr && !(OSXNative::GetViewSize(nativeView) == value))
        OSXNative::SetViewSize(nativeView, value);
}

Core::C2DSize CWidgetRoot::GetSize() const
{
    if (nativeView != nullptr)
        size = OSXNative::GetViewSize(nativeView);
    return size;
}

Core::C2DSize CWidgetRoot::GetClientSize()
{
    // The client area is the whole view, with no border and its origin at 0,0.
    return nativeView != nullptr ? OSXNative::GetViewSize(nativeView) : size;
}

Core::C2DRectangle CWidgetRoot::GetClientRectangle()
{
    return Core::C2DRectangle(Core::C2DPoint(0, 0), GetClientSize());
}

IWidget* CWidgetRoot::FromNativeHandle(void* view)
{
    // Any framework widget behind a view, including an adopted foreign view's adapter.
    return OSXNative::GetWidgetBase(view);
}

}  // namespace GUI
}  // namespace Quarn
