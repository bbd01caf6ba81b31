#pragma once

// Our stand-in for the platform's image file reader. It knows PNG (whatever the file's name
// says), and refuses one declaring more than kCGMaximumImageFileBytes decoded; an image without alpha comes out with 24 bits per pixel (bytes red, green, blue), one
// with alpha with 32 bits, premultiplied, alpha last.

#include <cstdint>

#include "Platform/CoreGraphics/CoreGraphics.h"
#include "Platform/Files/RegularFile.h"

typedef struct CGImageSource* CGImageSourceRef;

// Why a source gave no image: the platform's own codes, and one of ours.
enum CGImageSourceStatus
{
    kCGImageStatusUnexpectedEOF = -5,  // a chunk claims more bytes than the file has left
    kCGImageStatusInvalidData = -4,
    kCGImageStatusUnknownType = -3,
    kCGImageStatusReadingHeader = -2,
    kCGImageStatusIncomplete = -1,
    kCGImageStatusComplete = 0,
    kCGImageStatusFileTooLarge = 1,  // a file larger than any image may decode to, refused unread
    kCGImageStatusReadRefused = 2,   // the source's charge refused a block
};

// Null when the path is null or the file cannot be opened.
CGImageSourceRef CGImageSourceCreateWithPath(const char* path);
// Takes the descriptor over (it is closed with the source, or at once on failure); the file is
// read from its start, each block handed to charge (when set) as it is read.
CGImageSourceRef CGImageSourceCreateWithFileDescriptor(int descriptor,
                                                       Platform::CCountedReader::CCharge charge = nullptr);
// Image index of the source; null when it cannot be decoded or the index is not 0. Memory running
// out throws std::bad_alloc, with nothing left of the decode.
CGImageRef CGImageSourceCreateImageAtIndex(CGImageSourceRef source, size_t index);
// Where the last decode of the source stopped (kCGImageStatusComplete after an image was made).
CGImageSourceStatus CGImageSourceGetStatus(CGImageSourceRef source);
// The length the chunk that ran past the file's end claimed (kCGImageStatusUnexpectedEOF).
uint64_t CGImageSourceGetClaimedChunkLength(CGImageSourceRef source);
void CGImageSourceRelease(CGImageSourceRef source);

namespace Platform {

// A PNG file read for a decoder, whichever decodes it: its chunks are followed as they are read,
// and a chunk whose length claims more than the file has left stops the read at its header,
// before any of its body is asked for. Without that, a decoder that skips a chunk it does not
// know would read all the gigabytes a sparse file declares, or keep them. The file must begin
// with the PNG signature and its IHDR chunk; an image declaring more than
// kCGMaximumImageFileBytes decoded stops the read there too.
class CPNGFileReader
{
public:
    enum EStatus
    {
        eReading,
        eEnded,         // the file ended, or could not be read
        eNotPNG,        // no signature, or no IHDR chunk first
        eTooLarge,      // the header declares more than an image may decode to
        eChunkPastEnd,  // a chunk claims more than the file has left
        eRefused        // the file's charge refused a block
    };
    static const size_t kHeaderBytes = 24;  // the signature and IHDR up to the image's size

    // Reads file from its start (the caller rewinds it first); what the file has left is what
    // its reader may still read.
    explicit CPNGFileReader(CCountedReader& file) : file(file) {}

    // length bytes into data, or false with the status saying why.
    bool Read(unsigned char* data, size_t length);
    EStatus GetStatus() const { return status; }
    // The size the header declared, once kHeaderBytes were read.
    uint32_t GetWidth() const { return width; }
    uint32_t GetHeight() const { return height; }
    // The length the chunk past the end claimed.
    uint64_t GetClaimedLength() const { return claimed; }

private:
    bool Stop(EStatus why);
    // Looks at the bytes just read from position (its header or the image's size).
    bool Check(const unsigned char* data, size_t count);

    CCountedReader& file;
    uint64_t position = 0;
    uint64_t chunkStart = 8;  // where the next chunk's header begins
    unsigned char header[kHeaderBytes] = {};
    unsigned char chunkHeader[8] = {};
    uint32_t width = 0, height = 0;
    uint64_t claimed = 0;
    EStatus status = eReading;
};

}  // namespace Platform
