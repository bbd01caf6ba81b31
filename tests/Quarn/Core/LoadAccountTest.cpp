#include "Quarn/Core/LoadAccount.h"

#include "Quarn/Core/ThreadClock.h"

#include <gtest/gtest.h>

using Quarn::Core::CLoadAccount;

TEST(LoadAccount, AnyKindRunningOutSpendsTheWholeAccountAndNamesTheFirst)
{
    CLoadAccount account;
    account.SetLimit(CLoadAccount::eImageBytes, 100);
    EXPECT_TRUE(account.Take(CLoadAccount::eImageBytes, 100));
    EXPECT_FALSE(account.IsSpent());
    EXPECT_FALSE(account.Fits(CLoadAccount::eImageBytes, 1));
    EXPECT_FALSE(account.IsSpent()) << "weighing does not spend";

    EXPECT_FALSE(account.Take(CLoadAccount::eImageBytes, 1));
    EXPECT_TRUE(account.IsSpent());
    EXPECT_FALSE(account.Take(CLoadAccount::eFontBytes, 1) && account.Fits(CLoadAccount::eElements, 1));
    EXPECT_EQ(CLoadAccount::eImageBytes, account.GetSpentKind());

    // Running out through the bare budget (text substitution) spends it too.
    CLoadAccount text;
    text.SetLimit(CLoadAccount::eText, 3);
    EXPECT_FALSE(text.GetBudget(CLoadAccount::eText).Take(4));
    EXPECT_EQ(CLoadAccount::eText, text.GetSpentKind());
}

TEST(LoadAccount, AnItemCostsWhatItTookWithoutItsNestedItemsAndGivesItBack)
{
    CLoadAccount account;
    CLoadAccount::CAmounts outer, inner;
    {
        CLoadAccount::CItemCost outerCost(&account);
        account.Take(CLoadAccount::eElements, 10);
        {
            CLoadAccount::CItemCost innerCost(&account);
            account.Take(CLoadAccount::eElements, 7);
            account.GetBudget(CLoadAccount::eText).Take(50);
            inner = innerCost.End();
        }
        account.Take(CLoadAccount::eElements, 1);
        outer = outerCost.End();
    }
    EXPECT_EQ(11u, outer.amounts[CLoadAccount::eElements]);
    EXPECT_EQ(0u, outer.amounts[CLoadAccount::eText]);
    EXPECT_EQ(7u, inner.amounts[CLoadAccount::eElements]);
    EXPECT_EQ(50u, inner.amounts[CLoadAccount::eText]);
    EXPECT_EQ(18u, account.GetUsed(CLoadAccount::eElements));

    // The nested item goes first, then its parent: together they give back exactly what was taken.
    account.Give(inner);
    account.Give(outer);
    EXPECT_EQ(0u, account.GetUsed(CLoadAccount::eElements));
    EXPECT_EQ(0u, account.GetUsed(CLoadAccount::eText));

    // A measure left by an exception still ends, so the next item is not counted as nested.
    try
    {
        CLoadAccount::CItemCost cost(&account);
        account.Take(CLoadAccount::eElements, 3);
        throw 1;
    }
    catch (int)
    {
    }
    CLoadAccount::CItemCost next(&account);
    account.Take(CLoadAccount::eElements, 2);
    EXPECT_EQ(2u, next.End().amounts[CLoadAccount::eElements]);
}

TEST(LoadAccount, ASpentAccountTakesNothingBack)
{
    CLoadAccount account;
    account.SetLimit(CLoadAccount::eElements, 5);
    CLoadAccount::CItemCost cost(&account);
    EXPECT_FALSE(account.Take(CLoadAccount::eElements, 6));
    account.Give(cost.End());
    EXPECT_TRUE(account.IsSpent());
    EXPECT_FALSE(account.Fits(CLoadAccount::eElements, 1));
}

namespace {

const CLoadAccount::EKind kSummedKinds[] = {
    CLoadAccount::eElements,   CLoadAccount::eText,       CLoadAccount::eFormulas,
    CLoadAccount::eImageBytes, CLoadAccount::eFontBytes,  CLoadAccount::eFontFaces,
    CLoadAccount::eViewPixels, CLoadAccount::eViewPoints, CLoadAccount::eDrawSamples,
    CLoadAccount::eHistoryBytes, CLoadAccount::eBitmapBytes,
};

size_t Weighed(CLoadAccount::EKind kind, size_t amount)
{
    return amount == 0 ? 0 : CLoadAccount::GetMemoryFixed(kind) + amount * CLoadAccount::GetMemoryWeight(kind);
}

}  // namespace

