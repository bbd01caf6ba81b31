#pragma once

#include <cstdint>

#include "Quarn/Core/EventProvider.h"

namespace Quarn {
namespace Graphics {

// One native object (bitmap context, image, font) shared by the framework objects that hold a
// pointer to this holder; the last one to release its use releases the native object.
class CSharedNativeRef
{
public:
    explicit CSharedNativeRef(void* native) : native(native), useCount(1) {}

    CSharedNativeRef(const CSharedNativeRef&) = delete;
    CSharedNativeRef& operator=(const CSharedNativeRef&) = delete;

    Core::CEventProvider changed;  // notified after every change of the use count
    void* native;                  // may be null
    int32_t useCount;
};

// One more use; notifies.
void AddSharedRef(CSharedNativeRef& holder);
// One use less; notifies; at 0 releases the native object and deletes the holder.
void ReleaseSharedRef(CSharedNativeRef* holder);

}  // namespace Graphics
}  // namespace Quarn
