/*
 * Tests CTrilune through a gtest fixture that holds one CTrilune initialized at 44.1 kHz, a full
 * set of parameter values starting at the defaults, and a one-entry variation set. Block and Run
 * push mono signals through Process, either with the current values attached as one constant set
 * or with no sets, so the last applied values stay in force. The tests read the sixteen chain
 * items, compressors, curves and output values through getters and compare them with closed forms,
 * hand-traced numbers or a second CTrilune. Timing expectations are counted in samples at kRate;
 * each oversampling fade is expected to last kRate / 5 samples.
 */
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "Plugins/Trilune/Trilune.h"
#include "Quarn/Audio/DSP/AllocationCounter.h"
#include "Quarn/Audio/DSP/StreamTestUtils.h"
#include "Quarn/Math/Function.h"
#include "Quarn/Math/FunctionsLibrary.h"

namespace PluginsFilters {
namespace {

using Quarn::Audio::DSP::CBaseCoreDSPFilter;
using Quarn::Audio::DSP::CDynamicParamsVariations;
using Quarn::Audio::DSP::CParamsValues;
using Quarn::Audio::DSP::CProcessContext;
using Quarn::Audio::DSP::IConstParamsValues;
using Quarn::Audio::DSP::Filters::CBiquadRecord;
using Quarn::Audio::DSP::Testing::CTestStreams;
using Quarn::Math::FunctionsLibrary::FromdB;

const double kPi = 3.14159265358979323846;
// Base rate for every test; oversampled expectations use 2 * kRate, and kRate / 5 = 8820 samples
// is the expected length of each half of the oversampling fade.
const double kRate = 44100.0;

// Reads each default from a CTrilune that is constructed but not initialized, so the values do not
// depend on any sample rate; tests that need a clean start call it again.
CParamsValues Defaults()
{
    CTrilune eq;
    CParamsValues values(CTrilune::eParamCount);
    for (int i = 0; i < CTrilune::eParamCount; ++i)
        values.SetValue(i, eq.GetInputParamInfos().Get(i).GetDefault());
    return values;
}

// Four parameters per band, counted from eBand1Active for bands 1 to 5 and offsets 0 to 3; band 3,
// offset 2 gives eBand1Active + 10. The tests use offset 0 to switch a band, offset 1 for a
// frequency in Hz and offset 3 for a gain in dB.
int BandParam(int band, int offset)
{
    return CTrilune::eBand1Active + 4 * (band - 1) + offset;
}

double RateOf(const Quarn::Audio::DSP::IFilter& filter)
{
    // A reference dynamic_cast throws std::bad_cast when the filter is not a CBaseCoreDSPFilter,
    // so a wrong chain item fails the test rather than returning a rate from the wrong object.
    return dynamic_cast<const CBaseCoreDSPFilter&>(filter).GetSampleRate();
}

// Only the five coefficients are compared; the biquad's running state, such as y1, is left out, so
// two filters that have processed different signals can still match.
void ExpectSameBiquad(const CBiquadRecord& expected, const CBiquadRecord& actual, double tolerance)
{
    EXPECT_NEAR(expected.inputCoeff0, actual.inputCoeff0, tolerance);
    EXPECT_NEAR(expected.inputCoeff1, actual.inputCoeff1, tolerance);
    EXPECT_NEAR(expected.inputCoeff2, actual.inputCoeff2, tolerance);
    EXPECT_NEAR(expected.outputCoeff1, actual.outputCoeff1, tolerance);
    EXPECT_NEAR(expected.outputCoeff2, actual.outputCoeff2, tolerance);
}

class TriluneTest : public ::testing::Test
{
protected:
    // sets holds one set of eParamCount values; Block refills it from values before each block
    // that carries values.
    TriluneTest() : values(Defaults()), sets(1, CTrilune::eParamCount) {}

    // The true argument returns the values to their defaults, as
    // SampleRateChangeKeepsTheUserValues checks at its end, so each fixture test starts from
    // Defaults().
    void SetUp() override { eq.Initialize(kRate, true); }

    // Whole values given outside a block; the tests expect them to take effect at once, with no
    // fade, unlike values carried in a block.
    void Apply() { eq.SetInputParamValues(values); }

    // One block through the equalizer; variations: 0 = none, 1 = the current values as set 0.
    std::vector<float> Block(CTrilune& filter, const std::vector<float>& input, bool withValues)
    {
        const int n = int(input.size());
        CTestStreams in(1, n);
        in.Channel(0) = input;
        CTestStreams out(1, n);
        if (withValues)
        {
            // One set means constant values for the whole block. The ramp tests show that a second
            // set adds a per-sample slope: -12 / 64 per sample over 64 samples ends at -12.
            sets.SetCount(1);
            for (int i = 0; i < CTrilune::eParamCount; ++i)
                sets.Get(0).SetValue(i, values.GetValue(i));
        }
        // Without values the variations pointer is null and the block runs with whatever was last
        // applied.
        const CProcessContext context = {&in.Get(), &out.Get(), n, withValues ? &sets : nullptr, 0};
        filter.Process(context);
        return out.Channel(0);
    }

    // count samples of the signal in blocks, each block carrying the current values.
    std::vector<float> Run(CTrilune& filter, const std::vector<float>& signal, int blockSize, bool withValues)
    {
        std::vector<float> result;
        // The last block can be shorter than blockSize; 1000 samples in blocks of 512 run as 512
        // and then 488.
        for (size_t start = 0; start < signal.size(); start += blockSize)
        {
            const size_t end = std::min(signal.size(), start + blockSize);
            const std::vector<float> block(signal.begin() + start, signal.begin() + end);
            const std::vector<float> out = Block(filter, block, withValues);
            result.insert(result.end(), out.begin(), out.end());
        }
        return result;
    }

    // Lets every bypass fade end (60 ms) on silence.
    void Settle(CTrilune& filter) { Run(filter, std::vector<float>(8192, 0.0f), 512, false); }

    // Sample k is amplitude * sin(2*pi*frequency*k / kRate); at 1000 Hz one period is 44.1
    // samples.
    static std::vector<float> Sine(int count, double frequency, double amplitude)
    {
        std::vector<float> samples(count);
        for (int k = 0; k < count; ++k)
            samples[k] = float(amplitude * std::sin(2.0 * kPi * frequency / kRate * k));
        return samples;
    }

