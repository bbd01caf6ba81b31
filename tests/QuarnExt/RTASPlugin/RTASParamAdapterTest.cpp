/*
 * Exercises the adapters that sit between parameter descriptions and a host's integer controls. A
 * fixture builds three float descriptions, binds them with SetUp to consecutive control numbers,
 * and counts every value-changed event. The tests check how host longs map onto each range, that
 * plug-in values reach the host clamped while host values are never sent back, that capture
 * touches and releases a control once, and that TakeChanges reports each stored adapter once in
 * index order. Two tests run a host-side thread against an editor-side thread on the same
 * adapters.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "HostPluginLibrary/Processes/PluginControl.h"
#include "Quarn/Core/Command.h"
#include "Quarn/CoreUtilities/Collection.h"
#include "QuarnExt/RTASPlugin/RTASParamAdapter.h"

using namespace QuarnExt::RTASPlugin;
using Quarn::DataModel::Objects::CParamInfo;
using Quarn::DataModel::Objects::eParamTypeFloat;

namespace {

// One call seen by the recording host; equality compares all three fields, so a whole call list
// can be checked with a single EXPECT_EQ.
struct SHostCall
{
    char kind;  // 'p'ost, 's'how, 't'ouch, 'r'elease
    int32_t control;
    int32_t value;
    bool operator==(const SHostCall& o) const { return kind == o.kind && control == o.control && value == o.value; }
};

// Records every host call in order without acting on it, so tests can assert the exact sequence
// and control numbers the adapters send.
class CRecordingHost : public IHostControls
{
public:
    void PostHostControl(int32_t c, int32_t v) override { calls.push_back({'p', c, v}); }
    void ShowHostControl(int32_t c, int32_t v) override { calls.push_back({'s', c, v}); }
    // Touch and release carry no value, so 0 is stored to keep the records comparable.
    void TouchHostControl(int32_t c) override { calls.push_back({'t', c, 0}); }
    void ReleaseHostControl(int32_t c) override { calls.push_back({'r', c, 0}); }
    std::vector<SHostCall> calls;
};

class CCounter : public Quarn::Core::ICommand
{
public:
    // Holds a reference, so the counted atomic must outlive the command; it serves as an event
    // listener that counts how often an event fires.
    explicit CCounter(std::atomic<int>& count) : count(count) {}
    void Execute() override { ++count; }

private:
    std::atomic<int>& count;
};

typedef Quarn::CoreUtilities::TCollection<CParamInfo, IConstParamInfo> CInfos;

// Three descriptions: 0..1 (default 0.25), -40..40 dB (default 0), 20..20000 Hz (default 1000).
struct CAdapterFixture : public ::testing::Test
{
    // Members initialise in declaration order: changes comes before counter, which binds a
    // reference to it, and adapters comes after the infos and host that SetUp uses.
    CAdapterFixture() : infos(3), counter(changes)
    {
        infos.GetElement(0) = CParamInfo(eParamTypeFloat, 0.0f, 1.0f, 0.25f, "Mix");
        infos.GetElement(1) = CParamInfo(eParamTypeFloat, -40.0f, 40.0f, 0.0f, "Gain");
        infos.GetElement(2) = CParamInfo(eParamTypeFloat, 20.0f, 20000.0f, 1000.0f, "Freq");
        // Control numbers start at 5, so Mix, Gain and Freq get 5, 6 and 7; listeners are added
        // after SetUp, so storing the defaults is never counted.
        adapters.SetUp(&host, infos, 5);
        for (int i = 0; i < 3; ++i)
            adapters.GetElement(i).GetValueChangedEvent().AddListener(counter);
    }

    CInfos infos;
    CRecordingHost host;
    std::atomic<int> changes{0};
    CCounter counter;
    CRTASParamsAdapter adapters;
};

}  // namespace

TEST_F(CAdapterFixture, SetUpBindsDescriptionsControlsAndDefaults)
{
    ASSERT_EQ(3, adapters.GetCount());
    const float defaults[] = {0.25f, 0.0f, 1000.0f};
    for (int i = 0; i < 3; ++i)
    {
        const CRTASParamAdapter& a = adapters.GetElement(i);
        // Each adapter's control is the base plus its index, and its info is the very object held
        // in infos, compared by address.
        EXPECT_EQ(5 + i, a.GetControlIndex());
        EXPECT_EQ(&infos.Get(i), &adapters.Get(i).GetInfo());
        EXPECT_EQ(defaults[i], a.GetValue());
        EXPECT_FALSE(a.IsCaptured());
    }
    // Set-up alone sends nothing to the host and fires no change.
    EXPECT_TRUE(host.calls.empty());
    EXPECT_EQ(0, changes.load());
}

TEST_F(CAdapterFixture, HostValuesMapOntoTheRangeAndAreNeverSentBack)
{
    // The host long spans 4294967295 steps from INT32_MIN to INT32_MAX, so v maps to min + (max -
    // min) * (v - INT32_MIN) / 4294967295; for Freq, v = 0 gives 20 + 19980 * 2147483648 /
    // 4294967295, about 10010 Hz.
    const struct
    {
        int index;
        int32_t v;
        double expected;
    } cases[] = {
        {0, INT32_MIN, 0.0},
        {0, INT32_MAX, 1.0},
        {0, -1, 2147483647.0 / 4294967295.0},
        {1, INT32_MIN, -40.0},
        {1, INT32_MAX, 40.0},
        {2, 0, 20.0 + 19980.0 * (2147483648.0 / 4294967295.0)},
    };
    for (const auto& c : cases)
    {
        adapters.GetElement(c.index).SetHostValue(c.v);
        EXPECT_EQ(float(c.expected), adapters.GetElement(c.index).GetValue()) << c.v;
    }
    // Each case moves its adapter off the value it held (Mix goes 0.25, 0, 1, then just under
    // 0.5), so all six fire a change and none is posted back.
    EXPECT_EQ(6, changes.load());
    EXPECT_TRUE(host.calls.empty());
}

TEST_F(CAdapterFixture, AHostValueThatRoundsToTheValueHeldIsNoChange)
{
    CRTASParamAdapter& gain = adapters.GetElement(1);  // 0 dB is the long 0
    gain.SetHostValue(0);
    // Both calls set 0 dB, which the adapter already holds as its default, so no change fires.
    gain.SetHostValue(RangeValueToLong(0.0, -40.0, 40.0));
    EXPECT_EQ(0, changes.load());
    gain.SetHostValue(1000);  // a float step of a 80 dB range is far coarser than one long
    EXPECT_EQ(1, changes.load());
    // Reading the long back and setting it again is expected to land on the same float, so nothing
    // fires.
    const int32_t held = gain.GetHostValue();
    gain.SetHostValue(held);
    EXPECT_EQ(1, changes.load());
}

TEST_F(CAdapterFixture, PluginValuesAreStoredUnclampedAndPostedClamped)
{
    CRTASParamAdapter& gain = adapters.GetElement(1);
    // 55 lies above the 40 dB maximum: it is kept as is but posted as INT32_MAX on control 6.
    gain.SetPluginValue(55.0f);
    EXPECT_EQ(55.0f, gain.GetValue());
    gain.SetValue(-12.0f);  // the framework's setter is the plug-in side
    gain.SetPluginValue(-12.0f);
    // A NaN is expected to leave -12 in place and send nothing; across the two -12 stores only one
    // post is expected.
    gain.SetPluginValue(NAN);
    EXPECT_EQ(-12.0f, gain.GetValue());
    // -80 is below -40, so it is shown rather than posted, as INT32_MIN.
    gain.SetDisplayedValue(-80.0f);
    const std::vector<SHostCall> expected = {
        {'p', 6, INT32_MAX}, {'p', 6, RangeValueToLong(-12.0, -40.0, 40.0)}, {'s', 6, INT32_MIN}};
    EXPECT_EQ(expected, host.calls);
    EXPECT_EQ(3, changes.load());
}

TEST_F(CAdapterFixture, CaptureTouchesAndReleasesTheControlOnce)
{
    CRTASParamAdapter& freq = adapters.GetElement(2);
    std::atomic<int> begins{0}, ends{0};
    CCounter beginCounter(begins), endCounter(ends);
    freq.GetCaptureBeginEvent().AddListener(beginCounter);
    freq.GetCaptureEndEvent().AddListener(endCounter);
    // An end with no begin sends nothing and fires no event.
    freq.EndCapture();  // an end without a begin
    freq.BeginCapture();
    EXPECT_TRUE(freq.IsCaptured());
    // A second begin while captured neither touches again nor fires; the same holds for the second
    // end below.
    freq.BeginCapture();
    freq.EndCapture();
    freq.EndCapture();
    EXPECT_FALSE(freq.IsCaptured());
    // Freq is control 7.
    const std::vector<SHostCall> expected = {{'t', 7, 0}, {'r', 7, 0}};
    EXPECT_EQ(expected, host.calls);
    EXPECT_EQ(1, begins.load());
    EXPECT_EQ(1, ends.load());
}

TEST_F(CAdapterFixture, OutputCollectionIsAlsoAReadOnlyParameterVector)
{
    CConstRTASParamsAdapter outputs;
    // Output controls here start at 9, and the same descriptions give the same defaults.
    outputs.SetUp(&host, infos, 9);
    const Quarn::Containers::IVector<IConstCaptureParam>& readOnly = outputs;
    ASSERT_EQ(3, readOnly.GetCount());
    EXPECT_EQ(1000.0f, readOnly.Get(2).GetValue());
    EXPECT_STREQ("Freq", readOnly.Get(2).GetInfo().GetName());
    // 1.0 is Mix's maximum, so it is shown as INT32_MAX on control 9.
    outputs.GetElement(0).SetDisplayedValue(1.0f);
    const std::vector<SHostCall> expected = {{'s', 9, INT32_MAX}};
    EXPECT_EQ(expected, host.calls);
}

// The render asks only for the adapters whose values were stored since it last asked: each once,
// in index order; a host value that changes nothing marks nothing.
TEST_F(CAdapterFixture, ChangesAreTakenOnceEachInIndexOrder)
{
    std::vector<int> taken;
    const auto take = [&taken](int k) { taken.push_back(k); };
    // Set-up stored each default, so the first take reports all three.
    adapters.TakeChanges(take);
    EXPECT_EQ(taken, (std::vector<int>{0, 1, 2})) << "the defaults of set-up";
    taken.clear();
    adapters.TakeChanges(take);
    EXPECT_TRUE(taken.empty());

    // Index 2 is stored twice yet taken once, and after index 0 even though it was stored first;
    // index 1 gets back its own held long and then 0 dB, which it already holds, so it is not
    // marked.
    adapters.GetElement(2).SetPluginValue(440.0f);
    adapters.GetElement(0).SetHostValue(INT32_MAX);
    adapters.GetElement(2).SetPluginValue(880.0f);
    adapters.GetElement(1).SetHostValue(adapters.GetElement(1).GetHostValue());
    adapters.GetElement(1).SetPluginValue(0.0f);
    adapters.TakeChanges(take);
    EXPECT_EQ(taken, (std::vector<int>{0, 2}));
    // The value read after the take is the latest store, 880.
    EXPECT_EQ(880.0f, adapters.GetElement(2).GetValue());
    taken.clear();
    adapters.TakeChanges(take);
    EXPECT_TRUE(taken.empty());
}

TEST(RTASParamAdapter, AnAdapterNeverSetUpIsInert)
{
    CRTASParamAdapter adapter;
    // Without SetUp there is no host: the value starts at 0, stores still land, capture calls are
    // expected not to fail, and the info is a default whose maximum is 0.
    EXPECT_EQ(0.0f, adapter.GetValue());
    adapter.SetPluginValue(1.0f);
    adapter.BeginCapture();
    adapter.EndCapture();
    EXPECT_EQ(1.0f, adapter.GetValue());
    EXPECT_EQ(0.0f, adapter.GetInfo().GetMax());
}

// The audio thread pushes host values while the editor's thread sets, reads and captures, and a
// listener observes both: every read sees one of the values written, whole.
TEST(RTASParamAdapterThreads, HostAndEditorShareOneAdapter)
{
    class CCountingHost : public IHostControls
    {
    public:
        void PostHostControl(int32_t, int32_t) override { ++posts; }
        void ShowHostControl(int32_t, int32_t) override {}
        void TouchHostControl(int32_t) override { ++touches; }
        void ReleaseHostControl(int32_t) override {}
        std::atomic<int> posts{0};
        std::atomic<int> touches{0};
    } host;
    CInfos infos(1);
    infos.GetElement(0) = CParamInfo(eParamTypeFloat, 0.0f, 1.0f, 0.0f, "Mix");
    std::atomic<int> changes{0};
    CCounter counter(changes);
    CRTASParamsAdapter adapters;
    adapters.SetUp(&host, infos, 2);
    CRTASParamAdapter& adapter = adapters.GetElement(0);
    adapter.GetValueChangedEvent().AddListener(counter);

    const int rounds = 2000;
    // The audio thread alternates between the two ends of the 0..1 range, so every read must be 0,
    // 0.5 or 1; any other value fails the whole flag.
    std::thread audio([&] {
        for (int i = 0; i < rounds; ++i)
            adapter.SetHostValue(i % 2 == 0 ? INT32_MIN : INT32_MAX);
    });
    bool whole = true;
    for (int i = 0; i < rounds; ++i)
    {
        adapter.BeginCapture();
        adapter.SetPluginValue(0.5f);
        const float seen = adapter.GetValue();
        whole = whole && (seen == 0.0f || seen == 0.5f || seen == 1.0f);
        adapter.EndCapture();
    }
    audio.join();
    EXPECT_TRUE(whole);
    // Each round's begin follows the previous end, so every one of the 2000 begins touches the
    // control.
    EXPECT_EQ(rounds, host.touches.load());
    EXPECT_GT(changes.load(), 0);
}

// The editor stores while the audio thread takes the changes: the value read after the last
// change taken is the last one stored.
TEST(RTASParamAdapterThreads, ChangesTakenWhileStoredEndAtTheLastValue)
{
    CInfos infos(40);
    for (int i = 0; i < 40; ++i)
        infos.GetElement(i) = CParamInfo(eParamTypeFloat, 0.0f, 10000.0f, 0.0f, "P");
    CRTASParamsAdapter adapters;
    // No host is given, so stores only mark changes.
    adapters.SetUp(nullptr, infos, 2);
    std::vector<float> seen(40, -1.0f);
    std::atomic<bool> done(false);
    std::thread editor([&] {
        // Value v goes to adapter v % 40, so adapter 0's last store is 5000 (5000 % 40 is 0); the
        // 0..10000 range keeps every value unclamped.
        for (int v = 1; v <= 5000; ++v)
            adapters.GetElement(v % 40).SetPluginValue(float(v));
        done.store(true);
    });
    const auto take = [&](int k) { seen[size_t(k)] = adapters.Get(k).GetValue(); };
    while (!done.load())
        adapters.TakeChanges(take);
    editor.join();
    // One more take after join picks up any stores made after the loop's last pass.
    adapters.TakeChanges(take);
    for (int k = 0; k < 40; ++k)
        EXPECT_EQ(adapters.Get(k).GetValue(), seen[size_t(k)]) << k;
    EXPECT_EQ(5000.0f, seen[0]);
}
