/*
 * Tests that filters built on a biquad section (high pass, low pass, high and low shelf, peak)
 * stay stable, shut out non-finite numbers, never allocate while processing, flush tiny values and
 * never read or write past short streams. A parameterised suite runs the same checks over every
 * case from Cases(), building a new filter with make() and calling Initialize before any values
 * are set or any block is processed. Other tests look at the section's history, the curve change
 * flags, a rate of zero and streams that are missing or short. Small helpers pack values, ramps
 * and streams into the context Process takes.
 */
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "Quarn/Audio/DSP/AllocationCounter.h"
#include "Quarn/Audio/DSP/DynamicParamsVariations.h"
#include "Quarn/Audio/DSP/Filters/BiquadTestUtils.h"
#include "Quarn/Audio/DSP/Filters/HighPassFilter.h"
#include "Quarn/Audio/DSP/Filters/HighShelfFilter.h"
#include "Quarn/Audio/DSP/Filters/LowPassFilter.h"
#include "Quarn/Audio/DSP/Filters/LowShelfFilter.h"
#include "Quarn/Audio/DSP/Filters/PeakFilter.h"
#include "Quarn/Audio/DSP/StreamTestUtils.h"
#include "Quarn/Math/Function.h"

namespace Quarn {
namespace Audio {
namespace DSP {
namespace Filters {
namespace {

using DSP::Testing::CSection;
using DSP::Testing::CTestStreams;

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// Builds a CSection from the filter's current biquad record, so a test can read its pole radius or
// step it by hand as a reference.
CSection Section(const CBiquadFilter& filter)
{
    return CSection::From(filter.GetBiquad());
}

// Values go in the order given, and their count is the vector's size.
void Set(IFilter& filter, std::vector<float> values)
{
    filter.SetInputParamValues(CParamsValues(int(values.size()), values.data()));
}

// With no variations the filter uses the values last given to Set rather than per-sample ramps.
CProcessContext Context(IAudioStreams& in, IAudioStreams& out, int n, const IParamsVariations* variations = nullptr)
{
    return CProcessContext{&in, &out, n, variations, 0};
}

// Each row becomes one set. The width comes from the first row, so sets must not be empty. Tests
// pass a start row, then a per-sample step row, then optionally an acceleration row.
CDynamicParamsVariations Sets(const std::vector<std::vector<float>>& sets)
{
    CDynamicParamsVariations variations(int(sets.size()), int(sets[0].size()));
    for (size_t s = 0; s < sets.size(); ++s)
        for (size_t v = 0; v < sets[s].size(); ++v)
            variations.Get(int(s)).SetValue(int(v), sets[s][v]);
    return variations;
}

// Every filter with its values (frequency first) for a given frequency.
struct CFilterCase
{
    const char* name;
    // Returns a raw pointer that the caller owns; the tests hold it in a unique_ptr.
    std::function<CBiquadFilter*()> make;
    // Maps a frequency to the filter's full value list, with the frequency in slot 0.
    std::function<std::vector<float>(float)> values;
};

std::vector<CFilterCase> Cases()
{
    return {
        {"HighPass", [] { return new CHighPassFilter(); }, [](float f) { return std::vector<float>{f}; }},
        {"LowPass", [] { return new CLowPassFilter(); }, [](float f) { return std::vector<float>{f}; }},
        {"HighShelf", [] { return new CHighShelfFilter(); },
         [](float f) {
             return std::vector<float>{f, 12.0f};
         }},
        {"LowShelf", [] { return new CLowShelfFilter(); },
         [](float f) {
             return std::vector<float>{f, -12.0f};
         }},
        {"Peak", [] { return new CPeakFilter(); },
         [](float f) {
             // Peak pairs a very small second value with -40, while WidePeak below pairs a large
             // one with +40, so both extremes are covered.
             return std::vector<float>{f, 0.01f, -40.0f};
         }},
        {"WidePeak", [] { return new CPeakFilter(); },
         [](float f) {
             return std::vector<float>{f, 5.0f, 40.0f};
         }},
    };
}

// The parameter is an index into Cases(), so the range given when the suite is instantiated must
// match that list's length.
class BiquadSafetyTest : public ::testing::TestWithParam<int>
{
protected:
    CFilterCase Case() const { return Cases()[GetParam()]; }

