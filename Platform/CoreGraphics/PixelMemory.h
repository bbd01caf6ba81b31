#pragma once

// The memory of pixels that will be drawn into: windows' pixels and bitmaps' buffers. Each
// buffer arrives zeroed, its pages already the process's, made outside the thread's counted time
// (Platform/CoreFoundation/ThreadClock.h): a frame's clock then counts the drawing into it, not
// how dearly the machine hands out and first touches pages, which the memory a skin may hold
// bounds instead. A buffer of a window's size is touched once as it is made, not filled and then
// cleared again.

#include <cstddef>
#include <cstdint>

namespace Platform {

// Zeroed pixel memory of that many bytes, aligned for 32-bit pixels; null when there is none.
void* AllocatePixels(size_t bytes);
// Frees what AllocatePixels gave (null is ignored).
void FreePixels(void* pixels);
// The bytes of pixel memory the calling thread has made: a test that makes pixels dear on its
// own clock reads it.
uint64_t GetThreadPixelBytesMade();

}  // namespace Platform
