#pragma once

#include <cstddef>

namespace Quarn {
namespace Core {

// An amount one job may still use (bytes of text, elements, decoded image bytes...), shared by
// every step of the job that adds to it. Text that can double at each step outgrows any memory
// long before its length overflows; taking from one budget before building bounds it as a whole.
// Once a request does not fit, the budget is spent for good: the job is to stop, not to go on
// with smaller pieces. A budget is used by one thread at a time.
//
// A budget may also count toward a sum that bounds several budgets together (the memory a load's
// kinds cost): each amount weighs `weight` there, and the first amount in use a fixed cost more
// (what the kind costs once, whatever its size). A request that fits its own budget but not the
// sum is refused like one that does not fit, and what is given back leaves the sum too, so no
// user of the bare budget gets around the sum.
class CBudget
{
public:
    explicit CBudget(size_t amount = 0) : limit(amount), left(amount) {}

    CBudget(const CBudget&) = delete;
    CBudget& operator=(const CBudget&) = delete;

    // A new limit with nothing used; what the budget had in the sum is given back to it.
    void Reset(size_t amount)
    {
        if (sum != nullptr)
            sum->Give(inSum);
        inSum = 0;
        limit = amount;
        left = amount;
        exhausted = false;
    }
    // Counts this budget toward sum from here on, each amount at weight and the first at fixed
    // more; null counts it nowhere. Set while nothing is used.
    void SetSum(CBudget* total, size_t amountWeight, size_t fixedCost)
    {
        sum = total;
        weight = amountWeight;
        fixed = fixedCost;
    }
    // False when amount does not fit in what is left, here or in the sum; the budget is then
    // exhausted (and the sum too, when it is the sum that did not have it).
    bool Take(size_t amount)
    {
        if (exhausted || amount > left)
        {
            exhausted = true;
            left = 0;
            return false;
        }
        if (sum != nullptr)
        {
            const size_t cost = Weighed(GetUsed() + amount) - Weighed(GetUsed());
            if (!sum->Take(cost))
            {
                exhausted = true;
                left = 0;
                return false;
            }
            inSum += cost;
        }
        left -= amount;
        return true;
    }
    // Whether amount would fit now, without taking it or spending the budget when it does not:
    // for work that is weighed whole and refused before any of it is done.
    bool Fits(size_t amount) const
    {
        if (exhausted || amount > left)
            return false;
        return sum == nullptr || sum->Fits(Weighed(GetUsed() + amount) - Weighed(GetUsed()));
    }
    // Gives back what was taken for something that is gone (a collection item destroyed). An
    // exhausted budget stays so: the job it refused is not retried.
    void Give(size_t amount)
    {
        if (exhausted)
            return;
        const size_t used = GetUsed();
        const size_t given = amount > used ? used : amount;
        left += given;
        if (sum != nullptr)
        {
            const size_t cost = Weighed(used) - Weighed(used - given);
            inSum -= cost;
            sum->Give(cost);
        }
    }
    bool IsExhausted() const { return exhausted; }
    size_t GetLimit() const { return limit; }
    size_t GetUsed() const { return limit - left; }

    // What amount in use weighs in the sum: nothing for none, else the fixed cost and each
    // amount at its weight (held at a size no sum reaches).
    size_t Weighed(size_t amount) const
    {
        if (amount == 0)
            return 0;
        const size_t most = size_t(1) << 48;
        if (weight != 0 && amount > (most - fixed) / weight)
            return most;
        return fixed + amount * weight;
    }

private:
    size_t limit;
    size_t left;
    bool exhausted = false;
    CBudget* sum = nullptr;
    size_t weight = 0;
    size_t fixed = 0;
    // What this budget has in the sum now.
    size_t inSum = 0;
};

}  // namespace Core
}  // namespace Quarn
