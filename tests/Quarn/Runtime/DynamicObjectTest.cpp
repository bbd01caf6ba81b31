/*
 * Checks CDynamicObject, which maps interface identifier strings to pointers held through
 * TOwnership wrappers. Each test publishes objects under identifiers from InterfaceIds and looks
 * them up with GetInterface or GetDynamicInterface. CTracked counts destructions, which shows
 * which wrappers delete their object. The first publication under an identifier wins, and lookup
 * is case-sensitive.
 */
#include <gtest/gtest.h>

#include "Quarn/Core/Ownership.h"
#include "Quarn/Runtime/DynamicObject.h"
#include "Quarn/Runtime/InterfaceIds.h"

namespace {

using Quarn::Core::TOwnership;
using Quarn::Runtime::CDynamicObject;
namespace Ids = Quarn::Runtime::InterfaceIds;

// Counts destructions so tests can see who deleted what.
struct CTracked
{
    explicit CTracked(int* destroyed) : destroyed(destroyed) {}
    // The destructor is virtual and bumps the shared counter, so a test can read how many tracked
    // objects were deleted by the time it checks.
    virtual ~CTracked() { ++*destroyed; }
    int* destroyed;
};

TEST(DynamicObjectTest, AnswersOnlyThePublishedIdentifiers)
{
    int destroyed = 0;
    CTracked info(&destroyed);
    CTracked events(&destroyed);
    CDynamicObject object;
    // The false flag lends the stack objects: the dynamic object must never delete them, or they
    // would be deleted twice.
    EXPECT_TRUE(object.AddInterface(new TOwnership<CTracked>(&info, false), Ids::IConstParamInfo));
    EXPECT_TRUE(object.AddInterface(new TOwnership<CTracked>(&events, false), Ids::IValueChangedEventProvider));

    EXPECT_EQ(&info, Quarn::Runtime::GetDynamicInterface<CTracked>(object, Ids::IConstParamInfo));
    EXPECT_EQ(&events, object.GetInterface(Ids::IValueChangedEventProvider));
    EXPECT_EQ(nullptr, object.GetInterface(Ids::ICollection));
    EXPECT_EQ(nullptr, object.GetInterface(nullptr));
    EXPECT_EQ(nullptr, object.GetInterface("{dfbf1dcc-a091-49ea-a2a0-6a347fdeb201}"));  // letter case differs

    const CDynamicObject& constObject = object;
    EXPECT_EQ(object.GetInterface(Ids::IConstParamInfo), constObject.GetInterface(Ids::IConstParamInfo));
}

TEST(DynamicObjectTest, SecondPublicationUnderAnIdentifierIsDeletedAtOnce)
{
    int destroyed = 0;
    CTracked* first = new CTracked(&destroyed);
    {
        CDynamicObject object;
        EXPECT_TRUE(object.AddInterface(new TOwnership<CTracked>(first, true), Ids::IConstAction));
        // The refused wrapper owns its fresh object, so refusal deletes it at once: the count goes
        // from 0 to 1 while the dynamic object still lives.
        EXPECT_FALSE(object.AddInterface(new TOwnership<CTracked>(new CTracked(&destroyed), true), Ids::IConstAction));
        EXPECT_EQ(1, destroyed);
        EXPECT_EQ(first, object.GetInterface(Ids::IConstAction));
        EXPECT_EQ(1, object.GetCount());
    }
    EXPECT_EQ(2, destroyed);
}

TEST(DynamicObjectTest, DestructionDeletesOnlyOwnedObjects)
{
    int destroyed = 0;
    CTracked borrowed(&destroyed);
    {
        CDynamicObject object;
        object.AddInterface(new TOwnership<CTracked>(new CTracked(&destroyed), true), Ids::ICollection);
        object.AddInterface(new TOwnership<CTracked>(&borrowed, false), Ids::IConstCollection);
        // A wrapper owning a null pointer answers null and deletes nothing.
        object.AddInterface(new TOwnership<CTracked>(nullptr, true), Ids::IRefreshTime);
        EXPECT_EQ(nullptr, object.GetInterface(Ids::IRefreshTime));
    }
    // Only the object made with new counts here; the borrowed one is destroyed later, when the
    // test function ends.
    EXPECT_EQ(1, destroyed);
}

TEST(DynamicObjectTest, TypeInformationIsOneSharedObject)
{
    CDynamicObject a;
    CDynamicObject b;
    EXPECT_EQ(&a.GetTypeInfo(), &b.GetTypeInfo());
    EXPECT_STREQ("CDynamicObject", a.GetTypeInfo().GetName());
    EXPECT_STREQ("{333790A5-1B99-4191-9302-B44A3503D4E4}", a.GetTypeInfo().GetId());
}

}  // namespace
