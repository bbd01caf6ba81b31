/*
 * Checks the five biquad filters, high and low pass, high and low shelf, and peak, which share
 * CBiquadFilter and its coefficient record. A parameterized suite indexed into Kinds() compares
 * each kind's parameter and curve descriptions, its behaviour before a sample rate is known, the
 * three published response curves against a CSection built from the coefficients, and what clones
 * carry. Further tests compare designs with closed forms and with the cookbook formulas in the
 * test utilities, and compare processing with a reference section stepped sample by sample,
 * including ramps given as variation sets of start, step and step change. The last tests check the
 * peak's assignment, through which bands are copied.
 */
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Quarn/Audio/DSP/DynamicParamsVariations.h"
#include "Quarn/Audio/DSP/Filters/BiquadTestUtils.h"
#include "Quarn/Audio/DSP/Filters/HighPassFilter.h"
#include "Quarn/Audio/DSP/Filters/HighShelfFilter.h"
#include "Quarn/Audio/DSP/Filters/LowPassFilter.h"
#include "Quarn/Audio/DSP/Filters/LowShelfFilter.h"
#include "Quarn/Audio/DSP/Filters/PeakFilter.h"
#include "Quarn/Audio/DSP/ProcessInfo.h"
#include "Quarn/Audio/DSP/StreamTestUtils.h"
#include "Quarn/Core/DynamicVector.h"
#include "Quarn/DataModel/CurveInfo.h"
#include "Quarn/Math/Function.h"

