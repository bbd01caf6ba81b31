/*
 * Tests the mappings between control positions and the full 32-bit long range, and the controls
 * and list built on them. RangeIntegerToLong spreads the steps minimum..maximum over
 * INT32_MIN..INT32_MAX and LongToRangeInteger rounds a long back to the nearest step;
 * RangeValueToLong and LongToRangeValue do the same for doubles, clamping first.
 * CPluginControl_Discrete and CPluginControl_OnOff keep their value as a long, write it as text
 * within a length limit and read text back through these mappings. CPluginControlList owns the
 * controls added to it, deletes them with itself or on DeleteControls, and refuses indexes outside
 * 1..count with -7300.
 */
#include "HostPluginLibrary/Processes/PluginControl.h"
#include "HostPluginLibrary/Processes/PluginControlList.h"

#include "HostPluginLibrary/Utilities/DAEError.h"
#include "Platform/Host/HostABI.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// ID given to the on/off control in the text tests.
constexpr uint32_t kBypassID = FourCharCode("bypa");

TEST(RangeConversions, StepsSpreadOverTheWholeLongRange)
{
    struct Case
    {
        int32_t step, minimum, maximum, value;
    };
    // The middle step lands half of 4294967295 above INT32_MIN, that is -0.5, which truncates to
    // 0; so step 5 of 0..10 gives 0 just as step 1 of 0..2 does.
    const Case cases[] = {
        {0, 0, 2, INT32_MIN},
        {1, 0, 2, 0},  // -0.5 truncated toward zero
        {2, 0, 2, INT32_MAX},
        {5, 0, 10, 0},
        {0, 0, 1, INT32_MIN},
        {1, 0, 1, INT32_MAX},
        {-7, 0, 10, INT32_MIN},  // clamped to the range
        {11, 0, 10, INT32_MAX},
        {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MIN},
        {0, INT32_MIN, INT32_MAX, 0},
        {INT32_MAX, INT32_MIN, INT32_MAX, INT32_MAX},
        {4, 4, 4, INT32_MIN},   // one step: the start of the range
        {3, 10, 0, INT32_MIN},  // reversed range: every step clamps to the minimum
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.value, RangeIntegerToLong(c.step, c.minimum, c.maximum))
            << c.step << " in " << c.minimum << ".." << c.maximum;

    // The long 0 sits just above the middle of the long range, so it rounds back to step 5 of
    // 0..10.
    EXPECT_EQ(5, LongToRangeInteger(0, 0, 10));
    EXPECT_EQ(0, LongToRangeInteger(INT32_MIN, 0, 10));
    EXPECT_EQ(10, LongToRangeInteger(INT32_MAX, 0, 10));
    EXPECT_EQ(INT32_MIN, LongToRangeInteger(INT32_MIN, INT32_MIN, INT32_MAX));
    EXPECT_EQ(INT32_MAX, LongToRangeInteger(INT32_MAX, INT32_MIN, INT32_MAX));
    EXPECT_EQ(4, LongToRangeInteger(INT32_MAX, 4, 4));
    // Any long of 0 or more is the second of two steps.
    EXPECT_EQ(1, LongToRangeInteger(0, 0, 1));
    // -1 sits just below the middle, so it rounds down to step 0.
    EXPECT_EQ(0, LongToRangeInteger(-1, 0, 1));
}

