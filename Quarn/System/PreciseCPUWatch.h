#pragma once

#include <cstdint>

namespace Quarn {
namespace System {

class IClock;

// A stop watch on the monotonic clock. Elapsed ticks are now - start while running and
// stop - start otherwise.
class CPreciseCPUWatch
{
public:
    // Takes the clock's time base; null means the system clock. Stopped, with no elapsed time.
    explicit CPreciseCPUWatch(const IClock* clock = nullptr);
    virtual ~CPreciseCPUWatch() {}

    void Start();
    void Stop();
    // Start and stop at a given tick count, so that one reading serves several watches.
    void StartAt(uint64_t ticks);
    void StopAt(uint64_t ticks);
    // Stopped with start = stop = ticks: shows no elapsed time.
    void Freeze(uint64_t ticks);

    bool IsRunning() const { return running; }
    uint64_t GetElapsedTicks() const;
    uint64_t GetElapsedNanoseconds() const { return TicksToNanoseconds(GetElapsedTicks()); }
    uint64_t GetTicks() const;

    uint64_t TicksToNanoseconds(uint64_t ticks) const;
    uint32_t GetNumer() const { return numer; }
    uint32_t GetDenom() const { return denom; }

private:
    uint64_t startTicks;
    uint64_t stopTicks;
    bool running;
    uint32_t numer;
    uint32_t denom;
    const IClock* clock;
};

}  // namespace System
}  // namespace Quarn
