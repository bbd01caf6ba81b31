#pragma once

#include "Quarn/Core/Lock.h"

namespace Quarn {
namespace Core {

// Holds a lock for the lifetime of a scope, also on the exceptional path.
class CAutoLock
{
public:
    explicit CAutoLock(ILock* lock) : lock(lock) { lock->Lock(); }
    explicit CAutoLock(ILock& lock) : CAutoLock(&lock) {}
    virtual ~CAutoLock() { lock->Unlock(); }

    CAutoLock(const CAutoLock&) = delete;
    CAutoLock& operator=(const CAutoLock&) = delete;

private:
    ILock* lock;
};

}  // namespace Core
}  // namespace Quarn
