/*
 * Owns a heap array of floats whose size is fixed at construction or assignment and checks the
 * index on each access. It can be built from a raw array, another CParamsValues or any read-only
 * value vector.
 */
#include "Quarn/Audio/DSP/ParamsValues.h"

namespace Quarn {
namespace Audio {
namespace DSP {

CParamsValues::CParamsValues(int count, const float* source) : values(nullptr), count(count > 0 ? count : 0)
{
    if (this->count > 0)
    {
        // Reads count floats from source, so a given source must hold at least that many.
        values = new float[this->count];
        for (int i = 0; i < this->count; ++i)
            values[i] = source != nullptr ? source[i] : 0.0f;
    }
}

// Starts empty so that the assignment operator finds a null array with count 0 and allocates for
// the source's count.
CParamsValues::CParamsValues(const CParamsValues& source)
    : Containers::IConstCount(), IConstParamsValues(), IParamsValues(), values(nullptr), count(0)
{
    *this = source;
}

CParamsValues::CParamsValues(const IConstParamsValues& source) : values(nullptr), count(0)
{
    const int sourceCount = source.GetCount();
    if (sourceCount > 0)
    {
        values = new float[sourceCount];
        count = sourceCount;
        for (int i = 0; i < count; ++i)
            values[i] = source.GetValue(i);
    }
}

CParamsValues& CParamsValues::operator=(const CParamsValues& source)
{
    if (this != &source)
    {
        // Reallocates only when the counts differ; equal counts reuse the array, and a source of 0
        // values leaves a null array.
        if (count != source.count)
        {
            delete[] values;
            values = source.count > 0 ? new float[source.count] : nullptr;
            count = source.count;
        }
        for (int i = 0; i < count; ++i)
            values[i] = source.values[i];
    }
    return *this;
}

CParamsValues::~CParamsValues()
{
    delete[] values;
}

int CParamsValues::GetCount() const
{
    return count;
}

float CParamsValues::GetValue(int index) const
{
    if (values == nullptr || index < 0 || index >= count)
        return 0.0f;
    return values[index];
}

void CParamsValues::SetValue(int index, float value)
{
    if (values == nullptr || index < 0 || index >= count)
        return;
    values[index] = value;
}

}  // namespace DSP
}  // namespace Audio
}  // namespace Quarn
