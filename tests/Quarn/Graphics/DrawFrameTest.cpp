#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GraphicsTestUtilities.h"
#include "Platform/CoreFoundation/ThreadClock.h"
#include "Platform/CoreGraphics/CoreText.h"
#include "Platform/CoreGraphics/PixelMemory.h"
#include "Quarn/Core/ThreadClock.h"
#include "Quarn/Graphics/Bitmap.h"
#include "Quarn/Graphics/DrawFrame.h"
#include "Quarn/Graphics/DrawSurface.h"
#include "Quarn/Graphics/Font.h"
#include "Quarn/Graphics/Image.h"

using namespace Quarn::Graphics;
using Quarn::Core::C2DFloatPoint;
using Quarn::Core::C2DPoint;
using Quarn::Core::C2DRectangle;
using Quarn::Core::C2DSize;

namespace {

const uint64_t kCall = CDrawFrame::kCallWeight;
const uint64_t kPoint = CDrawFrame::kPointWeight;
const uint64_t kLine = CDrawFrame::kLinePixelWeight;
const uint64_t kRead = CDrawFrame::kScaledPixelWeight;

std::unique_ptr<CFont> MakeFont()
{
    CFontDescription description;
    description.SetFaceName("DejaVu Sans");
    description.SetHeight(12);
    return std::unique_ptr<CFont>(new CFont(description));
}

// What each kind of call weighs, on the software surface and on a window's, inside a clip of
// 8 x 8 at (2, 2) moved by a translation.
struct SWeighCase
{
    const char* what;
    std::function<void(IDrawSurface&, const IImage&)> draw;
    uint64_t weight;
};

}  // namespace

TEST(DrawFrame, EachCallWeighsThePixelsItTouchesAfterClippingAndTextItsGlyphs)
{
    CDIBBitmap source(C2DSize(30, 30), 32);
    std::unique_ptr<ISharedImage> image(source.CreateImage());
    std::unique_ptr<CFont> font = MakeFont();
    const SWeighCase cases[] = {
        {"fill over the clip", [](IDrawSurface& s, const IImage&) { s.FillRectangle(C2DRectangle(-50, -50, 200, 200)); },
         kCall + 64},
        {"fill half out", [](IDrawSurface& s, const IImage&) { s.FillRectangle(C2DRectangle(-4, 0, 8, 3)); }, kCall + 4 * 3},
        {"fill outside", [](IDrawSurface& s, const IImage&) { s.FillRectangle(C2DRectangle(20, 20, 5, 5)); }, kCall},
        {"image unscaled", [](IDrawSurface& s, const IImage& i) { s.DrawImage(i, C2DPoint(0, 0), C2DPoint(0, 0), C2DSize(30, 30)); },
         kCall + 64},
        {"image shrunk, by the source it reads", [](IDrawSurface& s, const IImage& i) { s.DrawImage(i, C2DRectangle(0, 0, 30, 30), C2DRectangle(4, 4, 2, 2)); },
         kCall + 900 * kRead},
        {"image part shrunk", [](IDrawSurface& s, const IImage& i) { s.DrawImage(i, C2DRectangle(20, 20, 20, 20), C2DRectangle(4, 4, 2, 2)); },
         kCall + 100 * kRead},
        {"image grown, by the pixels it fills", [](IDrawSurface& s, const IImage& i) { s.DrawImage(i, C2DRectangle(0, 0, 2, 2), C2DRectangle(0, 0, 30, 30)); },
         kCall + 64},
        {"image shrunk out of the clip", [](IDrawSurface& s, const IImage& i) { s.DrawImage(i, C2DRectangle(0, 0, 30, 30), C2DRectangle(20, 20, 2, 2)); },
         kCall},
        {"image layer shrunk", [](IDrawSurface& s, const IImage& i) { s.DrawImageLayer(i, C2DRectangle(4, 4, 3, 3)); },
         kCall + 900 * kRead},
        {"image with opacity", [](IDrawSurface& s, const IImage& i) { s.DrawImage(i, C2DPoint(0, 0), C2DPoint(6, 6), C2DSize(9, 9), 128); },
         kCall + 4},
        {"text by its glyphs", [](IDrawSurface& s, const IImage&) { s.DrawText("h\xC3\xA9llo", C2DPoint(0, 0)); },
         kCall + 5 * CDrawFrame::kGlyphWeight},
        {"text measured", [](IDrawSurface& s, const IImage&) { s.GetTextExtent("abc"); }, kCall + 3 * CDrawFrame::kGlyphWeight},
    };
    for (bool window : {false, true})
    {
        for (const SWeighCase& c : cases)
        {
            SCOPED_TRACE(std::string(c.what) + (window ? " on a window" : " on a bitmap"));
            CDIBBitmap target(C2DSize(16, 16), 32);
            std::unique_ptr<IDrawSurface> surface(window ? CreateDrawSurface(CGWindowContextCreate(16, 16))
                                                         : target.GetDrawSurface(0));
            ASSERT_NE(nullptr, surface);
            surface->SetFont(*font);
            surface->Translate(C2DPoint(1, 1));
            surface->ClipToRectangle(C2DRectangle(1, 1, 8, 8));
            surface->Translate(C2DPoint(1, 1));
            CDrawFrame frame(1 << 20);
            c.draw(*surface, *image);
            EXPECT_EQ(c.weight, frame.GetSpent());
        }
    }

    // Software lines weigh what is left of them after clipping, a line pixel per step of their
    // major axis; a line wholly outside weighs the call and the point alone.
    CDIBBitmap target(C2DSize(16, 16), 32);
    std::unique_ptr<IDrawSurface> surface(target.GetDrawSurface(0));
    surface->ClipToRectangle(C2DRectangle(2, 2, 8, 8));
    {
        CDrawFrame frame(1 << 20);
        surface->DrawLine(C2DPoint(-100, 3), C2DPoint(100, 3));
        EXPECT_EQ(kCall + kPoint + 8 * kLine, frame.GetSpent());
    }
    {
        CDrawFrame frame(1 << 20);
        const C2DPoint points[] = {C2DPoint(0, 0), C2DPoint(0, 0), C2DPoint(20, 20), C2DPoint(20, 0)};
        surface->DrawPolyline(points, 4);
        EXPECT_EQ(kCall + kPoint + kPoint + 8 * kLine + kPoint, frame.GetSpent());
    }
    {
        CDrawFrame frame(1 << 20);
        surface->DrawLine(C2DFloatPoint(3.0f, 4.0f), C2DFloatPoint(6.0f, 4.0f));
        EXPECT_EQ(kCall + kPoint + 2 * 4 * kLine, frame.GetSpent());
    }
    // Without a frame nothing is weighed, and the drawing is as before.
    EXPECT_EQ(nullptr, CDrawFrame::Current());
    surface->SetBrushColor(CColor(0, 255, 0));
    surface->FillRectangle(C2DRectangle(0, 0, 16, 16));
    EXPECT_EQ(0xFF00FF00u, GraphicsTest::Pixel32(target, 5, 5));
}

