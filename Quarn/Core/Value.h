#pragma once

#include "Quarn/Core/EventProvider.h"

namespace Quarn {
namespace Core {

// The event fired after an observable value changed. Read-only holders may still listen,
// hence the const getter over a provider the object keeps mutable.
class IValueChangedEventProvider
{
public:
    virtual IEventProvider& GetValueChangedEvent() const = 0;
    virtual ~IValueChangedEventProvider() {}
};

template <class T>
class TIConstValue : public virtual IValueChangedEventProvider
{
public:
    virtual T GetValue() const = 0;
};

// SetValue fires the value-changed event only when the implementation counts the new value
// as a change; the value is stored before any event fires.
template <class T>
class TIValue : public virtual TIConstValue<T>
{
public:
    virtual void SetValue(T value) = 0;
};

}  // namespace Core
}  // namespace Quarn
