#pragma once

#include <pthread.h>
#include <sys/time.h>
#include <time.h>

namespace Quarn {
namespace System {

// The absolute deadline of a timed wait: the time of day plus timeoutMs, with the carry of the
// nanoseconds into the seconds.
timespec MakeWaitDeadline(const timeval& now, int timeoutMs);

// The wait shared by the events: with mutex held, waits on condition until signalled is set or
// timeoutMs passes (timeoutMs < 0: no limit). True when signalled or timed out, false only when
// the wait itself failed.
bool WaitUntilSignalled(pthread_cond_t& condition, pthread_mutex_t& mutex, const bool& signalled, int timeoutMs);

// A manual-reset event: Set releases every waiter and stays set until Reset.
class CEvent
{
public:
    explicit CEvent(bool initiallySet);
    virtual ~CEvent();

    CEvent(const CEvent&) = delete;
    CEvent& operator=(const CEvent&) = delete;

    bool Reset();
    // Sets the flag and wakes every waiter; true when the broadcast succeeded.
    bool Set();
    // Waits until the event is set; timeoutMs < 0 waits without limit. Returns true when the
    // event was set and also when the time-out passed (callers rely on this: a time-out is not a
    // failure); false only when the wait itself failed. Never clears the flag.
    bool Wait(int timeoutMs);

private:
    pthread_cond_t condition;
    pthread_mutex_t mutex;
    bool signalled;
};

}  // namespace System
}  // namespace Quarn
