#pragma once

#include "Quarn/GUI/Event.h"

namespace Quarn {
namespace GUI {

// Notifications of a widget's size, frame and enable state.
class IWidgetBaseEventsTarget
{
public:
    virtual void OnSizeChanged(const ISizeEvent& event) = 0;
    // Sent right after OnSizeChanged when the frame changes.
    virtual void OnFrameChanged(const IPositionEvent& event) = 0;
    virtual void OnEnabledChanged(const IEnableEvent& event) = 0;
    virtual void OnStateChanged() = 0;
    virtual ~IWidgetBaseEventsTarget() {}
};

class IWidgetEventsTarget : public virtual IWidgetBaseEventsTarget
{
public:
    // False refuses the creation of the native object.
    virtual bool OnCreated(IWindowCreateEvent& event) = 0;
    virtual void OnDestroying(IEvent& event) = 0;
    virtual void OnNativeWindowChanged(IEvent& event) = 0;
};

// A link of a chain of widget events targets (see CMouseTarget).
class CWidgetEventsTarget : public virtual IWidgetEventsTarget
{
public:
    explicit CWidgetEventsTarget(IWidgetEventsTarget* next) : next(next) {}

    void OnSizeChanged(const ISizeEvent& e) override { if (next) next->OnSizeChanged(e); }
    void OnFrameChanged(const IPositionEvent& e) override { if (next) next->OnFrameChanged(e); }
    void OnEnabledChanged(const IEnableEvent& e) override { if (next) next->OnEnabledChanged(e); }
    void OnStateChanged() override { if (next) next->OnStateChanged(); }
    bool OnCreated(IWindowCreateEvent& e) override { return next == nullptr || next->OnCreated(e); }
    void OnDestroying(IEvent& e) override { if (next) next->OnDestroying(e); }
    void OnNativeWindowChanged(IEvent& e) override { if (next) next->OnNativeWindowChanged(e); }

private:
    IWidgetEventsTarget* next;
};

}  // namespace GUI
}  // namespace Quarn