// A glyph drawn weighs its box at its size: a text of large glyphs cannot hide its cost behind
// a small count. Measuring lays glyphs out without painting them and keeps its weight.
TEST(DrawFrame, AFrameOfLargeGlyphsStopsAtItsWeight)
{
    CFontDescription description;
    description.SetFaceName("DejaVu Sans");
    description.SetHeight(256);
    CFont large(description);
    const double size = CTFontGetSize(large.GetNativeFont());
    ASSERT_GE(size, 150.0);
    const uint64_t box = uint64_t(std::ceil(size)) * uint64_t(std::ceil(size));
    CDIBBitmap target(C2DSize(64, 64), 32);
    std::unique_ptr<IDrawSurface> surface(target.GetDrawSurface(0));
    surface->SetFont(large);
    surface->SetPenColor(CColor(255, 255, 255));
    {
        CDrawFrame frame(1 << 30);
        surface->DrawText("xx", C2DPoint(0, 0));
        EXPECT_EQ(kCall + 2 * box, frame.GetSpent());
    }
    // One glyph more than the default budget holds of them: the frame stops before any is drawn.
    const std::string many(size_t(CDrawFrame::kDefaultBudget / box) + 1, 'x');
    {
        CDrawFrame frame;
        surface->DrawText(many.c_str(), C2DRectangle(0, 0, 64, 64), CTextFormat(CTextFormat::eSingleLine));
        EXPECT_TRUE(frame.IsStopped());
    }
    {
        CDrawFrame frame;
        surface->DrawText(many.c_str(), C2DPoint(0, -100));
        EXPECT_TRUE(frame.IsStopped());
    }
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(0u, GraphicsTest::Pixel32(target, x, y)) << x << ", " << y;
    {
        CDrawFrame frame;
        surface->GetTextExtent(many.c_str());
        EXPECT_FALSE(frame.IsStopped());
        EXPECT_EQ(kCall + many.size() * CDrawFrame::kGlyphWeight, frame.GetSpent());
    }
    // Small glyphs weigh their layout, as before.
    std::unique_ptr<CFont> small = MakeFont();
    surface->SetFont(*small);
    CDrawFrame frame(1 << 30);
    surface->DrawText("abc", C2DPoint(0, 0));
    EXPECT_EQ(kCall + 3 * CDrawFrame::kGlyphWeight, frame.GetSpent());
    // A size no surface may have weighs as the largest box, without wrapping.
    EXPECT_LT(CDrawFrame::WeightOfDrawnText(many.c_str(), 1e300), uint64_t(1) << 62);
    EXPECT_GT(CDrawFrame::WeightOfDrawnText(many.c_str(), 1e300), CDrawFrame::kDefaultBudget);
    EXPECT_EQ(kCall + 3 * CDrawFrame::kGlyphWeight, CDrawFrame::WeightOfDrawnText("abc", std::nan("")));
}

