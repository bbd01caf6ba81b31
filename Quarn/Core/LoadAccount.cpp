#include "Quarn/Core/LoadAccount.h"

namespace Quarn {
namespace Core {

namespace {

const char* const kKindNames[CLoadAccount::eKindCount] = {
    "elements, replays and collection items included",
    "bytes of text through variables, templates and definitions",
    "bytes of formulas (each its length and 512 bytes more)",
    "bytes of decoded images",
    "bytes of font files",
    "font faces",
    "pixels of 3D views",
    "points of 3D views",
    "samples drawn (weighed by their formulas' length)",
    "glyphs measured to size texts",
};

}  // namespace

const char* CLoadAccount::GetKindName(EKind kind)
{
    return kind >= 0 && kind < eKindCount ? kKindNames[kind] : "";
}

CLoadAccount::CLoadAccount()
    : budgets{CBudget(kDefaultLimits[0]), CBudget(kDefaultLimits[1]), CBudget(kDefaultLimits[2]),
              CBudget(kDefaultLimits[3]), CBudget(kDefaultLimits[4]), CBudget(kDefaultLimits[5]),
              CBudget(kDefaultLimits[6]), CBudget(kDefaultLimits[7]), CBudget(kDefaultLimits[8]),
              CBudget(kDefaultLimits[9])}
{
    static_assert(eKindCount == 10, "one budget per kind");
}

CLoadAccount::EKind CLoadAccount::GetSpentKind() const
{
    if (spentKind != eKindCount)
        return spentKind;
    for (int kind = 0; kind < eKindCount; ++kind)
    {
        if (budgets[kind].IsExhausted())
            return EKind(kind);
    }
    return eKindCount;
}

void CLoadAccount::Give(const CAmounts& cost)
{
    for (int kind = 0; kind < eKindCount; ++kind)
        budgets[kind].Give(cost.amounts[kind]);
}

CLoadAccount::CAmounts CLoadAccount::GetUsedAmounts() const
{
    CAmounts used;
    for (int kind = 0; kind < eKindCount; ++kind)
        used.amounts[kind] = budgets[kind].GetUsed();
    return used;
}

void CLoadAccount::BeginItem()
{
    items.push_back(CFrame{GetUsedAmounts(), CAmounts()});
}

CLoadAccount::CAmounts CLoadAccount::EndItem()
{
    CAmounts cost;
    if (items.empty())
        return cost;
    const CFrame frame = items.back();
    items.pop_back();
    const CAmounts used = GetUsedAmounts();
    CAmounts taken;
    for (int kind = 0; kind < eKindCount; ++kind)
    {
        // A spent budget reads as all used; what an item gave back meanwhile reads as less.
        taken.amounts[kind] = used.amounts[kind] > frame.start.amounts[kind]
                                  ? used.amounts[kind] - frame.start.amounts[kind]
                                  : 0;
        cost.amounts[kind] = taken.amounts[kind] > frame.excluded.amounts[kind]
                                 ? taken.amounts[kind] - frame.excluded.amounts[kind]
                                 : 0;
    }
    if (!items.empty())
    {
        for (int kind = 0; kind < eKindCount; ++kind)
            items.back().excluded.amounts[kind] += taken.amounts[kind];
    }
    return cost;
}

CLoadAccount::CItemCost::CItemCost(CLoadAccount* account) : account(account), open(account != nullptr)
{
    if (open)
        account->BeginItem();
}

CLoadAccount::CItemCost::~CItemCost()
{
    if (open)
        account->EndItem();
}

CLoadAccount::CAmounts CLoadAccount::CItemCost::End()
{
    if (!open)
        return CAmounts();
    open = false;
    return account->EndItem();
}

}  // namespace Core
}  // namespace Quarn
