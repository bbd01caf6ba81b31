#include "Quarn/Math/SweptCurvesFunction.h"

#include <cmath>
#include <vector>

#include "Quarn/Math/ConstantFunction.h"
#include "Quarn/Math/FunctionMember.h"
#include "Quarn/Math/SweptRing.h"
#include "Quarn/Serialization/SerializationUtils.h"
#include "Quarn/Serialization/VectorSerializer.h"

namespace Quarn {
namespace Math {

namespace {
const char kTypeId[] = "{D4E5AB2C-72BD-446e-BC18-BA7745DCA94A}";
const int kVersion = 1;
const char kValuePrefix[] = "value";

// Writes the curve ring: "valueCount", then each slot's curve as a run-time typed member
// ("isNull" true for an empty slot).
class CCurvesWriter : public virtual Serialization::ISerialize {
public:
  explicit CCurvesWriter(const CSweptCurvesFunction::CurveRing& curves) : curves(curves) {}

  bool Serialize(Serialization::IWriteDataStream& stream) const override {
    const int count = curves.GetSize();
    bool result = stream.WriteInt(Serialization::MakeCountKey(kValuePrefix).c_str(), count);
    for (int i = 0; i < count; ++i)
      result = WriteFunctionMember(stream, Serialization::MakeItemKey(kValuePrefix, i).c_str(), curves[i]) && result;
    return result;
  }

private:
  const CSweptCurvesFunction::CurveRing& curves;
};

// Reads the curve ring; the curves are handed over only when every slot was read.
class CCurvesReader : public virtual Serialization::IDeSerialize {
public:
  ~CCurvesReader() override { DeleteRead(); }

  bool DeSerialize(const Serialization::IReadDataStream& stream) override {
    DeleteRead();
    int count = 0;
    if (!stream.ReadInt(Serialization::MakeCountKey(kValuePrefix).c_str(), count))
      return false;
    if (!Serialization::IsValidCount(count))
      return false;
    for (int i = 0; i < count; ++i) {
      Serialization::TRuntimeDeSerializer<IFunction> item;
      const bool ok = stream.ReadObject(Serialization::MakeItemKey(kValuePrefix, i).c_str(), item);
      IFunction* curve = item.Detach();
      if (!ok) {
        delete curve;
        DeleteRead();
        return false;
      }
      read.push_back(curve);
    }
    complete = true;
    return true;
  }

  // Moves the curves read into ring (sized to their number); the reader keeps none.
  void HandOver(CSweptCurvesFunction::CurveRing& ring) {
    ring.SetSize(int(read.size()), true);
    for (int i = 0; i < int(read.size()); ++i)
      ring[i] = read[i];
    read.clear();
  }

  bool IsComplete() const { return complete; }

private:
  void DeleteRead() {
    for (IFunction* curve : read)
      delete curve;
    read.clear();
    complete = false;
  }

