#pragma once

#include "Quarn/Containers/Iterator.h"
#include "Quarn/Core/2DGeometry.h"
#include "Quarn/Core/Enable.h"
#include "Quarn/Core/EventProvider.h"
#include "Quarn/Graphics/2DSize.h"
#include "Quarn/GUI/Event.h"

namespace Quarn {
namespace System {
class ITimerProvider;
class IThreadInvoker;
}  // namespace System

namespace GUI {

class ICursor;

// What widgets and windows share.
class IObject : public virtual Core::IEnable, public virtual Graphics::I2DSize
{
public:
    // A widget's window; a window's parent window.
    virtual void* GetNativeWindow() = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual bool IsVisible() = 0;
    // Visible on screen (no hidden ancestor either).
    virtual bool IsShown() = 0;
    virtual Core::IEventProvider& GetVisibleChangedEvent() = 0;
    virtual void SetPosition(const Core::C2DPoint& position) = 0;
    virtual void MoveBy(const Core::C2DPoint& delta) = 0;
    virtual Core::C2DPoint GetPosition() = 0;
    virtual void BringToFront() = 0;
    virtual bool IsTransparent() = 0;
    virtual void SetFocus(bool focus) = 0;
    virtual bool HasFocus() = 0;
    virtual Core::IEventProvider& GetFocusChangedEvent() = 0;
    virtual void SetOpacity(float opacity) = 0;
    virtual float GetOpacity() = 0;
    virtual Core::IEventProvider& GetOpacityChangedEvent() = 0;
    virtual Core::TIArgEventProvider<const IEvent&>& GetNativeEventsEvent() = 0;
};

// What native widgets and light widgets share.
class IWidgetBase : public virtual IObject
{
public:
    // What a widget shows: its controls draw each state differently.
    enum EWidgetState
    {
        eStateDisabled = 0,
        eStateNormal = 1,
        eStateFocused = 2,
        eStateMouseOver = 3,
    };

    virtual void SetAutoFocus(bool autoFocus) = 0;
    virtual bool GetAutoFocus() = 0;
    virtual bool IsMouseOver() = 0;
    // The point in the widget's own coordinates.
    virtual bool HitTest(const Core::C2DPoint& point) = 0;
    virtual Core::TIArgEventProvider<const Core::C2DPoint&>& GetPositionChangedEvent() = 0;
    virtual Core::IEventProvider& GetMouseOverChangedEvent() = 0;
    virtual void SetMouseSensitive(bool sensitive) = 0;
    virtual bool IsMouseSensitive() = 0;
    virtual void InvalidateRectangle(const Core::C2DRectangle& rectangle) = 0;
    virtual void Invalidate() = 0;
    // Keeps a clone; null clears.
    virtual void SetCursor(const ICursor* cursor) = 0;
    virtual const ICursor* GetCursor() = 0;
    // In the window for a native widget, in the host widget for a light widget.
    virtual Core::C2DPoint GetAbsolutePosition() = 0;
};

// An object with a native counterpart that exists between creation and destruction.
class ISystemObject
{
public:
    virtual void Destroy() = 0;
    virtual Core::IEventProvider& GetDestroyEvent() = 0;
    virtual bool IsCreated() = 0;
    virtual Core::C2DSize GetClientSize() = 0;
    virtual Core::C2DRectangle GetClientRectangle() = 0;
    virtual System::ITimerProvider* GetTimerProvider() = 0;
    virtual System::IThreadInvoker* GetThreadInvoker() = 0;
    virtual ~ISystemObject() {}
};

// A widget with a native view.
class IWidget : public virtual IWidgetBase, public virtual ISystemObject
{
public:
    virtual void* GetNativeHandle() = 0;
    virtual void OnBeforeDestroy() = 0;
    virtual IWidget* GetParent() = 0;
    virtual void SetParent(IWidget& parent) = 0;
    // The caller deletes the iterator.
    virtual Containers::IIterator<IWidget>* NewChildIterator() = 0;
    virtual void MoveAbove(IWidget& sibling) = 0;
    virtual bool CanTakeFocus() = 0;
    virtual void SetCanTakeFocus(bool canTakeFocus) = 0;
    virtual Core::C2DPoint GetPositionInWindow() = 0;
    virtual Core::C2DPoint GetScreenPosition() = 0;
    virtual void ReservedOperation() = 0;
    virtual void SetDrawingMode(int mode) = 0;
    virtual void SetDeferredDisplay(bool deferred) = 0;
};

}  // namespace GUI
}  // namespace Quarn