// Every step of every step count converts to a long and back to itself, the first step to the
// lowest long, the last to the highest, with the longs rising step by step.
TEST(RangeConversions, EveryStepCountRoundTripsWithoutOverflow)
{
    // Every count from 1 to 600, then counts around the powers of two and the edges of the 32-bit
    // range, where step spacing nears one long.
    std::vector<int64_t> counts;
    for (int64_t n = 1; n <= 600; ++n)
        counts.push_back(n);
    for (int64_t n : {1000LL, 4096LL, 65536LL, 65537LL, 16777217LL, 2147483647LL, 2147483648LL, 2147483649LL,
                      4294967295LL, 4294967296LL})
        counts.push_back(n);

    for (int64_t count : counts)
    {
        // The same step count anchored at 0, at the lowest long and at the highest long.
        std::vector<int64_t> minimums = {INT32_MIN, static_cast<int64_t>(INT32_MAX) - (count - 1)};
        // Anchoring at 0 is only possible while the last step still fits in an int32_t.
        if (count - 1 <= INT32_MAX)
            minimums.push_back(0);
        for (int64_t minimum64 : minimums)
        {
            const int32_t minimum = static_cast<int32_t>(minimum64);
            const int32_t maximum = static_cast<int32_t>(minimum64 + count - 1);
            std::vector<int64_t> offsets;
            // Large counts are sampled: the first 300, the last 300 and 300 around the middle
            // offsets; the sort below lets duplicates and out-of-range offsets be skipped.
            for (int64_t k = 0; k < count && k < 300; ++k)
            {
                offsets.push_back(k);
                offsets.push_back(count - 1 - k);
                offsets.push_back(count / 2 + k - 150);
            }
            int64_t previousOffset = -1;
            int32_t previousValue = 0;
            std::sort(offsets.begin(), offsets.end());
            for (int64_t offset : offsets)
            {
                if (offset < 0 || offset >= count || offset == previousOffset)
                    continue;
                const int32_t step = static_cast<int32_t>(minimum64 + offset);
                const int32_t value = RangeIntegerToLong(step, minimum, maximum);
                // The conversion to a long truncates toward zero, up to one long off; steps at
                // least two longs apart still round back to themselves.
                if (count <= 1073741825 || count == 4294967296LL)
                {
                    ASSERT_EQ(step, LongToRangeInteger(value, minimum, maximum)) << count << " steps from " << minimum;
                }
                if (offset == 0)
                {
                    ASSERT_EQ(INT32_MIN, value);
                }
                else if (offset == count - 1)
                {
                    ASSERT_EQ(INT32_MAX, value);
                }
                // Truncation toward zero merges the two steps around 0 when they are less than
                // two longs apart.
                if (previousOffset >= 0 && count <= 2147483648LL)
                {
                    // Up to 2147483648 steps the longs must rise strictly; past it neighbouring
                    // steps may share a long.
                    ASSERT_LT(previousValue, value);
                }
                else if (previousOffset >= 0)
                {
                    ASSERT_LE(previousValue, value);
                }
                previousOffset = offset;
                previousValue = value;
            }
        }
    }
}

TEST(RangeConversions, ValuesClampIntoTheRangeAndRoundToTheNearestLong)
{
    const double nan = std::nan("");
    const double inf = HUGE_VAL;
    struct Case
    {
        double x, minimum, maximum;
        int32_t value;
    };
    // 0.5 in 0..1 sits half of 4294967295 above INT32_MIN, -0.5, which rounds to 0; NaN, a span of
    // zero and a NaN bound all give the start of the range.
    const Case cases[] = {
        {0.0, 0.0, 1.0, INT32_MIN},
        {1.0, 0.0, 1.0, INT32_MAX},
        {0.5, 0.0, 1.0, 0},
        {7.0, 0.0, 1.0, INT32_MAX},
        {-7.0, 0.0, 1.0, INT32_MIN},
        {inf, -24.0, 24.0, INT32_MAX},
        {-inf, -24.0, 24.0, INT32_MIN},
        {1.0, 1.0, 0.0, INT32_MIN},  // reversed: counted from the minimum
        {0.0, 1.0, 0.0, INT32_MAX},
        {2.0, 1.0, 0.0, INT32_MIN},  // clamped into [0, 1] first
        {-3.0, 1.0, 0.0, INT32_MAX},
        {nan, 0.0, 1.0, INT32_MIN},  // no number: the start of the range
        {3.0, 3.0, 3.0, INT32_MIN},  // no span
        {0.5, nan, 1.0, INT32_MIN},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.value, RangeValueToLong(c.x, c.minimum, c.maximum)) << c.x << " in " << c.minimum << ".." << c.maximum;

    // The long 0 lies 2147483648 above INT32_MIN out of a span of 4294967295, just over half the
    // range.
    EXPECT_EQ(2147483648.0 / 4294967295.0, LongToRangeValue(0, 0.0, 1.0));
    EXPECT_GT(LongToRangeValue(0, 0.0, 1.0), 0.5);
    EXPECT_EQ(-24.0, LongToRangeValue(INT32_MIN, -24.0, 24.0));
    EXPECT_EQ(24.0, LongToRangeValue(INT32_MAX, -24.0, 24.0));
    EXPECT_EQ(20.0, LongToRangeValue(INT32_MIN, 20.0, 20000.0));
    EXPECT_EQ(20000.0, LongToRangeValue(INT32_MAX, 20.0, 20000.0));
    // The position in the long range is divided out before it scales the span; multiplying first
    // rounds differently in the last bit.
    EXPECT_EQ(6.701240807911669, LongToRangeValue(716366188, 0.1, 10.0));
    EXPECT_EQ(-15.213939593921868, LongToRangeValue(-1361320271, -24.0, 24.0));
    // A value taken from a long gives that long back.
    for (int32_t v : {INT32_MIN, INT32_MIN + 1, -1000000, -1, 0, 1, 12345678, INT32_MAX - 1, INT32_MAX})
        EXPECT_EQ(v, RangeValueToLong(LongToRangeValue(v, -24.0, 24.0), -24.0, 24.0)) << v;
}

