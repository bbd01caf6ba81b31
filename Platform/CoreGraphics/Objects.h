#pragma once

// What the stand-in's objects are inside; only its own sources include this.

#include <atomic>
#include <cstdint>
#include <vector>

#include <cairo.h>

#include "Platform/CoreGraphics/CoreGraphics.h"

struct CGObject
{
    mutable std::atomic<long> retainCount{1};
    virtual ~CGObject() {}
};

struct CGColorSpace : CGObject
{
    CGColorSpaceModel model = kCGColorSpaceModelRGB;
};

// The part of the graphics state that Cairo does not keep itself.
struct CGGState
{
    CGFloat stroke[4] = {0, 0, 0, 1};
    CGFloat fill[4] = {0, 0, 0, 1};
    CGFloat alpha = 1;
    bool antialias = true;
    CGAffineTransform textMatrix = {1, 0, 0, 1, 0, 0};
};

struct CGContext : CGObject
{
    ~CGContext() override;

    bool isBitmap = false;
    unsigned char* data = nullptr;  // the caller's pixels (bitmap contexts)
    size_t width = 0;
    size_t height = 0;
    size_t bitsPerComponent = 0;
    size_t bitsPerPixel = 0;
    size_t bytesPerRow = 0;
    uint32_t bitmapInfo = 0;
    // Cairo draws in 32-bit premultiplied pixels: in place for that layout, else into this copy,
    // which is filled from the pixels before each drawing call and written back after it.
    std::vector<uint32_t> shadow;
    // A window context's own pixels (Platform::AllocatePixels), freed with it.
    uint32_t* windowPixels = nullptr;
    bool direct = false;
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    CGGState state;
    std::vector<CGGState> saved;

    // Brackets every Cairo drawing call.
    void Begin();
    void End();
};

struct CGDataProvider : CGObject
{
    ~CGDataProvider() override
    {
        if (release != nullptr)
            release(info, data, size);
    }

    void* info = nullptr;
    const void* data = nullptr;
    size_t size = 0;
    CGDataProviderReleaseDataCallback release = nullptr;
};

struct CGImage : CGObject
{
    ~CGImage() override
    {
        if (provider != nullptr)
            CGObjectRelease(provider);
    }

    size_t width = 0;
    size_t height = 0;
    size_t bitsPerComponent = 0;
    size_t bitsPerPixel = 0;
    size_t bytesPerRow = 0;
    uint32_t bitmapInfo = 0;
    CGDataProvider* provider = nullptr;
    const unsigned char* pixels = nullptr;  // first pixel of the image inside the provider's data
};

// Converts one row of a supported layout into 32-bit premultiplied 0xAARRGGBB words.
bool CGConvertRowToARGB(const unsigned char* row, size_t width, size_t bitsPerPixel, uint32_t bitmapInfo,
                        uint32_t* out);
// Whether a pixel layout is one the stand-in reads.
bool CGIsKnownLayout(size_t bitsPerComponent, size_t bitsPerPixel, uint32_t bitmapInfo);
