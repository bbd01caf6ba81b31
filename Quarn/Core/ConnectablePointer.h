#pragma once

#include "Quarn/Core/Connect.h"
#include "Quarn/Core/EventProvider.h"

namespace Quarn {
namespace Core {

// A borrowed pointer that can be re-bound, telling its listeners before and after each change
// (a widget moving its listeners from the old object to the new one).
template <class T>
class TConnectablePointer : public virtual TIConnect<T>
{
public:
    explicit TConnectablePointer(T& object) : object(&object) {}
    TConnectablePointer(const TConnectablePointer&) = delete;
    TConnectablePointer& operator=(const TConnectablePointer&) = delete;

    void Connect(T& newObject) override
    {
        beforeChange.Notify();
        object = &newObject;
        afterChange.Notify();
    }
    T& Get() const { return *object; }
    T* operator->() const { return object; }
    IEventProvider& GetBeforeChangeEvent() { return beforeChange; }
    IEventProvider& GetAfterChangeEvent() { return afterChange; }

private:
    T* object;
    CEventProvider beforeChange;
    CEventProvider afterChange;
};

}  // namespace Core
}  // namespace Quarn
