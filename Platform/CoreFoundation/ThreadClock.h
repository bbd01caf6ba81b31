#pragma once

// The CPU time a thread has run, less the work that no bound on its time should count: making
// the pixels it will draw into (and touching them first, which a virtual machine may make
// dearer than drawing them), and starting a renderer. A load's or a frame's clock bounds what a
// skin's work costs; the memory it makes is bounded by what it may hold, and how fast this
// machine hands out pages is not the skin's doing.

#include <cstdint>

namespace Platform {

// Microseconds the calling thread has run, the uncounted work left out.
uint64_t GetCountedThreadCPUMicroseconds();

// While one lives on a thread, that thread's counted time stands still; they nest.
class CUncountedTime
{
public:
    CUncountedTime();
    ~CUncountedTime();
    CUncountedTime(const CUncountedTime&) = delete;
    CUncountedTime& operator=(const CUncountedTime&) = delete;
};

// Where a thread's CPU time comes from, in microseconds, read on the thread whose time is asked:
// the thread's own clock unless a test set another (null restores it), so that a test can make
// some work as dear as a slow machine would.
typedef uint64_t (*ThreadCPUSource)();
void SetThreadCPUSource(ThreadCPUSource source);

}  // namespace Platform
