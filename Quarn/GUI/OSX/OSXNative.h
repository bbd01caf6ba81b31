#pragma once

#include "Platform/AppKit/AppKit.h"
#include "Platform/CoreFoundation/CoreFoundation.h"
#include "Quarn/Core/2DGeometry.h"
#include "Quarn/Core/CharString.h"
#include "Quarn/Core/Command.h"
#include "Quarn/Graphics/Color.h"

namespace Quarn {
namespace GUI {

class CWidgetBase;
class CWindowBase;

// Cocoa work in framework terms: whole pixels with a top-left origin. Every function narrows its
// untyped handle to the kind it needs first; a handle of another kind acts as a null handle
// (nothing happens, queries answer zero, null or false).
namespace OSXNative {

CWidgetBase* GetWidgetBase(void* view);
void SetWidgetBaseMember(void* view, CWidgetBase* widget);
CWindowBase* GetWindowBase(void* window);
void SetWindowBaseMember(void* window, CWindowBase* windowBase);

// Windows.
bool IsInKeyWindow(void* window);
void* GetParentWindow(void* window);
bool IsWindowVisible(void* window);
void SetWindowTitle(void* window, const char* text);
void GetWindowTitle(void* window, Core::CCharString& out);
void SetWindowAlpha(void* window, float alpha);
bool IsWindowOpaque(void* window);
void SetWindowEnabled(void* window, bool enabled);
void MakeKeyWindow(void* window);
void MakeKeyAndOrderFront(void* window);
void OrderWindow(void* window, bool show);
void CloseWindow(void* window);
void ShowAboveAll(void* window);
Core::C2DSize GetWindowSize(void* window);
// Keeps the top edge where it is.
void SetWindowSize(void* window, const Core::C2DSize& size);
void MoveWindowBy(void* window, const Core::C2DPoint& delta);
// p in main-screen top-left coordinates.
void SetWindowPosition(void* window, const Core::C2DPoint& position);
// The content rectangle: origin in Cocoa screen coordinates, size rounded.
Core::C2DRectangle GetWindowClientRectangle(void* window);
Core::C2DSize GetWindowClientSize(void* window);
void WindowToScreen(void* window, Core::C2DPoint& point);
Core::C2DPoint GetWindowScreenOrigin(void* window);
void ScreenToWindow(void* window, Core::C2DPoint& point);

// Views.
bool HasKeyFocus(void* view);
void* GetViewWindow(void* view);
void* GetParentView(void* view);
bool IsViewOpaque(void* view);
bool IsViewShown(void* view);
void SetKeyFocus(void* view);
void MoveAbove(void* view, void* other);
void BringToFront(void* view);
void RemoveFromParent(void* view);
void SetEnabled(void* view, bool enabled);
void SetViewVisible(void* view, bool visible);
void MoveViewBy(void* view, const Core::C2DPoint& delta);
void InvalidateView(void* view);
void InvalidateViewRectangle(void* view, const Core::C2DRectangle& rectangle);
bool HitTestView(void* view, const Core::C2DPoint& point);
void ClientToScreen(void* view, Core::C2DPoint& point);
Core::C2DPoint GetScreenPosition(void* view);
bool ScreenToClient(void* view, Core::C2DPoint& point);
Core::C2DPoint GetPositionInParent(void* view);
Core::C2DSize GetViewSize(void* view);
Core::C2DSize GetViewFrameSize(void* view);
Core::C2DRectangle GetViewRectangle(void* view);
void SetViewPosition(void* view, const Core::C2DPoint& position);
void SetViewSize(void* view, const Core::C2DSize& size);
void Reparent(void* view, void* newParent);

// Cursors, colours, mouse and messages.
id GetMouseCursor(int cursorId);
id GetCurrentCursor();
void SetCursor(void* cursor);
Graphics::CColor GetSystemColor(int kind);
Core::C2DPoint GetMouseLocation();
void ShowErrorMessage(void* owner, const char* text, const char* title);
void ShowWarningMessage(void* owner, const char* text, const char* title);
void ShowInfoMessage(void* owner, const char* text, const char* title);

// The run-time class whose onAction: runs the command held in "m_callbackMember".
Class GetActionTargetClass();
// A new action target for the command (not owned); the caller releases it.
id CreateActionTarget(Core::ICommand* command);

// The callout of run-loop timers: info is the command to run. A command that runs out of memory
// invalidates its timer.
void TimerCallout(CFRunLoopTimerRef timer, void* info);

}  // namespace OSXNative

namespace OSXGUIUtils {

Graphics::CColor GetSystemColor(int kind);
// The cursor of a framework cursor identifier, retained for the caller.
void* GetSystemCursor(int cursorId);
// Named cursor files are not used on this platform: always null.
void* LoadCursor(const char* name);
Core::C2DPoint GetMouseLocation();
void SetCursor(void* cursor);
void* GetCurrentCursor();
void ShowErrorMessage(void* owner, const char* text, const char* title);
void ShowWarningMessage(void* owner, const char* text, const char* title);
void ShowInfoMessage(void* owner, const char* text, const char* title);
bool ScreenToClient(void* view, Core::C2DPoint& point);

}  // namespace OSXGUIUtils

}  // namespace GUI
}  // namespace Quarn
