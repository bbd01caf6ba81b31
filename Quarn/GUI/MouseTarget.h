#pragma once

#include "Quarn/GUI/Event.h"

namespace Quarn {
namespace GUI {

// Receives a widget's mouse input. Events are valid only during the call.
class IMouseTarget
{
public:
    virtual void OnLeftButtonDown(const IMouseEvent& event) = 0;
    virtual void OnLeftButtonUp(const IMouseEvent& event) = 0;
    virtual void OnLeftClick(const IMouseEvent& event) = 0;
    virtual void OnLeftDoubleClick(const IMouseEvent& event) = 0;
    virtual void OnRightButtonDown(const IMouseEvent& event) = 0;
    virtual void OnRightButtonUp(const IMouseEvent& event) = 0;
    virtual void OnRightClick(const IMouseEvent& event) = 0;
    virtual void OnRightDoubleClick(const IMouseEvent& event) = 0;
    virtual void OnMouseEnter(const IMouseEvent& event) = 0;
    virtual void OnMouseMove(const IMouseEvent& event) = 0;
    // A report of the mouse at a point, outside the enter/move/leave sequence.
    virtual void OnMousePosition(const IMouseEvent& event) = 0;
    virtual void OnMouseLeave(const IEvent& event) = 0;
    // The mouse moved with a button held.
    virtual void OnMouseDrag(const IMouseEvent& event) = 0;
    virtual void OnMouseWheel(const IMouseWheelEvent& event) = 0;
    virtual ~IMouseTarget() {}
};

// A link of a chain of mouse targets: whatever a derived class does not handle goes on to the
// next link (nothing happens without one).
class CMouseTarget : public IMouseTarget
{
public:
    explicit CMouseTarget(IMouseTarget* next) : next(next) {}

    void OnLeftButtonDown(const IMouseEvent& e) override { if (next) next->OnLeftButtonDown(e); }
    void OnLeftButtonUp(const IMouseEvent& e) override { if (next) next->OnLeftButtonUp(e); }
    void OnLeftClick(const IMouseEvent& e) override { if (next) next->OnLeftClick(e); }
    void OnLeftDoubleClick(const IMouseEvent& e) override { if (next) next->OnLeftDoubleClick(e); }
    void OnRightButtonDown(const IMouseEvent& e) override { if (next) next->OnRightButtonDown(e); }
    void OnRightButtonUp(const IMouseEvent& e) override { if (next) next->OnRightButtonUp(e); }
    void OnRightClick(const IMouseEvent& e) override { if (next) next->OnRightClick(e); }
    void OnRightDoubleClick(const IMouseEvent& e) override { if (next) next->OnRightDoubleClick(e); }
    void OnMouseEnter(const IMouseEvent& e) override { if (next) next->OnMouseEnter(e); }
    void OnMouseMove(const IMouseEvent& e) override { if (next) next->OnMouseMove(e); }
    void OnMousePosition(const IMouseEvent& e) override { if (next) next->OnMousePosition(e); }
    void OnMouseLeave(const IEvent& e) override { if (next) next->OnMouseLeave(e); }
    void OnMouseDrag(const IMouseEvent& e) override { if (next) next->OnMouseDrag(e); }
    void OnMouseWheel(const IMouseWheelEvent& e) override { if (next) next->OnMouseWheel(e); }

private:
    IMouseTarget* next;
};

namespace Private {

// A mouse event seen from a light widget: positions relative to its own top-left corner.
class CTranslatedMouseEvent : public virtual IMouseEvent
{
public:
    explicit CTranslatedMouseEvent(const IMouseEvent& event) : event(&event) {}

    INativeEvent& GetNativeEvent() override { return const_cast<IMouseEvent*>(event)->GetNativeEvent(); }
    Core::C2DPoint GetPosition() const override
    {
        const Core::C2DPoint p = event->GetPosition();
        return Core::C2DPoint(p.x + offset.x, p.y + offset.y);
    }
    bool IsModifierDown(int kind) const override { return event->IsModifierDown(kind); }
    bool IsButtonDown(int button) const override { return event->IsButtonDown(button); }
    bool IsAnyButtonDown() const override { return event->IsAnyButtonDown(); }

    void SetOffset(const Core::C2DPoint& value) { offset = value; }

private:
    Core::C2DPoint offset;
    const IMouseEvent* event;
};

}  // namespace Private
}  // namespace GUI
}  // namespace Quarn
