#pragma once

#include "Quarn/GUI/Event.h"

namespace Quarn {
namespace GUI {

// Receives a widget's keyboard input and focus changes.
class IKeyboardTarget
{
public:
    virtual void OnKeyDown(const IKeyEvent& event) = 0;
    virtual void OnKeyUp(const IKeyEvent& event) = 0;
    virtual void OnOtherKeyEvent(const IKeyEvent& event) = 0;
    // Asked before key down and key up; false leaves the key to the platform.
    virtual bool WantsKey(const IKeyEvent& event) = 0;
    virtual void OnFocusGained(const IEvent& event) = 0;
    virtual void OnFocusLost(const IEvent& event) = 0;
    virtual ~IKeyboardTarget() {}
};

// A link of a chain of keyboard targets (see CMouseTarget).
class CKeyboardTarget : public IKeyboardTarget
{
public:
    explicit CKeyboardTarget(IKeyboardTarget* next) : next(next) {}

    void OnKeyDown(const IKeyEvent& e) override { if (next) next->OnKeyDown(e); }
    void OnKeyUp(const IKeyEvent& e) override { if (next) next->OnKeyUp(e); }
    void OnOtherKeyEvent(const IKeyEvent& e) override { if (next) next->OnOtherKeyEvent(e); }
    bool WantsKey(const IKeyEvent& e) override { return next != nullptr && next->WantsKey(e); }
    void OnFocusGained(const IEvent& e) override { if (next) next->OnFocusGained(e); }
    void OnFocusLost(const IEvent& e) override { if (next) next->OnFocusLost(e); }

private:
    IKeyboardTarget* next;
};

}  // namespace GUI
}  // namespace Quarn
