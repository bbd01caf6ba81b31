/*
 * Implements a manual-reset event from a condition variable and a mutex that guard one flag: Set
 * raises the flag and broadcasts, Reset lowers it, and Wait holds the mutex while the shared wait
 * loops until the flag is seen or the deadline passes.
 */
#include "Quarn/System/Event.h"

#include <errno.h>

namespace Quarn {
namespace System {

timespec MakeWaitDeadline(const timeval& now, int timeoutMs)
{
    timespec deadline;
    deadline.tv_sec = now.tv_sec + timeoutMs / 1000;
    // tv_usec is below a million and timeoutMs % 1000 below a thousand, so the sum stays under two
    // seconds and one carry is enough: tv_usec 800000 with timeoutMs 1500 gives 1,300,000,000 ns,
    // stored as 300,000,000 with one more second, two in all.
    long nanoseconds = static_cast<long>(now.tv_usec) * 1000L + static_cast<long>(timeoutMs % 1000) * 1000000L;
    if (nanoseconds > 999999999L)
    {
        nanoseconds -= 1000000000L;
        deadline.tv_sec += 1;
    }
    deadline.tv_nsec = nanoseconds;
    return deadline;
}

bool WaitUntilSignalled(pthread_cond_t& condition, pthread_mutex_t& mutex, const bool& signalled, int timeoutMs)
{
    if (signalled)
        return true;
    if (timeoutMs < 0)
    {
        // Loops because a condition wait may return without any Set.
        while (!signalled)
        {
            if (pthread_cond_wait(&condition, &mutex) != 0)
                return false;
        }
        return true;
    }
    timeval now;
    // The deadline is taken from the time of day because a condition made with default attributes
    // times out against the realtime clock.
    gettimeofday(&now, nullptr);
    const timespec deadline = MakeWaitDeadline(now, timeoutMs);
    while (!signalled)
    {
        const int error = pthread_cond_timedwait(&condition, &mutex, &deadline);
        if (error == ETIMEDOUT)
            return true;
        if (error != 0)
            return false;
    }
    return true;
}

CEvent::CEvent(bool initiallySet) : signalled(initiallySet)
{
    pthread_cond_init(&condition, nullptr);
    pthread_mutex_init(&mutex, nullptr);
}

CEvent::~CEvent()
{
    pthread_cond_destroy(&condition);
    pthread_mutex_destroy(&mutex);
}

bool CEvent::Reset()
{
    pthread_mutex_lock(&mutex);
    signalled = false;
    pthread_mutex_unlock(&mutex);
    return true;
}

bool CEvent::Set()
{
    pthread_mutex_lock(&mutex);
    signalled = true;
    const int result = pthread_cond_broadcast(&condition);
    pthread_mutex_unlock(&mutex);
    return result == 0;
}

bool CEvent::Wait(int timeoutMs)
{
    pthread_mutex_lock(&mutex);
    const bool result = WaitUntilSignalled(condition, mutex, signalled, timeoutMs);
    pthread_mutex_unlock(&mutex);
    return result;
}

}  // namespace System
}  // namespace Quarn
