/*
 * Builds the auto-reset event on one pthread mutex and condition variable that guard a signalled
 * flag, and hands the waiting to WaitUntilSignalled.
 */
#include "Quarn/System/WaitableEvent.h"

#include "Quarn/System/Event.h"

namespace Quarn {
namespace System {

CWaitableEvent::CWaitableEvent(bool initiallySet) : signalled(initiallySet)
{
    pthread_cond_init(&condition, nullptr);
    pthread_mutex_init(&mutex, nullptr);
}

CWaitableEvent::~CWaitableEvent()
{
    pthread_cond_destroy(&condition);
    pthread_mutex_destroy(&mutex);
}

bool CWaitableEvent::Set()
{
    pthread_mutex_lock(&mutex);
    signalled = true;
    // The flag is set and the condition signalled while the mutex is held, so a waiter cannot miss
    // the flag between its check and its wait.
    const int result = pthread_cond_signal(&condition);
    pthread_mutex_unlock(&mutex);
    return result == 0;
}

bool CWaitableEvent::Wait(int timeoutMs)
{
    pthread_mutex_lock(&mutex);
    const bool result = WaitUntilSignalled(condition, mutex, signalled, timeoutMs);
    // Returning because the event was set consumes the signal.
    signalled = false;
    pthread_mutex_unlock(&mutex);
    return result;
}

}  // namespace System
}  // namespace Quarn
