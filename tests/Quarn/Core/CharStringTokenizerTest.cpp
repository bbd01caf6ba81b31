/*
 * Checks a tokenizer that splits a character string at one separator character. First and Next
 * walk the fields forwards, Last and Previous walk them backwards, and IsEnd turns true once a
 * walk has left the fields. Each case gives the forward field list for one text. The same test
 * checks that list forwards and its reverse backwards. Empty fields next to separators are kept,
 * so n separators give n+1 fields, but an empty source gives no fields at all.
 */
#include "Quarn/Core/CharStringTokenizer.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using Quarn::Core::CCharString;
using Quarn::Core::CCharStringTokenizer;

namespace {

// Collects every field with the First, IsEnd, Next walk, turning each field into a std::string as
// it is reached.
std::vector<std::string> Forwards(const char* text, char separator)
{
    CCharString source(text);
    CCharStringTokenizer tokenizer(source, separator);
    std::vector<std::string> fields;
    for (tokenizer.First(); !tokenizer.IsEnd(); tokenizer.Next())
        fields.push_back(tokenizer.GetField().GetCString());
    return fields;
}

// The mirror walk from the last field, so "a,,b," yields "", "b", "", "a".
std::vector<std::string> Backwards(const char* text, char separator)
{
    CCharString source(text);
    CCharStringTokenizer tokenizer(source, separator);
    std::vector<std::string> fields;
    for (tokenizer.Last(); !tokenizer.IsEnd(); tokenizer.Previous())
        fields.push_back(tokenizer.GetField().GetCString());
    return fields;
}

struct Case
{
    const char* text;
    // The fields expected in forward order.
    std::vector<std::string> forwards;
};

class TokenizerTest : public ::testing::TestWithParam<Case>
{};

TEST_P(TokenizerTest, FieldsInBothDirections)
{
    const Case& c = GetParam();
    EXPECT_EQ(c.forwards, Forwards(c.text, ','));
    // The backward walk must give exactly the forward fields reversed, so {"a","","b",""} is
    // expected as {"","b","","a"}.
    std::vector<std::string> backwards(c.forwards.rbegin(), c.forwards.rend());
    EXPECT_EQ(backwards, Backwards(c.text, ','));
}

// "one two,three" shows that a blank is an ordinary character when the separator is a comma.
INSTANTIATE_TEST_SUITE_P(Sources, TokenizerTest,
                         ::testing::Values(Case{"a,,b,", {"a", "", "b", ""}}, Case{"", {}}, Case{",", {"", ""}},
                                           Case{"abc", {"abc"}}, Case{",a", {"", "a"}}, Case{"a,b,c", {"a", "b", "c"}},
                                           Case{",,", {"", "", ""}}, Case{"one two,three", {"one two", "three"}}));

// An empty source has no fields, so both First and Last land at the end at once, and the field
// read there is empty.
TEST(Tokenizer, EmptySourceIsAtItsEndRightAfterFirst)
{
    CCharString source;
    CCharStringTokenizer tokenizer(source, ';');
    tokenizer.First();
    EXPECT_TRUE(tokenizer.IsEnd());
    tokenizer.Last();
    EXPECT_TRUE(tokenizer.IsEnd());
    EXPECT_STREQ("", tokenizer.GetField().GetCString());
}

// After Next reaches "b", Previous returns to "a" instead of repeating "b", so a change of
// direction still moves one field.
TEST(Tokenizer, ChangeOfDirectionMovesToTheNeighbour)
{
    CCharString source("a,b,c");
    CCharStringTokenizer tokenizer(source, ',');
    tokenizer.First();
    tokenizer.Next();
    EXPECT_STREQ("b", tokenizer.GetField().GetCString());
    tokenizer.Previous();
    EXPECT_STREQ("a", tokenizer.GetField().GetCString());
    tokenizer.Next();
    EXPECT_STREQ("b", tokenizer.GetField().GetCString());
    tokenizer.Next();
    EXPECT_STREQ("c", tokenizer.GetField().GetCString());
    tokenizer.Next();
    EXPECT_TRUE(tokenizer.IsEnd());
}

// Stepping before the first field leaves the walk at its end, where neither Next nor Previous
// leaves it. Only First brings it back to "x".
TEST(Tokenizer, EndStaysUntilRepositioned)
{
    CCharString source("x;y");
    CCharStringTokenizer tokenizer(source, ';');
    tokenizer.Last();
    EXPECT_STREQ("y", tokenizer.GetField().GetCString());
    tokenizer.Previous();
    tokenizer.Previous();
    EXPECT_TRUE(tokenizer.IsEnd());
    tokenizer.Next();
    EXPECT_TRUE(tokenizer.IsEnd());
    tokenizer.Previous();
    EXPECT_TRUE(tokenizer.IsEnd());
    tokenizer.First();
    EXPECT_FALSE(tokenizer.IsEnd());
    EXPECT_STREQ("x", tokenizer.GetField().GetCString());
}

// Two blanks give an empty field between the words, so runs of separators are not merged.
// GetCString is read on the tokenizer itself.
TEST(Tokenizer, SplitsWordsAtBlanks)
{
    CCharString source("Low  Gain");
    CCharStringTokenizer tokenizer(source, ' ');
    std::vector<std::string> words;
    for (tokenizer.First(); !tokenizer.IsEnd(); tokenizer.Next())
        words.push_back(tokenizer.GetCString());
    EXPECT_EQ((std::vector<std::string>{"Low", "", "Gain"}), words);
}

}  // namespace
