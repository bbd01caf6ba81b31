#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <new>
#include <thread>
#include <vector>

#include "Quarn/Core/SingletonInstance.h"
#include "Quarn/System/CriticalSection.h"

using Quarn::Core::TSingletonInstance;
using Quarn::System::CCriticalSection;

namespace {

std::atomic<int> created{0};
std::atomic<int> destroyed{0};

class CShared
{
public:
    CShared() { ++created; }
    ~CShared() { ++destroyed; }
    int value = 42;
};

typedef TSingletonInstance<CShared, CCriticalSection> CHolder;

// An instance whose creation runs out of memory while refusals are set.
std::atomic<int> refusals{0};
class CRefusing
{
public:
    static CRefusing* CreateInstance()
    {
        if (refusals > 0)
        {
            --refusals;
            throw std::bad_alloc();
        }
        return new CRefusing;
    }
};
typedef TSingletonInstance<CRefusing, CCriticalSection> CRefusingHolder;

class SingletonInstance : public ::testing::Test
{
protected:
    void SetUp() override
    {
        created = 0;
        destroyed = 0;
    }
};

}  // namespace

TEST_F(SingletonInstance, FirstHolderCreatesLastReleaseDeletes)
{
    auto first = std::make_unique<CHolder>();
    auto second = std::make_unique<CHolder>();
    EXPECT_EQ(nullptr, CHolder::PeekInstance());
    EXPECT_EQ(0, created.load());  // nothing is acquired at construction

    CShared* instance = first->GetInstance();
    EXPECT_EQ(instance, first->GetInstance());  // a holder counts once
    EXPECT_EQ(instance, second->GetInstance());
    EXPECT_EQ(1, created.load());
    EXPECT_EQ(2, CHolder::GetUseCount());

    first.reset();
    EXPECT_EQ(0, destroyed.load());
    EXPECT_EQ(42, second->GetInstance()->value);
    second.reset();
    EXPECT_EQ(1, destroyed.load());
    EXPECT_EQ(nullptr, CHolder::PeekInstance());
    EXPECT_EQ(0, CHolder::GetUseCount());
}

TEST_F(SingletonInstance, HolderThatNeverAskedReleasesNothing)
{
    CHolder user;
    user.GetInstance();
    {
        CHolder bystander;
    }
    EXPECT_EQ(0, destroyed.load());
    EXPECT_EQ(1, CHolder::GetUseCount());
}

TEST_F(SingletonInstance, HoldersOnManyThreadsShareOneInstanceAtATime)
{
    // Each thread acquires and releases repeatedly; at any moment at most one instance exists,
    // and every created instance is deleted exactly once.
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i)
            {
                CHolder holder;
                CShared* instance = holder.GetInstance();
                if (instance == nullptr || instance->value != 42)
                    ++mismatches;
                if (created.load() - destroyed.load() > 1 + 4)  // deletions run outside the lock
                    ++mismatches;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(0, mismatches.load());
    EXPECT_EQ(created.load(), destroyed.load());
    EXPECT_EQ(0, CHolder::GetUseCount());
    EXPECT_EQ(nullptr, CHolder::PeekInstance());
}

// A creation that runs out of memory acquires nothing and leaves the shared lock free: the same
// holder, and any other, asks again and gets the instance once memory is back.
TEST_F(SingletonInstance, ACreationThatRunsOutOfMemoryAcquiresNothing)
{
    refusals = 1;
    CRefusingHolder first;
    EXPECT_THROW(first.GetInstance(), std::bad_alloc);
    EXPECT_FALSE(first.IsAcquired());
    EXPECT_EQ(0, CRefusingHolder::GetUseCount());  // would wait for ever on a lock left taken
    {
        CRefusingHolder second;
        ASSERT_NE(nullptr, second.GetInstance());
        EXPECT_EQ(second.GetInstance(), first.GetInstance());
        EXPECT_EQ(2, CRefusingHolder::GetUseCount());
    }
    EXPECT_EQ(1, CRefusingHolder::GetUseCount());
}
