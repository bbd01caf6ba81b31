#pragma once

#include <pthread.h>

#include "Quarn/Core/Lock.h"

namespace Quarn {
namespace System {

// A recursive mutex: the thread that holds it may lock it again and releases it after as many
// unlocks.
class CCriticalSection : public virtual Core::ILock
{
public:
    CCriticalSection();
    ~CCriticalSection() override;

    CCriticalSection(const CCriticalSection&) = delete;
    CCriticalSection& operator=(const CCriticalSection&) = delete;

    // Return the POSIX result (0 on success); callers ignore it.
    int Lock() override;
    int Unlock() override;
    // Takes the lock only when no other thread holds it; true when taken (then Unlock).
    bool TryLock();

private:
    pthread_mutex_t mutex;
};

}  // namespace System
}  // namespace Quarn
