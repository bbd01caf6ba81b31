/*
 * A one-argument function over recent history: scalar values recorded at increasing times,
 * answered by linear interpolation at a time offset before the newest point. The values live in a
 * float array, slot for slot with the times of a CSweptRing. The ring chooses the slots and
 * decides which case applies, and this class only stores and blends the values. AddValue has no
 * slots to fill until SetPointsCount has been called.
 */
#include "Quarn/Math/SweptValues.h"

#include "Quarn/Serialization/VectorSerializer.h"

namespace Quarn {
namespace Math {

namespace {
const char kTypeId[] = "{852FDB81-5DDA-4440-9598-AF98A8CFBC3D}";
const int kVersion = 1;
}  // namespace

const char* CSweptValues::GetClassTypeId()
{
    return kTypeId;
}

CSweptValues::CSweptValues() : defaultValue(0.0f) {}

// Copies the ring and the values whole; Clone relies on this.
CSweptValues::CSweptValues(const CSweptValues& other)
    : IFunction(), defaultValue(other.defaultValue), values(other.values), ring(other.ring)
{}

void CSweptValues::SetPointsCount(unsigned int count)
{
    const int capacity = ring.Restart(count);
    values.SetSize(capacity, true);
    for (int i = 0; i < capacity; ++i)
        values[i] = 0.0f;
}

void CSweptValues::SetDuration(float seconds)
{
    // Changed only by a really different value: equal values and NaN leave it as it is.
    const float duration = ring.GetDuration();
    // NaN fails both comparisons, so it never replaces the duration.
    if (seconds < duration || seconds > duration)
        ring.SetDuration(seconds);
}

bool CSweptValues::AddValue(float time, float value)
{
    int slot = 0;
    // When the ring refuses the time, the value is not stored and nothing changes.
    if (!ring.Add(time, slot))
        return false;
    values[slot] = value;
    return true;
}

float CSweptValues::GetValue(float x) const
{
    int a = 0;
    int b = 0;
    float f = 0.0f;
    switch (ring.Locate(x, a, b, f))
    {
    case CSweptRing::eNewest: return values[ring.GetNewestSlot()];
    // Example: values 10 and 20 with f = 0.6 give (20 - 10) * 0.6 + 10 = 16.
    case CSweptRing::eInterpolate: return (values[b] - values[a]) * f + values[a];
    case CSweptRing::eDefault: break;
    }
    return defaultValue;
}

IFunction* CSweptValues::Clone() const
{
    return new CSweptValues(*this);
}

size_t CSweptValues::GetHeldBytes() const
{
    // Adds the object itself to its two arrays, the values and the ring's times, each counted as a
    // heap block.
    return HeapBlockBytes(sizeof(*this)) + HeapBlockBytes(size_t(values.GetSize()) * sizeof(float)) +
           HeapBlockBytes(size_t(ring.GetCapacity()) * sizeof(float));
}

bool CSweptValues::Serialize(Serialization::IWriteDataStream& stream) const
{
    bool result = stream.WriteInt("version", kVersion);
    const Serialization::TVectorSerializer<FloatRing> valuesWriter(&values, "value");
    result = stream.WriteObject("values", valuesWriter) && result;
    result = ring.Serialize(stream) && result;
    result = stream.WriteFloat("defaultValue", defaultValue) && result;
    return result;
}

bool CSweptValues::DeSerialize(const Serialization::IReadDataStream& stream)
{
    values.SetSize(0, true);

    int version = 0;
    // The version is read, but nothing here checks its value.
    bool result = stream.ReadInt("version", version);
    Serialization::TDynamicVectorDeSerializer<FloatRing> valuesReader(&values, "value");
    result = stream.ReadObject("values", valuesReader) && result;
    result = ring.DeSerialize(stream) && result;
    result = stream.ReadFloat("defaultValue", defaultValue) && result;

    // The check compares the number of values read against the ring's times, so the two arrays
    // must match slot for slot.
    if (!ring.CheckRead(values.GetSize()))
    {
        // A state that does not hold together is dropped whole: the object answers its default
        // until SetPointsCount gives it slots again.
        values.SetSize(0, true);
        defaultValue = 0.0f;
        return false;
    }
    return result;
}

}  // namespace Math
}  // namespace Quarn
