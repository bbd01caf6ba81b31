#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "Platform/CoreGraphics/CoreGraphics.h"
#include "Platform/CoreGraphics/ImageIO.h"
#include "Platform/Files/RegularFile.h"
#include "Quarn/Core/2DGeometry.h"

namespace Quarn {
namespace Graphics {

// The most bytes one image file may decode to, whichever reader decodes it, 4 per pixel.
const size_t kMaxImageFileBytes = kCGMaximumImageFileBytes;
// The longest side of an image file: what a context or an image is made with at most, so that a
// film strip as tall as that loads when its bytes fit.
const int kMaxImageFileSide = 0x7FFF;

// What a file is, whatever name reaches it: the same file under two names ("./a.png",
// "d/../a.png", a symbolic link) has one identity; a file rewritten since has another.
struct CFileIdentity
{
    uint64_t device = 0;
    uint64_t inode = 0;
    uint64_t size = 0;
    int64_t modifiedSeconds = 0;
    int64_t modifiedNanoseconds = 0;

    bool operator==(const CFileIdentity& other) const
    {
        return device == other.device && inode == other.inode && size == other.size &&
               modifiedSeconds == other.modifiedSeconds && modifiedNanoseconds == other.modifiedNanoseconds;
    }
    bool operator!=(const CFileIdentity& other) const { return !(*this == other); }
};

// The identity of the regular file path names now, without opening it; false for anything else.
bool LookUpFileIdentity(const char* path, CFileIdentity& identity);

struct CFileIdentityHash
{
    size_t operator()(const CFileIdentity& identity) const;
};

// Why an image file gave no image, when it opened.
enum EImageFileFailure
{
    eImageFileDecoded,       // no failure (yet)
    eImageFileDamaged,       // no image a reader knows, damaged or cut short
    eImageFileChunkPastEnd,  // a chunk claims more bytes than the file has left: read no further
    eImageFileReadRefused,   // the charge refused what was read
    eImageFileTooLarge       // the file is larger than any image may decode to: read not at all
};

// An image file opened for decoding: opened once as a regular file, identified by the descriptor
// it is read from, and weighed from its size, then from its header, before anything is decoded.
// Whatever either reader reads of it (the header, then the whole file for a decode) is handed
// to the charge as it is read; a file larger than kMaxImageFileBytes is not read at all.
class CImageFile
{
public:
    explicit CImageFile(const char* path, Platform::CCountedReader::CCharge charge = nullptr);
    ~CImageFile();
    CImageFile(const CImageFile&) = delete;
    CImageFile& operator=(const CImageFile&) = delete;

    // False when the file cannot be opened as a regular file.
    bool IsOpen() const { return descriptor >= 0; }
    const CFileIdentity& GetIdentity() const { return identity; }
    // The size the header declares; empty when the file is no image a reader knows.
    Core::C2DSize GetDeclaredSize() const { return declared; }
    // What decoding it takes: 4 bytes a pixel of the declared size.
    size_t GetDecodedBytes() const { return size_t(declared.width) * size_t(declared.height) * 4; }
    // Declares a side past kMaxImageFileSide or more than kMaxImageFileBytes decoded.
    bool IsTooLarge() const { return tooLarge; }
    // Why the header or the last decode gave nothing.
    EImageFileFailure GetFailure() const { return failure; }
    // The length of the chunk that ran past the file's end (eImageFileChunkPastEnd).
    uint64_t GetClaimedChunkLength() const { return claimedChunk; }
    // A new native image in the 32-bit premultiplied layout (owned by the caller), or null for a
    // file too large, damaged or cut short; never more than its declared size is allocated. PNG
    // files (by their lower-cased extension) go through libpng, others through the platform's
    // reader.
    CGImageRef Decode(bool* hasAlpha);
    // The same through one reader whatever the name says: libpng into a bitmap, or the
    // platform's reader.
    CGContextRef DecodePNGBitmap(bool* hasAlpha);
    CGImageRef DecodeWithPlatformReader(bool* hasAlpha);

private:
    // Clears *hasAlpha; false for a file that is no image to decode, or too large.
    bool CanDecode(bool* hasAlpha) const;
    void SetFailure(const Platform::CPNGFileReader& reader);

    int descriptor;
    Platform::CCountedReader::CCharge charge;
    std::unique_ptr<Platform::CCountedReader> reader;
    std::string path;
    CFileIdentity identity;
    Core::C2DSize declared;
    bool tooLarge;
    EImageFileFailure failure;
    uint64_t claimedChunk;
};

// A new native image in the 32-bit premultiplied layout (owned by the caller), or null. PNG
// files (by their lower-cased extension) are decoded here, everything else by the platform's
// reader. The flag, when given, says whether any pixel is not opaque.
CGImageRef LoadImageFile(const char* path, bool* hasAlpha);
// A flipped 32-bit bitmap context holding the premultiplied pixels, or null.
CGContextRef LoadPNGFile(const char* path, bool* hasAlpha);
CGImageRef LoadImageWithImageIO(const char* path, bool* hasAlpha);

}  // namespace Graphics
}  // namespace Quarn
