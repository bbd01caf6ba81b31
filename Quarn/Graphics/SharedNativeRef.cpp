#include "Quarn/Graphics/SharedNativeRef.h"

#include "Quarn/Graphics/NativeGraphics.h"

namespace Quarn {
namespace Graphics {

void AddSharedRef(CSharedNativeRef& holder)
{
    ++holder.useCount;
    holder.changed.Notify();
}

void ReleaseSharedRef(CSharedNativeRef* holder)
{
    if (holder == nullptr)
        return;
    --holder->useCount;
    holder->changed.Notify();
    if (holder->useCount > 0)
        return;
    ReleaseNativeObject(holder->native);
    delete holder;
}

}  // namespace Graphics
}  // namespace Quarn
