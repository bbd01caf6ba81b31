#pragma once

// Flushes denormals (flush-to-zero and denormals-are-zero) on the calling thread while it lives,
// and restores the previous mode when it goes; nests freely. Recursive filters decaying towards
// silence would otherwise produce subnormal numbers, which are slow on x86.

#include <cmath>

namespace Quarn {
namespace Audio {
namespace DSP {

class CDenormalsGuard
{
public:
    CDenormalsGuard();
    ~CDenormalsGuard();
    CDenormalsGuard(const CDenormalsGuard&) = delete;
    CDenormalsGuard& operator=(const CDenormalsGuard&) = delete;

private:
    unsigned int previousMode;
};

// A single-precision result that is zero or subnormal becomes 0, for state kept across blocks
// whether or not the guard is active.
// The magnitude test compiles without a branch on the sign, which audio would mispredict half the
// time; NaN fails it and passes untouched, and -0.0 becomes +0.0, as with a two-sided test.
inline float FlushDenormal(float value)
{
    return std::fabs(value) < 1.17549435e-38f ? 0.0f : value;
}

inline double FlushDenormal(double value)
{
    const float single = static_cast<float>(value);
    return std::fabs(single) < 1.17549435e-38f ? 0.0 : value;
}

}  // namespace DSP
}  // namespace Audio
}  // namespace Quarn
