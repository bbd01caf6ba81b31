// The DSP tests' allocation counter, which replaces operator new for the whole test program,
// shared rather than copied.
#include "Quarn/Audio/DSP/AllocationCounter.cpp"
