/*
 * Tests CParamValueToText, which prints a float through a printf-style number format. It can round
 * to significant digits and add an SI prefix, and it substitutes the number for each {value} in a
 * content template. Parameterised suites cover plain formats, rounding, prefixes, signless zero
 * and refused formats, all using the template "{value}". Other tests check output bounds, locale
 * independence, brace escaping and the length cap. They also cover change events, skin format
 * parsing with its warnings, and Clone.
 */
#include "Quarn/DataModel/ParamValueToText.h"

#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "DataModelTestHelpers.h"
#include "Quarn/CoreUtilities/MemMessageLog.h"

using Quarn::DataModel::Objects::CParamValueToText;
using Quarn::DataModel::Objects::IParamValueToText;
using QuarnTest::EventCounter;
using QuarnTest::TextOf;

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// One row gives the number format, whether to add an SI prefix, the significant digits, the input
// value and the exact text expected.
struct NumberCase
{
    const char* format;
    bool suffix;
    int digits;
    float value;
    const char* expected;
};

// Lets gtest name a failing row readably instead of dumping its bytes.
void PrintTo(const NumberCase& c, std::ostream* os)
{
    *os << "format " << c.format << " suffix " << c.suffix << " digits " << c.digits << " value " << c.value;
}

class NumberRules : public ::testing::TestWithParam<NumberCase>
{};

TEST_P(NumberRules, PrintsValueIntoDefaultTemplate)
{
    const NumberCase& c = GetParam();
    // With "{value}" as the whole template, the output is the formatted number alone.
    CParamValueToText conversion(c.format, c.suffix, "{value}");
    conversion.SetSignificantDigits(c.digits);
    EXPECT_EQ(c.expected, TextOf(conversion, c.value));
}

// A format with no conversion, such as "dB", prints as literal text, and an empty format prints
// nothing. "%%" yields one percent sign.
INSTANTIATE_TEST_SUITE_P(
    Format, NumberRules,
    ::testing::Values(NumberCase{"%.2f", false, -1, 12.5f, "12.50"}, NumberCase{"%+.1f", false, -1, 3.0f, "+3.0"},
                      NumberCase{"%.0f", false, -1, 2.7f, "3"}, NumberCase{"%lf", false, -1, 0.25f, "0.250000"},
                      NumberCase{"%5.1f%%", false, -1, 1.0f, "  1.0%"}, NumberCase{"dB", false, -1, 1.0f, "dB"},
                      NumberCase{"", false, -1, 1.0f, ""}));

// At 2 digits, 123.45 becomes 120. At 3 digits, 9.996 rounds to 10, and %g drops the trailing
// zeros. Zero, negative or oversized digit counts leave the value alone, and NaN and infinities
// pass through unchanged.
INSTANTIATE_TEST_SUITE_P(
    SignificantDigits, NumberRules,
    ::testing::Values(NumberCase{"%g", false, 2, 123.45f, "120"}, NumberCase{"%g", false, 2, -123.45f, "-120"},
                      NumberCase{"%g", false, 2, 0.0f, "0"}, NumberCase{"%g", false, 3, 0.012345f, "0.012"},
                      NumberCase{"%g", false, 3, 9.996f, "10"}, NumberCase{"%g", false, 0, 123.45f, "123.45"},
                      NumberCase{"%g", false, -5, 123.45f, "123.45"},
                      // More digits than any number holds leave the value alone.
                      NumberCase{"%g", false, 1000, 123.45f, "123.45"},
                      NumberCase{"%g", false, 2147483647, 1e-30f, "1e-30"}, NumberCase{"%g", false, 3, kNaN, "nan"},
                      NumberCase{"%g", false, 3, kInf, "inf"}, NumberCase{"%g", false, 3, -kInf, "-inf"}));

// 1500 prints as 1.50 with k, and 2.5e6, 2.5e9 and 2.5e12 take M, G and T. The rows expect
// negative values, 999, 0.5 and 0.005 to print without a prefix. In the last row, 1549 rounds to
// 1500 at two digits and then scales to 1.5k.
INSTANTIATE_TEST_SUITE_P(
    SIPrefix, NumberRules,
    ::testing::Values(NumberCase{"%.2f", true, -1, 1500.0f, "1.50k"}, NumberCase{"%.2f", true, -1, 0.0005f, "0.50m"},
                      NumberCase{"%.2f", true, -1, 5e-7f, "0.50\xB5"}, NumberCase{"%.2f", true, -1, 5e-10f, "0.50n"},
                      NumberCase{"%.2f", true, -1, 0.5f, "0.50"}, NumberCase{"%.2f", true, -1, 0.005f, "0.00"},
                      NumberCase{"%.2f", true, -1, -1500.0f, "-1500.00"}, NumberCase{"%.2f", true, -1, 0.0f, "0.00"},
                      NumberCase{"%.2f", true, -1, 999.0f, "999.00"}, NumberCase{"%.1f", true, -1, 2.5e6f, "2.5M"},
                      NumberCase{"%.1f", true, -1, 2.5e9f, "2.5G"}, NumberCase{"%.1f", true, -1, 2.5e12f, "2.5T"},
                      NumberCase{"%.2f", true, -1, kNaN, "nan"}, NumberCase{"%.2f", true, -1, kInf, "inf"},
                      NumberCase{"%.2f", false, -1, 1500.0f, "1500.00"},
                      // Rounding happens before scaling.
                      NumberCase{"%g", true, 2, 1549.0f, "1.5k"}));