// Each kind's limit alone fits in the memory the load may cost; every kind at its limit at once
// does not, and the sum is the reason named, whichever kind asked last.
TEST(LoadAccount, EveryKindAtItsLimitAtOnceIsRefusedByTheMemorySum)
{
    size_t total = 0;
    for (CLoadAccount::EKind kind : kSummedKinds)
    {
        SCOPED_TRACE(CLoadAccount::GetKindName(kind));
        const size_t limit = CLoadAccount::kDefaultLimits[kind];
        EXPECT_GT(CLoadAccount::GetMemoryWeight(kind), 0u);
        CLoadAccount alone;
        EXPECT_TRUE(alone.Take(kind, limit));
        EXPECT_EQ(Weighed(kind, limit), alone.GetUsed(CLoadAccount::eMemory));
        EXPECT_FALSE(alone.IsSpent());
        total += Weighed(kind, limit);
    }
    EXPECT_GT(total, CLoadAccount::kDefaultLimits[CLoadAccount::eMemory]);

    CLoadAccount all;
    bool tookAll = true;
    for (CLoadAccount::EKind kind : kSummedKinds)
        tookAll = all.Take(kind, CLoadAccount::kDefaultLimits[kind]) && tookAll;
    EXPECT_FALSE(tookAll);
    EXPECT_TRUE(all.IsSpent());
    EXPECT_EQ(CLoadAccount::eMemory, all.GetSpentKind());
    EXPECT_LE(all.GetUsed(CLoadAccount::eMemory), CLoadAccount::kDefaultLimits[CLoadAccount::eMemory]);
}

// The sum follows every road a kind is taken and given back by: the account's Take and Give,
// the bare budget of text substitution, a collection item's cost. A kind's fixed cost is taken
// with its first unit and given back with its last.
TEST(LoadAccount, TheMemorySumFollowsEveryKindTakenAndGivenBack)
{
    CLoadAccount account;
    ASSERT_TRUE(account.Take(CLoadAccount::eImageBytes, 1000));
    ASSERT_TRUE(account.GetBudget(CLoadAccount::eText).Take(300));
    EXPECT_EQ(Weighed(CLoadAccount::eImageBytes, 1000) + Weighed(CLoadAccount::eText, 300),
              account.GetUsed(CLoadAccount::eMemory));
    account.Give(CLoadAccount::eImageBytes, 1000);
    account.GetBudget(CLoadAccount::eText).Give(300);
    EXPECT_EQ(0u, account.GetUsed(CLoadAccount::eMemory));

    ASSERT_TRUE(account.Take(CLoadAccount::eViewPixels, 10));
    ASSERT_TRUE(account.Take(CLoadAccount::eViewPixels, 10));
    EXPECT_EQ(Weighed(CLoadAccount::eViewPixels, 20), account.GetUsed(CLoadAccount::eMemory));
    account.Give(CLoadAccount::eViewPixels, 15);
    EXPECT_EQ(Weighed(CLoadAccount::eViewPixels, 5), account.GetUsed(CLoadAccount::eMemory));
    account.Give(CLoadAccount::eViewPixels, 5);
    EXPECT_EQ(0u, account.GetUsed(CLoadAccount::eMemory));

    // An item gives its kinds back, and the sum with them, once.
    CLoadAccount::CItemCost cost(&account);
    ASSERT_TRUE(account.Take(CLoadAccount::eElements, 40));
    const CLoadAccount::CAmounts item = cost.End();
    EXPECT_EQ(Weighed(CLoadAccount::eElements, 40), item.amounts[CLoadAccount::eMemory]);
    ASSERT_TRUE(account.Take(CLoadAccount::eFormulas, 100));
    account.Give(item);
    EXPECT_EQ(Weighed(CLoadAccount::eFormulas, 100), account.GetUsed(CLoadAccount::eMemory));

    // A kind within its own limit but past what the sum has left is refused for the sum.
    CLoadAccount small;
    small.SetLimit(CLoadAccount::eMemory, Weighed(CLoadAccount::eElements, 10));
    EXPECT_TRUE(small.Fits(CLoadAccount::eElements, 10));
    EXPECT_FALSE(small.Fits(CLoadAccount::eElements, 11));
    EXPECT_TRUE(small.Take(CLoadAccount::eElements, 10));
    EXPECT_FALSE(small.GetBudget(CLoadAccount::eText).Take(1));
    EXPECT_EQ(CLoadAccount::eMemory, small.GetSpentKind());
    EXPECT_FALSE(small.Take(CLoadAccount::eElements, 1));
}

