/*
 * Checks mux templates that present two source vectors as one: an index below the first source's
 * current count reads from the first source, and any other index reads from the second, offset by
 * that count. Counts come from the sources on each call, so a resized source is seen at once, and
 * a null source counts as empty. Swap exchanges which source comes first. TVectorMux hands out
 * writable references into the sources, TConstVectorMux read-only ones, and TConstValueVectorMux
 * joins value vectors the same way.
 */
#include "Quarn/Containers/VectorMux.h"

#include <gtest/gtest.h>
#include <string>

#include "Quarn/Core/Dirty.h"
#include "Quarn/CoreUtilities/DynamicCollection.h"

using Quarn::Containers::IConstValueVector;
using Quarn::Containers::IConstVector;
using Quarn::Containers::IVector;
using Quarn::Containers::TConstValueVectorMux;
using Quarn::Containers::TConstVectorMux;
using Quarn::Containers::TValueVector;
using Quarn::Containers::TVectorMux;
using Quarn::Core::CCharString;
using Quarn::Core::CDirty;
using Quarn::Core::IDirty;
using Quarn::CoreUtilities::TDynamicCollection;

namespace {

typedef TDynamicCollection<int, int> CInts;
typedef TValueVector<const char*, CCharString> CTexts;

void Fill(CInts& ints, int count, int base)
{
    ints.SetSize(count, true);
    for (int i = 0; i < count; ++i)
        ints.GetElement(i) = base + i;
}

class VectorMuxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Distinct bases make every read show which source and which slot it came from.
        Fill(first, 3, 10);   // 10 11 12
        Fill(second, 2, 20);  // 20 21
    }

    CInts first;
    CInts second;
};

TEST_F(VectorMuxTest, JoinsTheSourcesEndToEnd)
{
    TConstVectorMux<int> mux(&first, &second);
    const IConstVector<int>& view = mux;
    ASSERT_EQ(5, view.GetCount());
    const int expected[] = {10, 11, 12, 20, 21};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(expected[i], view.Get(i)) << i;
    // Items are the sources' own, not copies.
    EXPECT_EQ(&first.Get(2), &view.Get(2));
    EXPECT_EQ(&second.Get(0), &view.Get(3));
}

TEST_F(VectorMuxTest, SwapPutsTheSecondSourceFirst)
{
    TConstVectorMux<int> mux(&first, &second);
    mux.Swap();
    EXPECT_EQ(5, mux.GetCount());
    EXPECT_EQ(20, mux.Get(0));
    EXPECT_EQ(21, mux.Get(1));
    EXPECT_EQ(10, mux.Get(2));
    mux.Swap();
    EXPECT_EQ(10, mux.Get(0));
}

TEST_F(VectorMuxTest, FollowsTheSourcesCurrentSizes)
{
    TConstVectorMux<int> mux(&first, &second);
    Fill(first, 4, 10);
    EXPECT_EQ(6, mux.GetCount());
    EXPECT_EQ(13, mux.Get(3));
    // Index 4 now reaches second[0] because the offset is the first source's count at the time of
    // the call, 4 rather than 3.
    EXPECT_EQ(20, mux.Get(4));  // the second source moved up at once
    first.SetSize(0, true);
    EXPECT_EQ(2, mux.GetCount());
    EXPECT_EQ(20, mux.Get(0));
}

TEST_F(VectorMuxTest, EmptyAndMissingSourcesCountAsEmpty)
{
    CInts none;
    TConstVectorMux<int> empty(&none, &none);
    EXPECT_EQ(0, empty.GetCount());

    TConstVectorMux<int> withoutFirst(nullptr, &second);
    EXPECT_EQ(2, withoutFirst.GetCount());
    EXPECT_EQ(20, withoutFirst.Get(0));
    TConstVectorMux<int> withoutSecond(&first, nullptr);
    EXPECT_EQ(3, withoutSecond.GetCount());
    EXPECT_EQ(12, withoutSecond.Get(2));
}

TEST_F(VectorMuxTest, WritableAccessReachesTheSourceItems)
{
    TVectorMux<int> mux(&first, &second);
    IVector<int>& view = mux;
    view.Get(1) = 111;
    // With three items in first, index 4 is second[1].
    view.Get(4) = 121;
    EXPECT_EQ(111, first.Get(1));
    EXPECT_EQ(121, second.Get(1));

    // After a swap the writable and the read-only access still agree.
    mux.Swap();
    for (int i = 0; i < mux.GetCount(); ++i)
        EXPECT_EQ(&static_cast<const IVector<int>&>(view).Get(i), &view.Get(i)) << i;
    view.Get(0) = 200;
    EXPECT_EQ(200, second.Get(0));
}

TEST_F(VectorMuxTest, ReadOnlySourcesCanBeJoined)
{
    const IConstVector<int>& readOnlyFirst = first;
    const IConstVector<int>& readOnlySecond = second;
    // The second template argument sets the source type, so sources seen only through IConstVector
    // can be joined.
    TConstVectorMux<int, const IConstVector<int>> mux(&readOnlyFirst, &readOnlySecond);
    ASSERT_EQ(5, mux.GetCount());
    EXPECT_EQ(12, mux.Get(2));
    EXPECT_EQ(20, mux.Get(3));
    mux.Swap();
    EXPECT_EQ(10, mux.Get(2));
}

TEST(VectorMuxFlagsTest, ChangeFlagsOfTwoChannelsAreClearedThroughTheJoinedView)
{
    TDynamicCollection<CDirty, IDirty> left(2), right(3);
    left.GetElement(1).SetDirty();
    right.GetElement(0).SetDirty();
    TVectorMux<IDirty> flags(&left, &right);
    ASSERT_EQ(5, flags.GetCount());
    // Left holds two flags, so left[1] is index 1 and right[0] is index 2.
    const bool expected[] = {false, true, true, false, false};
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(expected[i], flags.Get(i).IsDirty()) << i;
        // Clearing through the mux clears the source's own flag, as the checks after the loop
        // confirm.
        flags.Get(i).ResetDirty();
    }
    EXPECT_FALSE(left.Get(1).IsDirty());
    EXPECT_FALSE(right.Get(0).IsDirty());
}

TEST(ConstValueVectorMuxTest, JoinsValuesEndToEnd)
{
    CTexts left(2), right(1);
    left.SetValue(0, "Peak (L)");
    left.SetValue(1, "Clip (L)");
    right.SetValue(0, "Peak (R)");
    TConstValueVectorMux<const char*> mux(&left, &right);
    const IConstValueVector<const char*>& view = mux;
    ASSERT_EQ(3, view.GetCount());
    EXPECT_EQ(left.GetValue(1), view.GetValue(1));  // the source's own text, not a copy
    EXPECT_EQ(std::string("Peak (R)"), view.GetValue(2));

    // A source that grows later is seen at once.
    left.SetSize(3);
    left.SetValue(2, "Extra");
    EXPECT_EQ(4, view.GetCount());
    EXPECT_EQ(std::string("Extra"), view.GetValue(2));
    // Growing left to three items moves "Peak (R)" from index 2 to index 3.
    EXPECT_EQ(std::string("Peak (R)"), view.GetValue(3));

    CTexts none;
    TConstValueVectorMux<const char*> empty(&none, nullptr);
    EXPECT_EQ(0, empty.GetCount());
}

}  // namespace
