/*
 * Checks draw surfaces over CDIBBitmap: which surface type each bit depth gets, how a surface
 * holds the bitmap's CGContext reference when allocation fails, and how software drawing clips
 * whole-pixel and anti-aliased lines, points, polylines and rectangles to the bitmap, the
 * translation and the clip box. CCanvas pairs a bitmap with the surface it hands out. Written
 * collects every non-zero pixel, so expected pixel sets are compared with plain std::set equality.
 * The tests rely on a new bitmap reading zero everywhere, which makes Written exactly what was
 * drawn.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <utility>

#include "GraphicsTestUtilities.h"
#include "Quarn/Audio/DSP/AllocationCounter.h"
#include "Quarn/Graphics/Bitmap.h"
#include "Quarn/Graphics/BitmapSurface.h"
#include "Quarn/Graphics/NativeGraphics.h"

using namespace Quarn::Graphics;
using Quarn::Core::C2DFloatPoint;
using Quarn::Core::C2DPoint;
using Quarn::Core::C2DRectangle;
using Quarn::Core::C2DSize;

namespace {

struct CCanvas
{
    // The surface from GetDrawSurface(0) is owned by the unique_ptr. Because bitmap is declared
    // before surface, the bitmap is built first and outlives the surface.
    CCanvas(int width, int height, int depth = 32)
        : bitmap(C2DSize(width, height), depth), surface(bitmap.GetDrawSurface(0))
    {}

    // Pixels that are not 0.
    std::set<std::pair<int, int>> Written() const
    {
        std::set<std::pair<int, int>> written;
        const C2DSize size = bitmap.GetSize();
        for (int y = 0; y < size.height; ++y)
            for (int x = 0; x < size.width; ++x)
                if ((bitmap.GetBitsPerPixel() == 32 ? GraphicsTest::Pixel32(bitmap, x, y)
                                                    : GraphicsTest::Pixel8(bitmap, x, y)) != 0)
                    written.insert({x, y});
        return written;
    }

    CDIBBitmap bitmap;
    std::unique_ptr<IDrawSurface> surface;
};

typedef std::set<std::pair<int, int>> Pixels;

// Both ends are included: Row(1, 0, 3) gives four pixels.
Pixels Row(int y, int from, int to)
{
    Pixels pixels;
    for (int x = from; x <= to; ++x)
        pixels.insert({x, y});
    return pixels;
}

}  // namespace

TEST(BitmapSurface, SurfacesFollowTheContextLayout)
{
    struct
    {
        int depth;
        bool software;
    } cases[] = {{1, true}, {8, true}, {16, true}, {24, true}, {32, true}};
    for (const auto& c : cases)
    {
        CDIBBitmap bitmap(C2DSize(2, 2), c.depth);
        std::unique_ptr<IDrawSurface> surface(bitmap.GetDrawSurface(0));
        ASSERT_NE(nullptr, surface);
        // At every depth the surface draws through the bitmap's own context and over the same
        // pixel data.
        EXPECT_EQ(bitmap.GetNativeContext(), surface->GetNativeContext());
        EXPECT_EQ(bitmap.GetData(), surface->GetBitmap()->GetData());
    }
    // A 24-bit bitmap gets the 32-bit BGR iterator surface, a 1-bit one the 8-bit mono surface,
    // and a null context gets no surface at all.
    EXPECT_NE(nullptr, dynamic_cast<TDIBSurface<CDIB32BGRIterator>*>(CCanvas(2, 2, 24).surface.get()));
    EXPECT_NE(nullptr, dynamic_cast<TDIBSurface<CDIB8MonoIterator>*>(CCanvas(2, 2, 1).surface.get()));
    EXPECT_EQ(nullptr, CreateSurfaceForContext(nullptr));
}

// A surface that cannot be made for want of memory gives back the reference to the context it
// was to take, whatever its kind: the bitmap's context is then held by the bitmap alone.
TEST(BitmapSurface, ASurfaceThatCannotBeMadeGivesItsContextBack)
{
    for (int depth : {1, 8, 16, 24, 32})
    {
        CDIBBitmap bitmap(C2DSize(2, 2), depth);
        CGContextRef context = bitmap.GetNativeContext();
        // The retain count before any surface exists, which every attempt must restore.
        const long held = CGObjectGetRetainCount(context);
        // For each nth the helper passes, the surface made, or not made, inside failing is
        // destroyed, after which the context's retain count must be back at held.
        EXPECT_TRUE(Quarn::Testing::FailEachAllocationInTurn([&](std::size_t nth, auto failing) {
            std::unique_ptr<IDrawSurface> surface;
            failing([&] { surface.reset(bitmap.GetDrawSurface(0)); });
            surface.reset();
            EXPECT_EQ(held, CGObjectGetRetainCount(context)) << depth << " " << nth;
        }));
        // A reference handed over to a new surface for the context.
        EXPECT_TRUE(Quarn::Testing::FailEachAllocationInTurn([&](std::size_t nth, auto failing) {
            std::unique_ptr<IDrawSurface> surface;
            // CreateDrawSurface takes over a reference, so one is added first; whether or not the
            // surface is made, that reference must end up released.
            CGContextRetain(context);
            failing([&] { surface.reset(CreateDrawSurface(context)); });
            surface.reset();
            EXPECT_EQ(held, CGObjectGetRetainCount(context)) << depth << " " << nth;
        }));
    }
}

TEST(BitmapSurface, WholePixelLinesAreClippedToTheBox)
{
    // Lines on a 4 by 4 canvas include both end points, run either way and are clipped to 0..3. A
    // shallow slope steps at its midpoint, and ends near the int limits must still give row 1,
    // from 0 to 3.
    struct
    {
        C2DPoint from, to;
        Pixels expected;
    } cases[] = {
        {{0, 0}, {3, 3}, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        {{-5, 1}, {10, 1}, Row(1, 0, 3)},
        {{-9, 0}, {-1, 3}, {}},
        {{2, 2}, {2, 2}, {{2, 2}}},
        {{3, 0}, {0, 3}, {{3, 0}, {2, 1}, {1, 2}, {0, 3}}},
        {{1, -100}, {1, 100}, {{1, 0}, {1, 1}, {1, 2}, {1, 3}}},
        {{0, 0}, {3, 1}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
        {{-2000000000, 1}, {2000000000, 1}, Row(1, 0, 3)},
    };
    for (const auto& c : cases)
    {
        CCanvas canvas(4, 4);
        canvas.surface->SetPenColor(CColor(255, 0, 0));
        canvas.surface->DrawLine(c.from, c.to);
        EXPECT_EQ(c.expected, canvas.Written()) << c.from.x << "," << c.from.y << " " << c.to.x << "," << c.to.y;
        for (const auto& p : c.expected)
            EXPECT_EQ(0xFFFF0000u, GraphicsTest::Pixel32(canvas.bitmap, p.first, p.second));
    }
}

TEST(BitmapSurface, TranslationAndClipMoveTheSoftwareDrawing)
{
    CCanvas canvas(8, 8);
    canvas.surface->SetPenColor(CColor(255, 255, 255));
    // After Translate the clip rectangle is given in translated coordinates: x 0..2 and y 0..1
    // cover pixels 2..4 and 3..4.
    canvas.surface->Translate(C2DPoint(2, 3));
    EXPECT_EQ(C2DPoint(2, 3), canvas.surface->GetOrigin());
    canvas.surface->ClipToRectangle(C2DRectangle(0, 0, 3, 2));
    EXPECT_EQ(C2DRectangle(0, 0, 3, 2), canvas.surface->GetClipRectangle());
    // The line from -1 to 10 on y 0 is cut to x 0..2 and lands on row 3 at pixels 2..4.
    canvas.surface->DrawLine(C2DPoint(-1, 0), C2DPoint(10, 0));
    canvas.surface->DrawPoint(C2DPoint(3, 1));  // x = clip width: outside
    // Lands at 4, 4 after the translation.
    canvas.surface->DrawPoint(C2DPoint(2, 1));
    Pixels expected = Row(3, 2, 4);
    expected.insert({4, 4});
    EXPECT_EQ(expected, canvas.Written());
}

TEST(BitmapSurface, PolylinesPointsAndRectangles)
{
    CCanvas canvas(6, 6);
    canvas.surface->SetPenColor(CColor(1, 1, 1));
    const C2DPoint one[] = {{1, 1}};
    // A one-point polyline, zero points and a zero-width rectangle each draw nothing.
    canvas.surface->DrawPolyline(one, 1);
    canvas.surface->DrawPoints(one, 0);
    canvas.surface->DrawRectangle(C2DRectangle(0, 0, 0, 5));
    EXPECT_TRUE(canvas.Written().empty());
    canvas.surface->DrawRectangle(C2DRectangle(4, 4, 1, 1));
    EXPECT_EQ(Pixels({{4, 4}}), canvas.Written());
    const C2DPoint path[] = {{0, 0}, {2, 0}, {2, 2}};
    // The polyline covers both ends and writes the corner 2, 0 only once.
    canvas.surface->DrawPolyline(path, 3);
    EXPECT_EQ(Pixels({{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {4, 4}}), canvas.Written());
    CCanvas box(5, 5);
    box.surface->SetPenColor(CColor(1, 1, 1));
    // Width and height count pixels, so a 3 by 3 rectangle outlines pixels 1..3 and leaves 2, 2
    // empty.
    box.surface->DrawRectangle(C2DRectangle(1, 1, 3, 3));
    EXPECT_EQ(Pixels({{1, 1}, {2, 1}, {3, 1}, {1, 2}, {3, 2}, {1, 3}, {2, 3}, {3, 3}}), box.Written());
}

TEST(BitmapSurface, GreyPenIsTheWeightedLevel)
{
    CCanvas canvas(4, 1, 8);
    // The colour 10, 20, 30 on an 8-bit canvas writes 20 to both end pixels of the line and leaves
    // pixel 2 untouched.
    canvas.surface->SetPenColor(CColor(10, 20, 30));
    canvas.surface->DrawLine(C2DPoint(0, 0), C2DPoint(1, 0));
    EXPECT_EQ(20, GraphicsTest::Pixel8(canvas.bitmap, 0, 0));
    EXPECT_EQ(20, GraphicsTest::Pixel8(canvas.bitmap, 1, 0));
    EXPECT_EQ(0, GraphicsTest::Pixel8(canvas.bitmap, 2, 0));
}

TEST(BitmapSurface, PenFollowsTheStateStack)
{
    CCanvas canvas(3, 1);
    canvas.surface->SetPenColor(CColor(0, 0, 255));
    canvas.surface->SaveState();
    canvas.surface->SetPenColor(CColor(0, 255, 0));
    canvas.surface->RestoreState();
    // After the first restore the pen is blue again, and it reads back as 0xFF0000FF.
    canvas.surface->RestoreState();  // unbalanced: keeps the pen
    canvas.surface->DrawPoint(C2DPoint(0, 0));
    EXPECT_EQ(0xFF0000FFu, GraphicsTest::Pixel32(canvas.bitmap, 0, 0));
}

TEST(BitmapSurface, AntiAliasedLinesAndPoints)
{
    {
        CCanvas canvas(6, 5);
        canvas.surface->SetPenColor(CColor(255, 255, 255));
        // Only pixels 1 to 4 must be full white, while the ends may be partly covered; nothing may
        // spread off row 2.
        canvas.surface->DrawLine(C2DFloatPoint(0, 2), C2DFloatPoint(5, 2));
        for (int x = 1; x <= 4; ++x)
            EXPECT_EQ(0xFFFFFFFFu, GraphicsTest::Pixel32(canvas.bitmap, x, 2)) << x;
        for (const auto& p : canvas.Written())
            EXPECT_EQ(2, p.second);
    }
    {
        CCanvas canvas(4, 4, 8);
        canvas.surface->SetPenColor(CColor(255, 255, 255));
        // The point sits on the corner shared by four pixels, so all four get the same weight.
        canvas.surface->DrawPoint(C2DFloatPoint(1.5f, 1.5f));
        // Weight 63 blended over black: 255 * 63 >> 8.
        EXPECT_EQ(Pixels({{1, 1}, {2, 1}, {1, 2}, {2, 2}}), canvas.Written());
        // 255 * 63 = 16065, shifted right by 8, gives 62.
        for (const auto& p : canvas.Written())
            EXPECT_EQ(62, GraphicsTest::Pixel8(canvas.bitmap, p.first, p.second));
    }
    {
        // A diagonal shares its coverage between neighbouring pixels, never beyond the pen.
        CCanvas canvas(8, 8);
        canvas.surface->SetPenColor(CColor(200, 100, 50));
        canvas.surface->DrawLine(C2DFloatPoint(0.5f, 1.25f), C2DFloatPoint(6.5f, 4.75f));
        EXPECT_FALSE(canvas.Written().empty());
        for (const auto& p : canvas.Written())
        {
            const uint32_t w = GraphicsTest::Pixel32(canvas.bitmap, p.first, p.second);
            // The top byte must stay 0xFF, and the red byte must never exceed the pen's 200.
            EXPECT_EQ(0xFFu, w >> 24);
            EXPECT_LE((w >> 16) & 0xFF, 200u);
        }
    }
}

TEST(BitmapSurface, UnusableCoordinatesDrawNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    CCanvas canvas(4, 4);
    canvas.surface->SetPenColor(CColor(255, 255, 255));
    // NaN, infinite and far-out coordinates and a line wholly off the canvas must each write
    // nothing.
    canvas.surface->DrawLine(C2DFloatPoint(nan, 1), C2DFloatPoint(3, 1));
    canvas.surface->DrawLine(C2DFloatPoint(0, inf), C2DFloatPoint(3, 1));
    canvas.surface->DrawPoint(C2DFloatPoint(nan, nan));
    canvas.surface->DrawPoint(C2DFloatPoint(-1e30f, 1e30f));
    canvas.surface->DrawLine(C2DFloatPoint(-10, -10), C2DFloatPoint(-1, -20));
    EXPECT_TRUE(canvas.Written().empty());
    // This line spans ±1e9 but runs across row 1.5, so part of it must still be drawn.
    canvas.surface->DrawLine(C2DFloatPoint(-1e9f, 1.5f), C2DFloatPoint(1e9f, 1.5f));
    EXPECT_FALSE(canvas.Written().empty());
}

TEST(BitmapSurface, DetachedSurfaceStopsWriting)
{
    CCanvas canvas(4, 4);
    IAdaptedDrawSurface* adapted = dynamic_cast<IAdaptedDrawSurface*>(canvas.surface.get());
    ASSERT_NE(nullptr, adapted);
    // DetachNativeContext hands the context to the caller, who releases it below; after that,
    // drawing must leave the bitmap unwritten.
    CGContextRef context = adapted->DetachNativeContext();
    canvas.surface->SetPenColor(CColor(255, 255, 255));
    canvas.surface->DrawLine(C2DPoint(0, 0), C2DPoint(3, 3));
    canvas.surface->DrawPoint(C2DFloatPoint(1, 1));
    EXPECT_TRUE(canvas.Written().empty());
    CGContextRelease(context);
}

TEST(BitmapSurface, SnapshotOfAntiAliasedAndWholePixelLines)
{
    CCanvas canvas(48, 48);
    canvas.surface->SetBrushColor(CColor(20, 24, 32));
    // The background is filled first, so this snapshot test uses no Written.
    canvas.surface->FillRectangle(C2DRectangle(0, 0, 48, 48));
    canvas.surface->SetPenColor(CColor(255, 200, 80));
    for (int i = 0; i < 8; ++i)
    {
        // Eight rays of length 40 from 4, 4, i * pi / 16 for i up to 7, fanning across one
        // quadrant.
        const float a = float(i) * 0.19634954f;  // pi / 16
        canvas.surface->DrawLine(C2DFloatPoint(4, 4), C2DFloatPoint(4 + 40 * std::cos(a), 4 + 40 * std::sin(a)));
    }
    canvas.surface->SetPenColor(CColor(80, 200, 255));
    // A whole-pixel rectangle over pixels 24..43 and its anti-diagonal, in a second colour over
    // the rays.
    canvas.surface->DrawRectangle(C2DRectangle(24, 24, 20, 20));
    canvas.surface->DrawLine(C2DPoint(24, 43), C2DPoint(43, 24));
    EXPECT_TRUE(GraphicsTest::MatchesSnapshot(canvas.bitmap, "lines"));
}
