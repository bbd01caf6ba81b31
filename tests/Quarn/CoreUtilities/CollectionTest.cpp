/*
 * Checks TCollection, a fixed-size owner of elements seen through an item interface, and its
 * resizable counterpart TDynamicCollection. The elements count their constructions, destructions
 * and assignments. The fixture resets those counters before each test and expects no element alive
 * afterwards, so every element a test makes, including arrays on its stack, must be destroyed by
 * the end of the test body.
 */
#include "Quarn/CoreUtilities/Collection.h"
#include "Quarn/CoreUtilities/DynamicCollection.h"

#include <gtest/gtest.h>

#include "Quarn/Core/CountedElement.h"
#include "Quarn/Core/Dirty.h"

using Quarn::Containers::IConstVector;
using Quarn::Containers::IVector;
using Quarn::Core::CDirty;
using Quarn::Core::CStepGrowthStrategy;
using Quarn::Core::IDirty;
using Quarn::Core::TNCDynamicVector;
using Quarn::CoreUtilities::TCollection;
using Quarn::CoreUtilities::TDynamicCollection;
using QuarnTest::CCountedElement;
using QuarnTest::ICountedItem;

namespace {

typedef TCollection<CCountedElement, ICountedItem> CountedCollection;
typedef TDynamicCollection<CCountedElement, ICountedItem> CountedDynamicCollection;

class CollectionTest : public ::testing::Test
{
protected:
    void SetUp() override { CCountedElement::ResetCounters(); }
    void TearDown() override { EXPECT_EQ(0, CCountedElement::Alive()); }
};

TEST_F(CollectionTest, DefaultElementsAreOwnedAndDeleted)
{
    {
        CountedCollection collection(3);
        EXPECT_EQ(3, collection.GetCount());
        EXPECT_EQ(3, CCountedElement::Alive());
        const IVector<ICountedItem>& vector = collection;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(-1, vector.Get(i).GetValue());
    }
    EXPECT_EQ(3, CCountedElement::destructions);
}

TEST_F(CollectionTest, CopiesGivenItems)
{
    const CCountedElement items[] = {CCountedElement(4), CCountedElement(5)};
    {
        CountedCollection collection(2, items);
        IVector<ICountedItem>& vector = collection;
        EXPECT_EQ(4, vector.Get(0).GetValue());
        vector.Get(1).SetValue(50);
        // The collection holds copies: writing to its second element leaves the caller's array
        // unchanged.
        EXPECT_EQ(5, items[1].GetValue());
        EXPECT_EQ(50, collection.GetElement(1).GetValue());
    }
    EXPECT_EQ(2, CCountedElement::Alive());  // the caller's items
}

TEST_F(CollectionTest, DeletionThroughTheInterface)
{
    IConstVector<ICountedItem>* vector = new CountedCollection(2);
    EXPECT_EQ(2, vector->GetCount());
    // Deleting through the interface pointer must destroy both owned elements, or TearDown finds
    // them alive.
    delete vector;
}

TEST_F(CollectionTest, ZeroCountHoldsNothing)
{
    CountedCollection collection(0);
    EXPECT_EQ(0, collection.GetCount());
}

TEST_F(CollectionTest, DirtyFlagsCollection)
{
    TCollection<CDirty, IDirty> flags(2);
    IVector<IDirty>& vector = flags;
    EXPECT_FALSE(vector.Get(0).IsDirty());
    flags.GetElement(1).SetDirty();
    EXPECT_TRUE(vector.Get(1).IsDirty());
    EXPECT_FALSE(vector.Get(0).IsDirty());
}

TEST_F(CollectionTest, DynamicCollectionCopyIsEqualAndIndependent)
{
    CountedDynamicCollection a(3);
    for (int i = 0; i < 3; ++i)
        a.Get(i).SetValue(i + 1);
    CountedDynamicCollection b(a);
    EXPECT_EQ(3, b.GetCount());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(i + 1, b.Get(i).GetValue());
    b.Get(0).SetValue(100);
    // The copy owns separate elements, so changing b's first element leaves a's at 1.
    EXPECT_EQ(1, a.Get(0).GetValue());

    CountedDynamicCollection c;
    EXPECT_EQ(0, c.GetCount());
    c = a;
    EXPECT_EQ(3, c.GetCount());
    EXPECT_EQ(2, c.Get(1).GetValue());
}

TEST_F(CollectionTest, DynamicCollectionResizesAtTheEnd)
{
    CountedDynamicCollection collection(2);
    collection.Get(0).SetValue(7);
    collection.Get(1).SetValue(8);
    collection.SetSize(4);
    EXPECT_EQ(4, collection.GetCount());
    EXPECT_EQ(7, collection.Get(0).GetValue());
    EXPECT_EQ(8, collection.Get(1).GetValue());
    EXPECT_EQ(-1, collection.Get(3).GetValue());
    // Shrinking keeps elements from the front: the first element's 7 survives.
    collection.SetSize(1, true);
    EXPECT_EQ(1, collection.GetCount());
    EXPECT_EQ(7, collection.Get(0).GetValue());
}

TEST_F(CollectionTest, DynamicCollectionCopyFromInterface)
{
    CountedCollection source(3);
    for (int i = 0; i < 3; ++i)
        source.Get(i).SetValue(10 * i);
    CountedDynamicCollection target(5);
    target.CopyFrom(static_cast<const IConstVector<ICountedItem>&>(source));
    EXPECT_EQ(3, target.GetCount());
    // CopyFrom replaces the five old elements, and the capacity becomes exactly the source's
    // three.
    EXPECT_EQ(3, target.GetVector().GetCapacity());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(10 * i, target.Get(i).GetValue());
}

TEST_F(CollectionTest, NoCopyDynamicCollection)
{
    // With TNCDynamicVector, growing reallocates without carrying elements over. Element 0 returns
    // to the default -1, and no assignment is counted.
    TDynamicCollection<CCountedElement, ICountedItem, IVector<ICountedItem>,
                       TNCDynamicVector<CCountedElement, CStepGrowthStrategy>>
        presets(2);
    presets.Get(0).SetValue(3);
    presets.SetSize(3);
    EXPECT_EQ(3, presets.GetCount());
    EXPECT_EQ(-1, presets.Get(0).GetValue());  // not kept through the reallocation
    EXPECT_EQ(0, CCountedElement::assignments);
}

TEST_F(CollectionTest, DirtyDynamicCollection)
{
    TDynamicCollection<CDirty, IDirty> flags(2);
    // Element 1 is cleared and then set again through the concrete element; the copy must keep
    // that flag for each element separately.
    flags.Get(1).ResetDirty();
    flags.GetElement(1).SetDirty();
    TDynamicCollection<CDirty, IDirty> copy(flags);
    EXPECT_TRUE(copy.Get(1).IsDirty());
    EXPECT_FALSE(copy.Get(0).IsDirty());
}

}  // namespace
