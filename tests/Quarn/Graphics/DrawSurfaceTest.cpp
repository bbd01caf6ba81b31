/*
 * Checks drawing surfaces over bitmap and window contexts. It covers which surface type is made
 * for each context, stroking on pixel centres, and how save, restore, translation and clipping
 * interact. It also checks image and bitmap copies in their orientation, opacity blending, and
 * text drawing and measuring under fonts, formats, alignment and rotation. Most tests draw into a
 * zeroed 32-bit bitmap and then read pixels back through the test helpers. A snapshot test
 * compares a whole composed bitmap with a stored reference.
 */
#include <gtest/gtest.h>

#include <memory>

#include "GraphicsTestUtilities.h"
#include "Quarn/Graphics/Bitmap.h"
#include "Quarn/Graphics/BitmapSurface.h"
#include "Quarn/Graphics/DrawSurface.h"
#include "Quarn/Graphics/Font.h"
#include "Quarn/Graphics/Image.h"
#include "Quarn/Graphics/NativeGraphics.h"

using namespace Quarn::Graphics;
using Quarn::Core::C2DPoint;
using Quarn::Core::C2DRectangle;
using Quarn::Core::C2DSize;
namespace Align = Quarn::Core::Align;

namespace {

// The escapement rotates the font; the tests use 90 to get text that runs sideways.
std::unique_ptr<CFont> MakeFont(int height, float escapement = 0)
{
    CFontDescription description;
    description.SetFaceName("DejaVu Sans");
    description.SetHeight(height);
    description.SetEscapement(escapement);
    return std::unique_ptr<CFont>(new CFont(description));
}

// Whether any pixel inside the rectangle is not 0, and whether any outside is.
std::pair<bool, bool> InkInAndOut(const IBitmap& bitmap, const C2DRectangle& box)
{
    // Scans every pixel of the bitmap; a pixel counts as ink when its 32-bit word is non-zero, and
    // is sorted by whether it lies inside the box.
    bool in = false, out = false;
    const C2DSize size = bitmap.GetSize();
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x)
            if (GraphicsTest::Pixel32(bitmap, x, y) != 0)
                (C2DPoint(x, y).IsInside(box) ? in : out) = true;
    return {in, out};
}

}  // namespace

TEST(DrawSurface, CreateDrawSurfacePicksTheKindOfContext)
{
    // A null context gives no surface. A window context gives a surface that is not a bitmap
    // surface and has no bitmap.
    EXPECT_EQ(nullptr, CreateDrawSurface(nullptr));
    std::unique_ptr<IDrawSurface> window(CreateDrawSurface(CGWindowContextCreate(4, 4)));
    ASSERT_NE(nullptr, window);
    EXPECT_EQ(nullptr, dynamic_cast<CBitmapSurface*>(window.get()));
    EXPECT_EQ(nullptr, window->GetBitmap());
    CGContextRef bitmapContext = CreateFlippedBitmapContext(C2DSize(4, 4), 32);
    // The pixel pointer is read while the context is still known to be live, because the surface
    // is given the context and the test frees the memory itself afterwards.
    void* pixels = GetBitmapContextData(bitmapContext);
    {
        std::unique_ptr<IDrawSurface> surface(CreateDrawSurface(bitmapContext));
        // A flipped 32-bit bitmap context is given the software surface for the 32-bit
        // blue-green-red layout.
        EXPECT_NE(nullptr, dynamic_cast<TDIBSurface<CDIB32BGRIterator>*>(surface.get()));
    }
    FreeBitmapPixels(pixels);
}

TEST(DrawSurface, NativeSurfaceOverABitmapStrokesPixelCentres)
{
    CDIBBitmap bitmap(C2DSize(6, 6), 32);
    CDrawSurface surface(CGContextRetain(bitmap.GetNativeContext()));
    surface.SetPenColor(CColor(255, 0, 0));
    // A line from x 1 to x 4 along row 2, drawn through the native path.
    surface.DrawLine(C2DPoint(1, 2), C2DPoint(4, 2));
    // Centre to centre: the end pixels are half covered.
    for (int x = 2; x < 4; ++x)
        EXPECT_EQ(0xFFFF0000u, GraphicsTest::Pixel32(bitmap, x, 2)) << x;
    // The alpha of each end pixel is close to half, and the rows above and below stay empty, so
    // the one-pixel line runs between pixel centres.
    EXPECT_NEAR(0x80, int(GraphicsTest::Pixel32(bitmap, 1, 2) >> 24), 1);
    EXPECT_NEAR(0x80, int(GraphicsTest::Pixel32(bitmap, 4, 2) >> 24), 1);
    EXPECT_EQ(0u, GraphicsTest::Pixel32(bitmap, 1, 1));
    EXPECT_EQ(0u, GraphicsTest::Pixel32(bitmap, 1, 3));
    // The view of the pixels belongs to the surface and follows its context.
    IBitmap* view = surface.GetBitmap();
    ASSERT_NE(nullptr, view);
    // The surface's bitmap view reads the same pixel memory as the bitmap, and asking again
    // returns the same view object.
    EXPECT_EQ(bitmap.GetData(), view->GetData());
    EXPECT_EQ(view, surface.GetBitmap());
    // Origins: the plain surface answers the negated native translation.
    surface.Translate(C2DPoint(2, 1));
    // The expected y comes from the bitmap's height of 6 and the translation of 1, so the origin
    // is (-2, -5).
    EXPECT_EQ(C2DPoint(-2, -(6 - 1)), surface.GetOrigin());
}