    // The filter under test, initialized in SetUp and given values only through Apply, Block or
    // the contexts a test builds itself.
    CTrilune eq;
    CParamsValues values;
    CDynamicParamsVariations sets;
};

// A limiter value of 0.5 already switches the limiter on, while oversampling needs more than 0.5;
// the pairs 0.5/0.49 and 0.5/0.51 sit on each side of that boundary.
TEST_F(TriluneTest, SwitchThresholds)
{
    struct Case
    {
        float limiter;
        bool limiterOn;
        float oversample;
        bool oversampling;
    };
    const Case cases[] = {
        {0.5f, true, 0.5f, false}, {0.49f, false, 0.51f, true}, {1.0f, true, 1.0f, true}, {0.0f, false, 0.0f, false}};
    for (const Case& c : cases)
    {
        values.SetValue(CTrilune::eLimiter, c.limiter);
        values.SetValue(CTrilune::eOversample, c.oversample);
        Apply();
        EXPECT_EQ(c.limiterOn, eq.GetLimiterBypass().IsActive()) << c.limiter;
        EXPECT_EQ(c.oversampling, eq.IsOversampling()) << c.oversample;
        // Whole values switch at once: no fade, and the chain runs at the new rate.
        EXPECT_EQ(0.0f, eq.GetSwitchStep());
        // Chain item 3 is band 1's peak (see ChainOrder), so its rate shows the rate the whole
        // chain runs at.
        EXPECT_EQ(c.oversampling ? 2 * kRate : kRate, RateOf(*eq.GetChainItem(3).filter));
    }
}

// Which chain items are active for every combination of the band switches and the non-linear
// stage.
TEST_F(TriluneTest, ActiveItemsFollowTheSwitches)
{
    // Six switches give 64 combinations; bit 0 low band, 1 low cut, 2 high band, 3 high cut, 4
    // non-linear stage, 5 odd or even mid bands.
    for (int mask = 0; mask < 64; ++mask)
    {
        const bool low = mask & 1, lowCut = mask & 2, high = mask & 4, highCut = mask & 8, nonLinear = mask & 16;
        const bool bandsOdd = mask & 32;  // bands 1, 3, 5 on, else bands 2, 4 on
        values.SetValue(CTrilune::eLowActive, low);
        values.SetValue(CTrilune::eLowCut, lowCut);
        values.SetValue(CTrilune::eHighActive, high);
        values.SetValue(CTrilune::eHighCut, highCut);
        // 0.5 is enough to count as on, per the expected table below, which treats any non-zero
        // non-linear value as on.
        values.SetValue(CTrilune::eNonLinear, nonLinear ? 0.5f : 0.0f);
        // "Comp-Dist" never enables anything.
        values.SetValue(CTrilune::eCompDist, 100.0f);
        bool band[6] = {};
        for (int k = 1; k <= 5; ++k)
        {
            // band[0] stays unused so that band[k] matches BandParam numbering; bandsOdd true
            // gives bands 1, 3 and 5 on.
            band[k] = bandsOdd == (k % 2 == 1);
            values.SetValue(BandParam(k, 0), band[k] ? 1.0f : 0.0f);
        }
        Apply();

        // Items are laid out as ChainOrder checks: 0 shelf, 1 high pass, 2 compressor for the low
        // band; then a peak and a compressor for each band; 13 to 15 the same for the high band.
        // Mask 37 (low, high, odd bands) expects items 0, 3, 7, 11 and 13 only.
        bool expected[16] = {};
        expected[0] = low && !lowCut;
        expected[1] = low && lowCut;
        expected[2] = low && nonLinear;
        for (int k = 1; k <= 5; ++k)
        {
            expected[3 + 2 * (k - 1)] = band[k];
            expected[4 + 2 * (k - 1)] = band[k] && nonLinear;
        }
        expected[13] = high && !highCut;
        expected[14] = high && highCut;
        expected[15] = high && nonLinear;
        for (int item = 0; item < 16; ++item)
            EXPECT_EQ(expected[item], eq.GetChainItem(item).bypass->IsActive()) << "mask " << mask << " item " << item;

        // Selecting low cut swaps which filter the low band's source points to; the high band does
        // the same with the low pass.
        EXPECT_EQ(lowCut ? static_cast<const Quarn::Audio::DSP::IFilter*>(&eq.GetHighPass()) : &eq.GetLowShelf(),
                  &eq.GetLowSource());
        EXPECT_EQ(highCut ? static_cast<const Quarn::Audio::DSP::IFilter*>(&eq.GetLowPass()) : &eq.GetHighShelf(),
                  &eq.GetHighSource());
    }
}

TEST_F(TriluneTest, ChainOrder)
{
    EXPECT_EQ(&eq.GetLowShelf(), eq.GetChainItem(0).filter);
    EXPECT_EQ(&eq.GetHighPass(), eq.GetChainItem(1).filter);
    EXPECT_EQ(&eq.GetCompressor(0), eq.GetChainItem(2).filter);
    for (int k = 1; k <= 5; ++k)
    {
        EXPECT_EQ(&eq.GetPeak(k), eq.GetChainItem(3 + 2 * (k - 1)).filter);
        EXPECT_EQ(&eq.GetCompressor(k), eq.GetChainItem(4 + 2 * (k - 1)).filter);
    }
    EXPECT_EQ(&eq.GetHighShelf(), eq.GetChainItem(13).filter);
    EXPECT_EQ(&eq.GetLowPass(), eq.GetChainItem(14).filter);
    EXPECT_EQ(&eq.GetCompressor(6), eq.GetChainItem(15).filter);
    // Compressors 0 to 6 cover the low band, the five bands and the high band, each with a control
    // rate shift of 4.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(4, eq.GetCompressor(i).GetControlRateShift());
    EXPECT_EQ(3, eq.GetOversamplingFilters().GetUpsampling().GetSectionCount(0));
    EXPECT_EQ(3, eq.GetOversamplingFilters().GetDownsampling().GetSectionCount(1));
}

TEST_F(TriluneTest, NonLinearStageMapping)
{
    values.SetValue(CTrilune::eBand1Active, 1.0f);
    values.SetValue(CTrilune::eNonLinear, 100.0f);
    values.SetValue(CTrilune::eCompDist, 30.0f);
    Apply();
    const auto& compressor = eq.GetCompressor(1);
    // With "Comp-Dist" at 30 the expectation takes (1 - 0.3) to the fourth power: 0.7^4 = 0.2401,
    // which then scales the first two entries together with kRate.
    float g = 1.0f - 0.3f;
    g = g * g;
    g = g * g;
    EXPECT_FLOAT_EQ(float(0.25f * g * kRate), compressor.GetParamEntry(0, 0));
    EXPECT_FLOAT_EQ(float(0.5f * g * kRate), compressor.GetParamEntry(0, 1));
    // Threshold -1 dB, slope 0.1, knee 5 dB.
    EXPECT_FLOAT_EQ(FromdB(-1.0f), compressor.GetThreshold());
    EXPECT_FLOAT_EQ(0.1f, compressor.GetSlope());
    // Expected knee width is the threshold minus the threshold divided by FromdB(5), both linear.
    EXPECT_FLOAT_EQ(FromdB(-1.0f) - FromdB(-1.0f) / FromdB(5.0f), compressor.GetKneeWidth());

    // A ramp of "Non Linear" moves the linear parts only; "Comp-Dist" does not ramp.
    Settle(eq);
    // Set 0 holds the start values and set 1 the per-sample slopes, all zero except the two set
    // below.
    CDynamicParamsVariations ramp(2, CTrilune::eParamCount);
    for (int i = 0; i < CTrilune::eParamCount; ++i)
    {
        ramp.Get(0).SetValue(i, values.GetValue(i));
        ramp.Get(1).SetValue(i, 0.0f);
    }
    ramp.Get(0).SetValue(CTrilune::eNonLinear, 50.0f);
    // A slope of 0.5 per sample on "Non Linear"; the expectations below scale it by 0.005, i.e.
    // 0.5 / 100, the same per-hundred scaling that turned 30 into 0.3 above.
    ramp.Get(1).SetValue(CTrilune::eNonLinear, 0.5f);
    ramp.Get(1).SetValue(CTrilune::eCompDist, 1.0f);
    CTestStreams in(1, 64), out(1, 64);
    const CProcessContext context = {&in.Get(), &out.Get(), 64, &ramp, 0};
    eq.Process(context);
    // Row 1 of the entries holds the slopes: the entries driven by "Comp-Dist" get none, even
    // though its slope is 1.0.
    EXPECT_EQ(0.0f, compressor.GetParamEntry(1, 0));
    EXPECT_EQ(0.0f, compressor.GetParamEntry(1, 1));
    EXPECT_FLOAT_EQ(-0.4f * 0.005f, compressor.GetParamEntry(1, 3));
    EXPECT_FLOAT_EQ(FromdB(-6.0f * 0.005f), compressor.GetParamEntry(1, 2));
    EXPECT_FLOAT_EQ(FromdB(5.0f * 0.005f), compressor.GetParamEntry(1, 4));
}

// With the low band on as a 100 Hz cut at 44.1 kHz, the low band and the total response read
// -3.01 dB at 100 Hz; the curves follow the closed forms of the designs.
TEST_F(TriluneTest, ResponseCurvesMatchClosedForms)
{
    values.SetValue(CTrilune::eLowActive, 1.0f);
    values.SetValue(CTrilune::eLowCut, 1.0f);
    values.SetValue(CTrilune::eLowFreq, 100.0f);
    values.SetValue(BandParam(2, 0), 1.0f);
    values.SetValue(BandParam(2, 1), 1000.0f);
    values.SetValue(BandParam(2, 2), 1.0f);
    values.SetValue(BandParam(2, 3), 6.0f);
    values.SetValue(CTrilune::ePre, 2.0f);
    values.SetValue(CTrilune::ePost, -1.0f);
    Apply();
    // Curves are recomputed only by UpdateOutputs, not by applying values.
    eq.UpdateOutputs();

    const auto& curves = eq.GetOutputCurveValues();
    const double lowAt100 = curves.GetValue(CTrilune::eLowResponse).GetValue(100.0f);
    // At the cut-off the two-pole high pass has |H|^2 = 1/2, and 10 * log10(0.5) = -3.0103 dB.
    EXPECT_NEAR(-3.0103, lowAt100, 2e-3);

    // Digital Butterworth high pass (bilinear, cut-off pre-warped) and cookbook peak.
    auto highPassdB = [](double f) {
        // t and t0 are the pre-warped frequencies; when f = 100 Hz, t = t0 and the ratio is
        // exactly one half.
        const double t = std::tan(kPi * f / kRate), t0 = std::tan(kPi * 100.0 / kRate);
        return 10.0 * std::log10(std::pow(t, 4) / (std::pow(t, 4) + std::pow(t0, 4)));
    };
    auto peakdB = [](double f) {
        // At 1000 Hz omega is 1, real is 0 and num / den = a^4, so the curve reads 40 * log10(a) =
        // 6 dB there.
        const double omega = std::tan(kPi * f / kRate) / std::tan(kPi * 1000.0 / kRate);
        const double a = std::pow(10.0, 6.0 / 40.0), bw = 1.0, real = 1.0 - omega * omega;
        const double num = real * real + std::pow(omega * a * bw, 2);
        const double den = real * real + std::pow(omega * bw / a, 2);
        return 10.0 * std::log10(num / den);
    };
    for (double f : {30.0, 100.0, 400.0, 1000.0, 3000.0, 12000.0})
    {
        SCOPED_TRACE(f);
        // The total adds the two sections, +2 dB pre gain and -1 dB post gain: a net +1 dB offset.
        const double expected = highPassdB(f) + peakdB(f) + 2.0 - 1.0;
        EXPECT_NEAR(highPassdB(f), curves.GetValue(CTrilune::eLowResponse).GetValue(float(f)), 2e-3);
        EXPECT_NEAR(peakdB(f), curves.GetValue(CTrilune::eMid1Response + 1).GetValue(float(f)), 2e-3);
        EXPECT_NEAR(expected, curves.GetValue(CTrilune::eResponseGaindB).GetValue(float(f)), 3e-3);
        // The linear curve is 10^(dB / 20), checked with a relative tolerance of 5e-4.
        EXPECT_NEAR(std::pow(10.0, expected / 20.0), curves.GetValue(CTrilune::eResponseGain).GetValue(float(f)),
                    std::pow(10.0, expected / 20.0) * 5e-4);
    }
    // The pre and post gains alone: with every section off the total is flat.
    values.SetValue(CTrilune::eLowActive, 0.0f);
    values.SetValue(BandParam(2, 0), 0.0f);
    Apply();
    eq.UpdateOutputs();
    // With every section off, only +2 - 1 = 1 dB remains at any frequency.
    EXPECT_NEAR(1.0, curves.GetValue(CTrilune::eResponseGaindB).GetValue(100.0f), 1e-4);
    EXPECT_NEAR(1.0, curves.GetValue(CTrilune::eResponseGaindB).GetValue(5000.0f), 1e-4);
}

TEST_F(TriluneTest, CurveRefreshRules)
{
    // A reference to the equalizer's flags, so later reads see the flags set by each
    // UpdateOutputs.
    auto& flags = eq.GetOutputCurveChangeFlags();
    auto clear = [&]() {
        for (int i = 0; i < flags.GetCount(); ++i)
            flags.Get(i).ResetDirty();
    };
    auto dirty = [&]() {
        std::vector<int> set;
        for (int i = 0; i < flags.GetCount(); ++i)
        {
            if (flags.Get(i).IsDirty())
                set.push_back(i);
        }
        return set;
    };

    values.SetValue(CTrilune::eLowActive, 1.0f);
    Apply();
    eq.UpdateOutputs();
    // Cleared after the first refresh so each later check sees only what the next UpdateOutputs
    // marks.
    clear();

    // Nothing changed since the last refresh: no flag.
    eq.UpdateOutputs();
    EXPECT_EQ(std::vector<int>(), dirty());

    // A peak's change marks its own curve and the totals.
    values.SetValue(BandParam(3, 3), 4.0f);
    Apply();
    eq.UpdateOutputs();
    // Flags 0 and 1 are the totals; flag 6 belongs to the changed band's curve.
    EXPECT_EQ(std::vector<int>({0, 1, 6}), dirty());
    clear();

    // "Low Cut" on: the low band curve follows the high pass from the next update.
    const Quarn::Math::IFunction* shelfCurve = &eq.GetLowShelf().GetOutputCurveValues().GetValue(1);
    EXPECT_FLOAT_EQ(shelfCurve->GetValue(50.0f),
                    eq.GetOutputCurveValues().GetValue(CTrilune::eLowResponse).GetValue(50.0f));
    values.SetValue(CTrilune::eLowCut, 1.0f);
    Apply();
    eq.UpdateOutputs();
    EXPECT_EQ(std::vector<int>({0, 1, 2}), dirty());
    const Quarn::Math::IFunction& cut = eq.GetHighPass().GetOutputCurveValues().GetValue(1);
    EXPECT_FLOAT_EQ(cut.GetValue(50.0f), eq.GetOutputCurveValues().GetValue(CTrilune::eLowResponse).GetValue(50.0f));
    // 50 Hz sits an octave below the 100 Hz cut-off, so the high pass reads well under -6 dB
    // there.
    EXPECT_LT(eq.GetOutputCurveValues().GetValue(CTrilune::eLowResponse).GetValue(50.0f), -6.0f);
    clear();

    // The high band's frequency: its curve and the totals.
    values.SetValue(CTrilune::eHighFreq, 5000.0f);
    Apply();
    eq.UpdateOutputs();
    // Flag 3 is the high band's curve; the low band's flag 2 stays clear.
    EXPECT_EQ(std::vector<int>({0, 1, 3}), dirty());
}

TEST_F(TriluneTest, OutputsComeFromTheLimiterAndTheMeter)
{
    values.SetValue(CTrilune::eLimiter, 1.0f);
    Apply();
    Settle(eq);
    // An amplitude of 2.0 peaks about 6 dB above full scale, so the limiter must work to keep the
    // peak below 0 dB.
    Run(eq, Sine(4096, 1000.0, 2.0), 512, false);
    eq.UpdateOutputs();
    const IConstParamsValues& outputs = eq.GetOutputParamValues();
    EXPECT_LT(outputs.GetValue(CTrilune::eCompression), -3.0f);
    EXPECT_GT(outputs.GetValue(CTrilune::ePeak), -0.5f);
    EXPECT_EQ(0.0f, outputs.GetValue(CTrilune::eClip));

    // Without the limiter the meter sees the clipping output; "Clip Reset" clears it.
    values.SetValue(CTrilune::eLimiter, 0.0f);
    Apply();
    Settle(eq);
    Run(eq, Sine(4096, 1000.0, 2.0), 512, false);
    eq.UpdateOutputs();
    // Once set, the clip output stays at 1 after the signal ends.
    EXPECT_EQ(1.0f, outputs.GetValue(CTrilune::eClip));
    values.SetValue(CTrilune::eClipReset, 1.0f);
    // "Clip Reset" has to travel in a block's values, so a 64-sample silent block carries it.
    Block(eq, std::vector<float>(64, 0.0f), true);
    eq.UpdateOutputs();
    EXPECT_EQ(0.0f, outputs.GetValue(CTrilune::eClip));
}

TEST_F(TriluneTest, TailIsTheLargerOfTheMeterAndTheLimiter)
{
    for (float limiter : {0.0f, 1.0f})
    {
        values.SetValue(CTrilune::eLimiter, limiter);
        Apply();
        const int expected = std::max(eq.GetMeter().GetTailLength(), eq.GetLimiter().GetTailLength());
        EXPECT_EQ(expected, eq.GetTailLength());
        EXPECT_GT(eq.GetTailLength(), 0);
        // The limiter runs with a 0.5 s decay: four decays.
        EXPECT_EQ(int(4.0f * float(0.5 * kRate)), eq.GetLimiter().GetTailLength());
    }
    EXPECT_EQ(0, eq.GetLatency());
}

// Turning "Oversample" on during playback fades the chain input out over a fifth of a second,
// re-initialises the chain at twice the rate, and fades back in over a fifth of a second.
TEST_F(TriluneTest, OversamplingSwitchFades)
{
    Apply();
    Settle(eq);
    values.SetValue(CTrilune::eOversample, 1.0f);

    // Samples are counted one per block, since each block is a single sample carrying the values.
    int fadeOut = 0, fadeIn = 0, sample = 0;
    int switchedAt = -1;
    float last = 0.5f;
    bool switched = false;
    while (sample < 30000)
    {
        // The request arrives with each block; a constant 0.5 input makes the output show the fade
        // gain directly.
        const std::vector<float> out = Block(eq, std::vector<float>(1, 0.5f), true);
        // Until the switch the chain passes the ramp unchanged: the output falls steadily.
        if (!switched)
        {
            EXPECT_LE(out[0], last);
            last = out[0];
        }
        if (eq.GetSwitchStep() < 0.0f)
            ++fadeOut;
        else if (eq.GetSwitchStep() > 0.0f)
            ++fadeIn;
        // The first block after the switch has taken place; switchedAt counts that sample as done.
        if (eq.IsOversampling() && !switched)
        {
            switched = true;
            switchedAt = sample + 1;
            // Only the chain moves to the doubled rate; the limiter and the pre gain stay at
            // kRate.
            EXPECT_EQ(2 * kRate, RateOf(*eq.GetChainItem(0).filter));
            EXPECT_EQ(2 * kRate, RateOf(*eq.GetChainItem(15).filter));
            EXPECT_EQ(kRate, RateOf(eq.GetLimiter()));
            EXPECT_EQ(kRate, RateOf(eq.GetPreGain()));
        }
        ++sample;
        // Stops at the first block after the switch where no fade runs any more; 30000 leaves room
        // for two fades of 8820 samples.
        if (switched && eq.GetSwitchStep() == 0.0f)
            break;
    }
    EXPECT_TRUE(switched);
    // The switch is expected once the fade-out has run its kRate / 5 samples.
    EXPECT_NEAR(kRate / 5, switchedAt, 2);
    EXPECT_LT(last, 1e-3f);
    EXPECT_NEAR(kRate / 5, fadeOut, 2);
    EXPECT_NEAR(kRate / 5, fadeIn, 2);
    EXPECT_EQ(1.0f, eq.GetSwitchGain());
}

TEST_F(TriluneTest, OversamplingRequestWithdrawnDuringTheFadeOut)
{
    Apply();
    Settle(eq);
    values.SetValue(CTrilune::eOversample, 1.0f);
    // 2000 samples in blocks of 100, each block carrying the oversampling request.
    Run(eq, std::vector<float>(2000, 0.5f), 100, true);
    EXPECT_LT(eq.GetSwitchStep(), 0.0f);
    const float turned = eq.GetSwitchGain();
    // The gain is expected to fall by 5 / kRate per sample: after 2000 samples 1 - 10000 / 44100,
    // about 0.773.
    EXPECT_NEAR(1.0f - 2000 * 5.0f / float(kRate), turned, 1e-3f);

    values.SetValue(CTrilune::eOversample, 0.0f);
    // One block without the request reverses the fade without switching.
    Block(eq, std::vector<float>(1, 0.5f), true);
    EXPECT_GT(eq.GetSwitchStep(), 0.0f);
    // Rising from about 0.773 needs about 1500 samples at 5 / kRate each, so 3000 samples end the
    // fade.
    Run(eq, std::vector<float>(3000, 0.5f), 100, true);
    EXPECT_FALSE(eq.IsOversampling());
    EXPECT_EQ(0.0f, eq.GetSwitchStep());
    EXPECT_EQ(1.0f, eq.GetSwitchGain());

    // A new request while fading back in starts the fade-out from the current gain.
    values.SetValue(CTrilune::eOversample, 1.0f);
    // 1000 samples of fade-out, then 200 of fade-in, leave the gain partway up when the request
    // returns.
    Run(eq, std::vector<float>(1000, 0.5f), 100, true);
    values.SetValue(CTrilune::eOversample, 0.0f);
    Run(eq, std::vector<float>(200, 0.5f), 100, true);
    EXPECT_GT(eq.GetSwitchStep(), 0.0f);
    const float rising = eq.GetSwitchGain();
    values.SetValue(CTrilune::eOversample, 1.0f);
    Block(eq, std::vector<float>(1, 0.5f), true);
    EXPECT_LT(eq.GetSwitchStep(), 0.0f);
    // One sample later the gain has dropped by exactly one step from where the fade-in stood.
    EXPECT_NEAR(rising - 5.0f / float(kRate), eq.GetSwitchGain(), 1e-5f);
    EXPECT_FALSE(eq.IsOversampling());
}

TEST_F(TriluneTest, EmptyBlocksNeitherMoveNorCompleteAFade)
{
    Apply();
    // Heard first: a fresh equalizer would switch at once.
    Settle(eq);
    values.SetValue(CTrilune::eOversample, 1.0f);
    // A zero-length block still registers the request and starts the fade-out, but moves the gain
    // by nothing.
    Block(eq, std::vector<float>(), true);
    EXPECT_LT(eq.GetSwitchStep(), 0.0f);
    EXPECT_EQ(1.0f, eq.GetSwitchGain());
    // Empty blocks without values must not finish the fade or switch the rate either.
    for (int i = 0; i < 3; ++i)
        Block(eq, std::vector<float>(), false);
    EXPECT_FALSE(eq.IsOversampling());
    EXPECT_EQ(1.0f, eq.GetSwitchGain());

    // Nor does a block without channels.
    CTestStreams none(0, 64);
    // Input and output both point at the same channel-less streams; only the count of 64 is
    // non-zero.
    const CProcessContext context = {&none.Get(), &none.Get(), 64, nullptr, 0};
    eq.Process(context);
    EXPECT_FALSE(eq.IsOversampling());
    EXPECT_EQ(1.0f, eq.GetSwitchGain());
    EXPECT_LT(eq.GetSwitchStep(), 0.0f);
}

// A fade-out that ends in a block without parameter sets re-applies the values where the last
// ramp ended, not where it began.
TEST_F(TriluneTest, SwitchReappliesTheValuesWhereTheLastRampEnded)
{
    Apply();
    Settle(eq);
    values.SetValue(CTrilune::eOversample, 1.0f);
    // 64 samples carrying the request start the fade-out.
    Block(eq, std::vector<float>(64, 0.5f), true);
    ASSERT_LT(eq.GetSwitchStep(), 0.0f);

    const int n = 64;
    CDynamicParamsVariations ramp(2, CTrilune::eParamCount);
    for (int i = 0; i < CTrilune::eParamCount; ++i)
    {
        ramp.Get(0).SetValue(i, values.GetValue(i));
        ramp.Get(1).SetValue(i, 0.0f);
    }
    // A slope of -12 / 64 per sample takes "Post" from its start to -12 dB by the end of the
    // 64-sample block.
    ramp.Get(1).SetValue(CTrilune::ePost, -12.0f / n);
    CTestStreams in(1, n, 0.5f), out(1, n);
    const CProcessContext context = {&in.Get(), &out.Get(), n, &ramp, 0};
    eq.Process(context);
    ASSERT_FALSE(eq.IsOversampling());

    // 8820 samples without values finish the fade-out, so the switch happens in a block that has
    // no sets.
    Run(eq, std::vector<float>(int(kRate / 5), 0.5f), 512, false);
    ASSERT_TRUE(eq.IsOversampling());
    EXPECT_FLOAT_EQ(-12.0f, eq.GetCurrentValues().GetValue(CTrilune::ePost));
    // FromdB(-12) is about 0.251.
    EXPECT_FLOAT_EQ(FromdB(-12.0f), eq.GetPostGain().GetLinearGain());
}

// Whole values switch at once; values asking for the present state during a fade-out turn it
// back, so that the chain never lands in the state the values do not want.
TEST_F(TriluneTest, WholeValuesDuringAFade)
{
    Apply();
    Settle(eq);
    values.SetValue(CTrilune::eOversample, 1.0f);
    Run(eq, std::vector<float>(1000, 0.5f), 100, true);
    ASSERT_LT(eq.GetSwitchStep(), 0.0f);
    values.SetValue(CTrilune::eOversample, 0.0f);
    // Whole values that ask for the state the equalizer is already in reverse the running fade-out
    // into a fade-in.
    Apply();
    EXPECT_GT(eq.GetSwitchStep(), 0.0f);
    EXPECT_FALSE(eq.IsOversampling());

    values.SetValue(CTrilune::eOversample, 1.0f);
    // A block brings the request back, restarting the fade-out.
    Block(eq, std::vector<float>(1, 0.5f), true);
    ASSERT_LT(eq.GetSwitchStep(), 0.0f);
    Apply();  // asks for oversampling: at once, the fade is dropped at full level
    EXPECT_TRUE(eq.IsOversampling());
    EXPECT_EQ(0.0f, eq.GetSwitchStep());
    EXPECT_EQ(1.0f, eq.GetSwitchGain());
}

// With oversampling on, the chain runs at twice the rate on twice the samples, with the ramps
// rescaled so that they end where the block says.
TEST_F(TriluneTest, OversampledChainFollowsRampsAtTheDoubledRate)
{
    values.SetValue(CTrilune::eOversample, 1.0f);
    values.SetValue(BandParam(1, 0), 1.0f);
    values.SetValue(BandParam(1, 1), 1000.0f);
    values.SetValue(BandParam(1, 3), 6.0f);
    Apply();
    Settle(eq);
    ASSERT_TRUE(eq.IsOversampling());
    // The chain's bypass objects move to the doubled rate too.
    EXPECT_EQ(2 * kRate, eq.GetChainItem(3).bypass->GetSampleRate());

    const int n = 256;
    CDynamicParamsVariations ramp(2, CTrilune::eParamCount);
    for (int i = 0; i < CTrilune::eParamCount; ++i)
    {
        ramp.Get(0).SetValue(i, values.GetValue(i));
        ramp.Get(1).SetValue(i, 0.0f);
    }
    // Slopes of 1000 / 256 Hz and 6 / 256 dB per block sample take band 1 from 1000 Hz and 6 dB to
    // 2000 Hz and 12 dB over the block, although the chain runs 512 samples.
    ramp.Get(1).SetValue(BandParam(1, 1), 1000.0f / n);
    ramp.Get(1).SetValue(BandParam(1, 3), 6.0f / n);
    CTestStreams in(1, n), out(1, n);
    const CProcessContext context = {&in.Get(), &out.Get(), n, &ramp, 0};
    eq.Process(context);

    // A peak filter run directly at 2 * kRate with the ramp's end values; its three values are
    // frequency, the value 1.0 and gain, in that order.
    Quarn::Audio::DSP::Filters::CPeakFilter reference;
    reference.Initialize(2 * kRate, true);
    CParamsValues target(3);
    target.SetValue(0, 2000.0f);
    target.SetValue(1, 1.0f);
    target.SetValue(2, 12.0f);
    reference.SetInputParamValues(target);
    ExpectSameBiquad(reference.GetBiquad(), eq.GetPeak(1).GetBiquad(), 1e-4);
    EXPECT_FLOAT_EQ(2000.0f, eq.GetCurrentValues().GetValue(BandParam(1, 1)));
}

TEST_F(TriluneTest, OversampledSignalPassesWithItsLevel)
{
    values.SetValue(CTrilune::eOversample, 1.0f);
    Apply();
    const std::vector<float> out = Run(eq, Sine(8192, 1000.0, 0.5), 512, false);
    double energy = 0.0;
    for (size_t k = 4096; k < out.size(); ++k)
        energy += double(out[k]) * out[k];
    // A sine of amplitude 0.5 has an RMS of 0.5 / sqrt(2), about 0.354; only the second half of
    // the output is measured, leaving out the start of the signal.
    EXPECT_NEAR(0.5 / std::sqrt(2.0), std::sqrt(energy / 4096.0), 2e-3);
}

// After a sample-rate change the members go on with the user's values, not their own defaults.
TEST_F(TriluneTest, SampleRateChangeKeepsTheUserValues)
{
    values.SetValue(CTrilune::ePre, 6.0f);
    values.SetValue(CTrilune::eLowActive, 1.0f);
    values.SetValue(CTrilune::eLowCut, 1.0f);
    values.SetValue(CTrilune::eLowFreq, 150.0f);
    values.SetValue(BandParam(1, 0), 1.0f);
    values.SetValue(BandParam(1, 3), 12.0f);
    values.SetValue(CTrilune::eNonLinear, 60.0f);
    values.SetValue(CTrilune::eLimiter, 1.0f);
    Apply();
    // The false argument keeps the applied values across the rate change.
    eq.Initialize(48000.0, false);

    // The reference: the same values given to an equalizer initialized directly at 48 kHz.
    CTrilune fresh;
    fresh.Initialize(48000.0, true);
    fresh.SetInputParamValues(values);

    EXPECT_FLOAT_EQ(FromdB(6.0f), eq.GetPreGain().GetLinearGain());
    // Items 0, 1, 3, 5, 13 and 14 are the biquad sections; the comparison is exact, with a
    // tolerance of 0.
    for (int item : {0, 1, 3, 5, 13, 14})
    {
        SCOPED_TRACE(item);
        ExpectSameBiquad(
            dynamic_cast<const Quarn::Audio::DSP::Filters::CBiquadFilter&>(*fresh.GetChainItem(item).filter)
                .GetBiquad(),
            dynamic_cast<const Quarn::Audio::DSP::Filters::CBiquadFilter&>(*eq.GetChainItem(item).filter).GetBiquad(),
            0.0);
        EXPECT_EQ(fresh.GetChainItem(item).bypass->IsActive(), eq.GetChainItem(item).bypass->IsActive());
    }
    for (int i = 0; i < 7; ++i)
    {
        EXPECT_EQ(fresh.GetCompressor(i).GetThreshold(), eq.GetCompressor(i).GetThreshold());
        EXPECT_EQ(fresh.GetCompressor(i).GetSlope(), eq.GetCompressor(i).GetSlope());
        EXPECT_EQ(fresh.GetCompressor(i).GetParamEntry(0, 0), eq.GetCompressor(i).GetParamEntry(0, 0));
    }
    EXPECT_EQ(fresh.GetLimiter().GetTailLength(), eq.GetLimiter().GetTailLength());
    EXPECT_EQ(fresh.GetMeter().GetTailLength(), eq.GetMeter().GetTailLength());

    // Both process alike once their fades are over.
    Settle(eq);
    Settle(fresh);
    const std::vector<float> signal = Sine(2048, 440.0, 0.8);
    // Exact sample equality, so the two must agree in every filter state as well as every value.
    EXPECT_EQ(Run(fresh, signal, 256, false), Run(eq, signal, 256, false));

    // A reset returns to the defaults.
    eq.Initialize(48000.0, true);
    EXPECT_EQ(1.0f, eq.GetPreGain().GetLinearGain());
    // Item 1, the low cut high pass, is off again after the reset.
    EXPECT_FALSE(eq.GetChainItem(1).bypass->IsActive());
}

// A fresh equalizer has nothing to fade from: whether its first values come as whole values or
// in its first block, that block is what an equalizer long settled on them gives, the limiter
// included. Changes after it fade as usual.
TEST_F(TriluneTest, FirstBlockAfterAResetIsTheSettledOutputOfItsValues)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<int, float>> changes;
        bool limited;
    };
    // Each case lists the changes from Defaults() and whether the limiter is on, in which case the
    // first block must also stay within full scale.
    const Case cases[] = {
        {"bands",
         {{CTrilune::eLowActive, 1.0f},
          {CTrilune::eLowGain, -9.0f},
          {BandParam(2, 0), 1.0f},
          {BandParam(2, 3), 9.0f},
          {CTrilune::eHighActive, 1.0f},
          {CTrilune::eHighCut, 1.0f},
          {CTrilune::eHighFreq, 5000.0f}},
         false},
        {"non-linear stage and limiter at +24 dB",
         {{CTrilune::eNonLinear, 60.0f},
          {CTrilune::eLimiter, 1.0f},
          {CTrilune::ePre, 24.0f},
          {CTrilune::eLowActive, 1.0f},
          {BandParam(1, 0), 1.0f},
          {BandParam(1, 3), 6.0f}},
         true},
        {"oversampled",
         {{CTrilune::eOversample, 1.0f},
          {CTrilune::eLimiter, 1.0f},
          {CTrilune::ePre, 12.0f},
          {CTrilune::eNonLinear, 30.0f},
          {BandParam(3, 0), 1.0f},
          {CTrilune::eHighActive, 1.0f}},
         true},
    };
    const std::vector<float> signal = Sine(1024, 997.0, 0.9);
    for (const Case& c : cases)
    {
        for (bool whole : {false, true})
        {
            SCOPED_TRACE(testing::Message() << c.name << (whole ? ", whole values" : ", values in the block"));
            // Starts from the defaults for each case and each way of delivering the values.
            values = Defaults();
            for (const auto& change : c.changes)
                values.SetValue(change.first, change.second);

            CTrilune settled;
            settled.Initialize(kRate, true);
            settled.SetInputParamValues(values);
            Settle(settled);
            // The expected output: the same block through an equalizer that has already settled on
            // these values.
            const std::vector<float> expected = Block(settled, signal, false);

            CTrilune fresh;
            fresh.Initialize(kRate, true);
            if (whole)
                fresh.SetInputParamValues(values);
            // When the values are not applied beforehand they come only with this first block.
            const std::vector<float> first = Block(fresh, signal, !whole);
            EXPECT_EQ(expected, first);
            if (c.limited)
            {
                for (size_t k = 0; k < first.size(); ++k)
                    ASSERT_LE(std::fabs(first[k]), 1.0f) << k;
            }

            // Heard now: a band switched on fades in, and the oversampling switch fades out.
            values.SetValue(BandParam(5, 0), 1.0f);
            // Toggles whichever oversampling state the equalizer has, so a fade-out must start in
            // both cases.
            values.SetValue(CTrilune::eOversample, fresh.IsOversampling() ? 0.0f : 1.0f);
            Block(fresh, std::vector<float>(64, 0.1f), true);
            // Item 11 is band 5's peak, 3 + 2 * (5 - 1).
            EXPECT_TRUE(fresh.GetChainItem(11).bypass->IsFading());
            EXPECT_LT(fresh.GetSwitchStep(), 0.0f);
        }
    }
}