TEST(DrawFrame, AFramePastItsBudgetDrawsNothingMoreUntilItCloses)
{
    for (bool window : {false, true})
    {
        SCOPED_TRACE(window ? "on a window" : "on a bitmap");
        CGContextRef windowContext = window ? CGWindowContextCreate(8, 8) : nullptr;
        if (window)
        {
            // Top-down, as a view's paint sees its window.
            CGContextTranslateCTM(windowContext, 0, 8);
            CGContextScaleCTM(windowContext, 1, -1);
        }
        CDIBBitmap target(C2DSize(8, 8), 32);
        std::unique_ptr<IDrawSurface> surface(window ? CreateDrawSurface(CGContextRetain(windowContext))
                                                     : target.GetDrawSurface(0));
        auto pixel = [&](int x, int y) {
            return window ? CGWindowContextGetPixels(windowContext)[y * 8 + x] : GraphicsTest::Pixel32(target, x, y);
        };
        surface->SetBrushColor(CColor(255, 0, 0));
        surface->SetPenColor(CColor(0, 0, 255));
        {
            // Room for three calls of four pixels: the fourth reaches the budget.
            CDrawFrame frame(3 * (kCall + 4));
            for (int x = 0; x < 4; ++x)
                surface->FillRectangle(C2DRectangle(x * 2, 0, 2, 2));
            EXPECT_TRUE(frame.IsStopped());
            EXPECT_TRUE(CDrawFrame::IsCurrentStopped());
            // Nothing after it is drawn, whatever its kind or size.
            surface->FillRectangle(C2DRectangle(0, 4, 1, 1));
            surface->DrawLine(C2DPoint(0, 6), C2DPoint(7, 6));
            {
                // A frame opened inside keeps its own account and gives the outer one back.
                CDrawFrame inner(1 << 20);
                surface->FillRectangle(C2DRectangle(7, 7, 1, 1));
                EXPECT_FALSE(inner.IsStopped());
            }
            EXPECT_EQ(&frame, CDrawFrame::Current());
            surface->FillRectangle(C2DRectangle(0, 7, 1, 1));
        }
        EXPECT_EQ(0xFFFF0000u, pixel(0, 0));
        EXPECT_EQ(0xFFFF0000u, pixel(5, 1));
        EXPECT_EQ(0u, pixel(6, 0)) << "the call that reached the budget draws nothing";
        EXPECT_EQ(0u, pixel(0, 4));
        EXPECT_EQ(0u, pixel(3, 6));
        EXPECT_EQ(0xFFFF0000u, pixel(7, 7));
        EXPECT_EQ(0u, pixel(0, 7));
        // Closed, the next frame draws again.
        EXPECT_EQ(nullptr, CDrawFrame::Current());
        surface->FillRectangle(C2DRectangle(6, 0, 2, 2));
        EXPECT_EQ(0xFFFF0000u, pixel(6, 0));
        surface.reset();
        CGContextRelease(windowContext);
    }

    // A long polyline and a long list of points stop where the budget ends.
    CDIBBitmap target(C2DSize(64, 4), 32);
    std::unique_ptr<IDrawSurface> surface(target.GetDrawSurface(0));
    surface->SetPenColor(CColor(0, 0, 255));
    std::vector<C2DPoint> points;
    for (int x = 0; x < 64; ++x)
        points.push_back(C2DPoint(x, 1));
    CDrawFrame frame(kCall + 10 * (kPoint + 2 * kLine));
    surface->DrawPolyline(points.data(), int(points.size()));
    EXPECT_TRUE(frame.IsStopped());
    EXPECT_EQ(0xFF0000FFu, GraphicsTest::Pixel32(target, 10, 1));
    EXPECT_EQ(0u, GraphicsTest::Pixel32(target, 12, 1));
}