TEST(DrawSurface, FillClipAndState)
{
    CDIBBitmap bitmap(C2DSize(6, 6), 32);
    std::unique_ptr<IDrawSurface> surface(bitmap.GetDrawSurface(0));
    EXPECT_EQ(C2DRectangle(0, 0, 6, 6), surface->GetClipRectangle());
    surface->SaveState();
    surface->Translate(C2DPoint(1, 1));
    surface->ClipToRectangle(C2DRectangle(0, 0, 2, 10));
    // After the translation the clip is (1, 1, 2, 10) in bitmap terms. Cut to the 6 x 6 bitmap it
    // becomes (1, 1, 2, 5), which reads as (0, 0, 2, 5) in the translated coordinates.
    EXPECT_EQ(C2DRectangle(0, 0, 2, 5), surface->GetClipRectangle());
    surface->SetBrushColor(CColor(0, 0, 255));
    // A 4 x 4 fill at the translated origin covers bitmap x 1 to 4 and y 1 to 4, and the clip cuts
    // it down to x 1 and 2.
    surface->FillRectangle(C2DRectangle(0, 0, 4, 4));
    surface->RestoreState();
    EXPECT_EQ(C2DPoint(0, 0), surface->GetOrigin());
    EXPECT_EQ(C2DRectangle(0, 0, 6, 6), surface->GetClipRectangle());
    EXPECT_EQ(std::make_pair(true, false), InkInAndOut(bitmap, C2DRectangle(1, 1, 2, 4)));
    EXPECT_EQ(0xFF0000FFu, GraphicsTest::Pixel32(bitmap, 2, 4));
    // The brush lives in the native state: restored with it.
    surface->FillRectangle(C2DRectangle(5, 5, 1, 1));
    // Once the state is restored the brush is the default opaque black again.
    EXPECT_EQ(0xFF000000u, GraphicsTest::Pixel32(bitmap, 5, 5));
}

TEST(DrawSurface, ImagesAndBitmapsKeepTheirOrientation)
{
    // A 2 x 3 source whose pixels differ by row and column.
    CDIBBitmap source(C2DSize(2, 3), 32);
    uint32_t* words = reinterpret_cast<uint32_t*>(source.GetData());
    // The pixels hold greys that grow with index i = row * 2 + column, so each pixel shows where
    // it came from.
    for (int i = 0; i < 6; ++i)
        words[i] = 0xFF000000u | uint32_t(i + 1) * 0x101010u;
    std::unique_ptr<ISharedImage> image(source.CreateImage());

    CDIBBitmap target(C2DSize(8, 8), 32);
    std::unique_ptr<IDrawSurface> surface(target.GetDrawSurface(0));
    surface->DrawImage(*image, C2DPoint(0, 0), C2DPoint(1, 1), C2DSize(2, 3));
    // Source point (1, 1) with size 1 x 2 reads indices 3 and 5, which land at (5, 5) and (5, 6).
    surface->DrawImage(*image, C2DPoint(1, 1), C2DPoint(5, 5), C2DSize(1, 2));
    // Source row 2, indices 4 and 5, is copied to (4, 0) and (5, 0).
    surface->DrawBitmap(source, C2DPoint(0, 2), C2DPoint(4, 0), C2DSize(2, 1));
    // A part reaching beyond the image copies what there is, unscaled.
    surface->DrawImage(*image, C2DPoint(1, 2), C2DPoint(6, 0), C2DSize(5, 5));
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(words[i], GraphicsTest::Pixel32(target, 1 + i % 2, 1 + i / 2)) << i;
    EXPECT_EQ(words[3], GraphicsTest::Pixel32(target, 5, 5));
    EXPECT_EQ(words[5], GraphicsTest::Pixel32(target, 5, 6));
    EXPECT_EQ(words[4], GraphicsTest::Pixel32(target, 4, 0));
    EXPECT_EQ(words[5], GraphicsTest::Pixel32(target, 5, 0));
    EXPECT_EQ(words[5], GraphicsTest::Pixel32(target, 6, 0));
    EXPECT_EQ(0u, GraphicsTest::Pixel32(target, 7, 0));
    EXPECT_EQ(0u, GraphicsTest::Pixel32(target, 6, 1));

    // Stretched: each source pixel becomes a 2 x 2 block whose inner pixel keeps its value.
    CDIBBitmap big(C2DSize(4, 6), 32);
    std::unique_ptr<IDrawSurface> bigSurface(big.GetDrawSurface(0));
    // Doubling 2 x 3 to 4 x 6 keeps the corner values: index 0 lands at (0, 0) and index 5 at (3,
    // 5).
    bigSurface->DrawImage(*image, C2DRectangle(0, 0, 2, 3), C2DRectangle(0, 0, 4, 6));
    EXPECT_EQ(words[0], GraphicsTest::Pixel32(big, 0, 0));
    EXPECT_EQ(words[5], GraphicsTest::Pixel32(big, 3, 5));
}