// A number that prints as zero reads as zero, never "-0": -0 itself, small negative values
// rounded away, and negative values rounded to zero digits.
INSTANTIATE_TEST_SUITE_P(
    ZeroWithoutSign, NumberRules,
    ::testing::Values(NumberCase{"%.0f", false, -1, -0.0f, "0"}, NumberCase{"%.1f", false, -1, -0.0f, "0.0"},
                      NumberCase{"%f", false, -1, -0.0f, "0.000000"}, NumberCase{"%+.0f", false, -1, -0.0f, "+0"},
                      NumberCase{"%+.1f", false, -1, -0.04f, "+0.0"}, NumberCase{"%.1f", false, -1, -0.04f, "0.0"},
                      NumberCase{"%5.1f%%", false, -1, -0.01f, "  0.0%"}, NumberCase{"%e", false, -1, -0.0f, "0.000000e+00"},
                      NumberCase{"%g", false, 2, -0.0f, "0"}, NumberCase{"%.2f", true, -1, -0.001f, "0.00"},
                      // Negative numbers that show a digit keep their sign.
                      NumberCase{"%.1f", false, -1, -0.06f, "-0.1"}, NumberCase{"%.0f", false, -1, -1.0f, "-1"},
                      NumberCase{"%g", false, -1, -1e-30f, "-1e-30"}, NumberCase{"%.0f", false, -1, -kInf, "-inf"}));

// Formats that could read arguments that are not there, or anything but one double, print
// the number with the fallback format instead.
INSTANTIATE_TEST_SUITE_P(
    UnsafeFormats, NumberRules,
    ::testing::Values(NumberCase{"%f %f", false, -1, 1.0f, "1.00"}, NumberCase{"%s", false, -1, 1.0f, "1.00"},
                      NumberCase{"%n", false, -1, 1.0f, "1.00"}, NumberCase{"%d", false, -1, 1.0f, "1.00"},
                      NumberCase{"%x", false, -1, 1.0f, "1.00"}, NumberCase{"%*f", false, -1, 1.0f, "1.00"},
                      NumberCase{"%.*f", false, -1, 1.0f, "1.00"}, NumberCase{"%Lf", false, -1, 1.0f, "1.00"},
                      NumberCase{"%hf", false, -1, 1.0f, "1.00"}, NumberCase{"%1$f", false, -1, 1.0f, "1.00"},
                      NumberCase{"abc%", false, -1, 1.0f, "1.00"}, NumberCase{"%.1f%s", false, -1, 1.0f, "1.00"},
                      NumberCase{"%600f", false, -1, 1.0f, "1.00"},
                      NumberCase{"%.99999999999f", false, -1, 1.0f, "1.00"}));

// Accepts text with at most one conversion, the flags shown, and width and precision up to 511
// each. Plain text, "%%" and null are also accepted. It rejects width 512, two conversions, %p and
// a lone trailing "%".
TEST(ParamValueToTextFormat, IsSafeNumberFormat)
{
    EXPECT_TRUE(CParamValueToText::IsSafeNumberFormat("%.2f"));
    EXPECT_TRUE(CParamValueToText::IsSafeNumberFormat("%-+ #0'12.3e dB %%"));
    EXPECT_TRUE(CParamValueToText::IsSafeNumberFormat("no number"));
    EXPECT_TRUE(CParamValueToText::IsSafeNumberFormat(nullptr));
    EXPECT_TRUE(CParamValueToText::IsSafeNumberFormat("%511.511f"));
    EXPECT_FALSE(CParamValueToText::IsSafeNumberFormat("%512f"));
    EXPECT_FALSE(CParamValueToText::IsSafeNumberFormat("%.2f%.2f"));
    EXPECT_FALSE(CParamValueToText::IsSafeNumberFormat("%p"));
    EXPECT_FALSE(CParamValueToText::IsSafeNumberFormat("%"));
}

