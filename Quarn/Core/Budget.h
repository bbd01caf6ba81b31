#pragma once

#include <cstddef>

namespace Quarn {
namespace Core {

// An amount one job may still use (bytes of text, elements, decoded image bytes...), shared by
// every step of the job that adds to it. Text that can double at each step outgrows any memory
// long before its length overflows; taking from one budget before building bounds it as a whole.
// Once a request does not fit, the budget is spent for good: the job is to stop, not to go on
// with smaller pieces. A budget is used by one thread at a time.
class CBudget
{
public:
    explicit CBudget(size_t amount) : limit(amount), left(amount) {}

    void Reset(size_t amount)
    {
        limit = amount;
        left = amount;
        exhausted = false;
    }
    // False when amount does not fit in what is left; the budget is then exhausted.
    bool Take(size_t amount)
    {
        if (exhausted || amount > left)
        {
            exhausted = true;
            left = 0;
            return false;
        }
        left -= amount;
        return true;
    }
    // Whether amount would fit now, without taking it or spending the budget when it does not:
    // for work that is weighed whole and refused before any of it is done.
    bool Fits(size_t amount) const { return !exhausted && amount <= left; }
    // Gives back what was taken for something that is gone (a collection item destroyed). An
    // exhausted budget stays so: the job it refused is not retried.
    void Give(size_t amount)
    {
        if (exhausted)
            return;
        left = amount > limit - left ? limit : left + amount;
    }
    bool IsExhausted() const { return exhausted; }
    size_t GetLimit() const { return limit; }
    size_t GetUsed() const { return limit - left; }

private:
    size_t limit;
    size_t left;
    bool exhausted = false;
};

}  // namespace Core
}  // namespace Quarn
