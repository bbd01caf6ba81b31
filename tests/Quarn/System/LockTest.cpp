/*
 * Tests CCriticalSection as a recursive lock that another thread gets only after the owner has
 * unlocked as many times as it locked. Also tests CAutoLock as a scope guard that locks on
 * construction and unlocks on destruction, taking its lock by pointer or by reference.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "Quarn/Core/AutoLock.h"
#include "Quarn/System/CriticalSection.h"
#include "Quarn/System/Event.h"

using namespace Quarn;

TEST(CriticalSection, IsRecursiveAndReleasedAfterAsManyUnlocks)
{
    System::CCriticalSection section;
    System::CEvent lockedTwice(false);
    System::CEvent unlockedOnce(false);
    System::CEvent release(false);
    std::atomic<bool> otherGotIt{false};

    std::thread owner([&] {
        section.Lock();
        section.Lock();
        lockedTwice.Set();
        section.Unlock();
        unlockedOnce.Set();
        release.Wait(-1);
        section.Unlock();
    });
    lockedTwice.Wait(-1);
    // This thread blocks inside CAutoLock's constructor until the owner's second Unlock.
    std::thread other([&] {
        Core::CAutoLock guard(section);
        otherGotIt = true;
    });
    unlockedOnce.Wait(-1);
    // Still held once: the other thread cannot have it.
    EXPECT_FALSE(otherGotIt.load());
    release.Set();
    owner.join();
    other.join();
    EXPECT_TRUE(otherGotIt.load());
}

TEST(AutoLock, HoldsTheLockForItsScope)
{
    // Counts nesting depth instead of locking, so the test can watch each guard's Lock and Unlock.
    struct CRecordingLock : public virtual Core::ILock
    {
        int Lock() override { return ++depth, 0; }
        int Unlock() override { return --depth, 0; }
        int depth = 0;
    } lock;
    {
        Core::CAutoLock outer(&lock);
        EXPECT_EQ(1, lock.depth);
        {
            Core::CAutoLock inner(lock);
            EXPECT_EQ(2, lock.depth);
        }
        EXPECT_EQ(1, lock.depth);
    }
    EXPECT_EQ(0, lock.depth);
}

TEST(AutoLock, GuardsSharedStateAcrossThreads)
{
    System::CCriticalSection section;
    long counter = 0;
    std::thread threads[4];
    // Four threads each add 10000, and the total of 40000 holds only if every increment runs under
    // the section.
    for (std::thread& thread : threads)
        thread = std::thread([&] {
            for (int i = 0; i < 10000; ++i)
            {
                Core::CAutoLock guard(section);
                ++counter;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(40000, counter);
}
