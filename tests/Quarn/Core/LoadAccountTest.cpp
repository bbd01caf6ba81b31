#include "Quarn/Core/LoadAccount.h"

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
