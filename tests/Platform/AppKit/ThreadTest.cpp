#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "Platform/AppKit/AppKit.h"
#include "Platform/CoreFoundation/CoreFoundation.h"

namespace {

std::atomic<int> received{0};

void Receive(id, SEL, id)
{
    ++received;
}

Class ReceiverClass()
{
    static Class cls = [] {
        Class c = objc_allocateClassPair(NSObjectClass(), "PerformOnThreadReceiver", 0);
        class_addMethod(c, sel_registerName("receive:"), reinterpret_cast<IMP>(&Receive), "v@:@");
        objc_registerClassPair(c);
        return c;
    }();
    return cls;
}

void Perform(id receiver, id thread, BOOL wait)
{
    ObjCSend(receiver, "performSelector:onThread:withObject:waitUntilDone:", sel_registerName("receive:"), thread,
             static_cast<id>(nullptr), wait);
}

TEST(PerformOnThread, RunsOnTheTargetRunLoopAndReleasesWaitersWhenTheThreadEnds)
{
    received = 0;
    id self = NSThread_currentThread();
    const long live = objc_liveInstanceCount();
    id receiver = objc_alloc_init(ReceiverClass());

    // On the thread itself: at once when waiting, at the next run otherwise.
    EXPECT_EQ(NSThread_currentThread(), self);
    Perform(receiver, self, YES);
    EXPECT_EQ(received.load(), 1);
    Perform(receiver, self, NO);
    EXPECT_EQ(received.load(), 1);
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, true);
    EXPECT_EQ(received.load(), 2);

    // Another thread that runs its loop, then ends with a perform still queued and a waiter.
    std::promise<id> made;
    std::atomic<bool> pump{true};
    std::atomic<bool> quit{false};
    std::atomic<bool> stopped{false};
    std::thread other([&] {
        made.set_value(NSThread_currentThread());
        while (!quit.load())
        {
            if (pump.load())
                CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.002, false);
            else
                stopped.store(true);
        }
    });
    id thread = objc_retain(made.get_future().get());
    EXPECT_FALSE(ObjCSend<BOOL>(thread, "isFinished"));
    Perform(receiver, thread, YES);
    EXPECT_EQ(received.load(), 3);

    // Told, not timed: on a busy machine the thread may still be inside its loop long after.
    pump.store(false);
    while (!stopped.load())
        std::this_thread::yield();
    Perform(receiver, thread, NO);
    std::thread waiter([&] { Perform(receiver, thread, YES); });
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    quit.store(true);
    other.join();
    waiter.join();
    EXPECT_EQ(received.load(), 3);
    EXPECT_TRUE(ObjCSend<BOOL>(thread, "isFinished"));

    // An ended thread takes nothing more.
    Perform(receiver, thread, YES);
    Perform(receiver, thread, NO);
    EXPECT_EQ(received.load(), 3);
    objc_release(thread);
    objc_release(receiver);
    EXPECT_EQ(objc_liveInstanceCount(), live);
}

}  // namespace
