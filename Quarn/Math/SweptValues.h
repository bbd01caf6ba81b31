#pragma once

#include "Quarn/Core/DynamicVector.h"
#include "Quarn/Math/Function.h"
#include "Quarn/Math/HeldBytes.h"
#include "Quarn/Math/SweptRing.h"

namespace Quarn {
namespace Math {

// The recent history of a value as a curve of time: GetValue(x) is the value x seconds before
// the newest point (x <= 0), interpolated linearly between recorded points. Points live in a
// ring whose capacity is a power of two, so a slot is the point index masked.
class CSweptValues : public virtual IFunction, public virtual IHeldBytes
{
public:
    typedef CSweptRing::FloatRing FloatRing;

    CSweptValues();

    static const char* GetClassTypeId();

    // Starts a new history with room for count points, rounded up to a power of two (0 gives 1;
    // counts beyond the largest ring a stored state may hold are cut to it).
    void SetPointsCount(unsigned int count);
    // The history length in seconds, kept for the owner; ignored by evaluation.
    void SetDuration(float seconds);
    float GetDuration() const { return ring.GetDuration(); }
    void SetDefaultValue(float value) { defaultValue = value; }
    float GetDefaultValue() const { return defaultValue; }

    // Appends a point. Refused (false, nothing changed) when the time is not later than the
    // newest recorded time, or when the ring has no slots yet.
    bool AddValue(float time, float value);

    int GetPointsCount() const { return ring.GetPointsCount(); }
    int GetCapacity() const { return ring.GetCapacity(); }
    float GetPointsPerSecond() const { return ring.GetPointsPerSecond(); }

    bool Serialize(Serialization::IWriteDataStream& stream) const override;
    bool DeSerialize(const Serialization::IReadDataStream& stream) override;
    const char* GetTypeId() const override { return GetClassTypeId(); }
    float GetValue(float x) const override;
    IFunction* Clone() const override;
    // The object and its two rings of samples.
    size_t GetHeldBytes() const override;

private:
    CSweptValues(const CSweptValues& other);
    CSweptValues& operator=(const CSweptValues&) = delete;

    float defaultValue;
    // One value per slot of the ring.
    FloatRing values;
    CSweptRing ring;
};

}  // namespace Math
}  // namespace Quarn
