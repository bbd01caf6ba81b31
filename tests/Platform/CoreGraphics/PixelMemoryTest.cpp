#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "Platform/CoreFoundation/ThreadClock.h"
#include "Platform/CoreGraphics/CoreGraphics.h"
#include "Platform/CoreGraphics/PixelMemory.h"

namespace {

// A thread clock the test moves by hand, on which every byte of pixels made costs a
// microsecond more: a machine that hands out and first touches pages very dearly.
uint64_t gMoved = 0;
uint64_t DearPixelsClock() { return gMoved + Platform::GetThreadPixelBytesMade(); }

class DearPixels : public ::testing::Test
{
protected:
    void SetUp() override { Platform::SetThreadCPUSource(DearPixelsClock); }
    void TearDown() override { Platform::SetThreadCPUSource(nullptr); }
};

// Work left out of the count stands still on the counted clock, nested or not, and only there.
TEST_F(DearPixels, UncountedWorkStandsStillOnTheCountedClock)
{
    const uint64_t start = Platform::GetCountedThreadCPUMicroseconds();
    gMoved += 10;
    EXPECT_EQ(start + 10, Platform::GetCountedThreadCPUMicroseconds());
    {
        const Platform::CUncountedTime outer;
        gMoved += 100;
        {
            const Platform::CUncountedTime inner;
            gMoved += 1000;
        }
        gMoved += 10000;
        EXPECT_EQ(start + 10, Platform::GetCountedThreadCPUMicroseconds());
    }
    EXPECT_EQ(start + 10, Platform::GetCountedThreadCPUMicroseconds());
    gMoved += 1;
    EXPECT_EQ(start + 11, Platform::GetCountedThreadCPUMicroseconds());
}

// Pixels arrive zeroed and writable, from the heap or pages of their own, and neither their
// making nor their freeing moves the counted clock however dear they were; a window's pixels are
// such pixels.
TEST_F(DearPixels, PixelsArriveZeroedAndTheirMakingIsNotCounted)
{
    const uint64_t start = Platform::GetCountedThreadCPUMicroseconds();
    const uint64_t madeBefore = Platform::GetThreadPixelBytesMade();
    for (size_t bytes : {size_t(4), size_t(64) << 10, size_t(4) << 20})
    {
        SCOPED_TRACE(bytes);
        auto* pixels = static_cast<uint32_t*>(Platform::AllocatePixels(bytes));
        ASSERT_NE(nullptr, pixels);
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(pixels) % 16);
        size_t nonZero = 0;
        for (size_t i = 0; i < bytes / 4; ++i)
            nonZero += pixels[i] != 0 ? 1 : 0;
        EXPECT_EQ(0u, nonZero);
        std::memset(pixels, 0xA5, bytes);
        Platform::FreePixels(pixels);
    }
    CGContextRef window = CGWindowContextCreate(1024, 1024);
    ASSERT_NE(nullptr, window);
    EXPECT_EQ(0u, CGWindowContextGetPixels(window)[1024 * 1024 - 1]);
    CGContextRelease(window);
    EXPECT_EQ(madeBefore + 4 + (size_t(64) << 10) + (size_t(4) << 20) + (size_t(4) << 20),
              Platform::GetThreadPixelBytesMade());
    EXPECT_EQ(start, Platform::GetCountedThreadCPUMicroseconds());
    EXPECT_EQ(nullptr, Platform::AllocatePixels(0));
    Platform::FreePixels(nullptr);
}

}  // namespace