    // Runs an impulse and then silence; the response must stay finite and die away.
    static void ExpectDecays(CBiquadFilter& filter, const char* what)
    {
        // The impulse sits at sample 0. The out buffer is reused, so afterwards it holds only the
        // last silent block.
        CTestStreams in(1, 4096);
        in.Channel(0)[0] = 1.0f;
        CTestStreams out(1, 4096);
        filter.Process(Context(in.Get(), out.Get(), 4096));
        CTestStreams silence(1, 4096);
        // The impulse block plus 40 silent blocks make 41 × 4096 = 167936 samples, long enough for
        // a stable design to ring down below 1e-3.
        for (int block = 0; block < 40; ++block)
            filter.Process(Context(silence.Get(), out.Get(), 4096));
        for (float sample : out.Channel(0))
            ASSERT_TRUE(std::isfinite(sample)) << what;
        EXPECT_LT(std::fabs(out.Channel(0).back()), 1e-3f) << what;
        // A pole radius below 1 keeps the poles inside the unit circle, which is the stability
        // condition itself and not just a sign that the output died away.
        EXPECT_LT(Section(filter).PoleRadius(), 1.0) << what;
    }
};

TEST_P(BiquadSafetyTest, FrequenciesAtOrAboveHalfTheRateStayStable)
{
    const CFilterCase c = Case();
    // The equalizer's ranges reach 22000 Hz; at 32 kHz and below that is past half the rate.
    const struct
    {
        double rate;
        float frequency;
    } settings[] = {{32000.0, 22000.0f}, {44000.0, 22000.0f}, {22050.0, 11025.0f}, {8000.0, 16000.0f},
                    {8000.0, 22000.0f},  {44100.0, 0.0f},     {44100.0, -100.0f}};
    for (const auto& s : settings)
    {
        // A new filter for each setting keeps one setting's history from leaking into the next.
        std::unique_ptr<CBiquadFilter> filter(c.make());
        filter->Initialize(s.rate, true);
        Set(*filter, c.values(s.frequency));
        ExpectDecays(*filter, c.name);
    }
}

TEST_P(BiquadSafetyTest, RampsPastHalfTheRateStayStable)
{
    const CFilterCase c = Case();
    std::unique_ptr<CBiquadFilter> filter(c.make());
    filter->Initialize(32000.0, true);
    // From 10 kHz to 22 kHz over the block, crossing 16 kHz.
    std::vector<float> start = c.values(10000.0f);
    std::vector<float> step(start.size(), 0.0f);
    // 12000 / 512 = 23.4375 per sample, so after 512 samples the frequency reaches 10000 + 12000 =
    // 22000.
    step[0] = 12000.0f / 512.0f;
    CDynamicParamsVariations ramp = Sets({start, step});
    CTestStreams in(1, 512);
    // Noise keeps the section busy the whole time the ramp is crossing 16 kHz.
    DSP::Testing::Fill(in.Channel(0), DSP::Testing::Noise(512));
    CTestStreams out(1, 512);
    filter->Process(Context(in.Get(), out.Get(), 512, &ramp));
    for (float sample : out.Channel(0))
        ASSERT_TRUE(std::isfinite(sample));
    // The design left after the ramp must still decay.
    ExpectDecays(*filter, c.name);
}

TEST_P(BiquadSafetyTest, NonFiniteInputDoesNotStayInTheSection)
{
    const CFilterCase c = Case();
    for (float bad : {kNaN, kInf, -kInf})
    {
        std::unique_ptr<CBiquadFilter> filter(c.make());
        filter->Initialize(44100.0, true);
        Set(*filter, c.values(1000.0f));
        std::vector<float> noise = DSP::Testing::Noise(256);
        noise[100] = bad;
        CTestStreams in(1, 256);
        DSP::Testing::Fill(in.Channel(0), noise);
        CTestStreams out(1, 256);
        filter->Process(Context(in.Get(), out.Get(), 256));
        // The sample that holds the bad input comes out as zero rather than as NaN or infinity.
        EXPECT_EQ(0.0f, out.At(0, 100));
        // From there on the section starts again from silence.
        CSection reference = Section(*filter);
        reference.x1 = reference.x2 = reference.y1 = reference.y2 = 0.0;
        std::unique_ptr<CBiquadFilter> fresh(c.make());
        fresh->Initialize(44100.0, true);
        Set(*fresh, c.values(1000.0f));
        // The 155 samples are those after the bad one, indices 101 to 255 of the 256.
        CTestStreams rest(1, 155);
        std::copy(noise.begin() + 101, noise.end(), rest.Channel(0).begin());
        CTestStreams expected(1, 155);
        fresh->Process(Context(rest.Get(), expected.Get(), 155));
        // Exact equality with a new filter run on the same samples shows the history was zeroed
        // after sample 100 and that nothing of the earlier noise remains.
        for (int i = 0; i < 155; ++i)
            ASSERT_EQ(expected.At(0, i), out.At(0, 101 + i)) << i;
    }
}

TEST_P(BiquadSafetyTest, NonFiniteValuesKeepTheLastGoodDesign)
{
    const CFilterCase c = Case();
    std::unique_ptr<CBiquadFilter> filter(c.make());
    filter->Initialize(48000.0, true);
    Set(*filter, c.values(2000.0f));
    const CBiquadRecord good = filter->GetBiquad();
    for (float bad : {kNaN, kInf})
    {
        // The size of the value list alone sets how many slots get a bad value in turn; the
        // frequency passed here does not matter.
        for (size_t i = 0; i < c.values(0.0f).size(); ++i)
        {
            std::vector<float> values = c.values(2000.0f);
            values[i] = bad;
            Set(*filter, values);
            const CBiquadRecord& now = filter->GetBiquad();
            // An infinite frequency may legitimately give a new design, so only stability is
            // checked. Good values are then restored, so the next slot is compared with the design
            // captured in good.
            if (i == 0 && bad == kInf)
            {
                // An infinite frequency is simply far above half the rate.
                EXPECT_LT(Section(*filter).PoleRadius(), 1.0);
                Set(*filter, c.values(2000.0f));
                continue;
            }
            EXPECT_EQ(good.inputCoeff0, now.inputCoeff0) << i;
            EXPECT_EQ(good.outputCoeff1, now.outputCoeff1) << i;
            EXPECT_EQ(good.outputCoeff2, now.outputCoeff2) << i;
        }
    }
    // A broken ramp holds the design too; the output stays finite.
    std::vector<float> step(c.values(0.0f).size(), kNaN);
    CDynamicParamsVariations ramp = Sets({c.values(2000.0f), step});
    CTestStreams in(1, 64, 0.5f);
    CTestStreams out(1, 64);
    filter->Process(Context(in.Get(), out.Get(), 64, &ramp));
    for (float sample : out.Channel(0))
        ASSERT_TRUE(std::isfinite(sample));
    // The ramp must not have replaced the design from before.
    EXPECT_EQ(good.inputCoeff0, filter->GetBiquad().inputCoeff0);
}

TEST_P(BiquadSafetyTest, ProcessingAndRampingAllocateNothing)
{
    const CFilterCase c = Case();
    std::unique_ptr<CBiquadFilter> filter(c.make());
    filter->Initialize(44100.0, true);
    // Nonzero step and acceleration rows make the ramps actually move the values, so a redesign
    // happens while the counter is live.
    std::vector<float> start = c.values(300.0f), step(start.size(), 0.01f), accel(start.size(), 0.0001f);
    CDynamicParamsVariations one = Sets({start});
    CDynamicParamsVariations two = Sets({start, step});
    CDynamicParamsVariations three = Sets({start, step, accel});
    CTestStreams in(1, 4096, 0.25f);
    CTestStreams out(1, 4096);
    // Created after the streams and variations exist, so their own allocations are not counted.
    Quarn::Testing::CAllocationCounter allocations;
    // Lengths include 0, a single sample, the full buffer and a short block after a full one.
    for (int n : {0, 1, 64, 4096, 3})
    {
        filter->Process(Context(in.Get(), out.Get(), n, nullptr));
        filter->Process(Context(in.Get(), out.Get(), n, &one));
        filter->Process(Context(in.Get(), out.Get(), n, &two));
        filter->Process(Context(in.Get(), out.Get(), n, &three));
        filter->ProcessTail(Context(in.Get(), out.Get(), n, &two));
        filter->UpdateOutputs();
        // Evaluating a curve at 1000 Hz must not allocate either.
        filter->GetOutputCurveValues().GetValue(1).GetValue(1000.0f);
    }
    EXPECT_EQ(0u, allocations.GetCount());
}

// Range's end is exclusive, giving indices 0 to 5, one for each case. Each test is named after its
// case.
INSTANTIATE_TEST_SUITE_P(Filters, BiquadSafetyTest, ::testing::Range(0, 6),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(Cases()[info.param].name);
                         });

// ---------------------------------------------------------------------------------------------
// The section's state

TEST(BiquadFilterTest, SubnormalResultsAreFlushedFromOutputAndHistory)
{
    CLowPassFilter low;
    low.Initialize(44100.0, true);  // b0 is about 0.0012
    // b0 ≈ 0.0012 times 2e-38 is about 2.4e-41, below the smallest normal float (about 1.18e-38),
    // so the raw result would be subnormal.
    CTestStreams in(1, 1, 2e-38f);  // the smallest normal floats
    CTestStreams out(1, 1, 1.0f);
    low.Process(Context(in.Get(), out.Get(), 1));
    EXPECT_EQ(0.0f, out.At(0, 0));
    EXPECT_EQ(0.0, low.GetBiquad().y1);
    // The input itself is normal, so the input history keeps it exactly.
    EXPECT_EQ(double(2e-38f), low.GetBiquad().x1);
}

TEST(BiquadFilterTest, TheHistoryIsClearedOnlyByIdlingOverSamples)
{
    CPeakFilter peak;
    peak.Initialize(44100.0, true);
    Set(peak, {1000.0f, 1.0f, 12.0f});
    CTestStreams in(1, 32, 0.5f);
    // The output is prefilled with 3.0 so any sample the filter fails to write would show.
    CTestStreams out(1, 32, 3.0f);
    peak.Process(Context(in.Get(), out.Get(), 32));
    ASSERT_NE(0.0, peak.GetBiquad().y1);
    const double y1 = peak.GetBiquad().y1;

    // No tail: the first tail call idles. Over 0 samples the history stays.
    EXPECT_FALSE(peak.ProcessTail(Context(in.Get(), out.Get(), 0)));
    EXPECT_EQ(y1, peak.GetBiquad().y1);
    EXPECT_FALSE(peak.ProcessTail(Context(in.Get(), out.Get(), 1)));
    EXPECT_EQ(0.0, peak.GetBiquad().x1);
    EXPECT_EQ(0.0, peak.GetBiquad().x2);
    EXPECT_EQ(0.0, peak.GetBiquad().y1);
    EXPECT_EQ(0.0, peak.GetBiquad().y2);
    // The whole 32-sample output is expected to read zero after the tail calls.
    EXPECT_EQ(std::vector<float>(32, 0.0f), out.Channel(0));
    // The coefficients stay.
    EXPECT_NE(0.0, peak.GetBiquad().inputCoeff0);
}

TEST(BiquadFilterTest, UnchangedCoefficientsMarkNoCurve)
{
    CHighShelfFilter shelf;
    shelf.Initialize(44100.0, true);
    // Flags 0 to 2 are cleared first, so only the following Set and UpdateOutputs can dirty them.
    IFilter::IChangeFlags& flags = shelf.GetOutputCurveChangeFlags();
    for (int i = 0; i < 3; ++i)
        flags.Get(i).ResetDirty();
    // The same values as the defaults give the same coefficients, so no curve is marked.
    Set(shelf, {500.0f, 0.0f});  // the defaults again
    shelf.UpdateOutputs();
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(flags.Get(i).IsDirty()) << i;

    // Changing only the second value still dirties all three curves.
    Set(shelf, {500.0f, 3.0f});
    shelf.UpdateOutputs();
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(flags.Get(i).IsDirty()) << i;
}

TEST(BiquadFilterTest, ARateOfZeroReachesTheResponseFunctions)
{
    CLowPassFilter low;
    low.Initialize(44100.0, true);
    // Curve 0 is expected to be the gain function and curve 2 the phase shift. A reference
    // dynamic_cast throws std::bad_cast if the types differ.
    const Algorithm::CBiquadGain& gain =
        dynamic_cast<const Algorithm::CBiquadGain&>(low.GetOutputCurveValues().GetValue(0));
    const Algorithm::CBiquadPhaseShift& phase =
        dynamic_cast<const Algorithm::CBiquadPhaseShift&>(low.GetOutputCurveValues().GetValue(2));
    EXPECT_EQ(1.0 / 44100.0, gain.GetInvSampleRate());
    const double b0 = low.GetBiquad().inputCoeff0;
    // A rate of 0 or NaN leaves no valid inverse rate, so 0 is stored instead and passed on to
    // both curve functions.
    for (double rate : {0.0, double(kNaN)})
    {
        low.Initialize(rate, true);
        EXPECT_EQ(0.0, low.GetBiquad().invSampleRate);
        EXPECT_EQ(0.0, gain.GetInvSampleRate());
        EXPECT_EQ(0.0, phase.GetInvSampleRate());
        EXPECT_EQ(b0, low.GetBiquad().inputCoeff0);  // no design without a rate
    }
}

TEST(BiquadFilterTest, MissingOrShortStreamsAreNeverOverrun)
{
    CLowPassFilter low;
    low.Initialize(44100.0, true);
    CDynamicParamsVariations level = Sets({{2000.0f}});
    CTestStreams in(1, 8, 0.5f);
    // Zero channels: once as the output and once as the input, so no processing may happen.
    CTestStreams none(0, 0);
    const double b0 = low.GetBiquad().inputCoeff0;
    low.Process(Context(in.Get(), none.Get(), 8, &level));
    low.Process(Context(none.Get(), in.Get(), 8, &level));
    EXPECT_EQ(b0, low.GetBiquad().inputCoeff0);  // no streams, no variations applied

    // The third input sample and the fifth output sample lie past the sizes given below. They act
    // as guards.
    std::vector<float> inBuffer = {1.0f, 1.0f, 123.0f};
    std::vector<float> outBuffer = {7.0f, 7.0f, 7.0f, 7.0f, 99.0f};
    CAudioStream inRecord, outRecord;
    inRecord.buffer = inBuffer.data();
    inRecord.size = 2;
    outRecord.buffer = outBuffer.data();
    outRecord.size = 4;
    CAudioStreamToStreams shortIn(&inRecord, false), shortOut(&outRecord, false);
    // 10 samples are requested, more than either stream holds. Only 4 outputs may be written, and
    // input past index 1 counts as silence.
    low.Process(Context(shortIn, shortOut, 10));
    // Past the input's end the section runs on silence: its ringing, not the buffer's 123.
    CSection reference;
    // A section with this filter's coefficients, stepped by hand, gives the outputs that are
    // expected.
    reference.SetCoefficients(Section(low));
    const float expected[] = {reference.Step(1.0f), reference.Step(1.0f), reference.Step(0.0f), reference.Step(0.0f)};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(expected[i], outBuffer[i]) << i;
    EXPECT_EQ(99.0f, outBuffer[4]);

    // Only stream 0 is processed.
    CTestStreams two(2, 4, 1.0f);
    CTestStreams twoOut(2, 4, 5.0f);
    low.Process(Context(two.Get(), twoOut.Get(), 4));
    // Channel 1 keeps its prefill of 5.0, showing that only channel 0 was processed.
    EXPECT_EQ(std::vector<float>(4, 5.0f), twoOut.Channel(1));
}

}  // namespace
}  // namespace Filters
}  // namespace DSP
}  // namespace Audio
}  // namespace Quarn