TEST(DrawSurface, OpacityBlendsOverWhatIsThere)
{
    CDIBBitmap source(C2DSize(1, 1), 32);
    reinterpret_cast<uint32_t*>(source.GetData())[0] = 0xFFFFFFFFu;
    CDIBBitmap target(C2DSize(1, 1), 32);
    std::unique_ptr<IDrawSurface> surface(target.GetDrawSurface(0));
    // White at opacity 128 over a transparent pixel leaves both the alpha and the low byte near
    // 128.
    surface->DrawBitmap(source, C2DPoint(0, 0), C2DPoint(0, 0), C2DSize(1, 1), 128);
    const uint32_t w = GraphicsTest::Pixel32(target, 0, 0);
    EXPECT_NEAR(128, int(w >> 24), 1);
    EXPECT_NEAR(128, int(w & 0xFF), 1);
    // Grey bitmaps take colour as their level.
    CDIBBitmap grey(C2DSize(1, 1), 1);
    std::unique_ptr<IDrawSurface> greySurface(grey.GetDrawSurface(0));
    // A white source drawn into a grey bitmap gives level 255.
    greySurface->DrawBitmap(source, C2DPoint(0, 0), C2DPoint(0, 0), C2DSize(1, 1));
    EXPECT_EQ(255, GraphicsTest::Pixel8(grey, 0, 0));
}

TEST(DrawSurface, TextNeedsSingleLineAndAFont)
{
    CDIBBitmap bitmap(C2DSize(40, 20), 32);
    std::unique_ptr<IDrawSurface> surface(bitmap.GetDrawSurface(0));
    surface->SetPenColor(CColor(255, 255, 255));
    // Without a font nothing is drawn and text measures zero.
    surface->DrawText("no font", C2DPoint(0, 0));
    EXPECT_EQ(C2DSize(0, 0), surface->GetTextExtent("no font"));
    std::unique_ptr<CFont> font = MakeFont(14);
    surface->SetFont(*font);
    font.reset();  // the surface keeps its own copy
    // A format without the single-line flag is neither drawn nor measured.
    const CTextFormat multiLine(0);
    surface->DrawText("Hi", C2DRectangle(0, 0, 40, 20), multiLine);
    EXPECT_EQ(C2DSize(0, 0), surface->GetTextExtent("Hi", multiLine, 100));
    EXPECT_EQ(std::make_pair(false, false), InkInAndOut(bitmap, C2DRectangle(0, 0, 40, 20)));
    // Null text and a malformed byte sequence are both refused: nothing is drawn and the extent is
    // zero.
    surface->DrawText(nullptr, C2DPoint(0, 0));
    surface->DrawText("\xC3\x28 bad", C2DPoint(0, 0));
    EXPECT_EQ(C2DSize(0, 0), surface->GetTextExtent("\xC3\x28 bad"));
    surface->DrawText("Hi", C2DPoint(0, 0));
    // All the ink of "Hi" drawn at the origin lies inside its measured extent.
    EXPECT_EQ(std::make_pair(true, false), InkInAndOut(bitmap, C2DRectangle(C2DPoint(0, 0), surface->GetTextExtent("Hi"))));
}

