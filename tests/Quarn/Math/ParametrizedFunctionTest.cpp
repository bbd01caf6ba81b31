/*
 * Exercises the wrapper returned by formula compilation, which pairs a compiled tree with the free
 * names in it: values, curves and surfaces, each name mapped to the nodes that stand for its uses.
 * Each test compiles a formula, binds names through SetParam, SetCurve or SetSurface, and reads
 * the result through GetFunction. Concrete downcasts the wrapper to reach the per-name node lists.
 * Names drains an iterator into a multiset, so a name listed twice would be caught. While unbound,
 * a value evaluates to 0, a curve to the identity and a surface to the average of its two
 * arguments.
 */
#include "Quarn/Math/ParametrizedFunction.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "Quarn/Math/Constant.h"
#include "Quarn/Math/FunctionsLibrary.h"
#include "Quarn/Math/LibraryFunctions.h"
#include "Quarn/SkinEngine/Formula/FormulaCompiler.h"

namespace Quarn {
namespace Math {
namespace {

// A curve x * factor that counts its copies and deletions, to see how bindings share them.
struct SCurveCounts
{
    // Raised by every Clone call on any curve that reports to this record, copies included.
    int clones = 0;
    // Raised by every destructor, so the caller's own stack objects count as well as the copies.
    int deletions = 0;
};

// Keeps a reference to its counters, so the SCurveCounts must outlive this curve and every clone
// made from it; all clones report to the same record.
class CCountingCurve : public virtual IFunction
{
public:
    CCountingCurve(float factor, SCurveCounts& counts) : factor(factor), counts(counts) {}
    ~CCountingCurve() override { ++counts.deletions; }

