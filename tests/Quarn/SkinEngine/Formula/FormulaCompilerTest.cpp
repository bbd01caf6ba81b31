/*
 * Tests the formula compiler, which turns formula text into Math object trees.
 * CompileFormulaConstant gives a constant and CompileFormulaFunction a curve in one named
 * variable. The parametrized entry points also turn free identifiers into settable params, unknown
 * one-argument calls into curves and two-argument calls into surfaces. Table-driven cases pair a
 * formula with its expected value, using NaN (kNull) for an expected null. Other tests check the
 * shape of the built trees, the depth and length bounds, linear-time failure on nested calls, that
 * text is not kept after the call, and that allocation failure throws rather than giving null.
 */
#include "Quarn/SkinEngine/Formula/FormulaCompiler.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "Quarn/Audio/DSP/AllocationCounter.h"
#include "Quarn/Math/BinaryFunctionComposition.h"
#include "Quarn/Math/BinaryFunctionsCombination.h"
#include "Quarn/Math/Constant.h"
#include "Quarn/Math/ConstantComposition.h"
#include "Quarn/Math/ConstantFunction.h"
#include "Quarn/Math/ConstantsCombination.h"
#include "Quarn/Math/FunctionsCombination.h"
#include "Quarn/Math/FunctionsComposition.h"
#include "Quarn/Math/FunctionsLibrary.h"
#include "Quarn/Math/LibraryFunctions.h"
#include "Quarn/SkinEngine/Formula/FormulaSyntaxTree.h"