TEST(DrawSurface, TextExtentOfRotatedTextSwapsAtNinetyDegrees)
{
    std::unique_ptr<CFont> plain = MakeFont(16), turned = MakeFont(16, 90);
    const CTextFormat format;
    const C2DSize straight = GetTextExtent("Frequency", format, 0, plain.get(), nullptr);
    EXPECT_GT(straight.width, straight.height);
    EXPECT_GT(straight.height, 10);
    // With the font turned by 90 the extent is the plain text's extent with width and height
    // swapped.
    EXPECT_EQ(C2DSize(straight.height, straight.width), GetTextExtent("Frequency", format, 0, turned.get(), nullptr));
    // On a caller's surface the font stays selected.
    CDIBBitmap bitmap(C2DSize(2, 2), 32);
    std::unique_ptr<IDrawSurface> surface(bitmap.GetDrawSurface(0));
    // Measuring on a surface selects the font there, so the surface's own measure agrees
    // afterwards.
    EXPECT_EQ(straight, GetTextExtent("Frequency", format, 0, plain.get(), surface.get()));
    EXPECT_EQ(straight, surface->GetTextExtent("Frequency"));
    // Without a font and without a surface a text measures as on a new surface, whatever font an
    // earlier measure on this thread used.
    EXPECT_EQ(C2DSize(0, 0), GetTextExtent("Frequency", format, 0, nullptr, nullptr));
}

TEST(DrawSurface, AlignedTextStaysInItsCorner)
{
    std::unique_ptr<CFont> font = MakeFont(12);
    struct
    {
        Align::EVAlign v;
        Align::EHAlign h;
        C2DRectangle quarter;
    } cases[] = {
        {Align::eTop, Align::eLeft, {0, 0, 40, 20}},
        {Align::eBottom, Align::eRight, {40, 20, 40, 20}},
        {Align::eVCenter, Align::eHCenter, {20, 10, 40, 20}},
    };
    for (const auto& c : cases)
    {
        CDIBBitmap bitmap(C2DSize(80, 40), 32);
        std::unique_ptr<IDrawSurface> surface(bitmap.GetDrawSurface(0));
        surface->SetFont(*font);
        surface->SetPenColor(CColor(255, 255, 255));
        // Each case's expected 40 x 20 box is the quarter of the 80 x 40 area that its alignment
        // names; the centred case is the box in the middle.
        surface->DrawText("ab", C2DRectangle(0, 0, 80, 40), CTextFormat(CTextFormat::eSingleLine, c.v, c.h));
        EXPECT_EQ(std::make_pair(true, false), InkInAndOut(bitmap, c.quarter)) << c.v << " " << c.h;
    }
}

TEST(DrawSurface, SnapshotOfPlainAndRotatedText)
{
    CDIBBitmap bitmap(C2DSize(120, 80), 32);
    std::unique_ptr<IDrawSurface> surface(bitmap.GetDrawSurface(0));
    surface->SetBrushColor(CColor(240, 240, 232));
    surface->FillRectangle(C2DRectangle(0, 0, 120, 80));
    std::unique_ptr<CFont> font = MakeFont(14);
    surface->SetFont(*font);
    surface->SetPenColor(CColor(20, 40, 120));
    surface->DrawText("Gain 3.5 dB", C2DPoint(4, 2));
    // An opaque background fills behind the next text with the brush colour.
    surface->SetTransparentBackground(false);
    surface->SetBrushColor(CColor(255, 220, 200));
    font->SetUnderline(true);
    // The surface keeps its own copy of the font, so the underline takes effect only once the font
    // is selected again.
    surface->SetFont(*font);
    surface->DrawText("Q 0.71", C2DRectangle(4, 22, 70, 20), CTextFormat(CTextFormat::eSingleLine, Align::eVCenter, Align::eRight));
    surface->SetTransparentBackground(true);
    std::unique_ptr<CFont> turned = MakeFont(12, 90);
    surface->SetFont(*turned);
    surface->SetPenColor(CColor(160, 20, 20));
    surface->DrawText("Level", C2DRectangle(90, 4, 24, 72), CTextFormat());
    // The whole composed bitmap is compared with the stored snapshot named "text".
    EXPECT_TRUE(GraphicsTest::MatchesSnapshot(bitmap, "text"));
}

TEST(Fonts, NativeFontsFollowTheDescription)
{
    std::unique_ptr<CFont> font = MakeFont(16);
    CTFontRef native = font->GetNativeFont();
    ASSERT_NE(nullptr, native);
    // A height of 16 gives a native font size of 12, three quarters of it.
    EXPECT_DOUBLE_EQ(12.0, CTFontGetSize(native));
    EXPECT_STREQ("DejaVu Sans", CTFontGetFamilyName(native));
    font->SetWeight(700);
    // A weight of 700 gives the native font the bold trait.
    EXPECT_NE(0u, CTFontGetSymbolicTraits(font->GetNativeFont()) & kCTFontBoldTrait);
    // Unknown faces get the machine's substitute; bad names get nothing.
    font->SetFaceName("No Such Face 12345");
    EXPECT_NE(nullptr, font->GetNativeFont());
    font->SetFaceName("\xFF\xFE");
    // An unknown face name still yields a native font, but an unreadable byte name yields none.
    EXPECT_EQ(nullptr, font->GetNativeFont());
}
