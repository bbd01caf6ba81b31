#include "Platform/CoreFoundation/RunLoop.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <set>
#include <vector>

#include "Platform/CoreFoundation/Clock.h"
#include "Platform/CoreFoundation/Object.h"

struct QCFRunLoopTimer : public Platform::CCFObject
{
    ~QCFRunLoopTimer() override
    {
        if (context.release && context.info)
        {
            context.release(context.info);
        }
    }

    CFAbsoluteTime fireDate = 0;
    CFTimeInterval interval = 0;
    CFRunLoopTimerCallBack callout = nullptr;
    CFRunLoopTimerContext context = {};
    bool valid = true;
    bool firing = false;  // its callout runs: a run nested in it does not fire it again
    QCFRunLoop* loop = nullptr;  // the loop it was added to; a timer belongs to at most one
    std::set<std::string> modes;
};

struct QCFRunLoop : public Platform::CCFObject
{
    ~QCFRunLoop() override;

    std::condition_variable wake;
    std::vector<QCFRunLoopTimer*> timers;  // retained
    std::deque<std::function<void()>> performs;
    std::vector<std::string> runningModes;  // innermost last
    bool stopRequested = false;
    bool woken = false;
};

namespace Platform {
namespace {

// One lock for every loop and timer: little contention, and no order between locks to keep.
std::mutex& LoopLock()
{
    static std::mutex* lock = new std::mutex();
    return *lock;
}

QCFRunLoop*& MainLoop()
{
    static QCFRunLoop* loop = nullptr;
    return loop;
}

bool IsMainThread()
{
    return syscall(SYS_gettid) == getpid();
}

struct CThreadLoop
{
    QCFRunLoop* loop = nullptr;
    ~CThreadLoop()
    {
        if (loop && loop != MainLoop())
        {
            CFRelease(loop);
        }
    }
};

thread_local CThreadLoop threadLoop;

// Takes the timer off its loop and hands over the loop's reference, which the caller releases once
// the loop lock is let go; null when it was on no loop. The loop lock is held. Allocates nothing:
// removals run in teardown, where memory may be out.
QCFRunLoopTimer* DetachTimer(QCFRunLoopTimer* timer)
{
    if (!timer->loop)
    {
        return nullptr;
    }
    auto& timers = timer->loop->timers;
    timers.erase(std::remove(timers.begin(), timers.end(), timer), timers.end());
    timer->loop = nullptr;
    timer->modes.clear();
    return timer;
}

void ReleaseDetached(QCFRunLoopTimer* timer)
{
    if (timer)
    {
        CFRelease(timer);
    }
}

void ReleaseAll(std::vector<QCFRunLoopTimer*>& timers)
{
    for (QCFRunLoopTimer* timer : timers)
    {
        CFRelease(timer);
    }
}

bool InMode(const QCFRunLoopTimer* timer, const std::string& mode)
{
    return timer->modes.count(mode) ||
           (mode == TextOf(kCFRunLoopDefaultMode) && timer->modes.count(TextOf(kCFRunLoopCommonModes)));
}

// The earliest fire date of the loop's valid timers in mode (infinite without any). The loop
// lock is held.
CFAbsoluteTime NextFireDate(QCFRunLoop* loop, const std::string& mode)
{
    CFAbsoluteTime next = INFINITY;
    for (QCFRunLoopTimer* timer : loop->timers)
    {
        if (timer->valid && !timer->firing && InMode(timer, mode))
        {
            next = std::min(next, timer->fireDate);
        }
    }
    return next;
}

// Fires, earliest first, each timer of the loop's mode that is due now, once. A repeating timer
// is then due at its next fire date after the time its callout returned, as the platform's own
// are: one that fired late, or whose callout took longer than its period, skips the fire dates it
// missed rather than firing once for each. The loop lock is held, and released around callouts.
void FireDueTimers(QCFRunLoop* loop, const std::string& mode, IClock& clock, std::unique_lock<std::mutex>& lock)
{
    const CFAbsoluteTime now = clock.Now();
    std::vector<QCFRunLoopTimer*> due;
    for (QCFRunLoopTimer* timer : loop->timers)
    {
        if (timer->valid && !timer->firing && InMode(timer, mode) && timer->fireDate <= now)
        {
            timer->Retain();
            due.push_back(timer);
        }
    }
    std::stable_sort(due.begin(), due.end(),
                     [](const QCFRunLoopTimer* a, const QCFRunLoopTimer* b) { return a->fireDate < b->fireDate; });
    for (QCFRunLoopTimer* timer : due)
    {
        // An earlier callout may have invalidated it, moved it or taken it off this loop or mode.
        QCFRunLoopTimer* released = nullptr;
        const bool fire = timer->valid && !timer->firing && timer->loop == loop && InMode(timer, mode) &&
                          timer->fireDate <= now;
        const CFAbsoluteTime fired = timer->fireDate;
        if (fire && !(timer->interval > 0))
        {
            timer->valid = false;
            released = DetachTimer(timer);
        }
        if (fire)
        {
            timer->firing = true;
        }
        lock.unlock();
        if (fire && timer->callout)
        {
            timer->callout(timer, timer->context.info);
        }
        lock.lock();
        if (fire)
        {
            timer->firing = false;
        }
        // A callout that set the next fire date itself keeps it.
        if (fire && timer->valid && timer->interval > 0 && timer->fireDate == fired)
        {
            const CFAbsoluteTime after = clock.Now();
            CFAbsoluteTime next = fired + timer->interval;
            if (next <= after)
            {
                next = fired + timer->interval * (std::floor((after - fired) / timer->interval) + 1);
            }
            timer->fireDate = next;
        }
        lock.unlock();
        CFRelease(timer);
        ReleaseDetached(released);
        lock.lock();
    }
}

}  // namespace

bool PerformOnRunLoop(CFRunLoopRef loop, std::function<void()> function)
{
    if (!loop || !function)
    {
        return false;
    }
    std::lock_guard<std::mutex> guard(LoopLock());
    loop->performs.push_back(std::move(function));
    loop->wake.notify_all();
    return true;
}

}  // namespace Platform

