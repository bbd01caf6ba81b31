#pragma once

#include "Quarn/Core/2DGeometry.h"

namespace Quarn {
namespace GUI {

class INativeEvent;

// Input and widget events. An event lives only for the call that receives it; positions are in
// the receiving widget's own coordinates.
class IEvent
{
public:
    virtual INativeEvent& GetNativeEvent() = 0;
    virtual ~IEvent() {}
};

class IPositionEvent : public virtual IEvent
{
public:
    virtual Core::C2DPoint GetPosition() const = 0;
};

class IMouseEvent : public virtual IPositionEvent
{
public:
    // Modifier kinds: 0 Option, 1 Shift, 2 Control.
    virtual bool IsModifierDown(int kind) const = 0;
    // Buttons: 0 left, 1 right, 2 third.
    virtual bool IsButtonDown(int button) const = 0;
    virtual bool IsAnyButtonDown() const = 0;
};

class IKeyEvent : public virtual IEvent
{
public:
    virtual int GetKeyCode() const = 0;
    // The typed character, or -1 unless the event carries exactly one.
    virtual int GetCharacter() const = 0;
    virtual bool IsModifierDown(int kind) const = 0;
    virtual bool IsValid() const = 0;
};

class IMouseWheelEvent : public virtual IEvent
{
public:
    virtual int GetDelta() const = 0;
    virtual bool IsModifierDown(int kind) const = 0;
};

class ISizeEvent : public virtual IEvent
{
public:
    virtual Core::C2DSize GetSize() const = 0;
};

class IEnableEvent : public virtual IEvent
{
public:
    virtual bool IsEnabled() const = 0;
};

class IWindowCreateEvent : public virtual IEvent
{
};

}  // namespace GUI
}  // namespace Quarn
