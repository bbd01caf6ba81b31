/*
 * Tests the C-string helpers, which accept a null pointer wherever they take text. Null reads as
 * length 0, a failed search (-1) or nothing parsed (0 consumed, output untouched), while
 * StringsEqual still tells null from an empty string. Searches return an index or -1, and parsers
 * return how many characters they consumed. Wildcard matching is checked through a parameterised
 * table of text, pattern, case sensitivity and terminator.
 */
#include "Quarn/CoreUtilities/StringUtilities.h"

#include <gtest/gtest.h>

using namespace Quarn::CoreUtilities;

namespace {

TEST(StringUtilities, SafeStrlenAndStringsEqual)
{
    EXPECT_EQ(0, SafeStrlen(nullptr));
    EXPECT_EQ(0, SafeStrlen(""));
    EXPECT_EQ(3, SafeStrlen("abc"));
    EXPECT_TRUE(StringsEqual(nullptr, nullptr));
    EXPECT_FALSE(StringsEqual(nullptr, ""));
    EXPECT_FALSE(StringsEqual("", nullptr));
    EXPECT_TRUE(StringsEqual("", ""));
    EXPECT_TRUE(StringsEqual("ab", "ab"));
    EXPECT_FALSE(StringsEqual("ab", "aB"));
}

TEST(StringUtilities, CharacterSearches)
{
    // In "a/b/c" the slashes are at 1 and 3: a start of 0 searches from the end and finds 3, a
    // start of 2 searches back from index 2 and finds 1, and a start of 99 past the end behaves
    // like the end and finds 3.
    EXPECT_EQ(3, ReverseFindChar("a/b/c", '/', 0));
    EXPECT_EQ(1, ReverseFindChar("a/b/c", '/', 2));
    EXPECT_EQ(3, ReverseFindChar("a/b/c", '/', 99));
    EXPECT_EQ(-1, ReverseFindChar("abc", '/', 0));
    EXPECT_EQ(-1, ReverseFindChar(nullptr, '/', 0));
    // Searching from 3, the terminator's index, cannot see the 'c' at 2, while the terminator
    // itself is found at 3 when searched for; a start of 4 beyond the terminator gives -1.
    EXPECT_EQ(-1, FindChar("abc", 'c', 3));
    EXPECT_EQ(2, FindChar("abc", 'c', 2));
    EXPECT_EQ(3, FindChar("abc", '\0', 0));
    EXPECT_EQ(-1, FindChar("abc", 'a', 4));
    EXPECT_EQ(-1, FindChar(nullptr, 'a', 0));
    EXPECT_TRUE(HasWildcard("a*"));
    EXPECT_FALSE(HasWildcard("a"));
    EXPECT_FALSE(HasWildcard(nullptr));
}

TEST(StringUtilities, FindFirstOf)
{
    const char* numberSet = ".+- 0123456789";
    EXPECT_EQ(0, FindFirstOf("12dB", numberSet, 0));
    EXPECT_EQ(2, FindFirstOf("dB", numberSet, 0));
    EXPECT_EQ(-1, FindFirstOf("", numberSet, 0));
    EXPECT_EQ(-1, FindFirstOf(nullptr, numberSet, 0));
    // In "a1b" the first character from the set is the digit at index 1.
    EXPECT_EQ(1, FindFirstOf("a1b", numberSet, 0));
    EXPECT_EQ(-1, FindFirstOf("ab", numberSet, 2));
}

TEST(StringUtilities, NumberParsing)
{
    double d = -1;
    // The parser stops at the first character that cannot continue the number, so "2.5dB" consumes
    // 3 and leaves "dB".
    EXPECT_EQ(3, ParseDouble("2.5dB", d));
    EXPECT_EQ(2.5, d);
    d = -1;
    // A null text consumes nothing and leaves the output at its earlier value of -1.
    EXPECT_EQ(0, ParseDouble(nullptr, d));
    EXPECT_EQ(-1, d);

    int i = -1;
    // Base 16 reads "ff" as 255 over 2 characters; "-42;" consumes the sign and two digits, 3
    // characters, and stops at ';'.
    EXPECT_EQ(2, ParseInt("ff", i, 16));
    EXPECT_EQ(255, i);
    EXPECT_EQ(0, ParseInt("x", i, 10));
    EXPECT_EQ(0, ParseInt(nullptr, i, 10));
    EXPECT_EQ(3, ParseInt("-42;", i, 10));
    EXPECT_EQ(-42, i);
}

// Unlike a null text, a text with no number at its start stores 0 in the output.
TEST(StringUtilities, NumberParsingWithoutANumberStoresZero)
{
    double d = -1;
    EXPECT_EQ(0, ParseDouble("dB", d));
    EXPECT_EQ(0.0, d);
    int i = -1;
    EXPECT_EQ(0, ParseInt("x", i, 10));
    EXPECT_EQ(0, i);
}

TEST(StringUtilities, ParseIntSaturatesOutOfRangeNumbers)
{
    // strtol of a 32-bit long: a number beyond int stops at the nearest limit, never wraps.
    const struct
    {
        // consumed is the expected count of characters read, and value is the int expected after
        // saturation.
        const char* text;
        int consumed;
        int value;
    } cases[] = {
        {"4294967297", 10, 2147483647}, {"2147483648", 10, 2147483647},       {"-2147483649", 11, -2147483647 - 1},
        {"2147483647", 10, 2147483647}, {"-2147483648", 11, -2147483647 - 1},
    };
    // Streaming c.text names the failing case among the table's entries.
    for (const auto& c : cases)
    {
        int value = 0;
        EXPECT_EQ(c.consumed, ParseInt(c.text, value, 10)) << c.text;
        EXPECT_EQ(c.value, value) << c.text;
    }
}

// terminator ends the text early for matching: "foo.bar" with '.' is matched as "foo", so both
// "foo" and "*o" succeed.
struct WildcardCase
{
    const char* text;
    const char* pattern;
    bool caseSensitive;
    char terminator;
    bool expected;
};

class MatchWildcardTest : public ::testing::TestWithParam<WildcardCase>
{};

TEST_P(MatchWildcardTest, Result)
{
    const WildcardCase& c = GetParam();
    EXPECT_EQ(c.expected, MatchWildcard(c.text, c.pattern, c.caseSensitive, c.terminator))
        << "'" << c.text << "' against '" << c.pattern << "'";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MatchWildcardTest,
    ::testing::Values(WildcardCase{"mississippi", "*ss*ippi", true, '\0', true},
                      WildcardCase{"abc", "ab", true, '\0', false}, WildcardCase{"ABC", "abc", false, '\0', true},
                      WildcardCase{"ABC", "abc", true, '\0', false}, WildcardCase{"foo.bar", "foo", true, '.', true},
                      WildcardCase{"", "*", true, '\0', true}, WildcardCase{"*a", "*", true, '\0', false},
                      WildcardCase{"", "", true, '\0', true}, WildcardCase{"a", "", true, '\0', false},
                      WildcardCase{"", "a", true, '\0', false}, WildcardCase{"", "**", true, '\0', true},
                      WildcardCase{"abc", "abc", true, '\0', true}, WildcardCase{"abc", "a*", true, '\0', true},
                      WildcardCase{"abc", "*c", true, '\0', true}, WildcardCase{"abc", "*b*", true, '\0', true},
                      WildcardCase{"abc", "*d*", true, '\0', false}, WildcardCase{"abc", "a*c*", true, '\0', true},
                      WildcardCase{"abcd", "a*c", true, '\0', false},
                      WildcardCase{"Eq.Band1.Gain", "Eq.*.Gain", true, '\0', true},
                      WildcardCase{"Eq.Band1.Freq", "Eq.*.Gain", true, '\0', false},
                      // Matches that a single resume position after the first '*' would miss.
                      WildcardCase{"aaabaaba", "*aab*b*", true, '\0', true},
                      WildcardCase{"xaab", "*aab", true, '\0', true}, WildcardCase{"abab", "*ab*ab", true, '\0', true},
                      WildcardCase{"foo.bar", "*o", true, '.', true}));

// A null text reads as empty, so it matches "*" and a null pattern; a null pattern reads as empty
// and so fails against "a".
TEST(MatchWildcard, NullTextsReadAsEmpty)
{
    EXPECT_TRUE(MatchWildcard(nullptr, "*", true, '\0'));
    EXPECT_TRUE(MatchWildcard(nullptr, nullptr, true, '\0'));
    EXPECT_FALSE(MatchWildcard("a", nullptr, true, '\0'));
}

}  // namespace
