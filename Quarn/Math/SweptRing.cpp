#include "Quarn/Math/SweptRing.h"

#include <cmath>

namespace Quarn {
namespace Math {
namespace SweptRing {

int RoundCapacity(unsigned int count) {
  if (count == 0)
    return 1;
  if (count >= unsigned(kMaxCapacity))
    return kMaxCapacity;
  if (count >= 2 && (count & (count - 1)) == 0)
    return int(count);
  int capacity = 1;
  while (unsigned(capacity) <= count)
    capacity <<= 1;
  return capacity;
}

bool IsValidState(const float* times, int valuesSize, int timesSize, int mask, int currentIndex,
                  int pointsCount) {
  if (valuesSize != timesSize)
    return false;
  if (mask < 1 || mask >= kMaxCapacity)
    return false;
  const int capacity = mask + 1;
  if (timesSize != capacity || (capacity & mask) != 0)
    return false;
  if (pointsCount < 0 || pointsCount > capacity)
    return false;
  if (currentIndex == -1)
    return pointsCount == 0;
  if (currentIndex < 0 || currentIndex > mask)
    return false;
  for (int k = currentIndex - pointsCount + 1; k < currentIndex; ++k) {
    if (!(times[k & mask] < times[(k + 1) & mask]))
      return false;
  }
  return true;
}

float PointsPerSecond(const float* times, int currentIndex, int mask, int pointsCount) {
  const float span = times[currentIndex & mask] - times[(currentIndex + 1 - pointsCount) & mask];
  return float(pointsCount - 1) / span;
}

bool AddPoint(float* times, int capacity, int mask, int& currentIndex, int& pointsCount,
              float& pointsPerSecond, float time, int& slot) {
  if (capacity <= 0 || std::isnan(time))
    return false;
  if (currentIndex != -1 && !(time > times[currentIndex & mask]))
    return false;
  currentIndex = (currentIndex + 1) & mask;
  if (pointsCount < capacity)
    ++pointsCount;
  times[currentIndex] = time;
  if (pointsCount > 1)
    pointsPerSecond = PointsPerSecond(times, currentIndex, mask, pointsCount);
  slot = currentIndex;
  return true;
}

EAnswer Locate(const float* times, int currentIndex, int mask, int pointsCount, float pointsPerSecond, float x,
               int& a, int& b, float& f) {
  if (pointsCount <= 0)
    return eDefault;
  if (x >= 0.0f)
    return eNewest;
  if (pointsCount == 1)
    return eDefault;
  const int i = currentIndex;
  const float t = x + times[i & mask];
  if (std::isnan(t))
    return eDefault;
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

  while (g < i - 1 && t > times[g & mask])
    ++g;
  while (t <= times[g & mask]) {
    --g;
    if (g <= lo)
      return eDefault;
  }
  if (g >= i)
    return eNewest;

  a = g & mask;
  b = (g + 1) & mask;
  f = (t - times[a]) / (times[b] - times[a]);
  return eInterpolate;
}

} // namespace SweptRing
} // namespace Math
} // namespace Quarn
