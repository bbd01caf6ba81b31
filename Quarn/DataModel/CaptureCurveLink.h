#pragma once

#include "Quarn/DataModel/BaseCaptureObjectLink.h"
#include "Quarn/DataModel/CaptureCurve.h"

namespace Quarn {
namespace DataModel {
namespace Objects {

// Copies the function of one curve into another (skin element CURVE_LINK); the target keeps
// its own clone.
class CCaptureCurveLink : public TCaptureObjectLink<IConstCaptureCurveObject, ICaptureCurveObject>
{
public:
    CCaptureCurveLink(IConstCaptureCurveObject* source = nullptr, ICaptureCurveObject* target = nullptr);
    ~CCaptureCurveLink() override;
};

}  // namespace Objects
}  // namespace DataModel
}  // namespace Quarn
