// Threads and performing a message on another thread's run loop.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>

#include "Platform/AppKit/Builtin.h"
#include "Platform/CoreFoundation/RunLoop.h"

namespace {

// One perform sent to a thread: claimed once, either by the run loop that runs it or by the
// thread's end, which drops it; a sender waiting for it is woken either way.
struct CPerform
{
    id receiver = nullptr;  // retained until claimed and done with
    id argument = nullptr;  // retained likewise
    std::mutex lock;
    std::condition_variable doneCondition;
    bool claimed = false;
    bool done = false;

    bool Claim()
    {
        std::lock_guard<std::mutex> guard(lock);
        if (claimed)
            return false;
        claimed = true;
        return true;
    }
    void Finish()
    {
        objc_release(argument);
        objc_release(receiver);
        std::lock_guard<std::mutex> guard(lock);
        done = true;
        doneCondition.notify_all();
    }
    void Wait()
    {
        std::unique_lock<std::mutex> guard(lock);
        doneCondition.wait(guard, [this] { return done; });
    }
};

// What the queued functions share with their thread. It holds no object references, so a run
// loop that is freed with functions still queued frees them without sending anything.
struct CThreadShared
{
    std::mutex lock;
    bool finished = false;
    std::set<std::shared_ptr<CPerform>> pending;
};

class CThreadState : public CObjCState
{
public:
    CFRunLoopRef loop = nullptr;  // retained, so that it outlives its thread while performs name it
    bool main = false;
    std::shared_ptr<CThreadShared> shared = std::make_shared<CThreadShared>();

    ~CThreadState() override
    {
        if (loop != nullptr)
            CFRelease(loop);
    }
};

struct CCurrentThread
{
    id thread = nullptr;
    ~CCurrentThread();
};

thread_local CCurrentThread currentThread;

// The thread ends: nothing sent to it will run any more, and nobody waits for it in vain.
CCurrentThread::~CCurrentThread()
{
    if (thread == nullptr)
        return;
    std::shared_ptr<CThreadShared> shared = ObjCStateOf<CThreadState>(thread)->shared;
    std::set<std::shared_ptr<CPerform>> dropped;
    {
        std::lock_guard<std::mutex> guard(shared->lock);
        shared->finished = true;
        dropped.swap(shared->pending);
    }
    for (const std::shared_ptr<CPerform>& perform : dropped)
        if (perform->Claim())
            perform->Finish();
    objc_release(thread);
}

BOOL IsFinished(id self, SEL)
{
    CThreadState* t = ObjCStateOf<CThreadState>(self);
    if (t == nullptr)
        return YES;
    std::lock_guard<std::mutex> guard(t->shared->lock);
    return t->shared->finished ? YES : NO;
}

BOOL IsMainThread(id self, SEL)
{
    CThreadState* t = ObjCStateOf<CThreadState>(self);
    return t != nullptr && t->main ? YES : NO;
}

// performSelector:onThread:withObject:waitUntilDone: of every object. On the target thread itself
// with waiting, the message is sent at once; otherwise it runs the next time that thread's run
// loop runs. A thread that has ended runs nothing, and a sender waiting for it returns.
void PerformOnThread(id self, SEL, SEL selector, id thread, id argument, BOOL wait)
{
    CThreadState* t = ObjCStateOf<CThreadState>(thread);
    if (t == nullptr || selector == nullptr)
        return;
    if (wait && thread == currentThread.thread)
    {
        objc_msgSend<void, id>(self, selector, argument);
        return;
    }
    auto perform = std::make_shared<CPerform>();
    perform->receiver = objc_retain(self);
    perform->argument = objc_retain(argument);
    std::shared_ptr<CThreadShared> shared = t->shared;
    // A perform that is not queued, memory running out on the way included, lets go of what it
    // holds: nothing will run it.
    const auto drop = [&perform, &shared] {
        if (!perform->Claim())
            return;
        {
            std::lock_guard<std::mutex> guard(shared->lock);
            shared->pending.erase(perform);
        }
        perform->Finish();
    };
    bool queued = false;
    try
    {
        {
            std::lock_guard<std::mutex> guard(shared->lock);
            if (!shared->finished)
                shared->pending.insert(perform);
            queued = !shared->finished;
        }
        queued = queued && Platform::PerformOnRunLoop(t->loop, [perform, shared, selector]() {
            if (!perform->Claim())
                return;
            {
                std::lock_guard<std::mutex> guard(shared->lock);
                shared->pending.erase(perform);
            }
            objc_msgSend<void, id>(perform->receiver, selector, perform->argument);
            perform->Finish();
        });
    }
    catch (...)
    {
        drop();
        throw;
    }
    if (!queued)
        drop();
    if (wait)
        perform->Wait();
}

const ObjCMethodEntry threadMethods[] = {
    {"isFinished", ObjCImp(IsFinished), "c@:"},
    {"isMainThread", ObjCImp(IsMainThread), "c@:"},
};

}  // namespace

Class NSThreadClass()
{
    static Class cls = [] {
        Class made = MakeBuiltin<CThreadState>("NSThread", NSObjectClass(), threadMethods);
        class_addMethod(NSObjectClass(), sel_registerName("performSelector:onThread:withObject:waitUntilDone:"),
                        ObjCImp(PerformOnThread), "v@::@@c");
        return made;
    }();
    return cls;
}

id NSThread_currentThread()
{
    if (currentThread.thread == nullptr)
    {
        id thread = objc_alloc(NSThreadClass());
        CThreadState* t = ObjCStateOf<CThreadState>(thread);
        if (t == nullptr)
            return nullptr;
        t->loop = CFRunLoopGetCurrent();
        CFRetain(t->loop);
        t->main = t->loop == CFRunLoopGetMain();
        currentThread.thread = thread;
    }
    return currentThread.thread;
}
