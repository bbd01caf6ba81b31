/*
 * Tests the formula parser by building a CFormulaSyntaxTree from a text and then only querying it:
 * whether it succeeded, its syntax and lexical error counts, its messages, and its root.
 * Parameterised suites cover well-formed trees (compared as strings made by Dump), rejected
 * syntax, stray characters that are skipped, and formulas at and past the length limit. Plain
 * tests cover null nodes, null input, string escapes, the token-name table, and deep nesting. The
 * long-input cases also check that the report stays at most 21 messages, however many errors the
 * text raises.
 */
#include "Quarn/SkinEngine/Formula/FormulaSyntaxTree.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace Quarn::SkinEngine {
namespace {

// Writes a tree as TYPE:text for leaves and (TYPE:text child ...) for inner nodes.
std::string Dump(const CFormulaSyntaxNode& node)
{
    // A null node prints as "null", so a missing child shows up in the compared string rather than
    // being skipped.
    if (node.IsNull())
        return "null";
    // The type name is looked up by the enum's numeric value, so kFormulaTokenNames must follow
    // EFormulaToken's order. For example, the root of "f(true)" is IDENT with text "f", printed
    // "IDENT:f" before its children are added.
    std::string result = std::string(kFormulaTokenNames[static_cast<int>(node.GetType())]) + ":" + node.GetText();
    if (node.GetChildCount() == 0)
        return result;
    // Inner nodes get parentheses and each child is dumped recursively after one space. For
    // example, "1+2" gives "(PLUS:+ INTEGER:1 INTEGER:2)".
    result = "(" + result;
    for (int i = 0; i < node.GetChildCount(); ++i)
        result += " " + Dump(node.GetChild(i));
    return result + ")";
}

// One parse case: the formula text and the Dump string its tree must produce.
struct TreeCase
{
    const char* text;
    const char* tree;
};

class FormulaParsesTo : public testing::TestWithParam<TreeCase>
{};

TEST_P(FormulaParsesTo, ExpectedTree)
{
    CFormulaSyntaxTree tree(GetParam().text);
    // ASSERT stops the test on a failed parse, so a failed parse is reported once and not also as
    // a tree mismatch.
    ASSERT_TRUE(tree.Succeeded()) << GetParam().text;
    EXPECT_EQ(0, tree.GetSyntaxErrorCount());
    EXPECT_EQ(GetParam().tree, Dump(tree.GetRoot())) << GetParam().text;
}

// A bare identifier used as a value becomes a PARAM node whose text is "PARAM", with the IDENT
// under it. In a call, the IDENT holds its arguments directly, and "f()" is a bare IDENT:f. A
// parenthesised expression such as "(false)" adds no node of its own.
INSTANTIATE_TEST_SUITE_P(
    Trees, FormulaParsesTo,
    testing::Values(
        // Literals keep their text as written.
        TreeCase{"42", "INTEGER:42"}, TreeCase{"0.5", "FLOAT:0.5"}, TreeCase{".5", "FLOAT:.5"},
        TreeCase{"true", "BOOLEAN:true"}, TreeCase{"false", "BOOLEAN:false"}, TreeCase{"'a b'", "STRING:'a b'"},
        TreeCase{"'it\\'s \\u00e9\\n'", "STRING:'it\\'s \\u00e9\\n'"},
        TreeCase{"#2011-01-01#", "DATETIME:#2011-01-01#"}, TreeCase{"'caf\xE9\x7F'", "STRING:'caf\xE9\x7F'"},
        TreeCase{"#1 Jan\t2011#", "DATETIME:#1 Jan\t2011#"}, TreeCase{"f(true)", "(IDENT:f BOOLEAN:true)"},
        TreeCase{"(false)", "BOOLEAN:false"},
        TreeCase{"not(a)or(b)", "(OR:or (NOT:not (PARAM:PARAM IDENT:a)) (PARAM:PARAM IDENT:b))"},
        TreeCase{"$", "(PARAM:PARAM IDENT:$)"}, TreeCase{"or.x", "(PARAM:PARAM IDENT:or.x)"},
        // Identifiers: dots, dollars and underscores; keywords only when the word ends there.
        TreeCase{"a.b", "(PARAM:PARAM IDENT:a.b)"}, TreeCase{"$gain", "(PARAM:PARAM IDENT:$gain)"},
        TreeCase{"_x1", "(PARAM:PARAM IDENT:_x1)"}, TreeCase{"x.", "(PARAM:PARAM IDENT:x.)"},
        TreeCase{"order", "(PARAM:PARAM IDENT:order)"}, TreeCase{"notes", "(PARAM:PARAM IDENT:notes)"},
        TreeCase{"true2", "(PARAM:PARAM IDENT:true2)"}, TreeCase{"false.x", "(PARAM:PARAM IDENT:false.x)"},
        TreeCase{"TRUE", "(PARAM:PARAM IDENT:TRUE)"}, TreeCase{"andy", "(PARAM:PARAM IDENT:andy)"},
        TreeCase{"a or b", "(OR:or (PARAM:PARAM IDENT:a) (PARAM:PARAM IDENT:b))"},
        TreeCase{"a||b", "(OR:|| (PARAM:PARAM IDENT:a) (PARAM:PARAM IDENT:b))"},
        TreeCase{"a and(b)", "(AND:and (PARAM:PARAM IDENT:a) (PARAM:PARAM IDENT:b))"},
        TreeCase{"a&&b", "(AND:&& (PARAM:PARAM IDENT:a) (PARAM:PARAM IDENT:b))"},
        TreeCase{"1or-2", "(OR:or INTEGER:1 (NEGATE:NEGATE INTEGER:2))"},
        // Both spellings of equality and inequality give the same tree.
        TreeCase{"a=b", "(EQUALS:= (PARAM:PARAM IDENT:a) (PARAM:PARAM IDENT:b))"},
        TreeCase{"a==b", "(EQUALS:== (PARAM:PARAM IDENT:a) (PARAM:PARAM IDENT:b))"},
        TreeCase{"a<>b", "(NOTEQUALS:<> (PARAM:PARAM IDENT:a) (PARAM:PARAM IDENT:b))"},
        TreeCase{"a!=b", "(NOTEQUALS:!= (PARAM:PARAM IDENT:a) (PARAM:PARAM IDENT:b))"},
        TreeCase{"1<2", "(LTH:< INTEGER:1 INTEGER:2)"}, TreeCase{"1<=2", "(LTEQ:<= INTEGER:1 INTEGER:2)"},
        TreeCase{"1>2", "(GT:> INTEGER:1 INTEGER:2)"}, TreeCase{"1>=2", "(GTEQ:>= INTEGER:1 INTEGER:2)"},
        TreeCase{"7 % 2", "(MOD:% INTEGER:7 INTEGER:2)"},
        // Prefixes bind tighter than every binary operator, power included.
        TreeCase{"-2^2", "(POW:^ (NEGATE:NEGATE INTEGER:2) INTEGER:2)"},
        TreeCase{"2^-1", "(POW:^ INTEGER:2 (NEGATE:NEGATE INTEGER:1))"},
        TreeCase{"-(-1)", "(NEGATE:NEGATE (NEGATE:NEGATE INTEGER:1))"},
        TreeCase{"not(not a)", "(NOT:not (NOT:not (PARAM:PARAM IDENT:a)))"},
        TreeCase{"not a == b", "(EQUALS:== (NOT:not (PARAM:PARAM IDENT:a)) (PARAM:PARAM IDENT:b))"},
        TreeCase{"!a", "(NOT:! (PARAM:PARAM IDENT:a))"}, TreeCase{"not(a)", "(NOT:not (PARAM:PARAM IDENT:a))"},
        // Every binary level is left-associative.
        TreeCase{"2^3^2", "(POW:^ (POW:^ INTEGER:2 INTEGER:3) INTEGER:2)"},
        TreeCase{"a-b-c", "(MINUS:- (MINUS:- (PARAM:PARAM IDENT:a) (PARAM:PARAM IDENT:b)) (PARAM:PARAM IDENT:c))"},
        TreeCase{"8/4/2", "(DIV:/ (DIV:/ INTEGER:8 INTEGER:4) INTEGER:2)"},
        // Precedence, loosest first.
        TreeCase{"1+2*3", "(PLUS:+ INTEGER:1 (MULT:* INTEGER:2 INTEGER:3))"},
        TreeCase{"(1+2)*3", "(MULT:* (PLUS:+ INTEGER:1 INTEGER:2) INTEGER:3)"},
        TreeCase{"a or b and c", "(OR:or (PARAM:PARAM IDENT:a) (AND:and (PARAM:PARAM IDENT:b) (PARAM:PARAM IDENT:c)))"},
        TreeCase{"1 < 2 == 3 > 4", "(EQUALS:== (LTH:< INTEGER:1 INTEGER:2) (GT:> INTEGER:3 INTEGER:4))"},
        TreeCase{"1+2<3*4", "(LTH:< (PLUS:+ INTEGER:1 INTEGER:2) (MULT:* INTEGER:3 INTEGER:4))"},
        TreeCase{"2*3^2", "(MULT:* INTEGER:2 (POW:^ INTEGER:3 INTEGER:2))"},
        TreeCase{"x > 0.5 and not bypass",
                 "(AND:and (GT:> (PARAM:PARAM IDENT:x) FLOAT:0.5) (NOT:not (PARAM:PARAM IDENT:bypass)))"},
        // Calls: the name node holds the arguments in written order.
        TreeCase{"f()", "IDENT:f"},
        TreeCase{"f(a, b, c)", "(IDENT:f (PARAM:PARAM IDENT:a) (PARAM:PARAM IDENT:b) (PARAM:PARAM IDENT:c))"},
        TreeCase{"min(gain, 0) - 6", "(MINUS:- (IDENT:min (PARAM:PARAM IDENT:gain) INTEGER:0) INTEGER:6)"},
        TreeCase{"sin(-x)", "(IDENT:sin (NEGATE:NEGATE (PARAM:PARAM IDENT:x)))"},
        // Whitespace of every kind is skipped.
        TreeCase{" \t1\r\n+\f2 ", "(PLUS:+ INTEGER:1 INTEGER:2)"}));

class FormulaIsRejected : public testing::TestWithParam<const char*>
{};

// A rejection must show on all three signals together: Succeeded is false, the syntax error count
// is positive, and at least one message exists.
TEST_P(FormulaIsRejected, SyntaxError)
{
    CFormulaSyntaxTree tree(GetParam());
    EXPECT_FALSE(tree.Succeeded()) << GetParam();
    EXPECT_GT(tree.GetSyntaxErrorCount(), 0) << GetParam();
    EXPECT_FALSE(tree.GetMessages().empty());
}

// Empty and whitespace-only texts are rejected. "1e3" has no exponent form, and keywords are
// lowercase only, so "a AND b" fails. A prefix may not follow a bare prefix ("--1", "!!a", "not
// -a"), although "-(-1)" parses.
INSTANTIATE_TEST_SUITE_P(Errors, FormulaIsRejected,
                         testing::Values("1x", "1e3", "a AND b", "a===b", "--1", "!!a", "-!a", "not -a", "f(a)(b)",
                                         "()", "a b", "(1", "", "   ", "1 +", "f(1,)", "f(,1)", "a not", "1.", "?",
                                         "or", "1 2", ")", "a(", "f(a b)"));

TEST(FormulaSyntaxTree, NodesAnswerOutOfRangeQuestionsWithNull)
{
    // A call with one argument has exactly one child, so indexes 1 and -1 are both out of range.
    CFormulaSyntaxTree tree("f(1)");
    ASSERT_TRUE(tree.Succeeded());
    const CFormulaSyntaxNode root = tree.GetRoot();
    EXPECT_EQ(EFormulaToken::IDENT, root.GetType());
    EXPECT_TRUE(root.GetChild(1).IsNull());
    EXPECT_TRUE(root.GetChild(-1).IsNull());
    // A default-constructed node answers every query with empty values instead of failing.
    const CFormulaSyntaxNode none;
    EXPECT_EQ(EFormulaToken::INVALID, none.GetType());
    EXPECT_STREQ("", none.GetText());
    EXPECT_EQ(0, none.GetChildCount());
    EXPECT_TRUE(none.GetChild(0).IsNull());
}

TEST(FormulaSyntaxTree, NullTextIsAFailedParse)
{
    // Null text counts as a failed parse and leaves a null root.
    CFormulaSyntaxTree tree(nullptr);
    EXPECT_FALSE(tree.Succeeded());
    EXPECT_TRUE(tree.GetRoot().IsNull());
}

struct LexicalCase
{
    const char* text;
    const char* tree;
};

class LexicalErrorIsSkipped : public testing::TestWithParam<LexicalCase>
{};

// A character that starts no token is reported and skipped; the tokens around it still parse.
TEST_P(LexicalErrorIsSkipped, ParsesTheRest)
{
    // Both checks hold at once: the lexer counts an error, yet parsing of the remaining tokens
    // still succeeds.
    CFormulaSyntaxTree tree(GetParam().text);
    EXPECT_GT(tree.GetLexicalErrorCount(), 0) << GetParam().text;
    ASSERT_TRUE(tree.Succeeded()) << GetParam().text;
    EXPECT_EQ(GetParam().tree, Dump(tree.GetRoot()));
}

// The vertical tab is not skipped as whitespace here, unlike \t, \r, \n and \f in the whitespace
// case above. A byte outside quotes that starts no token is skipped the same way.
INSTANTIATE_TEST_SUITE_P(Lexical, LexicalErrorIsSkipped,
                         testing::Values(LexicalCase{"1 + 2 ?", "(PLUS:+ INTEGER:1 INTEGER:2)"},
                                         LexicalCase{"1\v+ 2", "(PLUS:+ INTEGER:1 INTEGER:2)"},
                                         LexicalCase{"1 + \xE9 2", "(PLUS:+ INTEGER:1 INTEGER:2)"},
                                         LexicalCase{"1 + 2 @", "(PLUS:+ INTEGER:1 INTEGER:2)"}));

TEST(FormulaSyntaxTree, LexicalErrorReportNamesTheFormula)
{
    CFormulaSyntaxTree tree("1 + 2 ?");
    ASSERT_FALSE(tree.GetMessages().empty());
    // The first message quotes the formula itself, so a report can be traced to its text.
    EXPECT_NE(std::string::npos, tree.GetMessages()[0].find("1 + 2 ?"));
}

// Incomplete tokens: lone operator characters, numbers without digits after the point,
// unterminated strings and dates, bad escapes, control characters inside quotes.
TEST(FormulaSyntaxTree, IncompleteTokensAreLexicalErrors)
{
    // Only the lexical count is checked; whether each of these texts also parses is left open.
    for (const char* text :
         {"a | b", "a & b", "1.", "x + 1.", "'abc", "#2011-01-01", "'\\x'", "'\\u12G4'", "'a\tb'", "'a\nb'"})
    {
        CFormulaSyntaxTree tree(text);
        EXPECT_GT(tree.GetLexicalErrorCount(), 0) << text;
    }
}

TEST(FormulaSyntaxTree, ValidEscapesAreNotErrors)
{
    CFormulaSyntaxTree tree("'\\u00aF \\\\ \\r \\t'");
    EXPECT_EQ(0, tree.GetLexicalErrorCount());
    EXPECT_TRUE(tree.Succeeded());
}

TEST(FormulaSyntaxTree, TokenNamesFollowTheTokenNumbers)
{
    // The fixed indexes 0, 30, 31 and 33 pin the table's layout, so inserting a token in the enum
    // or the table without the other fails here.
    EXPECT_STREQ("<invalid>", kFormulaTokenNames[0]);
    EXPECT_STREQ("PARAM", kFormulaTokenNames[static_cast<int>(EFormulaToken::PARAM)]);
    EXPECT_STREQ("IDENT", kFormulaTokenNames[static_cast<int>(EFormulaToken::IDENT)]);
    EXPECT_STREQ("WS", kFormulaTokenNames[30]);
    EXPECT_STREQ("T__31", kFormulaTokenNames[31]);
    EXPECT_STREQ("T__33", kFormulaTokenNames[33]);
}

// Error recovery raises about one error per token; a long garbage text must still end quickly
// and keep the report short.
TEST(FormulaSyntaxTree, LongGarbageEndsWithAShortReport)
{
    // Each unit is repeated while one more copy still fits, so the text stays within
    // kMaxFormulaLength and reaches the parser rather than being refused for length. For example,
    // "1 " repeats at two characters a copy.
    for (const std::string unit : {")", "1 ", "-(", ",", "\x01"})
    {
        std::string text;
        while (text.size() + unit.size() <= kMaxFormulaLength)
            text += unit;
        CFormulaSyntaxTree tree(text.c_str());
        EXPECT_FALSE(tree.Succeeded()) << unit;
        EXPECT_LE(tree.GetMessages().size(), 21u) << unit;
    }
}

// Deep nesting must give a syntax error, not exhaust the stack of the recursive-descent parser.
TEST(FormulaSyntaxTree, DeepNestingIsRefused)
{
    // 100000 levels of each opener, closed again; the test only requires failure, whichever limit
    // stops it.
    for (const char* open : {"(", "-(", "f(", "not("})
    {
        std::string text;
        for (int i = 0; i < 100000; ++i)
            text += open;
        text += "1";
        for (int i = 0; i < 100000; ++i)
            text += ")";
        CFormulaSyntaxTree tree(text.c_str());
        EXPECT_FALSE(tree.Succeeded()) << open;
    }
}

TEST(FormulaSyntaxTree, ModerateNestingParses)
{
    std::string text;
    // Thirty nested calls must still parse, so the depth limit lies above this.
    for (int i = 0; i < 30; ++i)
        text += "f(";
    text += "1";
    for (int i = 0; i < 30; ++i)
        text += ")";
    CFormulaSyntaxTree tree(text.c_str());
    EXPECT_TRUE(tree.Succeeded());
}

// Formulas at and past the length limit, of the shapes that cost the recogniser most per
// character: long operator chains parse, deep nesting fails without exhausting the stack, stray
// characters are counted without a report each. Anything longer is refused before the lexer runs.
struct LengthCase
{
    const char* name;
    std::string text;
    bool succeeds;
    int lexicalErrors;
    // lexicalErrors is 0 where the text is refused before the lexer runs.
    const char* firstMessage;  // a part of it; null for no message
};

// Concatenates count copies of unit; zero gives an empty string.
std::string Times(const std::string& unit, size_t count)
{
    std::string text;
    for (size_t i = 0; i < count; ++i)
        text += unit;
    return text;
}

std::vector<LengthCase> LengthCases()
{
    const size_t most = kMaxFormulaLength;
    // "1" plus pairs copies of "+1" and most-1-2*pairs spaces is exactly most characters. For a
    // limit of 4096, pairs is 2047 and one space pads. Adding one more space makes "one past".
    const size_t pairs = (most - 1) / 2;
    // Openers "-(" and "f(" take two characters and their ")" one, so triples levels fit within
    // the limit.
    const size_t triples = (most - 1) / 3;
    return {
        {"terms at the limit", "1" + Times("+1", pairs) + Times(" ", most - 1 - 2 * pairs), true, 0, nullptr},
        {"terms one past", "1" + Times("+1", pairs) + Times(" ", most - 2 * pairs), false, 0,
         "formula longer than 4096 characters"},
        {"stray characters at the limit", "1" + Times("?", most - 1), true, int(most - 1),
         "lexical error at offset 1, near '?'"},
        {"stray characters one past", "1" + Times("?", most), false, 0, "formula longer than 4096 characters"},
        {"parentheses at the limit", Times("(", pairs) + "1" + Times(")", pairs), false, 0, "nested too deeply"},
        {"negated parentheses at the limit", Times("-(", triples) + "1" + Times(")", triples), false, 0,
         "nested too deeply"},
        {"calls at the limit", Times("f(", triples) + "1" + Times(")", triples), false, 0, "syntax error"},
    };
}

class FormulaLength : public testing::TestWithParam<LengthCase>
{};

TEST_P(FormulaLength, IsBoundedWithAShortReport)
{
    const LengthCase& c = GetParam();
    CFormulaSyntaxTree tree(c.text.c_str());
    // The lexical count is compared exactly, so a text refused for length must report none.
    EXPECT_EQ(c.succeeds, tree.Succeeded());
    EXPECT_EQ(c.lexicalErrors, tree.GetLexicalErrorCount());
    EXPECT_LE(tree.GetMessages().size(), 21u);
    // A case without an expected message requires an empty report.
    if (c.firstMessage == nullptr)
    {
        EXPECT_TRUE(tree.GetMessages().empty());
        return;
    }
    ASSERT_FALSE(tree.GetMessages().empty());
    EXPECT_NE(std::string::npos, tree.GetMessages()[0].find(c.firstMessage)) << tree.GetMessages()[0];
    // Reports show the start of the formula only.
    EXPECT_LT(tree.GetMessages()[0].size(), 300u);
}

INSTANTIATE_TEST_SUITE_P(Limit, FormulaLength, testing::ValuesIn(LengthCases()),
                         [](const testing::TestParamInfo<LengthCase>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c != '\0'; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

}  // namespace
}  // namespace Quarn::SkinEngine