namespace Quarn {
namespace Audio {
namespace DSP {
namespace Filters {
namespace {

using DSP::Testing::Angle;
using DSP::Testing::CSection;
using DSP::Testing::CTestStreams;

// Throws std::bad_cast if the filter is not a CBiquadFilter, which fails the test.
CBiquadFilter& Biquad(IFilter& filter)
{
    return dynamic_cast<CBiquadFilter&>(filter);
}

// Copies the current coefficients into a CSection, which evaluates the response or runs the
// difference equation apart from the filter.
CSection Section(IFilter& filter)
{
    return CSection::From(Biquad(filter).GetBiquad());
}

// The count is the vector's size, and the tests pass three values to every kind whatever its
// parameter count.
void Set(IFilter& filter, std::vector<float> values)
{
    filter.SetInputParamValues(CParamsValues(int(values.size()), values.data()));
}

// Each inner vector becomes one set and the width comes from the first, so at least one set is
// needed; when processing, set 0 holds the start values, set 1 the per-sample step and set 2 the
// change of that step, as the ramp tests below show.
CDynamicParamsVariations Sets(const std::vector<std::vector<float>>& sets)
{
    CDynamicParamsVariations variations(int(sets.size()), int(sets[0].size()));
    for (size_t s = 0; s < sets.size(); ++s)
        for (size_t v = 0; v < sets[s].size(); ++v)
            variations.Get(int(s)).SetValue(int(v), sets[s][v]);
    return variations;
}

// ---------------------------------------------------------------------------------------------
// Descriptions

struct CParamRow
{
    const char* name;
    float min, max, def;
    const char* unit;
};

// One filter kind: the product name, a factory for a new instance, and the expected rows of its
// parameters in order.
struct CKind
{
    const char* product;
    std::function<IFilter*()> make;
    std::vector<CParamRow> params;
};

// Shared by the pass filters and the shelves; the peak's frequency row has its own 20 to 16000 Hz
// range.
const CParamRow kFrequency = {"Frequency", 10.0f, 22000.0f, 500.0f, "Hz"};
const CParamRow kShelfGain = {"Gain", -40.0f, 40.0f, 0.0f, "dB"};

// The order is the test parameter: Range(0, 5) below indexes this list.
std::vector<CKind> Kinds()
{
    return {
        {"High Pass Filter", [] { return new CHighPassFilter(); }, {kFrequency}},
        {"Low Pass Filter", [] { return new CLowPassFilter(); }, {kFrequency}},
        {"High Shelf Filter", [] { return new CHighShelfFilter(); }, {kFrequency, kShelfGain}},
        {"Low Shelf Filter", [] { return new CLowShelfFilter(); }, {kFrequency, kShelfGain}},
        {"Peak Filter",
         [] { return new CPeakFilter(); },
         {{"Frequency", 20.0f, 16000.0f, 500.0f, "Hz"}, {"Bandwidth", 0.01f, 5.0f, 1.0f, "Octave"}, kShelfGain}},
    };
}

class BiquadKindTest : public ::testing::TestWithParam<int>
{
protected:
    // Builds the list anew on each call; the rows are the same every time.
    CKind Kind() const { return Kinds()[GetParam()]; }
};

TEST_P(BiquadKindTest, DescribesItself)
{
    const CKind kind = Kind();
    std::unique_ptr<IFilter> filter(kind.make());
    EXPECT_STREQ(kind.product, filter->GetProductInfo().GetName());
    EXPECT_STREQ("1.0", filter->GetProductInfo().GetVersion());
    EXPECT_STREQ("", filter->GetProductInfo().GetComment());

    ASSERT_EQ(int(kind.params.size()), filter->GetInputParamInfos().GetCount());
    for (size_t i = 0; i < kind.params.size(); ++i)
    {
        const DataModel::Objects::IConstParamInfo& info = filter->GetInputParamInfos().Get(int(i));
        EXPECT_STREQ(kind.params[i].name, info.GetName());
        EXPECT_STREQ(kind.params[i].unit, info.GetUnit());
        EXPECT_STREQ("", info.GetComment());
        EXPECT_EQ(2, info.GetType());
        EXPECT_EQ(kind.params[i].min, info.GetMin());
        EXPECT_EQ(kind.params[i].max, info.GetMax());
        EXPECT_EQ(kind.params[i].def, info.GetDefault());
    }

    // Three curves, linear gain, gain in dB and phase, all on a 20 to 22000 Hz axis.
    const char* const curveNames[] = {"Frequency Response (Gain)", "Frequency Response (Gain dB)",
                                      "Frequency Response (Phase)"};
    const char* const yNames[] = {"Gain", "Gain", "Phase"};
    const float yMin[] = {0.01f, -40.0f, 0.0f}, yMax[] = {100.0f, 40.0f, 1.0f}, yDef[] = {1.0f, 0.0f, 0.0f};
    const char* const yUnits[] = {"dB", "dB", ""};
    ASSERT_EQ(3, filter->GetOutputCurveInfos().GetCount());
    ASSERT_EQ(3, filter->GetOutputCurveValues().GetCount());
    ASSERT_EQ(3, filter->GetOutputCurveChangeFlags().GetCount());
    for (int i = 0; i < 3; ++i)
    {
        const DataModel::Objects::IConstCurveInfo& curve = filter->GetOutputCurveInfos().Get(i);
        EXPECT_STREQ(curveNames[i], curve.GetName());
        EXPECT_STREQ("Frequency", curve.GetXInfo().GetName());
        EXPECT_EQ(20.0f, curve.GetXInfo().GetMin());
        EXPECT_EQ(22000.0f, curve.GetXInfo().GetMax());
        EXPECT_EQ(20.0f, curve.GetXInfo().GetDefault());
        EXPECT_STREQ("Hz", curve.GetXInfo().GetUnit());
        EXPECT_STREQ(yNames[i], curve.GetYInfo().GetName());
        EXPECT_FLOAT_EQ(yMin[i], curve.GetYInfo().GetMin());
        EXPECT_FLOAT_EQ(yMax[i], curve.GetYInfo().GetMax());
        EXPECT_FLOAT_EQ(yDef[i], curve.GetYInfo().GetDefault());
        EXPECT_STREQ(yUnits[i], curve.GetYInfo().GetUnit());
        // Nothing is published before Initialize.
        EXPECT_FALSE(filter->GetOutputCurveChangeFlags().Get(i).IsDirty());
    }
    EXPECT_EQ(1, GetInputChannelCount(filter->GetProcessInfo()));
    EXPECT_EQ(1, filter->GetProcessInfo()->GetOutputInfos().GetCount());
    EXPECT_EQ(0, filter->GetTailLength());
    EXPECT_EQ(0, filter->GetLatency());
}

TEST_P(BiquadKindTest, SilentUntilInitialisedAndValuesNeedARate)
{
    std::unique_ptr<IFilter> filter(Kind().make());
    // No rate yet, so the values are not designed: coefficients and inverse rate stay at 0.
    Set(*filter, {1000.0f, 6.0f, 6.0f});  // no rate yet: ignored
    const CBiquadRecord& record = Biquad(*filter).GetBiquad();
    EXPECT_EQ(0.0, record.inputCoeff0);
    EXPECT_EQ(0.0, record.outputCoeff1);
    EXPECT_EQ(0.0, record.invSampleRate);

    CTestStreams in(1, 16, 1.0f);
    CTestStreams out(1, 16, 5.0f);
    // With all-zero coefficients the output is silence over the 5.0 prefill.
    filter->Process(CProcessContext{&in.Get(), &out.Get(), 16, nullptr, 0});
    EXPECT_EQ(std::vector<float>(16, 0.0f), out.Channel(0));
    // A ramp before the rate is known designs nothing either.
    const CDynamicParamsVariations ramp = Sets({{1000.0f, 6.0f, 6.0f}, {1.0f, 0.1f, 0.1f}});
    filter->Process(CProcessContext{&in.Get(), &out.Get(), 16, &ramp, 0});
    EXPECT_EQ(std::vector<float>(16, 0.0f), out.Channel(0));
    EXPECT_EQ(0.0, record.inputCoeff0);
    EXPECT_EQ(0.0, record.outputCoeff1);

    // Initialize designs the defaults at once and stores 1/44100.
    filter->Initialize(44100.0, true);
    EXPECT_NE(0.0, record.inputCoeff0);
    EXPECT_EQ(1.0 / 44100.0, record.invSampleRate);
    // Initialising publishes the default response at once.
    EXPECT_TRUE(filter->GetOutputCurveChangeFlags().Get(0).IsDirty());
    EXPECT_TRUE(filter->GetOutputCurveChangeFlags().Get(1).IsDirty());
    EXPECT_TRUE(filter->GetOutputCurveChangeFlags().Get(2).IsDirty());
}

TEST_P(BiquadKindTest, PublishedCurvesFollowTheCoefficients)
{
    std::unique_ptr<IFilter> filter(Kind().make());
    filter->Initialize(48000.0, true);
    Set(*filter, {1500.0f, 9.0f, 9.0f});
    // Setting values only redesigns the coefficients; UpdateOutputs refreshes the curves.
    filter->UpdateOutputs();
    const CSection section = Section(*filter);
    const Math::IFunction& magnitude = filter->GetOutputCurveValues().GetValue(0);
    const Math::IFunction& dB = filter->GetOutputCurveValues().GetValue(1);
    const Math::IFunction& phase = filter->GetOutputCurveValues().GetValue(2);
    for (float f : {20.0f, 300.0f, 1500.0f, 7000.0f, 20000.0f})
    {
        // Magnitude is checked relative to |H|, the dB value absolutely.
        const std::complex<double> h = section.Response(f, 48000.0);
        EXPECT_NEAR(std::abs(h), magnitude.GetValue(f), 1e-5 * std::abs(h)) << f;
        EXPECT_NEAR(20.0 * std::log10(std::abs(h)), dB.GetValue(f), 1e-4) << f;
        // The phase curve is in turns: cos(2πp) = cos(arg H) together with sin(2πp) = -sin(arg H)
        // means p equals -arg H / 2π modulo whole turns, a lag.
        EXPECT_NEAR(std::cos(std::arg(h)), std::cos(2.0 * M_PI * phase.GetValue(f)), 1e-5) << f;
        EXPECT_NEAR(-std::sin(std::arg(h)), std::sin(2.0 * M_PI * phase.GetValue(f)), 1e-5) << f;
    }
}

TEST_P(BiquadKindTest, ClonesAndAssignmentsCarryTheDesign)
{
    std::unique_ptr<IFilter> filter(Kind().make());
    filter->Initialize(96000.0, true);
    // The shelves' gain, or the peak's bandwidth, then the peak's gain.
    Set(*filter, {2500.0f, 2.0f, -7.0f});
    // Cloned before any UpdateOutputs on the source.
    std::unique_ptr<IFilter> copy(filter->Clone());
    EXPECT_STREQ(Kind().product, copy->GetProductInfo().GetName());
    const CBiquadRecord& a = Biquad(*filter).GetBiquad();
    const CBiquadRecord& b = Biquad(*copy).GetBiquad();
    // The coefficients are copied exactly.
    EXPECT_EQ(a.inputCoeff0, b.inputCoeff0);
    EXPECT_EQ(a.outputCoeff2, b.outputCoeff2);
    EXPECT_EQ(a.invSampleRate, b.invSampleRate);
    // The copy publishes what the source had not published yet, through its own functions.
    copy->UpdateOutputs();
    EXPECT_TRUE(copy->GetOutputCurveChangeFlags().Get(0).IsDirty());
    EXPECT_NE(&filter->GetOutputCurveValues().GetValue(0), &copy->GetOutputCurveValues().GetValue(0));
    EXPECT_NE(&filter->GetOutputCurveValues().GetValue(1), &copy->GetOutputCurveValues().GetValue(1));
    // The copy's magnitude curve matches the source's section at 2500 Hz.
    EXPECT_NEAR(std::abs(Section(*filter).Response(2500.0, 96000.0)),
                copy->GetOutputCurveValues().GetValue(0).GetValue(2500.0f), 1e-5);
    // The copy's dB curve reads the copy's magnitude, not the source's.
    Set(*copy, {5000.0f, 0.0f, 0.0f});
    copy->UpdateOutputs();
    filter->UpdateOutputs();
    EXPECT_NE(filter->GetOutputCurveValues().GetValue(1).GetValue(2500.0f),
              copy->GetOutputCurveValues().GetValue(1).GetValue(2500.0f));
}

// Names come from the product with spaces removed, e.g. "High Pass Filter" becomes
// "HighPassFilter".
INSTANTIATE_TEST_SUITE_P(Kinds, BiquadKindTest, ::testing::Range(0, 5), [](const ::testing::TestParamInfo<int>& info) {
    std::string name = Kinds()[info.param].product;
    name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
    return name;
});

// ---------------------------------------------------------------------------------------------
// Designs against closed forms and the cookbook

TEST(BiquadDesignTest, PassFiltersAreThreeDecibelsDownAtTheirFrequency)
{
    CHighPassFilter high;
    CLowPassFilter low;
    high.Initialize(44100.0, true);
    low.Initialize(44100.0, true);  // default 500 Hz
    // 500 Hz is the default corner, and 0.707107 is 1/√2, which is -3.0103 dB.
    EXPECT_NEAR(0.707107, std::abs(Section(high).Response(500.0, 44100.0)), 1e-6);
    EXPECT_NEAR(0.707107, std::abs(Section(low).Response(500.0, 44100.0)), 1e-6);
    EXPECT_NEAR(0.707107f, high.GetOutputCurveValues().GetValue(0).GetValue(500.0f), 1e-6);
    EXPECT_NEAR(-3.0103f, low.GetOutputCurveValues().GetValue(1).GetValue(500.0f), 1e-4);
    // Second order: 12 dB per octave far from the corner, unity in the pass band.
    EXPECT_NEAR(1.0, std::abs(Section(low).Response(0.0, 44100.0)), 1e-12);
    EXPECT_NEAR(1.0, std::abs(Section(high).Response(22050.0, 44100.0)), 1e-12);
    // 2000 Hz is two octaves above the corner and 125 Hz two below, so 12 dB per octave gives
    // about -24 dB.
    EXPECT_NEAR(-24.0, 20.0 * std::log10(std::abs(Section(low).Response(2000.0, 44100.0))), 0.5);
    EXPECT_NEAR(-24.0, 20.0 * std::log10(std::abs(Section(high).Response(125.0, 44100.0))), 0.5);
    // The low pass lags by a quarter turn at its frequency (the phase is not wrapped).
    const double lag = low.GetOutputCurveValues().GetValue(2).GetValue(500.0f);
    // Subtracting the floor removes whole turns and leaves the quarter turn.
    EXPECT_NEAR(0.25, lag - std::floor(lag), 1e-4);
}

TEST(BiquadDesignTest, HighestInRangeFrequencyKeepsItsDesign)
{
    // 22000 Hz at 44100 Hz lies just below half the rate and is designed as written.
    CLowPassFilter low;
    low.Initialize(44100.0, false);
    Set(low, {22000.0f});
    EXPECT_NEAR(0.707107, std::abs(Section(low).Response(22000.0, 44100.0)), 1e-5);
}

struct CShelfCase
{
    // true picks the low shelf; gain is in dB.
    bool low;
    float gain;
};

class BiquadShelfTest : public ::testing::TestWithParam<CShelfCase>
{};

TEST_P(BiquadShelfTest, GainFarFromTheCornerAndHalfOfItThere)
{
    const CShelfCase c = GetParam();
    std::unique_ptr<IFilter> shelf(c.low ? static_cast<IFilter*>(new CLowShelfFilter()) : new CHighShelfFilter());
    shelf->Initialize(48000.0, true);
    Set(*shelf, {1000.0f, c.gain});
    const CSection s = Section(*shelf);
    // The boosted end is DC for the low shelf and the Nyquist frequency, 24000 Hz, for the high
    // shelf; the opposite end must stay at 0 dB.
    const double boosted = 20.0 * std::log10(std::abs(s.Response(c.low ? 0.0 : 24000.0, 48000.0)));
    const double flat = 20.0 * std::log10(std::abs(s.Response(c.low ? 24000.0 : 0.0, 48000.0)));
    EXPECT_NEAR(c.gain, boosted, 0.05);
    EXPECT_NEAR(0.0, flat, 0.05);
    // At the 1000 Hz corner the shelf gives half its gain in dB, e.g. 6 dB for a 12 dB shelf.
    EXPECT_NEAR(c.gain / 2.0, 20.0 * std::log10(std::abs(s.Response(1000.0, 48000.0))), 1e-4);

    // The cookbook amplitude is 10^(gain/40), about 1.995 for 12 dB, the square root of the linear
    // gain.
    const double A = std::pow(10.0, c.gain / 40.0);
    const CSection ref = c.low ? DSP::Testing::CookbookLowShelf(Angle(1000.0, 48000.0), A)
                               : DSP::Testing::CookbookHighShelf(Angle(1000.0, 48000.0), A);
    EXPECT_NEAR(ref.b0, s.b0, 1e-6);
    EXPECT_NEAR(ref.b1, s.b1, 1e-6);
    EXPECT_NEAR(ref.b2, s.b2, 1e-6);
    EXPECT_NEAR(ref.a1, s.a1, 1e-6);
    EXPECT_NEAR(ref.a2, s.a2, 1e-6);
}

// Includes both ends of the ±40 dB gain range.
INSTANTIATE_TEST_SUITE_P(Shelves, BiquadShelfTest,
                         ::testing::Values(CShelfCase{true, 12.0f}, CShelfCase{false, 12.0f}, CShelfCase{true, -18.0f},
                                           CShelfCase{false, -40.0f}, CShelfCase{true, 40.0f}));

TEST(BiquadDesignTest, PeakReachesItsGainAtTheCentre)
{
    CPeakFilter peak;
    peak.Initialize(48000.0, true);
    Set(peak, {1000.0f, 1.0f, 6.0f});
    // 6 dB at the centre is 10^(6/20), about 1.99526.
    EXPECT_NEAR(1.99526, std::abs(Section(peak).Response(1000.0, 48000.0)), 1e-5);
    peak.UpdateOutputs();
    EXPECT_NEAR(1.99526f, peak.GetOutputCurveValues().GetValue(0).GetValue(1000.0f), 1e-5);
    EXPECT_NEAR(6.0f, peak.GetOutputCurveValues().GetValue(1).GetValue(1000.0f), 1e-4);
    // At the centre the phase is 0 turns.
    EXPECT_NEAR(0.0f, peak.GetOutputCurveValues().GetValue(2).GetValue(1000.0f), 1e-5);
    // Far from the centre the peak is flat.
    EXPECT_NEAR(1.0, std::abs(Section(peak).Response(0.0, 48000.0)), 1e-9);
    EXPECT_NEAR(1.0, std::abs(Section(peak).Response(24000.0, 48000.0)), 1e-9);

    // -40 dB: a deep notch.
    Set(peak, {3000.0f, 0.3f, -40.0f});
    EXPECT_NEAR(0.01, std::abs(Section(peak).Response(3000.0, 48000.0)), 1e-6);
    // -40 dB gives a cookbook amplitude of 10^(-40/40) = 0.1 and a centre gain of 0.01; 0.3 is the
    // bandwidth in octaves.
    const CSection ref = DSP::Testing::CookbookPeak(Angle(3000.0, 48000.0), 0.3, 0.1);
    EXPECT_NEAR(ref.b0, Section(peak).b0, 1e-6);
    EXPECT_NEAR(ref.b1, Section(peak).b1, 1e-6);
    EXPECT_NEAR(ref.a2, Section(peak).a2, 1e-6);
}

TEST(BiquadDesignTest, ZeroGainPassesTheSignalUnchanged)
{
    CLowShelfFilter lowShelf;
    CHighShelfFilter highShelf;
    CPeakFilter peak;
    std::vector<IFilter*> filters = {&lowShelf, &highShelf, &peak};
    const std::vector<float> noise = DSP::Testing::Noise(512);
    for (IFilter* filter : filters)
    {
        filter->Initialize(44100.0, true);
        Set(*filter, {700.0f, 0.0f, 0.0f});
        // The peak gets a bandwidth of 3 so its section comes from a real design rather than the
        // pass-through used at bandwidth 0.
        if (filter == &peak)
            Set(*filter, {700.0f, 3.0f, 0.0f});
        const CSection s = Section(*filter);
        // At 0 dB numerator and denominator match in CSection's sign convention: b0 is 1, b1
        // equals -a1 and b2 equals -a2, so the section passes its input.
        EXPECT_NEAR(1.0, s.b0, 1e-12);
        EXPECT_NEAR(-s.a1, s.b1, 1e-12);
        EXPECT_NEAR(-s.a2, s.b2, 1e-12);
        CTestStreams in(1, 512);
        DSP::Testing::Fill(in.Channel(0), noise);
        CTestStreams out(1, 512);
        filter->Process(CProcessContext{&in.Get(), &out.Get(), 512, nullptr, 0});
        for (int i = 0; i < 512; ++i)
            ASSERT_NEAR(noise[i], out.At(0, i), 1e-6) << filter->GetProductInfo().GetName() << " " << i;
    }
}

// A bandwidth of 0 passes the signal through, and so does any negative one: a section that had
// history neither rings nor grows. A NaN keeps the design in place.
TEST(PeakFilterTest, ZeroOrNegativeBandwidthPassesTheSignalThrough)
{
    const std::vector<float> noise = DSP::Testing::Noise(256, 5u);
    const float kBandwidths[] = {0.0f, -0.0f, -0.01f, -5.0f, -INFINITY};
    for (float bandwidth : kBandwidths)
    {
        for (float gain : {12.0f, -40.0f})
        {
            SCOPED_TRACE(testing::Message() << "bandwidth " << bandwidth << " gain " << gain);
            CPeakFilter peak;
            peak.Initialize(48000.0, true);
            Set(peak, {1000.0f, 1.0f, gain});
            CTestStreams in(1, 256), out(1, 256);
            DSP::Testing::Fill(in.Channel(0), noise);
            // A first block with a real design gives the section history, which the pass-through
            // must then not carry into its output.
            peak.Process(CProcessContext{&in.Get(), &out.Get(), 256, nullptr, 0});

            Set(peak, {1000.0f, bandwidth, gain});
            const CSection s = Section(peak);
            // The pass-through uses exact identity coefficients.
            EXPECT_EQ(1.0, s.b0);
            EXPECT_EQ(0.0, s.b1);
            EXPECT_EQ(0.0, s.b2);
            EXPECT_EQ(0.0, s.a1);
            EXPECT_EQ(0.0, s.a2);
            peak.Process(CProcessContext{&in.Get(), &out.Get(), 256, nullptr, 0});
            // Exactly the input: nothing rings on from the earlier block.
            EXPECT_EQ(noise, out.Channel(0));
            peak.UpdateOutputs();
            // A flat response reads exactly 0 dB.
            EXPECT_EQ(0.0f, peak.GetOutputCurveValues().GetValue(1).GetValue(1000.0f));
        }
    }

    // A ramp that crosses 0 passes the signal through from there on.
    CPeakFilter ramped;
    ramped.Initialize(48000.0, true);
    // The bandwidth starts at 0.5 and falls by 0.01 per sample, reaching 0 at sample 50; the exact
    // check starts at 60.
    CDynamicParamsVariations ramp = Sets({{1000.0f, 0.5f, 9.0f}, {0.0f, -0.01f, 0.0f}});
    CTestStreams in(1, 256), out(1, 256);
    DSP::Testing::Fill(in.Channel(0), noise);
    ramped.Process(CProcessContext{&in.Get(), &out.Get(), 256, &ramp, 0});
    EXPECT_EQ(1.0, Section(ramped).b0);
    EXPECT_EQ(0.0, Section(ramped).a2);
    for (int i = 60; i < 256; ++i)
        ASSERT_EQ(noise[i], out.At(0, i)) << i;

    CPeakFilter kept;
    kept.Initialize(48000.0, true);
    Set(kept, {1000.0f, 1.0f, 6.0f});
    const CSection before = Section(kept);
    // A NaN bandwidth leaves the previous coefficients in place.
    Set(kept, {1000.0f, NAN, 6.0f});
    EXPECT_EQ(before.b0, Section(kept).b0);
    EXPECT_EQ(before.b1, Section(kept).b1);
    EXPECT_EQ(before.a2, Section(kept).a2);
}

// ---------------------------------------------------------------------------------------------
// Processing against a plain section

TEST(BiquadProcessTest, OutputFollowsTheDifferenceEquation)
{
    CPeakFilter peak;
    peak.Initialize(44100.0, true);
    Set(peak, {2000.0f, 0.7f, 9.0f});
    // A snapshot of the design; the filter and the reference then run the same equation
    // independently.
    CSection reference = Section(peak);
    const std::vector<float> noise = DSP::Testing::Noise(1000);
    // Odd block sizes, so that the history crosses block borders.
    int done = 0;
    // The sizes add up to the 1000 noise samples.
    for (int n : {1, 2, 127, 256, 614})
    {
        CTestStreams in(1, n);
        std::copy(noise.begin() + done, noise.begin() + done + n, in.Channel(0).begin());
        CTestStreams out(1, n);
        peak.Process(CProcessContext{&in.Get(), &out.Get(), n, nullptr, 0});
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(reference.Step(noise[done + i]), out.At(0, i)) << done + i;
        done += n;
    }
}

TEST(BiquadProcessTest, FrequencyRampRecomputesEverySample)
{
    // The host ramps a low pass from 200 Hz to 5000 Hz over one block.
    const double rate = 48000.0;
    const int n = 400;
    CLowPassFilter low;
    low.Initialize(rate, true);
    // Cleared so the check below shows that processing alone leaves the flag unset.
    low.GetOutputCurveChangeFlags().Get(0).ResetDirty();
    // Starts at 200 Hz and steps 12 Hz per sample, so after 400 samples the frequency is 5000 Hz.
    CDynamicParamsVariations ramp = Sets({{200.0f}, {(5000.0f - 200.0f) / n}});
    CTestStreams in(1, n);
    DSP::Testing::Fill(in.Channel(0), DSP::Testing::Noise(n, 7u));
    CTestStreams out(1, n);
    low.Process(CProcessContext{&in.Get(), &out.Get(), n, &ramp, 0});

    CSection reference;
    float w = Angle(200.0, rate);
    // The angle step is taken in float, and sample i uses the design for 200 + 12i Hz; the 2e-6
    // tolerance covers the accumulated rounding.
    const float dw = float(2.0 * M_PI / rate * ((5000.0f - 200.0f) / n));
    reference.SetCoefficients(DSP::Testing::CookbookLowPass(w));
    for (int i = 0; i < n; ++i)
    {
        ASSERT_NEAR(reference.Step(in.At(0, i)), out.At(0, i), 2e-6) << i;
        w += dw;
        reference.SetCoefficients(DSP::Testing::CookbookLowPass(w));
    }
    // The block ends on the design of the ramp's end.
    EXPECT_NEAR(0.707107, std::abs(Section(low).Response(5000.0, rate)), 1e-4);
    // Processing only marks the coefficients; the curve follows when the outputs are updated.
    EXPECT_FALSE(low.GetOutputCurveChangeFlags().Get(0).IsDirty());
    low.UpdateOutputs();
    EXPECT_TRUE(low.GetOutputCurveChangeFlags().Get(0).IsDirty());
}

TEST(BiquadProcessTest, ShelfGainRampMovesGeometrically)
{
    const double rate = 44100.0;
    const int n = 256;
    CLowShelfFilter shelf;
    shelf.Initialize(rate, true);
    // The gain starts at -12 dB and rises 24/256 dB per sample, ending at +12 dB.
    CDynamicParamsVariations ramp = Sets({{300.0f, -12.0f}, {0.0f, 24.0f / n}});
    CTestStreams in(1, n);
    DSP::Testing::Fill(in.Channel(0), DSP::Testing::Noise(n, 99u));
    CTestStreams out(1, n);
    shelf.Process(CProcessContext{&in.Get(), &out.Get(), n, &ramp, 0});

    // Equal dB steps: the amplitude root is multiplied by the same factor every sample.
    CSection reference;
    const float w = Angle(300.0, rate);
    // 0.05 × 0.25 is 1/80, so root is 10^(gain/80) and root² the cookbook amplitude 10^(gain/40);
    // equal dB steps make the per-sample factor constant.
    float root = std::pow(10.0f, 0.05f * 0.25f * -12.0f);
    const float factor = std::pow(10.0f, 0.05f * 0.25f * (24.0f / n));
    reference.SetCoefficients(DSP::Testing::CookbookLowShelf(w, double(root * root)));
    for (int i = 0; i < n; ++i)
    {
        ASSERT_NEAR(reference.Step(in.At(0, i)), out.At(0, i), 2e-6) << i;
        root *= factor;
        reference.SetCoefficients(DSP::Testing::CookbookLowShelf(w, double(root * root)));
    }
    // DC ends at the ramp's final +12 dB.
    EXPECT_NEAR(12.0, 20.0 * std::log10(std::abs(Section(shelf).Response(0.0, rate))), 0.01);
}

TEST(BiquadProcessTest, PeakFollowsASecondOrderRampOfAllThreeParameters)
{
    const double rate = 96000.0;
    const int n = 300;
    CPeakFilter peak;
    peak.Initialize(rate, true);
    // Three sets: start, per-sample step and step change for frequency, bandwidth and gain.
    const std::vector<float> start = {800.0f, 2.0f, -6.0f}, step = {3.0f, -0.004f, 0.02f},
                             accel = {0.05f, 0.00001f, 0.0001f};
    CDynamicParamsVariations ramp = Sets({start, step, accel});
    CTestStreams in(1, n);
    DSP::Testing::Fill(in.Channel(0), DSP::Testing::Noise(n, 3u));
    CTestStreams out(1, n);
    peak.Process(CProcessContext{&in.Get(), &out.Get(), n, &ramp, 0});

    const double inv = 1.0 / rate;
    // Frequency becomes an angle through 2π / rate.
    float w = float(6.283185307179586 * inv * start[0]), dw = float(6.283185307179586 * inv * step[0]),
          ddw = float(6.283185307179586 * inv * accel[0]);
    // The bandwidth is tracked as half its value and doubled for the design.
    float h = 0.5f * start[1], dh = 0.5f * step[1], ddh = 0.5f * accel[1];
    // 0.05 × 0.5 is 1/40, so the gain is tracked as the amplitude 10^(gain/40), and its step and
    // step change become factors that are multiplied rather than added.
    float A = std::pow(10.0f, 0.05f * 0.5f * start[2]), dA = std::pow(10.0f, 0.05f * 0.5f * step[2]),
          ddA = std::pow(10.0f, 0.05f * 0.5f * accel[2]);
    CSection reference;
    reference.SetCoefficients(DSP::Testing::CookbookPeak(w, 2.0 * h, A));
    for (int i = 0; i < n; ++i)
    {
        ASSERT_NEAR(reference.Step(in.At(0, i)), out.At(0, i), 2e-6) << i;
        // The increment grows first, then the value by the new increment.
        dw += ddw;
        w += dw;
        dh += ddh;
        h += dh;
        dA *= ddA;
        A *= dA;
        reference.SetCoefficients(DSP::Testing::CookbookPeak(w, 2.0 * h, A));
    }
}

TEST(BiquadProcessTest, OneSetChangesTheValuesWithoutRamp)
{
    CHighShelfFilter shelf;
    shelf.Initialize(44100.0, true);
    // One set only: values without a step.
    CDynamicParamsVariations level = Sets({{4000.0f, 10.0f}});
    CTestStreams in(1, 8, 1.0f);
    CTestStreams out(1, 8);
    shelf.Process(CProcessContext{&in.Get(), &out.Get(), 8, &level, 0});
    CHighShelfFilter same;
    same.Initialize(44100.0, true);
    Set(same, {4000.0f, 10.0f});
    // Exact matches show that a single set acts like setting the values directly.
    EXPECT_EQ(Section(same).b0, Section(shelf).b0);
    EXPECT_EQ(Section(same).a2, Section(shelf).a2);
}

// ---------------------------------------------------------------------------------------------
// The peak's assignment, with which the equalizer copies its bands

TEST(PeakFilterTest, AssignmentFromAnotherRateTakesTheDesignAndTheRate)
{
    CPeakFilter source;
    source.Initialize(48000.0, true);
    Set(source, {1000.0f, 1.0f, 6.0f});
    CPeakFilter band;
    band.Initialize(44100.0, true);
    // Assignment takes the source's rate as well as its design, replacing 44100 Hz.
    band = source;
    EXPECT_EQ(48000.0, band.GetSampleRate());
    EXPECT_EQ(Section(source).b0, Section(band).b0);
    EXPECT_EQ(Section(source).a1, Section(band).a1);
    EXPECT_EQ(1.0 / 48000.0, band.GetBiquad().invSampleRate);
    // New values are designed at the rate the band now has.
    Set(band, {1000.0f, 1.0f, 6.0f});
    EXPECT_NEAR(1.99526, std::abs(Section(band).Response(1000.0, 48000.0)), 1e-5);
    // And the response it publishes is the source's.
    band.UpdateOutputs();
    EXPECT_NEAR(1.99526f, band.GetOutputCurveValues().GetValue(0).GetValue(1000.0f), 1e-5);
    EXPECT_TRUE(band.GetOutputCurveChangeFlags().Get(0).IsDirty());
}

TEST(PeakFilterTest, VectorOfBandsCopiesByAssignment)
{
    // Two bands at 48000 Hz with different designs.
    Core::TDynamicVector<CPeakFilter> bands(2);
    bands[0].Initialize(48000.0, true);
    Set(bands[0], {250.0f, 0.5f, -3.0f});
    bands[1].Initialize(48000.0, true);
    Set(bands[1], {4000.0f, 2.0f, 8.0f});
    const double b0 = bands[1].GetBiquad().inputCoeff0;
    bands.SetSize(40);  // reallocates and copies
    // The coefficients survive the reallocation.
    EXPECT_EQ(b0, bands[1].GetBiquad().inputCoeff0);
    bands[1].UpdateOutputs();
    // After the copy, the curve reads the copied band's own coefficients.
    EXPECT_NEAR(std::abs(Section(bands[1]).Response(4000.0, 48000.0)),
                bands[1].GetOutputCurveValues().GetValue(0).GetValue(4000.0f), 1e-5);
    // Each band publishes through its own functions.
    EXPECT_NE(&bands[0].GetOutputCurveValues().GetValue(1), &bands[1].GetOutputCurveValues().GetValue(1));
    // 8 dB at the centre of band 1, not band 0's -3 dB.
    EXPECT_NEAR(8.0f, bands[1].GetOutputCurveValues().GetValue(1).GetValue(4000.0f), 1e-3);
}

}  // namespace
}  // namespace Filters
}  // namespace DSP
}  // namespace Audio
}  // namespace Quarn
