#pragma once

#include <pthread.h>

namespace Quarn {
namespace System {

// An auto-reset event: Set releases one waiter, and a successful wait consumes the signal.
// A Set while nobody waits is remembered; several Sets before a Wait count as one.
class CWaitableEvent
{
public:
    explicit CWaitableEvent(bool initiallySet);
    virtual ~CWaitableEvent();

    CWaitableEvent(const CWaitableEvent&) = delete;
    CWaitableEvent& operator=(const CWaitableEvent&) = delete;

    // Sets the flag and wakes one waiter; true when the signal succeeded.
    bool Set();
    // As CEvent::Wait (a time-out also returns true), but returning because the event was set
    // clears the flag again.
    bool Wait(int timeoutMs);

private:
    pthread_cond_t condition;
    pthread_mutex_t mutex;
    bool signalled;
};

}  // namespace System
}  // namespace Quarn
