/*
 * Declares the widget root shared by native widgets. Members cache enabled, visible, position,
 * size, opacity and the cursor while no view exists, and one event provider per kind of change
 * lets other objects follow the widget. The native class fills nativeView; its being null or not
 * is what IsCreated, GetNativeHandle and the cached-or-native getters key on.
 */
#pragma once

#include "Quarn/Core/EventProvider.h"
#include "Quarn/GUI/Cursor.h"
#include "Quarn/GUI/Widget.h"
#include "Quarn/GUI/WindowProc.h"

namespace Quarn {
namespace GUI {

// The platform-independent part of a native widget: its state, kept while there is no native
// view and applied to the view once the native class made it, and its event providers. Without
// a view, setters only store and queries answer from the stored state.
class CWidgetRoot : public virtual IWidget, protected virtual IWindowProc
{
public:
    CWidgetRoot();
    ~CWidgetRoot() override;

    // Not copyable: a copy would share the native view and delete the same cursor clone twice.
    CWidgetRoot(const CWidgetRoot&) = delete;
    CWidgetRoot& operator=(const CWidgetRoot&) = delete;

    // IConstEnable / IEnable
    bool IsEnabled() const override { return enabled; }
    // A const method hands out the provider, hence enabledChanged is mutable.
    Core::IEventProvider& GetEnabledChangedEvent() const override { return enabledChanged; }
    void SetEnabled(bool value) override;

    // IObject
    void* GetNativeWindow() override;
    void SetVisible(bool value) override;
    // The stored wish, not whether the view is on screen (see IsShown).
    bool IsVisible() override { return visible; }
    bool IsShown() override;
    Core::IEventProvider& GetVisibleChangedEvent() override { return visibleChanged; }
    void SetPosition(const Core::C2DPoint& value) override;
    void MoveBy(const Core::C2DPoint& delta) override;
    Core::C2DPoint GetPosition() override;
    void BringToFront() override;
    bool IsTransparent() override;
    void SetFocus(bool focus) override;
    bool HasFocus() override;
    Core::IEventProvider& GetFocusChangedEvent() override { return focusChanged; }
    void SetOpacity(float value) override;
    float GetOpacity() override { return opacity; }
    Core::IEventProvider& GetOpacityChangedEvent() override { return opacityChanged; }
    Core::TIArgEventProvider<const IEvent&>& GetNativeEventsEvent() override { return nativeEvents; }

    // IWidgetBase
    void SetAutoFocus(bool value) override { autoFocus = value; }
    bool GetAutoFocus() override { return autoFocus; }
    bool IsMouseOver() override { return mouseOver; }
    bool HitTest(const Core::C2DPoint& point) override;
    Core::TIArgEventProvider<const Core::C2DPoint&>& GetPositionChangedEvent() override { return positionChanged; }
    Core::IEventProvider& GetMouseOverChangedEvent() override { return mouseOverChanged; }
    void SetMouseSensitive(bool value) override { mouseSensitive = value; }
    bool IsMouseSensitive() override { return mouseSensitive; }
    void Invalidate() override;
    void SetCursor(const ICursor* value) override;
    // The owned clone, or null; valid until the next SetCursor or deletion.
    const ICursor* GetCursor() override { return cursor; }
    Core::C2DPoint GetAbsolutePosition() override;

    // IWidget
    void* GetNativeHandle() override { return nativeView; }
    IWidget* GetParent() override;
    void SetParent(IWidget& parent) override;
    Containers::IIterator<IWidget>* NewChildIterator() override;
    void MoveAbove(IWidget& sibling) override;
    Core::C2DPoint GetPositionInWindow() override;
    Core::C2DPoint GetScreenPosition() override;

    // ISystemObject and sizes
    void Destroy() override;
    Core::IEventProvider& GetDestroyEvent() override { return destroyed; }
    // True until Destroy clears the handle.
    bool IsCreated() override { return nativeView != nullptr; }
    void SetSize(const Core::C2DSize& value) override;
    // Const, yet refreshes the mutable size cache from the view.
    Core::C2DSize GetSize() const override;
    Core::IEventProvider& GetSizeChangedEvent() override { return sizeChanged; }
    Core::C2DSize GetClientSize() override;
    Core::C2DRectangle GetClientRectangle() override;
    // Notified from the destructor; a window holding this widget as content uses it to let go of
    // it.
    virtual Core::IEventProvider& GetDeletedEvent() { return deleted; }

    // The framework widget of a native view (an adopted foreign view's adapter included).
    static IWidget* FromNativeHandle(void* view);

protected:
    // Null before the native view is made and after Destroy.
    void* nativeView;
    // An owned clone, deleted by SetCursor and the destructor.
    ICursor* cursor;
    Core::CEventProvider mouseOverChanged;
    bool mouseOver;
    Core::CEventProvider deleted;
    Core::CEventProvider destroyed;
    Core::CEventProvider sizeChanged;
    Core::CEventProvider focusChanged;
    Core::TArgEventProvider<const Core::C2DPoint&> positionChanged;
    Core::TArgEventProvider<const IEvent&> nativeEvents;
    Core::CEventProvider opacityChanged;
    // Mutable because the const GetEnabledChangedEvent returns it.
    mutable Core::CEventProvider enabledChanged;
    Core::CEventProvider visibleChanged;
    bool enabled;
    // Mutable so that the const GetSize can refresh it.
    mutable Core::C2DSize size;
    bool visible;
    // Cached position in the parent's coordinates, refreshed by reads while a view exists.
    Core::C2DPoint position;
    // Kept within 0..1 by SetOpacity.
    float opacity;
    bool mouseSensitive;
    bool autoFocus;
};

}  // namespace GUI
}  // namespace Quarn
