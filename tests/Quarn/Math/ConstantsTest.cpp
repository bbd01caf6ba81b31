/*
 * Exercises the constant value holders (plain constant, constant curve and constant surface) and
 * the constant composites, which combine two constants through a surface or apply a curve to a
 * constant. The tests check values, type ids, Clone, persistence under "value", fallbacks when
 * reading fails, and ownership. Members are released only when owned, and reading or cloning
 * leaves a composite owning what it holds. ConstantsTest registers the types before each test;
 * CRefusingStream fails one chosen member name, so the composites can be checked for writing their
 * other members.
 */
#include <gtest/gtest.h>

#include <memory>

#include "MathTestUtils.h"
#include "Quarn/Math/Constant.h"
#include "Quarn/Math/ConstantBinaryFunction.h"
#include "Quarn/Math/ConstantComposition.h"
#include "Quarn/Math/ConstantFunction.h"
#include "Quarn/Math/ConstantsCombination.h"
#include "Quarn/Math/LibraryFunctions.h"
#include "Quarn/Serialization/MemDataObject.h"

using namespace Quarn::Math;
using Quarn::Serialization::CMemDataObject;
namespace FL = Quarn::Math::FunctionsLibrary;

namespace {

// Interface id passed to CreateObject for constant objects.
const char kIConstantId[] = "{EAD44198-7EE3-4880-BC12-476597EF40AA}";

// Fresh clones of the shared surfaces, so that an owning combination can delete them; they are
// passed to cases as function pointers.
IBinaryFunction* NewDifference()
{
    return TBinaryFunction<&FL::Difference>::GetInstance()->Clone();
}
IBinaryFunction* NewDivision()
{
    return TBinaryFunction<&FL::Division>::GetInstance()->Clone();
}

// A write stream that refuses one name and takes the others.
class CRefusingStream : public CMemDataObject
{
public:
    explicit CRefusingStream(const char* refused) : refused(refused) {}
    // A refused name returns false without writing; every other name goes to the memory stream.
    bool WriteObject(const char* name, const Quarn::Serialization::ISerialize& object) override
    {
        if (std::strcmp(name, refused) == 0)
            return false;
        return CMemDataObject::WriteObject(name, object);
    }

private:
    const char* refused;
};

class ConstantsTest : public ::testing::Test
{
protected:
    void SetUp() override { MathTest::EnsureRegistered(); }
};

TEST_F(ConstantsTest, ValueHoldersAnswerTheirValueForAnyArguments)
{
    CConstant constant(1.5f);
    CConstantFunction curve(2.5f);
    CConstantBinaryFunction surface(3.5f);
    EXPECT_EQ(constant.GetValue(), 1.5f);
    EXPECT_EQ(curve.GetValue(-100.0f), 2.5f);
    EXPECT_EQ(surface.GetValue(7.0f, -7.0f), 3.5f);
    EXPECT_STREQ(constant.GetTypeId(), "{8794ACBA-1CC8-4ab8-902F-3A2C352E66CE}");
    EXPECT_STREQ(curve.GetTypeId(), "{72E2E475-5248-41cb-BBE2-9E1F1E4BAF30}");
    EXPECT_STREQ(surface.GetTypeId(), "{D21815E0-885C-4996-B493-90E08E953055}");
}

TEST_F(ConstantsTest, SetConstantChangesTheValueButNotEarlierClones)
{
    CConstantFunction curve(1.0f);
    // The clone is taken before SetConstant, so it keeps the old value 1 while the original
    // answers 5 for any x.
    std::unique_ptr<IFunction> before(curve.Clone());
    curve.SetConstant(5.0f);
    EXPECT_EQ(curve.GetValue(0.0f), 5.0f);
    EXPECT_EQ(curve.GetValue(123.0f), 5.0f);
    EXPECT_EQ(curve.GetConstant(), 5.0f);
    EXPECT_EQ(before->GetValue(0.0f), 1.0f);
}

TEST_F(ConstantsTest, ValueHoldersPersistTheirValueUnderValue)
{
    CMemDataObject stream;
    ASSERT_TRUE(CConstantBinaryFunction(-0.25f).Serialize(stream));
    float stored = 0.0f;
    // The value is stored under "value", and reading it replaces the 9 with -0.25.
    EXPECT_TRUE(stream.ReadFloat("value", stored));
    EXPECT_EQ(stored, -0.25f);
    CConstantBinaryFunction read(9.0f);
    EXPECT_TRUE(read.DeSerialize(stream));
    EXPECT_EQ(read.GetValue(0.0f, 0.0f), -0.25f);

    CConstant untouched(4.0f);
    // Reading from an empty stream fails and leaves the old value 4 in place.
    EXPECT_FALSE(untouched.DeSerialize(CMemDataObject()));
    EXPECT_EQ(untouched.GetValue(), 4.0f);
}

// Combinations of constants: func1 is always the first argument of the combiner.
struct CombinationCase
{
    const char* name;
    IBinaryFunction* (*combiner)();
    float a;
    float b;
    float expected;
};

class ConstantsCombinationTest : public ConstantsTest, public ::testing::WithParamInterface<CombinationCase>
{};

TEST_P(ConstantsCombinationTest, CombinesFirstOperandAsFirstArgument)
{
    const CombinationCase& c = GetParam();
    // Difference(2, 3) = -1 and Division(2, 3) is about 0.6666667; the swapped order would give 1
    // and 1.5. EXPECT_FLOAT_EQ allows a few units in the last place.
    CConstantsCombination combination(new CConstant(c.a), new CConstant(c.b), c.combiner(), 1);
    EXPECT_FLOAT_EQ(combination.GetValue(), c.expected) << c.name;
    std::unique_ptr<IConstant> copy(combination.Clone());
    EXPECT_FLOAT_EQ(copy->GetValue(), c.expected) << c.name;
    std::unique_ptr<IConstant> read = MathTest::RoundTripThroughMemory<IConstant>(combination);
    ASSERT_NE(read, nullptr);
    EXPECT_FLOAT_EQ(read->GetValue(), c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Operators, ConstantsCombinationTest,
                         ::testing::Values(CombinationCase{"Difference", &NewDifference, 2.0f, 3.0f, -1.0f},
                                           CombinationCase{"Division", &NewDivision, 2.0f, 3.0f, 0.6666667f}));

TEST_F(ConstantsTest, FactoryMadeCompositesEvaluateToZero)
{
    std::unique_ptr<IConstant> combination(
        static_cast<IConstant*>(Quarn::Runtime::CreateObject("{5145420A-1DCF-449e-8AC4-0006CF96D0F2}", kIConstantId)));
    ASSERT_NE(combination, nullptr);
    // The default combination and composition made by the factory both evaluate to 0.
    EXPECT_EQ(combination->GetValue(), 0.0f);
    std::unique_ptr<IConstant> composition(
        static_cast<IConstant*>(Quarn::Runtime::CreateObject("{83F37E7C-0ABF-4083-9F35-DD6310CC0951}", kIConstantId)));
    ASSERT_NE(composition, nullptr);
    EXPECT_EQ(composition->GetValue(), 0.0f);

    // The default combination stores two zero constants and Average.
    CConstantsCombination defaults;
    EXPECT_STREQ(defaults.GetFunc1()->GetTypeId(), CConstant::GetClassTypeId());
    EXPECT_EQ(defaults.GetFunc1()->GetValue(), 0.0f);
    EXPECT_EQ(defaults.GetFunc2()->GetValue(), 0.0f);
    EXPECT_STREQ(defaults.GetCombineFunction()->GetTypeId(), GetSharedAverage()->GetTypeId());
    EXPECT_NE(defaults.GetCombineFunction(), GetSharedAverage());
}

TEST_F(ConstantsTest, CompositionAppliesTheFunctionToTheConstant)
{
    // Square(-3) = 9, and the same value comes back after a round trip through memory.
    CConstantComposition composition(TFunction<&FL::Square>::GetInstance()->Clone(), new CConstant(-3.0f), 1);
    EXPECT_EQ(composition.GetValue(), 9.0f);
    std::unique_ptr<IConstant> read = MathTest::RoundTripThroughMemory<IConstant>(composition);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetValue(), 9.0f);
}

TEST_F(ConstantsTest, CompositionReadFromNothingFallsBackToBorrowedIdentityAndZero)
{
    // ConstantsTest does not reset the counter, so this test does it by hand.
    MathTest::CCountedCurve::alive = 0;
    {
        CConstantComposition composition(new MathTest::CCountedCurve(7.0f), new CConstant(1.0f), 1);
        EXPECT_EQ(composition.GetValue(), 7.0f);
        // The failed read releases the owned counted curve and falls back to the borrowed shared
        // identity and a zero constant, so the value is 0.
        EXPECT_FALSE(composition.DeSerialize(CMemDataObject()));
        // The owned curve was released; the fallback is the shared identity, borrowed.
        EXPECT_EQ(MathTest::CCountedCurve::alive, 0);
        EXPECT_EQ(composition.GetFunction(), GetSharedIdentity());
        EXPECT_STREQ(composition.GetConstFunction()->GetTypeId(), CConstant::GetClassTypeId());
        EXPECT_EQ(composition.GetValue(), 0.0f);
    }
    // Destroying the composition left the shared identity alive.
    EXPECT_EQ(GetSharedIdentity()->GetValue(2.0f), 2.0f);
}

TEST_F(ConstantsTest, CompositionWritesBothMembersEvenWhenTheFirstIsRefused)
{
    CConstantComposition composition;
    // Writing the "function" member is refused, so Serialize reports false, yet it still writes
    // "constFunction".
    CRefusingStream stream("function");
    EXPECT_FALSE(composition.Serialize(stream));
    EXPECT_TRUE(stream.HasValue("constFunction"));
}

TEST_F(ConstantsTest, CombinationWithoutCombinerKeepsTheReadOperandsAndAverages)
{
    // func1 and func2 are present but no combineFunction: the read fails, keeps the operands 2 and
    // 4, averages them to 3 and owns its members.
    CMemDataObject stream;
    CConstant two(2.0f);
    CConstant four(4.0f);
    ASSERT_TRUE(WriteFunctionMember(stream, "func1", &two));
    ASSERT_TRUE(WriteFunctionMember(stream, "func2", &four));
    CConstantsCombination combination;
    EXPECT_FALSE(combination.DeSerialize(stream));
    EXPECT_EQ(combination.GetValue(), 3.0f);
    EXPECT_EQ(combination.GetOwned(), 1);
}

TEST_F(ConstantsTest, CombinationReadDoesNotDeleteBorrowedMembersAndOwnsWhatItRead)
{
    CConstant a(1.0f);
    CConstant b(2.0f);
    // Serialized as Difference(5, 6) = -1.
    CConstantsCombination source(new CConstant(5.0f), new CConstant(6.0f), NewDifference(), 1);
    CMemDataObject stream;
    ASSERT_TRUE(source.Serialize(stream));

    // Borrows stack constants and the shared Average: (1 + 2) / 2 = 1.5.
    CConstantsCombination borrowing(&a, &b, GetSharedAverage(), 0);
    EXPECT_EQ(borrowing.GetValue(), 1.5f);
    // After the read it owns new members and gives -1, while the borrowed stack constants and the
    // shared Average are left alive.
    EXPECT_TRUE(borrowing.DeSerialize(stream));
    EXPECT_EQ(borrowing.GetOwned(), 1);
    EXPECT_EQ(borrowing.GetValue(), -1.0f);
    // The borrowed members are still alive and untouched.
    EXPECT_EQ(a.GetValue(), 1.0f);
    EXPECT_EQ(b.GetValue(), 2.0f);
    EXPECT_EQ(GetSharedAverage()->GetValue(1.0f, 3.0f), 2.0f);
}

TEST_F(ConstantsTest, CloneOfABorrowingCombinationOwnsCopies)
{
    CConstant a(8.0f);
    CConstant b(2.0f);
    std::unique_ptr<IConstant> copy;
    {
        // With owned 0 the combination never deletes its fresh Division, so the test deletes it
        // after cloning; the clone owns copies and gives 8 / 2 = 4.
        CConstantsCombination borrowing(&a, &b, NewDivision(), 0);
        copy.reset(borrowing.Clone());
        delete borrowing.GetCombineFunction();
    }
    const auto* combination = dynamic_cast<const CConstantsCombination*>(copy.get());
    ASSERT_NE(combination, nullptr);
    EXPECT_EQ(combination->GetOwned(), 1);
    EXPECT_NE(combination->GetFunc1(), &a);
    EXPECT_EQ(copy->GetValue(), 4.0f);
}

TEST_F(ConstantsTest, TreeOfCompositesRoundTripsIntoAFactoryMadeObject)
{
    // (sqrt(16) - (2 / 8)) through Negate: -(4 - 0.25) = -3.75
    CConstantComposition tree(
        TFunction<&FL::Negate>::GetInstance()->Clone(),
        new CConstantsCombination(
            new CConstantComposition(TFunction<&FL::SquareRoot>::GetInstance()->Clone(), new CConstant(16.0f), 1),
            new CConstantsCombination(new CConstant(2.0f), new CConstant(8.0f), NewDivision(), 1), NewDifference(), 1),
        1);
    EXPECT_EQ(tree.GetValue(), -3.75f);

    CMemDataObject stream;
    ASSERT_TRUE(tree.Serialize(stream));
    CConstantComposition read;
    // A default composition fully replaced by the read.
    EXPECT_TRUE(read.DeSerialize(stream));
    EXPECT_EQ(read.GetValue(), -3.75f);

    // Each of the three XML layouts must rebuild a tree with the same value.
    for (int layout = 0; layout <= 2; ++layout)
    {
        std::unique_ptr<IConstant> fromXml = MathTest::RoundTripThroughXml<IConstant>(tree, layout);
        ASSERT_NE(fromXml, nullptr) << "layout " << layout;
        EXPECT_EQ(fromXml->GetValue(), -3.75f) << "layout " << layout;
    }
}

}  // namespace
