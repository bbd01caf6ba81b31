#pragma once

#include "Platform/CoreGraphics/CoreGraphics.h"

namespace Quarn {
namespace Graphics {

// A new native image in the 32-bit premultiplied layout (owned by the caller), or null. PNG
// files (by their lower-cased extension) are decoded here, everything else by the platform's
// reader. The flag, when given, says whether any pixel is not opaque.
CGImageRef LoadImageFile(const char* path, bool* hasAlpha);
// A flipped 32-bit bitmap context holding the premultiplied pixels, or null.
CGContextRef LoadPNGFile(const char* path, bool* hasAlpha);
CGImageRef LoadImageWithImageIO(const char* path, bool* hasAlpha);

}  // namespace Graphics
}  // namespace Quarn
