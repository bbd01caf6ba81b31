/*
 * Keeps a heap array of float parameter values with separate count and capacity, resized through
 * the framework's step growth strategy. The constructor allocates exactly the requested count,
 * zero-filled or copied from a source. Assign and the copy operations mirror another vector's
 * count and values, and SetCount resizes while keeping the leading values. Indexing is unchecked,
 * so callers keep indices within the count.
 */
#include "Quarn/Audio/DSP/DynamicParamsValues.h"

#include <cstring>

#include "Quarn/Core/DynamicVector.h"

namespace Quarn {
namespace Audio {
namespace DSP {

CDynamicParamsValues::CDynamicParamsValues(int count, const float* source) : values(nullptr), count(0), capacity(0)
{
    // A count of 0 or less allocates nothing and leaves the vector empty, whatever source is
    // given.
    if (count > 0)
    {
        values = new float[count]();
        this->count = capacity = count;
        if (source != nullptr)
            std::memcpy(values, source, sizeof(float) * static_cast<size_t>(count));
    }
}

CDynamicParamsValues::CDynamicParamsValues(const CDynamicParamsValues& source)
    : Containers::IConstCount(), IConstParamsValues(), IParamsValues(), values(nullptr), count(0), capacity(0)
{
    Assign(source);
}

CDynamicParamsValues& CDynamicParamsValues::operator=(const CDynamicParamsValues& source)
{
    Assign(source);
    return *this;
}

CDynamicParamsValues::~CDynamicParamsValues()
{
    delete[] values;
    values = nullptr;
    count = 0;
    capacity = 0;
}

void CDynamicParamsValues::Assign(const CDynamicParamsValues& source)
{
    if (this == &source)
        return;
    const int newCapacity = Core::CStepGrowthStrategy().GetNewCapacity(capacity, source.count);
    // Reallocation happens only when the strategy picks another capacity; the old values are not
    // kept because the copy below overwrites them.
    if (newCapacity != capacity)
    {
        delete[] values;
        values = newCapacity > 0 ? new float[newCapacity]() : nullptr;
        capacity = newCapacity;
    }
    count = source.count;
    if (values != nullptr && source.values != nullptr && count > 0)
        std::memcpy(values, source.values, sizeof(float) * static_cast<size_t>(count));
}

void CDynamicParamsValues::SetCount(int newCount, bool allowShrink)
{
    if (newCount < 0)
        newCount = 0;
    const int newCapacity = Core::CStepGrowthStrategy().GetNewCapacity(capacity, newCount);
    // A larger capacity always reallocates; a smaller one is taken only with allowShrink,
    // otherwise the bigger buffer stays and only the count changes.
    if (newCapacity > capacity || (newCapacity < capacity && allowShrink))
    {
        float* newValues = newCapacity > 0 ? new float[newCapacity]() : nullptr;
        const int kept = count < newCapacity ? count : newCapacity;
        if (newValues != nullptr && values != nullptr && kept > 0)
            std::memcpy(newValues, values, sizeof(float) * static_cast<size_t>(kept));
        delete[] values;
        values = newValues;
        capacity = newCapacity;
    }
    count = newCount;
}

int CDynamicParamsValues::GetCount() const
{
    return count;
}

float CDynamicParamsValues::GetValue(int index) const
{
    // No range check: the index must lie in [0, count), and while the array is null no index is
    // valid.
    return values[index];
}

void CDynamicParamsValues::SetValue(int index, float value)
{
    values[index] = value;
}

int CDynamicParamsValues::GetCapacity() const
{
    return capacity;
}

const float* CDynamicParamsValues::GetValues() const
{
    return values;
}

float* CDynamicParamsValues::GetValues()
{
    return values;
}

}  // namespace DSP
}  // namespace Audio
}  // namespace Quarn
