/*
 * Default targets for a native widget that pass events back to the widget's window procedure as
 * their native event, so the platform's handling runs when nothing else takes them. Each target
 * holds a non-owned IWindowProc pointer, and with a null pointer forwarding does nothing. Right
 * clicks and mouse enter, move and leave are dropped rather than forwarded. The widget-event
 * handler ignores the changes it is told about, except a native window change and native events.
 */
#pragma once

#include "Quarn/GUI/KeyboardTarget.h"
#include "Quarn/GUI/MouseTarget.h"
#include "Quarn/GUI/WidgetEventsTarget.h"
#include "Quarn/GUI/WindowProc.h"

namespace Quarn {
namespace GUI {

// The built-in targets of a native widget: they give events back to the platform's own handling
// through the widget's native event entry, so a widget without targets of its own acts like a
// plain view.
class CNativeMouseTarget : public IMouseTarget
{
public:
    explicit CNativeMouseTarget(IWindowProc* windowProc) : windowProc(windowProc) {}

    void OnLeftButtonDown(const IMouseEvent& e) override { Default(e); }
    void OnLeftButtonUp(const IMouseEvent& e) override { Default(e); }
    void OnLeftClick(const IMouseEvent& e) override { Default(e); }
    void OnLeftDoubleClick(const IMouseEvent& e) override { Default(e); }
    void OnRightButtonDown(const IMouseEvent& e) override { Default(e); }
    void OnRightButtonUp(const IMouseEvent& e) override { Default(e); }
    // Dropped, while the right button's down and up events are still forwarded.
    void OnRightClick(const IMouseEvent&) override {}
    void OnRightDoubleClick(const IMouseEvent& e) override { Default(e); }
    // Enter, move and leave are swallowed; the separate position report does go on to the
    // platform.
    void OnMouseEnter(const IMouseEvent&) override {}
    void OnMouseMove(const IMouseEvent&) override {}
    void OnMousePosition(const IMouseEvent& e) override { Default(e); }
    void OnMouseLeave(const IEvent&) override {}
    void OnMouseDrag(const IMouseEvent& e) override { Default(e); }
    void OnMouseWheel(const IMouseWheelEvent& e) override { Default(e); }

private:
    void Default(const IEvent& e);

    // Not owned; PassOn checks it for null before each forwarding call.
    IWindowProc* windowProc;
};

class CNativeKeyboardTarget : public IKeyboardTarget
{
public:
    explicit CNativeKeyboardTarget(IWindowProc* windowProc) : windowProc(windowProc) {}

    void OnKeyDown(const IKeyEvent& e) override { Default(e); }
    void OnKeyUp(const IKeyEvent& e) override { Default(e); }
    void OnOtherKeyEvent(const IKeyEvent& e) override { Default(e); }
    // This target claims no key.
    bool WantsKey(const IKeyEvent&) override { return false; }
    void OnFocusGained(const IEvent& e) override { Default(e); }
    void OnFocusLost(const IEvent& e) override { Default(e); }

private:
    void Default(const IEvent& e);

    IWindowProc* windowProc;
};

class CNativeWidgetEventsHandler : public IWidgetEventsTarget
{
public:
    explicit CNativeWidgetEventsHandler(IWindowProc* windowProc) : windowProc(windowProc) {}

    void OnSizeChanged(const ISizeEvent&) override {}
    void OnFrameChanged(const IPositionEvent&) override {}
    void OnEnabledChanged(const IEnableEvent&) override {}
    void OnStateChanged() override {}
    // Creation is accepted unconditionally.
    bool OnCreated(IWindowCreateEvent&) override { return true; }
    void OnDestroying(IEvent&) override {}
    void OnNativeWindowChanged(IEvent& e) override { Default(e); }
    virtual void OnNativeEvent(IEvent& e) { Default(e); }

private:
    void Default(const IEvent& e);

    IWindowProc* windowProc;
};

}  // namespace GUI
}  // namespace Quarn
