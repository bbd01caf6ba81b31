/*
 * Tests CImageCatalog and CImageGraphics with bitmaps whose pixels encode their coordinates, so
 * each expected value follows from its position. The catalog tests cover slot counts, image
 * sharing, hit tests by mask level or bounds, and the mask helpers. The drawer tests cover normal,
 * repeat and stretch modes. They compare repeat mode against a hand-built tiling through the
 * catalog and check that stretched copies are shared per load account and size, with draw weights
 * measured in a CDrawFrame. A last test records all three modes in one snapshot.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "GraphicsTestUtilities.h"
#include "Quarn/Core/LoadAccount.h"
#include "Quarn/Graphics/DrawFrame.h"
#include "Quarn/Graphics/DrawSurface.h"
#include "Quarn/Graphics/ImageCatalog.h"
#include "Quarn/Graphics/ImageGraphics.h"
#include "Quarn/Graphics/Simple2DRegion.h"
#include "Quarn/Graphics/StretchedImage.h"

using namespace Quarn::Graphics;
using Quarn::Core::CLoadAccount;
using Quarn::Core::C2DPoint;
using Quarn::Core::C2DRectangle;
using Quarn::Core::C2DSize;

namespace {

// The caller owns the returned image, which shares the bitmap's pixels.
std::unique_ptr<ISharedImage> ImageOf(const IBitmap& bitmap) { return std::unique_ptr<ISharedImage>(bitmap.CreateImage()); }

std::unique_ptr<CDIBBitmap> GreyMask(int width, int height, unsigned char level)
{
    std::unique_ptr<CDIBBitmap> mask(new CDIBBitmap(C2DSize(width, height), 1));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            mask->GetData()[y * ((width + 3) & ~3) + x] = level;
    return mask;
}

}  // namespace

TEST(ImageCatalog, SlotsCountsAndElements)
{
    auto bitmap = GraphicsTest::Numbered(4, 3);
    auto image = ImageOf(*bitmap);
    CImageCatalog catalog(3);
    for (int i = 0; i < 3; ++i)
        catalog.SetImage(i, *image, nullptr);
    EXPECT_EQ(4, image->GetUseCount());  // this reference and one per element
    // Indices past the count and negative indices are ignored, leaving the use count at 4.
    catalog.SetImage(5, *image, nullptr);
    catalog.SetImage(-1, *image, nullptr);
    EXPECT_EQ(4, image->GetUseCount());
    // Shrinking to one slot drops the references held by slots 1 and 2.
    catalog.SetCount(1);
    EXPECT_EQ(2, image->GetUseCount());
    // Growing adds empty slots, which report no image, zero size, transparency and no hit.
    catalog.SetCount(4);
    EXPECT_EQ(4, catalog.GetCount());
    for (int i = 1; i < 4; ++i)
    {
        EXPECT_FALSE(catalog.IsPresent(i));
        EXPECT_EQ(C2DSize(0, 0), catalog.GetImageSize(i));
        EXPECT_TRUE(catalog.IsTransparent(i));
        EXPECT_FALSE(catalog.HitTest(i, C2DPoint(0, 0), kMaskHitThreshold, C2DPoint(0, 0)));
    }
    EXPECT_EQ(C2DSize(4, 3), catalog.GetImageSize(0));
    EXPECT_FALSE(catalog.IsTransparent(0));
    catalog.SetAlphaImage(1, *image, nullptr, 128);
    EXPECT_TRUE(catalog.IsTransparent(1));
    EXPECT_TRUE(catalog.IsSameImage(0, 1));
    EXPECT_FALSE(catalog.IsSameImage(0, 2));
    auto other = GraphicsTest::Numbered(4, 3);
    auto otherImage = ImageOf(*other);
    // IsSameImage compares images, not pixels: the second Numbered bitmap has identical pixels yet
    // yields another image.
    catalog.SetImage(2, *otherImage, nullptr);
    EXPECT_FALSE(catalog.IsSameImage(0, 2));
}

TEST(ImageCatalog, HitTestsByMaskLevelOrBounds)
{
    auto bitmap = GraphicsTest::Numbered(4, 3);
    auto image = ImageOf(*bitmap);
    CImageCatalog catalog(3);
    catalog.SetImage(0, *image, nullptr);
    // Levels 50 and 51 sit on either side of kMaskHitThreshold. The first mask misses everywhere,
    // and the second hits inside its bounds.
    auto low = GreyMask(4, 3, 50), high = GreyMask(4, 3, 51);
    std::unique_ptr<ISharedBitmap> lowReference(low->CreateReference()), highReference(high->CreateReference());
    catalog.SetImage(1, *image, lowReference.get());
    catalog.SetImage(2, *image, highReference.get());
    struct
    {
        int index;
        C2DPoint point, origin;
        bool hit;
    } cases[] = {
        {0, {0, 0}, {0, 0}, true},   {0, {3, 2}, {0, 0}, true},  {0, {0, 3}, {0, 0}, false}, {0, {4, 0}, {0, 0}, false},
        {0, {-1, 0}, {0, 0}, false}, {0, {5, 4}, {2, 2}, true},  {1, {1, 1}, {0, 0}, false}, {2, {1, 1}, {0, 0}, true},
        {2, {1, 3}, {0, 0}, false},  {2, {11, 1}, {10, 0}, true},
    };
    // Without a mask, a hit is any point inside the 4 x 3 image once origin is subtracted. (5, 4)
    // from (2, 2) gives (3, 2), which is inside, while (0, 3) and (4, 0) are just outside.
    for (const auto& c : cases)
        EXPECT_EQ(c.hit, catalog.HitTest(c.index, c.point, kMaskHitThreshold, c.origin))
            << c.index << " " << c.point.x << "," << c.point.y;
    // Reading at x 4, past the mask's four columns, gives black. Inside the mask, the grey level
    // shows in all three channels.
    EXPECT_EQ(CColor(0, 0, 0), GetBitmapPixel(*high, C2DPoint(4, 0)));
    EXPECT_EQ(CColor(51, 51, 51), GetBitmapPixel(*high, C2DPoint(3, 2)));
}

TEST(ImageCatalog, MasksAndTheirComposition)
{
    CDIBBitmap colour(C2DSize(1, 1), 32), mask(C2DSize(1, 1), 32);
    reinterpret_cast<uint32_t*>(colour.GetData())[0] = 0xFF204060u;
    reinterpret_cast<uint32_t*>(mask.GetData())[0] = 0xFF808080u;
    // The mask's 0x80 becomes alpha and scales each colour byte by 128 / 255, so 0x20, 0x40 and
    // 0x60 become 0x10, 0x20 and 0x30.
    std::unique_ptr<CDIBBitmap> masked(ApplyMask(colour, mask));
    EXPECT_EQ(0x80102030u, GraphicsTest::Pixel32(*masked, 0, 0));
    // Mismatched inputs give a clear result, not a read past the smaller one.
    CDIBBitmap wide(C2DSize(3, 1), 32);
    std::unique_ptr<CDIBBitmap> refused(ApplyMask(wide, mask));
    // (2, 0) of the 3-wide result is a pixel the 1-wide mask cannot cover.
    EXPECT_EQ(0u, GraphicsTest::Pixel32(*refused, 2, 0));

    std::unique_ptr<ISharedImage> maskedImage(masked->CreateImage());
    std::unique_ptr<ISharedBitmap> alpha(ExtractAlphaMask(*maskedImage));
    EXPECT_EQ(8, alpha->GetBitsPerPixel());
    // The 8-bit mask holds the masked image's alpha, 0x80.
    EXPECT_EQ(0x80, GraphicsTest::Pixel8(*alpha, 0, 0));

    std::unique_ptr<ISharedImage> colourImage(colour.CreateImage()), maskImage(mask.CreateImage());
    std::unique_ptr<ISharedImage> combined(CombineImageAndMask(*colourImage, *maskImage, 0));
    CDIBBitmap target(C2DSize(1, 1), 32);
    DrawImageIntoBitmap(*combined, target, 0, C2DPoint(0, 0));
    // Combining the unmasked image with the mask and drawing the result gives the same
    // premultiplied pixel as ApplyMask.
    EXPECT_EQ(0x80102030u, GraphicsTest::Pixel32(target, 0, 0));
}

TEST(ImageGraphics, NormalModeDrawsThePartUnderTheRegion)
{
    auto strip = GraphicsTest::Numbered(10, 10);
    auto image = ImageOf(*strip);
    CImageGraphics drawer;
    CDIBBitmap target(C2DSize(12, 12), 32);
    std::unique_ptr<IDrawSurface> surface(target.GetDrawSurface(0));
    drawer.Draw(*surface, nullptr);  // no image: nothing, and every point misses
    EXPECT_FALSE(drawer.HitTest(C2DPoint(0, 0)));
    EXPECT_TRUE(drawer.IsTransparent());
    drawer.SetImage(*image, nullptr);
    drawer.FitToImage();
    EXPECT_EQ(C2DSize(10, 10), drawer.GetSize());
    CSimple2DRegion region(C2DRectangle(2, 3, 4, 4));
    // The region (2, 3, 4, 4) covers x 2 to 5 and y 3 to 6. So (5, 6) is NumberedPixel(5, 6),
    // while (6, 6) and (1, 3) keep the target's zeroes.
    drawer.Draw(*surface, &region);
    EXPECT_EQ(0xFF000203u, GraphicsTest::Pixel32(target, 2, 3));
    EXPECT_EQ(0xFF000506u, GraphicsTest::Pixel32(target, 5, 6));
    EXPECT_EQ(0u, GraphicsTest::Pixel32(target, 6, 6));
    EXPECT_EQ(0u, GraphicsTest::Pixel32(target, 1, 3));
    // HitTest follows the fitted 10 x 10 size, so row 9 hits and row 10 misses.
    EXPECT_TRUE(drawer.HitTest(C2DPoint(9, 9)));
    EXPECT_FALSE(drawer.HitTest(C2DPoint(9, 10)));
}

TEST(ImageGraphics, RepeatModeTilesFromTheDrawerOrigin)
{
    auto tile = GraphicsTest::Numbered(10, 10);
    auto image = ImageOf(*tile);
    CImageGraphics drawer;
    drawer.SetImage(*image, nullptr);
    drawer.SetSize(C2DSize(40, 20));
    GraphicsTest::CRedrawRecorder redraws(drawer);
    drawer.SetDrawMode(CImageGraphics::eRepeat);
    // Setting the mode the drawer already has asks for no second repaint, so one rectangle is
    // recorded.
    drawer.SetDrawMode(CImageGraphics::eRepeat);
    EXPECT_EQ(1u, redraws.rectangles.size());
    CDIBBitmap target(C2DSize(40, 20), 32);
    std::unique_ptr<IDrawSurface> surface(target.GetDrawSurface(0));
    CSimple2DRegion region(C2DRectangle(15, 5, 20, 10));
    drawer.Draw(*surface, &region);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
        {
            const bool inside = C2DPoint(x, y).IsInside(C2DRectangle(15, 5, 20, 10));
            // With the drawer at the surface origin, every drawn pixel is the tile's pixel at (x %
            // 10, y % 10); for example, (27, 13) shows NumberedPixel(7, 3).
            ASSERT_EQ(inside ? 0xFF000000u | uint32_t(x % 10) << 8 | uint32_t(y % 10) : 0u,
                      GraphicsTest::Pixel32(target, x, y))
                << x << "," << y;
        }
    // Repeat mode hits anywhere inside the drawer's 40 x 20 size.
    EXPECT_TRUE(drawer.HitTest(C2DPoint(39, 19)));
}

TEST(ImageGraphics, RepeatModeDrawsInOneFillThePixelsOfOnePaintPerTile)
{
    // A 7 x 5 tile with every pixel different; the alpha one also with alpha varying.
    const int tw = 7, th = 5;
    CDIBBitmap opaque(C2DSize(tw, th), 32), soft(C2DSize(tw, th), 32);
    for (int y = 0; y < th; ++y)
        for (int x = 0; x < tw; ++x)
        {
            // x * 30 and y * 40 stay below 256, so green and blue carry them unchanged.
            reinterpret_cast<uint32_t*>(opaque.GetData())[y * tw + x] = GraphicsTest::NumberedPixel(x * 30, y * 40);
            // Alpha runs from 20 at (0, 0) to 246 at (6, 4), and each colour byte is premultiplied
            // by it.
            const uint32_t a = uint32_t(20 + 33 * x + 7 * y);
            reinterpret_cast<uint32_t*>(soft.GetData())[y * tw + x] =
                a << 24 | (a * 200 / 255) << 16 | (a * uint32_t(30 * y) / 255) << 8 | (a * uint32_t(35 * x) / 255);
        }
    std::unique_ptr<ISharedImage> opaqueImage(opaque.CreateImage()), softImage(soft.CreateImage());
    struct SCase
    {
        const char* name;
        ISharedImage* image;
        bool alpha;
        unsigned char opacity;
    };
    const SCase cases[] = {
        {"opaque", opaqueImage.get(), false, 255},
        {"alpha", softImage.get(), true, 255},
        {"alpha at partial opacity", softImage.get(), true, 100},
    };
    // Neither the drawer, the region nor the clip is a whole number of tiles, and the drawer's
    // origin is away from the surface's.
    const C2DSize size(37, 23);
    const C2DPoint origin(3, 4);
    const C2DRectangle clip(5, 2, 25, 15), region(2, 1, 33, 20);
    auto paint = [&](const SCase& c, bool oneFill) {
        std::unique_ptr<CDIBBitmap> target(new CDIBBitmap(C2DSize(48, 32), 32));
        std::unique_ptr<IDrawSurface> surface(target->GetDrawSurface(0));
        // A yellow ground (0xFFE6C814) with a blue bar under part of the region gives the alpha
        // cases two colours to blend with.
        surface->SetBrushColor(CColor(230, 200, 20));
        surface->FillRectangle(C2DRectangle(0, 0, 48, 32));
        surface->SetBrushColor(CColor(10, 90, 250));
        surface->FillRectangle(C2DRectangle(10, 6, 20, 30));
        surface->SaveState();
        surface->Translate(origin);
        surface->ClipToRectangle(clip);
        if (oneFill)
        {
            CImageGraphics drawer;
            if (c.alpha)
                drawer.SetAlphaImage(*c.image, nullptr, c.opacity);
            else
                drawer.SetImage(*c.image, nullptr);
            drawer.SetSize(size);
            drawer.SetDrawMode(CImageGraphics::eRepeat);
            CSimple2DRegion drawn(region);
            drawer.Draw(*surface, &drawn);
        }
        else
        {
            CImageCatalog catalog(1);
            if (c.alpha)
                catalog.SetAlphaImage(0, *c.image, nullptr, c.opacity);
            else
                catalog.SetImage(0, *c.image, nullptr);
            // Tiles start at multiples of the tile size in drawer coordinates and run up to the
            // region's far edges. Each tile is cut to the region and drawn from the matching part
            // of the tile. For example, the tile at (0, 0) meets the region in (2, 1, 5, 4) and
            // draws its own (2, 1, 5, 4).
            for (int y = 0; y < region.position.y + region.size.height; y += th)
                for (int x = 0; x < region.position.x + region.size.width; x += tw)
                {
                    const C2DRectangle part = C2DRectangle(x, y, tw, th).Intersection(region);
                    if (!part.IsEmpty())
                        catalog.DrawImage(0, *surface, C2DRectangle(part.position - C2DPoint(x, y), part.size),
                                          part.position);
                }
        }
        surface->RestoreState();
        return target;
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<CDIBBitmap> filled = paint(c, true), tiled = paint(c, false);
        int differing = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 48; ++x)
                differing += GraphicsTest::Pixel32(*filled, x, y) != GraphicsTest::Pixel32(*tiled, x, y);
        // The single fill must match the tile-by-tile paint pixel for pixel.
        EXPECT_EQ(0, differing);
        // The tiles did reach the clip's corners and nothing beyond them.
        EXPECT_NE(GraphicsTest::Pixel32(*filled, 8, 6), 0xFFE6C814u);
        EXPECT_NE(GraphicsTest::Pixel32(*filled, 32, 20), 0xFFE6C814u);
        EXPECT_EQ(GraphicsTest::Pixel32(*filled, 7, 6), 0xFFE6C814u);
        EXPECT_EQ(GraphicsTest::Pixel32(*filled, 33, 20), 0xFFE6C814u);
    }
}

TEST(ImageGraphics, StretchModeRendersItsScaledCopyOncePerImageAndSize)
{
    auto source = GraphicsTest::Numbered(2, 2);
    auto image = ImageOf(*source);
    CImageGraphics drawer;
    drawer.SetImage(*image, nullptr);
    drawer.SetDrawMode(CImageGraphics::eStretch);
    drawer.SetSize(C2DSize(4, 4));
    CDIBBitmap target(C2DSize(4, 4), 32);
    std::unique_ptr<IDrawSurface> surface(target.GetDrawSurface(0));
    drawer.Draw(*surface, nullptr);
    // Each source pixel becomes a 2 x 2 block, so (3, 3) shows source (1, 1), which is 0xFF000101.
    EXPECT_EQ(0xFF000000u, GraphicsTest::Pixel32(target, 0, 0));
    EXPECT_EQ(0xFF000101u, GraphicsTest::Pixel32(target, 3, 3));
    // The image shares the source's pixels: a change shows only once the copy is made again.
    reinterpret_cast<uint32_t*>(source->GetData())[0] = 0xFFFFFFFFu;
    drawer.Draw(*surface, nullptr);
    EXPECT_EQ(0xFF000000u, GraphicsTest::Pixel32(target, 0, 0));
    drawer.SetSize(C2DSize(4, 3));
    drawer.Draw(*surface, nullptr);
    EXPECT_EQ(0xFFFFFFFFu, GraphicsTest::Pixel32(target, 0, 0));
    // In stretch mode a drawer hits inside its size, even one with no image at all.
    EXPECT_TRUE(drawer.HitTest(C2DPoint(3, 2)));
    CImageGraphics empty;
    empty.SetDrawMode(CImageGraphics::eStretch);
    empty.SetSize(C2DSize(3, 3));
    EXPECT_TRUE(empty.HitTest(C2DPoint(1, 1)));
}

// A load that shows one large image stretched in many small places scales it once: its drawers
// share one copy per size, charged to the load's account while any of them shows it, and the
// scaling weighs the source it reads, not the small place it fills.
TEST(ImageGraphics, StretchesOfOneImageShareTheirCacheAndWeighTheirSource)
{
    auto source = GraphicsTest::Numbered(200, 100);
    auto image = ImageOf(*source);
    auto load = std::make_shared<CLoadAccount>();
    auto otherLoad = std::make_shared<CLoadAccount>();
    // Counts are taken relative to the copies already alive before the test.
    const size_t alive = CStretchedImage::CountAlive();
    const uint64_t kCall = CDrawFrame::kCallWeight;
    const uint64_t kRead = CDrawFrame::kScaledPixelWeight;
    auto drawer = [&](const Quarn::Core::CLoadAccountPtr& account, const C2DSize& size) {
        std::unique_ptr<CImageGraphics> made(new CImageGraphics());
        made->SetLoadAccount(account);
        made->SetImage(*image, nullptr);
        made->SetDrawMode(CImageGraphics::eStretch);
        made->SetSize(size);
        return made;
    };
    // Draws in a frame of its own into a new 24 x 24 target at (2, 2); the weight it took.
    auto draw = [](CImageGraphics& d, std::unique_ptr<CDIBBitmap>& target) {
        target.reset(new CDIBBitmap(C2DSize(24, 24), 32));
        std::unique_ptr<IDrawSurface> surface(target->GetDrawSurface(0));
        surface->Translate(C2DPoint(2, 2));
        // A budget of 1 << 30 lets each draw finish, so GetSpent returns its whole weight.
        CDrawFrame frame(1 << 30);
        d.Draw(*surface, nullptr);
        return frame.GetSpent();
    };
    auto same = [](const CDIBBitmap& a, const CDIBBitmap& b) {
        int differing = 0;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x)
                differing += GraphicsTest::Pixel32(a, x, y) != GraphicsTest::Pixel32(b, x, y);
        return differing;
    };

    std::vector<std::unique_ptr<CImageGraphics>> drawers;
    for (int i = 0; i < 3; ++i)
        drawers.push_back(drawer(load, C2DSize(10, 10)));
    drawers.push_back(drawer(otherLoad, C2DSize(10, 10)));
    std::vector<std::unique_ptr<CDIBBitmap>> shown(drawers.size());
    // The first drawer of each load scales the image: it reads the 20,000 pixels of the source.
    EXPECT_EQ(kCall + 200 * 100 * kRead + kCall + 10 * 10, draw(*drawers[0], shown[0]));
    // The first draw's weight is one call plus 20,000 source reads for scaling, then one call plus
    // the 100 pixels drawn from the copy. Drawers 1 and 2 reuse that load's copy and pay only the
    // second part.
    EXPECT_EQ(kCall + 10 * 10, draw(*drawers[1], shown[1]));
    EXPECT_EQ(kCall + 10 * 10, draw(*drawers[2], shown[2]));
    // The other load's drawer pays for the scaling again, so each load holds its own copy: two are
    // alive, and 400 bytes are charged to each load.
    EXPECT_EQ(kCall + 200 * 100 * kRead + kCall + 10 * 10, draw(*drawers[3], shown[3]));
    EXPECT_EQ(alive + 2, CStretchedImage::CountAlive());
    EXPECT_EQ(10u * 10u * 4u, load->GetUsed(CLoadAccount::eBitmapBytes));
    EXPECT_EQ(10u * 10u * 4u, otherLoad->GetUsed(CLoadAccount::eBitmapBytes));
    for (size_t i = 1; i < shown.size(); ++i)
        EXPECT_EQ(0, same(*shown[0], *shown[i])) << i;
    // With the translation of 2, the 10 x 10 copy covers 2 to 11, so (11, 11) is drawn and (12,
    // 12) is not.
    EXPECT_NE(0u, GraphicsTest::Pixel32(*shown[0], 11, 11));
    EXPECT_EQ(0u, GraphicsTest::Pixel32(*shown[0], 12, 12));

    // Another size is another copy; the old one stays while other drawers show it.
    drawers[0]->SetSize(C2DSize(20, 20));
    EXPECT_EQ(kCall + 200 * 100 * kRead + kCall + 20 * 20, draw(*drawers[0], shown[0]));
    // The 10 x 10 copy stays charged while drawers 1 and 2 still show it, giving 400 + 1600 bytes.
    EXPECT_EQ(10u * 10u * 4u + 20u * 20u * 4u, load->GetUsed(CLoadAccount::eBitmapBytes));
    EXPECT_EQ(alive + 3, CStretchedImage::CountAlive());
    drawers.clear();
    // Destroying every drawer frees every copy and returns the account's bytes and memory to zero.
    EXPECT_EQ(alive, CStretchedImage::CountAlive());
    EXPECT_EQ(0u, load->GetUsed(CLoadAccount::eBitmapBytes));
    EXPECT_EQ(0u, load->GetUsed(CLoadAccount::eMemory));
    EXPECT_FALSE(load->IsSpent());

    // A load without room for the copy draws the image scaled straight into the surface: the
    // same pixels, nothing kept, and the load is not refused for it.
    auto tight = std::make_shared<CLoadAccount>();
    // 399 bytes is one short of the 400 that a 10 x 10 copy needs.
    tight->SetLimit(CLoadAccount::eBitmapBytes, 10 * 10 * 4 - 1);
    auto straight = drawer(tight, C2DSize(10, 10));
    std::unique_ptr<CDIBBitmap> direct;
    // Only the call and the scaling reads are charged, with no second call for drawing from a
    // copy.
    EXPECT_EQ(kCall + 200 * 100 * kRead, draw(*straight, direct));
    EXPECT_EQ(alive, CStretchedImage::CountAlive());
    EXPECT_EQ(0, same(*shown[1], *direct));
    EXPECT_EQ(0u, tight->GetUsed(CLoadAccount::eBitmapBytes));
    EXPECT_FALSE(tight->IsSpent());

    // A frame that stops at the scaling leaves the copy for a later frame.
    auto later = drawer(load, C2DSize(10, 10));
    std::unique_ptr<CDIBBitmap> target(new CDIBBitmap(C2DSize(24, 24), 32));
    std::unique_ptr<IDrawSurface> surface(target->GetDrawSurface(0));
    {
        // The budget covers the scaling's reads but not the call weight on top of them, so the
        // frame stops and (5, 5) stays empty.
        CDrawFrame frame(200 * 100 * kRead);
        later->Draw(*surface, nullptr);
        EXPECT_TRUE(frame.IsStopped());
    }
    EXPECT_EQ(0u, GraphicsTest::Pixel32(*target, 5, 5));
    // Outside the bounded frame, the drawer scales the image and shows it.
    later->Draw(*surface, nullptr);
    EXPECT_NE(0u, GraphicsTest::Pixel32(*target, 5, 5));
}

TEST(ImageGraphics, SnapshotOfEachMode)
{
    // An 8 x 8 image: a red disc-ish blob with soft alpha on transparent.
    CDIBBitmap art(C2DSize(8, 8), 32);
    uint32_t* words = reinterpret_cast<uint32_t*>(art.GetData());
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
        {
            // d is four times the squared distance from the centre (3.5, 3.5). Below 30 is opaque,
            // below 60 has alpha 128, and the rest is clear; for example, (3, 3) gives 2 and (0,
            // 0) gives 98.
            const int d = (2 * x - 7) * (2 * x - 7) + (2 * y - 7) * (2 * y - 7);
            const uint32_t a = d < 30 ? 255 : (d < 60 ? 128 : 0);
            words[y * 8 + x] = a << 24 | (a * (40 + 25 * x) / 255) << 16 | (a * 30 / 255) << 8 | (a * 25 * y / 255);
        }
    std::unique_ptr<ISharedImage> image(art.CreateImage());
    CDIBBitmap target(C2DSize(72, 24), 32);
    std::unique_ptr<IDrawSurface> surface(target.GetDrawSurface(0));
    surface->SetBrushColor(CColor(230, 230, 210));
    surface->FillRectangle(C2DRectangle(0, 0, 72, 24));
    const int modes[] = {CImageGraphics::eNormal, CImageGraphics::eRepeat, CImageGraphics::eStretch};
    for (int i = 0; i < 3; ++i)
    {
        CImageGraphics drawer;
        drawer.SetAlphaImage(*image, nullptr, 255);
        drawer.SetDrawMode(modes[i]);
        drawer.SetSize(C2DSize(20, 20));
        surface->SaveState();
        // Each mode draws a 20 x 20 drawer in its own 24-pixel column, 2 pixels in from the
        // column's edge.
        surface->Translate(C2DPoint(2 + 24 * i, 2));
        drawer.Draw(*surface, nullptr);
        surface->RestoreState();
    }
    EXPECT_TRUE(GraphicsTest::MatchesSnapshot(target, "image-modes"));
}
