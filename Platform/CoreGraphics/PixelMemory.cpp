#include "Platform/CoreGraphics/PixelMemory.h"

#include <cstdlib>

#include <sys/mman.h>

#include "Platform/CoreFoundation/ThreadClock.h"

namespace Platform {

namespace {

// Before the pixels: how the block was made and its whole size. A whole cache line, so that the
// pixels keep the block's alignment.
struct CHeader
{
    size_t total;
    bool mapped;
};
constexpr size_t kHeaderBytes = 64;
static_assert(sizeof(CHeader) <= kHeaderBytes, "the header fits before the pixels");

// From here on (a window of a million pixels) a buffer has pages of its own, populated as they
// are mapped (zeroed once, by the kernel) and given back whole when freed; the C library would
// otherwise serve it from its heap once its threshold has grown, and zero it by hand. Smaller
// ones come from the heap, zeroed, their pages touched here if the heap had not touched them:
// mapping and unmapping each of them costs more (a virtual machine flushes every processor's
// address cache at each unmapping: 490 bitmaps of 131 KB took 0.2 s to free).
constexpr size_t kMappedBytes = size_t(4) << 20;
constexpr size_t kPageBytes = 4096;

thread_local uint64_t bytesMade = 0;

}  // namespace

void* AllocatePixels(size_t bytes)
{
    if (bytes == 0 || bytes > (size_t(1) << 40))
        return nullptr;
    const CUncountedTime uncounted;
    const size_t total = bytes + kHeaderBytes;
    const bool mapped = total >= kMappedBytes;
    void* block = nullptr;
    if (mapped)
    {
        block = mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
        if (block == MAP_FAILED)
            return nullptr;
    }
    else
    {
        block = std::calloc(1, total);
        if (block == nullptr)
            return nullptr;
        volatile unsigned char* bytes = static_cast<unsigned char*>(block);
        for (size_t at = 0; at < total; at += kPageBytes)
            bytes[at] = 0;
    }
    CHeader* header = static_cast<CHeader*>(block);
    header->total = total;
    header->mapped = mapped;
    bytesMade += bytes;
    return static_cast<unsigned char*>(block) + kHeaderBytes;
}

void FreePixels(void* pixels)
{
    if (pixels == nullptr)
        return;
    const CUncountedTime uncounted;
    void* block = static_cast<unsigned char*>(pixels) - kHeaderBytes;
    const CHeader* header = static_cast<const CHeader*>(block);
    if (header->mapped)
        munmap(block, header->total);
    else
        std::free(block);
}

uint64_t GetThreadPixelBytesMade() { return bytesMade; }

}  // namespace Platform
