#pragma once

#include "Quarn/Core/Ownership.h"

namespace Quarn {
namespace CoreUtilities {

// An IDestroy that deletes the object it was given, so that an owner can drop objects of any
// type through one interface.
template <class T>
class TDestroyAdapter : public virtual Core::IDestroy
{
public:
    explicit TDestroyAdapter(T* object) : object(object) {}
    ~TDestroyAdapter() override { delete object; }

    TDestroyAdapter(const TDestroyAdapter&) = delete;
    TDestroyAdapter& operator=(const TDestroyAdapter&) = delete;

    T* Get() const { return object; }

private:
    T* object;
};

}  // namespace CoreUtilities
}  // namespace Quarn
