/*
 * Tests how ExposePluginObjectsToSkinModel publishes a stereo equalizer instance's input and
 * output parameters, MIDI settings and output curves as named objects in a skin model. The fixture
 * drives the model from a hand-ticked timer and passes four counting commands, which the exposure
 * runs on input changes, edits and MIDI setting changes. The tests check which ids exist with and
 * without a reference list. They check that values travel both ways, with host-side changes
 * reaching the proxies only on timer ticks, and that a ".paused" flag holds that refresh back.
 * They also check that publication from another thread leaves the final values in agreement.
 */
#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "InternalsTestSupport.h"
#include "Quarn/Audio/Plugin/PluginObjectsExposure.h"
#include "Quarn/SkinEngine/SkinModel.h"
#include "Quarn/SkinEngine/SkinModelExposure.h"
#include "Quarn/System/SystemTestSupport.h"

namespace {

using namespace Quarn;
using Audio::Plugin::ExposePluginObjectsToSkinModel;
using PluginTests::CInstance;
using SkinEngine::GetSkinInterface;
using SkinEngine::IConstSkinCurve;
using SkinEngine::IConstSkinParam;
using SkinEngine::ISkinParam;
using PluginsFilters::CTrilune;

class CCounter : public virtual Core::ICommand
{
public:
    // The count is atomic so the threaded test can read it while a command may run on another
    // thread.
    void Execute() override { ++count; }
    std::atomic<int> count{0};
};

// An instance of the equalizer and a skin model on a hand-ticked timer.
class PluginObjectsExposureTest : public ::testing::Test, public PluginTests::CInternalsFixture
{
protected:
    PluginObjectsExposureTest()
        : instance(Config(), new PluginTests::CStereoTrilune(), nullptr), model(&timer, nullptr, nullptr)
    {}
    // Runs before any member is destroyed. The counters are declared after the model, so they are
    // destroyed before it; clearing here drops the model's objects while the commands they were
    // given still exist.
    ~PluginObjectsExposureTest() override { model.Clear(); }

    void Expose(SkinEngine::ISkinModelExposure* references)
    {
        // GetConnections yields a const reference, while the exposure takes a mutable
        // CGUIConnections pointer.
        auto& connections = const_cast<Audio::Plugin::CGUIConnections&>(instance.internals->GetConnections());
        ExposePluginObjectsToSkinModel(&connections, &model, references, &inputChanged, &edit, &midiInput,
                                       &midiOutput);
    }
    template <class T>
    T* Find(const char* id)
    {
        Runtime::IDynamicObject* object = model.GetObjects().Find(id);
        return object != nullptr ? GetSkinInterface<T>(*object) : nullptr;
    }

    CInstance instance;
    QuarnTest::CManualTimerProvider timer;
    SkinEngine::CSkinModel model;
    CCounter inputChanged, edit, midiInput, midiOutput;
};

}  // namespace

TEST_F(PluginObjectsExposureTest, WithoutReferencesEveryObjectIsPublished)
{
    Expose(nullptr);
    const int inputs = instance.inputs->GetCount();
    const int outputs = instance.outputs->GetCount();
    // At least two inputs, so dsp.input0 and dsp.input1 both exist for the checks here and in the
    // later tests.
    ASSERT_GT(inputs, 1);
    for (const std::string id : {"dsp.input0", "dsp.input0.paused", "midi.input0.channel", "midi.input0.cc",
                                 "midi.input0.min", "midi.input0.max", "midi.input0.enabled"})
        EXPECT_NE(Find<ISkinParam>(id.c_str()), nullptr) << id;
    EXPECT_NE(Find<ISkinParam>(("dsp.input" + std::to_string(inputs - 1)).c_str()), nullptr);
    // Input ids run from 0 to count - 1, so the id one past the last must be absent.
    EXPECT_EQ(Find<ISkinParam>(("dsp.input" + std::to_string(inputs)).c_str()), nullptr);
    if (outputs > 0)
    {
        EXPECT_NE(Find<IConstSkinParam>("dsp.output0"), nullptr);
        EXPECT_NE(Find<ISkinParam>("midi.output0.enabled"), nullptr);
    }
    if (instance.internals->GetOutputCurves().GetCount() > 0)
    {
        EXPECT_NE(Find<IConstSkinCurve>("dsp.output_curve0"), nullptr);
    }
    // The last message is an object of its own, with its fields published under dotted ids below
    // it.
    EXPECT_NE(model.GetObjects().Find("midi.last_message"), nullptr);
    EXPECT_NE(Find<IConstSkinParam>("midi.last_message.channel"), nullptr);
    EXPECT_EQ(Find<ISkinParam>("midi.last_message.channel"), nullptr);  // read-only
}

