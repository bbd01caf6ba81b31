/*
 * Wraps CoreGraphics and CoreText for the framework. It maps bitmap depths to context layouts,
 * makes zero-filled bitmap contexts over pixels from the platform allocator, turns contexts into
 * images, and converts between font descriptions and native fonts. A context's pixels are not
 * freed with the context: FreeBitmapPixels frees them, either directly or through the data
 * provider of an image made with release. Images over a CSharedNativeRef instead hold one use of
 * it, and their provider frees the pixels only when that use is the last.
 */
#include "Quarn/Graphics/NativeGraphics.h"

#include <memory>
#include <new>

#include "Platform/CoreGraphics/PixelMemory.h"
#include "Quarn/Graphics/FontDescription.h"
#include "Quarn/Graphics/SharedNativeRef.h"

namespace Quarn {
namespace Graphics {

CNativeBitmapFormat GetNativeBitmapFormat(int depth, int width)
{
    switch (depth)
    {
    case 1:
    // Depths 1 and 8 both map to 8-bit grey with rows padded to 4 bytes: width 10 gives (80 + 31)
    // & ~31 = 96 bits, which is 12 bytes.
    case 8: return CNativeBitmapFormat{kCGImageAlphaNone, true, ((width * 8 + 31) & ~31) / 8, 8};
    // Rows hold an even number of 2-byte pixels: width 5 gives 2 * 6 = 12 bytes, at 5 bits per
    // component.
    case 16: return CNativeBitmapFormat{kCGImageAlphaNoneSkipFirst | kCGBitmapByteOrder16Little, false, 2 * (width + (width & 1)), 5};
    case 24:
    // Depths 24 and 32 both give 4 unpadded bytes a pixel, alpha first and premultiplied, in
    // little-endian 32-bit words.
    case 32: return CNativeBitmapFormat{kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little, false, 4 * width, 8};
    // Zero bits per component is what CreateBitmapContext refuses, and it sends
    // CreateImageFromBitmap to its fallback.
    default: return CNativeBitmapFormat{0, false, 0, 0};
    }
}

void ReleaseNativeObject(const void* object) { CGObjectRelease(object); }

CGContextRef GetBitmapContextIfData(CGContextRef context)
{
    return CGBitmapContextGetData(context) != nullptr ? context : nullptr;
}

void* GetBitmapContextData(CGContextRef context) { return CGBitmapContextGetData(context); }

int GetBitmapContextBitsPerPixel(CGContextRef context) { return int(CGBitmapContextGetBitsPerPixel(context)); }

Core::C2DSize GetBitmapContextSize(CGContextRef context)
{
    return Core::C2DSize(int(CGBitmapContextGetWidth(context)), int(CGBitmapContextGetHeight(context)));
}

Core::C2DSize GetNativeImageSize(CGImageRef image)
{
    // Whole pixels already; the stand-in's images have integer sizes.
    return Core::C2DSize(int(CGImageGetWidth(image)), int(CGImageGetHeight(image)));
}

int GetNativeImageBitsPerPixel(CGImageRef image) { return int(CGImageGetBitsPerPixel(image)); }

namespace {

CGColorSpaceRef CreateColorSpace(const CNativeBitmapFormat& format)
{
    return format.grey ? CGColorSpaceCreateDeviceGray() : CGColorSpaceCreateDeviceRGB();
}

}  // namespace

CGContextRef CreateBitmapContext(const Core::C2DSize& size, int depth)
{
    // Negative sizes are refused like empty ones.
    if (size.width <= 0 || size.height <= 0)
        return nullptr;
    const CNativeBitmapFormat format = GetNativeBitmapFormat(depth, size.width);
    if (format.bitsPerComponent == 0 || format.bytesPerRow <= 0)
        return nullptr;
    const size_t bytes = size_t(format.bytesPerRow) * size_t(size.height);
    // Dividing the limit instead of multiplying keeps the check itself from overflowing size_t.
    if (bytes == 0 || size_t(format.bytesPerRow) > kCGMaximumPixelBufferBytes / size_t(size.height))
        return nullptr;
    // Pixels come zeroed and are made outside the clocks of loads and frames, which count the
    // drawing into them.
    // Both go however the context's making ends, the pixels with the context's failure only.
    std::unique_ptr<void, void (*)(void*)> pixels(Platform::AllocatePixels(bytes), FreeBitmapPixels);
    if (pixels == nullptr)
        return nullptr;
    std::unique_ptr<CGColorSpace, void (*)(CGColorSpaceRef)> space(CreateColorSpace(format), CGColorSpaceRelease);
    CGContextRef context = CGBitmapContextCreate(pixels.get(), size_t(size.width), size_t(size.height),
                                                 size_t(format.bitsPerComponent), size_t(format.bytesPerRow),
                                                 space.get(), format.bitmapInfo);
    // From here the pixels belong with the context; its owner frees them through FreeBitmapPixels
    // or hands them to an image made with release.
    if (context != nullptr)
        pixels.release();
    return context;
}

CGContextRef CreateFlippedBitmapContext(const Core::C2DSize& size, int depth)
{
    CGContextRef context = CreateBitmapContext(size, depth);
    if (context == nullptr)
        return nullptr;
    // The text matrix flips glyphs back so text reads upright under the flipped transform set
    // next.
    CGContextSetTextMatrix(context, CGAffineTransformMake(1, 0, 0, -1, 0, 0));
    // Translating before scaling maps user y to height - y: with height 100, y = 10 lands at
    // device y 90, which is 10 rows below the top.
    CGContextTranslateCTM(context, 0, size.height);
    CGContextScaleCTM(context, 1, -1);
    return context;
}

void FreeBitmapPixels(void* pixels) { Platform::FreePixels(pixels); }

void ReleasePixelBuffer(void*, const void* data, size_t) { FreeBitmapPixels(const_cast<void*>(data)); }

CGImageRef CreateImageFromBitmap(CGContextRef context, bool release, CGDataProviderReleaseDataCallback releaseCallback,
                                 void* info)
{
    if (context == nullptr)
        return nullptr;
    const Core::C2DSize size = GetBitmapContextSize(context);
    const int bitsPerPixel = GetBitmapContextBitsPerPixel(context);
    // The layout is recomputed from the context's own bits per pixel, while the row length and the
    // byte count come from the context.
    const CNativeBitmapFormat format = GetNativeBitmapFormat(bitsPerPixel, size.width);
    unsigned char* pixels = static_cast<unsigned char*>(GetBitmapContextData(context));
    // Released however this ends, when asked to.
    std::unique_ptr<CGContext, void (*)(CGContextRef)> released(release ? context : nullptr, CGContextRelease);
    CGImageRef image = nullptr;
    if (format.bitsPerComponent != 0)
    {
        // The default callback frees the pixels when the provider goes, so the image owns them.
        if (release && releaseCallback == nullptr)
            releaseCallback = ReleasePixelBuffer;
        const size_t bytes = size_t(size.height) * CGBitmapContextGetBytesPerRow(context);
        std::unique_ptr<CGDataProvider, void (*)(CGDataProviderRef)> provider(nullptr, CGDataProviderRelease);
        try
        {
            provider.reset(CGDataProviderCreateWithData(info, pixels, bytes, releaseCallback));
        }
        catch (...)
        {
            // No provider to hand the pixels or the use back: handed back here, as it would.
            if (releaseCallback != nullptr)
                releaseCallback(info, pixels, bytes);
            throw;
        }
        // Without an image the provider's release runs at once (memory running out included),
        // which hands the pixels or the use back as the image would have.
        std::unique_ptr<CGColorSpace, void (*)(CGColorSpaceRef)> space(CreateColorSpace(format), CGColorSpaceRelease);
        image = CGImageCreate(size_t(size.width), size_t(size.height), size_t(format.bitsPerComponent),
                              size_t(bitsPerPixel), CGBitmapContextGetBytesPerRow(context), space.get(),
                              format.bitmapInfo, provider.get(), nullptr, true, kCGRenderingIntentDefault);
    }
    else
    {
        // No provider is made for a depth the table does not know, so with release the pixels are
        // freed here directly.
        image = CGBitmapContextCreateImage(context);
        if (release)
            FreeBitmapPixels(pixels);
    }
    return image;
}

CGImageRef CreateImageFromBitmapAndRelease(CGContextRef context)
{
    return CreateImageFromBitmap(context, true, nullptr, nullptr);
}

void ReleaseSharedRefPixels(void* info, const void* pixels, size_t)
{
    CSharedNativeRef* holder = static_cast<CSharedNativeRef*>(info);
    // Info is the holder passed at creation; other users may still draw into its context, so the
    // pixels go only with the last use.
    if (ReleaseSharedRef(holder))
        FreeBitmapPixels(const_cast<void*>(pixels));
}

CGImageRef CreateImageFromSharedRef(CSharedNativeRef& holder)
{
    if (holder.native == nullptr)
        return nullptr;
    // The use is taken first: an image that cannot be made gives it back through the callback.
    AddSharedRef(holder);
    return CreateImageFromBitmap(static_cast<CGContextRef>(holder.native), false, ReleaseSharedRefPixels, &holder);
}

CTFontRef CreateNativeFont(const IFontDescription& description)
{
    // A description height of 16 gives a point size of 12.
    CTFontRef font = CTFontCreateWithName(description.GetFaceName(), description.GetHeight() * 0.75, nullptr);
    if (font == nullptr)
        return nullptr;
    // Only a weight of exactly 700 counts as bold; 600 or 800 stay regular.
    const bool bold = description.GetWeight() == 700;
    if (description.IsItalic() || description.IsUnderline() || bold)
    {
        const uint32_t traits = (bold ? kCTFontBoldTrait : 0u) | (description.IsItalic() ? kCTFontItalicTrait : 0u);
        // The mask covers both traits, so each is set or cleared as asked while other traits are
        // kept; underline alone asks for neither.
        CTFontRef copy = CTFontCreateCopyWithSymbolicTraits(font, 0, nullptr, traits,
                                                            kCTFontBoldTrait | kCTFontItalicTrait);
        if (copy != nullptr)
        {
            CTFontRelease(font);
            font = copy;
        }
    }
    return font;
}

void FillFontDescription(CTFontRef font, IFontDescription& description)
{
    description.SetUnderline(false);
    description.SetExtraFlag(false);
    description.SetEscapement(0);
    description.SetQuality(2);
    description.SetWidth(0);
    // Cleared first so that a font without a family name leaves the name empty.
    description.SetFaceName("");
    const char* family = CTFontGetFamilyName(font);
    if (family != nullptr)
        description.SetFaceName(family);
    // Size 12 gives 12 * 1.3333334 = 16.0000008, truncated to 16; a factor just above 4/3 keeps
    // truncation from landing one short.
    description.SetHeight(int(CTFontGetSize(font) * 1.3333334f));
    const uint32_t traits = CTFontGetSymbolicTraits(font);
    description.SetItalic((traits & kCTFontItalicTrait) != 0);
    // Bold maps back to 700, so a font made by CreateNativeFont keeps its bold flag through this.
    description.SetWeight((traits & kCTFontBoldTrait) != 0 ? 700 : 400);
}

}  // namespace Graphics
}  // namespace Quarn
