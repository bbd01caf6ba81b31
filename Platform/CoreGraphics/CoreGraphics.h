#pragma once

// Our stand-in for the 2D drawing interface of the original platform, over Cairo. It offers the
// calls the graphics subsystem makes, with the platform's semantics: a bitmap context draws into
// a pixel buffer its caller owns, its default user space has y pointing up with the origin at
// the bottom-left corner, images are drawn with their first row at the top of the destination
// rectangle in that space, and the stroke and fill colours and the global alpha are part of the
// saved graphics state.
//
// Every object is reference counted; a create or copy call hands one reference to the caller.

#include <cstddef>
#include <cstdint>

typedef double CGFloat;

struct CGPoint
{
    CGFloat x;
    CGFloat y;
};

struct CGSize
{
    CGFloat width;
    CGFloat height;
};

struct CGRect
{
    CGPoint origin;
    CGSize size;
};

inline CGRect CGRectMake(CGFloat x, CGFloat y, CGFloat width, CGFloat height)
{
    return CGRect{{x, y}, {width, height}};
}
inline CGPoint CGPointMake(CGFloat x, CGFloat y) { return CGPoint{x, y}; }

// x' = a * x + c * y + tx, y' = b * x + d * y + ty
struct CGAffineTransform
{
    CGFloat a, b, c, d, tx, ty;
};

inline CGAffineTransform CGAffineTransformMake(CGFloat a, CGFloat b, CGFloat c, CGFloat d, CGFloat tx, CGFloat ty)
{
    return CGAffineTransform{a, b, c, d, tx, ty};
}

// Any object of this layer; released with CGObjectRelease.
typedef const void* CGTypeRef;
typedef struct CGContext* CGContextRef;
typedef struct CGImage* CGImageRef;
typedef struct CGDataProvider* CGDataProviderRef;
typedef struct CGColorSpace* CGColorSpaceRef;

CGTypeRef CGObjectRetain(CGTypeRef object);
void CGObjectRelease(CGTypeRef object);
// References held on the object; 0 for null.
long CGObjectGetRetainCount(CGTypeRef object);

// Colour spaces and pixel layouts.
enum CGColorSpaceModel
{
    kCGColorSpaceModelMonochrome = 0,
    kCGColorSpaceModelRGB = 1,
};
CGColorSpaceRef CGColorSpaceCreateDeviceGray();
CGColorSpaceRef CGColorSpaceCreateDeviceRGB();
CGColorSpaceModel CGColorSpaceGetModel(CGColorSpaceRef space);
void CGColorSpaceRelease(CGColorSpaceRef space);

enum : uint32_t
{
    kCGImageAlphaNone = 0,
    kCGImageAlphaPremultipliedLast = 1,
    kCGImageAlphaPremultipliedFirst = 2,
    kCGImageAlphaNoneSkipFirst = 6,
    kCGBitmapAlphaInfoMask = 0x1F,
    kCGBitmapByteOrder16Little = 0x1000,
    kCGBitmapByteOrder32Little = 0x2000,
    kCGBitmapByteOrderMask = 0x7000,
};

// Bitmap contexts. The layouts this stand-in draws into: 8-bit grey (info kCGImageAlphaNone),
// 16-bit 5-5-5 little-endian words (kCGImageAlphaNoneSkipFirst | kCGBitmapByteOrder16Little) and
// 32-bit premultiplied 0xAARRGGBB little-endian words (kCGImageAlphaPremultipliedFirst |
// kCGBitmapByteOrder32Little). Anything else, a null buffer, a zero size or a row shorter than
// the width gives null. The buffer stays the caller's.
CGContextRef CGBitmapContextCreate(void* data, size_t width, size_t height, size_t bitsPerComponent,
                                   size_t bytesPerRow, CGColorSpaceRef space, uint32_t bitmapInfo);
// A context over pixels that belong to the window system (the stand-in's windows): it is not a
// bitmap context, so the bitmap queries answer null and 0.
CGContextRef CGWindowContextCreate(size_t width, size_t height);
// The ARGB pixels of a window context (row after row, width words each); null for others.
const uint32_t* CGWindowContextGetPixels(CGContextRef context);

CGContextRef CGContextRetain(CGContextRef context);
void CGContextRelease(CGContextRef context);
bool CGContextIsBitmapContext(CGContextRef context);
void* CGBitmapContextGetData(CGContextRef context);
size_t CGBitmapContextGetWidth(CGContextRef context);
size_t CGBitmapContextGetHeight(CGContextRef context);
size_t CGBitmapContextGetBitsPerPixel(CGContextRef context);
size_t CGBitmapContextGetBitsPerComponent(CGContextRef context);
size_t CGBitmapContextGetBytesPerRow(CGContextRef context);
uint32_t CGBitmapContextGetBitmapInfo(CGContextRef context);
// A new image with a copy of the context's pixels.
CGImageRef CGBitmapContextCreateImage(CGContextRef context);

