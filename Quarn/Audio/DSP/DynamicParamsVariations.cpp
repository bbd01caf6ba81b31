/*
 * Holds a growable array of value sets, each a CDynamicParamsValues, resized through the
 * framework's step growth strategy. SetCount resizes the array and SetValuesCount resizes every
 * set within the count. RemoveNullVariations trims trailing all-zero sets but never set 0, and
 * AdaptToDoubleRate rescales sets 1 and 2 in place.
 */
#include "Quarn/Audio/DSP/DynamicParamsVariations.h"

#include "Quarn/Core/DynamicVector.h"

namespace Quarn {
namespace Audio {
namespace DSP {

CDynamicParamsVariations::CDynamicParamsVariations(int setCount, int valuesPerSet)
    : sets(nullptr), count(0), capacity(0)
{
    // The sets are created first so that SetValuesCount reaches each of them.
    SetCount(setCount, false);
    SetValuesCount(valuesPerSet, false);
}

CDynamicParamsVariations::CDynamicParamsVariations(const CDynamicParamsVariations& source)
    : IParamsVariations(), sets(nullptr), count(0), capacity(0)
{
    *this = source;
}

CDynamicParamsVariations& CDynamicParamsVariations::operator=(const CDynamicParamsVariations& source)
{
    if (this != &source)
    {
        // The sets are copied one by one through CDynamicParamsValues assignment, so each one
        // reuses or reallocates its own buffer by the step rule.
        SetCount(source.count, false);
        for (int i = 0; i < count; ++i)
            sets[i] = source.sets[i];
    }
    return *this;
}

CDynamicParamsVariations::~CDynamicParamsVariations()
{
    delete[] sets;
    sets = nullptr;
    count = 0;
    capacity = 0;
}

int CDynamicParamsVariations::GetCount() const
{
    return count;
}

const IConstParamsValues& CDynamicParamsVariations::Get(int set) const
{
    return sets[set];
}

CDynamicParamsValues& CDynamicParamsVariations::Get(int set)
{
    return sets[set];
}

void CDynamicParamsVariations::SetCount(int setCount, bool allowShrink)
{
    if (setCount < 0)
        setCount = 0;
    const int newCapacity = Core::CStepGrowthStrategy().GetNewCapacity(capacity, setCount);
    if (newCapacity > capacity || (newCapacity < capacity && allowShrink))
    {
        // New slots are default-constructed empty sets; the kept ones are copied over by value
        // before the old array is freed.
        CDynamicParamsValues* newSets = newCapacity > 0 ? new CDynamicParamsValues[newCapacity] : nullptr;
        const int kept = count < newCapacity ? count : newCapacity;
        for (int i = 0; i < kept; ++i)
            newSets[i] = sets[i];
        delete[] sets;
        sets = newSets;
        capacity = newCapacity;
    }
    // Without a reallocation, a slot brought into the count keeps whatever count and values it
    // last held.
    count = setCount;
}

void CDynamicParamsVariations::SetValuesCount(int values, bool allowShrink)
{
    // Only the sets within the current count are resized.
    for (int i = 0; i < count; ++i)
        sets[i].SetCount(values, allowShrink);
}

void CDynamicParamsVariations::RemoveNullVariations()
{
    int remaining = count;
    // The loop stops at 2, so set 0 always stays, and a trailing set with no values counts as all
    // zero. Example: with 3 sets, where set 2 is all 0.0 and set 1 holds 0.5, the count becomes 2.
    while (remaining >= 2)
    {
        const CDynamicParamsValues& set = sets[remaining - 1];
        const int values = set.GetCount();
        bool allZero = true;
        for (int i = 0; i < values && allZero; ++i)
            allZero = (set.GetValue(i) == 0.0f);  // a NaN is not zero
        if (!allZero)
            break;
        --remaining;
    }
    SetCount(remaining, false);
}

void CDynamicParamsVariations::AdaptToDoubleRate()
{
    if (count >= 3)
    {
        CDynamicParamsValues& increments = sets[1];
        CDynamicParamsValues& secondOrder = sets[2];
        const int incrementCount = increments.GetCount();
        const int secondOrderCount = secondOrder.GetCount();
        const int total = incrementCount > secondOrderCount ? incrementCount : secondOrderCount;
        for (int i = 0; i < total; ++i)
        {
            // A parameter missing from one of the sets counts as a zero term there.
            float s = 0.0f;
            if (i < secondOrderCount)
            {
                // The second-order term is quartered before the increment uses it. Example: an
                // increment of 4 and a second order of 8 become 3 and 2, since (4 + 2) * 0.5 = 3.
                s = secondOrder.GetValue(i) * 0.25f;
                secondOrder.SetValue(i, s);
            }
            if (i < incrementCount)
                increments.SetValue(i, (increments.GetValue(i) + s) * 0.5f);
        }
    }
    else if (count == 2)
    {
        // With only two sets the increments are halved, so 4 becomes 2; with fewer sets nothing
        // changes, and set 0 is never touched.
        CDynamicParamsValues& increments = sets[1];
        const int incrementCount = increments.GetCount();
        for (int i = 0; i < incrementCount; ++i)
            increments.SetValue(i, increments.GetValue(i) * 0.5f);
    }
}

int CDynamicParamsVariations::GetCapacity() const
{
    return capacity;
}

}  // namespace DSP
}  // namespace Audio
}  // namespace Quarn
