// The DSP tests' allocation counter, which replaces operator new for the whole test program (and
// the bundles it loads), shared rather than copied.
#include "Quarn/Audio/DSP/AllocationCounter.cpp"
