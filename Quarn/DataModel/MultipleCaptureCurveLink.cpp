#include "Quarn/DataModel/MultipleCaptureCurveLink.h"

#include "Quarn/Math/FunctionsOperation.h"

namespace Quarn {
namespace DataModel {
namespace Objects {

CMultipleCaptureCurveLink::CMultipleCaptureCurveLink() : operation(new Math::CFunctionsSum(0, 1)) {}

CMultipleCaptureCurveLink::~CMultipleCaptureCurveLink() {}

void CMultipleCaptureCurveLink::SetOperation(const COperation& newOperation)
{
    Math::IFunction* clone = newOperation.Clone();
    COperation* copy = dynamic_cast<COperation*>(clone);
    // Clones of operations own their operands; one that is not an operation is not taken.
    if (copy == nullptr || copy->GetOwned() != 1)
    {
        delete clone;
        return;
    }
    copy->SetCount(0);
    operation.reset(copy);
    if (IsEnabled() && !triggerOnModification)
        RunUpdate(nullptr);
}

void CMultipleCaptureCurveLink::Update(IConstCaptureCurveObject* changed)
{
    // With nothing to combine the targets keep their curves.
    if (sources.empty())
        return;
    operation->SetCount(static_cast<int>(sources.size()));
    int index = 0;
    for (const CItem& item : sources)
        operation->SetFunction(index++, item.source->GetValue().Clone());
    for (CTarget& entry : targets)
    {
        if (!IsSame(entry.target, changed))
            entry.target->SetValue(*operation);
    }
    operation->SetCount(0);
}

}  // namespace Objects
}  // namespace DataModel
}  // namespace Quarn