// Weights are estimates; the frame is held to its time too. Its clock is read as its weight
// grows: a frame past its time stops as one past its weight does, and says which it was.
TEST(DrawFrame, AFramePastItsTimeStopsAsOnePastItsWeight)
{
    CDIBBitmap target(C2DSize(256, 256), 32);
    std::unique_ptr<IDrawSurface> surface(target.GetDrawSurface(0));
    surface->SetBrushColor(CColor(255, 0, 0));
    const uint64_t fill = kCall + 256 * 256;
    const int fillsPerReading = int(CDrawFrame::kWeightPerClockReading / fill) + 1;
    // The default time is far above what these fills take.
    {
        CDrawFrame frame;
        for (int i = 0; i < 4 * fillsPerReading; ++i)
            surface->FillRectangle(C2DRectangle(0, 0, 256, 256));
        EXPECT_FALSE(frame.IsStopped());
        EXPECT_EQ(CDrawFrame::kDefaultTimeLimit, frame.GetTimeLimit());
    }
    CDrawFrame::SetFrameTimeLimit(1);
    {
        CDrawFrame frame;
        EXPECT_EQ(1u, frame.GetTimeLimit());
        const uint64_t start = Quarn::Core::GetThreadCPUMicroseconds();
        while (Quarn::Core::GetThreadCPUMicroseconds() - start < 2)
        {
        }
        // Within the first reading's weight the clock is not read.
        for (int i = 0; i < fillsPerReading - 1; ++i)
            surface->FillRectangle(C2DRectangle(0, 0, 256, 256));
        EXPECT_FALSE(frame.IsStopped());
        surface->SetBrushColor(CColor(0, 255, 0));
        surface->FillRectangle(C2DRectangle(0, 0, 256, 256));
        EXPECT_TRUE(frame.IsStopped());
        EXPECT_TRUE(frame.IsPastTime());
        EXPECT_EQ(0xFFFF0000u, GraphicsTest::Pixel32(target, 5, 5)) << "the call that read the clock draws nothing";
        EXPECT_LT(frame.GetSpent(), frame.GetBudget());
    }
    CDrawFrame::SetFrameTimeLimit(0);
    EXPECT_EQ(CDrawFrame::kDefaultTimeLimit, CDrawFrame::GetFrameTimeLimit());
    // A frame past its weight is not past its time.
    CDrawFrame frame(fill);
    surface->FillRectangle(C2DRectangle(0, 0, 256, 256));
    surface->FillRectangle(C2DRectangle(0, 0, 256, 256));
    EXPECT_TRUE(frame.IsStopped());
    EXPECT_FALSE(frame.IsPastTime());
}

// A machine on which making pixels is dearer than anything drawn into them: on this thread
// clock, which the test moves by hand, each byte of pixels made costs a microsecond of a Release
// build's time.
uint64_t gMoved = 0;
uint64_t DearPixelsClock()
{
    return (gMoved + Platform::GetThreadPixelBytesMade()) * Quarn::Core::GetBuildSlowdown();
}

// The frame's clock counts its drawing: the bitmaps and window pixels it draws into, made
// during the frame (a widget's first cache, a window's pixels), are not its drawing, however
// dearly the machine makes them. Drawing past its time still stops it.
TEST(DrawFrame, ItsClockCountsTheDrawingNotTheMakingOfThePixelsItDrawsInto)
{
    Platform::SetThreadCPUSource(DearPixelsClock);
    {
        CDrawFrame frame(0, 1000);
        EXPECT_EQ(1000u, frame.GetTimeLimit());
        // 2 MB of pixels: two seconds on this clock.
        CDIBBitmap bitmap(C2DSize(512, 512), 32);
        std::unique_ptr<IDrawSurface> surface(bitmap.GetDrawSurface(0));
        CGContextRef window = CGWindowContextCreate(512, 512);
        ASSERT_NE(nullptr, window);
        std::unique_ptr<IDrawSurface> windowSurface(CreateDrawSurface(window));
        ASSERT_NE(nullptr, windowSurface);
        // Enough weight for the clock to be read on each surface.
        for (IDrawSurface* target : {surface.get(), windowSurface.get()})
        {
            target->SetBrushColor(CColor(255, 0, 0));
            for (int i = 0; i < 5; ++i)
                target->FillRectangle(C2DRectangle(0, 0, 512, 512));
        }
        EXPECT_FALSE(frame.IsStopped());
        EXPECT_EQ(0xFFFF0000u, GraphicsTest::Pixel32(bitmap, 511, 511));
        // Drawing that took longer than the frame may.
        gMoved += 1001;
        for (int i = 0; i < 5; ++i)
            surface->FillRectangle(C2DRectangle(0, 0, 512, 512));
        EXPECT_TRUE(frame.IsPastTime());
    }
    Platform::SetThreadCPUSource(nullptr);
}
