// The DSP tests' counting allocator, which replaces operator new for the whole test program: the
// tool's tests fail allocations with it.
#include "Quarn/Audio/DSP/AllocationCounter.cpp"
