/*
 * Checks the bitmap layer one part at a time: the native formats chosen for each depth, DIB
 * bitmaps of sizes and depths that do and do not get pixels, the pixel accessors for each layout,
 * and shared references and images that hold the pixels. It then checks adapters that borrow a
 * context and the native helpers given null. Bitmaps and pixel memory are created and freed inside
 * each test, so the tests do not depend on each other's order.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "GraphicsTestUtilities.h"
#include "Quarn/Graphics/Bitmap.h"
#include "Quarn/Graphics/DrawSurface.h"
#include "Quarn/Graphics/Image.h"
#include "Quarn/Graphics/NativeGraphics.h"
#include "Quarn/Graphics/RGBPixelAccess.h"

using namespace Quarn::Graphics;
using Quarn::Core::C2DPoint;
using Quarn::Core::C2DSize;

// Rows are padded to a multiple of four bytes. Width 3 at depth 1 needs 3 bytes and gets 4; width
// 5 at depth 8 gets 8; depth 16 needs 6 and gets 8. Depths 24 and 32 both use 4 bytes a pixel, so
// they give 12. Depth 4 has no layout and every field is zero. The flag words are compared exactly
// as they stand.
TEST(NativeBitmapFormat, DepthsGiveTheirLayouts)
{
    struct
    {
        int depth, width;
        bool grey;
        int bytesPerRow, bitsPerComponent;
        uint32_t info;
    } cases[] = {
        {1, 3, true, 4, 8, 0},        {8, 5, true, 8, 8, 0},           {16, 3, false, 8, 5, 0x1006},
        {24, 3, false, 12, 8, 0x2002}, {32, 3, false, 12, 8, 0x2002}, {4, 3, false, 0, 0, 0},
    };
    for (const auto& c : cases)
    {
        const CNativeBitmapFormat f = GetNativeBitmapFormat(c.depth, c.width);
        EXPECT_EQ(c.grey, f.grey) << c.depth;
        EXPECT_EQ(c.bytesPerRow, f.bytesPerRow) << c.depth;
        EXPECT_EQ(c.bitsPerComponent, f.bitsPerComponent) << c.depth;
        EXPECT_EQ(c.info, f.bitmapInfo) << c.depth;
    }
}

// Empty, negative, too large or unsupported sizes and depths give no context and no pixels, and
// report a size of zero. Even then the bitmap reports the depth it was asked for. Depth 1 reports
// 8 bits a pixel and depth 24 reports 32.
TEST(DIBBitmap, ContextsFollowTheRequestedDepth)
{
    struct
    {
        C2DSize size;
        int depth;
        bool hasContext;
        int bitsPerPixel;
        C2DSize reportedSize;
    } cases[] = {
        {{0, 5}, 32, false, 32, {0, 0}}, {{3, 0}, 8, false, 8, {0, 0}},  {{-3, 4}, 32, false, 32, {0, 0}},
        {{3, 2}, 1, true, 8, {3, 2}},    {{2, 2}, 24, true, 32, {2, 2}}, {{5, 1}, 16, true, 16, {5, 1}},
        {{4, 4}, 32, true, 32, {4, 4}},  {{4, 4}, 7, false, 7, {0, 0}},  {{100000, 100000}, 32, false, 32, {0, 0}},
    };
    for (const auto& c : cases)
    {
        CDIBBitmap bitmap(c.size, c.depth);
        EXPECT_EQ(c.hasContext, bitmap.GetNativeContext() != nullptr) << c.depth;
        EXPECT_EQ(c.hasContext, bitmap.GetData() != nullptr) << c.depth;
        EXPECT_EQ(c.bitsPerPixel, bitmap.GetBitsPerPixel()) << c.depth;
        EXPECT_EQ(c.reportedSize, bitmap.GetSize()) << c.depth;
        std::unique_ptr<IDrawSurface> surface(bitmap.GetDrawSurface(0));
        std::unique_ptr<IRGBPixelAccess> access(bitmap.GetPixelAccess());
        std::unique_ptr<ISharedImage> image(bitmap.CreateImage());
        EXPECT_EQ(c.hasContext, surface != nullptr) << c.depth;
        EXPECT_EQ(c.hasContext, access != nullptr) << c.depth;
        EXPECT_EQ(c.hasContext, image != nullptr) << c.depth;
        bitmap.Clear();  // nothing to clear without pixels
    }
}

TEST(DIBBitmap, NewPixelsAreZeroAndGreyRowsArePadded)
{
    // Depth 1 is stored as 8-bit grey, so 3 pixels need 3 bytes and the row is padded to 4.
    CDIBBitmap grey(C2DSize(3, 2), 1);
    EXPECT_EQ(4u, CGBitmapContextGetBytesPerRow(grey.GetNativeContext()));
    // Depth 24 is stored as 32 bits a pixel, so 2 x 2 is 16 bytes, all of them zero at creation.
    CDIBBitmap transparent(C2DSize(2, 2), 24);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(0, transparent.GetData()[i]);
}

TEST(DIBBitmap, ClearZeroesEveryRow)
{
    for (int depth : {8, 16, 32})
    {
        CDIBBitmap bitmap(C2DSize(3, 3), depth);
        // The byte count uses the padded row width, so the fill with 0xAB also covers padding, and
        // Clear must zero the padding too.
        const size_t bytes = CGBitmapContextGetBytesPerRow(bitmap.GetNativeContext()) * 3;
        std::memset(bitmap.GetData(), 0xAB, bytes);
        bitmap.Clear();
        for (size_t i = 0; i < bytes; ++i)
            ASSERT_EQ(0, bitmap.GetData()[i]) << depth << " byte " << i;
    }
}

TEST(RGBPixelAccess, EachLayoutStoresAndReadsItsWay)
{
    const CColor colour(0x12, 0x34, 0x56);
    {
        // The grey layout stores the green component (20) and reads it back as an equal grey.
        CDIBBitmap bitmap(C2DSize(3, 2), 8);
        std::unique_ptr<IRGBPixelAccess> access(bitmap.GetPixelAccess());
        access->SetPixel(C2DPoint(1, 1), CColor(10, 20, 30));
        EXPECT_EQ(20, GraphicsTest::Pixel8(bitmap, 1, 1));
        EXPECT_EQ(CColor(20, 20, 20), access->GetPixel(C2DPoint(1, 1)));
    }
    {
        CDIBBitmap bitmap(C2DSize(3, 2), 16);
        std::unique_ptr<IRGBPixelAccess> access(bitmap.GetPixelAccess());
        access->SetPixel(C2DPoint(2, 1), colour);
        const uint16_t* words = reinterpret_cast<const uint16_t*>(bitmap.GetData());
        // Each channel keeps its top 5 bits: 0x12, 0x34 and 0x56 become 2, 6 and 10. Red goes at
        // bit 10, giving 2048 + 192 + 10 = 2250.
        const uint16_t expected = (0x12 >> 3) << 10 | (0x34 >> 3) << 5 | (0x56 >> 3);
        EXPECT_EQ(expected, words[4 + 2]);  // rows of 4 words for width 3
        // Reading back gives the 5-bit values unscaled, not the original colour.
        EXPECT_EQ(CColor(0x12 >> 3, 0x34 >> 3, 0x56 >> 3), access->GetPixel(C2DPoint(2, 1)));
    }
    {
        CDIBBitmap bitmap(C2DSize(2, 2), 32);
        std::unique_ptr<IRGBPixelAccess> access(bitmap.GetPixelAccess());
        access->SetPixel(C2DPoint(1, 0), colour);
        // The 32-bit layout stores blue, green, red and then an opaque alpha; pixel 1 starts at
        // byte 4.
        const unsigned char bytes[4] = {0x56, 0x34, 0x12, 0xFF};
        EXPECT_EQ(0, std::memcmp(bitmap.GetData() + 4, bytes, 4));
        EXPECT_EQ(colour, access->GetPixel(C2DPoint(1, 0)));
    }
    {
        // The 24-bit layout is only reached through its accessor.
        unsigned char data[2 * 8] = {};
        // Width 2 at 3 bytes a pixel is 6 bytes, padded to a row of 8, so pixel (1, 1) starts at
        // byte 8 + 3 in blue, green, red order.
        TDIBPixelAccess<CDIB24BGRIterator> access(data, 2, 2);
        access.SetPixel(C2DPoint(1, 1), colour);
        EXPECT_EQ(0x56, data[8 + 3]);
        EXPECT_EQ(0x34, data[8 + 4]);
        EXPECT_EQ(0x12, data[8 + 5]);
        EXPECT_EQ(colour, access.GetPixel(C2DPoint(1, 1)));
    }
}

TEST(SharedBitmap, ReferencesShareThePixels)
{
    std::unique_ptr<CDIBBitmap> bitmap(new CDIBBitmap(C2DSize(2, 2), 32));
    EXPECT_EQ(1, bitmap->GetUseCount());
    // A reference counts as a use of the same pixels but is a different type from the bitmap.
    std::unique_ptr<ISharedBitmap> reference(bitmap->CreateReference());
    EXPECT_EQ(2, bitmap->GetUseCount());
    EXPECT_EQ(bitmap->GetData(), reference->GetData());
    EXPECT_EQ(nullptr, dynamic_cast<CDIBBitmap*>(reference.get()));
    reference->GetData()[0] = 7;
    reference.reset();
    EXPECT_EQ(1, bitmap->GetUseCount());
    EXPECT_EQ(7, bitmap->GetData()[0]);
}

TEST(SharedBitmap, AnImageKeepsThePixelsAfterTheBitmapIsGone)
{
    std::unique_ptr<CDIBBitmap> bitmap(new CDIBBitmap(C2DSize(2, 1), 32));
    reinterpret_cast<uint32_t*>(bitmap->GetData())[1] = 0xFF102030;
    // Making the image adds a use, so resetting the bitmap leaves the pixels alive for the image.
    std::unique_ptr<ISharedImage> image(bitmap->CreateImage());
    EXPECT_EQ(2, bitmap->GetUseCount());
    EXPECT_EQ(C2DSize(2, 1), image->GetSize());
    EXPECT_EQ(32, image->GetBitsPerPixel());
    bitmap.reset();
    // The image still reads the same pixels: draw it somewhere else and look.
    CDIBBitmap target(C2DSize(2, 1), 32);
    std::unique_ptr<IDrawSurface> surface(target.GetDrawSurface(0));
    surface->DrawImage(*image, C2DPoint(0, 0), C2DPoint(0, 0), C2DSize(2, 1));
    // The source pixel is opaque, so drawing it copies its word unchanged.
    EXPECT_EQ(0xFF102030u, GraphicsTest::Pixel32(target, 1, 0));
    image.reset();  // frees the pixels (the leak checker sees it otherwise)
}

TEST(SharedBitmap, ResizeMakesNewEmptyPixels)
{
    CDIBBitmap bitmap(C2DSize(2, 2), 8);
    bitmap.GetData()[0] = 9;
    // Resizing allocates fresh zeroed pixels at the same depth instead of keeping the old bytes.
    bitmap.Resize(C2DSize(5, 3));
    EXPECT_EQ(C2DSize(5, 3), bitmap.GetSize());
    EXPECT_EQ(8, bitmap.GetBitsPerPixel());
    EXPECT_EQ(0, bitmap.GetData()[0]);
    bitmap.Resize(C2DSize(0, 3));  // refused: keeps what it has
    EXPECT_EQ(C2DSize(5, 3), bitmap.GetSize());
}

TEST(BitmapAdapter, BorrowsWithoutTakingOver)
{
    // The test owns this context and its pixel memory, and frees both itself at the end.
    CGContextRef context = CreateFlippedBitmapContext(C2DSize(2, 2), 32);
    {
        CBitmapAdapter adapter(context);
        EXPECT_EQ(context, adapter.GetNativeContext());
        EXPECT_EQ(context, adapter.DetachNativeContext());
        EXPECT_EQ(nullptr, adapter.GetNativeContext());
    }
    {
        CBitmapAdapter attached(context);  // destroyed attached: still leaves the context alone
    }
    // Neither adapter, detached or still attached, changed the reference count.
    EXPECT_EQ(1, CGObjectGetRetainCount(context));
    // The pixels are found through the context, so they are freed before the context is released.
    FreeBitmapPixels(GetBitmapContextData(context));
    CGContextRelease(context);
}

TEST(NativeHelpers, AcceptNullObjects)
{
    ReleaseNativeObject(nullptr);
    EXPECT_EQ(nullptr, GetBitmapContextIfData(nullptr));
    EXPECT_EQ(0, GetBitmapContextBitsPerPixel(nullptr));
    EXPECT_EQ(C2DSize(0, 0), GetBitmapContextSize(nullptr));
    EXPECT_EQ(C2DSize(0, 0), GetNativeImageSize(nullptr));
    EXPECT_EQ(0, GetNativeImageBitsPerPixel(nullptr));
    EXPECT_EQ(nullptr, CreateImageFromBitmap(nullptr, true, nullptr, nullptr));
    // A window context has no bitmap data, so no bitmap context is returned for it.
    CGContextRef window = CGWindowContextCreate(4, 4);
    EXPECT_EQ(nullptr, GetBitmapContextIfData(window));
    CGContextRelease(window);
}
