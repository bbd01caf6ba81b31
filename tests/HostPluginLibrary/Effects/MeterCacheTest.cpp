/*
 * Tests CMeterCache, which keeps a list of named meters with a kind and a type and serves their
 * values to several readers from one cache. The cache fetches fresh values from its owner through
 * IMeterCacheOwner no more than once every two ticks, or, in after-render mode, only once the
 * owner reports a render. A manual clock installed by STicks drives TickCount, so each test moves
 * time by hand. The fixture registers three meters and a fake owner whose read counter shows
 * whether a call fetched or served stored values.
 */
#include "HostPluginLibrary/Effects/MeterCache.h"

#include <gtest/gtest.h>
#include <vector>

#include "Platform/Carbon/Carbon.h"
#include "Platform/CoreFoundation/Clock.h"

namespace {

// Ticks (1/60 s) on a manual clock; half a tick past the mark keeps the count clear of rounding.
struct STicks
{
    // The manual clock is installed for the fixture's lifetime and removed in the destructor, so
    // TickCount never reads a clock that has been destroyed.
    STicks() { Platform::SetClock(&clock); }
    ~STicks() { Platform::SetClock(nullptr); }
    // For example, Set(1000) puts the clock at 1000.5 / 60 seconds, which TickCount reports as
    // 1000, as the fetch test asserts.
    void Set(uint64_t ticks) { clock.Set((static_cast<double>(ticks) + 0.5) / 60.0); }

    Platform::CManualClock clock{0.0};
};

// A process whose meters read what the test puts there.
class CFakeMeterOwner : public IMeterCacheOwner
{
public:
    // Copies the test's values and clip flags by position and counts each call, so a test can tell
    // a fresh fetch from stored values; current and clip must be as long as the meter list.
    void ReadMeters(int32_t* values, uint8_t* clips) override
    {
        ++reads;
        for (size_t i = 0; i < current.size(); ++i)
        {
            values[i] = current[i];
            clips[i] = clip[i];
        }
    }
    // rendered starts true, so the first refresh in after-render mode goes ahead; the cache clears
    // it through ClearRenderedFlag after fetching.
    bool GetRenderedFlag() const override { return rendered; }
    void ClearRenderedFlag() override { rendered = false; }

    std::vector<int32_t> current;
    std::vector<uint8_t> clip;
    bool rendered = true;
    int reads = 0;
};

struct MeterCacheFixture : ::testing::Test
{
    MeterCacheFixture()
    {
        ticks.Set(1000);
        // The arguments are name, kind and type: GetMeterEntry(3) reports type 9, and two meters
        // are counted under kind 1.
        cache.AddMeterEntry("In L", 1, 7);
        cache.AddMeterEntry("In R", 1, 7);
        cache.AddMeterEntry("GR", 2, 9);
        owner.current = {10, 20, 30};
        owner.clip = {0, 1, 0};
    }

    int32_t ReadOne(uint8_t reader, int32_t meter)
    {
        // -1 is a sentinel so the tests can see the single-meter read wrote its result; the meter
        // is a 1-based index.
        int32_t out = -1;
        cache.GetMeterValues(reader, values, clips, meter, &out, false);
        return out;
    }
    std::vector<int32_t> ReadAll(uint8_t reader)
    {
        // Meter -1 with a null output asks for every meter at once, written into values and clips.
        cache.GetMeterValues(reader, values, clips, -1, nullptr, false);
        return std::vector<int32_t>(values, values + 3);
    }

