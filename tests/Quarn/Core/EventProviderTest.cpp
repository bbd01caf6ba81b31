#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <string>
#include <vector>

#include "Quarn/Core/EventProvider.h"
#include "Quarn/Core/ProviderDestruction.h"

using namespace Quarn::Core;

namespace {

// A listener that logs its name and then does whatever the test asks.
class CListener : public virtual ICommand
{
public:
    CListener(std::vector<std::string>& log, std::string name, int* deletions = nullptr)
        : log(log), name(std::move(name)), deletions(deletions)
    {}
    ~CListener() override
    {
        if (deletions != nullptr)
            ++*deletions;
    }
    void Execute() override
    {
        log.push_back(name);
        if (then)
            then();
    }
    std::function<void()> then;

private:
    std::vector<std::string>& log;
    std::string name;
    int* deletions;
};

// A listener that removes itself from its provider with deletion, touching nothing of itself
// afterwards.
class CSelfDeletingListener : public virtual ICommand
{
public:
    CSelfDeletingListener(IEventProvider& provider, std::vector<std::string>& log, int& deletions)
        : self(this), provider(provider), log(log), deletions(deletions)
    {}
    ~CSelfDeletingListener() override { ++deletions; }
    void Execute() override
    {
        log.push_back("doomed");
        provider.RemoveListener(self, true);
    }
    ICommand* self;

private:
    IEventProvider& provider;
    std::vector<std::string>& log;
    int& deletions;
};

class EventProviderFixture : public ::testing::Test
{
protected:
    CEventProvider provider;
    std::vector<std::string> log;
    CListener a{log, "A"}, b{log, "B"}, c{log, "C"};

    void AddAll()
    {
        provider.AddListener(&a);
        provider.AddListener(&b);
        provider.AddListener(&c);
    }
    std::vector<std::string> Notified()
    {
        log.clear();
        provider.Notify();
        return log;
    }
};

typedef std::vector<std::string> Log;

}  // namespace

TEST_F(EventProviderFixture, RunsListenersInRegistrationOrder)
{
    EXPECT_EQ(Log{}, Notified());
    AddAll();
    EXPECT_EQ((Log{"A", "B", "C"}), Notified());
    provider.AddListener(a);  // the reference overload appends too
    EXPECT_EQ((Log{"A", "B", "C", "A"}), Notified());
}

TEST_F(EventProviderFixture, DuplicatesRunTwiceAndOneRemovalDropsThemAll)
{
    AddAll();
    provider.AddListener(&a);
    EXPECT_EQ((Log{"A", "B", "C", "A"}), Notified());
    provider.RemoveListener(static_cast<ICommand*>(&a));
    EXPECT_EQ((Log{"B", "C"}), Notified());
    EXPECT_EQ(2, provider.GetListenerCount());
    provider.RemoveListener(static_cast<ICommand*>(&a));  // not registered any more: ignored
    EXPECT_EQ((Log{"B", "C"}), Notified());
}

TEST_F(EventProviderFixture, RemoveWithDeletion)
{
    int deletions = 0;
    ICommand* none = nullptr;
    provider.RemoveListener(none, true);
    EXPECT_EQ(nullptr, none);

    ICommand* registered = new CListener(log, "X", &deletions);
    provider.AddListener(registered);
    provider.AddListener(registered);
    provider.AddListener(&a);
    provider.RemoveListener(registered, true);
    EXPECT_EQ(nullptr, registered);
    EXPECT_EQ(1, deletions);
    EXPECT_EQ((Log{"A"}), Notified());

    // Deleted even when it was never registered.
    ICommand* stranger = new CListener(log, "Y", &deletions);
    provider.RemoveListener(stranger, true);
    EXPECT_EQ(nullptr, stranger);
    EXPECT_EQ(2, deletions);

    // Without deletion the caller's pointer stays.
    ICommand* kept = &b;
    provider.AddListener(kept);
    provider.RemoveListener(kept, false);
    EXPECT_EQ(&b, kept);
    EXPECT_EQ((Log{"A"}), Notified());
}

TEST_F(EventProviderFixture, ListenerAddedDuringNotifyRunsInTheSameWalk)
{
    CListener late(log, "late");
    a.then = [&] { provider.AddListener(&late); };
    provider.AddListener(&a);
    provider.AddListener(&b);
    EXPECT_EQ((Log{"A", "B", "late"}), Notified());
}

TEST_F(EventProviderFixture, ListenerThatNotifiesAgainIsNotReentered)
{
    AddAll();
    bool nested = false;
    b.then = [&] {
        if (nested)
            return;
        nested = true;
        provider.Notify();
    };
    // The nested walk skips B and runs A and C; the outer walk then goes on with C.
    EXPECT_EQ((Log{"A", "B", "A", "C", "C"}), Notified());
}

TEST_F(EventProviderFixture, ListenerRemovingOthersDuringTheWalk)
{
    AddAll();
    b.then = [&] {
        provider.RemoveListener(static_cast<ICommand*>(&a));
        provider.RemoveListener(static_cast<ICommand*>(&c));
    };
    EXPECT_EQ((Log{"A", "B"}), Notified());
    EXPECT_EQ((Log{"B"}), Notified());
}

