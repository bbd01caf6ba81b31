#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "Quarn/Core/ProviderDestruction.h"
#include "Quarn/System/MTEventProvider.h"
#include "SystemTestSupport.h"

using namespace Quarn;
using QuarnTest::CFunctionCommand;

namespace {
// Adds another listener, then removes and deletes itself, from inside its own run.
class CHandOver : public virtual Core::ICommand
{
public:
    CHandOver(Core::IEventProvider& provider, Core::ICommand* next, std::atomic<int>& deletions)
        : self(this), provider(provider), next(next), deletions(deletions)
    {}
    ~CHandOver() override { ++deletions; }
    void Execute() override
    {
        provider.AddListener(next);
        provider.RemoveListener(self, true);
    }
    Core::ICommand* self;

private:
    Core::IEventProvider& provider;
    Core::ICommand* next;
    std::atomic<int>& deletions;
};
}  // namespace

TEST(MTEventProvider, ListenerMayChangeItsProviderWhileNotified)
{
    System::CMTEventProvider provider;
    CFunctionCommand late;
    std::atomic<int> deletions{0};
    provider.AddListener(new CHandOver(provider, &late, deletions));
    provider.Notify();
    EXPECT_EQ(1, late.runs.load());
    EXPECT_EQ(1, deletions.load());
    provider.Notify();
    EXPECT_EQ(2, late.runs.load());
}

TEST(MTEventProvider, NotificationStopsWhenAListenerDestroysTheProvider)
{
    // The lock, held by every running notification, is released with the provider: the
    // sanitizers see a mutex destroyed locked or unlocked after its destruction.
    QuarnTest::ExpectNotificationStopsWhenAListenerDestroysItsProvider<System::CMTEventProvider>();
}

TEST(MTEventProvider, ConcurrentRegistrationAndNotification)
{
    // Listeners come and go on several threads while others notify; every notification sees a
    // consistent list and the permanent listener runs once per notification.
    System::CMTEventProvider provider;
    CFunctionCommand permanent;
    provider.AddListener(&permanent);
    std::atomic<int> notifications{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t)
    {
        threads.emplace_back([&] {
            for (int i = 0; i < 300; ++i)
            {
                CFunctionCommand transient;
                provider.AddListener(&transient);
                provider.Notify();
                ++notifications;
                provider.RemoveListener(static_cast<Core::ICommand*>(&transient));
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(notifications.load(), permanent.runs.load());
    EXPECT_EQ(1, provider.GetListenerCount());
}

// The audio thread's notification while another thread holds the provider: it returns at
// once and the holder runs the listeners as soon as it lets go.
TEST(MTEventProvider, NotifyWithoutWaitingHandsTheNotificationToTheHolder)
{
    System::CMTEventProvider provider;
    std::atomic<bool> holding(false), release(false);
    std::mutex mutex;
    std::vector<std::thread::id> runners;
    CFunctionCommand blocker([&] {
        holding.store(true);
        while (!release.load())
            std::this_thread::yield();
    });
    CFunctionCommand listener([&] {
        std::lock_guard<std::mutex> guard(mutex);
        runners.push_back(std::this_thread::get_id());
    });
    provider.AddListener(&blocker);
    provider.AddListener(&listener);
    std::thread holder([&] { provider.Notify(); });
    while (!holding.load())
        std::this_thread::yield();
    provider.NotifyWithoutWaiting();  // would never return if it waited for the holder
    {
        std::lock_guard<std::mutex> guard(mutex);
        EXPECT_TRUE(runners.empty());
    }
    release.store(true);
    const std::thread::id holderId = holder.get_id();
    holder.join();
    EXPECT_EQ(runners, (std::vector<std::thread::id>{holderId, holderId}));

    runners.clear();
    provider.RemoveListener(&blocker);
    provider.NotifyWithoutWaiting();  // a free provider runs its listeners at once
    EXPECT_EQ(runners, (std::vector<std::thread::id>{std::this_thread::get_id()}));
}
