/*
 * Implements the combinations of two constants, curves and surfaces over the shared
 * TNFunctionsCombination base. Each class hands CompleteMembers its own fallback for missing
 * operands after the base constructor has taken the given objects: a shared zero constant, the
 * shared Identity or the shared Average. CreateDefaultOperand instead gives a new owned object of
 * the same kind, and each Clone clones all three members into an owning copy.
 */
#include "Quarn/Math/FunctionsCombination.h"

#include "Quarn/Math/BinaryFunctionsCombination.h"
#include "Quarn/Math/Constant.h"
#include "Quarn/Math/ConstantsCombination.h"

namespace Quarn {
namespace Math {

namespace {
const char kConstantsCombinationTypeId[] = "{5145420A-1DCF-449e-8AC4-0006CF96D0F2}";
const char kFunctionsCombinationTypeId[] = "{FA439331-DF20-4e00-8922-1FEEE83F9B39}";
const char kBinaryFunctionsCombinationTypeId[] = "{A8FBFEF4-0FFE-41a6-83AC-D8B94B84AABF}";

// The zero constant that a borrowing combination of constants holds in place of a missing
// operand; no combination ever deletes it.
IConstant* GetSharedZeroConstant()
{
    // A function-local static, built on first use and kept for the program's life, so borrowing it
    // never needs a delete.
    static CConstant zero(0.0f);
    return &zero;
}
}  // namespace

// Constants.

const char* CConstantsCombination::GetClassTypeId()
{
    return kConstantsCombinationTypeId;
}

// Unlike the curve and surface defaults, which borrow shared objects with owned 0, this one owns
// two new zero constants and a clone of Average.
CConstantsCombination::CConstantsCombination()
    : TNFunctionsCombination<IConstant>(new CConstant(0.0f), new CConstant(0.0f), GetSharedAverage()->Clone(), 1)
{}

CConstantsCombination::CConstantsCombination(IConstant* func1, IConstant* func2, IBinaryFunction* combineFunction,
                                             int owned)
    : TNFunctionsCombination<IConstant>(func1, func2, combineFunction, owned)
{
    // Runs after the base constructor has taken the given objects, so a missing operand is filled
    // with the shared zero, borrowed.
    CompleteMembers(GetSharedZeroConstant());
}

IConstant* CConstantsCombination::Clone() const
{
    return new CConstantsCombination(func1->Clone(), func2->Clone(), combineFunction->Clone(), 1);
}

IConstant* CConstantsCombination::CreateDefaultOperand() const
{
    // Returns a new zero on each call, owned by the caller, rather than the shared zero kept for
    // missing operands.
    return new CConstant(0.0f);
}

// Curves.

const char* CFunctionsCombination::GetClassTypeId()
{
    return kFunctionsCombinationTypeId;
}

CFunctionsCombination::CFunctionsCombination()
    : TNFunctionsCombination<IFunction>(GetSharedIdentity(), GetSharedIdentity(), GetSharedAverage(), 0)
{}

CFunctionsCombination::CFunctionsCombination(IFunction* func1, IFunction* func2, IBinaryFunction* combineFunction,
                                             int owned)
    : TNFunctionsCombination<IFunction>(func1, func2, combineFunction, owned)
{
    CompleteMembers(GetSharedIdentity());
}

IFunction* CFunctionsCombination::Clone() const
{
    return new CFunctionsCombination(func1->Clone(), func2->Clone(), combineFunction->Clone(), 1);
}

IFunction* CFunctionsCombination::CreateDefaultOperand() const
{
    return GetSharedIdentity()->Clone();
}

// Surfaces.

const char* CBinaryFunctionsCombination::GetClassTypeId()
{
    return kBinaryFunctionsCombinationTypeId;
}

CBinaryFunctionsCombination::CBinaryFunctionsCombination()
    : TNFunctionsCombination<IBinaryFunction>(GetSharedAverage(), GetSharedAverage(), GetSharedAverage(), 0)
{}

CBinaryFunctionsCombination::CBinaryFunctionsCombination(IBinaryFunction* func1, IBinaryFunction* func2,
                                                         IBinaryFunction* combineFunction, int owned)
    : TNFunctionsCombination<IBinaryFunction>(func1, func2, combineFunction, owned)
{
    CompleteMembers(GetSharedAverage());
}

IBinaryFunction* CBinaryFunctionsCombination::Clone() const
{
    return new CBinaryFunctionsCombination(func1->Clone(), func2->Clone(), combineFunction->Clone(), 1);
}

IBinaryFunction* CBinaryFunctionsCombination::CreateDefaultOperand() const
{
    // A clone rather than the shared Average itself, so the returned surface belongs to the
    // caller.
    return GetSharedAverage()->Clone();
}

}  // namespace Math
}  // namespace Quarn
