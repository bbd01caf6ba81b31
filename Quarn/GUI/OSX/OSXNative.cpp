/*
 * Carries out the framework's window, view, cursor, colour and message operations on Cocoa objects
 * passed as untyped handles. Each handle is first checked against NSView or NSWindow, so a handle
 * of the wrong kind becomes null. Geometry moves through three spaces: a view's top-left pixels,
 * the window's bottom-left base, and main-screen coordinates flipped to top-left, with OSXGUIUtils
 * doing the flips. Framework objects are found from native ones through instance variables, and
 * actions and timers reach framework commands through a runtime-made target class and a run-loop
 * callout.
 */
#include "Quarn/GUI/OSX/OSXNative.h"

#include <algorithm>
#include <vector>

#include "Quarn/GUI/OSX/AutoreleasePool.h"
#include "Quarn/GUI/OSX/OSXGUIUtils.h"
#include "Quarn/GUI/OSX/RuntimeClassRegistry.h"
#include "Quarn/GUI/OSX/WidgetAdapter.h"
#include "Quarn/System/TimerTick.h"

namespace Quarn {
namespace GUI {
namespace OSXNative {

namespace {

// Names of the variables read and written here to tie a native view or window to its framework
// object.
const char* const widgetMember = "m_GUIWidgetBaseMember";
const char* const windowMember = "m_GUIWindowBaseMember";

id View(void* handle)
{
    return OSXGUIUtils::AsNSView(static_cast<id>(handle));
}

id Window(void* handle)
{
    return OSXGUIUtils::AsNSWindow(static_cast<id>(handle));
}

Core::C2DSize RoundedSize(NSSize size)
{
    return Core::C2DSize(OSXGUIUtils::RoundToPixels(size.width), OSXGUIUtils::RoundToPixels(size.height));
}

// The content view is the one the window holds directly. Parent and position queries stop there.
bool IsContentView(id view)
{
    id window = ObjCSend<id>(view, "window");
    return window != nullptr && ObjCSend<id>(window, "contentView") == view;
}

void* Member(id object, const char* name)
{
    void* value = nullptr;
    object_getInstanceVariable(object, name, &value);
    return value;
}

void OnAction(id self, SEL, id)
{
    // Runs the command stored by CreateActionTarget. A target without one does nothing.
    if (Core::ICommand* command = static_cast<Core::ICommand*>(Member(self, "m_callbackMember")))
        command->Execute();
}

}  // namespace

CWidgetBase* GetWidgetBase(void* view)
{
    id v = View(view);
    if (v == nullptr)
        return nullptr;
    // Views set through SetWidgetBaseMember answer from their variable.
    if (CWidgetBase* widget = static_cast<CWidgetBase*>(Member(v, widgetMember)))
        return widget;
    // An adopted foreign view carries no variable: its adapter is in the table.
    return CWidgetAdapter::FindAdapter(v);
}

void SetWidgetBaseMember(void* view, CWidgetBase* widget)
{
    if (id v = View(view))
        object_setInstanceVariable(v, widgetMember, widget);
}

CWindowBase* GetWindowBase(void* window)
{
    return static_cast<CWindowBase*>(Member(Window(window), windowMember));
}

void SetWindowBaseMember(void* window, CWindowBase* windowBase)
{
    if (id w = Window(window))
        object_setInstanceVariable(w, windowMember, windowBase);
}

bool IsInKeyWindow(void* window)
{
    return ObjCSend<BOOL>(Window(window), "isKeyWindow") != NO;
}

void* GetParentWindow(void* window)
{
    return ObjCSend<id>(Window(window), "parentWindow");
}

bool IsWindowVisible(void* window)
{
    return ObjCSend<BOOL>(Window(window), "isVisible") != NO;
}

void SetWindowTitle(void* window, const char* text)
{
    CAutoreleasePool pool;
    id w = Window(window);
    if (w == nullptr)
        return;
    id title = OSXGUIUtils::ToNSString(text != nullptr ? text : "");
    ObjCSend(w, "setTitle:", title);
    objc_release(title);
}

void GetWindowTitle(void* window, Core::CCharString& out)
{
    id title = ObjCSend<id>(Window(window), "title");
    const char* text = ObjCSend<const char*>(title, "UTF8String");
    // A missing title gives an empty result instead of a null.
    out = text != nullptr ? text : "";
}

void SetWindowAlpha(void* window, float alpha)
{
    ObjCSend(Window(window), "setAlphaValue:", static_cast<float>(alpha));
}

bool IsWindowOpaque(void* window)
{
    id w = Window(window);
    // Only an alpha of exactly 1.0 counts as opaque; 0.99 does not.
    return w != nullptr && ObjCSend<float>(w, "alphaValue") == 1.0f;
}

void SetWindowEnabled(void*, bool)
{
    // A window's enable state is the framework's own; Cocoa windows have none to pass it to.
}

void MakeKeyWindow(void* window)
{
    ObjCSend(Window(window), "makeKeyWindow");
}

void MakeKeyAndOrderFront(void* window)
{
    ObjCSend(Window(window), "makeKeyAndOrderFront:", static_cast<id>(nullptr));
}

void OrderWindow(void* window, bool show)
{
    ObjCSend(static_cast<id>(window), show ? "orderFront:" : "orderOut:", static_cast<id>(nullptr));
}

void CloseWindow(void* window)
{
    CAutoreleasePool pool;
    id w = Window(window);
    if (w == nullptr)
        return;
    // The window is detached from its parent first, so the parent no longer moves or orders it
    // once it is closed.
    if (id parent = ObjCSend<id>(w, "parentWindow"))
        ObjCSend(parent, "removeChildWindow:", w);
    ObjCSend(w, "close");
}

void ShowAboveAll(void* window)
{
    id w = Window(window);
    if (w == nullptr)
        return;
    ObjCSend(w, "setLevel:", CGWindowLevelForKey(13));
    ObjCSend(w, "makeKeyAndOrderFront:", static_cast<id>(nullptr));
}

Core::C2DSize GetWindowSize(void* window)
{
    return RoundedSize(ObjCSend<NSRect>(Window(window), "frame").size);
}

void SetWindowSize(void* window, const Core::C2DSize& size)
{
    id w = Window(window);
    if (w == nullptr)
        return;
    NSRect frame = ObjCSend<NSRect>(w, "frame");
    // Cocoa's origin is the bottom-left, so keeping the top edge in place means moving the origin
    // by the old span minus the new one. Going from height 300 to 200 raises it by 299 - 199 =
    // 100.
    frame.origin.y += std::max(frame.size.height - 1.0f, 0.0f) - std::max(static_cast<float>(size.height) - 1.0f, 0.0f);
    frame.size = NSMakeSize(static_cast<float>(size.width), static_cast<float>(size.height));
    ObjCSend(w, "setFrame:display:", frame, YES);
}

void MoveWindowBy(void* window, const Core::C2DPoint& delta)
{
    id w = Window(window);
    if (w == nullptr)
        return;
    const NSRect frame = ObjCSend<NSRect>(w, "frame");
    // Framework y grows downward and Cocoa's grows upward, so a delta of (5, 10) moves the window
    // 5 right and 10 down.
    ObjCSend(w, "setFrameOrigin:", NSMakePoint(frame.origin.x + delta.x, frame.origin.y - delta.y));
}

void SetWindowPosition(void* window, const Core::C2DPoint& position)
{
    id w = Window(window);
    if (w == nullptr)
        return;
    const Core::C2DRectangle wanted(position, GetWindowSize(w));
    // The wanted top-left screen rectangle is flipped against the main screen's height.
    ObjCSend(w, "setFrame:display:", OSXGUIUtils::ToNSRect(OSXGUIUtils::GetMainScreen(), wanted), YES);
}

Core::C2DRectangle GetWindowClientRectangle(void* window)
{
    id w = Window(window);
    if (w == nullptr)
        return Core::C2DRectangle(0, 0, 0, 0);
    // The content rectangle's origin stays in Cocoa screen coordinates and is only truncated.
    const NSRect content = ObjCSend<NSRect>(w, "contentRectForFrameRect:", ObjCSend<NSRect>(w, "frame"));
    return Core::C2DRectangle(
        Core::C2DPoint(OSXGUIUtils::ToPixels(content.origin.x), OSXGUIUtils::ToPixels(content.origin.y)),
        RoundedSize(content.size));
}

Core::C2DSize GetWindowClientSize(void* window)
{
    return GetWindowClientRectangle(window).size;
}

void WindowToScreen(void* window, Core::C2DPoint& point)
{
    id w = Window(window);
    if (w == nullptr)
        return;
    // The point goes from content-view top-left to the window base, then to the screen, then is
    // flipped to top-left against the main screen.
    const NSPoint base = OSXGUIUtils::ToNSPoint(ObjCSend<id>(w, "contentView"), point);
    const NSPoint screen = ObjCSend<NSPoint>(w, "convertBaseToScreen:", base);
    point = OSXGUIUtils::FromNSPoint(OSXGUIUtils::GetMainScreen(), screen);
}

Core::C2DPoint GetWindowScreenOrigin(void* window)
{
    Core::C2DPoint origin(0, 0);
    WindowToScreen(window, origin);
    return origin;
}

void ScreenToWindow(void* window, Core::C2DPoint& point)
{
    id w = Window(window);
    if (w == nullptr)
        return;
    // Reverses WindowToScreen: flipped screen point to Cocoa screen, to the window base, then to
    // content-view top-left.
    const NSPoint screen = OSXGUIUtils::ToNSPoint(OSXGUIUtils::GetMainScreen(), point);
    const NSPoint base = ObjCSend<NSPoint>(w, "convertScreenToBase:", screen);
    point = OSXGUIUtils::FromNSPoint(ObjCSend<id>(w, "contentView"), base);
}

bool HasKeyFocus(void* view)
{
    id v = View(view);
    id window = ObjCSend<id>(v, "window");
    // Focus needs both the first-responder slot and a key window.
    return v != nullptr && window != nullptr && ObjCSend<id>(window, "firstResponder") == v &&
           ObjCSend<BOOL>(window, "isKeyWindow") != NO;
}

void* GetViewWindow(void* view)
{
    return ObjCSend<id>(View(view), "window");
}

void* GetParentView(void* view)
{
    id v = View(view);
    // A content view reports no parent, so walking up the framework's view tree ends at the
    // window's content.
    if (v == nullptr || IsContentView(v))
        return nullptr;
    return ObjCSend<id>(v, "superview");
}

bool IsViewOpaque(void* view)
{
    return ObjCSend<BOOL>(View(view), "isOpaque") != NO;
}

bool IsViewShown(void* view)
{
    id v = View(view);
    return v != nullptr && ObjCSend<BOOL>(v, "isHiddenOrHasHiddenAncestor") == NO;
}

void SetKeyFocus(void* view)
{
    id v = View(view);
    id window = ObjCSend<id>(v, "window");
    if (window == nullptr)
        return;
    // The result of makeFirstResponder: is ignored; the window is made key either way.
    ObjCSend<BOOL>(window, "makeFirstResponder:", v);
    ObjCSend(window, "makeKeyWindow");
}

namespace {
void MoveRelative(id view, id other)
{
    id superview = ObjCSend<id>(view, "superview");
    if (superview == nullptr)
        return;
    // Retained across the removal, because removing the view drops the reference its superview
    // held.
    objc_retain(view);
    ObjCSend(view, "removeFromSuperview");
    // Places the view directly above other, or above all its siblings when other is null.
    ObjCSend(superview, "addSubview:positioned:relativeTo:", view, NSInteger(NSWindowAbove), other);
    objc_release(view);
}
}  // namespace

void MoveAbove(void* view, void* other)
{
    if (id v = View(view))
        MoveRelative(v, View(other));
}

void BringToFront(void* view)
{
    if (id v = View(view))
        MoveRelative(v, nullptr);
}

void RemoveFromParent(void* view)
{
    CAutoreleasePool pool;
    ObjCSend(View(view), "removeFromSuperview");
}

void SetEnabled(void* view, bool enabled)
{
    id v = View(view);
    // Only views that respond to setEnabled: take the state; others are skipped.
    if (v != nullptr && ObjCSend<BOOL>(v, "respondsToSelector:", sel_registerName("setEnabled:")))
        ObjCSend(v, "setEnabled:", enabled ? YES : NO);
}

void SetViewVisible(void* view, bool visible)
{
    ObjCSend(View(view), "setHidden:", visible ? NO : YES);
}

void MoveViewBy(void* view, const Core::C2DPoint& delta)
{
    id v = View(view);
    // A zero move costs no redraw.
    if (v == nullptr || (delta.x == 0 && delta.y == 0))
        return;
    const NSRect frame = ObjCSend<NSRect>(v, "frame");
    ObjCSend(v, "setFrameOrigin:", NSMakePoint(frame.origin.x + delta.x, frame.origin.y - delta.y));
    ObjCSend(v, "setNeedsDisplay:", YES);
}

void InvalidateView(void* view)
{
    ObjCSend(View(view), "setNeedsDisplay:", YES);
}

void InvalidateViewRectangle(void* view, const Core::C2DRectangle& rectangle)
{
    id v = View(view);
    if (v != nullptr)
        ObjCSend(v, "setNeedsDisplayInRect:", OSXGUIUtils::ToNSRectInView(v, rectangle));
}

bool HitTestView(void* view, const Core::C2DPoint& point)
{
    id v = View(view);
    if (v == nullptr)
        return false;
    // hitTest: takes its point in the superview's coordinates (the window's base without one).
    const NSPoint inSuperview = ObjCSend<NSPoint>(v, "convertPoint:toView:", OSXGUIUtils::ToNSPointInView(v, point),
                                                  ObjCSend<id>(v, "superview"));
    return ObjCSend<id>(v, "hitTest:", inSuperview) != nullptr;
}

void ClientToScreen(void* view, Core::C2DPoint& point)
{
    id v = View(view);
    if (v == nullptr)
        return;
    // The view's point goes to the window base (nil target), then into the content-view top-left
    // coordinates that WindowToScreen expects.
    const NSPoint base = ObjCSend<NSPoint>(v, "convertPoint:toView:", OSXGUIUtils::ToNSPointInView(v, point),
                                           static_cast<id>(nullptr));
    id window = ObjCSend<id>(v, "window");
    point = OSXGUIUtils::FromNSPoint(ObjCSend<id>(window, "contentView"), base);
    WindowToScreen(window, point);
}

Core::C2DPoint GetScreenPosition(void* view)
{
    Core::C2DPoint origin(0, 0);
    ClientToScreen(view, origin);
    return origin;
}

bool ScreenToClient(void* view, Core::C2DPoint& point)
{
    id v = View(view);
    id window = ObjCSend<id>(v, "window");
    if (v == nullptr || window == nullptr)
        return false;
    // Reverses ClientToScreen: screen to content-view top-left, back to the window base, then into
    // the view.
    ScreenToWindow(window, point);
    const NSPoint base = OSXGUIUtils::ToNSPoint(ObjCSend<id>(window, "contentView"), point);
    const NSPoint local = ObjCSend<NSPoint>(v, "convertPoint:fromView:", base, static_cast<id>(nullptr));
    point = OSXGUIUtils::FromNSPointInView(v, local);
    return true;
}

Core::C2DPoint GetPositionInParent(void* view)
{
    id v = View(view);
    if (v == nullptr || IsContentView(v))
        return Core::C2DPoint(0, 0);
    // The frame is converted against the superview's height, or left as it is when the superview
    // is flipped.
    return OSXGUIUtils::FromNSRectInView(ObjCSend<id>(v, "superview"), ObjCSend<NSRect>(v, "frame")).position;
}

Core::C2DSize GetViewSize(void* view)
{
    return RoundedSize(ObjCSend<NSRect>(View(view), "frame").size);
}

Core::C2DSize GetViewFrameSize(void* view)
{
    return GetViewSize(view);
}

Core::C2DRectangle GetViewRectangle(void* view)
{
    return Core::C2DRectangle(Core::C2DPoint(0, 0), GetViewSize(view));
}

void SetViewPosition(void* view, const Core::C2DPoint& position)
{
    id v = View(view);
    if (v == nullptr || IsContentView(v))
        return;
    // Keeps the size and moves the top-left. The rectangle is flipped against the superview.
    const Core::C2DRectangle wanted(position, GetViewSize(v));
    ObjCSend(v, "setFrame:", OSXGUIUtils::ToNSRectInView(ObjCSend<id>(v, "superview"), wanted));
    ObjCSend(v, "setNeedsDisplay:", YES);
}

void SetViewSize(void* view, const Core::C2DSize& size)
{
    id v = View(view);
    if (v == nullptr)
        return;
    const NSRect oldFrame = ObjCSend<NSRect>(v, "frame");
    // A content view is sized through its window, which grows by the difference. A 400 by 300
    // window around a 400 by 278 content view, asked for 500 by 300, becomes 500 by 322.
    if (IsContentView(v))
    {
        id window = ObjCSend<id>(v, "window");
        const Core::C2DSize windowSize = GetWindowSize(window);
        const Core::C2DSize viewSize = RoundedSize(oldFrame.size);
        // The window's frame around the content, in double so that no size overflows.
        const auto grown = [](int window, int wanted, int view) {
            return OSXGUIUtils::ToPixels(static_cast<double>(window) + wanted - view);
        };
        SetWindowSize(window, Core::C2DSize(grown(windowSize.width, size.width, viewSize.width),
                                            grown(windowSize.height, size.height, viewSize.height)));
    }
    else
    {
        const Core::C2DRectangle wanted(GetPositionInParent(v), size);
        const NSRect r = OSXGUIUtils::ToNSRectInView(ObjCSend<id>(v, "superview"), wanted);
        SEL keepsPlace = sel_registerName("zltExtShouldNotMoveWhileResize");
        // Views that answer NO to this selector get a full frame, which keeps their top edge in
        // place. Others, and views that answer YES, only change size, which keeps their Cocoa
        // bottom-left origin.
        if (ObjCSend<BOOL>(v, "respondsToSelector:", keepsPlace) && objc_msgSend<BOOL>(v, keepsPlace) == NO)
            ObjCSend(v, "setFrame:", r);
        else
            ObjCSend(v, "setFrameSize:", r.size);
    }
    if (!ObjCSend<BOOL>(v, "isFlipped") && GetWidgetBase(v) == nullptr)
    {
        // Foreign subviews keep their distance from the top edge.
        const int d = OSXGUIUtils::ToPixels(std::max(static_cast<float>(size.height) - 1.0f, 0.0f) -
                                            std::max(oldFrame.size.height - 1.0f, 0.0f));
        id subviews = ObjCSend<id>(v, "subviews");
        const NSUInteger count = ObjCSend<NSUInteger>(subviews, "count");
        // When the height grows from 100 to 150, d is 149 - 99 = 50, so a subview at y 80 moves to
        // 130.
        for (NSUInteger i = 0; i < count; ++i)
        {
            id subview = ObjCSend<id>(subviews, "objectAtIndex:", i);
            const NSRect frame = ObjCSend<NSRect>(subview, "frame");
            ObjCSend(subview, "setFrameOrigin:", NSMakePoint(frame.origin.x, frame.origin.y + d));
            ObjCSend(subview, "setNeedsDisplay:", YES);
        }
    }
    ObjCSend(v, "setNeedsDisplay:", YES);
}

void Reparent(void* view, void* newParent)
{
    id v = View(view);
    id parent = View(newParent);
    if (v == nullptr || parent == nullptr)
        return;
    // Taken before the move, so the view keeps its offset from the parent's top-left afterwards.
    const Core::C2DPoint position = GetPositionInParent(v);
    if (ObjCSend<id>(v, "superview") == parent)
        return;
    objc_retain(v);
    ObjCSend(v, "removeFromSuperview");
    ObjCSend(parent, "addSubview:", v);
    objc_release(v);
    SetViewPosition(v, position);
    ObjCSend(v, "setNeedsDisplay:", YES);
    ObjCSend(parent, "setNeedsDisplay:", YES);
}

id GetMouseCursor(int cursorId)
{
    switch (cursorId)
    {
    case 1:
        // Ids not listed, 0 included, give the arrow, and 5 and 6 share one cursor.
        return NSCursor_pointingHandCursor();
    case 2:
        return NSCursor_crosshairCursor();
    case 4:
        return NSCursor_resizeUpCursor();
    case 5:
    case 6:
        return NSCursor_resizeLeftRightCursor();
    case 7:
        return NSCursor_resizeUpDownCursor();
    case 10:
        return NSCursor_operationNotAllowedCursor();
    case 12:
        return NSCursor_IBeamCursor();
    case 13:
        return NSCursor_openHandCursor();
    default:
        return NSCursor_arrowCursor();
    }
}

id GetCurrentCursor()
{
    return NSCursor_currentCursor();
}

void SetCursor(void* cursor)
{
    id c = OSXGUIUtils::AsNSCursor(static_cast<id>(cursor));
    // Setting a cursor that is already current is skipped.
    if (c != nullptr && c != NSCursor_currentCursor())
        ObjCSend(c, "set");
}

Graphics::CColor GetSystemColor(int kind)
{
    CAutoreleasePool pool;
    switch (kind)
    {
    // Kinds 1 and 2 share the text background colour; other kinds pass a null colour.
    case 0:
        return OSXGUIUtils::FromNSColor(NSColor_textColor());
    case 1:
    case 2:
        return OSXGUIUtils::FromNSColor(NSColor_textBackgroundColor());
    default:
        return OSXGUIUtils::FromNSColor(nullptr);
    }
}

Core::C2DPoint GetMouseLocation()
{
    // Cocoa reports the mouse in bottom-left screen coordinates, which are flipped here against
    // the main screen.
    return OSXGUIUtils::FromNSPoint(OSXGUIUtils::GetMainScreen(), NSEvent_mouseLocation());
}

void ShowErrorMessage(void* owner, const char* text, const char* title)
{
    OSXGUIUtils::ShowMessageBox(owner, text, title, OSXGUIUtils::eMessageCritical);
}

void ShowWarningMessage(void* owner, const char* text, const char* title)
{
    OSXGUIUtils::ShowMessageBox(owner, text, title, OSXGUIUtils::eMessageWarning);
}

void ShowInfoMessage(void* owner, const char* text, const char* title)
{
    OSXGUIUtils::ShowMessageBox(owner, text, title, OSXGUIUtils::eMessageInformational);
}

Class GetActionTargetClass()
{
    static const CMethodDescription methods[] = {{"onAction:", reinterpret_cast<IMP>(&OnAction), "v@:@"}};
    static const CIvarDescription ivars[] = {{"m_callbackMember", "^{ICommand=^^?}"}};
    char* name = MakeClassName("COSXActionTarget");
    // The name buffer is freed with delete[] once the class is found or made.
    Class cls = GetOrMakeClass(name, GetClassName(NSObjectClass()), methods, 1, ivars, 1);
    delete[] name;
    return cls;
}

id CreateActionTarget(Core::ICommand* command)
{
    id target = class_createInstance(GetActionTargetClass(), 0);
    // The command is stored as a plain pointer and must stay valid for as long as the target can
    // receive onAction:.
    object_setInstanceVariable(target, "m_callbackMember", command);
    return target;
}

void TimerCallout(CFRunLoopTimerRef timer, void* info)
{
    // A command that runs out of memory fires no more; its provider still owns the timer.
    Core::ICommand* command = static_cast<Core::ICommand*>(info);
    if (command != nullptr && !System::RunTimerCommand(*command))
        CFRunLoopTimerInvalidate(timer);
}

}  // namespace OSXNative

namespace OSXGUIUtils {

Graphics::CColor GetSystemColor(int kind)
{
    return OSXNative::GetSystemColor(kind);
}

void* GetSystemCursor(int cursorId)
{
    // Retained so the caller owns the returned cursor.
    return objc_retain(OSXNative::GetMouseCursor(cursorId));
}

void* LoadCursor(const char*)
{
    // No cursor is loaded from a name; every call returns null.
    return nullptr;
}

Core::C2DPoint GetMouseLocation()
{
    return OSXNative::GetMouseLocation();
}

void SetCursor(void* cursor)
{
    OSXNative::SetCursor(cursor);
}

void* GetCurrentCursor()
{
    return OSXNative::GetCurrentCursor();
}

void ShowErrorMessage(void* owner, const char* text, const char* title)
{
    OSXNative::ShowErrorMessage(owner, text, title);
}

void ShowWarningMessage(void* owner, const char* text, const char* title)
{
    OSXNative::ShowWarningMessage(owner, text, title);
}

void ShowInfoMessage(void* owner, const char* text, const char* title)
{
    OSXNative::ShowInfoMessage(owner, text, title);
}

bool ScreenToClient(void* view, Core::C2DPoint& point)
{
    return OSXNative::ScreenToClient(view, point);
}

}  // namespace OSXGUIUtils

}  // namespace GUI
}  // namespace Quarn
