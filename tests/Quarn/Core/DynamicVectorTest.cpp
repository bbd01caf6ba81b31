/*
 * Checks a resizable array that is parameterized by a growth strategy and a copier. The strategy
 * turns the current capacity and a requested size into a new capacity. SetSize reallocates when
 * the size outgrows the capacity, or when asked to shrink and the strategy gives a smaller
 * capacity. TDynamicVector carries its elements over to the new block, while its base
 * TNCDynamicVector leaves default-built ones. Counted elements and forced allocation failures
 * check that nothing leaks and that a failed growth changes nothing.
 */
#include "Quarn/Core/DynamicVector.h"

#include <cstring>
#include <new>
#include <gtest/gtest.h>

#include "Quarn/Audio/DSP/AllocationCounter.h"

#include "Quarn/Core/CountedElement.h"

using Quarn::Core::CExpGrowthStrategy;
using Quarn::Core::CStepGrowthStrategy;
using Quarn::Core::TDynamicVector;
using Quarn::Core::TEqualOperatorCopier;
using Quarn::Core::TMemoryCopier;
using Quarn::Core::TNCDynamicVector;
using QuarnTest::CCountedElement;

namespace {

struct StepCase
{
    // Current capacity, requested size, and the capacity the strategy should return.
    int capacity;
    int request;
    int expected;
};

class StepGrowthTest : public ::testing::TestWithParam<StepCase>
{};

TEST_P(StepGrowthTest, NewCapacity)
{
    const StepCase& c = GetParam();
    EXPECT_EQ(c.expected, CStepGrowthStrategy(1).GetNewCapacity(c.capacity, c.request));
}

// With step 1 the result is the larger of request and capacity+1 when growing (10,11→11;
// 10,20→20). A request from capacity−1 up to capacity keeps the capacity (10,9→10; 1,0→1). Any
// lower request becomes the capacity (10,8→8; 2,0→0).
INSTANTIATE_TEST_SUITE_P(Rule, StepGrowthTest,
                         ::testing::Values(StepCase{10, 11, 11}, StepCase{10, 20, 20}, StepCase{10, 10, 10},
                                           StepCase{10, 9, 10}, StepCase{10, 8, 8}, StepCase{10, 0, 0},
                                           StepCase{1, 0, 1}, StepCase{2, 0, 0}, StepCase{0, 1, 1}, StepCase{0, 0, 0}));

TEST(StepGrowth, LargerStepGrowsByTheStep)
{
    // With step 8, growth goes to capacity+8 unless the request is larger (10,11→18; 10,30→30).
    // The capacity stays while the request is at least capacity−8 (10,2→10), and drops to the
    // request below that (10,1→1).
    CStepGrowthStrategy strategy(8);
    EXPECT_EQ(18, strategy.GetNewCapacity(10, 11));
    EXPECT_EQ(30, strategy.GetNewCapacity(10, 30));
    EXPECT_EQ(10, strategy.GetNewCapacity(10, 2));
    EXPECT_EQ(1, strategy.GetNewCapacity(10, 1));
}

class ExpGrowthTest : public ::testing::TestWithParam<StepCase>
{};

TEST_P(ExpGrowthTest, NewCapacity)
{
    const StepCase& c = GetParam();
    EXPECT_EQ(c.expected, CExpGrowthStrategy().GetNewCapacity(c.capacity, c.request));
}

// Growth goes to half again the capacity, rounded up to a multiple of 4 (4→8, 12→20, 48→72), or to
// the rounded request when that is larger (4,101→104; 0,2→4). Near the int limit it stops at
// 2147483644, or at the request itself. When shrinking, 12,8 keeps 12 but 12,7 gives 8, and 0
// gives 0.
INSTANTIATE_TEST_SUITE_P(Rule, ExpGrowthTest,
                         ::testing::Values(StepCase{0, 2, 4}, StepCase{4, 5, 8}, StepCase{8, 9, 12},
                                           StepCase{12, 13, 20}, StepCase{20, 21, 32}, StepCase{32, 33, 48},
                                           StepCase{48, 49, 72}, StepCase{4, 100, 100}, StepCase{4, 101, 104},
                                           StepCase{12, 8, 12}, StepCase{12, 7, 8}, StepCase{12, 0, 0},
                                           StepCase{12, 1, 4}, StepCase{0, 0, 0},
                                           StepCase{2000000000, 2000000001, 2147483644},
                                           StepCase{2147483644, 2147483647, 2147483647}));

TEST(ExpGrowth, LargeCapacityDoesNotOverflow)
{
    // 3c / 2 of this capacity is beyond int; the target is still the request.
    EXPECT_GE(CExpGrowthStrategy().GetNewCapacity(1500000000, 1500000001), 1500000001);
}

TEST(DynamicVector, StepOneCapacityTenEdgeCases)
{
    // As the step-one table gives, 9 keeps capacity 10 while 8 reallocates to exactly 8. Without
    // shrinking, 8 keeps 10 and 11 grows to exactly 11.
    TDynamicVector<int> v(10);
    v.SetSize(9, true);
    EXPECT_EQ(10, v.GetCapacity());
    EXPECT_EQ(9, v.GetSize());
    v.SetSize(8, true);
    EXPECT_EQ(8, v.GetCapacity());

    TDynamicVector<int> w(10);
    w.SetSize(8, false);
    EXPECT_EQ(10, w.GetCapacity());
    w.SetSize(11, false);
    EXPECT_EQ(11, w.GetCapacity());
    EXPECT_EQ(11, w.GetSize());
}

TEST(DynamicVector, ShrinkKeepsFirstElementsAndGrowthDefaultsTheRest)
{
    CCountedElement::ResetCounters();
    {
        // The shrink keeps the first two values, and the growth copies them and default-builds the
        // new slots (value -1). Alive 4 shows the dropped elements were destroyed.
        TDynamicVector<CCountedElement> v(5);
        for (int i = 0; i < 5; ++i)
            v[i].SetValue(10 + i);
        v.SetSize(2, true);
        EXPECT_EQ(2, v.GetCapacity());
        EXPECT_EQ(10, v[0].GetValue());
        EXPECT_EQ(11, v[1].GetValue());
        v.SetSize(4, false);
        EXPECT_EQ(4, v.GetCapacity());
        EXPECT_EQ(10, v[0].GetValue());
        EXPECT_EQ(11, v[1].GetValue());
        EXPECT_EQ(-1, v[2].GetValue());
        EXPECT_EQ(-1, v[3].GetValue());
        EXPECT_EQ(4, CCountedElement::Alive());
    }
    EXPECT_EQ(0, CCountedElement::Alive());
}

TEST(DynamicVector, NoCopyVectorLosesElementsOnReallocation)
{
    CCountedElement::ResetCounters();
    {
        // After reallocation all six hold the default -1 and no assignment ran, so old values are
        // not carried over. Alive 6 shows the old five were still destroyed.
        TNCDynamicVector<CCountedElement> v(5);
        for (int i = 0; i < 5; ++i)
            v[i].SetValue(i);
        v.SetSize(6, false);
        EXPECT_EQ(6, v.GetCapacity());
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(-1, v[i].GetValue()) << i;
        EXPECT_EQ(0, CCountedElement::assignments);
        EXPECT_EQ(6, CCountedElement::Alive());
    }
    EXPECT_EQ(0, CCountedElement::Alive());
}

TEST(DynamicVector, SetSizeZero)
{
    // Shrinking to zero frees the block, and without shrinking the block stays. A capacity of 1
    // stays either way, as the step rule keeps 1 for a request of 0.
    TDynamicVector<int> freed(2);
    freed.SetSize(0, true);
    EXPECT_EQ(nullptr, freed.GetData());
    EXPECT_EQ(0, freed.GetCapacity());

    TDynamicVector<int> kept(2);
    kept.SetSize(0, false);
    EXPECT_NE(nullptr, kept.GetData());
    EXPECT_EQ(2, kept.GetCapacity());

    for (bool shrink : {false, true})
    {
        TDynamicVector<int> one(1);
        one.SetSize(0, shrink);
        EXPECT_NE(nullptr, one.GetData());
        EXPECT_EQ(1, one.GetCapacity());
        EXPECT_EQ(0, one.GetSize());
    }
}

TEST(DynamicVector, MemoryCopierKeepsExactBitPatterns)
{
    const uint32_t patterns[] = {0x7fc00001u, 0x80000000u, 0x00000001u, 0x7f800000u, 0xffffffffu};
    // The memory copier moves raw bytes. The patterns are read back as integers after the growth
    // to 40, so any change in the bits would show.
    TDynamicVector<float, CStepGrowthStrategy, TMemoryCopier> v(5);
    std::memcpy(v.GetData(), patterns, sizeof(patterns));
    v.SetSize(40, false);
    uint32_t kept[5];
    std::memcpy(kept, v.GetData(), sizeof(kept));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(patterns[i], kept[i]) << i;
}

TEST(DynamicVector, ReducingAndRaisingWithinCapacityShowsOldElements)
{
    // Lowering and raising the size within the capacity neither reallocates nor resets slots, so
    // 103 and 104 are still there.
    TDynamicVector<int> v(5);
    for (int i = 0; i < 5; ++i)
        v[i] = 100 + i;
    v.SetSize(3, false);
    v.SetSize(5, false);
    EXPECT_EQ(5, v.GetCapacity());
    EXPECT_EQ(103, v[3]);
    EXPECT_EQ(104, v[4]);
}

TEST(DynamicVector, GrowingOneAtATimeReallocatesEveryStep)
{
    // Starting with no block, each one-element growth reallocates to exactly the new size and
    // copies the earlier values.
    TDynamicVector<int> v;
    EXPECT_EQ(nullptr, v.GetData());
    for (int n = 1; n <= 5; ++n)
    {
        v.SetSize(n, false);
        v[n - 1] = n;
        EXPECT_EQ(n, v.GetCapacity());
    }
    for (int n = 0; n < 5; ++n)
        EXPECT_EQ(n + 1, v[n]);
}

TEST(DynamicVector, CopyConstructionAndAssignmentAreDeepAndIndependent)
{
    CCountedElement::ResetCounters();
    {
        TDynamicVector<CCountedElement> a(3);
        for (int i = 0; i < 3; ++i)
            a[i].SetValue(i * 2);
        a.SetSize(2, false);  // capacity stays 3: the copy takes only the size
        // The copy holds size 2 and capacity 2, and changing b leaves a untouched. Assigning into
        // a capacity-7 vector gives size 2, self-assignment keeps the values, and Alive 0 shows
        // nothing leaked.
        TDynamicVector<CCountedElement> b(a);
        EXPECT_EQ(2, b.GetSize());
        EXPECT_EQ(2, b.GetCapacity());
        EXPECT_EQ(2, b[1].GetValue());
        b[0].SetValue(99);
        EXPECT_EQ(0, a[0].GetValue());

        TDynamicVector<CCountedElement> c(7);
        c = a;
        EXPECT_EQ(2, c.GetSize());
        EXPECT_EQ(2, c[1].GetValue());
        c = c;
        EXPECT_EQ(2, c[1].GetValue());
    }
    EXPECT_EQ(0, CCountedElement::Alive());
}

TEST(DynamicVector, NegativeSizeCountsAsZero)
{
    // A negative size gives size 0 and keeps the capacity of 4.
    TDynamicVector<int> v(4);
    v.SetSize(-3, false);
    EXPECT_EQ(0, v.GetSize());
    EXPECT_EQ(4, v.GetCapacity());
}

// A growth that runs out of memory leaves the vector as it was, size and elements, for both kinds
// of vector: an owner that frees its elements by the size then frees only what it has.
TEST(DynamicVector, AGrowthThatRunsOutOfMemoryLeavesTheVectorAsItWas)
{
    TDynamicVector<int> keeping(3);
    TNCDynamicVector<int> plain(3);
    for (int i = 0; i < 3; ++i)
        keeping[i] = plain[i] = 10 + i;
    // The cast lets one loop resize both vectors through the base, and since SetSize is virtual,
    // the keeping vector's own resize runs.
    for (TNCDynamicVector<int>* v : {static_cast<TNCDynamicVector<int>*>(&keeping), &plain})
    {
        {
            Quarn::Testing::CAllocationFailure failure(1);
            // While the failure object lives, the growth to 100 is expected to throw, after which
            // size, capacity and values must be unchanged.
            EXPECT_THROW(v->SetSize(100), std::bad_alloc);
        }
        EXPECT_EQ(3, v->GetSize());
        EXPECT_EQ(3, v->GetCapacity());
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(10 + i, (*v)[i]);
    }
}

TEST(DynamicVector, DestructionThroughTheBaseFreesEveryElement)
{
    CCountedElement::ResetCounters();
    // Deleting through the base after the keeping resize to 9 must destroy every element, and
    // Alive 0 checks that.
    TNCDynamicVector<CCountedElement>* v = new TDynamicVector<CCountedElement>(4);
    v->SetSize(9, false);  // virtual: the keeping resize
    delete v;
    EXPECT_EQ(0, CCountedElement::Alive());
}

}  // namespace
