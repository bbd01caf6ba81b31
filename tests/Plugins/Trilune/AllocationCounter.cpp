// The counting allocator of the DSP tests, so that the equalizer's real-time paths can be shown
// to allocate nothing. It replaces the global operator new and delete of this executable.
#include "Quarn/Audio/DSP/AllocationCounter.cpp"
