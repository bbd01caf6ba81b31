/*
 * Decodes a PNG file into an image made of plain byte pixels. The source holds a descriptor to a
 * regular file, and its size at opening is the most its counted reader will ever read. A decode
 * rewinds the file and lets cairo read it through CPNGFileReader. That reader follows the
 * signature, the IHDR header and each chunk header, so it can stop before a chunk claiming more
 * than the file holds, or an oversized image, is ever read. Cairo's native 32-bit words are then
 * repacked as RGB or RGBA bytes and handed to a data provider and an image. Each decode leaves its
 * outcome in the source's status, plus the claimed length when a chunk ran past the end.
 */
#include "Platform/CoreGraphics/ImageIO.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

#include "Platform/CoreGraphics/Objects.h"
#include "Platform/Files/RegularFile.h"

// Holds the file open from the start: what is decoded is the regular file that was checked,
// whatever its name points at later.
struct CGImageSource : CGObject
{
    CGImageSource(int descriptor, size_t size, Platform::CCountedReader::CCharge charge)
        : descriptor(descriptor), size(size), file(descriptor, size, std::move(charge))
    {}
    // The source owns the descriptor from its creation, so it is closed here and nowhere else.
    ~CGImageSource() override { close(descriptor); }
    int descriptor;
    // The file's size from fstat at creation; it is both the counted reader's limit and the figure
    // weighed against kCGMaximumImageFileBytes.
    size_t size;
    Platform::CCountedReader file;
    CGImageSourceStatus status = kCGImageStatusIncomplete;
    uint64_t claimedChunk = 0;
};

namespace {

const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

uint32_t BigEndian32(const unsigned char* bytes)
{
    // For example, the bytes 0, 0, 1, 0 give 256.
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

cairo_status_t ReadFromFile(void* reader, unsigned char* data, unsigned int length)
{
    // A false return makes cairo give up with a read error; the reader's own status then tells
    // which reason stopped it.
    return static_cast<Platform::CPNGFileReader*>(reader)->Read(data, length) ? CAIRO_STATUS_SUCCESS
                                                                               : CAIRO_STATUS_READ_ERROR;
}

CGImageSourceStatus StatusOf(Platform::CPNGFileReader::EStatus status)
{
    switch (status)
    {
    // The reader was still willing to go on, so it was cairo that rejected the data.
    case Platform::CPNGFileReader::eReading:
        return kCGImageStatusInvalidData;
    case Platform::CPNGFileReader::eEnded:
        return kCGImageStatusIncomplete;
    case Platform::CPNGFileReader::eNotPNG:
        return kCGImageStatusUnknownType;
    case Platform::CPNGFileReader::eTooLarge:
        return kCGImageStatusInvalidData;
    case Platform::CPNGFileReader::eChunkPastEnd:
        return kCGImageStatusUnexpectedEOF;
    case Platform::CPNGFileReader::eRefused:
        return kCGImageStatusReadRefused;
    }
    // Reached only for a value outside the enumeration.
    return kCGImageStatusInvalidData;
}

// Frees the array made with new[] in CGImageSourceCreateImageAtIndex once the provider is
// destroyed.
void ReleasePixels(void*, const void* data, size_t) { delete[] static_cast<const unsigned char*>(data); }

}  // namespace

CGImageSourceRef CGImageSourceCreateWithPath(const char* path)
{
    // A failed open gives -1, which the next function turns into null.
    return CGImageSourceCreateWithFileDescriptor(Platform::OpenRegularFile(path));
}

CGImageSourceRef CGImageSourceCreateWithFileDescriptor(int descriptor, Platform::CCountedReader::CCharge charge)
{
    if (descriptor < 0)
        return nullptr;
    struct stat info;
    // fstat on the descriptor itself checks the very file that will be read, not whatever the path
    // names by now.
    if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode))
    {
        close(descriptor);
        return nullptr;
    }
    return new CGImageSource(descriptor, size_t(info.st_size), std::move(charge));
}

