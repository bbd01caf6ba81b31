// What an instance's first block sounds like. Settings given before it (by control, by a factory
// preset, by a restored state chunk; also between a rate change and the next block) are heard at
// once: the first block is what an instance settled at those settings renders, with no ramp from
// the defaults and no fade-in. Changes after the first block still ramp and fade.

#include "tests/Validation/ValidationSupport.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "Platform/Host/Tool/TestHostSession.h"

namespace Validation {
namespace {

using Platform::HostTool::CTestHostSession;

const int kBlock = 512;
const int32_t kRate = 48000;

struct SBundleCase
{
    const char* name;
    int channels;
};
const SBundleCase kBundleCases[] = {{kStereoBundle, 2}, {kMonoBundle, 1}};

class FirstBlock : public ValidationTest
{
};

// What the instance is given before its first block.
typedef std::function<void(CTestHostSession&)> TSettings;

typedef std::vector<std::vector<float>> TSignal;

int ControlIndex(CTestHostSession& session, const std::string& name)
{
    const std::vector<Platform::HostTool::SControlInfo> controls = session.GetControls();
    for (size_t i = 0; i < controls.size(); ++i)
    {
        if (controls[i].name == name)
            return static_cast<int>(i);
    }
    ADD_FAILURE() << "no control " << name;
    return -1;
}

void Set(CTestHostSession& session, const std::string& name, double value)
{
    std::string error;
    EXPECT_TRUE(session.SetControl(ControlIndex(session, name), value, error)) << name << ": " << error;
}

// Bands switched on and moved, the pre gain down and the limiter on.
void SetControls(CTestHostSession& session)
{
    Set(session, "Pre", -3.0);
    Set(session, "Low Active", 1.0);
    Set(session, "Low Gain", 6.0);
    Set(session, "Band 2 Active", 1.0);
    Set(session, "Gain 2", -8.0);
    Set(session, "High Active", 1.0);
    Set(session, "High Cut", 1.0);
    Set(session, "Limiter", 1.0);
}

void LoadPreset(CTestHostSession& session, const std::string& name)
{
    const std::vector<std::string> names = session.GetPresetNames();
    const auto found = std::find(names.begin(), names.end(), name);
    ASSERT_NE(found, names.end()) << name;
    std::string error;
    EXPECT_TRUE(session.LoadPreset(static_cast<int>(found - names.begin()), error)) << error;
}

std::unique_ptr<CTestHostSession> Open(const SBundleCase& bundle, int32_t rate = kRate)
{
    std::unique_ptr<CTestHostSession> session(new CTestHostSession);
    std::string error;
    EXPECT_TRUE(session->Open(BundlePath(bundle.name), rate, bundle.channels, error)) << error;
    return session;
}

TSignal Render(CTestHostSession& session, SChannels& input)
{
    SChannels output(static_cast<int>(input.data.size()), kBlock);
    std::string error;
    EXPECT_TRUE(session.Render(input.Get(), output.Get(), kBlock, error)) << error;
    return output.data;
}

float LargestDifference(const TSignal& a, const TSignal& b, int from = 0, int to = kBlock)
{
    float largest = 0.0f;
    for (size_t c = 0; c < a.size() && c < b.size(); ++c)
    {
        for (int i = from; i < to; ++i)
            largest = std::max(largest, std::fabs(a[c][size_t(i)] - b[c][size_t(i)]));
    }
    return largest;
}

// The first block of a fresh instance given the settings, beside the same block from an instance
// given them and then left to settle on silence.
void ExpectFirstBlockSettled(const SBundleCase& bundle, const TSettings& settings, int32_t rate = kRate)
{
    SChannels noise(bundle.channels, kBlock);
    FillNoise(noise, 11);
    TSignal first, settled;
    {
        std::unique_ptr<CTestHostSession> session = Open(bundle, rate);
        settings(*session);
        first = Render(*session, noise);
    }
    {
        std::unique_ptr<CTestHostSession> session = Open(bundle, rate);
        settings(*session);
        SChannels silence(bundle.channels, kBlock);
        for (int done = 0; done < rate; done += kBlock)
            Render(*session, silence);
        settled = Render(*session, noise);
    }
    EXPECT_EQ(0.0f, LargestDifference(first, settled));
    EXPECT_GT(Peak(noise, kBlock), 0.1f);
}

TEST_F(FirstBlock, SettingsByControlAreHeardAtOnce)
{
    for (const SBundleCase& bundle : kBundleCases)
    {
        SCOPED_TRACE(bundle.name);
        ExpectFirstBlockSettled(bundle, SetControls);
    }
}

TEST_F(FirstBlock, FactoryPresetIsHeardAtOnce)
{
    for (const SBundleCase& bundle : kBundleCases)
    {
        SCOPED_TRACE(bundle.name);
        for (const char* preset : {"Loudness Curve", "Mastering Polish", "Voice Low Cut"})
        {
            SCOPED_TRACE(preset);
            ExpectFirstBlockSettled(bundle, [preset](CTestHostSession& session) { LoadPreset(session, preset); });
        }
    }
}

// A session recalled: the state chunk of an instance that was set up, restored into a fresh one.
TEST_F(FirstBlock, RestoredStateIsHeardAtOnce)
{
    for (const SBundleCase& bundle : kBundleCases)
    {
        SCOPED_TRACE(bundle.name);
        std::vector<uint8_t> state;
        {
            std::unique_ptr<CTestHostSession> original = Open(bundle);
            SetControls(*original);
            Set(*original, "Band 4 Active", 1.0);
            Set(*original, "Gain 4", 5.0);
            std::string error;
            ASSERT_TRUE(original->GetStateChunk(state, error)) << error;
        }
        ExpectFirstBlockSettled(bundle, [&state](CTestHostSession& session) {
            std::string error;
            EXPECT_TRUE(session.SetStateChunk(state, error)) << error;
        });
    }
}

// The host changes the rate between blocks and then gives settings: the next block is heard with
// them at once, as a fresh instance at that rate settled with them renders it.
TEST_F(FirstBlock, SettingsAfterARateChangeAreHeardAtOnce)
{
    // Controls from 1: the bypass, then the equalizer's parameters in their order.
    const int32_t kPre = 7, kBand2Active = 20, kGain2 = 23, kLimiter = 2;
    const auto setUp = [&](const CInstance& instance) {
        EXPECT_TRUE(instance.SetControl(kPre, ControlFromFraction(0.4)));
        EXPECT_TRUE(instance.SetControl(kBand2Active, ControlFromFraction(1.0)));
        EXPECT_TRUE(instance.SetControl(kGain2, ControlFromFraction(0.7)));
        EXPECT_TRUE(instance.SetControl(kLimiter, ControlFromFraction(1.0)));
    };
    for (const char* name : {kStereoBundle, kMonoBundle})
    {
        SCOPED_TRACE(name);
        CBundle bundle(name);
        ASSERT_TRUE(bundle.SetSampleRate(48000));
        CInstance changed(bundle);
        ASSERT_TRUE(changed.IsValid());
        SChannels output(changed.GetChannels(), kBlock);
        ASSERT_TRUE(RenderNoise(changed, 8 * kBlock, kBlock, output, 3));
        ASSERT_TRUE(bundle.SetSampleRate(44100));
        setUp(changed);
        SChannels noise(changed.GetChannels(), kBlock);
        FillNoise(noise, 11);
        SChannels first(changed.GetChannels(), kBlock);
        ASSERT_TRUE(changed.Render(noise.Get(), first.Get(), kBlock));

        CInstance settled(bundle);
        setUp(settled);
        SChannels silence(settled.GetChannels(), kBlock), reference(settled.GetChannels(), kBlock);
        for (int done = 0; done < 44100; done += kBlock)
            ASSERT_TRUE(settled.Render(silence.Get(), reference.Get(), kBlock));
        ASSERT_TRUE(settled.Render(noise.Get(), reference.Get(), kBlock));
        EXPECT_EQ(0.0f, LargestDifference(first.data, reference.data));
    }
}

// After the first block a gain change ramps across the next block, and a band switched on fades in.
TEST_F(FirstBlock, ChangesAfterTheFirstBlockRampAndFade)
{
    for (const SBundleCase& bundle : kBundleCases)
    {
        SCOPED_TRACE(bundle.name);
        SChannels noise(bundle.channels, kBlock);
        FillNoise(noise, 5);
        std::unique_ptr<CTestHostSession> session = Open(bundle);
        Set(*session, "Pre", -3.0);
        const TSignal first = Render(*session, noise);
        Set(*session, "Pre", -9.0);
        const TSignal ramped = Render(*session, noise);
        for (size_t c = 0; c < noise.data.size(); ++c)
        {
            const auto gain = [&](const TSignal& signal, int i) {
                return 20.0 * std::log10(std::fabs(signal[c][size_t(i)] / noise.data[c][size_t(i)]));
            };
            EXPECT_NEAR(-3.0, gain(first, 0), 0.01);
            EXPECT_NEAR(-3.0, gain(first, kBlock - 1), 0.01);
            EXPECT_NEAR(-3.0, gain(ramped, 0), 0.05);
            EXPECT_NEAR(-6.0, gain(ramped, kBlock / 2), 0.05);
            EXPECT_NEAR(-9.0, gain(ramped, kBlock - 1), 0.05);
        }

        // The same blocks with and without band 2 switched on after the first: where they start
        // to differ, the band comes in from nothing.
        TSignal plain, switched;
        for (bool on : {false, true})
        {
            session.reset();
            session = Open(bundle);
            Render(*session, noise);
            if (on)
            {
                Set(*session, "Band 2 Active", 1.0);
                Set(*session, "Gain 2", 12.0);
            }
            TSignal& signal = on ? switched : plain;
            signal = Render(*session, noise);
            const TSignal next = Render(*session, noise);
            for (size_t c = 0; c < signal.size(); ++c)
                signal[c].insert(signal[c].end(), next[c].begin(), next[c].end());
        }
        int onset = 0;
        while (onset < 2 * kBlock && LargestDifference(plain, switched, onset, onset + 1) == 0.0f)
            ++onset;
        ASSERT_LT(onset, kBlock + 16);
        const float start = LargestDifference(plain, switched, onset, onset + 32);
        const float end = LargestDifference(plain, switched, 2 * kBlock - 256, 2 * kBlock);
        EXPECT_GT(end, 0.005f);
        EXPECT_LT(start, 0.2f * end);
    }
}

}  // namespace
}  // namespace Validation
