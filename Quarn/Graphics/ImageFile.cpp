#include "Quarn/Graphics/ImageFile.h"

#include <csetjmp>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <utility>

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Platform/CoreGraphics/ImageIO.h"
#include "Platform/Files/RegularFile.h"
#include "Quarn/Core/FilePath.h"
#include "Quarn/Graphics/NativeGraphics.h"

namespace Quarn {
namespace Graphics {

namespace {

// Everything libpng's error exit must not skip is kept outside the function it jumps in.
struct CPNGReadState
{
    png_structp png = nullptr;
    png_infop info = nullptr;
    CGContextRef context = nullptr;
    png_bytep* rows = nullptr;
    Platform::CPNGFileReader* reader = nullptr;
    // The reader, or the bitmap, ran out of memory: the decode stops as for a bad file, and the
    // caller then throws std::bad_alloc, once libpng is left and everything is freed.
    bool outOfMemory = false;
};

// The bytes libpng asks for, through the reader that follows the file's chunks: one that
// claims more than the file has left ends the decode before libpng reads or skips its body. No
// exception crosses libpng, which is C.
void ReadFromFile(png_structp png, png_bytep data, size_t length)
{
    CPNGReadState& state = *static_cast<CPNGReadState*>(png_get_io_ptr(png));
    bool read = false;
    try
    {
        read = state.reader->Read(data, length);
    }
    catch (const std::bad_alloc&)
    {
        state.outOfMemory = true;
    }
    if (!read)
        png_error(png, "the file's read stopped");
}

// Most a chunk that is not the image's data may take in memory, its text decompressed included,
// and how many such chunks libpng may keep: skins use none, and each kept one costs memory.
const png_alloc_size_t kMaxPNGChunkBytes = png_alloc_size_t(1) << 20;
const png_uint_32 kMaxPNGKeptChunks = 64;

// The part of the decoding that libpng may leave through its long jump; it holds no object
// with a destructor.
bool ReadPNG(Platform::CPNGFileReader& reader, CPNGReadState& state, bool& alpha)
{
    if (setjmp(png_jmpbuf(state.png)) != 0)
        return false;
    state.reader = &reader;
    png_set_read_fn(state.png, &state, ReadFromFile);
    png_set_user_limits(state.png, png_uint_32(kMaxImageFileSide), png_uint_32(kMaxImageFileSide));
    png_set_chunk_malloc_max(state.png, kMaxPNGChunkBytes);
    png_set_chunk_cache_max(state.png, kMaxPNGKeptChunks);
    png_read_info(state.png, state.info);
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colorType = 0;
    png_get_IHDR(state.png, state.info, &width, &height, &bitDepth, &colorType, nullptr, nullptr, nullptr);
    // The header read here is the one that counts: the size weighed before may only have been
    // that of another file put behind the name since.
    if (uint64_t(width) * height * 4 > kMaxImageFileBytes)
        return false;

    const bool hasTransparency = png_get_valid(state.png, state.info, PNG_INFO_tRNS) != 0;
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(state.png);
    if (hasTransparency)
        png_set_tRNS_to_alpha(state.png);
    if (bitDepth == 16)
        png_set_strip_16(state.png);
    if (bitDepth < 8)
    {
        png_set_packing(state.png);
        if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
            png_set_expand_gray_1_2_4_to_8(state.png);
    }
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(state.png);
    const bool withAlpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0 || hasTransparency;
    if (withAlpha)
        png_set_swap_alpha(state.png);
    else
        png_set_filler(state.png, 0xFF, PNG_FILLER_BEFORE);
    // Interlaced passes are gathered in the one buffer of the whole image, as plain rows are.
    png_set_interlace_handling(state.png);
    png_read_update_info(state.png, state.info);

    // Within the bounds above, a bitmap or row list that cannot be made is memory running out,
    // never a damaged file.
    state.context = CreateFlippedBitmapContext(Core::C2DSize(int(width), int(height)), 32);
    state.outOfMemory = state.context == nullptr;
    if (state.context == nullptr)
        return false;
    unsigned char* pixels = static_cast<unsigned char*>(GetBitmapContextData(state.context));
    state.rows = new (std::nothrow) png_bytep[height];
    state.outOfMemory = state.rows == nullptr;
    if (state.rows == nullptr)
        return false;
    for (png_uint_32 i = 0; i < height; ++i)
        state.rows[i] = pixels + size_t(i) * width * 4;
    png_read_image(state.png, state.rows);

    // Bytes arrive alpha, red, green, blue; stored as premultiplied 0xAARRGGBB words.
    alpha = false;
    uint32_t* words = reinterpret_cast<uint32_t*>(pixels);
    for (size_t i = 0, n = size_t(width) * height; i < n; ++i)
    {
        const unsigned char* p = pixels + i * 4;
        const uint32_t a = p[0], r = p[1], g = p[2], b = p[3];
        if (a != 255)
            alpha = true;
        words[i] = a << 24 | (r * a / 255) << 16 | (g * a / 255) << 8 | (b * a / 255);
    }
    return true;
}

void ReleaseContextAndPixels(CGContextRef context)
{
    if (context == nullptr)
        return;
    FreeBitmapPixels(GetBitmapContextData(context));
    CGContextRelease(context);
}

// The PNG file read from its start.
CGContextRef DecodePNG(Platform::CPNGFileReader& reader, bool* hasAlpha)
{
    if (hasAlpha != nullptr)
        *hasAlpha = false;
    CPNGReadState state;
    // Created for the library the program is built with: libpng refuses other version texts.
    state.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (state.png == nullptr)
        return nullptr;
    state.info = png_create_info_struct(state.png);
    if (state.info == nullptr)
    {
        png_destroy_read_struct(&state.png, nullptr, nullptr);
        return nullptr;
    }
    bool alpha = false;
    bool read = false;
    try
    {
        read = ReadPNG(reader, state, alpha);
    }
    catch (...)
    {
        // Our own allocations between libpng's calls (the bitmap) may run out of memory too.
        png_destroy_read_struct(&state.png, &state.info, nullptr);
        delete[] state.rows;
        ReleaseContextAndPixels(state.context);
        throw;
    }
    png_destroy_read_struct(&state.png, &state.info, nullptr);
    delete[] state.rows;
    if (!read)
    {
        ReleaseContextAndPixels(state.context);
        if (state.outOfMemory)
            throw std::bad_alloc();
        return nullptr;
    }
    if (hasAlpha != nullptr)
        *hasAlpha = alpha;
    return state.context;
}

// An image of the platform's reader redrawn, when it is of another layout, into the 32-bit
// premultiplied one that the rest of the graphics draws and samples.
CGImageRef ConvertReaderImage(CGImageRef image, bool* hasAlpha)
{
    if (image == nullptr)
        return nullptr;
    const int bitsPerPixel = GetNativeImageBitsPerPixel(image);
    const bool premultipliedFirst =
        CGImageGetBitmapInfo(image) == (kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little);
    if (bitsPerPixel == 24 || (bitsPerPixel == 32 && !premultipliedFirst))
    {
        // The reader's image goes however the conversion ends.
        std::unique_ptr<CGImage, void (*)(CGImageRef)> read(image, CGImageRelease);
        const Core::C2DSize size = GetNativeImageSize(image);
        CGContextRef context = CreateBitmapContext(size, 24);
        CGImageRef converted = nullptr;
        if (context != nullptr)
        {
            try
            {
                CGContextDrawImage(context, CGRectMake(0, 0, size.width, size.height), image);
            }
            catch (...)
            {
                ReleaseContextAndPixels(context);
                throw;
            }
            converted = CreateImageFromBitmapAndRelease(context);
        }
        image = converted;
    }
    if (image != nullptr && bitsPerPixel == 32 && hasAlpha != nullptr)
        *hasAlpha = true;
    return image;
}

bool HasPNGExtension(const char* path)
{
    Core::CCharString extension;
    extension.Attach(Core::CFilePath(path).GetExtension());
    extension.MakeLower();
    return extension == ".png";
}

}  // namespace

size_t CFileIdentityHash::operator()(const CFileIdentity& identity) const
{
    size_t hash = std::hash<uint64_t>()(identity.inode);
    for (const uint64_t part : {identity.device, identity.size, uint64_t(identity.modifiedSeconds),
                                uint64_t(identity.modifiedNanoseconds)})
        hash = hash * 1000003u ^ std::hash<uint64_t>()(part);
    return hash;
}

namespace {

CFileIdentity IdentityOf(const struct stat& info)
{
    CFileIdentity identity;
    identity.device = uint64_t(info.st_dev);
    identity.inode = uint64_t(info.st_ino);
    identity.size = uint64_t(info.st_size);
    identity.modifiedSeconds = int64_t(info.st_mtim.tv_sec);
    identity.modifiedNanoseconds = int64_t(info.st_mtim.tv_nsec);
    return identity;
}

}  // namespace

bool LookUpFileIdentity(const char* path, CFileIdentity& identity)
{
    struct stat info;
    if (path == nullptr || Platform::CheckFileName(path) != nullptr || stat(path, &info) != 0 ||
        !S_ISREG(info.st_mode))
        return false;
    identity = IdentityOf(info);
    return true;
}

CImageFile::CImageFile(const char* path, Platform::CCountedReader::CCharge charge)
    : descriptor(-1), charge(std::move(charge)), tooLarge(false), failure(eImageFileDecoded), claimedChunk(0)
{
    if (path == nullptr || path[0] == 0)
        return;
    // Only a regular file, opened without waiting: a skin may name a FIFO or a device.
    descriptor = Platform::OpenRegularFile(path);
    struct stat info;
    if (descriptor < 0 || fstat(descriptor, &info) != 0)
    {
        if (descriptor >= 0)
            close(descriptor);
        descriptor = -1;
        return;
    }
    this->path = path;
    identity = IdentityOf(info);
    // Neither reader reads past the size the file had now, whatever is appended meanwhile. A
    // file larger than the largest image decodes to is not read at all, so a sparse one of
    // gigabytes costs nothing: a skin's PNGs are far smaller than their pixels, and only one of
    // 16-bit samples or stored uncompressed, near the largest size, could be that large.
    reader.reset(new Platform::CCountedReader(descriptor, size_t(info.st_size), this->charge));
    if (uint64_t(info.st_size) > kMaxImageFileBytes)
    {
        failure = eImageFileTooLarge;
        return;
    }
    // Both readers know PNG only: its signature and the IHDR chunk that must come first.
    Platform::CPNGFileReader png(*reader);
    unsigned char head[Platform::CPNGFileReader::kHeaderBytes];
    if (!png.Read(head, sizeof(head)))
    {
        tooLarge = png.GetStatus() == Platform::CPNGFileReader::eTooLarge;
        if (!tooLarge)
            SetFailure(png);
        return;
    }
    const uint32_t width = png.GetWidth(), height = png.GetHeight();
    tooLarge = width > uint32_t(kMaxImageFileSide) || height > uint32_t(kMaxImageFileSide) ||
               uint64_t(width) * height * 4 > kMaxImageFileBytes;
    if (!tooLarge)
        declared = Core::C2DSize(int(width), int(height));
}

CImageFile::~CImageFile()
{
    reader.reset();
    if (descriptor >= 0)
        close(descriptor);
}

void CImageFile::SetFailure(const Platform::CPNGFileReader& png)
{
    switch (png.GetStatus())
    {
    case Platform::CPNGFileReader::eChunkPastEnd:
        failure = eImageFileChunkPastEnd;
        claimedChunk = png.GetClaimedLength();
        break;
    case Platform::CPNGFileReader::eRefused:
        failure = eImageFileReadRefused;
        break;
    default:
        failure = eImageFileDamaged;
        break;
    }
}

bool CImageFile::CanDecode(bool* hasAlpha) const
{
    if (hasAlpha != nullptr)
        *hasAlpha = false;
    return descriptor >= 0 && !tooLarge && declared.width > 0;
}

// Running out of memory while decoding says nothing of the file: it throws, with everything the
// decode made freed, and the file decodes when memory is back.
CGContextRef CImageFile::DecodePNGBitmap(bool* hasAlpha)
{
    if (!CanDecode(hasAlpha))
        return nullptr;
    if (!reader->Rewind())
    {
        failure = reader->IsRefused() ? eImageFileReadRefused : eImageFileDamaged;
        return nullptr;
    }
    Platform::CPNGFileReader png(*reader);
    CGContextRef context = DecodePNG(png, hasAlpha);
    if (context == nullptr)
        SetFailure(png);
    return context;
}

CGImageRef CImageFile::DecodeWithPlatformReader(bool* hasAlpha)
{
    if (!CanDecode(hasAlpha))
        return nullptr;
    CGImageSourceRef source = nullptr;
    try
    {
        // Reads through the same descriptor, paid the same way.
        source = CGImageSourceCreateWithFileDescriptor(dup(descriptor), charge);
        CGImageRef image = source != nullptr ? CGImageSourceCreateImageAtIndex(source, 0) : nullptr;
        const CGImageSourceStatus status = CGImageSourceGetStatus(source);
        claimedChunk = CGImageSourceGetClaimedChunkLength(source);
        CGImageSourceRelease(source);
        source = nullptr;
        if (image == nullptr)
        {
            failure = status == kCGImageStatusUnexpectedEOF ? eImageFileChunkPastEnd
                      : status == kCGImageStatusReadRefused ? eImageFileReadRefused
                      : status == kCGImageStatusFileTooLarge ? eImageFileTooLarge
                                                             : eImageFileDamaged;
            return nullptr;
        }
        return ConvertReaderImage(image, hasAlpha);
    }
    catch (...)
    {
        CGImageSourceRelease(source);
        CanDecode(hasAlpha);
        throw;
    }
}

CGImageRef CImageFile::Decode(bool* hasAlpha)
{
    if (HasPNGExtension(path.c_str()))
        return CreateImageFromBitmapAndRelease(DecodePNGBitmap(hasAlpha));
    return DecodeWithPlatformReader(hasAlpha);
}

CGContextRef LoadPNGFile(const char* path, bool* hasAlpha)
{
    return CImageFile(path).DecodePNGBitmap(hasAlpha);
}

CGImageRef LoadImageWithImageIO(const char* path, bool* hasAlpha)
{
    return CImageFile(path).DecodeWithPlatformReader(hasAlpha);
}

CGImageRef LoadImageFile(const char* path, bool* hasAlpha)
{
    CImageFile image(path);
    return image.Decode(hasAlpha);
}

}  // namespace Graphics
}  // namespace Quarn
