#pragma once

#include "Quarn/Containers/Count.h"
#include "Quarn/Core/CharString.h"
#include "Quarn/Core/DynamicVector.h"

namespace Quarn {
namespace Containers {

// Values passed by value (or reference) rather than as items; indices are not checked.
template <class T>
class IConstValueVector : public virtual IConstCount
{
public:
    virtual T GetValue(int index) const = 0;
};

template <class T>
class IValueVector : public virtual IConstValueVector<T>
{
public:
    virtual void SetValue(int index, T value) = 0;
};

template <class T, class S>
class TValueVector;

// Texts kept as owned strings and handed out as NUL-terminated texts ("" for an empty one).
template <>
class TValueVector<const char*, Quarn::Core::CCharString> : public virtual IValueVector<const char*>
{
public:
    typedef Quarn::Core::TDynamicVector<Quarn::Core::CCharString, Quarn::Core::CStepGrowthStrategy,
                                        Quarn::Core::TEqualOperatorCopier>
        VectorType;

    explicit TValueVector(int count = 0) : vector(count) {}
    TValueVector(const TValueVector& other) = default;
    TValueVector& operator=(const TValueVector& other) = default;
    ~TValueVector() override {}

    int GetCount() const override { return vector.GetSize(); }
    const char* GetValue(int index) const override { return vector[index].GetCString(); }
    // A null text empties the string.
    void SetValue(int index, const char* value) override { vector[index] = value; }

    void SetSize(int count, bool shrink = false) { vector.SetSize(count, shrink); }
    VectorType& GetVector() { return vector; }
    const VectorType& GetVector() const { return vector; }

private:
    VectorType vector;
};

}  // namespace Containers
}  // namespace Quarn
