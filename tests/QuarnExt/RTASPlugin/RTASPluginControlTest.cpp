/*
 * Checks how a single host control built from a parameter description answers the host: its ID,
 * its default and current value as host longs, its step count and continuity, its name and value
 * texts, and how it parses text. The first test uses the equalizer's own descriptions, one of each
 * kind. The others use hand-built descriptions to probe buffer lengths and clamping.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "Platform/Host/HostABI.h"
#include "Plugins/Trilune/Trilune.h"
#include "QuarnExt/RTASPlugin/RTASPluginControl.h"

using namespace QuarnExt::RTASPlugin;
using Quarn::DataModel::Objects::CParamInfo;

namespace {

// Reads a length-prefixed string: the first byte is the count and the characters follow, with no
// terminator needed.
std::string PascalText(const unsigned char* p)
{
    return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}

}  // namespace

// The equalizer's own descriptions, one of each kind, as the host sees them.
TEST(RTASPluginControl, AnswersTheHostFromTheParameterDescription)
{
    PluginsFilters::CTrilune trilune;
    const auto& inputs = trilune.GetInputParamInfos();
    const auto& outputs = trilune.GetOutputParamInfos();
    const struct
    {
        const Quarn::DataModel::Objects::IConstParamInfo* info;
        bool output;
        const char* name;
        int32_t steps;
        int32_t continuous;
        const char* minText;
        const char* maxText;
        const char* defaultText;
    } cases[] = {
        {&inputs.Get(PluginsFilters::CTrilune::eLimiter), false, "Limiter", 2, 0, "Off", "On", "Off"},
        {&inputs.Get(PluginsFilters::CTrilune::eLowCut), false, "Low Cut", 2, 0, "Shelf", "Cut", "Shelf"},
        {&inputs.Get(PluginsFilters::CTrilune::eClipReset), false, "Clip Reset", 2, 0, "0", "1", "0"},
        {&inputs.Get(PluginsFilters::CTrilune::ePre), false, "Pre", -1, 1, "-40.0", "+40.0", "+0.0"},
        {&inputs.Get(PluginsFilters::CTrilune::eLowFreq), false, "Low Freq", -1, 1, "20", "10000", "100"},
        {&outputs.Get(1), true, "OUT:Peak", -1, 1, "-60.00", "0.00", "-60.00"},
        {&outputs.Get(2), true, "OUT:Clip", 2, 0, "0", "1", "0"},
    };
    // Each control gets the next ID, starting from 2.
    int32_t index = 2;
    for (const auto& c : cases)
    {
        CRTASPluginControl control(c.info, index, c.output);
        SCOPED_TRACE(c.name);
        EXPECT_EQ(uint32_t(index), control.GetID());
        // The default is the description's default mapped onto the host long range, and the
        // control starts at that value.
        const int32_t def = RangeValueToLong(c.info->GetDefault(), c.info->GetMin(), c.info->GetMax());
        EXPECT_EQ(def, control.GetDefaultValue());
        EXPECT_EQ(def, control.GetValue());
        // The host cannot move the default: setting INT32_MAX leaves it unchanged.
        control.SetDefaultValue(INT32_MAX);
        EXPECT_EQ(def, control.GetDefaultValue());
        // Two-state descriptions report 2 steps and are not continuous; continuous ones report -1
        // steps.
        EXPECT_EQ(c.steps, control.GetNumSteps());
        EXPECT_EQ(c.continuous, control.IsContinuous());
        EXPECT_EQ(1, control.IsAutomatable());
        EXPECT_EQ(0, control.GetInfoA());
        EXPECT_EQ(0, control.GetInfoB());
        EXPECT_TRUE(control.IsValidCharacter('x'));
        unsigned char name[32];
        control.GetName(reinterpret_cast<char*>(name), 31, FourCharCode("PcTL"));
        // Output names carry an OUT: prefix.
        EXPECT_EQ(c.name, PascalText(name));
        char text[32];
        // Texts follow each description: labels for switches, and a fixed number of decimals with
        // an explicit sign for Pre.
        control.ValueToText(text, 31, INT32_MIN);
        EXPECT_STREQ(c.minText, text);
        control.ValueToText(text, 31, INT32_MAX);
        EXPECT_STREQ(c.maxText, text);
        control.ValueToText(text, 31, def);
        EXPECT_STREQ(c.defaultText, text);
        ++index;
    }
}

TEST(RTASPluginControl, TextsAreFittedToTheHostsBuffers)
{
    CParamInfo peak(Quarn::DataModel::Objects::eParamTypeFloat, -60.0f, 0.0f, -60.0f, "Peak");
    CRTASPluginControl output(&peak, 40, true);
    unsigned char name[8];
    // With room for three characters, the name is cut to OUT.
    output.GetName(reinterpret_cast<char*>(name), 3, FourCharCode("PcTL"));
    EXPECT_EQ("OUT", PascalText(name));
    char text[8] = "xxxxxxx";
    output.ValueToText(text, 3, INT32_MIN);  // "-60.00" cut to three characters
    EXPECT_STREQ("-60", text);
    // A length of 0 writes only the terminator; a negative length or a null buffer writes nothing.
    output.ValueToText(text, 0, INT32_MIN);
    EXPECT_STREQ("", text);
    std::strcpy(text, "keep");
    output.ValueToText(text, -1, INT32_MIN);
    output.ValueToText(nullptr, 5, INT32_MIN);
    EXPECT_STREQ("keep", text);
}

TEST(RTASPluginControl, TextToValueReadsTheLeadingNumberClamped)
{
    CParamInfo gain(Quarn::DataModel::Objects::eParamTypeFloat, -40.0f, 40.0f, 0.0f, "Gain");
    CParamInfo freq(Quarn::DataModel::Objects::eParamTypeFloat, 20.0f, 10000.0f, 100.0f, "Freq");
    // An integer range of 0..127 gives 128 steps.
    CParamInfo steps(Quarn::DataModel::Objects::eParamTypeInteger, 0.0f, 127.0f, 0.0f, "Note");
    CRTASPluginControl g(&gain, 2, false), f(&freq, 3, false), s(&steps, 4, false);
    EXPECT_EQ(0, g.TextToValue("abc"));  // no number: 0, the middle of -40..40
    EXPECT_EQ(INT32_MIN, f.TextToValue("abc"));  // 0 clamped to 20
    EXPECT_EQ(INT32_MIN, f.TextToValue(nullptr));
    // 55 dB reads as 55, which is clamped to 40.
    EXPECT_EQ(INT32_MAX, g.TextToValue("55 dB"));
    // Unit text after the number is ignored.
    EXPECT_EQ(RangeValueToLong(-12.5, -40.0, 40.0), g.TextToValue("-12.5dB"));
    EXPECT_EQ(128, s.GetNumSteps());
    EXPECT_EQ(0, s.IsContinuous());
}