CGImageSourceStatus CGImageSourceGetStatus(CGImageSourceRef source)
{
    return source != nullptr ? source->status : kCGImageStatusInvalidData;
}

uint64_t CGImageSourceGetClaimedChunkLength(CGImageSourceRef source)
{
    return source != nullptr ? source->claimedChunk : 0;
}

CGImageRef CGImageSourceCreateImageAtIndex(CGImageSourceRef source, size_t index)
{
    if (source == nullptr || index != 0)
        return nullptr;
    // Weighed by its size before a byte is read: no PNG of an image that may be decoded is
    // larger than the image.
    if (source->size > kCGMaximumImageFileBytes)
    {
        source->status = kCGImageStatusFileTooLarge;
        return nullptr;
    }
    // Each decode starts again at byte 0 with the reader's budget restored; a source whose charge
    // once refused a block stays refused.
    if (!source->file.Rewind())
    {
        source->status = source->file.IsRefused() ? kCGImageStatusReadRefused : kCGImageStatusIncomplete;
        return nullptr;
    }
    Platform::CPNGFileReader reader(source->file);
    // Cairo hands back a surface in an error state rather than null, so it is destroyed on failure
    // too.
    cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(ReadFromFile, &reader);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
    {
        cairo_surface_destroy(surface);
        source->status = StatusOf(reader.GetStatus());
        source->claimedChunk = reader.GetClaimedLength();
        return nullptr;
    }
    // Anything else is taken as RGB24, whose top byte carries no alpha. ARGB32 is already
    // premultiplied, which matches kCGImageAlphaPremultipliedLast below.
    const bool alpha = cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32;
    const size_t width = size_t(cairo_image_surface_get_width(surface));
    const size_t height = size_t(cairo_image_surface_get_height(surface));
    const size_t stride = size_t(cairo_image_surface_get_stride(surface));
    const unsigned char* from = cairo_image_surface_get_data(surface);
    const size_t bytesPerPixel = alpha ? 4 : 3;
    const size_t bytesPerRow = width * bytesPerPixel;
    // Memory running out throws, with everything made so far freed: it says nothing of the file,
    // which decodes when memory is back.
    std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)> decoded(surface, cairo_surface_destroy);
    // Width and height passed the reader's check, which bounds width times height times 4 by
    // kCGMaximumImageFileBytes.
    std::unique_ptr<unsigned char[]> pixels(new unsigned char[bytesPerRow * height]);
    for (size_t y = 0; y < height; ++y)
    {
        // Channels come out by shifts of whole words, so the result does not depend on byte order:
        // the word 0x80800000 gives red 0x80, green 0, blue 0 and alpha 0x80.
        const uint32_t* row = reinterpret_cast<const uint32_t*>(from + y * stride);
        unsigned char* to = pixels.get() + y * bytesPerRow;
        for (size_t x = 0; x < width; ++x, to += bytesPerPixel)
        {
            const uint32_t w = row[x];
            to[0] = (unsigned char)(w >> 16), to[1] = (unsigned char)(w >> 8), to[2] = (unsigned char)w;
            if (alpha)
                to[3] = (unsigned char)(w >> 24);
        }
    }
    // The surface goes as soon as its pixels are copied, before the provider and image are made.
    decoded.reset();
    std::unique_ptr<CGDataProvider, void (*)(CGDataProviderRef)> provider(
        CGDataProviderCreateWithData(nullptr, pixels.get(), bytesPerRow * height, ReleasePixels),
        CGDataProviderRelease);
    // Until the provider exists, the unique_ptr still frees the pixels if making the provider
    // throws.
    pixels.release();  // the provider's
    std::unique_ptr<CGColorSpace, void (*)(CGColorSpaceRef)> space(CGColorSpaceCreateDeviceRGB(), CGColorSpaceRelease);
    CGImageRef image = CGImageCreate(width, height, 8, bytesPerPixel * 8, bytesPerRow, space.get(),
                                     alpha ? kCGImageAlphaPremultipliedLast : kCGImageAlphaNone, provider.get(), nullptr,
                                     true, kCGRenderingIntentDefault);
    source->status = image != nullptr ? kCGImageStatusComplete : kCGImageStatusInvalidData;
    return image;
}

