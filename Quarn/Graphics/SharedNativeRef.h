#pragma once

#include <atomic>
#include <cstdint>

#include "Quarn/Core/EventProvider.h"
#include "Quarn/System/CriticalSection.h"

namespace Quarn {
namespace Graphics {

// One native object (bitmap context, image, font) shared by the framework objects that hold a
// pointer to this holder; the last one to release its use releases the native object.
//
// A holder may be shared across threads: the process-wide image cache holds one use of every
// image it hands out, and it may be trimmed on a thread other than the one whose widgets hold
// the other uses (a host deleting an instance, and so its editor, on a thread of its own). So
// the count is atomic for readers, and a change of it and its notification happen under the
// holder's lock, so that the last release never deletes a holder another release still
// notifies.
class CSharedNativeRef
{
public:
    explicit CSharedNativeRef(void* native) : native(native), useCount(1) {}

    CSharedNativeRef(const CSharedNativeRef&) = delete;
    CSharedNativeRef& operator=(const CSharedNativeRef&) = delete;

    Core::CEventProvider changed;  // notified after every change of the use count
    void* native;                  // may be null
    std::atomic<int32_t> useCount;
    System::CCriticalSection lock;  // around a change of useCount and its notification
};

// One more use; notifies.
void AddSharedRef(CSharedNativeRef& holder);
// One use less; notifies; at 0 releases the native object and deletes the holder. True when this
// was the last use (what the native object borrowed, such as a bitmap's pixels, may then go).
bool ReleaseSharedRef(CSharedNativeRef* holder);

}  // namespace Graphics
}  // namespace Quarn
