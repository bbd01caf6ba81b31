/*
 * Checks how an enumeration conversion turns a float into one of a semicolon-separated list of
 * texts, numbered from a first value. The value is rounded by adding 0.5 and truncating. Anything
 * outside the list gives "Out Of Bounds", including NaN, infinities and huge values. Parameterized
 * cases cover empty entries, empty and single-entry lists, negative first values and the ends of
 * the int range. Two plain tests cover replacing the list and cloning.
 */
#include "Quarn/DataModel/EnumToText.h"

#include <climits>
#include <limits>
#include <memory>

#include <gtest/gtest.h>

#include "DataModelTestHelpers.h"

using Quarn::DataModel::Objects::CEnumToText;
using Quarn::DataModel::Objects::IParamValueToText;
using QuarnTest::TextOf;

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

struct EnumCase
{
    const char* list;
    int firstValue;
    float value;
    const char* expected;
};

// Lets gtest print a failing case by its fields instead of raw bytes.
void PrintTo(const EnumCase& c, std::ostream* os)
{
    *os << "list '" << c.list << "' first " << c.firstValue << " value " << c.value;
}

class EnumTexts : public ::testing::TestWithParam<EnumCase>
{};

TEST_P(EnumTexts, ReadsTheTextOfTheRoundedValue)
{
    const EnumCase& c = GetParam();
    CEnumToText conversion(c.list, c.firstValue);
    // TextOf frees the text and turns a null result into a marker string, so the comparison is
    // between std::string values.
    EXPECT_EQ(c.expected, TextOf(conversion, c.value));
}

// With first value 0, 1.49 + 0.5 = 1.99 truncates to index 1, On, while 1.5 + 0.5 = 2 is one past
// the two entries.
INSTANTIATE_TEST_SUITE_P(
    OffOn, EnumTexts,
    ::testing::Values(EnumCase{"Off;On", 0, 0.0f, "Off"}, EnumCase{"Off;On", 0, 0.6f, "On"},
                      EnumCase{"Off;On", 0, 1.0f, "On"}, EnumCase{"Off;On", 0, 1.49f, "On"},
                      EnumCase{"Off;On", 0, 1.5f, "Out Of Bounds"},
                      // -0.1 truncates toward zero to 0.
                      EnumCase{"Off;On", 0, -0.6f, "Off"}, EnumCase{"Off;On", 0, -1.6f, "Out Of Bounds"},
                      EnumCase{"Off;On", 0, kNaN, "Out Of Bounds"}, EnumCase{"Off;On", 0, kInf, "Out Of Bounds"},
                      EnumCase{"Off;On", 0, -kInf, "Out Of Bounds"}, EnumCase{"Off;On", 0, 1e30f, "Out Of Bounds"},
                      EnumCase{"Off;On", 0, -1e30f, "Out Of Bounds"}));

INSTANTIATE_TEST_SUITE_P(
    Lists, EnumTexts,
    ::testing::Values(EnumCase{"a;b;c", 1, 1.0f, "a"}, EnumCase{"a;b;c", 1, 3.0f, "c"},
                      EnumCase{"a;b;c", 1, 0.0f, "Out Of Bounds"},
                      // value + 0.5 truncates toward zero, also below zero.
                      EnumCase{"a;b;c", -2, -2.0f, "b"}, EnumCase{"a;b;c", -2, -3.0f, "a"},
                      EnumCase{"a;;b", 0, 1.0f, ""}, EnumCase{"a;;b", 0, 2.0f, "b"}, EnumCase{";a;", 0, 0.0f, ""},
                      EnumCase{";a;", 0, 1.0f, "a"}, EnumCase{";a;", 0, 2.0f, ""},
                      EnumCase{";a;", 0, 3.0f, "Out Of Bounds"}, EnumCase{"", 0, 0.0f, "Out Of Bounds"},
                      EnumCase{"", 0, -1.0f, "Out Of Bounds"}, EnumCase{"single", 0, 0.0f, "single"},
                      // Index arithmetic never overflows, whatever the first value.
                      EnumCase{"a;b", INT_MIN, 0.0f, "Out Of Bounds"}, EnumCase{"a;b", INT_MAX, 2147483648.0f, "b"}));

TEST(EnumToText, SetTextsReplacesTheList)
{
    CEnumToText conversion("Off;On", 0);
    EXPECT_EQ(2, conversion.GetTextsCount());
    // SetTexts replaces both the list and the first value, so 7 is index 2, "z", and 0 now lies
    // below the range.
    conversion.SetTexts("x;y;z", 5);
    EXPECT_EQ(3, conversion.GetTextsCount());
    EXPECT_EQ(5, conversion.GetFirstValue());
    EXPECT_EQ("z", TextOf(conversion, 7.0f));
    EXPECT_EQ("Out Of Bounds", TextOf(conversion, 0.0f));
    // A null list leaves no texts, and GetText then gives null for index 0.
    conversion.SetTexts(nullptr, 0);
    EXPECT_EQ(0, conversion.GetTextsCount());
    EXPECT_EQ("Out Of Bounds", TextOf(conversion, 0.0f));
    EXPECT_EQ(nullptr, conversion.GetText(0));
}

TEST(EnumToText, CloneIsIndependent)
{
    CEnumToText conversion("Shelf;Cut", 0);
    std::unique_ptr<IParamValueToText> clone(conversion.Clone());
    // The clone keeps the old list, so the two answer differently for 1.
    conversion.SetTexts("normal;diff", 0);
    EXPECT_EQ("Cut", TextOf(*clone, 1.0f));
    EXPECT_EQ("diff", TextOf(conversion, 1.0f));
}

}  // namespace