QCFRunLoop::~QCFRunLoop()
{
    std::vector<QCFRunLoopTimer*> released;
    {
        std::lock_guard<std::mutex> guard(Platform::LoopLock());
        for (QCFRunLoopTimer* timer : timers)
        {
            timer->loop = nullptr;
            timer->modes.clear();
        }
        released.swap(timers);
    }
    Platform::ReleaseAll(released);
}

extern "C" {

const CFStringRef kCFRunLoopDefaultMode = Platform::MakeConstantString("kCFRunLoopDefaultMode");
const CFStringRef kCFRunLoopCommonModes = Platform::MakeConstantString("kCFRunLoopCommonModes");

CFRunLoopRef CFRunLoopGetMain(void)
{
    std::lock_guard<std::mutex> guard(Platform::LoopLock());
    QCFRunLoop*& main = Platform::MainLoop();
    if (!main)
    {
        main = new QCFRunLoop();
    }
    return main;
}

CFRunLoopRef CFRunLoopGetCurrent(void)
{
    Platform::CThreadLoop& current = Platform::threadLoop;
    if (!current.loop)
    {
        current.loop = Platform::IsMainThread() ? CFRunLoopGetMain() : new QCFRunLoop();
    }
    return current.loop;
}

CFRunLoopRunResult CFRunLoopRunInMode(CFStringRef modeName, CFTimeInterval seconds, Boolean returnAfterSourceHandled)
{
    QCFRunLoop* loop = CFRunLoopGetCurrent();
    const std::string mode = Platform::TextOf(modeName);
    Platform::IClock& clock = Platform::GetClock();
    const CFAbsoluteTime deadline = seconds > 1e9 ? INFINITY : clock.Now() + std::max(seconds, 0.0);

    std::unique_lock<std::mutex> lock(Platform::LoopLock());
    loop->runningModes.push_back(mode);
    loop->stopRequested = false;
    CFRunLoopRunResult result = kCFRunLoopRunTimedOut;
    // Each pass runs what is queued, then every timer due at its start once, then looks at the
    // time: work that outlasts the run, or timers that cost more than their period, cannot keep
    // the run from ending when its time is up.
    for (;;)
    {
        if (loop->stopRequested)
        {
            loop->stopRequested = false;
            result = kCFRunLoopRunStopped;
            break;
        }
        if (!loop->performs.empty())
        {
            std::deque<std::function<void()>> ready;
            ready.swap(loop->performs);
            lock.unlock();
            for (auto& function : ready)
            {
                function();
            }
            ready.clear();
            lock.lock();
            if (returnAfterSourceHandled)
            {
                result = kCFRunLoopRunHandledSource;
                break;
            }
            // What those posted runs at once while the run's time lasts (a run of no time on a
            // clock that stands still drains it whole).
            if (clock.Now() <= deadline)
            {
                continue;
            }
        }
        Platform::FireDueTimers(loop, mode, clock, lock);
        const CFAbsoluteTime now = clock.Now();
        if (now >= deadline)
        {
            result = kCFRunLoopRunTimedOut;
            break;
        }
        if (loop->stopRequested || !loop->performs.empty())
        {
            continue;
        }
        if (loop->woken)
        {
            loop->woken = false;
            continue;
        }
        clock.WaitUntil(lock, loop->wake, std::min(deadline, Platform::NextFireDate(loop, mode)));
    }
    loop->runningModes.pop_back();
    return result;
}

void CFRunLoopRun(void)
{
    while (CFRunLoopRunInMode(kCFRunLoopDefaultMode, 1e10, false) != kCFRunLoopRunStopped)
    {}
}

void CFRunLoopStop(CFRunLoopRef loop)
{
    if (!loop)
    {
        return;
    }
    std::lock_guard<std::mutex> guard(Platform::LoopLock());
    if (!loop->runningModes.empty())
    {
        loop->stopRequested = true;
        loop->wake.notify_all();
    }
}

void CFRunLoopWakeUp(CFRunLoopRef loop)
{
    if (!loop)
    {
        return;
    }
    std::lock_guard<std::mutex> guard(Platform::LoopLock());
    loop->woken = true;
    loop->wake.notify_all();
}

CFRunLoopTimerRef CFRunLoopTimerCreate(CFAllocatorRef, CFAbsoluteTime fireDate, CFTimeInterval interval, CFOptionFlags,
                                       CFIndex, CFRunLoopTimerCallBack callout, CFRunLoopTimerContext* context)
{
    QCFRunLoopTimer* timer = new QCFRunLoopTimer();
    timer->fireDate = fireDate;
    timer->interval = interval;
    timer->callout = callout;
    if (context)
    {
        timer->context = *context;
        if (timer->context.retain && timer->context.info)
        {
            timer->context.info = const_cast<void*>(timer->context.retain(timer->context.info));
        }
    }
    return timer;
}

void CFRunLoopAddTimer(CFRunLoopRef loop, CFRunLoopTimerRef timer, CFStringRef mode)
{
    if (!loop || !timer || !mode)
    {
        return;
    }
    std::lock_guard<std::mutex> guard(Platform::LoopLock());
    if (!timer->valid || (timer->loop && timer->loop != loop))
    {
        return;
    }
    // A timer that cannot be added for want of memory is left as it was.
    if (!timer->loop)
    {
        loop->timers.push_back(timer);
        try
        {
            timer->modes.insert(Platform::TextOf(mode));
        }
        catch (...)
        {
            loop->timers.pop_back();
            throw;
        }
        timer->Retain();
        timer->loop = loop;
    }
    else
    {
        timer->modes.insert(Platform::TextOf(mode));
    }
    loop->wake.notify_all();
}

void CFRunLoopRemoveTimer(CFRunLoopRef loop, CFRunLoopTimerRef timer, CFStringRef mode)
{
    if (!loop || !timer)
    {
        return;
    }
    QCFRunLoopTimer* released = nullptr;
    {
        std::lock_guard<std::mutex> guard(Platform::LoopLock());
        if (timer->loop != loop)
        {
            return;
        }
        timer->modes.erase(Platform::TextOf(mode));
        if (timer->modes.empty())
        {
            released = Platform::DetachTimer(timer);
        }
    }
    Platform::ReleaseDetached(released);
}

Boolean CFRunLoopContainsTimer(CFRunLoopRef loop, CFRunLoopTimerRef timer, CFStringRef mode)
{
    if (!loop || !timer)
    {
        return false;
    }
    std::lock_guard<std::mutex> guard(Platform::LoopLock());
    return timer->loop == loop && Platform::InMode(timer, Platform::TextOf(mode));
}

void CFRunLoopTimerInvalidate(CFRunLoopTimerRef timer)
{
    if (!timer)
    {
        return;
    }
    QCFRunLoopTimer* released = nullptr;
    {
        std::lock_guard<std::mutex> guard(Platform::LoopLock());
        timer->valid = false;
        released = Platform::DetachTimer(timer);
    }
    Platform::ReleaseDetached(released);
}

Boolean CFRunLoopTimerIsValid(CFRunLoopTimerRef timer)
{
    if (!timer)
    {
        return false;
    }
    std::lock_guard<std::mutex> guard(Platform::LoopLock());
    return timer->valid;
}

CFAbsoluteTime CFRunLoopTimerGetNextFireDate(CFRunLoopTimerRef timer)
{
    if (!timer)
    {
        return 0;
    }
    std::lock_guard<std::mutex> guard(Platform::LoopLock());
    return timer->fireDate;
}

void CFRunLoopTimerSetNextFireDate(CFRunLoopTimerRef timer, CFAbsoluteTime fireDate)
{
    if (!timer)
    {
        return;
    }
    std::lock_guard<std::mutex> guard(Platform::LoopLock());
    timer->fireDate = fireDate;
    if (timer->loop)
    {
        timer->loop->wake.notify_all();
    }
}

CFTimeInterval CFRunLoopTimerGetInterval(CFRunLoopTimerRef timer)
{
    return timer ? timer->interval : 0;
}

}  // extern "C"
