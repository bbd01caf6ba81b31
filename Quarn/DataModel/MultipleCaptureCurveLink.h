#pragma once

#include <memory>

#include "Quarn/DataModel/CaptureCurve.h"
#include "Quarn/DataModel/MultipleCaptureObjectLink.h"
#include "Quarn/Math/NFunctionsAggregate.h"

namespace Quarn {
namespace DataModel {
namespace Objects {

// Combines curves through a function operation (sum, difference, product or division of the
// source curves at the same x) and writes the result into curves (skin element
// CURVE_MULTI_LINK).
class CMultipleCaptureCurveLink : public TMultipleCaptureObjectLink<IConstCaptureCurveObject, ICaptureCurveObject>
{
public:
    typedef Math::TNFunctionsAggregate<Math::IFunction> COperation;

    // Starts with the sum.
    CMultipleCaptureCurveLink();
    ~CMultipleCaptureCurveLink() override;

    void Update(IConstCaptureCurveObject* changed) override;

    // Keeps an empty copy of the operation that owns the operands it will be given.
    void SetOperation(const COperation& operation);
    const COperation& GetOperation() const { return *operation; }

private:
    std::unique_ptr<COperation> operation;
};

}  // namespace Objects
}  // namespace DataModel
}  // namespace Quarn
