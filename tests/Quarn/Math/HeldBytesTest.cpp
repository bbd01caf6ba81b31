#include "Quarn/Math/HeldBytes.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <functional>
#include <memory>
#include <string>

// The sanitizers' allocators keep their own count (the compiler may not ship the header that
// declares it).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#define QUARN_SANITIZER_HEAP 1
#endif

#include "Quarn/Math/BinaryFunctionComposition.h"
#include "Quarn/Math/BinaryFunctionProxy.h"
#include "Quarn/Math/ConstantComposition.h"
#include "Quarn/Math/ConstantFunction.h"
#include "Quarn/Math/FunctionProxy.h"
#include "Quarn/Math/FunctionsComposition.h"
#include "Quarn/Math/FunctionsOperation.h"
#include "Quarn/Math/LibraryFunctions.h"
#include "Quarn/Math/SweptCurvesFunction.h"
#include "Quarn/Math/SweptValues.h"
#include "Quarn/SkinEngine/Formula/FormulaCompiler.h"

namespace Quarn {
namespace Math {
namespace {

// The heap in use: under a sanitizer the bytes asked for, exactly; else the C library's blocks
// with their headers and its mapped blocks, the figure HeapBlockBytes models (blocks it keeps
// cached for reuse read as in use, so a clone may read as less than it takes).
size_t HeapInUse()
{
#ifdef QUARN_SANITIZER_HEAP
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

// Whether HeapInUse counts every byte a clone asks for, so that a figure far above it is wrong.
#ifdef QUARN_SANITIZER_HEAP
const bool kExactHeap = true;
#else
const bool kExactHeap = false;
#endif

// What one clone of object takes on the heap, measured.
template <class I>
size_t MeasureClone(const I& object)
{
    const size_t before = HeapInUse();
    std::unique_ptr<const Serialization::ITypeSerializable> copy(object.Clone());
    const size_t after = HeapInUse();
    return after > before ? after - before : 0;
}

std::unique_ptr<CSweptValues> Recording(unsigned int samples)
{
    std::unique_ptr<CSweptValues> values(new CSweptValues());
    values->SetPointsCount(samples);
    for (unsigned int i = 0; i < samples; ++i)
        values->AddValue(float(i + 1), float(i));
    return values;
}

// A compiled formula of one variable whose named curve c is bound to curve.
std::unique_ptr<TIParametrizedFunction<IFunction>> Formula(const std::string& text, const IFunction* curve)
{
    std::unique_ptr<TIParametrizedFunction<IFunction>> formula(
        SkinEngine::CompileFormulaParametrizedFunction(text.c_str(), "x"));
    if (formula != nullptr && curve != nullptr)
        formula->SetCurve("c", *curve);
    return formula;
}

std::string LongFormula(int terms)
{
    std::string text = "x";
    for (int i = 0; i < terms; ++i)
        text += " + sin(x * " + std::to_string(i) + ") / (1 + abs(x))";
    return text;
}

// Every kind of function object says at least what a clone of it takes (the figure the
// histories charge, so it must never fall short) and not far above it (so what it charges is
// what the memory is): plain objects their fixed cost, recordings their samples, compiled
// formulas their tree and what their named curves are bound to, histories every curve they hold.
TEST(HeldBytesTest, EveryFunctionSaysAtLeastWhatACloneOfItTakes)
{
    struct SCase
    {
        const char* name;
        std::function<size_t(size_t&)> measure;  // the figure; fills in the heap one clone took
    };
    auto of = [](const auto& object, size_t& measured) {
        measured = MeasureClone(object);
        return HeldBytesOf(&object);
    };
    const std::unique_ptr<CSweptValues> longest(Recording(1 << 16));
    const SCase cases[] = {
        {"a constant", [&](size_t& m) { return of(CConstantFunction(2.0f), m); }},
        {"a library function", [&](size_t& m) { return of(*GetSharedIdentity(), m); }},
        {"an empty recording", [&](size_t& m) { return of(CSweptValues(), m); }},
        {"a recording of 5 samples", [&](size_t& m) { return of(*Recording(5), m); }},
        {"the longest recording", [&](size_t& m) { return of(*longest, m); }},
        {"a proxy of a recording", [&](size_t& m) { return of(CFunctionProxy(longest.get(), 0), m); }},
        {"a short formula", [&](size_t& m) { return of(*Formula("2 * sin(x) + 1", nullptr)->GetFunction(), m); }},
        {"a formula of 4 KB", [&](size_t& m) { return of(*Formula(LongFormula(110), nullptr)->GetFunction(), m); }},
        {"a formula over a recording, named three times",
         [&](size_t& m) { return of(*Formula("c(x) + c(x * 2) - c(1)", longest.get())->GetFunction(), m); }},
        {"a composition and a sum over recordings",
         [&](size_t& m) {
             CFunctionsComposition composition(2, 1);
             composition.SetFunction(0, Recording(300).release());
             composition.SetFunction(1, new CConstantFunction(1.0f));
             CFunctionsSum sum(3, 0);
             sum.SetFunction(0, &composition);
             sum.SetFunction(2, longest.get());
             return of(sum, m);
         }},
        {"a constant of a recording",
         [&](size_t& m) { return of(CConstantComposition(Recording(1000).release(), nullptr, 1), m); }},
        {"a surface of a recording",
         [&](size_t& m) {
             CBinaryFunctionProxy proxy(new CBinaryFunctionComposition(Recording(1000).release(), nullptr, 1), 1);
             return of(proxy, m);
         }},
        {"a history of recordings and formulas",
         [&](size_t& m) {
             CSweptCurvesFunction history;
             history.SetPointsCount(64);
             const auto formula = Formula("c(x) * 3", longest.get());
             for (int i = 0; i < 40; ++i)
             {
                 if (i % 2 == 0)
                     history.AddCurve(float(i + 1), *Recording(512));
                 else
                     history.AddCurve(float(i + 1), *formula->GetFunction());
             }
             return of(history, m);
         }},
    };
    for (const SCase& c : cases)
    {
        size_t measured = 0;
        const size_t figure = c.measure(measured);
        EXPECT_GE(figure, measured) << c.name;
        if (kExactHeap)
        {
            EXPECT_LE(figure, 2 * measured + 128) << c.name << ": " << figure << " for " << measured;
        }
    }
}

// The history charges a slot's copy before it records it and gives it back when the slot is
// overwritten: the figure is the curve the next copy replaces.
TEST(HeldBytesTest, AHistoryNamesTheCurveItsNextCopyReplaces)
{
    CSweptCurvesFunction history;
    EXPECT_EQ(nullptr, history.GetNextDropped());
    history.SetPointsCount(2);
    EXPECT_EQ(nullptr, history.GetNextDropped());
    ASSERT_TRUE(history.AddCurve(1.0f, CConstantFunction(1.0f)));
    EXPECT_EQ(nullptr, history.GetNextDropped());
    ASSERT_TRUE(history.AddCurve(2.0f, *Recording(100)));
    const IFunction* oldest = history.GetNextDropped();
    ASSERT_NE(nullptr, oldest);
    EXPECT_FLOAT_EQ(1.0f, oldest->GetValue(0.0f));
    ASSERT_TRUE(history.AddCurve(3.0f, CConstantFunction(3.0f)));
    EXPECT_EQ(HeldBytesOf(Recording(100).get()), HeldBytesOf(history.GetNextDropped()));
    EXPECT_EQ(0u, HeldBytesOf(nullptr));
}

}  // namespace
}  // namespace Math
}  // namespace Quarn
