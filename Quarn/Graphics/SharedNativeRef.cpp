/*
 * Counts the uses of a CSharedNativeRef under its lock, notifying after every change; the release
 * that reaches zero frees the native object and the holder.
 */
#include "Quarn/Graphics/SharedNativeRef.h"

#include "Quarn/Core/AutoLock.h"
#include "Quarn/Graphics/NativeGraphics.h"

namespace Quarn {
namespace Graphics {

void AddSharedRef(CSharedNativeRef& holder)
{
    Core::CAutoLock guard(holder.lock);
    ++holder.useCount;
    holder.changed.Notify();
}

bool ReleaseSharedRef(CSharedNativeRef* holder)
{
    if (holder == nullptr)
        return false;
    int32_t left = 0;
    {
        Core::CAutoLock guard(holder->lock);
        left = --holder->useCount;
        holder->changed.Notify();
    }
    if (left > 0)
        return false;
    // Done after the lock is left, since deleting the holder destroys the lock itself.
    ReleaseNativeObject(holder->native);
    delete holder;
    return true;
}

}  // namespace Graphics
}  // namespace Quarn
