/*
 * Checks a region built from rectangles: its emptiness and bounds as rectangles are added, the
 * bounds of its overlap with a probe, and how Offset and Intersect change it while an earlier
 * Clone keeps its own bounds.
 */
#include <gtest/gtest.h>

#include <memory>

#include "Quarn/Graphics/Simple2DRegion.h"

using Quarn::Core::C2DPoint;
using Quarn::Core::C2DRectangle;
using Quarn::Graphics::CSimple2DRegion;
using Quarn::Graphics::ISimple2DRegion;

TEST(Simple2DRegion, UnionsIntersectionsAndOffsets)
{
    CSimple2DRegion region(C2DRectangle(0, 0, 0, 0));
    EXPECT_TRUE(region.IsEmpty());
    EXPECT_EQ(C2DRectangle(0, 0, 0, 0), region.GetBounds());
    region.AddRectangle(C2DRectangle(10, 10, 5, 5));
    EXPECT_FALSE(region.IsEmpty());
    EXPECT_EQ(C2DRectangle(10, 10, 5, 5), region.GetBounds());

    CSimple2DRegion pair(C2DRectangle(0, 0, 2, 2));
    pair.AddRectangle(C2DRectangle(10, 0, 2, 2));
    EXPECT_EQ(C2DRectangle(0, 0, 12, 2), pair.GetBounds());
    // The pair covers x 0..2 and 10..12 at height 2. So probe (1, 1, 10, 10) clips to x 1..11, y
    // 1..2, and probe (11, -5, 20, 20) touches only the right rectangle.
    struct
    {
        C2DRectangle with, bounds;
    } cases[] = {
        {{4, 0, 4, 2}, {0, 0, 0, 0}},     // the gap between the two is not in the region
        {{1, 1, 10, 10}, {1, 1, 10, 1}},  // parts of both
        {{11, -5, 20, 20}, {11, 0, 1, 2}},
        {{50, 50, 1, 1}, {0, 0, 0, 0}},
    };
    for (const auto& c : cases)
    {
        const C2DRectangle b = pair.GetIntersectionBounds(c.with);
        EXPECT_EQ(c.bounds.size, b.size);
        // An empty overlap is checked by its zero size only, not its position.
        if (c.bounds.size.width != 0)
        {
            EXPECT_EQ(c.bounds, b);
        }
    }
    EXPECT_EQ(C2DRectangle(0, 0, 12, 2), pair.GetBounds());

    std::unique_ptr<ISimple2DRegion> clone(pair.Clone());
    pair.Offset(C2DPoint(3, -1));
    EXPECT_EQ(C2DRectangle(3, -1, 12, 2), pair.GetBounds());
    pair.Intersect(C2DRectangle(0, 0, 6, 6));
    // Offset moves the parts to x 3..5 and 13..15, y -1..1; clipping to 0..6 keeps x 3..5, y 0..1.
    EXPECT_EQ(C2DRectangle(3, 0, 2, 1), pair.GetBounds());
    EXPECT_EQ(C2DRectangle(0, 0, 12, 2), clone->GetBounds());
    pair.Intersect(C2DRectangle(100, 100, 1, 1));
    EXPECT_TRUE(pair.IsEmpty());
}