TEST(ParamValueToTextFormat, OutputIsBoundedByTheNumberBuffer)
{
    // Width 511 plus the two brackets gives 513 characters.
    CParamValueToText wide("%511.2f", false, "[{value}]");
    EXPECT_EQ(size_t(511 + 2), TextOf(wide, 1.0f).size());

    // FLT_MAX with 511 decimals cannot fit, so the number is cut to kNumberBufferSize minus the
    // terminator. Its first 40 characters are the integer digits and the point.
    CParamValueToText precise("%.511f", false, "{value}");
    const std::string text = TextOf(precise, FLT_MAX);
    EXPECT_EQ(size_t(CParamValueToText::kNumberBufferSize - 1), text.size());
    EXPECT_EQ("340282346638528859811704183484516925440.", text.substr(0, 40));

    CParamValueToText huge("%.2f", true, "{value}");
    huge.SetSignificantDigits(9);
    // Rounding FLT_MAX up would leave the float range: the value stays as it is.
    EXPECT_EQ("340282346638528859811704183484516925440.00", TextOf(huge, FLT_MAX));
    EXPECT_EQ("-340282346638528859811704183484516925440.00", TextOf(huge, -FLT_MAX));
}

TEST(ParamValueToTextFormat, NumbersHaveAFullStopWhateverTheProcessLocale)
{
    // A locale whose decimal separator is a comma, where the machine has one.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    // Tries two common comma-decimal locales and skips the test when neither exists.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr && std::setlocale(LC_NUMERIC, "fr_FR.UTF-8") == nullptr)
        GTEST_SKIP() << "no comma locale installed";
    CParamValueToText conversion("%.2f", false, "{value} dB");
    const std::string text = TextOf(conversion, 12.5f);
    // The thread's own formatting is the locale's again afterwards.
    char own[16];
    std::snprintf(own, sizeof own, "%.1f", 2.5);
    // The locale is restored before the checks, so later tests get it back whatever these find.
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ("12.50 dB", text);
    EXPECT_STREQ("2,5", own);
}

// Each row is a template and its expected text for the value 1 printed with "%.0f".
struct TemplateCase
{
    const char* content;
    const char* expected;
};

void PrintTo(const TemplateCase& c, std::ostream* os)
{
    *os << "content " << c.content;
}

class TemplateExpansion : public ::testing::TestWithParam<TemplateCase>
{};

TEST_P(TemplateExpansion, ExpandsValueOnly)
{
    CParamValueToText conversion("%.0f", false, GetParam().content);
    EXPECT_EQ(GetParam().expected, TextOf(conversion, 1.0f));
}

// "{{" yields a literal "{", and only the exact, case-sensitive "{value}" is replaced. For
// example, "{{{value}" becomes "{" then "1". Unknown or unclosed braces stay as written, and per
// these rows so does "{a{value}".
INSTANTIATE_TEST_SUITE_P(Templates, TemplateExpansion,
                         ::testing::Values(TemplateCase{"{value}", "1"}, TemplateCase{"a{{b{value}", "a{b1"},
                                           TemplateCase{"x{value", "x{value"}, TemplateCase{"{foo}", "{foo}"},
                                           TemplateCase{"no braces", "no braces"}, TemplateCase{"", ""},
                                           TemplateCase{"{value} dB", "1 dB"}, TemplateCase{"}{value}{", "}1{"},
                                           TemplateCase{"{a{value}", "{a{value}"},
                                           TemplateCase{"{{value}}", "{value}}"}, TemplateCase{"{{{value}", "{1"},
                                           TemplateCase{"{value}{value}", "11"}, TemplateCase{"{unit}", "{unit}"},
                                           TemplateCase{"{VALUE}", "{VALUE}"}, TemplateCase{"{value }", "{value }"}));

TEST(ParamValueToTextTemplate, LongTemplateExpandsWhole)
{
    std::string content;
    // Each "{value};" becomes "1.000;", six characters, so 20000 of them give 120000 characters.
    for (int i = 0; i < 20000; ++i)
        content += "{value};";
    CParamValueToText conversion("%.3f", false, content.c_str());
    const std::string text = TextOf(conversion, 1.0f);
    EXPECT_EQ(size_t(20000 * 6), text.size());
    EXPECT_EQ("1.000;1.000;", text.substr(0, 12));
}

// A content as long as an attribute may be, every placeholder printing the widest number: the
// text stops growing at the longest text, not at seventy times the content.
TEST(ParamValueToTextTemplate, TheExpansionStopsAtTheLongestText)
{
    std::string content;
    // Appends whole placeholders while they fit in kMaxTextLength. Each seven-character
    // placeholder prints 511 characters.
    while (content.size() + 7 <= size_t(CParamValueToText::kMaxTextLength))
        content += "{value}";
    CParamValueToText conversion("%511.0f", false, content.c_str());
    const std::string text = TextOf(conversion, 1.0f);
    // The two bounds show that the expansion stops after the number that crosses kMaxTextLength,
    // overshooting by less than one number buffer.
    EXPECT_GE(text.size(), size_t(CParamValueToText::kMaxTextLength));
    EXPECT_LT(text.size(), size_t(CParamValueToText::kMaxTextLength + CParamValueToText::kNumberBufferSize));
    EXPECT_EQ(std::string(510, ' ') + "1", text.substr(0, 511));
}

