/*
 * Keeps per-thread counters that subtract the time spent inside CUncountedTime scopes from the
 * thread's CPU clock. Only the outermost scope reads the clock when it opens and closes. While any
 * scope is open, the counted time reads as the moment the outermost one opened.
 */
#include "Platform/CoreFoundation/ThreadClock.h"

#include <atomic>

#include <time.h>

namespace Platform {

namespace {

std::atomic<ThreadCPUSource> source{nullptr};

thread_local uint64_t uncounted = 0;
thread_local unsigned depth = 0;
thread_local uint64_t pausedAt = 0;

uint64_t ReadSource()
{
    if (const ThreadCPUSource read = source.load(std::memory_order_relaxed))
        return read();
    timespec now = {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    // Seconds and nanoseconds combine into microseconds: 2 s and 500000 ns give 2000500.
    return uint64_t(now.tv_sec) * 1000000u + uint64_t(now.tv_nsec) / 1000u;
}

}  // namespace

uint64_t GetCountedThreadCPUMicroseconds()
{
    const uint64_t now = depth > 0 ? pausedAt : ReadSource();
    // Clamped at zero rather than wrapping, in case a substituted source runs backwards.
    return now > uncounted ? now - uncounted : 0;
}

CUncountedTime::CUncountedTime()
{
    if (depth++ == 0)
        pausedAt = ReadSource();
}

CUncountedTime::~CUncountedTime()
{
    if (--depth == 0)
    {
        const uint64_t now = ReadSource();
        uncounted += now > pausedAt ? now - pausedAt : 0;
    }
}

void SetThreadCPUSource(ThreadCPUSource read) { source.store(read, std::memory_order_relaxed); }

}  // namespace Platform
