/*
 * Tests COutputDataSync, a sample counter that reports when output data is due. Its period is the
 * sample rate divided by the refresh rate, truncated, and it becomes due once the counted samples
 * reach that period. Each test sets the rates, counts samples with AddSamples, clears with Reset
 * and asks IsDue. The tests also fix its behaviour for zero, negative and tiny rates and for a
 * counter that would overflow. They also cover COutputDataSyncMux, which joins the
 * synchronisations two filters may offer.
 */
#include <gtest/gtest.h>

#include "Quarn/Audio/DSP/BaseCoreDSPFilter.h"
#include "Quarn/Audio/DSP/OutputDataSync.h"

namespace Quarn {
namespace Audio {
namespace DSP {
namespace {

// One row of the parameterised period test: the rates to set and the period GetPeriod must then
// report.
struct CPeriodCase
{
    double sampleRate;
    double refreshRate;
    int expectedPeriod;
};

class OutputDataSyncPeriodTest : public ::testing::TestWithParam<CPeriodCase>
{};

TEST_P(OutputDataSyncPeriodTest, PeriodIsTheTruncatedQuotient)
{
    const CPeriodCase& c = GetParam();
    COutputDataSync sync;
    // The refresh rate is set before the sample rate; the period is checked only after both are
    // set.
    sync.SetRefreshRate(c.refreshRate);
    sync.SetSampleRate(c.sampleRate);
    EXPECT_EQ(c.expectedPeriod, sync.GetPeriod());
    EXPECT_TRUE(sync.IsDue());  // due at once after a rate change
    // Reset clears the counter so the checks below count from zero; without it, IsDue would still
    // be true from the rate change.
    sync.Reset();
    // A period of 0 means the sync is always due, so there is no count below the period to check.
    if (c.expectedPeriod > 0)
    {
        // One sample short of the period, for example 881 of 882 at 44100 / 50, must not be due
        // yet.
        sync.AddSamples(c.expectedPeriod - 1);
        EXPECT_FALSE(sync.IsDue());
        sync.AddSamples(1);
    }
    EXPECT_TRUE(sync.IsDue());
}

// Worked periods: 44100 / 50 = 882, 48000 / 7 = 6857.14 truncated to 6857, and 44100 / 1e-12 is
// far past the int range, so it is capped at 2147483647, the int maximum.
INSTANTIATE_TEST_SUITE_P(Rates, OutputDataSyncPeriodTest,
                         ::testing::Values(CPeriodCase{44100.0, 50.0, 882}, CPeriodCase{44100.0, 30.0, 1470},
                                           CPeriodCase{48000.0, 7.0, 6857}, CPeriodCase{44100.0, 0.0, 0},
                                           CPeriodCase{0.0, 50.0, 0}, CPeriodCase{96000.0, 50.0, 1920},
                                           // Rates that make no sense give "always due" or a capped
                                           // period instead of an overflowing conversion.
                                           CPeriodCase{44100.0, -50.0, 0}, CPeriodCase{44100.0, 1e-12, 2147483647}));

// A fresh object has no rates, so its period is 0 and it counts as due at once.
TEST(OutputDataSyncTest, StartsAllZeroAndDue)
{
    COutputDataSync sync;
    EXPECT_EQ(0, sync.GetCounter());
    EXPECT_EQ(0, sync.GetPeriod());
    EXPECT_EQ(0.0, sync.GetRefreshRate());
    EXPECT_EQ(0.0, sync.GetSampleRate());
    EXPECT_TRUE(sync.IsDue());
}

// Mirrors a host loop that adds a block and publishes and resets when due. With period 882, block
// 0 is due because the rates just changed. Block 1 counts 512 and is not due, block 2 reaches 1024
// and is due, and so on, so every second block publishes.
TEST(OutputDataSyncTest, BlocksOf512PublishEverySecondBlockAt50Hz)
{
    COutputDataSync sync;
    sync.SetRefreshRate(50.0);
    sync.SetSampleRate(44100.0);
    std::vector<int> publications;
    for (int block = 0; block < 8; ++block)
    {
        sync.AddSamples(512);
        if (sync.IsDue())
        {
            sync.Reset();
            publications.push_back(block);
        }
    }
    EXPECT_EQ((std::vector<int>{0, 2, 4, 6}), publications);
}

// Changing the refresh rate recomputes the period but keeps the counted samples, so 1000 samples
// become due when the period drops from 1764 to 882.
TEST(OutputDataSyncTest, RefreshRateChangeKeepsTheCounter)
{
    COutputDataSync sync;
    sync.SetRefreshRate(25.0);
    sync.SetSampleRate(44100.0);
    sync.Reset();
    sync.AddSamples(1000);
    EXPECT_FALSE(sync.IsDue());  // period 1764
    sync.SetRefreshRate(50.0);
    EXPECT_EQ(1000, sync.GetCounter());
    EXPECT_TRUE(sync.IsDue());  // period 882
}

// Three additions of 2e9 would pass the int maximum. The counter stops at 2147483647 instead of
// wrapping negative, and at that cap a negative addition leaves it where it is.
TEST(OutputDataSyncTest, CounterSaturatesInsteadOfWrapping)
{
    COutputDataSync sync;
    sync.SetRefreshRate(1e-12);
    sync.SetSampleRate(44100.0);
    sync.Reset();
    for (int i = 0; i < 3; ++i)
        sync.AddSamples(2000000000);
    EXPECT_EQ(2147483647, sync.GetCounter());
    EXPECT_TRUE(sync.IsDue());
    sync.AddSamples(-5);
    EXPECT_EQ(2147483647, sync.GetCounter());
}

// A filter that may offer a synchronisation of its own.
class CSyncFilter : public CBaseCoreDSPFilter
{
public:
    // Holds a pointer it does not own, which may be null; a clone shares the same pointer.
    explicit CSyncFilter(IOutputDataSync* sync) : sync(sync) {}
    IFilter* Clone() const override { return new CSyncFilter(sync); }
    const DataModel::Objects::IConstProductInfo& GetProductInfo() const override
    {
        static const DataModel::Objects::CProductInfo info("Sync", "1", "", "");
        return info;
    }
    const IProcessInfo* GetProcessInfo() const override
    {
        static const CProcessInfo info(1, 1);
        return &info;
    }
    // Returns the pointer as given, so a null pointer means this filter offers no synchronisation.
    IOutputDataSync* GetOutputDataSync() override { return sync; }

private:
    IOutputDataSync* sync;
};

// With neither filter offering a sync, the mux has no active sync, is never due and reports rate
// 0. Reset and SetRefreshRate are still callable.
TEST(OutputDataSyncMuxTest, NeitherChannelOffersOne)
{
    CSyncFilter left(nullptr), right(nullptr);
    COutputDataSyncMux mux(&left, &right);
    EXPECT_EQ(nullptr, mux.GetActiveSync());
    EXPECT_FALSE(mux.IsDue());
    EXPECT_EQ(0.0, mux.GetRefreshRate());
    mux.Reset();
    mux.SetRefreshRate(50.0);
}

// With only the right filter offering one, the mux itself is the active sync and forwards IsDue,
// Reset and SetRefreshRate to that one. Samples added to the channel's sync directly show through
// the mux.
TEST(OutputDataSyncMuxTest, FollowsTheChannelThatOffersOne)
{
    COutputDataSync rightSync;
    rightSync.SetRefreshRate(50.0);
    rightSync.SetSampleRate(44100.0);
    CSyncFilter left(nullptr), right(&rightSync);
    COutputDataSyncMux mux(&left, &right);
    EXPECT_EQ(&mux, mux.GetActiveSync());
    EXPECT_TRUE(mux.IsDue());
    mux.Reset();
    EXPECT_FALSE(mux.IsDue());
    rightSync.AddSamples(882);
    EXPECT_TRUE(mux.IsDue());
    mux.SetRefreshRate(25.0);
    EXPECT_EQ(25.0, rightSync.GetRefreshRate());
    EXPECT_EQ(25.0, mux.GetRefreshRate());
}

// With both offering, the reported refresh rate is the larger one (60 over 30) and Reset clears
// both counters. A mux built over null filters has no active sync.
TEST(OutputDataSyncMuxTest, ReportsTheLargerRateAndResetsBoth)
{
    COutputDataSync leftSync, rightSync;
    leftSync.SetRefreshRate(30.0);
    rightSync.SetRefreshRate(60.0);
    leftSync.SetSampleRate(48000.0);
    rightSync.SetSampleRate(48000.0);
    CSyncFilter left(&leftSync), right(&rightSync);
    COutputDataSyncMux mux(&left, &right);
    EXPECT_EQ(60.0, mux.GetRefreshRate());
    mux.Reset();
    EXPECT_EQ(0, leftSync.GetCounter());
    EXPECT_EQ(0, rightSync.GetCounter());
    COutputDataSyncMux withoutFilters(nullptr, nullptr);
    EXPECT_EQ(nullptr, withoutFilters.GetActiveSync());
}

}  // namespace
}  // namespace DSP
}  // namespace Audio
}  // namespace Quarn
