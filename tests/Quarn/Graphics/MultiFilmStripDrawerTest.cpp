/*
 * Exercises the film-strip and multi-image drawers. Each test builds numbered or painted bitmaps
 * and turns them into shared images placed in the drawer's catalog slots. It then draws into a
 * fresh 32-bit bitmap and reads pixels back. The film-strip drawer cuts one slot's image into
 * equal frames along its orientation, FitToImages sizes the drawer to one frame, and the current
 * frame picks which one is drawn. A CRedrawRecorder attached to a drawer collects the redraw
 * rectangles its setters raise, so tests can tell which changes repaint.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "GraphicsTestUtilities.h"
#include "Quarn/Graphics/DrawSurface.h"
#include "Quarn/Graphics/MultiFilmStripDrawer.h"
#include "Quarn/Graphics/Simple2DRegion.h"

using namespace Quarn::Graphics;
using Quarn::Core::C2DPoint;
using Quarn::Core::C2DRectangle;
using Quarn::Core::C2DSize;

using GraphicsTest::NumberedPixel;

TEST(MultiFilmStripDrawer, FramesAreCutAlongTheOrientation)
{
    // fitted is the strip's length along the orientation divided by count in integers, with the
    // other side kept: 100 tall in 3 frames gives 10 x 33, leaving the last row unused. frameStart
    // is frame times that length, so frame 2 starts at y 66 and frame 37 of 100 at 37 x 30 = 1110.
    struct
    {
        C2DSize strip;
        int count;
        bool vertical;
        int frame;
        C2DSize fitted;
        C2DPoint frameStart;
    } cases[] = {
        {{40, 400}, 10, true, 3, {40, 40}, {0, 120}},
        {{400, 40}, 10, false, 9, {40, 40}, {360, 0}},
        {{10, 100}, 3, true, 1, {10, 33}, {0, 33}},
        {{10, 100}, 3, true, 2, {10, 33}, {0, 66}},
        {{10, 3000}, 100, true, 37, {10, 30}, {0, 1110}},
    };
    for (const auto& c : cases)
    {
        auto strip = GraphicsTest::Numbered(c.strip.width, c.strip.height);
        std::unique_ptr<ISharedImage> image(strip->CreateImage());
        CMultiFilmStripDrawer drawer;
        drawer.GetCatalog().SetCount(1);
        drawer.GetCatalog().SetImage(0, *image, nullptr);
        drawer.SetImagesCount(c.count);
        drawer.SetVertical(c.vertical);
        drawer.FitToImages();
        EXPECT_EQ(c.fitted, drawer.GetSize());
        drawer.SetCurrentFrame(c.frame);
        CDIBBitmap target(c.fitted, 32);
        std::unique_ptr<IDrawSurface> surface(target.GetDrawSurface(0));
        drawer.Draw(*surface, nullptr);
        // Matching the target's first and last pixels to the strip's numbered pixels at the
        // frame's two corners shows that exactly that frame was copied.
        EXPECT_EQ(NumberedPixel(c.frameStart.x, c.frameStart.y), GraphicsTest::Pixel32(target, 0, 0)) << c.frame;
        EXPECT_EQ(NumberedPixel(c.frameStart.x + c.fitted.width - 1, c.frameStart.y + c.fitted.height - 1),
                  GraphicsTest::Pixel32(target, c.fitted.width - 1, c.fitted.height - 1))
            << c.frame;
        EXPECT_TRUE(drawer.HitTest(C2DPoint(0, 0)));
    }
}

TEST(MultiFilmStripDrawer, OddFramesCountsAndEmptyStripsAreSafe)
{
    auto strip = GraphicsTest::Numbered(10, 100);
    std::unique_ptr<ISharedImage> image(strip->CreateImage());
    CMultiFilmStripDrawer drawer;
    CDIBBitmap target(C2DSize(10, 10), 32);
    std::unique_ptr<IDrawSurface> surface(target.GetDrawSurface(0));
    drawer.SetSize(C2DSize(10, 10));
    // With no catalog slots, drawing must simply return, and hit testing and transparency report
    // an empty drawer.
    drawer.Draw(*surface, nullptr);  // no slots at all
    EXPECT_FALSE(drawer.HitTest(C2DPoint(1, 1)));
    EXPECT_TRUE(drawer.IsTransparent());
    EXPECT_EQ(C2DSize(0, 0), drawer.GetMaxImageSize());
    drawer.GetCatalog().SetCount(2);
    drawer.GetCatalog().SetImage(1, *image, nullptr);
    drawer.SetCurrentImage(1);
    drawer.SetImagesCount(10);
    // A frame outside 0 to count - 1, including both int extremes, draws nothing and is not hit. A
    // count of zero or below still draws frame 0.
    struct
    {
        int frame, count;
        bool drawn;
    } cases[] = {{10, 10, false}, {-1, 10, false}, {2147483647, 10, false}, {-2147483647, 10, false},
                 {0, 0, true},     {0, -3, true},   {9, 10, true}};
    for (const auto& c : cases)
    {
        target.Clear();
        drawer.SetImagesCount(c.count);
        drawer.SetCurrentFrame(c.frame);
        drawer.FitToImages();
        drawer.Draw(*surface, nullptr);
        EXPECT_EQ(c.drawn, GraphicsTest::Pixel32(target, 0, 0) != 0) << c.frame << " of " << c.count;
        EXPECT_EQ(c.drawn, drawer.HitTest(C2DPoint(0, 0))) << c.frame << " of " << c.count;
    }
    // An empty clip region is drawn through as well; the test only needs the call to return.
    CSimple2DRegion empty(C2DRectangle(0, 0, 0, 0));
    drawer.Draw(*surface, &empty);
}

TEST(MultiFilmStripDrawer, SwitchingBetweenStripsOfOneImageDoesNotRedraw)
{
    auto first = GraphicsTest::Numbered(4, 8), second = GraphicsTest::Numbered(4, 8);
    std::unique_ptr<ISharedImage> a(first->CreateImage()), b(second->CreateImage());
    std::unique_ptr<ISharedImage> aAgain(a->CreateReference());
    CMultiFilmStripDrawer drawer;
    drawer.GetCatalog().SetCount(3);
    drawer.GetCatalog().SetImage(0, *a, nullptr);
    // Slot 1 holds a reference to slot 0's image, so switching between them raises no redraw even
    // though slot 1 carries alpha 200, which is what makes the drawer report transparency.
    drawer.GetCatalog().SetAlphaImage(1, *aAgain, nullptr, 200);
    drawer.GetCatalog().SetImage(2, *b, nullptr);
    drawer.SetSize(C2DSize(4, 4));
    GraphicsTest::CRedrawRecorder redraws(drawer);
    drawer.SetCurrentImage(0);
    drawer.SetCurrentImage(1);
    EXPECT_TRUE(redraws.rectangles.empty());
    EXPECT_TRUE(drawer.IsTransparent());
    drawer.SetCurrentImage(2);
    EXPECT_EQ(1u, redraws.rectangles.size());
    // Setting the same frame twice raises one redraw, not two.
    drawer.SetCurrentFrame(1);
    drawer.SetCurrentFrame(1);
    EXPECT_EQ(2u, redraws.rectangles.size());
}

TEST(MultiImageDrawer, ShowsAndFitsItsImages)
{
    auto tall = GraphicsTest::Numbered(10, 20), wide = GraphicsTest::Numbered(30, 5);
    std::unique_ptr<ISharedImage> a(tall->CreateImage()), b(wide->CreateImage());
    CMultiImageDrawer drawer;
    drawer.GetCatalog().SetCount(3);
    drawer.GetCatalog().SetImage(0, *a, nullptr);
    drawer.GetCatalog().SetImage(1, *b, nullptr);
    // Fitting takes the largest width and height across slots, 30 from the wide image and 20 from
    // the tall one; the empty third slot adds nothing.
    drawer.FitToImages();
    EXPECT_EQ(C2DSize(30, 20), drawer.GetSize());
    GraphicsTest::CRedrawRecorder redraws(drawer);
    drawer.SetCurrentImage(1);
    drawer.SetCurrentImage(1);
    EXPECT_EQ(1u, redraws.rectangles.size());
    CDIBBitmap target(C2DSize(30, 20), 32);
    std::unique_ptr<IDrawSurface> surface(target.GetDrawSurface(0));
    drawer.Draw(*surface, nullptr);
    // The 30 x 5 image sits at the top-left: its last pixel is copied, while the row below it
    // stays zero and misses hit testing.
    EXPECT_EQ(NumberedPixel(29, 4), GraphicsTest::Pixel32(target, 29, 4));
    EXPECT_EQ(0u, GraphicsTest::Pixel32(target, 0, 5));
    EXPECT_TRUE(drawer.HitTest(C2DPoint(29, 4)));
    EXPECT_FALSE(drawer.HitTest(C2DPoint(29, 5)));
    drawer.SetCurrentImage(2);  // empty slot
    EXPECT_FALSE(drawer.HitTest(C2DPoint(0, 0)));
    EXPECT_TRUE(drawer.IsTransparent());
    drawer.SetCurrentImage(7);  // beyond the slots
    drawer.Draw(*surface, nullptr);
}

TEST(MultiFilmStripDrawer, SnapshotOfAKnobAtSeveralValues)
{
    // A 16 x 16 knob with 8 frames stacked: a dark disc with a light pointer turning clockwise.
    const int side = 16, frames = 8;
    CDIBBitmap strip(C2DSize(side, side * frames), 32);
    std::unique_ptr<IDrawSurface> stripSurface(strip.GetDrawSurface(0));
    for (int f = 0; f < frames; ++f)
    {
        IDrawSurface* surface = stripSurface.get();
        // The bitmap's context keeps its state between surfaces: every change is undone.
        surface->SaveState();
        surface->Translate(C2DPoint(0, f * side));
        surface->SetBrushColor(CColor(50, 55, 70));
        surface->FillRectangle(C2DRectangle(2, 2, 12, 12));
        surface->SetPenColor(CColor(240, 220, 120));
        // The pointer turns 0.6732 radians per frame, so frame 7 lies 7 x 0.6732 = 4.71 radians
        // past the first.
        const float a = 2.356f + float(f) * 0.6732f;  // from 135 degrees on, 4.71 in all
        surface->DrawLine(Quarn::Core::C2DFloatPoint(7.5f, 7.5f),
                          Quarn::Core::C2DFloatPoint(7.5f + 5.5f * std::cos(a), 7.5f + 5.5f * std::sin(a)));
        surface->RestoreState();
    }
    std::unique_ptr<ISharedImage> image(strip.CreateImage());
    CMultiFilmStripDrawer knob;
    knob.GetCatalog().SetCount(1);
    knob.GetCatalog().SetImage(0, *image, nullptr);
    knob.SetImagesCount(frames);
    knob.FitToImages();
    CDIBBitmap target(C2DSize(4 * 18, 18), 32);
    std::unique_ptr<IDrawSurface> surface(target.GetDrawSurface(0));
    const int shown[] = {0, 3, 5, 7};
    for (int i = 0; i < 4; ++i)
    {
        knob.SetCurrentFrame(shown[i]);
        surface->SaveState();
        // Each knob gets an 18-pixel cell with a one-pixel margin, so the fitted 16 x 16 frame is
        // drawn at 1 + 18i.
        surface->Translate(C2DPoint(1 + 18 * i, 1));
        knob.Draw(*surface, nullptr);
        surface->RestoreState();
    }
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(0xFF323746u, GraphicsTest::Pixel32(target, 1 + 18 * i + 3, 1 + 12)) << i;
    EXPECT_TRUE(GraphicsTest::MatchesSnapshot(target, "film-strip-knob"));
}