namespace Quarn {
namespace SkinEngine {
namespace {

// NaN never compares equal, so the tests detect this marker with std::isnan rather than ==.
const float kNull = std::numeric_limits<float>::quiet_NaN();  // marks "compiles to null"
// Expected for "1/0": division by zero yields positive infinity rather than a compile failure.
const float kInf = std::numeric_limits<float>::infinity();

struct ConstantCase
{
    const char* formula;
    float value;  // kNull: the compile gives null
};

// Googletest finds this overload by argument-dependent lookup and uses it to name a failing case
// by its formula.
void PrintTo(const ConstantCase& c, std::ostream* os)
{
    *os << "«" << c.formula << "»";
}

class CompiledConstant : public testing::TestWithParam<ConstantCase>
{};

TEST_P(CompiledConstant, EvaluatesOrFails)
{
    std::unique_ptr<Math::IConstant> constant(CompileFormulaConstant(GetParam().formula));
    // A NaN expectation means only the null result is checked; there is no value to compare.
    if (std::isnan(GetParam().value))
    {
        EXPECT_EQ(nullptr, constant);
        return;
    }
    ASSERT_NE(nullptr, constant);
    // EXPECT_FLOAT_EQ allows a few ULPs, so decimal literals such as 0.1 or 2*pi match their
    // single-precision result.
    EXPECT_FLOAT_EQ(GetParam().value, constant->GetValue());
}

// Worked readings: "-2^2" is (-2)^2 = 4; "2^3^2" is (2^3)^2 = 64, not 2^9; "10-3-2" is (10-3)-2 =
// 5. Comparisons and logic give 0 or 1, so "0 || 5" is 1. "not 1 == 0" is (not 1) == 0, which is
// 1. "round(-2.5)" rounds away from zero to -3. "min(gain, 0) - 6" is null because a plain
// constant has no named values. "Sin(0)" is null because library names match case exactly.
INSTANTIATE_TEST_SUITE_P(
    Values, CompiledConstant,
    testing::Values(ConstantCase{"2*pi", 6.28318548f}, ConstantCase{"42", 42.0f}, ConstantCase{".5", 0.5f},
                    ConstantCase{"0.1", 0.1f}, ConstantCase{"1/0", kInf},
                    // A prefix applies to the primary expression before the power; powers go left to right.
                    ConstantCase{"-2^2", 4.0f}, ConstantCase{"2^3^2", 64.0f}, ConstantCase{"2^-1", 0.5f},
                    ConstantCase{"8/4/2", 1.0f}, ConstantCase{"10-3-2", 5.0f}, ConstantCase{"1+2*3", 7.0f},
                    ConstantCase{"(1+2)*3", 9.0f},
                    // Truth values are numbers.
                    ConstantCase{"true + true", 2.0f}, ConstantCase{"false", 0.0f}, ConstantCase{"not 0", 1.0f},
                    ConstantCase{"!2", 0.0f}, ConstantCase{"3 > 2 and 1", 1.0f}, ConstantCase{"0 or 0", 0.0f},
                    ConstantCase{"0 || 5", 1.0f}, ConstantCase{"2 && 0", 0.0f}, ConstantCase{"2 = 2", 1.0f},
                    ConstantCase{"2 == 3", 0.0f}, ConstantCase{"2 <> 3", 1.0f}, ConstantCase{"2 != 2", 0.0f},
                    ConstantCase{"1 < 2", 1.0f}, ConstantCase{"2 <= 2", 1.0f}, ConstantCase{"2 > 3", 0.0f},
                    ConstantCase{"2 >= 3", 0.0f}, ConstantCase{"not 1 == 0", 1.0f},
                    // Library calls.
                    ConstantCase{"min(3, 4)", 3.0f}, ConstantCase{"max(3, 4)", 4.0f}, ConstantCase{"sqrt(4)", 2.0f},
                    ConstantCase{"sqrt(-4)", 0.0f}, ConstantCase{"exp(0)", 1.0f}, ConstantCase{"log(1)", 0.0f},
                    ConstantCase{"cosh(0)", 1.0f}, ConstantCase{"sinh(0)", 0.0f}, ConstantCase{"tanh(0)", 0.0f},
                    ConstantCase{"cos(0)", 1.0f}, ConstantCase{"sin(0)", 0.0f}, ConstantCase{"tan(0)", 0.0f},
                    ConstantCase{"floor(1.5)", 1.0f}, ConstantCase{"ceil(1.5)", 2.0f}, ConstantCase{"round(2.5)", 3.0f},
                    ConstantCase{"round(-2.5)", -3.0f}, ConstantCase{"abs(-3)", 3.0f},
                    ConstantCase{"min(gain, 0) - 6", kNull},
                    // A lexical error alone is reported and skipped.
                    ConstantCase{"1 + 2 ?", 3.0f},
                    // What the compiler does not accept.
                    ConstantCase{"7 % 2", kNull}, ConstantCase{"'text'", kNull}, ConstantCase{"#2011-01-01#", kNull},
                    ConstantCase{"min(1, 2, 3)", kNull}, ConstantCase{"sin()", kNull}, ConstantCase{"min(1)", kNull},
                    ConstantCase{"sin(1, 2)", kNull}, ConstantCase{"Sin(0)", kNull}, ConstantCase{"square(2)", kNull},
                    ConstantCase{"average(1, 2)", kNull}, ConstantCase{"todB(1)", kNull},
                    ConstantCase{"x^2 + 1", kNull}, ConstantCase{"PI", kNull}, ConstantCase{"1 + 'a'", kNull},
                    ConstantCase{"sqrt(#1#)", kNull}, ConstantCase{"-(1 % 2)", kNull},
                    // Syntax errors.
                    ConstantCase{"", kNull}, ConstantCase{"1 +", kNull}, ConstantCase{"1.", kNull},
                    ConstantCase{"?", kNull}, ConstantCase{"--1", kNull}, ConstantCase{"1e3", kNull}));

TEST(FormulaCompiler, PiIsTheSinglePrecisionConstant)
{
    // The float's bits are copied with memcpy, so the comparison is exact rather than
    // tolerance-based.
    std::unique_ptr<Math::IConstant> pi(CompileFormulaConstant("pi"));
    ASSERT_NE(nullptr, pi);
    const float value = pi->GetValue();
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    EXPECT_EQ(0x40490FDBu, bits);
}

TEST(FormulaCompiler, NullTextGivesNull)
{
    // Every entry point must return null for null text rather than dereferencing it.
    EXPECT_EQ(nullptr, CompileFormulaConstant(nullptr));
    EXPECT_EQ(nullptr, CompileFormulaFunction(nullptr, "x"));
    EXPECT_EQ(nullptr, CompileFormulaParametrizedConstant(nullptr));
    EXPECT_EQ(nullptr, CompileFormulaParametrizedFunction(nullptr, "x"));
    EXPECT_EQ(nullptr, CompileFormulaParametrizedBinaryFunction(nullptr, "x", "y"));
}

// No constant folding: the tree mirrors the formula.
TEST(FormulaCompiler, TreesMirrorTheFormula)
{
    // "-1" stays a composition, Negate applied to a CConstant holding 1, and is not folded into a
    // constant -1.
    std::unique_ptr<Math::IConstant> negative(CompileFormulaConstant("-1"));
    ASSERT_NE(nullptr, negative);
    ASSERT_STREQ(Math::CConstantComposition::GetClassTypeId(), negative->GetTypeId());
    auto* composition = dynamic_cast<Math::CConstantComposition*>(negative.get());
    EXPECT_STREQ(Math::TFunction<&Math::FunctionsLibrary::Negate>::GetClassTypeId(),
                 composition->GetFunction()->GetTypeId());
    EXPECT_STREQ(Math::CConstant::GetClassTypeId(), composition->GetConstFunction()->GetTypeId());

    // "2*3" becomes a CConstantsCombination that owns its operands (GetOwned is 1), with the first
    // operand 2 and a Product combiner.
    std::unique_ptr<Math::IConstant> product(CompileFormulaConstant("2*3"));
    ASSERT_NE(nullptr, product);
    auto* combination = dynamic_cast<Math::CConstantsCombination*>(product.get());
    ASSERT_NE(nullptr, combination);
    EXPECT_EQ(1, combination->GetOwned());
    EXPECT_FLOAT_EQ(2.0f, combination->GetFunc1()->GetValue());
    EXPECT_STREQ(Math::TBinaryFunction<&Math::FunctionsLibrary::Product>::GetClassTypeId(),
                 combination->GetCombineFunction()->GetTypeId());
    // The library function is a clone, never the shared instance.
    EXPECT_NE(static_cast<const Math::IBinaryFunction*>(
                  Math::TBinaryFunction<&Math::FunctionsLibrary::Product>::GetInstance()),
              combination->GetCombineFunction());

    // In a curve, a call applies the argument first and the library function second.
    std::unique_ptr<Math::IFunction> call(CompileFormulaFunction("sin(x)", "x"));
    // "sin(x)" is a two-step composition: the Identity function yields x, then Sin is applied to
    // it.
    auto* chain = dynamic_cast<Math::CFunctionsComposition*>(call.get());
    ASSERT_NE(nullptr, chain);
    ASSERT_EQ(2, chain->GetCount());
    EXPECT_STREQ(Math::TFunction<&Math::FunctionsLibrary::Identity>::GetClassTypeId(),
                 chain->GetFunction(0)->GetTypeId());
    EXPECT_STREQ(Math::TFunction<&Math::FunctionsLibrary::Sin>::GetClassTypeId(), chain->GetFunction(1)->GetTypeId());

    // A binary operator on curves gives a CFunctionsCombination, and a formula without the
    // variable gives a CConstantFunction.
    std::unique_ptr<Math::IFunction> sum(CompileFormulaFunction("x + 1", "x"));
    EXPECT_NE(nullptr, dynamic_cast<Math::CFunctionsCombination*>(sum.get()));
    std::unique_ptr<Math::IFunction> flat(CompileFormulaFunction("2", "x"));
    EXPECT_NE(nullptr, dynamic_cast<Math::CConstantFunction*>(flat.get()));
}

struct FunctionCase
{
    const char* formula;
    const char* variable;
    float x;
    float value;  // kNull: the compile gives null
};

void PrintTo(const FunctionCase& c, std::ostream* os)
{
    *os << "«" << c.formula << "» of " << (c.variable != nullptr ? c.variable : "(null)") << " at " << c.x;
}

class CompiledFunction : public testing::TestWithParam<FunctionCase>
{};

// Same null-or-value scheme as the constant cases, with the curve evaluated at the case's x.
TEST_P(CompiledFunction, EvaluatesOrFails)
{
    std::unique_ptr<Math::IFunction> function(CompileFormulaFunction(GetParam().formula, GetParam().variable));
    if (std::isnan(GetParam().value))
    {
        EXPECT_EQ(nullptr, function);
        return;
    }
    ASSERT_NE(nullptr, function);
    EXPECT_FLOAT_EQ(GetParam().value, function->GetValue(GetParam().x));
}

// Traces: "min(x, 0) - 6" gives 0-6 = -6 at x=3 and -2-6 = -8 at x=-2. At x=1, "x > 0.5 and not x
// > 2" reads (not 1) > 2, which is 0 > 2, so false. With parentheses, not(1 > 2) is 1, so the
// whole formula is true. A dotted variable name such as "gain.db" is matched whole. An empty or
// null variable name matches nothing, so "x" fails.
INSTANTIATE_TEST_SUITE_P(
    Values, CompiledFunction,
    testing::Values(FunctionCase{"x^2 + 1", "x", 2.0f, 5.0f}, FunctionCase{"pi", "x", 7.0f, 3.14159274f},
                    FunctionCase{"pi*x/2", "x", 1.0f, 1.57079637f}, FunctionCase{"sin(x)", "x", 0.0f, 0.0f},
                    FunctionCase{"min(x, 0) - 6", "x", 3.0f, -6.0f}, FunctionCase{"min(x, 0) - 6", "x", -2.0f, -8.0f},
                    // «not» takes only the primary after it: (not x) > 2 is false.
                    FunctionCase{"x > 0.5 and not x > 2", "x", 1.0f, 0.0f},
                    FunctionCase{"x > 0.5 and not(x > 2)", "x", 1.0f, 1.0f},
                    FunctionCase{"x > 0.5 and not(x > 2)", "x", 3.0f, 0.0f},
                    FunctionCase{"gain.db * 2", "gain.db", 3.0f, 6.0f}, FunctionCase{"-x", "x", 2.0f, -2.0f},
                    // «pi» is tested first: a variable named pi is never the variable.
                    FunctionCase{"pi", "pi", 7.0f, 3.14159274f},
                    // Names are exact, case included.
                    FunctionCase{"X", "x", 1.0f, kNull}, FunctionCase{"y", "x", 1.0f, kNull},
                    // A null variable name matches no identifier.
                    FunctionCase{"x", nullptr, 1.0f, kNull}, FunctionCase{"pi", nullptr, 1.0f, 3.14159274f},
                    FunctionCase{"x", "", 1.0f, kNull}, FunctionCase{"foo(x)", "x", 1.0f, kNull},
                    FunctionCase{"x % 2", "x", 1.0f, kNull}));

// Deep trees are refused before they can make evaluation, copying, storing or deleting recurse
// without bound; moderate ones compile.
TEST(FormulaCompiler, TreeDepthIsBounded)
{
    // Builds "1+1+...+1" with the given number of ones; the expected value equals that count.
    auto chain = [](int terms) {
        std::string text = "1";
        for (int i = 1; i < terms; ++i)
            text += "+1";
        return text;
    };
    // 200 terms must compile and sum to 200, while 2000 are refused. The parametrized compile
    // refuses the 2000 terms too, even with a free name and an unknown call appended.
    std::unique_ptr<Math::IConstant> moderate(CompileFormulaConstant(chain(200).c_str()));
    ASSERT_NE(nullptr, moderate);
    EXPECT_FLOAT_EQ(200.0f, moderate->GetValue());
    EXPECT_EQ(nullptr, CompileFormulaConstant(chain(2000).c_str()));
    std::unique_ptr<Math::TIParametrizedFunction<Math::IFunction>> parametrized(
        CompileFormulaParametrizedFunction((chain(2000) + "+a+f(x)").c_str(), "x"));
    EXPECT_EQ(nullptr, parametrized);
}

// The longest formula accepted compiles when its tree is within the depth bound (sums of 64
// terms in parentheses, added up); one character more and it is refused, whatever it holds.
TEST(FormulaCompiler, LongestFormulaCompilesAndLongerIsRefused)
{
    // One group is "(1" plus 63 "+1" and ")", 129 characters worth 64. Wrapping each 64-term run
    // in parentheses keeps every sub-chain short, which is how the whole length fits inside the
    // depth bound.
    std::string group = "(1";
    for (int i = 1; i < 64; ++i)
        group += "+1";
    group += ")";
    std::string text = group;
    int terms = 64;
    // Appends a group only if "+" and the whole group still fit, so the text never exceeds
    // kMaxFormulaLength; terms tracks the expected sum.
    while (text.size() + 1 + group.size() <= kMaxFormulaLength)
    {
        text += "+" + group;
        terms += 64;
    }
    // Pads with spaces to exactly the limit; the padding does not change the value.
    text.resize(kMaxFormulaLength, ' ');
    std::unique_ptr<Math::IConstant> longest(CompileFormulaConstant(text.c_str()));
    ASSERT_NE(nullptr, longest);
    EXPECT_FLOAT_EQ(float(terms), longest->GetValue());
    std::unique_ptr<Math::TIParametrizedFunction<Math::IFunction>> parametrized(
        CompileFormulaParametrizedFunction(text.c_str(), "x"));
    EXPECT_NE(nullptr, parametrized);

    // One more space refuses both entry points, though the formula's value is unchanged: length
    // alone decides.
    text += " ";
    EXPECT_EQ(nullptr, CompileFormulaConstant(text.c_str()));
    std::unique_ptr<Math::TIParametrizedFunction<Math::IFunction>> longer(
        CompileFormulaParametrizedFunction(text.c_str(), "x"));
    EXPECT_EQ(nullptr, longer);
}

TEST(FormulaCompiler, DeepNestingGivesNull)
{
    // Each opener is nested 800 deep and properly closed: plain parentheses, negation, a library
    // call, an unknown call (a curve only when parametrized) and not. All must give null from both
    // the plain and the parametrized constant compile.
    for (const char* open : {"(", "-(", "sin(", "f(", "not("})
    {
        std::string text;
        for (int i = 0; i < 800; ++i)
            text += open;
        text += "1";
        for (int i = 0; i < 800; ++i)
            text += ")";
        EXPECT_EQ(nullptr, CompileFormulaConstant(text.c_str())) << open;
        std::unique_ptr<Math::TIParametrizedFunction<Math::IConstant>> parametrized(
            CompileFormulaParametrizedConstant(text.c_str()));
        EXPECT_EQ(nullptr, parametrized) << open;
    }
}

// A failing argument inside nested library calls fails once, not once per way of reading each
// call: the work stays linear in the nesting.
TEST(FormulaCompiler, FailingArgumentsOfNestedCallsFailQuickly)
{
    // Wraps a string argument, which can never compile, in 40 nested calls. For "max(" the string
    // is the first argument and each level closes with ", 1)". For the other two it is the last
    // argument and each level closes with ")".
    for (const char* call : {"sin(", "min(1, ", "max("})
    {
        std::string text;
        const bool binaryFirst = std::strcmp(call, "max(") == 0;
        for (int i = 0; i < 40; ++i)
            text += call;
        text += "'text'";
        for (int i = 0; i < 40; ++i)
            text += binaryFirst ? ", 1)" : ")";
        const auto start = std::chrono::steady_clock::now();
        std::unique_ptr<Math::TIParametrizedFunction<Math::IFunction>> function(
            CompileFormulaParametrizedFunction(text.c_str(), "x"));
        EXPECT_EQ(nullptr, function) << text;
        // If each level retried its argument under more than one reading, the work would grow
        // exponentially with the 40 levels; the five-second bound catches that.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << text;
    }
}

// x is a free name here, so it becomes a param starting at 0: first 0^2+1 = 1, then 2^2+1 = 5 once
// x is set. It is also the only name listed.
TEST(FormulaCompiler, ParametrizedConstantCollectsFreeNames)
{
    std::unique_ptr<Math::TIParametrizedFunction<Math::IConstant>> constant(
        CompileFormulaParametrizedConstant("x^2 + 1"));
    ASSERT_NE(nullptr, constant);
    ASSERT_NE(nullptr, constant->GetFunction());
    EXPECT_FLOAT_EQ(1.0f, constant->GetFunction()->GetValue());
    EXPECT_TRUE(constant->SetParam("x", 2.0f));
    EXPECT_FLOAT_EQ(5.0f, constant->GetFunction()->GetValue());
    std::unique_ptr<Containers::IConstValueIterator<const char*>> names(constant->NewParamsIterator());
    names->First();
    ASSERT_FALSE(names->IsEnd());
    EXPECT_STREQ("x", names->GetValue());
    names->Next();
    EXPECT_TRUE(names->IsEnd());
}

// "7 % 2" stays null even when parametrized. "Sin(0)" is not the library sin because of its case,
// so it becomes a curve named "Sin". An unbound curve returns its argument, so the value is 0.
TEST(FormulaCompiler, ParametrizedCompileTurnsUnknownCallsIntoCurves)
{
    std::unique_ptr<Math::TIParametrizedFunction<Math::IConstant>> plainFails(
        CompileFormulaParametrizedConstant("7 % 2"));
    EXPECT_EQ(nullptr, plainFails);

    std::unique_ptr<Math::TIParametrizedFunction<Math::IConstant>> constant(
        CompileFormulaParametrizedConstant("Sin(0)"));
    ASSERT_NE(nullptr, constant);
    std::unique_ptr<Containers::IConstValueIterator<const char*>> curves(constant->NewCurvesIterator());
    curves->First();
    ASSERT_FALSE(curves->IsEnd());
    EXPECT_STREQ("Sin", curves->GetValue());
    // Unbound, a curve is the identity.
    EXPECT_FLOAT_EQ(0.0f, constant->GetFunction()->GetValue());
}

// At x=3, unbound foo gives 3 and bar averages (3, 1) to 2, for 5. After the binding, foo is 10
// and bar multiplies to 3, for 13. A curve name cannot take a surface or the reverse, and the
// variable cannot be set as a param.
TEST(FormulaCompiler, ParametrizedFunctionOfCurvesAndSurfaces)
{
    std::unique_ptr<Math::TIParametrizedFunction<Math::IFunction>> function(
        CompileFormulaParametrizedFunction("foo(x) + bar(x, 1)", "x"));
    ASSERT_NE(nullptr, function);
    // Unbound: foo is the identity and bar the average of its arguments.
    EXPECT_FLOAT_EQ(3.0f + 2.0f, function->GetFunction()->GetValue(3.0f));

    EXPECT_TRUE(function->SetCurve("foo", Math::CConstantFunction(10.0f)));
    EXPECT_TRUE(function->SetSurface("bar", *Math::TBinaryFunction<&Math::FunctionsLibrary::Product>::GetInstance()));
    EXPECT_FLOAT_EQ(10.0f + 3.0f, function->GetFunction()->GetValue(3.0f));
    EXPECT_FALSE(function->SetCurve("bar", Math::CConstantFunction(0.0f)));
    EXPECT_FALSE(function->SetSurface("foo", *Math::TBinaryFunction<&Math::FunctionsLibrary::Product>::GetInstance()));
    EXPECT_FALSE(function->SetParam("x", 1.0f));  // the variable is not a named value
}

// At (5, 3), unbound gain is 0 and shape returns 3: (5-3)*0 + 3 = 3. With gain 2 and shape -1: 2*2
// - 1 = 3.
TEST(FormulaCompiler, ParametrizedBinaryFunction)
{
    std::unique_ptr<Math::TIParametrizedFunction<Math::IBinaryFunction>> surface(
        CompileFormulaParametrizedBinaryFunction("(x - y) * gain + shape(y)", "x", "y"));
    ASSERT_NE(nullptr, surface);
    EXPECT_FLOAT_EQ(0.0f + 3.0f, surface->GetFunction()->GetValue(5.0f, 3.0f));
    EXPECT_TRUE(surface->SetParam("gain", 2.0f));
    EXPECT_TRUE(surface->SetCurve("shape", Math::CConstantFunction(-1.0f)));
    EXPECT_FLOAT_EQ(4.0f - 1.0f, surface->GetFunction()->GetValue(5.0f, 3.0f));

    // Equal variable names give x.
    std::unique_ptr<Math::TIParametrizedFunction<Math::IBinaryFunction>> same(
        CompileFormulaParametrizedBinaryFunction("t", "t", "t"));
    ASSERT_NE(nullptr, same);
    EXPECT_FLOAT_EQ(1.0f, same->GetFunction()->GetValue(1.0f, 2.0f));

    std::unique_ptr<Math::TIParametrizedFunction<Math::IBinaryFunction>> calls(
        CompileFormulaParametrizedBinaryFunction("-sqrt(x) + max(x, y) + pi * 0", "x", "y"));
    ASSERT_NE(nullptr, calls);
    // -sqrt(4) + max(4, 5) + pi*0 = -2 + 5 = 3; the top node combines two-variable functions.
    EXPECT_FLOAT_EQ(-2.0f + 5.0f, calls->GetFunction()->GetValue(4.0f, 5.0f));
    EXPECT_NE(nullptr, dynamic_cast<Math::CBinaryFunctionsCombination*>(calls->GetFunction()));
}

TEST(FormulaCompiler, NullVariableNamesMakeEveryIdentifierANamedValue)
{
    // With no variable name, x is a param starting at 0, so the argument 5 is ignored until x is
    // set to 7.
    std::unique_ptr<Math::TIParametrizedFunction<Math::IFunction>> function(
        CompileFormulaParametrizedFunction("x + pi * 0", nullptr));
    ASSERT_NE(nullptr, function);
    EXPECT_FLOAT_EQ(0.0f, function->GetFunction()->GetValue(5.0f));
    EXPECT_TRUE(function->SetParam("x", 7.0f));
    EXPECT_FLOAT_EQ(7.0f, function->GetFunction()->GetValue(5.0f));

    std::unique_ptr<Math::TIParametrizedFunction<Math::IBinaryFunction>> surface(
        CompileFormulaParametrizedBinaryFunction("x + y", nullptr, nullptr));
    ASSERT_NE(nullptr, surface);
    // Both x and y are params here; x stays 0, so the result is 0 + 1 whatever the arguments.
    EXPECT_TRUE(surface->SetParam("y", 1.0f));
    EXPECT_FLOAT_EQ(1.0f, surface->GetFunction()->GetValue(5.0f, 5.0f));
}

TEST(FormulaCompiler, ParametrizedRejectsWhatNoNameCanFix)
{
    // None of these compile even when unknown names may become params, curves or surfaces: empty
    // or three-argument calls, the % operator, string or date operands, empty text, a dangling
    // operator, or a library call with too many arguments.
    for (const char* formula : {"f()", "f(1, 2, 3)", "7 % 2", "'a'", "a(#1#)", "g(1, 'b')", "", "1 +", "sin(1, 2, 3)"})
    {
        std::unique_ptr<Math::TIParametrizedFunction<Math::IFunction>> function(
            CompileFormulaParametrizedFunction(formula, "x"));
        EXPECT_EQ(nullptr, function) << formula;
    }
}

// The compile reads the text only during the call.
TEST(FormulaCompiler, TextIsNotKeptAfterTheCall)
{
    // 16 bytes hold the 12 characters and the terminator. Freeing the buffer right after the call
    // checks that the result owns copies of the names.
    auto text = std::make_unique<char[]>(16);
    std::strcpy(text.get(), "a * 2 + f(1)");
    std::unique_ptr<Math::TIParametrizedFunction<Math::IConstant>> constant(
        CompileFormulaParametrizedConstant(text.get()));
    text.reset();
    ASSERT_NE(nullptr, constant);
    EXPECT_TRUE(constant->SetParam("a", 2.0f));
    // a*2 + f(1) with a=2 and f unbound (returning its argument) gives 4 + 1 = 5.
    EXPECT_FLOAT_EQ(5.0f, constant->GetFunction()->GetValue());
    std::unique_ptr<Containers::IConstValueIterator<const char*>> names(constant->NewCurvesIterator());
    names->First();
    ASSERT_FALSE(names->IsEnd());
    EXPECT_STREQ("f", names->GetValue());
}

// Memory running out anywhere in a compile throws, from every entry point: never null, which
// callers take for an invalid formula and report as one. Whatever compiles, evaluates as it
// does with memory to spare.
TEST(FormulaCompiler, MemoryRunningOutThrowsRatherThanCallingTheFormulaInvalid)
{
    // Each entry compiles and evaluates one formula and returns NaN for null. With memory to spare
    // the values are 2*(3+1) - max(1, 2) = 6; 4*4 + sqrt(4) = 18; 3*2 + shape(1) = 7; 3 + 2 = 5;
    // and 2*0 + 3 = 3.
    const struct
    {
        const char* name;
        std::function<float()> compile;  // the value compiled, or NaN for null
    } entries[] = {
        {"constant",
         [] {
             std::unique_ptr<Math::IConstant> f(CompileFormulaConstant("2 * (3 + 1) - max(1, 2)"));
             return f ? f->GetValue() : kNull;
         }},
        {"function",
         [] {
             std::unique_ptr<Math::IFunction> f(CompileFormulaFunction("x * x + sqrt(x)", "x"));
             return f ? f->GetValue(4.0f) : kNull;
         }},
        {"parametrized constant",
         [] {
             std::unique_ptr<Math::TIParametrizedFunction<Math::IConstant>> f(
                 CompileFormulaParametrizedConstant("gain * 2 + shape(1)"));
             return f && f->SetParam("gain", 3.0f) ? f->GetFunction()->GetValue() : kNull;
         }},
        {"parametrized function",
         [] {
             std::unique_ptr<Math::TIParametrizedFunction<Math::IFunction>> f(
                 CompileFormulaParametrizedFunction("foo(x) + bar(x, 1)", "x"));
             return f ? f->GetFunction()->GetValue(3.0f) : kNull;
         }},
        {"parametrized surface",
         [] {
             std::unique_ptr<Math::TIParametrizedFunction<Math::IBinaryFunction>> f(
                 CompileFormulaParametrizedBinaryFunction("(x - y) * gain + shape(y)", "x", "y"));
             return f ? f->GetFunction()->GetValue(5.0f, 3.0f) : kNull;
         }},
    };
    for (const auto& entry : entries)
    {
        // The run with no injected failure must succeed, giving the reference value for every
        // later run.
        const float clean = entry.compile();
        ASSERT_FALSE(std::isnan(clean)) << entry.name;
        // The callback gets the allocation index and a runner that reports whether the compile
        // threw; a run that did not throw must give the reference value.
        EXPECT_TRUE(Testing::FailEachAllocationInTurn([&](std::size_t nth, auto failing) {
            float value = kNull;
            if (!failing([&] { value = entry.compile(); }).threw)
            {
                // Exact equality is intended: the same formula evaluated at the same inputs must
                // give the same float.
                EXPECT_EQ(clean, value) << entry.name << ", allocation " << nth;
            }
        })) << entry.name;
    }
}

}  // namespace
}  // namespace SkinEngine
}  // namespace Quarn