TEST_F(PluginObjectsExposureTest, OnlyReferencedIdsAreBuiltAndAPauseIdKeepsItsProxy)
{
    SkinEngine::CSkinModelExposure references;
    // Only these three ids are requested; a ".paused" reference builds the proxy it pauses but
    // does not publish that proxy's own id.
    references.AddReference("dsp.input3");
    references.AddReference("dsp.output0.paused");
    references.AddReference("midi.output2.max");
    Expose(&references);
    EXPECT_NE(Find<ISkinParam>("dsp.input3"), nullptr);
    EXPECT_EQ(Find<ISkinParam>("dsp.input3.paused"), nullptr);
    EXPECT_EQ(Find<ISkinParam>("dsp.input2"), nullptr);
    // The output proxy exists behind the pause flag, yet its id stays unpublished.
    EXPECT_EQ(Find<IConstSkinParam>("dsp.output0"), nullptr);
    ISkinParam* paused = Find<ISkinParam>("dsp.output0.paused");
    ASSERT_NE(paused, nullptr);
    EXPECT_EQ(paused->GetValue(), 0.0f);
    paused->SetValue(0.4f);
    // 0.4 reads back as 1.0, so the flag is stored as on rather than as the fraction.
    EXPECT_EQ(paused->GetValue(), 1.0f);
    timer.TickAll();  // the paused proxy is still alive and ticks without publishing
    // midi.output2 exists only when there are at least three outputs.
    if (instance.outputs->GetCount() > 2)
    {
        EXPECT_NE(Find<ISkinParam>("midi.output2.max"), nullptr);
        // The sibling fields of a referenced MIDI setting are not built.
        EXPECT_EQ(Find<ISkinParam>("midi.output2.min"), nullptr);
    }
}

TEST_F(PluginObjectsExposureTest, ParametersMoveBothWaysAndTheCommandsHearTheEdits)
{
    Expose(nullptr);
    ISkinParam* bypass = Find<ISkinParam>("dsp.input0");
    ISkinParam* gain = Find<ISkinParam>("dsp.input1");
    ASSERT_NE(gain, nullptr);
    ASSERT_NE(bypass, nullptr);
    const auto& info = instance.inputs->Get(1).GetInfo();
    // A quarter of the way through the range; for a range of -12 to 12 this is -6.
    const float target = info.GetMin() + (info.GetMax() - info.GetMin()) * 0.25f;
    gain->SetValue(target);
    EXPECT_EQ(instance.inputs->Value(1), target);
    // At least once, since one edit may run a command more than once.
    EXPECT_GE(inputChanged.count.load(), 1);
    EXPECT_GE(edit.count.load(), 1);

    const float other = info.GetMin() + (info.GetMax() - info.GetMin()) * 0.75f;
    // A host-side change that the proxy does not see until the timer ticks.
    instance.inputs->Set(1, other);
    const int before = inputChanged.count.load();
    // One tick republishes the change, and the change command runs exactly once more.
    timer.TickAll();
    EXPECT_EQ(gain->GetValue(), other);
    EXPECT_EQ(inputChanged.count.load(), before + 1);

    // Pausing the proxy stops republishing until it resumes.
    ISkinParam* paused = Find<ISkinParam>("dsp.input1.paused");
    paused->SetValue(1);
    instance.inputs->Set(1, target);
    timer.TickAll();
    // The host value changed, but a paused proxy publishes nothing, so the count holds.
    EXPECT_EQ(inputChanged.count.load(), before + 1);
    paused->SetValue(0);
    timer.TickAll();
    // Resuming and ticking once publishes the change made while paused.
    EXPECT_EQ(inputChanged.count.load(), before + 2);
}

