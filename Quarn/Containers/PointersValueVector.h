#pragma once

#include <type_traits>

#include "Quarn/Containers/ValueVector.h"
#include "Quarn/Core/DynamicVector.h"

namespace Quarn {
namespace Containers {

// Function objects seen as values through pointers. The owner points the slots at objects it
// keeps alive itself (SetPointer); those are never deleted here. SetValue stores a clone made
// by the value's own Clone; the vector owns such clones and deletes each one when its slot is
// set again, dropped by SetSize or when the vector is destroyed, so clones never leak.
template <class T>
class TPointersValueVector : public virtual IValueVector<const typename std::remove_const<T>::type&>
{
public:
    typedef typename std::remove_const<T>::type FunctionType;
    typedef const FunctionType& ValueType;

    // count slots, all null until the owner fills them.
    explicit TPointersValueVector(int count = 0) : pointers(count), clones(count)
    {
        for (int i = 0; i < count; ++i)
        {
            pointers[i] = nullptr;
            clones[i] = false;
        }
    }

    TPointersValueVector(const TPointersValueVector&) = delete;
    TPointersValueVector& operator=(const TPointersValueVector&) = delete;

    ~TPointersValueVector() override
    {
        for (int i = 0; i < pointers.GetSize(); ++i)
            ReleaseSlot(i);
    }

    int GetCount() const override { return pointers.GetSize(); }
    ValueType GetValue(int index) const override { return *pointers[index]; }
    void SetValue(int index, ValueType value) override
    {
        T* clone = value.Clone();
        // A function that cannot copy itself leaves the slot as it was.
        if (clone == nullptr)
            return;
        ReleaseSlot(index);
        pointers[index] = clone;
        clones[index] = true;
    }

    // Points slot index at an object the caller keeps alive (not owned by the vector).
    void SetPointer(int index, T* pointer)
    {
        ReleaseSlot(index);
        pointers[index] = pointer;
    }
    T* GetPointer(int index) const { return pointers[index]; }

    // Slots dropped from the end give up their clones; new slots are null.
    void SetSize(int count)
    {
        if (count < 0)
            count = 0;
        for (int i = count; i < pointers.GetSize(); ++i)
            ReleaseSlot(i);
        const int oldCount = pointers.GetSize();
        // Both vectors keep their elements through a reallocation.
        pointers.SetSize(count, true);
        clones.SetSize(count, true);
        for (int i = oldCount; i < count; ++i)
        {
            pointers[i] = nullptr;
            clones[i] = false;
        }
    }

private:
    void ReleaseSlot(int index)
    {
        if (clones[index])
            delete pointers[index];
        pointers[index] = nullptr;
        clones[index] = false;
    }

    Quarn::Core::TDynamicVector<T*> pointers;
    Quarn::Core::TDynamicVector<bool> clones;
};

}  // namespace Containers
}  // namespace Quarn
