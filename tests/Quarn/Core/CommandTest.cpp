/*
 * Checks command objects that bind a target pointer to a member function and run it through
 * Execute. The interface types call commands without knowing the target's type, and a wrapper
 * stores one argument at construction for every call. TOwnership holds a pointer together with a
 * flag telling whether it deletes it. Set, Release and Detach change what it holds, and it can
 * also be used through IVoid and IDestroy.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Quarn/Core/Command.h"
#include "Quarn/Core/Ownership.h"

using namespace Quarn::Core;

namespace {

struct CRectangle
{
    int left, top, right, bottom;
};

// Records every call in calls, seen or looks so tests can see what ran. seen and looks are mutable
// so that const members can record too.
class CBase
{
public:
    virtual ~CBase() {}
    virtual void Hit() { calls.push_back("base"); }
    void Take(int value) { calls.push_back("take " + std::to_string(value)); }
    // Stores the width, so a test can tell which state of a rectangle the command passed.
    void TakeConst(const CRectangle& r) const { seen.push_back(r.right - r.left); }
    void Touch(std::string& text) { text += "!"; }
    bool Answer() { return true; }
    bool IsPositive(int value) { return value > 0; }
    void Look() const { ++looks; }

    std::vector<std::string> calls;
    mutable std::vector<int> seen;
    mutable int looks = 0;
};

class CDerived : public CBase
{
public:
    // Overrides Hit so that a command bound to &CBase::Hit shows whether virtual dispatch happens.
    void Hit() override { calls.push_back("derived"); }
};

// Increments the caller's counter in its destructor, which shows whether a holder deleted it.
class CCounted
{
public:
    explicit CCounted(int* deletions) : deletions(deletions) {}
    virtual ~CCounted() { ++*deletions; }

private:
    int* deletions;
};

}  // namespace

TEST(Command, VirtualMemberReachesTheMostDerivedOverride)
{
    CDerived target;
    // The member pointer names CBase::Hit, yet calling it on a CDerived target runs CDerived::Hit
    // each time.
    TCommand<CBase> command(&target, &CBase::Hit);
    ICommand& plain = command;
    plain.Execute();
    plain.Execute();
    EXPECT_EQ((std::vector<std::string>{"derived", "derived"}), target.calls);
}

// Each command kind is called through its interface. The argument arrives unchanged, the member's
// result comes back (3 gives true, -3 gives false), and a const command over a const target runs a
// const member.
TEST(Command, ArgumentReturnAndConstCommandsCallTheirMember)
{
    CBase target;
    TArgCommand<CBase, int> take(&target, &CBase::Take);
    static_cast<TIArgCommand<int>&>(take).Execute(7);
    EXPECT_EQ(std::vector<std::string>{"take 7"}, target.calls);

    TReturnCommand<CBase, bool> answer(&target, &CBase::Answer);
    EXPECT_TRUE(static_cast<TIReturnCommand<bool>&>(answer).Execute());

    TArgReturnCommand<CBase, bool, int> positive(&target, &CBase::IsPositive);
    TIArgReturnCommand<bool, int>& asInterface = positive;
    EXPECT_TRUE(asInterface.Execute(3));
    EXPECT_FALSE(asInterface.Execute(-3));

    const CBase& constTarget = target;
    TConstCommand<CBase> look(&constTarget, &CBase::Look);
    look.Execute();
    EXPECT_EQ(1, target.looks);
}

TEST(Command, ConstructionDoesNotTouchTheTarget)
{
    // A command may be built over a target that is not usable yet.
    TCommand<CBase> command(nullptr, &CBase::Hit);
    // The null target is handed back as it was stored.
    EXPECT_EQ(nullptr, command.GetTarget());
}

TEST(ArgCommandWrapper, PassesTheSameStoredArgumentEveryTime)
{
    CBase target;
    // The 5 given at construction is passed on every Execute.
    TArgCommandWrapper<TArgCommand<CBase, int>> wrapper(&target, &CBase::Take, 5);
    wrapper.Execute();
    wrapper.Execute();
    EXPECT_EQ((std::vector<std::string>{"take 5", "take 5"}), target.calls);
}

TEST(ArgCommandWrapper, CopiesAnArgumentPassedByConstReference)
{
    CBase target;
    TArgCommandWrapper<TConstArgCommand<CBase, const CRectangle&>>* wrapper = nullptr;
    {
        CRectangle temporary{0, 0, 30, 10};
        wrapper =
            new TArgCommandWrapper<TConstArgCommand<CBase, const CRectangle&>>(&target, &CBase::TakeConst, temporary);
        temporary.right = 99;  // the wrapper keeps its own copy
    }
    // Both calls run after the temporary has changed and left its scope. Width 30 both times shows
    // the value stored at construction is used.
    wrapper->Execute();
    wrapper->Execute();
    delete wrapper;
    EXPECT_EQ((std::vector<int>{30, 30}), target.seen);
}

TEST(ArgCommandWrapper, KeepsAMutableReferenceToTheObjectItself)
{
    CBase target;
    std::string text = "go";
    // With a non-const reference type the wrapper uses the caller's string itself, so two calls
    // turn "go" into "go!!".
    TArgCommandWrapper<TArgCommand<CBase, std::string&>> wrapper(&target, &CBase::Touch, text);
    wrapper.Execute();
    wrapper.Execute();
    EXPECT_EQ("go!!", text);
}

// A holder deletes at its destruction only when it was told it owns the object. A borrowed object
// survives, and an owned null pointer deletes nothing.
TEST(Ownership, DeletesOnlyAnOwnedObject)
{
    int deletions = 0;
    CCounted borrowed(&deletions);
    {
        TOwnership<CCounted> holder(&borrowed, false);
    }
    EXPECT_EQ(0, deletions);
    {
        TOwnership<CCounted> holder(new CCounted(&deletions), true);
    }
    EXPECT_EQ(1, deletions);
    {
        TOwnership<CCounted> holder(nullptr, true);
    }
    EXPECT_EQ(1, deletions);
}

TEST(Ownership, SetAndReleaseDeleteTheOwnedObjectAndLeaveTheHolderEmpty)
{
    int deletions = 0;
    // Set deletes the previously owned object, but setting the same pointer again does not delete
    // it. Release deletes and empties the holder. Detach hands the pointer back undeleted, so the
    // caller must delete it.
    TOwnership<CCounted> holder(new CCounted(&deletions), true);
    CCounted* second = new CCounted(&deletions);
    holder.Set(second, true);
    EXPECT_EQ(1, deletions);
    EXPECT_EQ(second, holder.Get());
    holder.Set(second, true);  // the same object is not deleted
    EXPECT_EQ(1, deletions);
    holder.Release();
    EXPECT_EQ(2, deletions);
    EXPECT_EQ(nullptr, holder.Get());
    EXPECT_FALSE(holder.IsOwned());

    CCounted* detached = new CCounted(&deletions);
    holder.Set(detached, true);
    EXPECT_EQ(detached, holder.Detach());
    EXPECT_EQ(2, deletions);
    delete detached;
}

TEST(Ownership, IsReachableAsAnUntypedHolder)
{
    int deletions = 0;
    CCounted* object = new CCounted(&deletions);
    // Through IVoid the held object comes back as a plain void pointer, both const and non-const.
    // Deleting through IDestroy still deletes the owned object.
    IVoid* holder = new TOwnership<CCounted>(object, true);
    EXPECT_EQ(static_cast<void*>(object), holder->GetVoid());
    EXPECT_EQ(static_cast<const void*>(object), static_cast<const IVoid*>(holder)->GetVoid());
    IDestroy* destroy = holder;
    delete destroy;
    EXPECT_EQ(1, deletions);
}
