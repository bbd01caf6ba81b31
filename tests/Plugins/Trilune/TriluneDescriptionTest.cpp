/*
 * Checks the descriptions a CTrilune equalizer reports to its host: 35 input parameters with their
 * ranges, defaults, units and value-to-text conversions, three output parameters and their values
 * before any processing, nine response curves, and the process, product and preset descriptions.
 * Two helpers turn a parameter info into comparable strings. A table of rows drives the parameter
 * checks, comparing each row field by field under its own trace. The last test runs in a process
 * of its own and shows that reading the process description after construction allocates nothing.
 */
#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "Plugins/Trilune/Trilune.h"
#include "Quarn/Audio/DSP/AllocationCounter.h"
#include "Quarn/Audio/DSP/ProcessInfo.h"
#include "Quarn/Math/Function.h"

namespace PluginsFilters {
namespace {

using Quarn::DataModel::Objects::IConstParamInfo;

// Asks the info's converter for text and takes ownership of the returned array, releasing it with
// delete[]. A null result becomes "(null)", so a missing conversion fails the string comparison
// instead of being dereferenced.
std::string Text(const IConstParamInfo& info, float value)
{
    char* text = nullptr;
    info.GetValueToText().ValueToText(value, text);
    std::string result = text != nullptr ? text : "(null)";
    delete[] text;
    return result;
}

// A null unit reads as empty, so unitless rows can write "" and be compared as std::string.
std::string Unit(const IConstParamInfo& info)
{
    return info.GetUnit() != nullptr ? info.GetUnit() : "";
}

// One expected description: the index into the info collection, the name, the type code, the
// range, the default, the unit, and a sample value with the text it must convert to.
struct ParamRow
{
    int index;
    const char* name;
    int type;
    float min;
    float max;
    float defaultValue;
    const char* unit;
    float sample;
    const char* text;
};

// type: 0 boolean, 2 float, 3 trigger.
const ParamRow kInputRows[] = {
    {0, "Limiter", 0, 0, 1, 0, "", 1, "On"},
    {1, "Oversample", 0, 0, 1, 0, "", 0, "Off"},
    {2, "Non Linear", 2, 0, 100, 0, "%", 42.4f, "42"},
    {3, "Comp-Dist", 2, 0, 100, 30, "%", 30, "30"},
    {4, "Clip Reset", 3, 0, 1, 0, "", 1, "1"},
    {5, "Pre", 2, -40, 40, 0, "dB", 3.3f, "+3.3"},
    {6, "Low Active", 0, 0, 1, 0, "", 1, "On"},
    {7, "Low Freq", 2, 20, 10000, 100, "Hz", 100, "100"},
    {8, "Low Gain", 2, -40, 40, 0, "dB", -6.5f, "-6.5"},
    {9, "Low Cut", 0, 0, 1, 0, "", 0, "Shelf"},
    {10, "High Active", 0, 0, 1, 0, "", 0, "Off"},
    {11, "High Freq", 2, 200, 20000, 7000, "Hz", 7000, "7000"},
    {12, "High Gain", 2, -40, 40, 0, "dB", 0, "+0.0"},
    {13, "High Cut", 0, 0, 1, 0, "", 1, "Cut"},
    {14, "Band 1 Active", 0, 0, 1, 0, "", 1, "On"},
    {15, "Freq 1", 2, 20, 20000, 200, "Hz", 200, "200"},
    {16, "Bandwidth 1", 2, 0.01f, 5, 1, "Oct", 1.234f, "1.23"},
    {17, "Gain 1", 2, -40, 40, 0, "dB", 12, "+12.0"},
    {18, "Band 2 Active", 0, 0, 1, 0, "", 0, "Off"},
    {19, "Freq 2", 2, 20, 20000, 400, "Hz", 400, "400"},
    {20, "Bandwidth 2", 2, 0.01f, 5, 1, "Oct", 5, "5.00"},
    {21, "Gain 2", 2, -40, 40, 0, "dB", -40, "-40.0"},
    {22, "Band 3 Active", 0, 0, 1, 0, "", 1, "On"},
    {23, "Freq 3", 2, 20, 20000, 800, "Hz", 800, "800"},
    {24, "Bandwidth 3", 2, 0.01f, 5, 1, "Oct", 0.01f, "0.01"},
    {25, "Gain 3", 2, -40, 40, 0, "dB", 1, "+1.0"},
    {26, "Band 4 Active", 0, 0, 1, 0, "", 1, "On"},
    {27, "Freq 4", 2, 20, 20000, 1600, "Hz", 1600, "1600"},
    {28, "Bandwidth 4", 2, 0.01f, 5, 1, "Oct", 2.5f, "2.50"},
    {29, "Gain 4", 2, -40, 40, 0, "dB", 40, "+40.0"},
    {30, "Band 5 Active", 0, 0, 1, 0, "", 0, "Off"},
    {31, "Freq 5", 2, 20, 20000, 3200, "Hz", 19999.6f, "20000"},
    {32, "Bandwidth 5", 2, 0.01f, 5, 1, "Oct", 1, "1.00"},
    {33, "Gain 5", 2, -40, 40, 0, "dB", -0.04f, "+0.0"},
    {34, "Post", 2, -40, 40, 0, "dB", 40, "+40.0"},
};

TEST(TriluneDescriptionTest, ThirtyFiveInputParameters)
{
    CTrilune eq;
    const CTrilune::IConstParamInfos& infos = eq.GetInputParamInfos();
    // Asserting the count first stops the test before the loop asks for an index the collection
    // does not have.
    ASSERT_EQ(35, infos.GetCount());
    for (const ParamRow& row : kInputRows)
    {
        const IConstParamInfo& info = infos.Get(row.index);
        // Tags every failure in this iteration with the parameter name, so a mismatch in one of 35
        // rows can be located.
        SCOPED_TRACE(row.name);
        EXPECT_STREQ(row.name, info.GetName());
        EXPECT_EQ(row.type, info.GetType());
        EXPECT_EQ(row.min, info.GetMin());
        EXPECT_EQ(row.max, info.GetMax());
        EXPECT_EQ(row.defaultValue, info.GetDefault());
        EXPECT_EQ(std::string(row.unit), Unit(info));
        EXPECT_STREQ("", info.GetComment());
        // The rows pin the rounding per unit. 42.4 % gives "42". 19999.6 Hz gives "20000". 1.234
        // Oct gives "1.23". dB values show an explicit sign at one decimal, so -0.04 dB gives
        // "+0.0".
        EXPECT_EQ(std::string(row.text), Text(info, row.sample));
    }
}

TEST(TriluneDescriptionTest, SwitchTextsFollowTheirLists)
{
    CTrilune eq;
    const CTrilune::IConstParamInfos& infos = eq.GetInputParamInfos();
    // The same value reads differently per switch: the cut switches show Shelf/Cut, while Limiter
    // and Oversample show Off/On.
    EXPECT_EQ("Shelf", Text(infos.Get(CTrilune::eLowCut), 0));
    EXPECT_EQ("Cut", Text(infos.Get(CTrilune::eLowCut), 1));
    EXPECT_EQ("Off", Text(infos.Get(CTrilune::eLimiter), 0));
    EXPECT_EQ("On", Text(infos.Get(CTrilune::eOversample), 1));
    EXPECT_EQ("Shelf", Text(infos.Get(CTrilune::eHighCut), 0));
    // The trigger has no list: its kind's default conversion prints the number.
    EXPECT_EQ("0", Text(infos.Get(CTrilune::eClipReset), 0));
}

TEST(TriluneDescriptionTest, EveryInstanceReportsTheSameDescriptions)
{
    CTrilune first;
    CTrilune second;
    // A copy built from an initialised-only equalizer must report the same names and defaults, and
    // the same output counts, as its source.
    CTrilune copy(first);
    for (int i = 0; i < 35; ++i)
    {
        EXPECT_STREQ(first.GetInputParamInfos().Get(i).GetName(), second.GetInputParamInfos().Get(i).GetName());
        EXPECT_STREQ(first.GetInputParamInfos().Get(i).GetName(), copy.GetInputParamInfos().Get(i).GetName());
        EXPECT_EQ(first.GetInputParamInfos().Get(i).GetDefault(), copy.GetInputParamInfos().Get(i).GetDefault());
    }
    EXPECT_EQ(3, copy.GetOutputParamInfos().GetCount());
    EXPECT_EQ(9, copy.GetOutputCurveInfos().GetCount());
}

TEST(TriluneDescriptionTest, OutputParameters)
{
    CTrilune eq;
    const CTrilune::IConstParamInfos& outputs = eq.GetOutputParamInfos();
    ASSERT_EQ(3, outputs.GetCount());
    // Output texts use two decimals for dB ("-3.00"), unlike the inputs' one. The Clip switch
    // prints the bare number rather than On/Off.
    const ParamRow rows[] = {
        {0, "Compression", 2, -60, 0, 0, "dB", -3.0f, "-3.00"},
        {1, "Peak", 2, -60, 0, -60, "dB", -60.0f, "-60.00"},
        {2, "Clip", 0, 0, 1, 0, "", 1, "1"},
    };
    for (const ParamRow& row : rows)
    {
        const IConstParamInfo& info = outputs.Get(row.index);
        SCOPED_TRACE(row.name);
        EXPECT_STREQ(row.name, info.GetName());
        EXPECT_EQ(row.type, info.GetType());
        EXPECT_EQ(row.min, info.GetMin());
        EXPECT_EQ(row.max, info.GetMax());
        EXPECT_EQ(row.defaultValue, info.GetDefault());
        EXPECT_EQ(std::string(row.unit), Unit(info));
        EXPECT_EQ(std::string(row.text), Text(info, row.sample));
    }
    // Before any block the outputs read their defaults: "Peak" shows -60 dB.
    EXPECT_EQ(3, eq.GetOutputParamValues().GetCount());
    // Before any block, each output value equals its row's default: 0, -60 and 0.
    EXPECT_EQ(0.0f, eq.GetOutputParamValues().GetValue(0));
    EXPECT_EQ(-60.0f, eq.GetOutputParamValues().GetValue(1));
    EXPECT_EQ(0.0f, eq.GetOutputParamValues().GetValue(2));
}

TEST(TriluneDescriptionTest, NineResponseCurves)
{
    CTrilune eq;
    const CTrilune::IConstCurveInfos& curves = eq.GetOutputCurveInfos();
    ASSERT_EQ(9, curves.GetCount());
    const char* names[] = {"Frequency Response (Gain)", "Frequency Response (Gain dB)", "Low Frequency Response",
                           "High Frequency Response",   "Mid 1 Frequency Response",     "Mid 2 Frequency Response",
                           "Mid 3 Frequency Response",  "Mid 4 Frequency Response",     "Mid 5 Frequency Response"};
    for (int i = 0; i < 9; ++i)
    {
        SCOPED_TRACE(names[i]);
        const auto& curve = curves.Get(i);
        EXPECT_STREQ(names[i], curve.GetName());
        EXPECT_STREQ("", curve.GetComment());
        EXPECT_STREQ("Frequency", curve.GetXInfo().GetName());
        // Every curve shares one X axis from 20 to 22000 Hz with its default at the bottom.
        EXPECT_EQ(20.0f, curve.GetXInfo().GetMin());
        EXPECT_EQ(22000.0f, curve.GetXInfo().GetMax());
        EXPECT_EQ(20.0f, curve.GetXInfo().GetDefault());
        EXPECT_EQ("Hz", Unit(curve.GetXInfo()));
        EXPECT_STREQ("Gain", curve.GetYInfo().GetName());
        // Only the first curve is linear gain. Its range of 0.01 to 100 is the same span as the
        // others' -40 to 40 dB, since 10^(±40/20) gives 0.01 and 100.
        if (i == 0)
        {
            EXPECT_FLOAT_EQ(0.01f, curve.GetYInfo().GetMin());
            EXPECT_FLOAT_EQ(100.0f, curve.GetYInfo().GetMax());
            EXPECT_EQ(1.0f, curve.GetYInfo().GetDefault());
            EXPECT_EQ("", Unit(curve.GetYInfo()));
        }
        else
        {
            EXPECT_EQ(-40.0f, curve.GetYInfo().GetMin());
            EXPECT_EQ(40.0f, curve.GetYInfo().GetMax());
            EXPECT_EQ(0.0f, curve.GetYInfo().GetDefault());
            EXPECT_EQ("dB", Unit(curve.GetYInfo()));
        }
    }
    EXPECT_EQ(9, eq.GetOutputCurveValues().GetCount());
    EXPECT_EQ(9, eq.GetOutputCurveChangeFlags().GetCount());
}

TEST(TriluneDescriptionTest, ProcessProductAndPreset)
{
    CTrilune eq;
    const Quarn::Audio::DSP::IProcessInfo* process = eq.GetProcessInfo();
    // Asserting non-null guards the dereferences that follow.
    ASSERT_NE(nullptr, process);
    ASSERT_EQ(1, process->GetInputInfos().GetCount());
    ASSERT_EQ(1, process->GetOutputInfos().GetCount());
    EXPECT_STREQ("In", process->GetInputInfos().Get(0).GetName());
    EXPECT_STREQ("Out", process->GetOutputInfos().Get(0).GetName());

    EXPECT_STREQ("Trilune", eq.GetProductInfo().GetName());
    EXPECT_STREQ("3.0", eq.GetProductInfo().GetVersion());
    EXPECT_STREQ("Parametric Equalizer", eq.GetProductInfo().GetComment());
    EXPECT_NE(nullptr, std::strstr(eq.GetProductInfo().GetCopyright(), "2004-2007"));

    EXPECT_EQ(nullptr, eq.GetOutputDataSync());
    EXPECT_EQ(0, eq.GetLatency());

    const Quarn::Audio::DSP::ILegacyPresets& presets = eq.GetLegacyPresets();
    ASSERT_EQ(1, presets.GetCount());
    EXPECT_EQ(1, presets.GetValuesPresetCount());
    const Quarn::Audio::DSP::ILegacyPreset* flat = presets.Get(0);
    EXPECT_EQ(0, flat->GetKind());
    EXPECT_STREQ("Flat", flat->GetName());
    EXPECT_STREQ("", flat->GetComment());
    ASSERT_EQ(35, flat->GetValues().GetCount());
    // The single preset must restore every input to its described default. Streaming i names the
    // failing index.
    for (int i = 0; i < 35; ++i)
        EXPECT_EQ(eq.GetInputParamInfos().Get(i).GetDefault(), flat->GetValues().GetValue(i)) << i;
    // These two have non-zero defaults, so they show the preset is not simply all zeros.
    EXPECT_EQ(30.0f, flat->GetValues().GetValue(CTrilune::eCompDist));
    EXPECT_EQ(7000.0f, flat->GetValues().GetValue(CTrilune::eHighFreq));

    // Every instance owns its collection of the shared preset.
    CTrilune other;
    // Distinct addresses show each instance returns its own preset collection, even though both
    // hold the same one preset.
    EXPECT_NE(&presets, &other.GetLegacyPresets());
    EXPECT_EQ(1, other.GetLegacyPresets().GetCount());
}

// The first tail or bypassed block reads the process description on the audio thread, so the
// equalizer builds it when it is constructed. The description is shared by the whole process, so
// this runs in a process of its own where no earlier test has built it.
TEST(TriluneDescriptionTest, ProcessDescriptionIsBuiltWithTheEqualizer)
{
    // The threadsafe death-test style re-runs the test binary for this test alone. The child
    // process therefore starts without any description built by earlier tests in this run.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The counter is armed only after the equalizer is constructed, so allocations made while
    // building count nothing and only GetProcessInfo is measured. The result leaves the child as
    // its exit code: 0 when nothing was allocated, 1 otherwise.
    EXPECT_EXIT(
        {
            std::size_t allocations = 0;
            {
                CTrilune eq;
                Quarn::Testing::CAllocationCounter counter;
                eq.GetProcessInfo();
                counter.Disarm();
                allocations = counter.GetCount();
            }
            std::exit(allocations == 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace PluginsFilters
