#pragma once

#include "Quarn/Core/DynamicVector.h"
#include "Quarn/Serialization/DataStream.h"

namespace Quarn {
namespace Math {

// The time ring and bookkeeping shared by the swept values and the swept curves; each of them
// keeps its own ring of values beside it, slot for slot. A ring of capacity c (a power of two)
// keeps points under unmasked indices: the newest is currentIndex, the oldest
// currentIndex - pointsCount + 1, and point k lives in slot k & (c - 1).
class CSweptRing
{
public:
    typedef Core::TDynamicVector<float, Core::CStepGrowthStrategy, Core::TEqualOperatorCopier> FloatRing;

    // The largest ring: any history the owners record fits, and a stored ring of this size can be
    // read back (larger stored counts are taken as damaged).
    static const int kMaxCapacity = 1 << 20;

    // The capacity for a requested count: 0 gives 1, a power of two of at least 2 is kept, any
    // other count (1 included) gives the next power of two above it; capped at kMaxCapacity.
    static int RoundCapacity(unsigned int count);

    enum EAnswer
    {
        eDefault,
        eNewest,
        eInterpolate
    };

    // No slots and no points.
    CSweptRing();

    // Starts a new history with room for count points (rounded by RoundCapacity); every time slot
    // becomes 0. The duration and the density are kept. Returns the capacity.
    int Restart(unsigned int count);
    // Gives the slots up, leaving no point to answer from; the mask is kept.
    void Clear();

    int GetCapacity() const { return times.GetSize(); }
    int GetPointsCount() const { return pointsCount; }
    float GetPointsPerSecond() const { return pointsPerSecond; }
    float GetDuration() const { return duration; }
    void SetDuration(float seconds) { duration = seconds; }
    // The slot of the newest point.
    int GetNewestSlot() const { return currentIndex & mask; }

    // Appends a point: refused when the ring has no slots, when the time is NaN or when it is not
    // later than the newest time. Otherwise advances the history, updates the density and gives
    // the slot for the value.
    bool Add(float time, int& slot);

    // Where the time x seconds relative to the newest point falls: at or after it (eNewest), at or
    // before the oldest point, with a single point, or at a NaN time (eDefault), or between slots a
    // and b at the fraction f (eInterpolate). Every walk is bounded by the point count.
    EAnswer Locate(float x, int& a, int& b, float& f) const;

    // Writes "times", "currentIndex", "mask", "pointsCount", "duration" and "pointsPerSecond", all
    // of them always; true only when every write succeeded.
    bool Serialize(Serialization::IWriteDataStream& stream) const;
    // Reads the same keys after emptying the ring; true only when every read succeeded.
    bool DeSerialize(const Serialization::IReadDataStream& stream);
    // Whether the state read holds together with a value ring of valuesSize slots: both rings of
    // one size, that size mask + 1, a power of two of at least 2; the newest slot inside the ring
    // (or -1 with no points); the point count within the capacity; and the recorded times strictly
    // increasing (so no NaN among them). A state that does not is dropped: no slots, mask 0,
    // currentIndex 0, no points, the duration and density kept as read. A damaged density of a
    // valid state is derived again from the times, since it only steers the search.
    bool CheckRead(int valuesSize);

private:
    bool IsValid(int valuesSize) const;
    float DensityFromTimes() const;

    FloatRing times;
    int currentIndex;
    int mask;
    int pointsCount;
    float duration;
    float pointsPerSecond;
};

}  // namespace Math
}  // namespace Quarn
