/*
 * Exercises the composite curve and surface classes: the clone-on-copy ownership holder, proxies,
 * compositions, combinations, n-ary aggregates (left folds and chained compositions), the value
 * mux and in-place assignment. Every test runs in CompositesTest, whose SetUp registers the math
 * types and zeroes the static CCountedCurve::alive counter, and whose TearDown requires it to be
 * zero again. Any counted curve a holder fails to release therefore fails the test that made it.
 * Across the tests, an owned flag of 1 makes a holder release its members and 0 makes it leave
 * borrowed members alone. The helpers hand out fresh heap objects so that owning holders can take
 * them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "MathTestUtils.h"
#include "Quarn/Core/OwnershipWithClone.h"
#include "Quarn/Math/BinaryFunctionComposition.h"
#include "Quarn/Math/BinaryFunctionProxy.h"
#include "Quarn/Math/BinaryFunctionsCombination.h"
#include "Quarn/Math/ConstFunctionValuesMux.h"
#include "Quarn/Math/ConstantFunction.h"
#include "Quarn/Math/FunctionProxy.h"
#include "Quarn/Math/FunctionsCombination.h"
#include "Quarn/Math/FunctionsComposition.h"
#include "Quarn/Math/FunctionsOperation.h"
#include "Quarn/Math/LibraryFunctions.h"
#include "Quarn/Serialization/MemDataObject.h"

using namespace Quarn::Math;
using MathTest::CCountedCurve;
using Quarn::Serialization::CMemDataObject;
namespace FL = Quarn::Math::FunctionsLibrary;

namespace {

// Interface ids passed to Quarn::Runtime::CreateObject with a class id; the returned pointer is
// then cast to the matching interface type.
const char kIFunctionId[] = "{EC7456EE-AA8C-421c-B49E-3E5CA6519665}";
const char kIBinaryFunctionId[] = "{C3FE0CFA-7AAC-413b-B803-A9B885B86EE1}";

// A new heap constant curve; callers give it to an owning holder, which becomes responsible for
// deleting it.
IFunction* Flat(float value)
{
    return new CConstantFunction(value);
}
// Clones the shared singleton so that the result can be owned and deleted without touching the
// instance other holders borrow.
template <float (*F)(float)>
IFunction* New()
{
    return TFunction<F>::GetInstance()->Clone();
}
template <float (*F)(float, float)>
IBinaryFunction* NewBinary()
{
    return TBinaryFunction<F>::GetInstance()->Clone();
}

class CompositesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MathTest::EnsureRegistered();
        // alive is static and shared by every test, so it is reset here rather than carried over
        // from an earlier test.
        CCountedCurve::alive = 0;
    }
    void TearDown() override { EXPECT_EQ(CCountedCurve::alive, 0) << "a holder kept or lost a curve"; }
};

// Ownership holder

TEST_F(CompositesTest, OwnershipWithCloneCopiesByCloning)
{
    // Borrowed (false) view of the shared identity; copying a holder clones the pointee, so the
    // copy owns its own object even though the source did not.
    Quarn::Core::TOwnershipWithClone<IFunction> borrowed(GetSharedIdentity(), false);
    Quarn::Core::TOwnershipWithClone<IFunction> copy(borrowed);
    EXPECT_NE(copy.Get(), GetSharedIdentity());
    EXPECT_TRUE(copy.IsOwned());
    EXPECT_EQ(copy.Get()->GetValue(3.0f), 3.0f);

    // A default holder holds null, and copying it yields null rather than attempting a clone.
    Quarn::Core::TOwnershipWithClone<IFunction> empty;
    Quarn::Core::TOwnershipWithClone<IFunction> emptyCopy(empty);
    EXPECT_EQ(emptyCopy.Get(), nullptr);

    // After assignment the counted curve exists twice, the original and copy's clone; the identity
    // clone copy held before is not counted.
    Quarn::Core::TOwnershipWithClone<IFunction> counted(new CCountedCurve(2.0f), true);
    copy = counted;
    EXPECT_EQ(CCountedCurve::alive, 2);
    // Self-assignment keeps the count at 2: it neither makes an extra clone nor deletes the curve
    // it holds.
    copy = copy;
    EXPECT_EQ(CCountedCurve::alive, 2);
}

// Proxies

TEST_F(CompositesTest, ProxyBuiltWithNullIsTheBorrowedIdentity)
{
    {
        // With null and owned 1, the proxy falls back to the shared identity instead of holding
        // nothing; it is serialized under "value" and reads back as an object of the identity's
        // type.
        CFunctionProxy proxy(nullptr, 1);
        EXPECT_EQ(proxy.GetFunction(), GetSharedIdentity());
        EXPECT_EQ(proxy.GetValue(-4.5f), -4.5f);
        CMemDataObject stream;
        ASSERT_TRUE(proxy.Serialize(stream));
        std::unique_ptr<IFunction> value(ReadFunctionMember<IFunction>(stream, "value"));
        ASSERT_NE(value, nullptr);
        EXPECT_STREQ(value->GetTypeId(), GetSharedIdentity()->GetTypeId());
    }
    // The proxy is gone, yet the shared identity still evaluates, so the proxy did not delete a
    // borrowed object despite its owned flag.
    EXPECT_EQ(GetSharedIdentity()->GetValue(1.0f), 1.0f);
}

TEST_F(CompositesTest, ProxySetFunctionReleasesOnlyOwnedCurves)
{
    // A stack curve, counted as alive from here on; it is only ever lent to the proxy with owned
    // 0.
    CCountedCurve kept(9.0f);
    {
        CFunctionProxy proxy(new CCountedCurve(1.0f), 1);
        // Replacing an owned curve releases it, leaving kept and the second curve alive (2).
        proxy.SetFunction(new CCountedCurve(2.0f), 1);
        EXPECT_EQ(CCountedCurve::alive, 2);  // kept and the second curve
        EXPECT_EQ(proxy.GetValue(0.0f), 2.0f);
        // Switching to the borrowed stack curve releases the owned second curve, so the count
        // drops to 1.
        proxy.SetFunction(&kept, 0);
        EXPECT_EQ(CCountedCurve::alive, 1);
        EXPECT_EQ(proxy.GetValue(0.0f), 9.0f);
        // A null function takes the borrowed identity rather than leaving nothing to evaluate.
        proxy.SetFunction(nullptr, 1);
        EXPECT_EQ(proxy.GetValue(6.0f), 6.0f);
        // The proxy is left borrowing the stack curve, so its destructor has nothing of its own to
        // delete.
        proxy.SetFunction(&kept, 0);
    }
    EXPECT_EQ(CCountedCurve::alive, 1);
    EXPECT_EQ(kept.GetValue(0.0f), 9.0f);
}

TEST_F(CompositesTest, BinaryProxyReadFromNothingEvaluatesAsAverage)
{
    // Reading from an empty stream fails and the proxy falls back to the shared Average, so (2, 5)
    // gives (2 + 5) / 2 = 3.5 instead of the product 10.
    CBinaryFunctionProxy proxy(NewBinary<&FL::Product>(), 1);
    EXPECT_EQ(proxy.GetValue(2.0f, 5.0f), 10.0f);
    EXPECT_FALSE(proxy.DeSerialize(CMemDataObject()));
    EXPECT_EQ(proxy.GetFunction(), GetSharedAverage());
    EXPECT_EQ(proxy.GetValue(2.0f, 5.0f), 3.5f);
}

TEST_F(CompositesTest, ProxyCloneSharesNothing)
{
    // A default proxy borrows the shared identity; its Clone must hold a copy of that function,
    // not the shared pointer.
    CFunctionProxy proxy;
    std::unique_ptr<IFunction> copy(proxy.Clone());
    const auto* copiedProxy = dynamic_cast<const CFunctionProxy*>(copy.get());
    ASSERT_NE(copiedProxy, nullptr);
    EXPECT_NE(copiedProxy->GetFunction(), GetSharedIdentity());
    EXPECT_EQ(copy->GetValue(8.0f), 8.0f);
}

// Compositions and combinations

TEST_F(CompositesTest, BinaryCompositionAppliesTheCurveToTheSurface)
{
    // The curve is applied to the surface's result: Difference(5, 3) = 2, negated to -2.
    CBinaryFunctionComposition composition(New<&FL::Negate>(), NewBinary<&FL::Difference>(), 1);
    EXPECT_EQ(composition.GetValue(5.0f, 3.0f), -2.0f);
    // Default and null members fall back to averaging the two arguments: (1 + 2) / 2 = 1.5.
    CBinaryFunctionComposition defaults;
    EXPECT_EQ(defaults.GetValue(1.0f, 2.0f), 1.5f);
    CBinaryFunctionComposition withNulls(nullptr, nullptr, 1);
    EXPECT_EQ(withNulls.GetValue(1.0f, 2.0f), 1.5f);
}

TEST_F(CompositesTest, CombinationsTakeFunc1AsTheCombinersFirstArgument)
{
    // The result is combiner(func1(x), func2(x)): Power(3, 2) = 9, whereas the swapped order would
    // give 2^3 = 8.
    CFunctionsCombination power(New<&FL::Identity>(), Flat(2.0f), NewBinary<&FL::Power>(), 1);
    EXPECT_EQ(power.GetValue(3.0f), 9.0f);
    // A result of 2 rather than -2 shows that the first surface's value is Difference's first
    // argument.
    CBinaryFunctionsCombination difference(NewBinary<&FL::X>(), NewBinary<&FL::Y>(), NewBinary<&FL::Difference>(), 1);
    EXPECT_EQ(difference.GetValue(5.0f, 3.0f), 2.0f);
}

TEST_F(CompositesTest, FactoryMadeCompositesHaveTheirDefaultValues)
{
    // Each class id is paired with the value its default-constructed object gives, at 4 for
    // curves.
    struct Case
    {
        const char* id;
        float expected;  // at (4, 2) or at 4
    };
    for (const Case& c :
         {Case{"{709DCE8B-8C2B-44c4-AF00-EF02D7F53121}", 4.0f}, Case{"{FA439331-DF20-4e00-8922-1FEEE83F9B39}", 4.0f},
          Case{"{C6B18AB7-10C4-46c3-975E-91255060ECA9}", 4.0f}, Case{"{B8280134-87FF-44ae-809E-1B645160B214}", 0.0f},
          Case{"{F95377FF-6828-4a2d-8CB9-2A63C47EA65D}", 0.0f}, Case{"{3D5E106B-C306-476c-8817-24E755168A5C}", 0.0f},
          Case{"{41B8F3B2-540C-4c85-B874-FFA435C71129}", 0.0f}})
    {
        // The factory builds the class from its id; the object must report that same id and give
        // the listed default value.
        std::unique_ptr<IFunction> f(static_cast<IFunction*>(Quarn::Runtime::CreateObject(c.id, kIFunctionId)));
        ASSERT_NE(f, nullptr) << c.id;
        EXPECT_STREQ(f->GetTypeId(), c.id);
        EXPECT_EQ(f->GetValue(4.0f), c.expected) << c.id;
    }
    // Every listed surface class gives 3 at (4, 2), which equals (4 + 2) / 2.
    for (const char* id : {"{3F409A8F-20F5-4531-80DA-99441215C125}", "{D9BEEC6F-C530-46c7-A19C-FF009E5E2C26}",
                           "{A8FBFEF4-0FFE-41a6-83AC-D8B94B84AABF}"})
    {
        std::unique_ptr<IBinaryFunction> f(
            static_cast<IBinaryFunction*>(Quarn::Runtime::CreateObject(id, kIBinaryFunctionId)));
        ASSERT_NE(f, nullptr) << id;
        EXPECT_EQ(f->GetValue(4.0f, 2.0f), 3.0f) << id;
    }
}

TEST_F(CompositesTest, CombinationReadWithoutFunc2ClonesTheIdentityAndOwnsEverything)
{
    // The stream holds func1 and combineFunction but no func2.
    CMemDataObject stream;
    std::unique_ptr<IFunction> square(New<&FL::Square>());
    std::unique_ptr<IBinaryFunction> sum(NewBinary<&FL::Sum>());
    ASSERT_TRUE(WriteFunctionMember(stream, "func1", square.get()));
    ASSERT_TRUE(WriteFunctionMember(stream, "combineFunction", sum.get()));

    CFunctionsCombination combination;
    EXPECT_EQ(combination.GetOwned(), 0);
    // The read reports failure for the missing func2, but it keeps what it read, becomes owning (0
    // to 1) and puts its own identity clone in func2's place.
    EXPECT_FALSE(combination.DeSerialize(stream));
    EXPECT_EQ(combination.GetOwned(), 1);
    EXPECT_NE(combination.GetFunc2(), GetSharedIdentity());
    EXPECT_STREQ(combination.GetFunc2()->GetTypeId(), GetSharedIdentity()->GetTypeId());
    // Sum(Square(3), identity(3)) = 9 + 3 = 12.
    EXPECT_EQ(combination.GetValue(3.0f), 12.0f);  // 9 + 3
    // The shared objects it borrowed before are alive.
    EXPECT_EQ(GetSharedIdentity()->GetValue(2.0f), 2.0f);
    EXPECT_EQ(GetSharedAverage()->GetValue(2.0f, 4.0f), 3.0f);
}

TEST_F(CompositesTest, CombinationBuiltWithNullMembersStaysEvaluable)
{
    // Null func1 and combiner become the identity and Average: (4 + 2) / 2 = 3.
    CFunctionsCombination owning(nullptr, Flat(2.0f), nullptr, 1);
    EXPECT_EQ(owning.GetValue(4.0f), 3.0f);  // Average(identity, 2)
    // All members null and borrowing: the average of identity(4) with itself is 4.
    CFunctionsCombination borrowing(nullptr, nullptr, nullptr, 0);
    EXPECT_EQ(borrowing.GetValue(4.0f), 4.0f);
    CBinaryFunctionsCombination surfaces(nullptr, nullptr, nullptr, 1);
    EXPECT_EQ(surfaces.GetValue(4.0f, 2.0f), 3.0f);
    // The clone gives the same 3, so cloning copes with members that were filled in by fallback.
    std::unique_ptr<IBinaryFunction> copy(surfaces.Clone());
    EXPECT_EQ(copy->GetValue(4.0f, 2.0f), 3.0f);
}

// Aggregates

struct FoldCase
{
    const char* name;
    // Returns a new default aggregate of the operation under test; its clone is filled with the
    // entries.
    IFunction* (*make)();
    std::vector<float> entries;  // NaN marks a null entry
    // Value of the filled aggregate at x = 1; every entry is a constant, so x does not matter.
    float expected;
};

template <float (*Op)(float, float)>
IFunction* NewOperation()
{
    // A default TFunctionsOperation for Op, with no entries.
    return new TFunctionsOperation<Op>();
}

// Adds parameters to CompositesTest, so each case also gets the alive counter checks.
class FoldTest : public CompositesTest, public ::testing::WithParamInterface<FoldCase>
{};

TEST_P(FoldTest, FoldsFromTheLeftSkippingNulls)
{
    const FoldCase& c = GetParam();
    std::unique_ptr<IFunction> made(c.make());
    auto* aggregate = dynamic_cast<TNFunctionsAggregate<IFunction>*>(made.get());
    ASSERT_NE(aggregate, nullptr);
    // Built through the public operations: an owning aggregate of the listed entries.
    std::unique_ptr<IFunction> owning(made->Clone());
    auto* entries = dynamic_cast<TNFunctionsAggregate<IFunction>*>(owning.get());
    // Sizes the list first; SetFunction ignores indices outside the list, so entries set before
    // the resize would be lost.
    entries->SetCount(int(c.entries.size()));
    for (int i = 0; i < int(c.entries.size()); ++i)
        entries->SetFunction(i, std::isnan(c.entries[i]) ? nullptr : Flat(c.entries[i]));
    // The fold runs left to right: 10 - 3 - 2 = 5 and 8 / 2 / 2 = 2.
    EXPECT_EQ(owning->GetValue(1.0f), c.expected) << c.name;
    // The value must survive a round trip through memory, null entries included.
    std::unique_ptr<IFunction> read = MathTest::RoundTripThroughMemory<IFunction>(*owning);
    ASSERT_NE(read, nullptr) << c.name;
    EXPECT_EQ(read->GetValue(1.0f), c.expected) << c.name;
}

// NaN is the null marker because no constant entry in the table uses it; since NaN == NaN is
// false, entries are checked with std::isnan.
const float kNull = std::numeric_limits<float>::quiet_NaN();

// A null inside the list is skipped (2 * 3 = 6); the table expects 0 for an empty sum, for a lone
// null and for a product whose first entry is null, and 1 / 0 gives infinity.
INSTANTIATE_TEST_SUITE_P(
    Operations, FoldTest,
    ::testing::Values(FoldCase{"empty sum", &NewOperation<&FL::Sum>, {}, 0.0f},
                      FoldCase{"difference", &NewOperation<&FL::Difference>, {10.0f, 3.0f, 2.0f}, 5.0f},
                      FoldCase{"division", &NewOperation<&FL::Division>, {8.0f, 2.0f, 2.0f}, 2.0f},
                      FoldCase{"product, null first", &NewOperation<&FL::Product>, {kNull, 2.0f, 3.0f}, 0.0f},
                      FoldCase{"product, null inside", &NewOperation<&FL::Product>, {2.0f, kNull, 3.0f}, 6.0f},
                      FoldCase{"sum of a null", &NewOperation<&FL::Sum>, {kNull}, 0.0f},
                      FoldCase{"division by zero", &NewOperation<&FL::Division>, {1.0f, 0.0f}, INFINITY}));

TEST_F(CompositesTest, CompositionChainsEntryZeroFirst)
{
    // Entry 0 is applied first and entry 1 to its result: -(3^2) = -9, while the reverse order
    // gives (-3)^2 = 9.
    CFunctionsComposition squareThenNegate(2, 1);
    squareThenNegate.SetFunction(0, New<&FL::Square>());
    squareThenNegate.SetFunction(1, New<&FL::Negate>());
    EXPECT_EQ(squareThenNegate.GetValue(3.0f), -9.0f);
    CFunctionsComposition negateThenSquare(2, 1);
    negateThenSquare.SetFunction(0, New<&FL::Negate>());
    negateThenSquare.SetFunction(1, New<&FL::Square>());
    EXPECT_EQ(negateThenSquare.GetValue(3.0f), 9.0f);
    // An empty composition and one with only null entries both pass x through unchanged.
    CFunctionsComposition empty;
    EXPECT_EQ(empty.GetValue(-2.0f), -2.0f);
    CFunctionsComposition nulls(3, 1);
    EXPECT_EQ(nulls.GetValue(-2.0f), -2.0f);
}

TEST_F(CompositesTest, SetCountReleasesTrailingEntriesAndGrowsWithNulls)
{
    CFunctionsSum sum(3, 1);
    for (int i = 0; i < 3; ++i)
        sum.SetFunction(i, new CCountedCurve(float(i + 1)));
    // 1 + 2 + 3 = 6.
    EXPECT_EQ(sum.GetValue(0.0f), 6.0f);
    // Shrinking an owning aggregate releases the trailing entries, leaving one counted curve
    // alive.
    sum.SetCount(1);
    EXPECT_EQ(CCountedCurve::alive, 1);
    // Growing adds null entries, which the sum skips, so only entry 0's value 1 remains.
    sum.SetCount(3);
    EXPECT_EQ(sum.GetCount(), 3);
    EXPECT_EQ(sum.GetFunction(1), nullptr);
    EXPECT_EQ(sum.GetFunction(2), nullptr);
    EXPECT_EQ(sum.GetValue(0.0f), 1.0f);
}

TEST_F(CompositesTest, SetFunctionOutsideTheListStoresNothing)
{
    CFunctionsProduct product(2, 1);
    CCountedCurve callers(5.0f);
    // Indices outside [0, count) are ignored: nothing is stored, the count stays 2, and nothing
    // later deletes the stack curve.
    product.SetFunction(5, &callers);
    product.SetFunction(-1, &callers);
    EXPECT_EQ(product.GetFunction(5), nullptr);
    EXPECT_EQ(product.GetCount(), 2);
    // A borrowing aggregate never deletes its entries.
    {
        CFunctionsProduct borrowing(1, 0);
        borrowing.SetFunction(0, &callers);
        EXPECT_EQ(borrowing.GetValue(0.0f), 5.0f);
    }
    // Only the stack curve is counted, so the borrowing product did not delete it when it went out
    // of scope.
    EXPECT_EQ(CCountedCurve::alive, 1);
}

TEST_F(CompositesTest, AggregateWritesANullEntryAndReadsItBack)
{
    // Entry 1 is left null, so the written list has a null item.
    CFunctionsSum sum(2, 1);
    sum.SetFunction(0, Flat(4.0f));
    CMemDataObject stream;
    ASSERT_TRUE(sum.Serialize(stream));

    // Reads the written "functions" list directly: it must hold itemCount 2, and item1 must be an
    // object whose isNull flag is true rather than a missing member.
    class CListProbe : public virtual Quarn::Serialization::IDeSerialize
    {
    public:
        bool DeSerialize(const Quarn::Serialization::IReadDataStream& list) override
        {
            int count = 0;
            EXPECT_TRUE(list.ReadInt("itemCount", count));
            EXPECT_EQ(count, 2);
            class CNullProbe : public virtual Quarn::Serialization::IDeSerialize
            {
            public:
                bool DeSerialize(const Quarn::Serialization::IReadDataStream& item) override
                {
                    bool isNull = false;
                    return item.ReadBool("isNull", isNull) && isNull;
                }
            } nullProbe;
            EXPECT_TRUE(list.ReadObject("item1", nullProbe));
            return true;
        }
    } probe;
    EXPECT_TRUE(stream.ReadObject("functions", probe));

    // A default sum restores the count of 2, becomes owning, keeps the null at index 1 and
    // evaluates to 4.
    CFunctionsSum read;
    EXPECT_TRUE(read.DeSerialize(stream));
    EXPECT_EQ(read.GetCount(), 2);
    EXPECT_EQ(read.GetOwned(), 1);
    EXPECT_NE(read.GetFunction(0), nullptr);
    EXPECT_EQ(read.GetFunction(1), nullptr);
    EXPECT_EQ(read.GetValue(0.0f), 4.0f);
}

TEST_F(CompositesTest, CompositesRoundTripThroughXmlText)
{
    // -(x^2 + 0 + |x - 3|) composed with a proxy of Sqrt, as a surface: sqrt((x + y) / 2).
    CFunctionsComposition chain(2, 1);
    // At 5 the sum is 5^2 + (null, skipped) + |5 - 3| = 27, and Negate makes the chain -27.
    CFunctionsSum* sum = new CFunctionsSum(3, 1);
    sum->SetFunction(0, New<&FL::Square>());
    sum->SetFunction(2, new CFunctionsCombination(New<&FL::Identity>(), Flat(3.0f), NewBinary<&FL::Distance>(), 1));
    chain.SetFunction(0, sum);
    chain.SetFunction(1, New<&FL::Negate>());
    CBinaryFunctionComposition surface(new CFunctionProxy(New<&FL::SquareRoot>(), 1),
                                       new CBinaryFunctionProxy(nullptr, 0), 1);
    // Each of the three XML layouts must give the same values and keep the sum's null middle
    // entry.
    for (int layout = 0; layout <= 2; ++layout)
    {
        std::unique_ptr<IFunction> curve = MathTest::RoundTripThroughXml<IFunction>(chain, layout);
        ASSERT_NE(curve, nullptr) << "layout " << layout;
        EXPECT_EQ(curve->GetValue(5.0f), -27.0f) << "layout " << layout;
        const auto* read = dynamic_cast<const CFunctionsComposition*>(curve.get());
        ASSERT_NE(read, nullptr);
        const auto* readSum = dynamic_cast<const CFunctionsSum*>(read->GetFunction(0));
        ASSERT_NE(readSum, nullptr);
        EXPECT_EQ(readSum->GetCount(), 3);
        EXPECT_EQ(readSum->GetFunction(1), nullptr);

        std::unique_ptr<IBinaryFunction> readSurface = MathTest::RoundTripThroughXml<IBinaryFunction>(surface, layout);
        ASSERT_NE(readSurface, nullptr) << "layout " << layout;
        // At (10, 8) the surface gives sqrt((10 + 8) / 2) = sqrt(9) = 3.
        EXPECT_EQ(readSurface->GetValue(10.0f, 8.0f), 3.0f) << "layout " << layout;
    }
}

TEST_F(CompositesTest, AggregateReadFailureLeavesItEmpty)
{
    // A list without its count.
    class CCountlessList : public virtual Quarn::Serialization::ISerialize
    {
    public:
        bool Serialize(Quarn::Serialization::IWriteDataStream& list) const override
        {
            CConstantFunction two(2.0f);
            // Writes only item0 and no itemCount.
            return WriteFunctionMember(list, "item0", &two);
        }
    };
    CMemDataObject stream;
    ASSERT_TRUE(stream.WriteObject("functions", CCountlessList()));
    CFunctionsComposition composition(1, 1);
    composition.SetFunction(0, new CCountedCurve(3.0f));
    // The read fails without itemCount; the composition is left empty and releases the counted
    // curve it owned, which TearDown checks.
    EXPECT_FALSE(composition.DeSerialize(stream));
    EXPECT_EQ(composition.GetCount(), 0);
    // An empty composition passes 7 through unchanged.
    EXPECT_EQ(composition.GetValue(7.0f), 7.0f);

    // A list whose second entry cannot be rebuilt: the first one read is not kept either.
    class CBrokenList : public virtual Quarn::Serialization::ISerialize
    {
    public:
        bool Serialize(Quarn::Serialization::IWriteDataStream& list) const override
        {
            CConstantFunction two(2.0f);
            // A counted curve, not a factory-registered class, so item1 cannot be recreated when
            // read; it lives only during this Serialize call.
            CCountedCurve unregistered(1.0f);
            return list.WriteInt("itemCount", 2) && WriteFunctionMember(list, "item0", &two) &&
                   WriteFunctionMember(list, "item1", &unregistered);
        }
    };
    CMemDataObject broken;
    ASSERT_TRUE(broken.WriteObject("functions", CBrokenList()));
    CFunctionsSum sum;
    // Failing on item1 also drops the already read item0, leaving an empty sum that evaluates to
    // 0.
    EXPECT_FALSE(sum.DeSerialize(broken));
    EXPECT_EQ(sum.GetCount(), 0);
    EXPECT_EQ(sum.GetValue(1.0f), 0.0f);
}

TEST_F(CompositesTest, AggregateCloneOwnsCopiesAndKeepsTheCount)
{
    CCountedCurve callers(2.0f);
    // A borrowing division whose entries 0 and 2 are the stack curve and whose entry 1 is null.
    CFunctionsDivision borrowing(3, 0);
    borrowing.SetFunction(0, &callers);
    borrowing.SetFunction(2, &callers);
    // The clone owns copies: the same count of 3, owned 1, new objects for entries 0 and 2 and a
    // null kept at 1.
    std::unique_ptr<CFunctionsDivision> copy(borrowing.Clone());
    EXPECT_EQ(copy->GetCount(), 3);
    EXPECT_EQ(copy->GetOwned(), 1);
    EXPECT_NE(copy->GetFunction(0), &callers);
    EXPECT_EQ(copy->GetFunction(1), nullptr);
    // The null entry is skipped: 2 / 2 = 1.
    EXPECT_EQ(copy->GetValue(0.0f), 1.0f);
    // The stack curve plus the clone's two copies.
    EXPECT_EQ(CCountedCurve::alive, 3);
}

// Mux

class CCurveList : public virtual Quarn::Containers::IConstValueVector<const IFunction&>
{
public:
    // Every curve is created in the constructor; GetValue hands out references into the vector, so
    // it must not grow afterwards.
    explicit CCurveList(std::vector<float> values)
    {
        for (float v : values)
            curves.emplace_back(v);
    }
    int GetCount() const override { return int(curves.size()); }
    const IFunction& GetValue(int index) const override { return curves[index]; }

private:
    std::vector<CConstantFunction> curves;
};

TEST_F(CompositesTest, MuxJoinsTwoListsLeftFirst)
{
    CCurveList left({1.0f, 2.0f, 3.0f});
    CCurveList right({10.0f, 20.0f});
    // The mux joins the lists left first: indices 0 to 2 come from left and 3 to 4 are right's 0
    // to 1, returned by reference rather than copied.
    CConstFunctionValuesMux mux(&left, &right);
    EXPECT_EQ(mux.GetCount(), 5);
    EXPECT_EQ(&mux.GetValue(3), &right.GetValue(0));
    EXPECT_EQ(mux.GetValue(2).GetValue(0.0f), 3.0f);
    EXPECT_EQ(mux.GetValue(4).GetValue(0.0f), 20.0f);
    // Out of range answers the identity instead of reading past a list.
    EXPECT_EQ(&mux.GetValue(5), GetSharedIdentity());
    EXPECT_EQ(&mux.GetValue(-1), GetSharedIdentity());
    // A null second list leaves only right's two entries.
    mux.Set(&right, nullptr);
    EXPECT_EQ(mux.GetCount(), 2);
    EXPECT_EQ(mux.GetValue(0).GetValue(0.0f), 10.0f);
}

}  // namespace

// In-place assignment, which lets a publisher copy a changing curve into its earlier copy.

TEST_F(CompositesTest, AssignInPlaceCopiesValuesOfTheSameClassAndShape)
{
    // The source multiplies constant 2 by identity(x) + 3; factor is kept so the source can be
    // changed after cloning.
    TFunctionsOperation<&FL::Product> source(2, 1);
    CConstantFunction* factor = new CConstantFunction(2.0f);
    source.SetFunction(0, factor);
    source.SetFunction(1, new CFunctionsCombination(New<&FL::Identity>(), Flat(3.0f), NewBinary<&FL::Sum>(), 1));
    std::unique_ptr<TFunctionsOperation<&FL::Product>> copy(source.Clone());
    const IFunction* entry = copy->GetFunction(1);

    // After the change, in-place assignment writes the source's values into the copy's existing
    // objects: 5 * (1 + 3) = 20.
    factor->SetConstant(5.0f);
    EXPECT_TRUE(AssignInPlace<IFunction>(*copy, source));
    EXPECT_EQ(copy->GetValue(1.0f), 20.0f);
    // The entries were written, not replaced.
    EXPECT_EQ(copy->GetFunction(1), entry);
}

TEST_F(CompositesTest, AssignInPlaceRefusesAnotherClassOrShapeOrBorrowedEntries)
{
    // Builds a product of count entries: owned constants of 2, or borrowed shared identities when
    // owned is 0.
    auto product = [](int count, int owned) {
        auto* f = new TFunctionsOperation<&FL::Product>(count, owned);
        for (int i = 0; i < count; ++i)
            f->SetFunction(i, owned == 1 ? Flat(2.0f) : TFunction<&FL::Identity>::GetInstance());
        return f;
    };
    const struct
    {
        const char* name;
        IFunction* target;
        IFunction* source;
    } cases[] = {
        {"other class", Flat(1.0f), New<&FL::Identity>()},
        {"other operation", product(1, 1), new TFunctionsOperation<&FL::Sum>(1, 1)},
        {"composition from operation", new CFunctionsComposition(1, 1), product(1, 1)},
        {"fewer entries", product(1, 1), product(2, 1)},
        {"null where the target has an entry", product(1, 1), new TFunctionsOperation<&FL::Product>(1, 1)},
        {"borrowed entries", product(1, 0), product(1, 0)},
        {"other library function", New<&FL::Identity>(), New<&FL::Square>()},
    };
    for (const auto& c : cases)
    {
        // Both sides are deleted here; the borrowing products never delete the shared identity
        // they hold.
        std::unique_ptr<IFunction> target(c.target);
        std::unique_ptr<IFunction> source(c.source);
        EXPECT_FALSE(AssignInPlace<IFunction>(*target, *source)) << c.name;
    }
    // A proxy cannot take a value in place: it is cloned instead.
    CFunctionProxy proxy(Flat(1.0f), 1);
    CFunctionProxy other(Flat(2.0f), 1);
    EXPECT_FALSE(AssignInPlace<IFunction>(proxy, other));
}
