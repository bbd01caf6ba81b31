/*
 * Checks CNamedAttributes as a name-to-text store and through its static readers, which parse a
 * stored text as an integer, float, colour or path, or return a caller's default. It also checks
 * variable substitution between delimiter characters, both in one text and across every value of
 * another set, with an optional CBudget that limits how much new text may be built. Each test
 * builds its own sets, so no state is shared and the tests need no order.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <memory>
#include <string>

#include "Quarn/Containers/NamedAttributes.h"

namespace {

using Quarn::Containers::CNamedAttributes;
using Quarn::Core::CCharString;

struct CRgb
{
    CRgb(unsigned char r, unsigned char g, unsigned char b) : r(r), g(g), b(b) {}
    bool operator==(const CRgb& o) const { return r == o.r && g == o.g && b == o.b; }
    unsigned char r, g, b;
};

// A null value is stored as an empty text and still counts, while a null name is ignored by
// SetValue, GetValue and Remove alike, so the count stays at 1 throughout.
TEST(NamedAttributesReaders, NullValuesAreEmptyAndNullNamesAreIgnored)
{
    CNamedAttributes attributes;
    attributes.SetValue("a", nullptr);
    attributes.SetValue(nullptr, "x");
    EXPECT_STREQ("", attributes.GetValue("a"));
    EXPECT_EQ(nullptr, attributes.GetValue("b"));
    EXPECT_EQ(nullptr, attributes.GetValue(nullptr));
    EXPECT_EQ(1, attributes.GetCount());
    attributes.Remove(nullptr);
    attributes.Remove("absent");
    EXPECT_EQ(1, attributes.GetCount());
}

TEST(NamedAttributesReaders, IntegersFloatsAndTexts)
{
    CNamedAttributes a;
    a.SetValue("px", "12px");
    a.SetValue("lead", "px12");
    a.SetValue("space", " 7");
    a.SetValue("neg", "-3");
    a.SetValue("half", "0.5");
    a.SetValue("dot", ".5x");
    a.SetValue("abc", "abc");
    a.SetValue("flag", "True");
    // Only a leading number is read: "12px" gives 12 and " 7" skips the space, but "px12" has no
    // leading digits and gives the default 99.
    EXPECT_EQ(12, CNamedAttributes::GetInt(a, "px", 99));
    EXPECT_EQ(99, CNamedAttributes::GetInt(a, "lead", 99));
    EXPECT_EQ(7, CNamedAttributes::GetInt(a, "space", 99));
    EXPECT_EQ(-3, CNamedAttributes::GetInt(a, "neg", 99));
    EXPECT_EQ(99, CNamedAttributes::GetInt(a, "missing", 99));
    EXPECT_FLOAT_EQ(0.5f, CNamedAttributes::GetFloat(a, "half", 9));
    // ".5x" has no digit before the point and still reads as 0.5, while "abc" falls back to the
    // default.
    EXPECT_FLOAT_EQ(0.5f, CNamedAttributes::GetFloat(a, "dot", 9));
    EXPECT_FLOAT_EQ(9.f, CNamedAttributes::GetFloat(a, "abc", 9));
    // HasValue compares case-sensitively, so "True" does not match "true"; a missing name never
    // matches.
    EXPECT_FALSE(CNamedAttributes::HasValue(a, "flag", "true"));
    EXPECT_FALSE(CNamedAttributes::HasValue(a, "missing", "true"));
    EXPECT_TRUE(CNamedAttributes::HasValue(a, "flag", "True"));
}

TEST(NamedAttributesReaders, FloatsUseAFullStopWhateverTheProcessLocale)
{
    // A locale whose decimal separator is a comma, where the machine has one.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    const bool switched = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr ||
                          std::setlocale(LC_NUMERIC, "fr_FR.UTF-8") != nullptr;
    CNamedAttributes a;
    a.SetValue("x", "2.5");
    EXPECT_FLOAT_EQ(2.5f, CNamedAttributes::GetFloat(a, "x", 0));
    // The locale is restored before any check can stop the test, so later tests in the process
    // read under the original locale.
    std::setlocale(LC_ALL, saved.c_str());
    if (!switched)
        GTEST_LOG_(INFO) << "no comma locale installed; read in the current locale only";
}

TEST(NamedAttributesReaders, Colours)
{
    CNamedAttributes a;
    a.SetValue("orange", "#FF8000");
    a.SetValue("short", "#fff");
    a.SetValue("bare", "FF8000");
    a.SetValue("wide", "#1FF8000");
    a.SetValue("nothing", "#xyz");
    a.SetValue("huge", "#FFFFFFFFFFFF");
    const CRgb grey(1, 2, 3);
    EXPECT_EQ(CRgb(255, 128, 0), CNamedAttributes::GetColor(a, "orange", grey));
    // The digits are read as one hex number packed as red, green, blue: "#fff" is 0x000FFF, so red
    // 0, green 0x0F = 15, blue 0xFF = 255.
    EXPECT_EQ(CRgb(0, 15, 255), CNamedAttributes::GetColor(a, "short", grey));
    // Without the leading '#', the text is not a colour and the default comes back.
    EXPECT_EQ(grey, CNamedAttributes::GetColor(a, "bare", grey));
    // "#1FF8000" keeps its low six digits FF8000, giving 255, 128, 0; "#xyz" has no hex digits and
    // reads as black rather than as the default.
    EXPECT_EQ(CRgb(255, 128, 0), CNamedAttributes::GetColor(a, "wide", grey));
    EXPECT_EQ(CRgb(0, 0, 0), CNamedAttributes::GetColor(a, "nothing", grey));
    EXPECT_EQ(CRgb(255, 255, 255), CNamedAttributes::GetColor(a, "huge", grey));
    EXPECT_EQ(grey, CNamedAttributes::GetColor(a, "missing", grey));
}

TEST(NamedAttributesReaders, PathsAreJoinedAndNormalised)
{
    CNamedAttributes a;
    a.SetValue("image", "images/knob.png");
    a.SetValue("double", "images//knob.png");
    struct Case
    {
        const char* name;
        const char* base;
        const char* expected;
    } cases[] = {
        {"image", "/skins/blue/", "/skins/blue/images/knob.png"},
        {"image", "/skins/blue", "/skins/blue/images/knob.png"},
        {"double", "/skins/blue/", "/skins/blue/images/knob.png"},
        {"image", "", "images/knob.png"},
    };
    for (const Case& c : cases)
    {
        // GetPath returns a new[] buffer the caller owns, hence unique_ptr<char[]>; it joins base
        // and value with exactly one slash, whether or not the base ends in one, collapses "//",
        // and with an empty base returns the value alone.
        std::unique_ptr<char[]> path(CNamedAttributes::GetPath(a, c.name, c.base));
        ASSERT_NE(nullptr, path) << c.name;
        EXPECT_STREQ(c.expected, path.get()) << c.name << " in " << c.base;
    }
    EXPECT_EQ(nullptr, CNamedAttributes::GetPath(a, "missing", "/skins/"));
}

TEST(NamedAttributesSubstitution, DelimitedNamesAreReplaced)
{
    CNamedAttributes variables;
    variables.SetValue("NAME", "x");
    variables.SetValue("N", "2");
    variables.SetValue("A", "a");
    variables.SetValue("LOOP", "$NAME$");
    struct Case
    {
        const char* text;
        const char* expected;
        bool changed;
    } cases[] = {
        {"$NAME$_$N$", "x_2", true},
        {"$$NAME$", "$x", true},
        {"$UNKNOWN$", "$UNKNOWN$", false},
        {"a$NAME", "a$NAME", false},
        {"$NAME$$N$", "x2", true},
        {"$A$B$", "aB$", true},
        {"no delimiter", "no delimiter", false},
        {"$LOOP$", "$NAME$", true},
        {"[$N$]", "[2]", true},
        {"", "", false},
    };
    for (const Case& c : cases)
    {
        CCharString text(c.text);
        EXPECT_EQ(c.changed, CNamedAttributes::SubstituteVariables(variables, text, '$')) << c.text;
        EXPECT_STREQ(c.expected, text.GetCString()) << c.text;
    }
}

TEST(NamedAttributesSubstitution, EveryValueButNoName)
{
    CNamedAttributes variables;
    variables.SetValue("N", "2");
    CNamedAttributes target;
    // The name "$N$" is looked up as written, which shows that names are not substituted, only
    // values.
    target.SetValue("$N$", "knob_$N$");
    target.SetValue("other", "plain");
    EXPECT_TRUE(CNamedAttributes::SubstituteVariablesIn(variables, target, '$'));
    EXPECT_STREQ("knob_2", target.GetValue("$N$"));
    EXPECT_STREQ("plain", target.GetValue("other"));
    // A second pass finds nothing left to replace and reports false.
    EXPECT_FALSE(CNamedAttributes::SubstituteVariablesIn(variables, target, '$'));
}

TEST(NamedAttributesSubstitution, TheNewTextIsTakenFromTheBudgetBeforeItIsBuilt)
{
    CNamedAttributes variables;
    variables.SetValue("N", "2");
    variables.SetValue("LONG", "0123456789");
    // "[2]" is three bytes; unchanged text takes nothing.
    Quarn::Core::CBudget budget(3);
    Quarn::Core::CCharString text("[$N$]");
    EXPECT_TRUE(CNamedAttributes::SubstituteVariables(variables, text, '$', &budget));
    EXPECT_STREQ("[2]", text.GetCString());
    // The budget is charged the length of the new text, "[2]" = 3 bytes; "$UNKNOWN$" changes
    // nothing, so it costs nothing and does not exhaust the budget.
    EXPECT_EQ(3u, budget.GetUsed());
    text = "$UNKNOWN$";
    EXPECT_FALSE(CNamedAttributes::SubstituteVariables(variables, text, '$', &budget));
    EXPECT_FALSE(budget.IsExhausted());

    // Past it the text stays as written, and the budget stays spent.
    budget.Reset(12);
    text = "$LONG$$LONG$";
    // Two replacements would build 20 bytes against a budget of 12, so the text stays as written
    // and the budget is marked exhausted.
    EXPECT_FALSE(CNamedAttributes::SubstituteVariables(variables, text, '$', &budget));
    EXPECT_STREQ("$LONG$$LONG$", text.GetCString());
    EXPECT_TRUE(budget.IsExhausted());
    text = "$N$";
    // Exhaustion sticks until Reset, so even the 1-byte "$N$" is refused.
    EXPECT_FALSE(CNamedAttributes::SubstituteVariables(variables, text, '$', &budget));
    EXPECT_STREQ("$N$", text.GetCString());

    CNamedAttributes target;
    target.SetValue("a", "$LONG$");
    target.SetValue("b", "$LONG$");
    budget.Reset(15);
    EXPECT_TRUE(CNamedAttributes::SubstituteVariablesIn(variables, target, '$', &budget));
    EXPECT_TRUE(budget.IsExhausted());
    // With 15 bytes, only one of the two 10-byte values fits, yet the call still reports a change.
    // The sum check accepts either value, since the code fixes no order in which values are
    // visited.
    EXPECT_EQ(1, int(std::string(target.GetValue("a")) == "0123456789") +
                     int(std::string(target.GetValue("b")) == "0123456789"));
}

TEST(NamedAttributesCopies, CopyFromOverwritesAndKeeps)
{
    CNamedAttributes a;
    a.SetValue("x", "1");
    a.SetValue("y", "2");
    CNamedAttributes b;
    b.SetValue("y", "3");
    b.SetValue("z", "4");
    // CopyFrom overwrites names both sets share ("y" becomes 3), keeps names only in the target
    // ("x") and adds the rest ("z").
    a.CopyFrom(b);
    EXPECT_STREQ("1", a.GetValue("x"));
    EXPECT_STREQ("3", a.GetValue("y"));
    EXPECT_STREQ("4", a.GetValue("z"));
    const Quarn::Containers::IConstNamedAttributes& view = b;
    CNamedAttributes c(view);
    EXPECT_EQ(2, c.GetCount());
    // Copying a set into itself leaves its three entries unchanged.
    a.CopyFrom(a);
    EXPECT_EQ(3, a.GetCount());
}

}  // namespace
