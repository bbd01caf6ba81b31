/*
 * Tests how the plug-in internals publish the filter's output curves and output texts, build
 * presets of each legacy kind, and behave across threads. CTextTrilune adds one settable text
 * output and three built-in presets to the equalizer. The single-thread tests set inputs, call
 * UpdateOutputs and then PublishOutputData. They check which change events fire, that the copies
 * handed out match the live curves, and that warm publication allocates nothing. The threaded
 * tests publish against a thread holding the output lock and against a reader copying values.
 */
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "InternalsTestSupport.h"
#include "Quarn/Audio/DSP/AllocationCounter.h"
#include "Quarn/Audio/DSP/LegacyPresets.h"
#include "Quarn/Audio/DSP/ParamsValues.h"
#include "Quarn/Core/Dirty.h"
#include "Quarn/CoreUtilities/DynamicCollection.h"
#include "Quarn/DataModel/StringInfo.h"

namespace {

using namespace Quarn::Audio::Plugin;
using PluginTests::CCountingCommand;
using PluginTests::CInstance;
using PluginsFilters::CTrilune;
using Quarn::Audio::DSP::CLegacyPreset;

// The equalizer with one output text ("Status", set by the test; null when empty is asked for)
// and two more built-in presets: "Short" (values for the first two parameters only) and
// "Random" (random values for every second parameter).
class CTextTrilune : public CTrilune
{
public:
    // presets stays null until the constructor body fills it; GetLegacyPresets must not be called
    // through this object before then.
    CTextTrilune() : infos(1), text("Ready"), isNull(false), presets(nullptr)
    {
        infos.GetElement(0).SetName("Status");
        const float shortValues[] = {1.0f, 1.0f};
        // Marks alternate 0, 1, 0, 1 over the filter's parameters; the random preset moves only
        // those marked 1.
        std::vector<float> marks(CTrilune::eParamCount);
        for (size_t i = 0; i < marks.size(); ++i)
            marks[i] = float(i % 2);
        // The qualified call reads the base class's presets rather than this class's override,
        // which would dereference the still-null pointer.
        const Quarn::Audio::DSP::ILegacyPreset& flat = *CTrilune::GetLegacyPresets().Get(0);
        // The base flat entry stays first. "Short" holds only two values, and the random entry has
        // a null name.
        const CLegacyPreset entries[] = {
            CLegacyPreset(flat.GetKind(), flat.GetValues(), flat.GetName(), flat.GetComment()),
            CLegacyPreset(CLegacyPreset::eKindValues, Quarn::Audio::DSP::CParamsValues(2, shortValues), "Short", ""),
            CLegacyPreset(CLegacyPreset::eKindRandom,
                          Quarn::Audio::DSP::CParamsValues(int(marks.size()), marks.data()), nullptr, "")};
        presets.reset(new Quarn::Audio::DSP::CLegacyPresets(3, entries));
    }

    IStringInfos& EditOutputStringInfos() override { return infos; }
    const IConstStringInfos& GetOutputStringInfos() const override { return infos; }
    // Each read goes through CValues to the current text, so a SetText is visible at the next
    // publication.
    const IConstStringValues& GetOutputStringValues() const override { return values; }
    const Quarn::Audio::DSP::ILegacyPresets& GetLegacyPresets() const override { return *presets; }

    void SetText(const char* newText)
    {
        // A null request keeps the last text and only flags the value as null, so a later non-null
        // text replaces it.
        isNull = newText == nullptr;
        if (newText != nullptr)
            text = newText;
    }

private:
    class CValues : public Quarn::Containers::IConstValueVector<const char*>
    {
    public:
        explicit CValues(const CTextTrilune& owner) : owner(owner) {}
        int GetCount() const override { return 1; }
        // Every index yields the one text, or null while isNull is set.
        const char* GetValue(int) const override { return owner.isNull ? nullptr : owner.text.c_str(); }

    private:
        const CTextTrilune& owner;
    };

