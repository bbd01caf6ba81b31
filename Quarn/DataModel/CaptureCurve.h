#pragma once

#include "Quarn/DataModel/CaptureFunctionObject.h"
#include "Quarn/DataModel/CaptureObject.h"
#include "Quarn/DataModel/CurveInfo.h"
#include "Quarn/Math/Function.h"
#include "Quarn/Math/LibraryFunctions.h"

namespace Quarn {
namespace DataModel {
namespace Objects {

typedef TIConstCaptureObject<const Math::IFunction&, IConstCurveInfo> IConstCaptureCurveObject;
typedef TICaptureObject<const Math::IFunction&, IConstCurveInfo> ICaptureCurveObject;

// A read-only observable curve. It always holds a function: without one it owns a clone of
// the identity f(x) = x.
class CConstCaptureCurve
    : public TConstCaptureFunctionObject<Math::IFunction, IConstCurveInfo, CCurveInfo, &Math::GetSharedIdentity>
{
public:
    // A null function selects an owned clone of the identity, whatever owned says.
    explicit CConstCaptureCurve(const Math::IFunction* function = nullptr, bool owned = true)
        : TConstCaptureFunctionObject(function, owned)
    {}

    // Write access for the creator of the curve.
    CCurveInfo& GetCurveInfo() { return description; }
};

// The writable curve: SetValue keeps a private clone and fires on every call.
typedef TCaptureFunctionObject<CConstCaptureCurve, Math::IFunction, IConstCurveInfo> CCaptureCurve;

}  // namespace Objects
}  // namespace DataModel
}  // namespace Quarn
