#pragma once

namespace Quarn {
namespace Core {

class IEventProvider;

// An enable switch whose changes are published on an event provider (fired after each change).
class IConstEnable
{
public:
    virtual bool IsEnabled() const = 0;
    virtual IEventProvider& GetEnabledChangedEvent() const = 0;
    virtual ~IConstEnable() {}
};

class IEnable : public virtual IConstEnable
{
public:
    virtual void SetEnabled(bool enabled) = 0;
};

}  // namespace Core
}  // namespace Quarn