    Quarn::CoreUtilities::TDynamicCollection<Quarn::DataModel::Objects::CStringInfo,
                                             Quarn::DataModel::Objects::IConstStringInfo>
        infos;
    std::string text;
    bool isNull;
    CValues values{*this};
    std::unique_ptr<Quarn::Audio::DSP::CLegacyPresets> presets;
};

class PublicationTest : public ::testing::Test, public PluginTests::CInternalsFixture
{};

class PublicationThreads : public PublicationTest
{};

// The filter's defaults with band 1 at gain.
Quarn::Audio::DSP::CParamsValues ValuesWithBand1Gain(const Quarn::Audio::DSP::IFilter& filter, float gain)
{
    const auto& infos = filter.GetInputParamInfos();
    Quarn::Audio::DSP::CParamsValues values(infos.GetCount());
    for (int i = 0; i < infos.GetCount(); ++i)
        values.SetValue(i, infos.Get(i).GetDefault());
    values.SetValue(CTrilune::eBand1Gain, gain);
    return values;
}

// Takes ownership of a string the caller must free with delete[], and maps null to "(null)" so
// that null and "" compare differently.
std::string Take(const char* copy)
{
    std::unique_ptr<const char[]> owned(copy);
    return copy != nullptr ? std::string(copy) : std::string("(null)");
}

TEST_F(PublicationTest, PublishesFlaggedCurvesAndChangedTexts)
{
    CTextTrilune* filter = new CTextTrilune;
    CInstance instance(Config(), filter, nullptr);
    CAudioPluginInternalsBase& internals = *instance.internals;
    COutputCurveFactories& curves = internals.GetOutputCurves();
    COutputStringFactories& strings = internals.GetOutputStrings();
    ASSERT_EQ(strings.GetCount(), 1);
    EXPECT_EQ(Take(strings.Get(0).GetValue()), "Ready");

    CCountingCommand curveChanged;
    CCountingCommand lowChanged;
    CCountingCommand textChanged;
    curves.Get(CTrilune::eResponseGaindB).GetValueChangedEvent().AddListener(curveChanged);
    curves.Get(CTrilune::eLowResponse).GetValueChangedEvent().AddListener(lowChanged);
    strings.Get(0).GetValueChangedEvent().AddListener(textChanged);

    // The order matters: UpdateOutputs recomputes the curves and flags the changed ones, then
    // PublishOutputData copies the flagged curves out and clears their flags.
    filter->SetInputParamValues(ValuesWithBand1Gain(*filter, 9.0f));
    filter->UpdateOutputs();
    internals.PublishOutputData();
    EXPECT_EQ(curveChanged.count, 1);
    // The text is still "Ready", so no text event fires.
    EXPECT_EQ(textChanged.count, 0);
    EXPECT_FALSE(filter->GetOutputCurveChangeFlags().Get(CTrilune::eResponseGaindB).IsDirty());
    // GetValue returns a new copy that the caller owns, so it is freed here.
    const Quarn::Math::IFunction& copy = curves.Get(CTrilune::eResponseGaindB).GetValue();
    std::unique_ptr<const Quarn::Math::IFunction> owned(&copy);
    const Quarn::Math::IFunction& live = filter->GetOutputCurveValues().GetValue(CTrilune::eResponseGaindB);
    for (float x : {0.0f, 0.1f, 0.5f, 0.9f})
        EXPECT_EQ(copy.GetValue(x), live.GetValue(x)) << x;

    // Nothing flagged, nothing changed: nothing fires.
    const int lowBefore = lowChanged.count;
    internals.PublishOutputData();
    EXPECT_EQ(curveChanged.count, 1);
    EXPECT_EQ(lowChanged.count, lowBefore);

    // Events are counted cumulatively. A repeated text fires nothing; switching to null fires
    // once; null again fires nothing; "" differs from null and fires.
    const struct
    {
        const char* text;
        int events;
        const char* published;
    } steps[] = {{"Clip", 1, "Clip"}, {"Clip", 1, "Clip"}, {nullptr, 2, "(null)"}, {nullptr, 2, "(null)"},
                 {"", 3, ""}};
    for (const auto& step : steps)
    {
        filter->SetText(step.text);
        internals.PublishOutputData();
        EXPECT_EQ(textChanged.count, step.events);
        EXPECT_EQ(Take(strings.Get(0).GetValue()), step.published);
    }

    // The counting commands are declared after the instance and die before it, so they are removed
    // from the events first.
    curves.Get(CTrilune::eResponseGaindB).GetValueChangedEvent().RemoveListener(&curveChanged);
    curves.Get(CTrilune::eLowResponse).GetValueChangedEvent().RemoveListener(&lowChanged);
    strings.Get(0).GetValueChangedEvent().RemoveListener(&textChanged);
}

TEST_F(PublicationTest, TheAudioThreadsCallsAllocateNothingOnceWarm)
{
    CTextTrilune* filter = new CTextTrilune;
    CInstance instance(Config(), filter, nullptr);
    CAudioPluginInternalsBase& internals = *instance.internals;
    filter->SetText("Level 12");
    internals.PublishOutputData();
    // A publication leaves the sync due.
    ASSERT_TRUE(internals.GetOutputDataSync()->IsDue());

    // Counts allocations from here until Disarm.
    Quarn::Testing::CAllocationCounter counter;
    internals.AdvanceOutputDataSync(128);
    Quarn::Audio::DSP::IOutputDataSync* sync = internals.GetOutputDataSync();
    // Starts the measured publications from a sync that is not due.
    if (sync->IsDue())
        sync->Reset();
    filter->SetText("Level 10");
    // The new text is no longer than the one published before warming; the second call finds
    // nothing changed.
    internals.PublishOutputData();
    internals.PublishOutputData();
    counter.Disarm();
    EXPECT_EQ(counter.GetCount(), 0u);
    // Publishing alone does not make the sync due again; only advancing it by 48000 / 50 does, as
    // checked next.
    EXPECT_FALSE(internals.GetOutputDataSync()->IsDue());
    internals.AdvanceOutputDataSync(48000 / 50);
    EXPECT_TRUE(internals.GetOutputDataSync()->IsDue());
}

// A moving band changes the published curves at every publication: they are copied into the
// copies made before, without allocating, and read as the live curves do.
TEST_F(PublicationTest, ChangingCurvesRepublishWithoutAllocating)
{
    CTextTrilune* filter = new CTextTrilune;
    CInstance instance(Config(), filter, nullptr);
    CAudioPluginInternalsBase& internals = *instance.internals;
    COutputCurveFactories& curves = internals.GetOutputCurves();
    std::vector<Quarn::Audio::DSP::CParamsValues> settings;
    for (float gain : {9.0f, -3.0f, 4.5f, 0.0f, 12.0f})
        settings.push_back(ValuesWithBand1Gain(*filter, gain));
    // Switching the low band on and off changes the total response's shape: republished by a
    // new copy, still equal to the live curve.
    for (float active : {1.0f, 0.0f})
    {
        settings.push_back(ValuesWithBand1Gain(*filter, 6.0f));
        settings.back().SetValue(CTrilune::eLowActive, active);
        settings.back().SetValue(CTrilune::eLowGain, 5.0f);
    }
    // The first five settings change only band 1's gain. The last two switch the low band on and
    // off and may make a new copy, so allocation is checked only for steps 1 to 4.
    const size_t steadyCount = 5;
    // The first publication makes the copies that later publications reuse.
    filter->SetInputParamValues(settings[0]);
    filter->UpdateOutputs();
    internals.PublishOutputData();

    for (size_t step = 1; step < settings.size(); ++step)
    {
        Quarn::Testing::CAllocationCounter counter;
        filter->SetInputParamValues(settings[step]);
        filter->UpdateOutputs();
        internals.PublishOutputData();
        counter.Disarm();
        if (step < steadyCount)
        {
            EXPECT_EQ(counter.GetCount(), 0u) << step;
        }

        for (int curve : {int(CTrilune::eResponseGaindB), int(CTrilune::eLowResponse), int(CTrilune::eMid1Response)})
        {
            // As above, the caller owns the returned copy.
            std::unique_ptr<const Quarn::Math::IFunction> copy(&curves.Get(curve).GetValue());
            const Quarn::Math::IFunction& live = filter->GetOutputCurveValues().GetValue(curve);
            for (float x : {20.0f, 400.0f, 1000.0f, 15000.0f})
                EXPECT_EQ(copy->GetValue(x), live.GetValue(x)) << step << " " << curve << " " << x;
        }
    }
}

TEST_F(PublicationTest, BuiltInPresetsOfEveryKind)
{
    CTextTrilune* filter = new CTextTrilune;
    CInstance instance(Config(), filter, nullptr);
    IPresets& presets = *instance.internals->GetPresets();
    // Flat, "Short" and the random entry.
    ASSERT_EQ(presets.GetCount(), 3);
    EXPECT_STREQ(presets.Get(1).GetName(), "Short");
    EXPECT_STREQ(presets.Get(2).GetName(), "");

    // Missing values read as 0, clamped by the host parameter to its range.
    instance.inputs->Set(0, 1.0f);
    // Short's two values go to inputs 1 and 2, and the bypass at input 0 is reset to 0 although it
    // was set to 1.
    presets.Get(1).Apply();
    EXPECT_EQ(instance.inputs->Value(0), 0.0f);
    EXPECT_EQ(instance.inputs->Value(1), 1.0f);
    EXPECT_EQ(instance.inputs->Value(2), 1.0f);
    for (int k = 3; k < 36; ++k)
    {
        const auto& info = instance.inputs->Get(k).GetInfo();
        // Missing values read as 0 and are clamped into range; a range of 20 to 200 reads 20.
        EXPECT_EQ(instance.inputs->Value(k), std::fmin(std::fmax(0.0f, info.GetMin()), info.GetMax())) << k;
    }
    EXPECT_STREQ(instance.internals->GetProgramName(), "Short");

    // Random: only the marked parameters move, each within its range.
    for (int k = 1; k < 36; ++k)
        instance.inputs->Set(k, instance.inputs->Get(k).GetInfo().GetMin());
    std::set<float> drawn;
    for (int round = 0; round < 3; ++round)
    {
        // Three draws, so the distinct values can be counted across rounds.
        presets.Get(2).Apply();
        for (int k = 1; k < 36; ++k)
        {
            const auto& info = instance.inputs->Get(k).GetInfo();
            const float value = instance.inputs->Value(k);
            // Even filter indexes are marked 0, so they stay at the min they were set to.
            if ((k - 1) % 2 == 0)
                EXPECT_EQ(value, info.GetMin()) << k;
            else
                EXPECT_TRUE(value >= info.GetMin() && value <= info.GetMax()) << k;
            drawn.insert(value);
        }
    }
    // More than ten distinct values shows the values were drawn rather than fixed.
    EXPECT_GT(drawn.size(), 10u);
    // The random entry's null name gives an empty program name.
    EXPECT_STREQ(instance.internals->GetProgramName(), "");
}

// The audio thread publishes the equalizer's curves while a reader on another thread copies
// them as the editor's proxies do: marked dirty by the event, copied later under the output
// lock. ThreadSanitizer checks the two never touch a value at the same time.
// The audio thread's round never waits for the editor: while another thread holds the output
// lock it publishes nothing, and the next round publishes what changed meanwhile.
TEST_F(PublicationThreads, ARoundThatFindsTheLockHeldIsLeftForTheNext)
{
    CTextTrilune* filter = new CTextTrilune;
    CInstance instance(Config(), filter, nullptr);
    CAudioPluginInternalsBase& internals = *instance.internals;
    CCountingCommand curveChanged;
    internals.GetOutputCurves().Get(CTrilune::eResponseGaindB).GetValueChangedEvent().AddListener(curveChanged);
    filter->SetInputParamValues(ValuesWithBand1Gain(*filter, 6.0f));
    filter->UpdateOutputs();

    std::atomic<bool> held(false), release(false);
    std::thread editor([&]() {
        // The editor holds the output lock until it is told to release it.
        internals.GetOutputLock().Lock();
        held.store(true);
        while (!release.load())
            std::this_thread::yield();
        internals.GetOutputLock().Unlock();
    });
    while (!held.load())
        std::this_thread::yield();
    // With the lock held, the round returns false at once; the curve's flag stays dirty, so the
    // change is not lost.
    EXPECT_FALSE(internals.PublishOutputData(false));
    EXPECT_EQ(curveChanged.count, 0);
    EXPECT_TRUE(filter->GetOutputCurveChangeFlags().Get(CTrilune::eResponseGaindB).IsDirty());
    release.store(true);
    editor.join();

    // Once the lock is free, the next round publishes what the failed round left flagged and
    // clears the flag.
    EXPECT_TRUE(internals.PublishOutputData(false));
    EXPECT_EQ(curveChanged.count, 1);
    EXPECT_FALSE(filter->GetOutputCurveChangeFlags().Get(CTrilune::eResponseGaindB).IsDirty());
    internals.GetOutputCurves().Get(CTrilune::eResponseGaindB).GetValueChangedEvent().RemoveListener(&curveChanged);
}

TEST_F(PublicationThreads, ReadersCopyWhileTheAudioThreadPublishes)
{
    CTextTrilune* filter = new CTextTrilune;
    CInstance instance(Config(), filter, nullptr);
    CAudioPluginInternalsBase& internals = *instance.internals;
    COutputCurveFactories& curves = internals.GetOutputCurves();
    COutputStringFactories& strings = internals.GetOutputStrings();

    // The listener only marks a value dirty; the copy is made later on the reader thread, as the
    // editor's proxies do.
    struct CMarkDirty : public Quarn::Core::ICommand
    {
        std::atomic<bool> dirty{false};
        void Execute() override { dirty.store(true); }
    } curveDirty, textDirty;
    curves.Get(CTrilune::eResponseGaindB).GetValueChangedEvent().AddListener(curveDirty);
    strings.Get(0).GetValueChangedEvent().AddListener(textDirty);

    std::atomic<bool> stop(false);
    std::atomic<int> copies(0);
    std::thread reader([&]() {
        while (!stop.load())
        {
            if (curveDirty.dirty.exchange(false))
            {
                const Quarn::Math::IFunction& copy = curves.Get(CTrilune::eResponseGaindB).GetValue();
                std::unique_ptr<const Quarn::Math::IFunction> owned(&copy);
                EXPECT_FALSE(std::isnan(copy.GetValue(0.5f)));
                ++copies;
            }
            if (textDirty.dirty.exchange(false))
                delete[] strings.Get(0).GetValue();
            std::this_thread::yield();
        }
    });

    for (int round = 0; round < 200; ++round)
    {
        filter->SetInputParamValues(ValuesWithBand1Gain(*filter, float(round % 24) - 12.0f));
        filter->SetText(round % 2 == 0 ? "even" : "odd round");
        filter->UpdateOutputs();
        // Publishes on every round, each time with a new band 1 gain and a changed text.
        internals.PublishOutputData();
        if (round % 16 == 0)
            std::this_thread::yield();
    }
    // The reader may not have been scheduled at all while the rounds ran: it still copies the
    // last publication.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Waits up to 10 seconds for at least one copy, so a reader scheduled late still makes one.
    while (copies.load() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    stop.store(true);
    reader.join();
    EXPECT_GT(copies.load(), 0);
    // The listeners are locals, so they are removed before they go out of scope.
    curves.Get(CTrilune::eResponseGaindB).GetValueChangedEvent().RemoveListener(&curveDirty);
    strings.Get(0).GetValueChangedEvent().RemoveListener(&textDirty);
}

}  // namespace