void CGImageSourceRelease(CGImageSourceRef source) { CGObjectRelease(source); }

namespace Platform {

// Always returns false, so callers can stop a read with return Stop(...).
bool CPNGFileReader::Stop(EStatus why)
{
    status = why;
    return false;
}

bool CPNGFileReader::Read(unsigned char* data, size_t length)
{
    while (length > 0)
    {
        if (status != eReading)
            return false;
        // Never past the next place that must be looked at before reading on: the signature's
        // end, the image's size, and the end of the next chunk's header, whose length is weighed
        // before its body is asked for.
        uint64_t next = chunkStart + 8;
        // Check acts only when a read ends exactly on one of these marks, so no step may cross
        // one. Traced from the start: 8 bytes (signature), then 8 (IHDR's header, length 13, so
        // chunkStart becomes 33), then 8 up to byte 24 (width and height), then on to byte 41.
        for (const uint64_t mark : {uint64_t(sizeof(kSignature)), uint64_t(kHeaderBytes)})
        {
            if (mark > position && mark < next)
                next = mark;
        }
        const size_t step = next - position < length ? size_t(next - position) : length;
        // A short read means the file ended, failed or was refused by its charge.
        if (file.Read(data, step) != step)
            return Stop(file.IsRefused() ? eRefused : eEnded);
        if (!Check(data, step))
            return false;
        position += step;
        data += step;
        length -= step;
    }
    return true;
}

bool CPNGFileReader::Check(const unsigned char* data, size_t count)
{
    const uint64_t end = position + count;
    for (uint64_t at = position; at < end; ++at)
    {
        // Only the first kHeaderBytes and the current chunk's 8 header bytes are kept; everything
        // else passes through unseen.
        if (at < kHeaderBytes)
            header[at] = data[at - position];
        if (at >= chunkStart && at < chunkStart + 8)
            chunkHeader[at - chunkStart] = data[at - position];
    }
    if (end == sizeof(kSignature) && std::memcmp(header, kSignature, sizeof(kSignature)) != 0)
        return Stop(eNotPNG);
    if (end == chunkStart + 8)
    {
        // A chunk is its header, its body and a 4-byte checksum.
        const uint64_t length = BigEndian32(chunkHeader);
        // file.GetLeft() already counts the header just read, so the body and checksum must fit in
        // what remains. A 100-byte file whose IHDR claims 13 has 84 bytes left, which is enough
        // for 17.
        if (length + 4 > file.GetLeft())
        {
            claimed = length;
            return Stop(eChunkPastEnd);
        }
        // Only the first chunk is required to be IHDR.
        if (chunkStart == sizeof(kSignature) && std::memcmp(chunkHeader + 4, "IHDR", 4) != 0)
            return Stop(eNotPNG);
        chunkStart += 12 + length;
    }
    if (end == kHeaderBytes)
    {
        // Offsets 16 and 20 are the signature's 8 bytes, IHDR's 4-byte length and 4-byte type, and
        // then width and height.
        width = BigEndian32(header + 16);
        height = BigEndian32(header + 20);
        if (width == 0 || height == 0)
            return Stop(eNotPNG);
        // The product is taken in 64 bits: 65536 by 65536 at 4 bytes a pixel is 16 GiB, far beyond
        // 32 bits.
        if (uint64_t(width) * height * 4 > kCGMaximumImageFileBytes)
            return Stop(eTooLarge);
    }
    return true;
}

}  // namespace Platform