TEST(ParamValueToTextTemplate, NullTextsReadAsEmpty)
{
    // A null format and a null content read as empty. With an empty format, the number prints as
    // nothing, so even "{value}" gives empty text.
    CParamValueToText conversion(nullptr, false, nullptr);
    EXPECT_EQ("", TextOf(conversion, 1.0f));
    EXPECT_STREQ("", conversion.GetContent());
    conversion.SetContent("{value}");
    EXPECT_EQ("", TextOf(conversion, 1.0f));
}

TEST(ParamValueToTextEvents, SettersFireOnlyOnChange)
{
    CParamValueToText conversion("%.2f", false, "{value}");
    EventCounter changes(conversion.GetChangedEvent());

    // Setting each property to the value it already holds fires no change event.
    conversion.SetContent("{value}");
    conversion.SetValueFormat("%.2f");
    conversion.SetValueSuffix(false);
    conversion.SetSignificantDigits(-1);
    EXPECT_EQ(0, changes.count);

    conversion.SetContent("{value} Hz");
    EXPECT_EQ(1, changes.count);
    conversion.SetValueFormat("%.1f");
    EXPECT_EQ(2, changes.count);
    conversion.SetValueSuffix(true);
    EXPECT_EQ(3, changes.count);
    conversion.SetSignificantDigits(3);
    EXPECT_EQ(4, changes.count);
    // A null text compares as the empty text.
    conversion.SetContent("");
    EXPECT_EQ(5, changes.count);
    conversion.SetContent(nullptr);
    EXPECT_EQ(5, changes.count);
}

TEST(ParamValueToTextSkin, ValueFormatIsTheMiddleOfTheNumberFormat)
{
    CParamValueToText conversion("%.2f", false, "{value}");
    Quarn::CoreUtilities::CMemMessageLog log;
    // The skin gives only the part between "%" and "f", so ".1" becomes "%.1f".
    EXPECT_TRUE(conversion.SetSkinValueFormat(".1", "skin.xml", &log));
    EXPECT_STREQ("%.1f", conversion.GetValueFormat());
    EXPECT_TRUE(conversion.SetSkinValueFormat("+.1", "skin.xml", &log));
    EXPECT_EQ("+2.5", TextOf(conversion, 2.5f));
    EXPECT_TRUE(conversion.SetSkinValueFormat("- 08.3", "skin.xml", &log));
    EXPECT_STREQ("%- 08.3f", conversion.GetValueFormat());
    EXPECT_EQ(0, log.GetMessagesCount());

    // Anything else keeps the format and warns with the skin file's path.
    const char* refused[] = {"", nullptr, ".1e", "s", "%.1"};
    // Each refused part returns false, keeps the format, fires nothing and logs one warning, so
    // there are five warnings in all. Message 0 comes from "" and message 2 from ".1e".
    for (const char* part : refused)
    {
        EventCounter changes(conversion.GetChangedEvent());
        EXPECT_FALSE(conversion.SetSkinValueFormat(part, "/skins/eq.xml", &log));
        EXPECT_STREQ("%- 08.3f", conversion.GetValueFormat());
        EXPECT_EQ(0, changes.count);
    }
    ASSERT_EQ(5, log.GetMessagesCount(Quarn::Core::IMessageLog::eWarning));
    EXPECT_STREQ("/skins/eq.xml, '' : Invalid value format. Using default.", log.GetMessageText(0));
    EXPECT_STREQ("/skins/eq.xml, '.1e' : Invalid value format. Using default.", log.GetMessageText(2));
    // With no log to write to, an invalid part is still refused.
    EXPECT_FALSE(conversion.SetSkinValueFormat("x", "skin.xml", nullptr));
}

TEST(ParamValueToTextClone, CopiesSettingsButNotListeners)
{
    CParamValueToText conversion("%.1f", true, "<{value}>");
    conversion.SetSignificantDigits(2);
    std::unique_ptr<IParamValueToText> clone(conversion.Clone());
    // At two digits, 1549 rounds to 1500 and then prints as 1.5k with "%.1f", inside the cloned
    // angle brackets.
    EXPECT_EQ("<1.5k>", TextOf(*clone, 1549.0f));

    auto* typed = dynamic_cast<CParamValueToText*>(clone.get());
    ASSERT_NE(nullptr, typed);
    // The clone has its own change event, and editing it neither notifies the original nor changes
    // its content.
    EventCounter original(conversion.GetChangedEvent());
    typed->SetContent("other");
    EXPECT_EQ(0, original.count);
    EXPECT_STREQ("<{value}>", conversion.GetContent());
}

}  // namespace
