#include "Quarn/Math/SweptValues.h"

#include <cmath>

#include "Quarn/Math/SweptRing.h"
#include "Quarn/Serialization/VectorSerializer.h"

namespace Quarn {
namespace Math {

namespace {
const char kTypeId[] = "{852FDB81-5DDA-4440-9598-AF98A8CFBC3D}";
const int kVersion = 1;
} // namespace

const char* CSweptValues::GetClassTypeId() { return kTypeId; }

CSweptValues::CSweptValues()
    : defaultValue(0.0f), currentIndex(-1), mask(0), pointsCount(0), duration(0.0f), pointsPerSecond(0.0f) {}

CSweptValues::CSweptValues(const CSweptValues& other)
    : IFunction(), defaultValue(other.defaultValue), values(other.values), times(other.times),
      currentIndex(other.currentIndex), mask(other.mask), pointsCount(other.pointsCount), duration(other.duration),
      pointsPerSecond(other.pointsPerSecond) {}

void CSweptValues::SetPointsCount(unsigned int count) {
  const int capacity = SweptRing::RoundCapacity(count);
  values.SetSize(capacity, true);
  times.SetSize(capacity, true);
  for (int i = 0; i < capacity; ++i) {
    values[i] = 0.0f;
    times[i] = 0.0f;
  }
  mask = capacity - 1;
  currentIndex = -1;
  pointsCount = 0;
}

void CSweptValues::SetDuration(float seconds) {
  // Changed only by a really different value: equal values and NaN leave it as it is.
  if (seconds < duration || seconds > duration)
    duration = seconds;
}

bool CSweptValues::AddValue(float time, float value) {
  int slot = 0;
  if (!SweptRing::AddPoint(times.GetData(), times.GetSize(), mask, currentIndex, pointsCount, pointsPerSecond,
                           time, slot))
    return false;
  values[slot] = value;
  return true;
}

float CSweptValues::GetValue(float x) const {
  int a = 0;
  int b = 0;
  float f = 0.0f;
  switch (SweptRing::Locate(times.GetData(), currentIndex, mask, pointsCount, pointsPerSecond, x, a, b, f)) {
  case SweptRing::eNewest:
    return values[currentIndex & mask];
  case SweptRing::eInterpolate:
    return (values[b] - values[a]) * f + values[a];
  case SweptRing::eDefault:
    break;
  }
  return defaultValue;
}

IFunction* CSweptValues::Clone() const { return new CSweptValues(*this); }

bool CSweptValues::Serialize(Serialization::IWriteDataStream& stream) const {
  bool result = stream.WriteInt("version", kVersion);
  const Serialization::TVectorSerializer<FloatRing> valuesWriter(&values, "value");
  result = stream.WriteObject("values", valuesWriter) && result;
  const Serialization::TVectorSerializer<FloatRing> timesWriter(&times, "time");
  result = stream.WriteObject("times", timesWriter) && result;
  result = stream.WriteInt("currentIndex", currentIndex) && result;
  result = stream.WriteInt("mask", mask) && result;
  result = stream.WriteInt("pointsCount", pointsCount) && result;
  result = stream.WriteFloat("duration", duration) && result;
  result = stream.WriteFloat("pointsPerSecond", pointsPerSecond) && result;
  result = stream.WriteFloat("defaultValue", defaultValue) && result;
  return result;
}

bool CSweptValues::DeSerialize(const Serialization::IReadDataStream& stream) {
  values.SetSize(0, true);
  times.SetSize(0, true);
  currentIndex = -1;
  mask = 0;
  pointsCount = 0;

  int version = 0;
  bool result = stream.ReadInt("version", version);
  Serialization::TDynamicVectorDeSerializer<FloatRing> valuesReader(&values, "value");
  result = stream.ReadObject("values", valuesReader) && result;
  Serialization::TDynamicVectorDeSerializer<FloatRing> timesReader(&times, "time");
  result = stream.ReadObject("times", timesReader) && result;
  result = stream.ReadInt("currentIndex", currentIndex) && result;
  result = stream.ReadInt("mask", mask) && result;
  result = stream.ReadInt("pointsCount", pointsCount) && result;
  result = stream.ReadFloat("duration", duration) && result;
  result = stream.ReadFloat("pointsPerSecond", pointsPerSecond) && result;
  result = stream.ReadFloat("defaultValue", defaultValue) && result;

  if (!SweptRing::IsValidState(times.GetData(), values.GetSize(), times.GetSize(), mask, currentIndex,
                               pointsCount)) {
    // A state that does not hold together is dropped whole: the object answers its default
    // until SetPointsCount gives it slots again.
    values.SetSize(0, true);
    times.SetSize(0, true);
    mask = 0;
    currentIndex = 0;
    pointsCount = 0;
    defaultValue = 0.0f;
    return false;
  }
  // The density only steers the starting guess of a search; a damaged one is derived again.
  if (!std::isfinite(pointsPerSecond) || pointsPerSecond < 0.0f)
    pointsPerSecond = pointsCount > 1 ? SweptRing::PointsPerSecond(times.GetData(), currentIndex, mask, pointsCount)
                                      : 0.0f;
  return result;
}

} // namespace Math
} // namespace Quarn