// A history gives back its own charge when it goes; the item that made it does not give it again.
TEST(LoadAccount, AnItemsCostLeavesItsHistoriesToGiveBackTheirOwn)
{
    CLoadAccount account;
    CLoadAccount::CItemCost cost(&account);
    ASSERT_TRUE(account.Take(CLoadAccount::eElements, 2));
    ASSERT_TRUE(account.Take(CLoadAccount::eHistoryBytes, 4096));
    const CLoadAccount::CAmounts item = cost.End();
    EXPECT_EQ(0u, item.amounts[CLoadAccount::eHistoryBytes]);
    account.Give(CLoadAccount::eHistoryBytes, 4096);
    account.Give(item);
    EXPECT_EQ(0u, account.GetUsed(CLoadAccount::eHistoryBytes));
    EXPECT_EQ(0u, account.GetUsed(CLoadAccount::eElements));
    EXPECT_EQ(0u, account.GetUsed(CLoadAccount::eMemory));
}

namespace {

// Runs the thread for at least this much of its clock (at a Release build's speed).
void RunFor(uint64_t microseconds)
{
    const uint64_t start = Quarn::Core::GetThreadCPUMicroseconds();
    volatile uint64_t sink = 0;
    while (Quarn::Core::GetThreadCPUMicroseconds() - start <= microseconds)
        for (int i = 0; i < 1000; ++i)
            sink = sink + uint64_t(i);
}

}  // namespace

// The load's time is read every so many takes while its clock runs: past it, the account is
// spent and names the time, though the take that read the clock went through. A stopped clock
// leaves what is made after the load to the other kinds; started again, it adds to the time
// already taken, and an item does not give its time back.
TEST(LoadAccount, ALoadPastItsTimeSpendsTheAccountWhileItsClockRuns)
{
    CLoadAccount account;
    account.SetLimit(CLoadAccount::eLoadTime, 2000);
    RunFor(2500);
    for (unsigned take = 1; take < CLoadAccount::kTakesPerClockReading; ++take)
        EXPECT_TRUE(account.Take(CLoadAccount::eElements, 1));
    EXPECT_FALSE(account.IsSpent()) << "the clock is read only every so many takes";
    EXPECT_TRUE(account.Take(CLoadAccount::eElements, 1));
    EXPECT_TRUE(account.IsSpent());
    EXPECT_EQ(CLoadAccount::eLoadTime, account.GetSpentKind());
    EXPECT_EQ(CLoadAccount::kTakesPerClockReading * CLoadAccount::GetMemoryWeight(CLoadAccount::eElements),
              account.GetUsed(CLoadAccount::eMemory))
        << "time costs no memory";

    CLoadAccount stopped;
    stopped.SetLimit(CLoadAccount::eLoadTime, 2000);
    stopped.StopClock();
    RunFor(2500);
    for (unsigned take = 0; take < 2 * CLoadAccount::kTakesPerClockReading; ++take)
        EXPECT_TRUE(stopped.Take(CLoadAccount::eElements, 1));
    EXPECT_TRUE(stopped.ReadClock());
    EXPECT_FALSE(stopped.IsSpent());

    // Started again, twice, the time adds up; an item's time stays taken when it goes.
    CLoadAccount resumed;
    resumed.SetLimit(CLoadAccount::eLoadTime, 3000);
    resumed.StopClock();
    CLoadAccount::CItemCost cost(&resumed);
    resumed.StartClock();
    RunFor(1600);
    resumed.StopClock();
    EXPECT_FALSE(resumed.IsSpent());
    resumed.Give(cost.End());
    EXPECT_GE(resumed.GetUsed(CLoadAccount::eLoadTime), 1600u);
    RunFor(2000);
    resumed.StartClock();
    RunFor(1600);
    EXPECT_FALSE(resumed.ReadClock());
    EXPECT_EQ(CLoadAccount::eLoadTime, resumed.GetSpentKind());

    // Time is no memory: a load refused for its memory is not said to be past its time.
    CLoadAccount full;
    full.SetLimit(CLoadAccount::eMemory, 1);
    EXPECT_FALSE(full.GetBudget(CLoadAccount::eText).Take(1));
    EXPECT_TRUE(full.ReadClock());
    EXPECT_EQ(CLoadAccount::eMemory, full.GetSpentKind());
}