TEST_F(PluginObjectsExposureTest, MIDISettingFieldsConvertAndDescribeThemselves)
{
    Expose(nullptr);
    auto& setting = instance.internals->GetMIDIController().GetInputCCSettings().Get(0);
    ISkinParam* channel = Find<ISkinParam>("midi.input0.channel");
    ISkinParam* cc = Find<ISkinParam>("midi.input0.cc");
    ISkinParam* enabled = Find<ISkinParam>("midi.input0.enabled");
    ISkinParam* min = Find<ISkinParam>("midi.input0.min");
    ASSERT_TRUE(channel && cc && enabled && min);
    // Fractions are dropped when the float is converted: 15.9 stores 15 and -0.7 stores 0.
    channel->SetValue(15.9f);
    EXPECT_EQ(setting.GetChannel(), 15);
    channel->SetValue(-0.7f);
    EXPECT_EQ(setting.GetChannel(), 0);
    EXPECT_EQ(cc->GetInfo().GetDefault(), 65.0f);
    enabled->SetValue(1);
    EXPECT_TRUE(setting.IsEnabled());
    char* text = nullptr;
    // ValueToText hands back a new[] buffer that the caller frees.
    enabled->GetInfo().GetValueToText().ValueToText(1.0f, text);
    EXPECT_STREQ(text, "On");
    delete[] text;
    const auto& paramInfo = instance.inputs->Get(0).GetInfo();
    // The min field takes its name and range from input parameter 0's info, with " min" appended.
    EXPECT_EQ(std::string(min->GetInfo().GetName()), std::string(paramInfo.GetName()) + " min");
    EXPECT_EQ(min->GetInfo().GetMax(), paramInfo.GetMax());
    // Editing an input mapping runs only the MIDI input command, never the output one.
    EXPECT_GE(midiInput.count.load(), 1);
    EXPECT_EQ(midiOutput.count.load(), 0);
}

// The audio thread moves the outputs and publishes the curves while the model's timer thread
// republishes them and a skin-side writer moves a parameter.
class PluginObjectsExposureThreads : public PluginObjectsExposureTest
{};

TEST_F(PluginObjectsExposureThreads, SkinObjectsFollowTheAudioThreadWithoutARace)
{
    Expose(nullptr);
    ASSERT_GT(instance.outputs->GetCount(), 0);
    IConstSkinParam* output = Find<IConstSkinParam>("dsp.output0");
    IConstSkinCurve* curve = Find<IConstSkinCurve>("dsp.output_curve0");
    ISkinParam* gain = Find<ISkinParam>("dsp.input1");
    ASSERT_NE(output, nullptr);
    const auto& outInfo = instance.outputs->Get(0).GetInfo();
    std::atomic<bool> done(false);
    std::thread audio([&] {
        for (int i = 0; i < 2000; ++i)
        {
            // Ramps output 0 through its range in 100 steps, repeated over the 2000 rounds.
            instance.outputs->Set(0, outInfo.GetMin() + (outInfo.GetMax() - outInfo.GetMin()) * float(i % 100) / 100.0f);
            instance.internals->GetFilter()->UpdateOutputs();
            instance.internals->PublishOutputData(false);
        }
        done.store(true);
    });
    float seen = 0;
    while (!done.load())
    {
        // The main thread ticks the proxies and writes a parameter while the audio thread
        // publishes, so three paths touch the shared values at once.
        timer.TickAll();
        // Values are summed only so that each read really happens.
        seen += output->GetValue();
        if (curve != nullptr)
            seen += curve->GetValue().GetValue(100.0f);
        gain->SetValue(gain->GetInfo().GetDefault());
    }
    audio.join();
    // A last tick after the join picks up the final publication, so the proxy must equal the host
    // value.
    timer.TickAll();
    EXPECT_EQ(output->GetValue(), instance.outputs->Value(0));
    (void)seen;
}
