#pragma once

#include "Quarn/DataModel/CaptureFunctionObject.h"
#include "Quarn/DataModel/CaptureObject.h"
#include "Quarn/DataModel/SurfaceInfo.h"
#include "Quarn/Math/Function.h"
#include "Quarn/Math/LibraryFunctions.h"

namespace Quarn {
namespace DataModel {
namespace Objects {

typedef TIConstCaptureObject<const Math::IBinaryFunction&, IConstSurfaceInfo> IConstCaptureSurfaceObject;
typedef TICaptureObject<const Math::IBinaryFunction&, IConstSurfaceInfo> ICaptureSurfaceObject;

// A read-only observable surface. It always holds a function: without one it owns a clone of
// the average f(x, y) = (x + y) * 0.5.
class CConstCaptureSurface : public TConstCaptureFunctionObject<Math::IBinaryFunction, IConstSurfaceInfo, CSurfaceInfo,
                                                                &Math::GetSharedAverage>
{
public:
    // A null function selects an owned clone of the average, whatever owned says.
    explicit CConstCaptureSurface(const Math::IBinaryFunction* function = nullptr, bool owned = true)
        : TConstCaptureFunctionObject(function, owned)
    {}

    // Write access for the creator of the surface.
    CSurfaceInfo& GetSurfaceInfo() { return description; }
};

// The writable surface: SetValue keeps a private clone and fires on every call.
typedef TCaptureFunctionObject<CConstCaptureSurface, Math::IBinaryFunction, IConstSurfaceInfo> CCaptureSurface;

}  // namespace Objects
}  // namespace DataModel
}  // namespace Quarn