// Graphics state: clip, transformation, colours, alpha and anti-aliasing.
void CGContextSaveGState(CGContextRef context);
void CGContextRestoreGState(CGContextRef context);
void CGContextTranslateCTM(CGContextRef context, CGFloat tx, CGFloat ty);
void CGContextScaleCTM(CGContextRef context, CGFloat sx, CGFloat sy);
void CGContextRotateCTM(CGContextRef context, CGFloat angle);
// The user-space to base-space transformation (base space: y up, origin bottom-left).
CGAffineTransform CGContextGetCTM(CGContextRef context);
void CGContextSetTextMatrix(CGContextRef context, CGAffineTransform matrix);
CGAffineTransform CGContextGetTextMatrix(CGContextRef context);
void CGContextSetTextPosition(CGContextRef context, CGFloat x, CGFloat y);
void CGContextSetRGBStrokeColor(CGContextRef context, CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha);
void CGContextSetRGBFillColor(CGContextRef context, CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha);
void CGContextSetAlpha(CGContextRef context, CGFloat alpha);
void CGContextSetShouldAntialias(CGContextRef context, bool antialias);
void CGContextClipToRect(CGContextRef context, CGRect rect);
CGRect CGContextGetClipBoundingBox(CGContextRef context);

// Paths (width 1, butt caps) and fills.
void CGContextBeginPath(CGContextRef context);
void CGContextMoveToPoint(CGContextRef context, CGFloat x, CGFloat y);
void CGContextAddLineToPoint(CGContextRef context, CGFloat x, CGFloat y);
void CGContextStrokePath(CGContextRef context);
void CGContextFillRect(CGContextRef context, CGRect rect);
void CGContextDrawImage(CGContextRef context, CGRect rect, CGImageRef image);
// The image drawn into the rectangle and repeated from it, in every direction, over the whole
// clip: one fill, whatever the number of tiles.
void CGContextDrawTiledImage(CGContextRef context, CGRect rect, CGImageRef image);

// Images over data providers.
typedef void (*CGDataProviderReleaseDataCallback)(void* info, const void* data, size_t size);
CGDataProviderRef CGDataProviderCreateWithData(void* info, const void* data, size_t size,
                                               CGDataProviderReleaseDataCallback releaseData);
void CGDataProviderRelease(CGDataProviderRef provider);

enum CGColorRenderingIntent
{
    kCGRenderingIntentDefault = 0,
};

// Layouts as for bitmap contexts, plus 24 bits per pixel (bytes red, green, blue) and 32 bits
// with premultiplied alpha last (bytes red, green, blue, alpha) as the file reader makes them.
// The image retains the provider.
CGImageRef CGImageCreate(size_t width, size_t height, size_t bitsPerComponent, size_t bitsPerPixel,
                         size_t bytesPerRow, CGColorSpaceRef space, uint32_t bitmapInfo, CGDataProviderRef provider,
                         const CGFloat* decode, bool shouldInterpolate, CGColorRenderingIntent intent);
// The part of the image under the rectangle (rounded out to whole pixels and clipped), sharing
// its pixels; the image itself, retained, when the part is the whole image; null when empty.
CGImageRef CGImageCreateWithImageInRect(CGImageRef image, CGRect rect);
CGImageRef CGImageRetain(CGImageRef image);
void CGImageRelease(CGImageRef image);
size_t CGImageGetWidth(CGImageRef image);
size_t CGImageGetHeight(CGImageRef image);
size_t CGImageGetBitsPerPixel(CGImageRef image);
size_t CGImageGetBitsPerComponent(CGImageRef image);
size_t CGImageGetBytesPerRow(CGImageRef image);
uint32_t CGImageGetBitmapInfo(CGImageRef image);

// The largest pixel buffer a context or an image of this layer is made for: a declared size
// beyond it is refused instead of allocating gigabytes.
const size_t kCGMaximumPixelBufferBytes = size_t(256) << 20;
// The most bytes an image read from a file may decode to, 4 per pixel whatever reader decodes it
// (2048 x 2048, or a film strip 40 pixels wide and 32767 high): a file declaring more is refused
// from its header, before anything is allocated. Real skins' images are far smaller (the factory
// skin's largest, a knob strip of 40 x 2600, decodes to 416 KB).
const size_t kCGMaximumImageFileBytes = size_t(16) << 20;
