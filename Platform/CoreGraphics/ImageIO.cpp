#include "Platform/CoreGraphics/ImageIO.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include <unistd.h>

#include "Platform/CoreGraphics/Objects.h"
#include "Platform/Files/RegularFile.h"

// Holds the file open from the start: what is decoded is the regular file that was checked,
// whatever its name points at later.
struct CGImageSource : CGObject
{
    ~CGImageSource() override
    {
        if (file != nullptr)
            std::fclose(file);
    }
    FILE* file = nullptr;
};

namespace {

// Checks the signature and the declared size before anything is decoded, so that a file
// claiming a huge image is refused rather than allocated.
bool IsReadablePNG(FILE* file)
{
    unsigned char head[24];
    const bool complete = std::fread(head, 1, sizeof(head), file) == sizeof(head);
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (!complete || std::memcmp(head, signature, 8) != 0 || std::memcmp(head + 12, "IHDR", 4) != 0)
        return false;
    const uint64_t width = uint64_t(head[16]) << 24 | uint64_t(head[17]) << 16 | uint64_t(head[18]) << 8 | head[19];
    const uint64_t height = uint64_t(head[20]) << 24 | uint64_t(head[21]) << 16 | uint64_t(head[22]) << 8 | head[23];
    return width > 0 && height > 0 && width * height * 4 <= kCGMaximumImageFileBytes;
}

cairo_status_t ReadFromFile(void* file, unsigned char* data, unsigned int length)
{
    return std::fread(data, 1, length, static_cast<FILE*>(file)) == length ? CAIRO_STATUS_SUCCESS
                                                                          : CAIRO_STATUS_READ_ERROR;
}

void ReleasePixels(void*, const void* data, size_t) { delete[] static_cast<const unsigned char*>(data); }

}  // namespace

CGImageSourceRef CGImageSourceCreateWithPath(const char* path)
{
    FILE* file = Platform::OpenRegularFileStream(path);
    if (file == nullptr)
        return nullptr;
    CGImageSource* source = new CGImageSource;
    source->file = file;
    return source;
}

CGImageSourceRef CGImageSourceCreateWithFileDescriptor(int descriptor)
{
    if (descriptor < 0)
        return nullptr;
    FILE* file = fdopen(descriptor, "rb");
    if (file == nullptr)
    {
        close(descriptor);
        return nullptr;
    }
    CGImageSource* source = new CGImageSource;
    source->file = file;
    return source;
}

CGImageRef CGImageSourceCreateImageAtIndex(CGImageSourceRef source, size_t index)
{
    if (source == nullptr || index != 0)
        return nullptr;
    std::rewind(source->file);
    if (!IsReadablePNG(source->file))
        return nullptr;
    std::rewind(source->file);
    cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(ReadFromFile, source->file);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
    {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    const bool alpha = cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32;
    const size_t width = size_t(cairo_image_surface_get_width(surface));
    const size_t height = size_t(cairo_image_surface_get_height(surface));
    const size_t stride = size_t(cairo_image_surface_get_stride(surface));
    const unsigned char* from = cairo_image_surface_get_data(surface);
    const size_t bytesPerPixel = alpha ? 4 : 3;
    const size_t bytesPerRow = width * bytesPerPixel;
    unsigned char* pixels = new (std::nothrow) unsigned char[bytesPerRow * height];
    if (pixels == nullptr)
    {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    for (size_t y = 0; y < height; ++y)
    {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(from + y * stride);
        unsigned char* to = pixels + y * bytesPerRow;
        for (size_t x = 0; x < width; ++x, to += bytesPerPixel)
        {
            const uint32_t w = row[x];
            to[0] = (unsigned char)(w >> 16), to[1] = (unsigned char)(w >> 8), to[2] = (unsigned char)w;
            if (alpha)
                to[3] = (unsigned char)(w >> 24);
        }
    }
    cairo_surface_destroy(surface);
    CGDataProviderRef provider = CGDataProviderCreateWithData(nullptr, pixels, bytesPerRow * height, ReleasePixels);
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGImageRef image = CGImageCreate(width, height, 8, bytesPerPixel * 8, bytesPerRow, space,
                                     alpha ? kCGImageAlphaPremultipliedLast : kCGImageAlphaNone, provider, nullptr,
                                     true, kCGRenderingIntentDefault);
    CGColorSpaceRelease(space);
    CGDataProviderRelease(provider);
    return image;
}

void CGImageSourceRelease(CGImageSourceRef source) { CGObjectRelease(source); }
