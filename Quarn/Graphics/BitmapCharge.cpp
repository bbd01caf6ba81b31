#include "Quarn/Graphics/BitmapCharge.h"

#include "Quarn/Graphics/NativeGraphics.h"

namespace Quarn {
namespace Graphics {

size_t CBitmapCharge::BytesOf(const Core::C2DSize& size, int depth)
{
    if (size.width <= 0 || size.height <= 0)
        return 0;
    // Past this width a row's bytes no longer fit the native layout's int: no account has them.
    const int widest = 1 << 28;
    if (size.width > widest)
        return size_t(1) << 48;
    const CNativeBitmapFormat format = GetNativeBitmapFormat(depth, size.width);
    const size_t row = format.bytesPerRow > 0 ? size_t(format.bytesPerRow) : size_t(4) * size_t(size.width);
    return row * size_t(size.height);
}

}  // namespace Graphics
}  // namespace Quarn