// Writes are checked for their terminator and for not running past maxLength + 1 bytes.
std::string ValueText(const CPluginControl& control, int32_t maxLength, int32_t value)
{
    // Eight guard bytes of '#' lie past maxLength + 1; a write beyond the allowed bytes changes
    // one of them.
    std::vector<char> buffer(static_cast<size_t>(maxLength) + 8, '#');
    control.ValueToText(buffer.data(), maxLength, value);
    for (size_t i = static_cast<size_t>(maxLength) + 1; i < buffer.size(); ++i)
        EXPECT_EQ('#', buffer[i]) << "written past the buffer";
    // Whatever was written must end in a terminator within maxLength characters.
    EXPECT_EQ(0, buffer[std::strlen(buffer.data())]);
    EXPECT_LE(std::strlen(buffer.data()), static_cast<size_t>(maxLength));
    return buffer.data();
}

TEST(PluginControl_Discrete, ValuesStepsAndDefaults)
{
    CPluginControl_Discrete control(0x47616E31, "Gain", 0, 10, 5, true);
    EXPECT_EQ(0u + 0x47616E31, control.GetID());
    // Step 5 of 0..10 is the middle step and so the long 0.
    EXPECT_EQ(0, control.GetValue());  // step 5 of 0..10
    EXPECT_EQ(5, control.GetStep());
    EXPECT_EQ(0, control.GetDefaultValue());
    EXPECT_EQ(11, control.GetNumSteps());
    EXPECT_EQ(1, control.IsAutomatable());
    EXPECT_EQ(0, control.IsContinuous());
    EXPECT_EQ(0, control.GetInfoA());
    EXPECT_EQ(0, control.GetInfoB());

    control.SetDefaultValue(INT32_MAX);
    EXPECT_EQ(INT32_MAX, control.GetDefaultValue());
    EXPECT_EQ(0, control.GetValue()) << "the default does not move the value";
    control.SetValue(INT32_MIN);
    // INT32_MIN maps back to the first step, 0.
    EXPECT_EQ(0, control.GetStep());

    struct Steps
    {
        int32_t minimum, maximum, count;
    };
    // The count is capped at INT32_MAX: INT32_MIN..-2 holds exactly 2147483647 steps, while
    // INT32_MIN..-1 and the full range hold more and give the cap.
    for (const Steps& s : {Steps{0, 127, 128}, Steps{3, 3, 1}, Steps{-1, 1, 3}, Steps{INT32_MIN, INT32_MAX, INT32_MAX},
                           Steps{INT32_MIN, -2, INT32_MAX}, Steps{INT32_MIN, -1, INT32_MAX}})
        EXPECT_EQ(s.count, CPluginControl_Discrete(1, "x", s.minimum, s.maximum, 0, false).GetNumSteps());

    CPluginControl_Discrete notAutomatable(1, nullptr, 0, 1, 0, false);
    EXPECT_EQ(0, notAutomatable.IsAutomatable());
    // A null name is allowed; initial step 0 of 0..1 is INT32_MIN.
    EXPECT_EQ(INT32_MIN, notAutomatable.GetValue());
}

