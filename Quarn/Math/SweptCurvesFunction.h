#pragma once

#include "Quarn/Core/DynamicVector.h"
#include "Quarn/Math/Function.h"
#include "Quarn/Math/HeldBytes.h"
#include "Quarn/Math/SweptRing.h"

namespace Quarn {
namespace Math {

// The recent history of a curve as a surface: GetValue(x, y) interpolates, at the time offset
// x (seconds before the newest point, x <= 0), between the two recorded curves evaluated at y.
// Owns every recorded curve and its default curve.
class CSweptCurvesFunction : public virtual IBinaryFunction, public virtual IHeldBytes
{
public:
    typedef CSweptRing::FloatRing FloatRing;
    typedef Core::TDynamicVector<IFunction*, Core::CStepGrowthStrategy, Core::TEqualOperatorCopier> CurveRing;

    CSweptCurvesFunction();
    ~CSweptCurvesFunction() override;

    static const char* GetClassTypeId();

    // Starts a new history with room for count curves, rounded up to a power of two.
    void SetPointsCount(unsigned int count);
    void SetDuration(float seconds) { ring.SetDuration(seconds); }
    float GetDuration() const { return ring.GetDuration(); }
    // Holds a clone of curve as the answer where no recorded point applies.
    void SetDefaultValue(const IFunction& curve);
    const IFunction& GetDefaultValue() const { return *defaultValue; }

    // Appends a clone of curve. Refused (false, nothing changed) when the time is not later than
    // the newest recorded time, or when the ring has no slots yet.
    bool AddCurve(float time, const IFunction& curve);
    // Deletes every recorded curve and gives the rings up; the history is empty afterwards.
    void ClearCurves();

    // The curve the next AddCurve replaces, or null when its slot holds none.
    const IFunction* GetNextDropped() const;

    int GetPointsCount() const { return ring.GetPointsCount(); }
    int GetCapacity() const { return ring.GetCapacity(); }
    float GetPointsPerSecond() const { return ring.GetPointsPerSecond(); }

    bool Serialize(Serialization::IWriteDataStream& stream) const override;
    bool DeSerialize(const Serialization::IReadDataStream& stream) override;
    const char* GetTypeId() const override { return GetClassTypeId(); }
    float GetValue(float x, float y) const override;
    IBinaryFunction* Clone() const override;
    // The object, its rings, its default curve and every curve it holds: a walk over the ring.
    size_t GetHeldBytes() const override;

private:
    CSweptCurvesFunction(const CSweptCurvesFunction&) = delete;
    CSweptCurvesFunction& operator=(const CSweptCurvesFunction&) = delete;

    float CurveValue(int slot, float y) const;
    // Deletes every recorded curve and empties the value ring; the time ring is left as it is.
    void DeleteCurves();

    IFunction* defaultValue;
    // One curve per slot of the ring, null in a slot that holds none.
    CurveRing values;
    CSweptRing ring;
};

}  // namespace Math
}  // namespace Quarn
