#pragma once

#include <cstddef>

namespace Quarn {
namespace Core {

// The bytes of text one job may still produce, shared by every step of the job that makes text
// out of other text (a skin parse: variable substitution, template replays, definitions). Text
// that can double at each step outgrows any memory long before its length overflows; taking from
// one budget before building bounds it as a whole. Once a request does not fit, the budget is
// spent for good: the job is to stop, not to go on with smaller pieces.
class CTextBudget
{
public:
    explicit CTextBudget(size_t bytes) : limit(bytes), left(bytes) {}

    void Reset(size_t bytes)
    {
        limit = bytes;
        left = bytes;
        exhausted = false;
    }
    // False when bytes do not fit in what is left; the budget is then exhausted.
    bool Take(size_t bytes)
    {
        if (exhausted || bytes > left)
        {
            exhausted = true;
            left = 0;
            return false;
        }
        left -= bytes;
        return true;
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