    STicks ticks;
    CMeterCache cache;
    CFakeMeterOwner owner;
    int32_t values[3] = {};
    uint8_t clips[3] = {};
};

TEST_F(MeterCacheFixture, KindsAndTypesAreKeptApart)
{
    EXPECT_EQ(3, cache.GetNumMeters());
    EXPECT_EQ(2, cache.CountMetersOfKind(1));
    // 7 is a meter type, not a kind, so no meter is counted.
    EXPECT_EQ(0, cache.CountMetersOfKind(7));
    // FindMeterOfKind(kind, n) gives the list index of the nth meter of that kind: the second of
    // kind 1 is entry 2, the first of kind 2 is entry 3, and asking for n = 0 or past the end
    // gives 0.
    EXPECT_EQ(2, cache.FindMeterOfKind(1, 2));
    EXPECT_EQ(3, cache.FindMeterOfKind(2, 1));
    EXPECT_EQ(0, cache.FindMeterOfKind(2, 2));
    EXPECT_EQ(0, cache.FindMeterOfKind(1, 0));
    EXPECT_EQ(9, cache.GetMeterEntry(3)->meterType);
    EXPECT_EQ("GR", cache.GetMeterEntry(3)->name);
    // Only indexes 1 to 3 name an entry; zero, negatives and 4 all give null.
    for (int32_t index : {INT32_MIN, -1, 0, 4})
        EXPECT_EQ(nullptr, cache.GetMeterEntry(index));
}

TEST_F(MeterCacheFixture, FetchesAtMostEverySecondTick)
{
    ASSERT_EQ(1000u, TickCount());
    cache.AttachMeterCache(&owner, 0);
    EXPECT_EQ((std::vector<int32_t>{10, 20, 30}), ReadAll(CMeterCache::kHostReader));
    EXPECT_EQ(1, clips[1]);
    EXPECT_EQ(1, owner.reads);

    owner.current = {11, 21, 31};
    ticks.Set(1001);
    // At 1001 only one tick has passed since the fetch at 1000, so the stored values come back and
    // reads stays 1; at 1002 two ticks have passed and a fetch happens.
    EXPECT_EQ((std::vector<int32_t>{10, 20, 30}), ReadAll(CMeterCache::kHostReader)) << "one tick: the stored values";
    EXPECT_EQ(20, ReadOne(CMeterCache::kHostReader, 2));
    EXPECT_EQ(1, owner.reads);
    ticks.Set(1002);
    EXPECT_EQ(21, ReadOne(CMeterCache::kHostReader, 2));
    EXPECT_EQ(2, owner.reads);
    EXPECT_EQ(1002u, cache.GetLastRefresh());

    // The tick count wrapping round does not stop the refreshes.
    ticks.Set(0xFFFFFFFF);
    ReadAll(CMeterCache::kHostReader);
    // 0x100000001 wraps to 1 in 32 bits, two ticks after 0xFFFFFFFF in unsigned arithmetic, so the
    // refresh is due and reads reaches 4.
    ticks.Set(0x100000001ULL);
    owner.current = {12, 22, 32};
    EXPECT_EQ((std::vector<int32_t>{12, 22, 32}), ReadAll(CMeterCache::kHostReader));
    EXPECT_EQ(4, owner.reads);
}

TEST_F(MeterCacheFixture, AfterRenderModeWaitsForARender)
{
    cache.AttachMeterCache(&owner, CMeterCache::kRefreshAfterRender);
    ReadAll(CMeterCache::kHostReader);
    // The first read fetches and clears the rendered flag, so at 1010, well past two ticks, the
    // stored values still come back until rendered is set again.
    EXPECT_FALSE(owner.rendered);
    ticks.Set(1010);
    owner.current = {1, 2, 3};
    EXPECT_EQ((std::vector<int32_t>{10, 20, 30}), ReadAll(CMeterCache::kHostReader));
    owner.rendered = true;
    EXPECT_EQ((std::vector<int32_t>{1, 2, 3}), ReadAll(CMeterCache::kHostReader));
}

TEST_F(MeterCacheFixture, APeakIsNotLostToASecondReader)
{
    cache.AttachMeterCache(&owner, 0);
    owner.current = {100, 20, 30};
    // 101 and 102 are two reader IDs besides the host reader.
    EXPECT_EQ(100, ReadOne(101, 1));
    ticks.Set(1002);
    owner.current = {10, 20, 30};
    // At 1002 reader 102 is due to fetch, yet it gets the peak 100 that reader 101 fetched rather
    // than the fresh 10; at 1004 that peak has been handed over and the fresh 10 comes back.
    EXPECT_EQ(100, ReadOne(102, 1)) << "the peak that reader 101 fetched";
    ticks.Set(1004);
    EXPECT_EQ(10, ReadOne(102, 1)) << "seen once, then the fresh value";

    // All meters at once: every peak another reader fetched is raised into the values.
    owner.current = {50, 60, 70};
    ticks.Set(1006);
    ReadAll(101);
    owner.current = {5, 6, 7};
    ticks.Set(1008);
    // Reader 101 fetched 50, 60 and 70 at 1006, so reader 102's fetch of 5, 6 and 7 at 1008 is
    // raised to those peaks, and only its next fetch at 1010 gives the fresh values.
    EXPECT_EQ((std::vector<int32_t>{50, 60, 70}), ReadAll(102));
    ticks.Set(1010);
    EXPECT_EQ((std::vector<int32_t>{5, 6, 7}), ReadAll(102));
}

TEST_F(MeterCacheFixture, ClearingFetchesAndResetsTheStoredValues)
{
    cache.AttachMeterCache(&owner, 0);
    ReadAll(CMeterCache::kHostReader);
    owner.current = {1, 2, 3};
    // Passing true fetches fresh values into the output and then zeroes each stored value and
    // clip.
    cache.GetMeterValues(CMeterCache::kHostReader, values, clips, -1, nullptr, true);
    EXPECT_EQ((std::vector<int32_t>{1, 2, 3}), std::vector<int32_t>(values, values + 3));
    for (int32_t i = 1; i <= 3; ++i)
    {
        EXPECT_EQ(0, cache.GetMeterEntry(i)->value);
        EXPECT_EQ(0, cache.GetMeterEntry(i)->clip);
    }
    // At the same tick no refresh is due, so the zeroed stored value is what the reader gets.
    EXPECT_EQ(0, ReadOne(CMeterCache::kHostReader, 2)) << "not due: the cleared value";
}

TEST_F(MeterCacheFixture, AMeterOutsideTheListReadsNothing)
{
    cache.AttachMeterCache(&owner, 0);
    for (int32_t meter : {0, 4, -2, INT32_MAX})
        EXPECT_EQ(0, ReadOne(CMeterCache::kHostReader, meter)) << meter;
    EXPECT_EQ(0, owner.reads);
    cache.DeleteMeterCache();
    // After DeleteMeterCache the list is empty, so meter 1 is out of range and also reads 0.
    EXPECT_EQ(0, cache.GetNumMeters());
    EXPECT_EQ(0, ReadOne(CMeterCache::kHostReader, 1));
}

}  // namespace
