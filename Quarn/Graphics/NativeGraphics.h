#pragma once

#include <cstdint>

#include "Platform/CoreGraphics/CoreGraphics.h"
#include "Platform/CoreGraphics/CoreText.h"
#include "Quarn/Core/2DGeometry.h"

namespace Quarn {
namespace Graphics {

class CSharedNativeRef;
class IFontDescription;

// The native context layout behind a requested bitmap depth; bits per component 0 means that
// no context can be made for the depth.
struct CNativeBitmapFormat
{
    uint32_t bitmapInfo;
    bool grey;
    int bytesPerRow;
    int bitsPerComponent;
};

CNativeBitmapFormat GetNativeBitmapFormat(int depth, int width);

inline CGRect ToCGRect(const Core::C2DRectangle& r)
{
    return CGRectMake(r.position.x, r.position.y, r.size.width, r.size.height);
}

// Every helper accepts a null native object.
void ReleaseNativeObject(const void* object);
CGContextRef GetBitmapContextIfData(CGContextRef context);
void* GetBitmapContextData(CGContextRef context);
int GetBitmapContextBitsPerPixel(CGContextRef context);
Core::C2DSize GetBitmapContextSize(CGContextRef context);
Core::C2DSize GetNativeImageSize(CGImageRef image);
int GetNativeImageBitsPerPixel(CGImageRef image);

// A context over a new zero-filled pixel buffer that the caller owns with the context (the
// buffer is freed with delete[]); null for an empty size, an unknown depth or a buffer larger
// than the drawing layer takes.
CGContextRef CreateBitmapContext(const Core::C2DSize& size, int depth);
// The same with user coordinates running top-down from y = 0 at the top row.
CGContextRef CreateFlippedBitmapContext(const Core::C2DSize& size, int depth);

// Frees the pixels of a bitmap context made by CreateBitmapContext (null is ignored).
void FreeBitmapPixels(void* pixels);
// Frees a pixel buffer of a bitmap context, as an image's data provider releases it.
void ReleasePixelBuffer(void* info, const void* data, size_t size);
// An image sharing the context's pixels; with release the image takes the pixels and the
// context is released.
CGImageRef CreateImageFromBitmap(CGContextRef context, bool release, CGDataProviderReleaseDataCallback releaseCallback,
                                 void* info);
CGImageRef CreateImageFromBitmapAndRelease(CGContextRef context);
// An image over the holder's bitmap context that holds one use of it while it lives.
CGImageRef CreateImageFromSharedRef(CSharedNativeRef& holder);
void ReleaseSharedRefPixels(void* holder, const void* pixels, size_t size);

CTFontRef CreateNativeFont(const IFontDescription& description);
void FillFontDescription(CTFontRef font, IFontDescription& description);

}  // namespace Graphics
}  // namespace Quarn