  std::vector<IFunction*> read;
  bool complete = false;
};
} // namespace

const char* CSweptCurvesFunction::GetClassTypeId() { return kTypeId; }

CSweptCurvesFunction::CSweptCurvesFunction()
    : defaultValue(new CConstantFunction(0.0f)), currentIndex(-1), mask(0), pointsCount(0), duration(0.0f),
      pointsPerSecond(0.0f) {}

CSweptCurvesFunction::~CSweptCurvesFunction() {
  ClearCurves();
  delete defaultValue;
}

void CSweptCurvesFunction::ClearCurves() {
  for (int i = 0; i < values.GetSize(); ++i) {
    delete values[i];
    values[i] = nullptr;
  }
  values.SetSize(0, true);
  times.SetSize(0, true);
  // Without slots there is no history left to answer from.
  currentIndex = -1;
  pointsCount = 0;
}

void CSweptCurvesFunction::SetPointsCount(unsigned int count) {
  ClearCurves();
  const int capacity = SweptRing::RoundCapacity(count);
  values.SetSize(capacity, true);
  times.SetSize(capacity, true);
  for (int i = 0; i < capacity; ++i) {
    values[i] = nullptr;
    times[i] = 0.0f;
  }
  mask = capacity - 1;
  currentIndex = -1;
  pointsCount = 0;
}

void CSweptCurvesFunction::SetDefaultValue(const IFunction& curve) {
  // Cloned first: the curve given may be the default itself.
  IFunction* copy = curve.Clone();
  delete defaultValue;
  defaultValue = copy;
}

bool CSweptCurvesFunction::AddCurve(float time, const IFunction& curve) {
  if (times.GetSize() == 0)
    return false;
  // Cloned before the ring changes: the curve given may be one the ring holds.
  IFunction* copy = curve.Clone();
  int slot = 0;
  if (!SweptRing::AddPoint(times.GetData(), times.GetSize(), mask, currentIndex, pointsCount, pointsPerSecond, time,
                           slot)) {
    delete copy;
    return false;
  }
  delete values[slot];
  values[slot] = copy;
  return true;
}

float CSweptCurvesFunction::CurveValue(int slot, float y) const {
  // A recorded slot can only be empty in a damaged stored state; it answers like the default.
  const IFunction* curve = values[slot];
  return curve != nullptr ? curve->GetValue(y) : defaultValue->GetValue(y);
}

float CSweptCurvesFunction::GetValue(float x, float y) const {
  int a = 0;
  int b = 0;
  float f = 0.0f;
  switch (SweptRing::Locate(times.GetData(), currentIndex, mask, pointsCount, pointsPerSecond, x, a, b, f)) {
  case SweptRing::eNewest:
    return CurveValue(currentIndex & mask, y);
  case SweptRing::eInterpolate: {
    const float va = CurveValue(a, y);
    const float vb = CurveValue(b, y);
    return (vb - va) * f + va;
  }
  case SweptRing::eDefault:
    break;
  }
  return defaultValue->GetValue(y);
}

IBinaryFunction* CSweptCurvesFunction::Clone() const {
  CSweptCurvesFunction* copy = new CSweptCurvesFunction();
  copy->SetDefaultValue(*defaultValue);
  copy->values.SetSize(values.GetSize(), true);
  for (int i = 0; i < values.GetSize(); ++i)
    copy->values[i] = values[i] != nullptr ? values[i]->Clone() : nullptr;
  copy->times = times;
  copy->currentIndex = currentIndex;
  copy->mask = mask;
  copy->pointsCount = pointsCount;
  copy->duration = duration;
  copy->pointsPerSecond = pointsPerSecond;
  return copy;
}

bool CSweptCurvesFunction::Serialize(Serialization::IWriteDataStream& stream) const {
  bool result = stream.WriteInt("version", kVersion);
  const CCurvesWriter valuesWriter(values);
  result = stream.WriteObject("values", valuesWriter) && result;
  const Serialization::TVectorSerializer<FloatRing> timesWriter(&times, "time");
  result = stream.WriteObject("times", timesWriter) && result;
  result = stream.WriteInt("currentIndex", currentIndex) && result;
  result = stream.WriteInt("mask", mask) && result;
  result = stream.WriteInt("pointsCount", pointsCount) && result;
  result = stream.WriteFloat("duration", duration) && result;
  result = stream.WriteFloat("pointsPerSecond", pointsPerSecond) && result;
  result = WriteFunctionMember(stream, "defaultValue", defaultValue) && result;
  return result;
}

void CSweptCurvesFunction::ResetToEmpty() {
  ClearCurves();
  mask = 0;
  currentIndex = 0;
  pointsCount = 0;
}

bool CSweptCurvesFunction::DeSerialize(const Serialization::IReadDataStream& stream) {
  ClearCurves();
  delete defaultValue;
  defaultValue = nullptr;
  mask = 0;

  // The version is read for completeness; nothing depends on it.
  int version = 0;
  stream.ReadInt("version", version);
  CCurvesReader valuesReader;
  bool result = stream.ReadObject("values", valuesReader) && valuesReader.IsComplete();
  if (result)
    valuesReader.HandOver(values);
  Serialization::TDynamicVectorDeSerializer<FloatRing> timesReader(&times, "time");
  result = stream.ReadObject("times", timesReader) && result;
  result = stream.ReadInt("currentIndex", currentIndex) && result;
  result = stream.ReadInt("mask", mask) && result;
  result = stream.ReadInt("pointsCount", pointsCount) && result;
  result = stream.ReadFloat("duration", duration) && result;
  result = stream.ReadFloat("pointsPerSecond", pointsPerSecond) && result;
  defaultValue = ReadFunctionMember<IFunction>(stream, "defaultValue");
  if (defaultValue == nullptr) {
    defaultValue = new CConstantFunction(0.0f);
    result = false;
  }

  if (!SweptRing::IsValidState(times.GetData(), values.GetSize(), times.GetSize(), mask, currentIndex,
                               pointsCount)) {
    ResetToEmpty();
    delete defaultValue;
    defaultValue = new CConstantFunction(0.0f);
    return false;
  }
  if (!std::isfinite(pointsPerSecond) || pointsPerSecond < 0.0f)
    pointsPerSecond = pointsCount > 1 ? SweptRing::PointsPerSecond(times.GetData(), currentIndex, mask, pointsCount)
                                      : 0.0f;
  return result;
}

} // namespace Math
} // namespace Quarn