    bool Serialize(Serialization::IWriteDataStream&) const override { return true; }
    bool DeSerialize(const Serialization::IReadDataStream&) override { return true; }
    const char* GetTypeId() const override { return "{00000000-0000-0000-0000-000000000000}"; }
    float GetValue(float x) const override { return x * factor; }
    // The count rises before the copy is built, and the copy reports to the same counters, so
    // deleting it later is counted too.
    IFunction* Clone() const override
    {
        ++counts.clones;
        return new CCountingCurve(factor, counts);
    }

private:
    float factor;
    SCurveCounts& counts;
};

// Takes ownership of the iterator and deletes it on return; a multiset keeps repeats, so a
// duplicate listing would make the comparison fail.
std::multiset<std::string> Names(Containers::IConstValueIterator<const char*>* iterator)
{
    std::unique_ptr<Containers::IConstValueIterator<const char*>> owned(iterator);
    std::multiset<std::string> names;
    for (owned->First(); !owned->IsEnd(); owned->Next())
        names.insert(owned->GetValue());
    owned->Next();  // at the end it stays at the end
    EXPECT_TRUE(owned->IsEnd());
    return names;
}

// A reference dynamic_cast throws std::bad_cast if the compiler returned some other
// implementation; gtest reports that as a failure instead of going on with a bad pointer.
template <class I>
TParametrizedFunction<I>& Concrete(TIParametrizedFunction<I>& function)
{
    return dynamic_cast<TParametrizedFunction<I>&>(function);
}

TEST(ParametrizedFunction, EveryUseOfAValueNameIsSet)
{
    // The single name a is used twice, so one key maps to two value nodes.
    std::unique_ptr<TIParametrizedFunction<IConstant>> square(SkinEngine::CompileFormulaParametrizedConstant("a * a"));
    ASSERT_NE(nullptr, square);
    const auto& params = Concrete(*square).GetParams();
    ASSERT_EQ(1u, params.size());
    EXPECT_EQ(2u, params.at(Core::CCharString("a")).size());
    EXPECT_FLOAT_EQ(0.0f, square->GetFunction()->GetValue());  // unbound values hold 0

    // Setting the name writes every node listed under it: 3 * 3 = 9.
    EXPECT_TRUE(square->SetParam("a", 3.0f));
    EXPECT_FLOAT_EQ(9.0f, square->GetFunction()->GetValue());
    // An unknown name, a null name and a name that differs only by case are all refused, and the
    // next check shows the bound value is left unchanged.
    EXPECT_FALSE(square->SetParam("b", 5.0f));
    EXPECT_FALSE(square->SetParam(nullptr, 5.0f));
    EXPECT_FALSE(square->SetParam("A", 5.0f));  // names differ by case
    EXPECT_FLOAT_EQ(9.0f, square->GetFunction()->GetValue());
}

TEST(ParametrizedFunction, OneCopyOfACurveServesEveryUseOfItsName)
{
    SCurveCounts counts;
    std::unique_ptr<TIParametrizedFunction<IFunction>> function(
        SkinEngine::CompileFormulaParametrizedFunction("f(x) + f(2 * x)", "x"));
    ASSERT_NE(nullptr, function);
    // One proxy for each call site of f.
    EXPECT_EQ(2u, Concrete(*function).GetCurves().at(Core::CCharString("f")).size());
    EXPECT_FLOAT_EQ(3.0f + 6.0f, function->GetFunction()->GetValue(3.0f));  // identity while unbound

    {
        CCountingCurve c(10.0f, counts);
        // SetCurve receives a const reference and clones it once; both proxies use that single
        // clone, so clones is 1, not 2.
        EXPECT_TRUE(function->SetCurve("f", c));
    }
    EXPECT_EQ(1, counts.clones);
    EXPECT_EQ(1, counts.deletions);  // only the caller's own object
    // With factor 10 at x = 3: 3 * 10 + 6 * 10 = 90.
    EXPECT_FLOAT_EQ(30.0f + 60.0f, function->GetFunction()->GetValue(3.0f));
    const auto& proxies = Concrete(*function).GetCurves().at(Core::CCharString("f"));
    // Both call sites point at the very same bound object.
    EXPECT_EQ(proxies[0]->GetFunction(), proxies[1]->GetFunction());

    {
        CCountingCurve d(-1.0f, counts);
        // Rebinding makes one new copy and releases the previous one.
        EXPECT_TRUE(function->SetCurve("f", d));
    }
    EXPECT_EQ(2, counts.clones);
    EXPECT_EQ(3, counts.deletions);  // the first copy went with the rebinding
    EXPECT_FLOAT_EQ(-3.0f - 6.0f, function->GetFunction()->GetValue(3.0f));

    // After c, the first copy and d, only the second copy is left alive, so one more deletion
    // brings the total to 4, not 5.
    function.reset();
    EXPECT_EQ(4, counts.deletions);  // the copy is deleted once, by the proxy that owns it
}

TEST(ParametrizedFunction, SurfacesShareOneCopyToo)
{
    std::unique_ptr<TIParametrizedFunction<IConstant>> constant(
        SkinEngine::CompileFormulaParametrizedConstant("s(1, 3) * s(2, 4)"));
    ASSERT_NE(nullptr, constant);
    EXPECT_FLOAT_EQ(2.0f * 3.0f, constant->GetFunction()->GetValue());  // average while unbound
    // Binds the library's shared Sum instance to s.
    EXPECT_TRUE(constant->SetSurface("s", *TBinaryFunction<&FunctionsLibrary::Sum>::GetInstance()));
    // Summing now: s(1, 3) = 4 and s(2, 4) = 6, so the product is 24.
    EXPECT_FLOAT_EQ(4.0f * 6.0f, constant->GetFunction()->GetValue());
    const auto& proxies = Concrete(*constant).GetSurfaces().at(Core::CCharString("s"));
    ASSERT_EQ(2u, proxies.size());
    EXPECT_EQ(proxies[0]->GetFunction(), proxies[1]->GetFunction());
    // The proxies hold their own copy, not the library instance that was passed in.
    EXPECT_NE(static_cast<const IBinaryFunction*>(TBinaryFunction<&FunctionsLibrary::Sum>::GetInstance()),
              proxies[0]->GetFunction());
}

TEST(ParametrizedFunction, OneNameInSeveralRolesIsBoundPerRole)
{
    std::unique_ptr<TIParametrizedFunction<IConstant>> constant(
        SkinEngine::CompileFormulaParametrizedConstant("g + g(1)"));
    ASSERT_NE(nullptr, constant);
    EXPECT_EQ((std::multiset<std::string>{"g"}), Names(constant->NewParamsIterator()));
    EXPECT_EQ((std::multiset<std::string>{"g"}), Names(constant->NewCurvesIterator()));
    EXPECT_TRUE(Names(constant->NewSurfacesIterator()).empty());
    // Unbound, the value g is 0 and the curve g is the identity on 1.
    EXPECT_FLOAT_EQ(0.0f + 1.0f, constant->GetFunction()->GetValue());

    EXPECT_TRUE(constant->SetParam("g", 5.0f));
    EXPECT_FLOAT_EQ(5.0f + 1.0f, constant->GetFunction()->GetValue());
    // The temporary curve is destroyed at the end of this statement, yet 7 is still answered on
    // the next line, so the binding keeps its own copy.
    EXPECT_TRUE(constant->SetCurve("g", CConstantFunction(7.0f)));
    EXPECT_FLOAT_EQ(5.0f + 7.0f, constant->GetFunction()->GetValue());
    // g is never called with two arguments, so no surface carries that name.
    EXPECT_FALSE(constant->SetSurface("g", *TBinaryFunction<&FunctionsLibrary::Sum>::GetInstance()));
}

TEST(ParametrizedFunction, NamesAreListedOncePerRole)
{
    std::unique_ptr<TIParametrizedFunction<IFunction>> function(SkinEngine::CompileFormulaParametrizedFunction(
        "a + b * a + $c.d + f(x) + f(a) + h(x, b) + sin(x) + min(a, 1) + A", "x"));
    ASSERT_NE(nullptr, function);
    // Each name appears once per role, however many times it is used.
    EXPECT_EQ((std::multiset<std::string>{"A", "a", "b", "$c.d"}), Names(function->NewParamsIterator()));
    EXPECT_EQ((std::multiset<std::string>{"f"}), Names(function->NewCurvesIterator()));
    EXPECT_EQ((std::multiset<std::string>{"h"}), Names(function->NewSurfacesIterator()));
}

TEST(ParametrizedFunction, FormulaWithoutFreeNames)
{
    std::unique_ptr<TIParametrizedFunction<IFunction>> function(
        SkinEngine::CompileFormulaParametrizedFunction("sin(x) * pi", "x"));
    ASSERT_NE(nullptr, function);
    EXPECT_TRUE(Names(function->NewParamsIterator()).empty());
    EXPECT_TRUE(Names(function->NewCurvesIterator()).empty());
    EXPECT_TRUE(Names(function->NewSurfacesIterator()).empty());
    // Neither the variable nor a library function can be bound, and a null name is refused as
    // well.
    EXPECT_FALSE(function->SetParam("x", 1.0f));
    EXPECT_FALSE(function->SetCurve("sin", CConstantFunction(1.0f)));
    EXPECT_FALSE(function->SetSurface("x", *TBinaryFunction<&FunctionsLibrary::Sum>::GetInstance()));
    EXPECT_FALSE(function->SetCurve(nullptr, CConstantFunction(1.0f)));
}

TEST(ParametrizedFunction, UnboundCurveIsTheIdentityAndSurfaceTheAverage)
{
    // The unbound f is the identity, so f(3) gives 3.
    std::unique_ptr<TIParametrizedFunction<IConstant>> curve(SkinEngine::CompileFormulaParametrizedConstant("f(3)"));
    ASSERT_NE(nullptr, curve);
    EXPECT_FLOAT_EQ(3.0f, curve->GetFunction()->GetValue());
    std::unique_ptr<TIParametrizedFunction<IBinaryFunction>> surface(
        SkinEngine::CompileFormulaParametrizedBinaryFunction("s(x, y * 2)", "x", "y"));
    ASSERT_NE(nullptr, surface);
    // At x = 1 and y = 3 the second argument is 6, so the average is (1 + 6) / 2 = 3.5.
    EXPECT_FLOAT_EQ((1.0f + 6.0f) * 0.5f, surface->GetFunction()->GetValue(1.0f, 3.0f));
}

// A copy of the tree is detached: it keeps what was bound when it was made.
TEST(ParametrizedFunction, ClonedTreeKeepsTheBindingsOfItsTime)
{
    std::unique_ptr<TIParametrizedFunction<IFunction>> function(
        SkinEngine::CompileFormulaParametrizedFunction("k * f(x)", "x"));
    ASSERT_NE(nullptr, function);
    function->SetParam("k", 2.0f);
    function->SetCurve("f", CConstantFunction(5.0f));
    // The copy is taken while k = 2 and f is the flat curve 5.
    std::unique_ptr<IFunction> copy(function->GetFunction()->Clone());
    function->SetParam("k", 3.0f);
    function->SetCurve("f", CConstantFunction(7.0f));
    // The live tree sees the new bindings: 3 * 7 = 21.
    EXPECT_FLOAT_EQ(21.0f, function->GetFunction()->GetValue(1.0f));
    // The copy still answers 2 * 5 = 10.
    EXPECT_FLOAT_EQ(10.0f, copy->GetValue(1.0f));
}

TEST(ParametrizedFunction, SetFunctionReplacesTheTree)
{
    // A default-constructed wrapper has no tree until SetFunction is called.
    TParametrizedFunction<IConstant> function;
    EXPECT_EQ(nullptr, function.GetFunction());
    auto* value = new CConstant(0.0f);
    // The same node is both a registered value and the whole tree, so setting v changes what the
    // tree answers.
    function.RegisterParam("v", value);
    function.SetFunction(value);
    EXPECT_TRUE(function.SetParam("v", 4.0f));
    EXPECT_FLOAT_EQ(4.0f, function.GetFunction()->GetValue());
    // The replacement tree is read from now on; the constant 1 contains no registered value.
    function.SetFunction(new CConstant(1.0f));
    EXPECT_FLOAT_EQ(1.0f, function.GetFunction()->GetValue());
}

}  // namespace
}  // namespace Math
}  // namespace Quarn
