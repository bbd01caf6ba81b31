#include "Platform/CoreFoundation/Object.h"

namespace Platform {

bool CCFObject::TryRetain()
{
    long count = retainCount.load(std::memory_order_relaxed);
    // A count already at zero means the last release is deleting the object, so the loop gives up.
    // A failed exchange reloads the count and retries.
    while (count > 0)
    {
        if (retainCount.compare_exchange_weak(count, count + 1, std::memory_order_acq_rel))
        {
            return true;
        }
    }
    return false;
}

long CCFObject::Release()
{
    if (IsImmortal())
    {
        return GetRetainCount();
    }
    long left = retainCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0)
    {
        delete this;
    }
    return left;
}

}  // namespace Platform

extern "C" {

CFTypeRef CFRetain(CFTypeRef object)
{
    if (object)
    {
        const_cast<Platform::CCFObject*>(static_cast<const Platform::CCFObject*>(object))->Retain();
    }
    return object;
}

void CFRelease(CFTypeRef object)
{
    if (object)
    {
        const_cast<Platform::CCFObject*>(static_cast<const Platform::CCFObject*>(object))->Release();
    }
}

CFIndex CFGetRetainCount(CFTypeRef object)
{
    return object ? static_cast<const Platform::CCFObject*>(object)->GetRetainCount() : 0;
}

}  // extern "C"