// Values given before the rate is known reach the members when it is.
TEST(TriluneLifecycleTest, ValuesBeforeInitializeAreKept)
{
    CTrilune eq;
    CParamsValues values = Defaults();
    values.SetValue(CTrilune::ePost, -12.0f);
    eq.SetInputParamValues(values);
    // The values were stored before any rate was known and are handed on here.
    eq.Initialize(kRate, false);
    EXPECT_FLOAT_EQ(FromdB(-12.0f), eq.GetPostGain().GetLinearGain());
}

// A copy processes with its source's values and switches from its first block.
TEST_F(TriluneTest, CopiesProcessLikeTheirSource)
{
    values.SetValue(CTrilune::eLowActive, 1.0f);
    values.SetValue(CTrilune::eLowCut, 1.0f);
    values.SetValue(BandParam(2, 0), 1.0f);
    values.SetValue(BandParam(2, 3), 9.0f);
    values.SetValue(CTrilune::eNonLinear, 40.0f);
    values.SetValue(CTrilune::ePre, 12.0f);
    for (float oversample : {0.0f, 1.0f})
    {
        SCOPED_TRACE(oversample);
        values.SetValue(CTrilune::eOversample, oversample);
        Apply();
        Settle(eq);

        // Clone returns a new IFilter that the unique_ptr owns; the reference cast fails with
        // std::bad_cast if it is not a CTrilune.
        std::unique_ptr<Quarn::Audio::DSP::IFilter> clone(eq.Clone());
        CTrilune& copy = dynamic_cast<CTrilune&>(*clone);
        for (int item = 0; item < 16; ++item)
            EXPECT_EQ(eq.GetChainItem(item).bypass->IsActive(), copy.GetChainItem(item).bypass->IsActive()) << item;
        // The limiter stays off in the copy, matching the values, which leave it at its default.
        EXPECT_FALSE(copy.GetLimiterBypass().IsActive());
        EXPECT_EQ(eq.IsOversampling(), copy.IsOversampling());

        // The limiter is off and the signal runs above full scale: a copy with every item
        // active would limit it.
        const std::vector<float> signal = Sine(4096, 300.0, 1.5);
        EXPECT_EQ(Run(eq, signal, 512, false), Run(copy, signal, 512, false));

        copy.UpdateOutputs();
        // The copy computes its own curves from the values it took over.
        EXPECT_NEAR(-3.01, copy.GetOutputCurveValues().GetValue(CTrilune::eLowResponse).GetValue(100.0f), 2e-2);
    }
}

