#pragma once

#include "Quarn/Core/Ownership.h"

namespace Quarn {
namespace Core {

// A TOwnership whose copies clone the held object (T has a const Clone returning a new T the
// caller owns): a copied holder owns its own clone, null stays null, so two holders never
// share an object and nothing is deleted twice.
template <class T>
class TOwnershipWithClone : public TOwnership<T>
{
public:
    TOwnershipWithClone() {}
    TOwnershipWithClone(T* object, bool owned) : TOwnership<T>(object, owned) {}

    TOwnershipWithClone(const TOwnershipWithClone& other) : TOwnership<T>(CloneOf(other.object), true) {}

    TOwnershipWithClone& operator=(const TOwnershipWithClone& other)
    {
        if (this != &other)
            this->Set(CloneOf(other.object), true);
        return *this;
    }

private:
    static T* CloneOf(const T* object) { return object != nullptr ? object->Clone() : nullptr; }
};

}  // namespace Core
}  // namespace Quarn
