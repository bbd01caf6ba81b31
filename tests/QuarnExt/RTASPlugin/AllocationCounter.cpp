// The counting allocator, so that the render path can be shown to allocate nothing.
#include "Quarn/Audio/DSP/AllocationCounter.cpp"