TEST_F(TriluneTest, BlocksWithoutValuesKeepTheLastApplied)
{
    values.SetValue(CTrilune::ePost, -6.0f);
    Apply();
    Settle(eq);
    const std::vector<float> out = Block(eq, std::vector<float>(16, 0.5f), false);
    // -6 dB gives 0.5 * FromdB(-6), about 0.251, on every sample once settled.
    for (float s : out)
        EXPECT_FLOAT_EQ(0.5f * FromdB(-6.0f), s);

    // Short value sets are not read: the block runs with the values it has.
    CDynamicParamsVariations shortSets(1, 10);
    CTestStreams in(1, 16, 0.5f), outs(1, 16);
    const CProcessContext context = {&in.Get(), &outs.Get(), 16, &shortSets, 0};
    eq.Process(context);
    EXPECT_FLOAT_EQ(0.5f * FromdB(-6.0f), outs.At(0, 15));
    CParamsValues shortValues(3);
    // Likewise a set of 3 values given as whole values leaves the post gain at -6 dB.
    eq.SetInputParamValues(shortValues);
    EXPECT_FLOAT_EQ(FromdB(-6.0f), eq.GetPostGain().GetLinearGain());
}

TEST_F(TriluneTest, SilenceRunsTheTailThenIdles)
{
    values.SetValue(CTrilune::eLowActive, 1.0f);
    Apply();
    Run(eq, Sine(1024, 200.0, 0.5), 512, false);
    const int tail = eq.GetTailLength();
    // The output starts filled with 1.0, so the zeros checked below show that the tail writes
    // every sample.
    CTestStreams out(1, 8192, 1.0f);
    int calls = 0;
    // No input streams: the tail is produced from the equalizer's state alone.
    CProcessContext context = {nullptr, &out.Get(), 8192, nullptr, 0};
    while (eq.ProcessTail(context))
        ++calls;
    // ProcessTail returns true while tail remains, so the count is the tail rounded up to whole
    // 8192-sample calls; a tail of at least 88200 samples means at least 11 calls.
    EXPECT_EQ((tail + 8191) / 8192, calls);
    for (float s : out.Channel(0))
        EXPECT_EQ(0.0f, s);
    // After the tail, the low shelf's stored output sample is zero.
    EXPECT_EQ(0.0, eq.GetLowShelf().GetBiquad().y1);
}

