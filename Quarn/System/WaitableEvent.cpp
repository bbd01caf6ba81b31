#include "Quarn/System/WaitableEvent.h"

#include <errno.h>
#include <sys/time.h>

#include "Quarn/System/Event.h"

namespace Quarn {
namespace System {

CWaitableEvent::CWaitableEvent(bool initiallySet) : signalled(initiallySet) {
  pthread_cond_init(&condition, nullptr);
  pthread_mutex_init(&mutex, nullptr);
}

CWaitableEvent::~CWaitableEvent() {
  pthread_cond_destroy(&condition);
  pthread_mutex_destroy(&mutex);
}

bool CWaitableEvent::Set() {
  pthread_mutex_lock(&mutex);
  signalled = true;
  const int result = pthread_cond_signal(&condition);
  pthread_mutex_unlock(&mutex);
  return result == 0;
}

bool CWaitableEvent::Wait(int timeoutMs) {
  bool result = true;
  pthread_mutex_lock(&mutex);
  if (!signalled) {
    if (timeoutMs < 0) {
      while (!signalled) {
        if (pthread_cond_wait(&condition, &mutex) != 0) {
          result = false;
          break;
        }
      }
    } else {
      timeval now;
      gettimeofday(&now, nullptr);
      const timespec deadline = MakeWaitDeadline(now, timeoutMs);
      while (!signalled) {
        const int error = pthread_cond_timedwait(&condition, &mutex, &deadline);
        if (error == ETIMEDOUT)
          break;
        if (error != 0) {
          result = false;
          break;
        }
      }
    }
  }
  // Returning because the event was set consumes the signal.
  signalled = false;
  pthread_mutex_unlock(&mutex);
  return result;
}

} // namespace System
} // namespace Quarn