TEST(PluginControl_Discrete, ValueTexts)
{
    const CPluginControl_Discrete tens(1, "x", 0, 10, 5, true);
    const CPluginControl_Discrete thousand(1, "x", 0, 1000, 0, true);
    const CPluginControl_Discrete signedSteps(1, "x", -5, 5, 0, true);
    const CPluginControl_Discrete wide(1, "x", INT32_MIN, INT32_MAX, 0, true);
    struct Case
    {
        const CPluginControl_Discrete& control;
        int32_t maxLength, value;
        const char* text;
    };
    // The step is written in decimal, or as "*" when it does not fit: 1000 needs four characters,
    // so a limit of 3 gives "*" and 4 gives "1000".
    const Case cases[] = {
        {tens, 2, 0, "5"},
        {tens, 0, 0, ""},
        {tens, 2, INT32_MAX, "10"},
        {tens, 1, INT32_MAX, "*"},
        {thousand, 3, INT32_MAX, "*"},
        {thousand, 4, INT32_MAX, "1000"},
        {signedSteps, 2, INT32_MIN, "-5"},
        {signedSteps, 1, INT32_MIN, "*"},
        {wide, 11, INT32_MIN, "-2147483648"},
        {wide, 10, INT32_MIN, "*"},
        {wide, 255, INT32_MAX, "2147483647"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text, ValueText(c.control, c.maxLength, c.value)) << c.maxLength << " " << c.value;

    // A negative length has no room for anything, not even the terminator.
    char untouched[4] = "abc";
    tens.ValueToText(untouched, -1, 0);
    EXPECT_STREQ("abc", untouched);
}

TEST(PluginControl_Discrete, TextsToValuesGoThroughTheRange)
{
    // Parsing reads an optional sign and leading digits after spaces, ignores what follows, and
    // clamps to -10..10; text with no number, empty text and null all give step 0.
    const CPluginControl_Discrete control(1, "x", -10, 10, 0, true);
    struct Case
    {
        const char* text;
        int32_t step;
    };
    const Case cases[] = {
        {"7", 7},
        {"  -3 dB", -3},
        {"+4", 4},
        {"12", 10},
        {"-99999999999999999999999", -10},
        {"99999999999999999999999", 10},
        {"abc", 0},
        {"", 0},
        {nullptr, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(control.StepToValue(c.step), control.TextToValue(c.text)) << (c.text ? c.text : "(null)");
}

TEST(PluginControl_Discrete, CharactersAndNames)
{
    const CPluginControl_Discrete control(1, "Bypass\nByp", 0, 1, 0, true);
    // Digits, '.', '-', '+', ':', '|', backspace and the two control characters listed are
    // accepted; every other character from 1 to 255 is refused.
    const std::string accepted = "0123456789.-+:|\b\x1c\x1d";
    for (int c = 1; c < 256; ++c)
        EXPECT_EQ(accepted.find(static_cast<char>(c)) != std::string::npos, control.IsValidCharacter(static_cast<char>(c)))
            << c;

    // Names are length-prefixed texts.
    char name[40];
    // A name holds a long form and a short form split at the newline; with room the long form is
    // given.
    control.GetName(name, 31, 0);
    EXPECT_EQ("Bypass", std::string(name + 1, static_cast<unsigned char>(name[0])));
    // With a limit of 4 "Bypass" does not fit, so the form after the newline is used.
    control.GetName(name, 4, 0);
    EXPECT_EQ("Byp", std::string(name + 1, static_cast<unsigned char>(name[0])));
}

TEST(PluginControl_OnOff, TextsAndValues)
{
    const CPluginControl_OnOff bypass(kBypassID, "Bypass\nByp", 0, true);
    // Initial value 0 is off, the long INT32_MIN.
    EXPECT_EQ(INT32_MIN, bypass.GetValue());
    EXPECT_EQ(2, bypass.GetNumSteps());
    struct TextCase
    {
        const char* text;
        int32_t value;
    };
    // Only "on" in any letter case is on; every other text, empty text and null are off.
    for (const TextCase& c : {TextCase{"on", INT32_MAX}, TextCase{"ON", INT32_MAX}, TextCase{"On", INT32_MAX},
                              TextCase{"off", INT32_MIN}, TextCase{"yes", INT32_MIN}, TextCase{"o", INT32_MIN},
                              TextCase{"onn", INT32_MIN}, TextCase{"", INT32_MIN}, TextCase{nullptr, INT32_MIN}})
        EXPECT_EQ(c.value, bypass.TextToValue(c.text)) << (c.text ? c.text : "(null)");

    struct ValueCase
    {
        int32_t maxLength, value;
        const char* text;
    };
    // A limit of 1 gives "1" or "0"; wider limits give "On" or "Off", cut to fit; any long of 0 or
    // more is on, -1 is off.
    for (const ValueCase& c : {ValueCase{1, INT32_MAX, "1"}, ValueCase{1, INT32_MIN, "0"}, ValueCase{0, INT32_MAX, ""},
                               ValueCase{3, INT32_MAX, "On"}, ValueCase{3, 0, "On"}, ValueCase{3, -1, "Off"},
                               ValueCase{2, INT32_MIN, "Of"}, ValueCase{31, INT32_MIN, "Off"}})
        EXPECT_EQ(c.text, ValueText(bypass, c.maxLength, c.value)) << c.maxLength << " " << c.value;

    // On top of the numeric characters, 'n', 'O' and 'o' are accepted.
    const std::string accepted = "nOo0123456789.-+:|\b\x1c\x1d";
    for (int c = 1; c < 256; ++c)
        EXPECT_EQ(accepted.find(static_cast<char>(c)) != std::string::npos, bypass.IsValidCharacter(static_cast<char>(c)))
            << c;
}

TEST(PluginControl_OnOff, OwnTextsAreCopiedAndCutToTheirBuffers)
{
    const CPluginControl_OnOff custom(1, "Mode", 1, false, "Active", "Idle");
    // An initial value of 1 is on, INT32_MAX.
    EXPECT_EQ(INT32_MAX, custom.GetValue());
    // With its own texts the control matches the on text in any letter case, and "on" no longer
    // counts.
    EXPECT_EQ(INT32_MAX, custom.TextToValue("aCTIVE"));
    EXPECT_EQ(INT32_MIN, custom.TextToValue("on"));
    EXPECT_EQ("Idle", ValueText(custom, 10, INT32_MIN));

    // Both texts or neither: one missing text gives the standard pair.
    const CPluginControl_OnOff halfGiven(1, "Mode", 0, false, "Active", nullptr);
    EXPECT_EQ("On", ValueText(halfGiven, 10, INT32_MAX));

    const std::string longOn(400, 'N');
    const std::string longOff(400, 'F');
    const CPluginControl_OnOff cut(1, "Mode", 0, false, longOn.c_str(), longOff.c_str());
    // Long texts are cut, the on text to 254 characters and the off text to 255, even with a limit
    // of 400.
    EXPECT_EQ(std::string(254, 'N'), ValueText(cut, 400, INT32_MAX));
    EXPECT_EQ(std::string(255, 'F'), ValueText(cut, 400, INT32_MIN));
}

// Counts the controls alive, to see that the list owns them.
class CCountedControl : public CPluginControl_Discrete
{
public:
    // Adds its ID to the test's vector when destroyed, so the vector must outlive the control.
    CCountedControl(uint32_t id, std::vector<uint32_t>& deleted_) : CPluginControl_Discrete(id, "c", 0, 1, 0, true), deleted(deleted_) {}
    ~CCountedControl() override { deleted.push_back(GetID()); }

private:
    std::vector<uint32_t>& deleted;
};

// Returns the code of a CDAEError thrown by the call, or 0 when none is thrown; other exceptions
// pass through.
int32_t CodeOf(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const CDAEError& e)
    {
        return e.code;
    }
    return 0;
}

TEST(PluginControlList, IndexesOutsideOneToCountAreRefused)
{
    std::vector<uint32_t> deleted;
    {
        CPluginControlList list;
        EXPECT_EQ(0, list.GetControlCount());
        EXPECT_FALSE(list.IsValidControlIndex(1));
        for (uint32_t id : {1u, 2u, 3u})
            list.AddControl(new CCountedControl(id, deleted));
        // A null control is refused with -7053 and not counted.
        EXPECT_EQ(-7053, CodeOf([&] { list.AddControl(nullptr); }));
        ASSERT_EQ(3, list.GetControlCount());

        for (int32_t index : {INT32_MIN, -1, 0, 4, 5, INT32_MAX})
        {
            EXPECT_FALSE(list.IsValidControlIndex(index)) << index;
            // Indexes run from 1 to the count; 0, negatives and anything past 3 throw -7300 from
            // both the check and the getter.
            EXPECT_EQ(-7300, CodeOf([&] { list.CheckControlIndex(index); })) << index;
            EXPECT_EQ(-7300, CodeOf([&] { list.GetControl(index); })) << index;
        }
        for (int32_t index : {1, 2, 3})
        {
            EXPECT_TRUE(list.IsValidControlIndex(index));
            // For a valid index the check returns the control count, 3.
            EXPECT_EQ(3, list.CheckControlIndex(index));
            EXPECT_EQ(static_cast<uint32_t>(index), list.GetControl(index)->GetID());
        }
        EXPECT_TRUE(deleted.empty());
    }
    // Destroying the list deletes its controls in the order they were added.
    EXPECT_EQ((std::vector<uint32_t>{1, 2, 3}), deleted);

    deleted.clear();
    CPluginControlList list;
    list.AddControl(new CCountedControl(7, deleted));
    // DeleteControls deletes the controls at once and leaves the list empty.
    list.DeleteControls();
    EXPECT_EQ((std::vector<uint32_t>{7}), deleted);
    EXPECT_EQ(0, list.GetControlCount());
}

}  // namespace
