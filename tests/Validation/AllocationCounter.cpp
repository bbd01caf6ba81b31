// The counting allocator of the DSP tests, which replaces the global operator new and delete of
// this program; the bundles it loads allocate through it too.
#include "Quarn/Audio/DSP/AllocationCounter.cpp"
