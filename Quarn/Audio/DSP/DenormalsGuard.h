#pragma once

// Flushes denormals (flush-to-zero and denormals-are-zero) on the calling thread while it lives,
// and restores the previous mode when it goes; nests freely. Recursive filters decaying towards
// silence would otherwise produce subnormal numbers, which are slow on x86.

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
inline float FlushDenormal(float value)
{
    return (value > -1.17549435e-38f && value < 1.17549435e-38f) ? 0.0f : value;
}

inline double FlushDenormal(double value)
{
    float single = static_cast<float>(value);
    return (single > -1.17549435e-38f && single < 1.17549435e-38f) ? 0.0 : value;
}

}  // namespace DSP
}  // namespace Audio
}  // namespace Quarn