// A reset between blocks keeps the buffers: the blocks after it allocate nothing.
TEST_F(TriluneTest, ResetKeepsTheBuffersAndProcessingResumes)
{
    values.SetValue(CTrilune::eOversample, 1.0f);
    Apply();
    const int n = 512;
    CTestStreams in(1, n), out(1, n);
    for (int k = 0; k < n; ++k)
        in.Channel(0)[k] = float(0.5 * std::sin(0.03 * k));
    const CProcessContext context = {&in.Get(), &out.Get(), n, nullptr, 0};
    // The first block of this size, run before counting, so the buffers for it already exist.
    eq.Process(context);

    // Allocations are counted from here until Disarm.
    Quarn::Testing::CAllocationCounter counter;
    eq.Reset();
    for (int block = 0; block < 4; ++block)
        eq.Process(context);
    counter.Disarm();
    EXPECT_EQ(0u, counter.GetCount());
    // The samples near the block's end are checked so an all-zero output after the reset fails.
    EXPECT_GT(std::fabs(out.At(0, n - 1)) + std::fabs(out.At(0, n - 20)), 0.0f);
}

// The copy's compressors take their source's values, but their detectors start from silence.
TEST_F(TriluneTest, CopiesStartTheirDetectorsFromSilence)
{
    values.SetValue(CTrilune::eLowActive, 1.0f);
    values.SetValue(CTrilune::eNonLinear, 80.0f);
    Apply();
    Run(eq, Sine(2048, 300.0, 0.9), 512, false);
    // The source's detector has taken in the signal before the copy is made.
    ASSERT_GT(eq.GetCompressor(0).GetDetector().GetEnvelopes()[0], 0.1f);

    CTrilune copy(eq);
    for (int i = 0; i < CTrilune::eCompressorCount; ++i)
    {
        SCOPED_TRACE(i);
        // Every copy compressor's envelope starts at zero while its settings equal the source's.
        EXPECT_EQ(0.0f, copy.GetCompressor(i).GetDetector().GetEnvelopes()[0]);
        EXPECT_EQ(eq.GetCompressor(i).GetThreshold(), copy.GetCompressor(i).GetThreshold());
        EXPECT_EQ(eq.GetCompressor(i).GetParamEntry(0, 0), copy.GetCompressor(i).GetParamEntry(0, 0));
        EXPECT_EQ(4, copy.GetCompressor(i).GetControlRateShift());
    }
}

