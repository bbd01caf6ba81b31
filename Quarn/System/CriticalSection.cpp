/*
 * Wraps a POSIX mutex made recursive through its attributes, so the holding thread may lock it
 * again; Lock and Unlock pass the POSIX result through, and TryLock reports only whether it took
 * the lock.
 */
#include "Quarn/System/CriticalSection.h"

namespace Quarn {
namespace System {

CCriticalSection::CCriticalSection()
{
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&mutex, &attributes);
    pthread_mutexattr_destroy(&attributes);
}

CCriticalSection::~CCriticalSection()
{
    pthread_mutex_destroy(&mutex);
}

int CCriticalSection::Lock()
{
    return pthread_mutex_lock(&mutex);
}

int CCriticalSection::Unlock()
{
    return pthread_mutex_unlock(&mutex);
}

bool CCriticalSection::TryLock()
{
    return pthread_mutex_trylock(&mutex) == 0;
}

}  // namespace System
}  // namespace Quarn
