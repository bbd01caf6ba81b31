#pragma once

// Ring arithmetic shared by the swept values and the swept curves. A ring of capacity c (a
// power of two) keeps points under unmasked indices: the newest is currentIndex, the oldest
// currentIndex - pointsCount + 1, and point k lives in slot k & (c - 1).

namespace Quarn {
namespace Math {
namespace SweptRing {

// The largest ring: any history the owners record fits, and a stored ring of this size can be
// read back (larger stored counts are taken as damaged).
const int kMaxCapacity = 1 << 20;

// The capacity for a requested count: 0 gives 1, a power of two of at least 2 is kept, any
// other count (1 included) gives the next power of two above it; capped at kMaxCapacity.
int RoundCapacity(unsigned int count);

// Whether a stored ring can be used: both rings of one size, that size mask + 1, a power of two
// of at least 2; the newest slot inside the ring (or -1 with no points); the point count within
// the capacity; and the recorded times strictly increasing (so no NaN among them).
bool IsValidState(const float* times, int valuesSize, int timesSize, int mask, int currentIndex,
                  int pointsCount);

// (pointsCount - 1) / (newest time - oldest time), in single precision.
float PointsPerSecond(const float* times, int currentIndex, int mask, int pointsCount);

// Appends a point to the time ring: refused when the ring has no slots, when the time is NaN or
// when it is not later than the newest time. Otherwise advances currentIndex and pointsCount,
// stores the time, updates pointsPerSecond and returns the slot for the value.
bool AddPoint(float* times, int capacity, int mask, int& currentIndex, int& pointsCount,
              float& pointsPerSecond, float time, int& slot);

enum EAnswer { eDefault, eNewest, eInterpolate };

// Where the time x seconds relative to the newest point falls: at or after it (eNewest), at or
// before the oldest point, with a single point, or at a NaN time (eDefault), or between slots a
// and b at the fraction f (eInterpolate). Every walk is bounded by the point count.
EAnswer Locate(const float* times, int currentIndex, int mask, int pointsCount, float pointsPerSecond, float x,
               int& a, int& b, float& f);

} // namespace SweptRing
} // namespace Math
} // namespace Quarn
