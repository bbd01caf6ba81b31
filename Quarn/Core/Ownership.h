#pragma once

#include <cstdint>

namespace Quarn {
namespace Core {

// Lets an owner delete an object through its virtual destructor without knowing its type.
class IDestroy
{
public:
    virtual ~IDestroy() {}
};

// A holder of one object seen as an untyped pointer, so that holders of different interfaces
// can be kept side by side (the dynamic objects keep their published interfaces this way).
// The untyped access is named GetVoid so that TOwnership can offer the typed Get beside it.
class IVoid : public virtual IDestroy
{
public:
    virtual void* GetVoid() = 0;
    virtual const void* GetVoid() const = 0;
};

// A pointer with an owned flag. Releasing the holder (destruction, Release or Set) deletes the
// object only when the flag is 1 and the object is not null. Holders are not copyable: a copy
// would delete an owned object twice (TOwnershipWithClone copies by cloning instead).
template <class T>
class TOwnership : public virtual IVoid
{
public:
    TOwnership() : object(nullptr), owned(0) {}
    TOwnership(T* object, bool owned) : object(object), owned(owned ? 1 : 0) {}
    ~TOwnership() override { Release(); }

    TOwnership(const TOwnership&) = delete;
    TOwnership& operator=(const TOwnership&) = delete;

    T* Get() { return object; }
    const T* Get() const { return object; }
    T* operator->() const { return object; }

    void* GetVoid() override { return const_cast<void*>(static_cast<const void*>(object)); }
    const void* GetVoid() const override { return static_cast<const void*>(object); }

    bool IsOwned() const { return owned == 1; }

    // Deletes the held object when owned and leaves the holder empty.
    void Release()
    {
        T* old = object;
        const bool deleteIt = owned == 1;
        object = nullptr;
        owned = 0;
        if (deleteIt && old != nullptr)
            delete old;
    }

    // Releases the held object, then holds the new one.
    void Set(T* newObject, bool newOwned)
    {
        if (newObject == object)
        {
            // Re-setting the same object only changes who owns it.
            owned = newOwned ? 1 : 0;
            return;
        }
        Release();
        object = newObject;
        owned = newOwned ? 1 : 0;
    }

    // Gives the object up without deleting it; the holder is empty afterwards.
    T* Detach()
    {
        T* old = object;
        object = nullptr;
        owned = 0;
        return old;
    }

protected:
    T* object;
    int32_t owned;
};

}  // namespace Core
}  // namespace Quarn
