/*
 * Tests for drawers' sizing, change notices and pixel output. Each test hooks event counters and
 * redraw recorders to a drawer, changes its size or colour, and checks the notices, the redraw
 * rectangles and the pixels drawn into a 32-bit bitmap through its draw surface.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "GraphicsTestUtilities.h"
#include "Quarn/Graphics/2DRectangleGraphics.h"
#include "Quarn/Graphics/ColorDrawer.h"
#include "Quarn/Graphics/DrawSurface.h"
#include "Quarn/Graphics/Simple2DRegion.h"

using namespace Quarn::Graphics;
using Quarn::Core::C2DPoint;
using Quarn::Core::C2DRectangle;
using Quarn::Core::C2DSize;

TEST(C2DGraphicsBase, SizeNotifiesOnEveryDifferingRequest)
{
    C2DRectangleGraphics drawer;
    GraphicsTest::CEventCount sized(drawer.GetSizeChangedEvent());
    GraphicsTest::CRedrawRecorder redraws(drawer);
    EXPECT_EQ(C2DSize(0, 0), drawer.GetSize());
    struct
    {
        C2DSize request, stored;
        int notified;
    } steps[] = {
        {{0, 0}, {0, 0}, 0},  {{10, -3}, {10, 0}, 1}, {{10, -3}, {10, 0}, 2},  // stored (10, 0) differs from the request
        {{10, 0}, {10, 0}, 2}, {{-5, 7}, {0, 7}, 3},   {{4, 5}, {4, 5}, 4},
    };
    for (const auto& s : steps)
    {
        drawer.SetSize(s.request);
        EXPECT_EQ(s.stored, drawer.GetSize());
        EXPECT_EQ(s.notified, sized.count);
    }
    // Resizing alone asks for no redraw.
    EXPECT_TRUE(redraws.rectangles.empty());
}

TEST(C2DRectangleGraphics, DrawsTheOutlineAndRedrawsOnColourChanges)
{
    C2DRectangleGraphics drawer;
    EXPECT_FALSE(drawer.HitTest(C2DPoint(0, 0)));
    EXPECT_TRUE(drawer.IsTransparent());
    GraphicsTest::CRedrawRecorder redraws(drawer);
    CDIBBitmap bitmap(C2DSize(6, 6), 32);
    std::unique_ptr<IDrawSurface> surface(bitmap.GetDrawSurface(0));
    drawer.Draw(*surface, nullptr);  // size (0, 0): nothing
    drawer.SetSize(C2DSize(0, 5));
    drawer.Draw(*surface, nullptr);  // the outline of an empty width: nothing either
    EXPECT_EQ(0u, GraphicsTest::Pixel32(bitmap, 0, 0));
    drawer.SetSize(C2DSize(4, 3));
    drawer.SetColor(CColor(255, 255, 255));
    // Setting white records no redraw, so it matches the colour already held; only the switch to
    // green asks for one.
    EXPECT_TRUE(redraws.rectangles.empty());
    drawer.SetColor(CColor(0, 255, 0));
    ASSERT_EQ(1u, redraws.rectangles.size());
    EXPECT_EQ(C2DRectangle(0, 0, 4, 3), redraws.rectangles[0]);
    drawer.Draw(*surface, nullptr);
    for (int x = 0; x < 4; ++x)
    {
        EXPECT_EQ(0xFF00FF00u, GraphicsTest::Pixel32(bitmap, x, 0));
        EXPECT_EQ(0xFF00FF00u, GraphicsTest::Pixel32(bitmap, x, 2));
    }
    // For the 4 x 3 outline, rows 0 and 2 are edges, so (1, 1) is inside and (4, 0) is past the
    // width.
    EXPECT_EQ(0u, GraphicsTest::Pixel32(bitmap, 1, 1));
    EXPECT_EQ(0u, GraphicsTest::Pixel32(bitmap, 4, 0));
}

TEST(CColorDrawer, FillsTheRegionOrTheWholeDrawer)
{
    // With either flag, the result of the hit test is the same at any point, even far outside the
    // drawer.
    for (bool hit : {false, true})
    {
        CColorDrawer drawer(CColor(1, 2, 3), hit);
        EXPECT_EQ(hit, drawer.HitTest(C2DPoint(0, 0)));
        EXPECT_EQ(hit, drawer.HitTest(C2DPoint(1000, -4)));
        EXPECT_FALSE(drawer.IsTransparent());
    }
    CColorDrawer drawer(CColor(255, 0, 0), true);
    drawer.SetSize(C2DSize(8, 8));
    CDIBBitmap bitmap(C2DSize(20, 20), 32);
    std::unique_ptr<IDrawSurface> surface(bitmap.GetDrawSurface(0));
    CSimple2DRegion region(C2DRectangle(5, 5, 10, 10));
    drawer.Draw(*surface, &region);
    // The fill follows the region (5, 5, 10, 10), not the drawer's 8 x 8 size.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(C2DPoint(x, y).IsInside(C2DRectangle(5, 5, 10, 10)) ? 0xFFFF0000u : 0u,
                      GraphicsTest::Pixel32(bitmap, x, y))
                << x << "," << y;
    GraphicsTest::CRedrawRecorder redraws(drawer);
    // Red is already held, so only the blue call records a redraw.
    drawer.SetColor(CColor(255, 0, 0));
    drawer.SetColor(CColor(0, 0, 255));
    EXPECT_EQ(std::vector<C2DRectangle>({C2DRectangle(0, 0, 8, 8)}), redraws.rectangles);
    drawer.Draw(*surface, nullptr);
    EXPECT_EQ(0xFF0000FFu, GraphicsTest::Pixel32(bitmap, 0, 0));
    // With no region only the 8 x 8 drawer area is repainted, so (8, 8) keeps the red from the
    // region fill.
    EXPECT_EQ(0xFFFF0000u, GraphicsTest::Pixel32(bitmap, 8, 8));
}
