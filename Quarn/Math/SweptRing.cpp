/*
 * Implements the time ring: a power-of-two array of strictly increasing times, with a point count
 * and a recording density. Restart sizes the ring. Add appends a time and reports the slot where
 * the owner stores its value. Locate maps a time offset to the newest slot, to two neighbouring
 * slots with a fraction, or to the default answer. Serialize and DeSerialize move the raw fields,
 * and CheckRead must follow DeSerialize before Add or Locate is used, since both rely on the
 * invariants it checks.
 */
#include "Quarn/Math/SweptRing.h"

#include <cmath>

#include "Quarn/Serialization/VectorSerializer.h"

namespace Quarn {
namespace Math {

int CSweptRing::RoundCapacity(unsigned int count)
{
    if (count == 0)
        return 1;
    if (count >= unsigned(kMaxCapacity))
        return kMaxCapacity;
    if (count >= 2 && (count & (count - 1)) == 0)
        return int(count);
    // The loop finds the smallest power of two strictly above count: for 5 it steps 1, 2, 4, 8;
    // for 1 it gives 2. Because count is below 2^20 here, the shift cannot overflow.
    int capacity = 1;
    while (unsigned(capacity) <= count)
        capacity <<= 1;
    return capacity;
}

// A currentIndex of -1 marks an empty history, and a mask of 0 marks a ring with no slots.
CSweptRing::CSweptRing() : currentIndex(-1), mask(0), pointsCount(0), duration(0.0f), pointsPerSecond(0.0f) {}

int CSweptRing::Restart(unsigned int count)
{
    const int capacity = RoundCapacity(count);
    times.SetSize(capacity, true);
    for (int i = 0; i < capacity; ++i)
        times[i] = 0.0f;
    // Masking works as a modulo only because capacity is a power of two: with capacity 8 the mask
    // is 7, and index 9 lands in slot 1.
    mask = capacity - 1;
    currentIndex = -1;
    pointsCount = 0;
    return capacity;
}

void CSweptRing::Clear()
{
    times.SetSize(0, true);
    // Without slots there is no history left to answer from.
    currentIndex = -1;
    pointsCount = 0;
}

float CSweptRing::DensityFromTimes() const
{
    // Points per second is (points - 1) divided by the span from the oldest time to the newest.
    // For times 1.0, 1.5, 2.0 and 2.5 this gives 3 / 1.5 = 2. Callers need more than one point,
    // and the strictly increasing times keep the span positive.
    const float span = times[currentIndex & mask] - times[(currentIndex + 1 - pointsCount) & mask];
    return float(pointsCount - 1) / span;
}

bool CSweptRing::Add(float time, int& slot)
{
    const int capacity = times.GetSize();
    if (capacity <= 0 || std::isnan(time))
        return false;
    // Equal times are refused as well, which keeps the times strictly increasing, so the
    // interpolation in Locate never divides by zero.
    if (currentIndex != -1 && !(time > times[currentIndex & mask]))
        return false;
    // The index is stored masked: the first point goes to slot 0, and once the ring is full each
    // new point overwrites the oldest one.
    currentIndex = (currentIndex + 1) & mask;
    if (pointsCount < capacity)
        ++pointsCount;
    times[currentIndex] = time;
    if (pointsCount > 1)
        pointsPerSecond = DensityFromTimes();
    slot = currentIndex;
    return true;
}

CSweptRing::EAnswer CSweptRing::Locate(float x, int& a, int& b, float& f) const
{
    if (pointsCount <= 0)
        return eDefault;
    if (x >= 0.0f)
        return eNewest;
    if (pointsCount == 1)
        return eDefault;
    // Worked example: capacity 8, times 1.0, 1.5, 2.0 and 2.5 in slots 0 to 3, density 2, and x =
    // -0.7. Then t = 1.8, lo = -1, and the guess is -0.9, which truncates to g = 3. The back walk
    // stops at g = 1, giving a = 1, b = 2 and f = 0.6.
    const int i = currentIndex;
    const float t = x + times[i & mask];
    if (std::isnan(t))
        return eDefault;
    // lo is one below the oldest point's index. Indices below 0 wrap through the mask, so -1 & 7
    // is 7.
    const int lo = i - pointsCount;

    // The starting guess from the recording density lands on or next to the interval when the
    // points are regular. It is kept between the oldest and the newest point, so that no stored
    // density (negative, infinite, NaN) can send it outside the recorded points or overflow the
    // conversion to an integer.
    const double guess = double(x * pointsPerSecond) + 0.5;
    int g;
    if (guess >= 0.0)
        g = i;
    else if (!(guess > double(lo + 1 - i)))
        g = lo + 1;
    else
        g = i + int(guess);

    // Walks forward while t lies after point g, stopping one short of the newest point.
    while (g < i - 1 && t > times[g & mask])
        ++g;
    // Walks back until point g is strictly before t; reaching lo means t is at or before the
    // oldest point.
    while (t <= times[g & mask])
    {
        --g;
        if (g <= lo)
            return eDefault;
    }
    if (g >= i)
        return eNewest;

    a = g & mask;
    b = (g + 1) & mask;
    // t lies after times[a] and at or before times[b], so f is in (0, 1].
    f = (t - times[a]) / (times[b] - times[a]);
    return eInterpolate;
}

bool CSweptRing::Serialize(Serialization::IWriteDataStream& stream) const
{
    const Serialization::TVectorSerializer<FloatRing> timesWriter(&times, "time");
    // Each write comes before the && so that it still runs after an earlier failure.
    bool result = stream.WriteObject("times", timesWriter);
    result = stream.WriteInt("currentIndex", currentIndex) && result;
    result = stream.WriteInt("mask", mask) && result;
    result = stream.WriteInt("pointsCount", pointsCount) && result;
    result = stream.WriteFloat("duration", duration) && result;
    result = stream.WriteFloat("pointsPerSecond", pointsPerSecond) && result;
    return result;
}

bool CSweptRing::DeSerialize(const Serialization::IReadDataStream& stream)
{
    // The fields are reset first, so a key that fails to read leaves an empty value rather than a
    // stale one.
    times.SetSize(0, true);
    currentIndex = -1;
    mask = 0;
    pointsCount = 0;
    Serialization::TDynamicVectorDeSerializer<FloatRing> timesReader(&times, "time");
    bool result = stream.ReadObject("times", timesReader);
    result = stream.ReadInt("currentIndex", currentIndex) && result;
    result = stream.ReadInt("mask", mask) && result;
    result = stream.ReadInt("pointsCount", pointsCount) && result;
    result = stream.ReadFloat("duration", duration) && result;
    result = stream.ReadFloat("pointsPerSecond", pointsPerSecond) && result;
    return result;
}

bool CSweptRing::IsValid(int valuesSize) const
{
    const int timesSize = times.GetSize();
    if (valuesSize != timesSize)
        return false;
    // This keeps the capacity between 2 and 2^20.
    if (mask < 1 || mask >= kMaxCapacity)
        return false;
    const int capacity = mask + 1;
    // capacity & mask is zero only for a power of two: 8 & 7 is 0, while 6 & 5 is 4.
    if (timesSize != capacity || (capacity & mask) != 0)
        return false;
    if (pointsCount < 0 || pointsCount > capacity)
        return false;
    if (currentIndex == -1)
        return pointsCount == 0;
    if (currentIndex < 0 || currentIndex > mask)
        return false;
    // Checks each consecutive pair of recorded points, letting indices below 0 wrap through the
    // mask. The negated < test also rejects NaN.
    for (int k = currentIndex - pointsCount + 1; k < currentIndex; ++k)
    {
        if (!(times[k & mask] < times[(k + 1) & mask]))
            return false;
    }
    return true;
}

bool CSweptRing::CheckRead(int valuesSize)
{
    if (!IsValid(valuesSize))
    {
        times.SetSize(0, true);
        mask = 0;
        currentIndex = 0;
        pointsCount = 0;
        return false;
    }
    // The density only seeds the search, so an unusable stored value is rebuilt from the times, or
    // set to 0 when there are fewer than two points.
    if (!std::isfinite(pointsPerSecond) || pointsPerSecond < 0.0f)
        pointsPerSecond = pointsCount > 1 ? DensityFromTimes() : 0.0f;
    return true;
}

}  // namespace Math
}  // namespace Quarn