// After the first block of a size nothing allocates: not the oversampling switch in either
// direction (its buffers are prepared ahead), not ramps of any order, not the output updates.
TEST_F(TriluneTest, ProcessingAllocatesNothing)
{
    values.SetValue(CTrilune::eLowActive, 1.0f);
    values.SetValue(CTrilune::eHighActive, 1.0f);
    values.SetValue(CTrilune::eHighCut, 1.0f);
    values.SetValue(BandParam(1, 0), 1.0f);
    values.SetValue(BandParam(4, 0), 1.0f);
    values.SetValue(CTrilune::eNonLinear, 30.0f);
    values.SetValue(CTrilune::eLimiter, 1.0f);
    Apply();

    const int n = 512;
    CTestStreams in(1, n), out(1, n);
    for (int k = 0; k < n; ++k)
        in.Channel(0)[k] = float(0.7 * std::sin(0.05 * k));
    CDynamicParamsVariations ramp(3, CTrilune::eParamCount);
    // Set 0 carries the start values, set 1 per-sample slopes and set 2 a second-order term; all
    // three are written before the count is trimmed to setCount.
    auto fill = [&](int setCount, float oversample, float frequency) {
        ramp.SetCount(3);
        for (int i = 0; i < CTrilune::eParamCount; ++i)
        {
            ramp.Get(0).SetValue(i, values.GetValue(i));
            ramp.Get(1).SetValue(i, 0.0f);
            ramp.Get(2).SetValue(i, 0.0f);
        }
        ramp.Get(0).SetValue(CTrilune::eOversample, oversample);
        ramp.Get(0).SetValue(BandParam(1, 1), frequency);
        ramp.Get(1).SetValue(BandParam(1, 1), 0.5f);
        ramp.Get(2).SetValue(BandParam(4, 3), 1e-5f);
        ramp.Get(1).SetValue(CTrilune::eNonLinear, 0.01f);
        // Block by block the count cycles through 1, 2 and 3 sets: constant, linear and
        // second-order values.
        ramp.SetCount(setCount);
    };
    CProcessContext context = {&in.Get(), &out.Get(), n, &ramp, 0};
    fill(1, 0.0f, 300.0f);
    eq.Process(context);  // the first block of this size

    Quarn::Testing::CAllocationCounter counter;
    float oversample = 0.0f;
    for (int block = 0; block < 200; ++block)
    {
        // Toggles at blocks 10, 60 and 110, leaving oversampling requested; 50 blocks of 512
        // samples exceed the 17640 samples of a full switch.
        if (block % 50 == 10 && block < 150)
            oversample = 1.0f - oversample;
        fill(1 + block % 3, oversample, 300.0f + block);
        eq.Process(context);
        if (block % 4 == 0)
            eq.UpdateOutputs();
    }
    // Accepts either the finished switch or one still fading.
    EXPECT_TRUE(eq.IsOversampling() || eq.GetSwitchStep() != 0.0f);
    // Whole values switching at once, and a rate change that keeps the values.
    values.SetValue(CTrilune::eOversample, 0.0f);
    // Whole values switching oversampling off at once, then a block of two sets.
    eq.SetInputParamValues(values);
    fill(2, 0.0f, 500.0f);
    eq.Process(context);
    eq.UpdateOutputs();
    // A rate change that keeps the values, followed by a block at the new rate.
    eq.Initialize(48000.0, false);
    eq.Process(context);
    counter.Disarm();
    EXPECT_EQ(0u, counter.GetCount());
}

}  // namespace
}  // namespace PluginsFilters