TEST_F(EventProviderFixture, ListenerRemovingItselfKeepsTheOrderOfTheOthers)
{
    AddAll();
    provider.AddListener(&b);  // a duplicate further on goes as well
    b.then = [&] { provider.RemoveListener(static_cast<ICommand*>(&b)); };
    EXPECT_EQ((Log{"A", "B", "C"}), Notified());
    EXPECT_EQ((Log{"A", "C"}), Notified());
    EXPECT_EQ(2, provider.GetListenerCount());
}

TEST_F(EventProviderFixture, ListenerDeletingItselfDuringTheWalk)
{
    int deletions = 0;
    CSelfDeletingListener* doomed = new CSelfDeletingListener(provider, log, deletions);
    provider.AddListener(&a);
    provider.AddListener(doomed);
    provider.AddListener(&c);
    EXPECT_EQ((Log{"A", "doomed", "C"}), Notified());
    EXPECT_EQ(1, deletions);
    EXPECT_EQ((Log{"A", "C"}), Notified());
}

TEST_F(EventProviderFixture, ListenerRemovedByANestedWalkWhileItRuns)
{
    AddAll();
    bool nested = false;
    a.then = [&] {
        if (nested)
            return;
        nested = true;
        provider.Notify();  // runs B and C while A is busy
    };
    c.then = [&] { provider.RemoveListener(static_cast<ICommand*>(&a)); };
    EXPECT_EQ((Log{"A", "B", "C", "B", "C"}), Notified());
    EXPECT_EQ((Log{"B", "C"}), Notified());
}

TEST_F(EventProviderFixture, ListenerThatThrowsLeavesTheListAsItFoundIt)
{
    AddAll();
    bool throwing = false;
    bool removing = false;
    b.then = [&] {
        if (!throwing)
            return;
        throwing = false;
        if (removing)
            provider.RemoveListener(static_cast<ICommand*>(&b));
        throw std::bad_alloc();
    };
    // Thrown once: B is notified again later. Thrown after removing itself: B is gone.
    for (const bool removeFirst : {false, true})
    {
        throwing = true;
        removing = removeFirst;
        log.clear();
        EXPECT_THROW(provider.Notify(), std::bad_alloc);
        EXPECT_EQ((Log{"A", "B"}), log);
        EXPECT_EQ(removeFirst ? (Log{"A", "C"}) : (Log{"A", "B", "C"}), Notified());
        EXPECT_EQ(removeFirst ? 2 : 3, provider.GetListenerCount());
    }
}

TEST(ArgEventProvider, PassesTheArgumentToEveryListener)
{
    struct CSum
    {
        int total = 0;
        void Add(int value) { total += value; }
    } sum;
    TArgEventProvider<int> provider;
    TArgCommand<CSum, int> listener(&sum, &CSum::Add);
    provider.AddListener(&listener);
    provider.AddListener(listener);
    provider.Notify(4);
    EXPECT_EQ(8, sum.total);
    provider.RemoveListener(static_cast<TIArgCommand<int>*>(&listener));
    provider.Notify(4);
    EXPECT_EQ(8, sum.total);
}

TEST(EventProvider, RelaysAnotherProviderThroughItsNotify)
{
    std::vector<std::string> log;
    CEventProvider source;
    CEventProvider relay;
    CListener listener(log, "relayed");
    relay.AddListener(&listener);
    TConstCommand<INotify> chain(&relay, &INotify::Notify);
    source.AddListener(&chain);
    source.Notify();
    EXPECT_EQ((Log{"relayed"}), log);
}

TEST(EventProvider, NotificationStopsWhenAListenerDestroysTheProvider)
{
    QuarnTest::ExpectNotificationStopsWhenAListenerDestroysItsProvider<CEventProvider>();
}

TEST(ArgEventProvider, NotificationStopsWhenAListenerDestroysTheOwnerOfProviderAndArgument)
{
    // The argument is a member of the owner, as a widget announces its own position.
    struct COwner
    {
        TArgEventProvider<const int&> moved;
        int position = 7;
    };
    struct CListener : TIArgCommand<const int&>
    {
        void Execute(const int& value) override
        {
            seen.push_back(value);
            if (deletes)
            {
                COwner* doomed = *owner;
                *owner = nullptr;
                delete doomed;
            }
        }
        COwner** owner = nullptr;
        bool deletes = false;
        std::vector<int> seen;
    };
    for (int doomed = 0; doomed < 3; ++doomed)
    {
        SCOPED_TRACE(doomed);
        COwner* owner = new COwner;
        CListener listeners[3];
        for (int i = 0; i < 3; ++i)
        {
            listeners[i].owner = &owner;
            listeners[i].deletes = i == doomed;
            owner->moved.AddListener(&listeners[i]);
        }
        owner->moved.Notify(owner->position);
        EXPECT_EQ(nullptr, owner);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(i <= doomed ? std::vector<int>{7} : std::vector<int>{}, listeners[i].seen) << i;
    }
}
