/*
 * Checks CPreciseCPUWatch against a fake clock with timebase 125/3 and against the real clock.
 * Elapsed time grows only while the watch runs and is kept after Stop. Freezing at the current
 * ticks brings the elapsed ticks back to zero.
 */
#include <gtest/gtest.h>

#include "Quarn/System/PreciseCPUWatch.h"
#include "SystemTestSupport.h"

using Quarn::System::CPreciseCPUWatch;
using QuarnTest::CFakeClock;

TEST(PreciseCPUWatch, MeasuresWhileRunningAndKeepsTheStoppedTime)
{
    CFakeClock clock(125, 3);
    CPreciseCPUWatch watch(&clock);
    EXPECT_FALSE(watch.IsRunning());
    EXPECT_EQ(0u, watch.GetElapsedTicks());
    watch.Start();
    clock.Advance(2);
    EXPECT_EQ(clock.MsToTicks(2), watch.GetElapsedTicks());
    // 2 ms on this clock is 2 * 1000000 * 3 / 125 = 48000 ticks, and 48000 * 125 / 3 gives back
    // 2000000 ns.
    EXPECT_EQ(2000000u, watch.GetElapsedNanoseconds());  // ticks * 125 / 3
    watch.Stop();
    clock.Advance(5);
    EXPECT_EQ(2000000u, watch.GetElapsedNanoseconds());
    watch.Freeze(clock.GetTicks());
    EXPECT_EQ(0u, watch.GetElapsedTicks());
}

TEST(PreciseCPUWatch, SystemClockMovesForward)
{
    CPreciseCPUWatch watch;
    EXPECT_EQ(1u, watch.GetNumer());
    EXPECT_EQ(1u, watch.GetDenom());
    const uint64_t first = watch.GetTicks();
    EXPECT_LE(first, watch.GetTicks());
}
