/*
 * Tests ShortenText, which fits a text to a maximum length by removing spaces from the right, then
 * running per-word passes (punctuation before vowels, then doubled letters and lowercase letters),
 * and cutting the text only when nothing removable is left. Each word pass edits a word in place
 * and returns the excess still to remove, so the next word or pass carries on with the remainder.
 * SplitWords supplies the words, and BuildProductNames joins a product's full name with its 16-
 * and 8-character forms on separate lines.
 */
#include <gtest/gtest.h>

#include "Quarn/DataModel/ProductInfo.h"
#include "QuarnExt/RTASPlugin/ProductNames.h"
#include "QuarnExt/RTASPlugin/ShortenText.h"

using Quarn::Core::CCharString;
using namespace QuarnExt::RTASPlugin;

namespace {

struct ShortenCase
{
    const char* text;
    int maxLength;
    const char* expected;
};

}  // namespace

TEST(ShortenText, FitsTextsInTheFixedOrderOfPasses)
{
    // Worked example: "Parametric Equalizer" to 12 loses its space and is left with 19 characters,
    // an excess of 7; the vowel pass covers that by taking three vowels from Parametric and four
    // from Equalizer, whose capital E stays. Likewise "a b c d" to 5 has an excess of 2, so the
    // spaces before d and c go first, giving "a bcd".
    const ShortenCase cases[] = {
        {"DV Trilune 3 (Stereo)", 31, "DV Trilune 3 (Stereo)"},  // fits: unchanged
        {"Bypass", 6, "Bypass"},                                  // exactly the length
        {"Bypass Mode", 10, "BypassMode"},
        {"Hello  World", 10, "HelloWorld"},
        {"a b c d", 5, "a bcd"},  // the rightmost spaces go first
        {"Parametric Equalizer", 12, "ParmtrcEqlzr"},
        {"DV Trilune 3 (Stereo)", 16, "DVTrilune3(Ster)"},
        {"DV Trilune 3 (Stereo)", 8, "DVTn3(S)"},
        {"DV Trilune 3 (Mono)", 16, "DVTrilune3(Mono)"},
        {"DV Trilune 3 (Mono)", 8, "DVTn3(M)"},
        {"ABCDEF123", 4, "ABCD"},        // nothing removable: cut
        {"a-b.c", 3, "abc"},              // punctuation before vowels
        {"Ab-(x)", 5, "Ab(x)"},           // parentheses stay
        {"Baaallooon X", 6, "BallnX"},    // vowels from the end of the word
        {"Grr Bzz", 5, "GrrBz"},          // doubled letters, the last word first
        {"I a", 2, "Ia"},                 // one-letter words keep their vowel
        {"Aa Bb", 2, "AB"},               // the lowercase pass, words from the last
        {"Gain", 0, ""},                  // cut to nothing
        {"", 3, ""},
        {"\xB5sec", 3, "\xB5sc"},         // bytes above 127 stay
    };
    for (const ShortenCase& c : cases)
        EXPECT_STREQ(c.expected, ShortenText(c.text, c.maxLength).GetCString()) << c.text << " to " << c.maxLength;
}

TEST(ShortenText, WordPassesStopWhenTheExcessIsUsedUp)
{
    struct PassCase
    {
        // Shared signature of the word passes: the word is edited in place, and the return is e
        // minus the characters the pass took.
        int (*pass)(CCharString&, int);
        const char* word;
        int e;
        const char* expected;
        int left;
    };
    // "lll" shows that a pass stops once the excess is used up: with 1 it removes one l, with 2 it
    // removes two, and both return 0. "(a)" returns its full 3 because parentheses are never
    // taken. "Trln" with 5 loses r, l and n, keeps its first letter, and returns 2.
    const PassCase cases[] = {
        {RemovePunctuation, "a.b,c", 1, "a.bc", 0},
        {RemovePunctuation, "(a)", 3, "(a)", 3},
        {RemoveVowels, "a", 1, "a", 1},
        {RemoveVowels, "Audio", 5, "Ad", 2},  // uppercase vowels stay
        {RemoveDoubledLetters, "lll", 2, "l", 0},
        {RemoveDoubledLetters, "lll", 1, "ll", 0},
        {RemoveLowercase, "Trln", 5, "T", 2},  // inner positions, then the last; the first stays
        {RemoveLowercase, "x", 1, "x", 1},
        {RemoveLowercase, "(S1r)", 3, "(S1)", 2},
    };
    for (const PassCase& c : cases)
    {
        CCharString word(c.word);
        EXPECT_EQ(c.left, c.pass(word, c.e)) << c.word;
        EXPECT_STREQ(c.expected, word.GetCString()) << c.word;
    }
}

TEST(ShortenText, SplitsOnSingleSpacesWithoutEmptyWords)
{
    std::vector<CCharString> words;
    // Leading, trailing and doubled spaces produce no empty words.
    SplitWords("  one two  three ", words);
    ASSERT_EQ(3u, words.size());
    EXPECT_STREQ("one", words[0].GetCString());
    EXPECT_STREQ("two", words[1].GetCString());
    EXPECT_STREQ("three", words[2].GetCString());
}

TEST(ProductNames, BuildsTheThreeWidthsOfEachBuild)
{
    const struct
    {
        const char* name;
        const char* expected;
    } cases[] = {
        {"Druvan's Trilune 3 (Stereo)", "Druvan's Trilune 3 S\nDVTrilune3(Ster)\nDVTn3(S)"},
        {"Druvan's Trilune 3 (Mono)", "Druvan's Trilune 3 M\nDVTrilune3(Mono)\nDVTn3(M)"},
        {"Trilune RTAS (Dual)", "Trilune RTAS Dual\nTrilune  (Dual)\nTrln(Dl)"},
        {"Plain", "Plain\nPlain\nPlain"},
    };
    // A name that already fits every width, like "Plain", is repeated unchanged on all three
    // lines.
    for (const auto& c : cases)
    {
        Quarn::DataModel::Objects::CProductInfo product(c.name, "3.52", "", "");
        EXPECT_STREQ(c.expected, BuildProductNames(product).GetCString()) << c.name;
    }
    EXPECT_STREQ("DVTn3(S)", BuildShortName("Druvan's Trilune 3 (Stereo)", 8).GetCString());
}
