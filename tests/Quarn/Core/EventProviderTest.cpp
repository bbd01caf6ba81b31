#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "Quarn/Audio/DSP/AllocationCounter.h"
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

// Adds, removals (of listeners added once or twice, running or not, from inside walks nested
// or not) and notifications in a long pseudo-random order, against a plain list of what should
// be registered: each notification runs exactly the listeners that list holds, in its order.
// Lists of a few listeners and of many are kept differently: both are run.
TEST(EventProvider, ManyAddsAndRemovalsInAnyOrderKeepTheRegistrationOrder)
{
    for (const size_t most : {size_t(6), size_t(40)})
    {
        SCOPED_TRACE(most);
        const int kListeners = 12;
        std::vector<std::string> log;
        CEventProvider provider;
        std::vector<std::unique_ptr<CListener>> listeners;
        for (int i = 0; i < kListeners; ++i)
            listeners.push_back(std::make_unique<CListener>(log, std::to_string(i)));
        // What the provider should hold, in order.
        std::vector<int> registered;
        auto add = [&](int i) {
            provider.AddListener(listeners[size_t(i)].get());
            registered.push_back(i);
        };
        auto remove = [&](int i) {
            provider.RemoveListener(static_cast<ICommand*>(listeners[size_t(i)].get()));
            registered.erase(std::remove(registered.begin(), registered.end(), i), registered.end());
        };
        uint32_t seed = 12345;
        auto next = [&seed](int range) {
            seed = seed * 1664525u + 1013904223u;
            return int((seed >> 8) % uint32_t(range));
        };
        for (int round = 0; round < 2000; ++round)
        {
            SCOPED_TRACE(round);
            const int what = next(10);
            const int who = next(kListeners);
            if (what < 4 && registered.size() + 1 < most)
            {
                add(who);
            }
            else if (what < 7)
            {
                remove(who);
            }
            else
            {
                // One listener, the first registered, changes the list while it runs: what the
                // rest of this walk runs is what the list holds after it.
                for (auto& listener : listeners)
                    listener->then = nullptr;
                std::vector<std::string> expected;
                if (!registered.empty())
                {
                    const int first = registered.front();
                    const int other = next(kListeners);
                    const int change = next(3);
                    // Once: the first's duplicates further on run without changing anything.
                    listeners[size_t(first)]->then = [&, first, other, change, once = true]() mutable {
                        if (!once)
                            return;
                        once = false;
                        if (change == 0)
                            remove(first);
                        else if (change == 1)
                            remove(other);
                        else
                            add(other);
                    };
                    // The first runs, then what is registered behind its entry, once each entry.
                    std::vector<int> after = registered;
                    after.erase(after.begin());
                    if (change == 0)
                        after.erase(std::remove(after.begin(), after.end(), first), after.end());
                    else if (change == 1)
                        after.erase(std::remove(after.begin(), after.end(), other), after.end());
                    else
                        after.push_back(other);
                    expected.push_back(std::to_string(first));
                    for (int i : after)
                        expected.push_back(std::to_string(i));
                }
                log.clear();
                provider.Notify();
                ASSERT_EQ(expected, log);
            }
            ASSERT_EQ(int(registered.size()), provider.GetListenerCount());
        }
    }
}

// A skin's close removes each of its widgets' listeners, inside notifications or not: neither a
// removal nor a walk may allocate (a close running out of memory must still come down).
TEST(EventProvider, RemovalsAndWalksAllocateNothing)
{
    std::vector<std::string> log;
    CEventProvider provider;
    std::vector<std::unique_ptr<CListener>> listeners;
    for (int i = 0; i < 64; ++i)
    {
        listeners.push_back(std::make_unique<CListener>(log, "L"));
        provider.AddListener(listeners.back().get());
        if (i % 4 == 0)
            provider.AddListener(listeners.back().get());
    }
    log.reserve(1000);
    // The first removes itself and a few others as it runs; the second notifies again.
    listeners[0]->then = [&] {
        provider.RemoveListener(static_cast<ICommand*>(listeners[0].get()));
        for (size_t i = 2; i < 64; i += 7)
            provider.RemoveListener(static_cast<ICommand*>(listeners[i].get()));
    };
    bool nested = false;
    listeners[1]->then = [&] {
        if (!nested)
        {
            nested = true;
            provider.Notify();
        }
    };
    Quarn::Testing::CAllocationCounter counter;
    provider.Notify();
    provider.Notify();
    const int left = provider.GetListenerCount();
    for (auto& listener : listeners)
        provider.RemoveListener(static_cast<ICommand*>(listener.get()));
    counter.Disarm();
    EXPECT_EQ(0u, counter.GetCount());
    EXPECT_EQ(64 + 16 - 2 - 9 - 2, left);
    EXPECT_EQ(0, provider.GetListenerCount());
}

// A listener whose registration runs out of memory is not registered, and the list goes on as
// it was, inside a walk or not: in a list of a few, in one that grows past a few with it, and in a
// list of many.
TEST(EventProvider, AnAddThatRunsOutOfMemoryLeavesTheListAsItWas)
{
    for (const int before : {2, 8, 20})
    {
        for (const bool inWalk : {false, true})
        {
            SCOPED_TRACE(std::to_string(before) + (inWalk ? " in a walk" : ""));
            EXPECT_TRUE(Quarn::Testing::FailEachAllocationInTurn([&](std::size_t nth, auto failing) {
                std::vector<std::string> log;
                CEventProvider provider;
                CListener a(log, "A"), late(log, "late");
                std::vector<std::unique_ptr<CListener>> others;
                provider.AddListener(&a);
                for (int i = 1; i < before; ++i)
                {
                    others.push_back(std::make_unique<CListener>(log, "B"));
                    provider.AddListener(others.back().get());
                }
                Log all(size_t(before), "B");
                all[0] = "A";
                Log withLate = all;
                withLate.push_back("late");
                bool threw = false;
                if (inWalk)
                {
                    a.then = [&] { threw = failing([&] { provider.AddListener(&late); }).threw; };
                    provider.Notify();
                    a.then = nullptr;
                    EXPECT_EQ(threw ? all : withLate, log) << nth;
                }
                else
                {
                    threw = failing([&] { provider.AddListener(&late); }).threw;
                }
                EXPECT_EQ(threw ? before : before + 1, provider.GetListenerCount()) << nth;
                log.clear();
                provider.Notify();
                EXPECT_EQ(threw ? all : withLate, log) << nth;
                provider.RemoveListener(static_cast<ICommand*>(&late));
                provider.RemoveListener(static_cast<ICommand*>(&a));
                EXPECT_EQ(before - 1, provider.GetListenerCount()) << nth;
                log.clear();
                provider.Notify();
                EXPECT_EQ(Log(size_t(before - 1), "B"), log) << nth;
            }));
        }
    }
}
