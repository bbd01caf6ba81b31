/*
 * Tests the integer point, size and rectangle value types and the dirty flag. Each test builds
 * values and checks results directly. Intersection and Subtract run as parameterised suites over
 * BinaryCase rows. PrintTo makes a failing rectangle print as (x, y, width, height). No state is
 * shared between tests.
 */
#include "Quarn/Core/2DGeometry.h"

#include <gtest/gtest.h>
#include <ostream>

#include "Quarn/Core/Dirty.h"

using Quarn::Core::C2DPoint;
using Quarn::Core::C2DRectangle;
using Quarn::Core::C2DSize;
using Quarn::Core::CDirty;
using Quarn::Core::IDirty;

namespace Quarn {
namespace Core {
// Readable failures.
void PrintTo(const C2DRectangle& r, std::ostream* os)
{
    *os << "(" << r.position.x << ", " << r.position.y << ", " << r.size.width << ", " << r.size.height << ")";
}
}  // namespace Core
}  // namespace Quarn

namespace {

// Rectangles are half-open. (3,4) lies in (3,4,1,1) but not in (2,3,1,1), whose only pixel is
// (2,3). A zero width covers nothing, even at the point's own position.
TEST(Geometry, PointInsideRectangle)
{
    const C2DPoint p(3, 4);
    EXPECT_TRUE(p.IsInside(C2DRectangle(3, 4, 1, 1)));
    EXPECT_FALSE(p.IsInside(C2DRectangle(3, 4, 0, 1)));
    EXPECT_FALSE(p.IsInside(C2DRectangle(2, 3, 1, 1)));
    EXPECT_TRUE(p.IsInside(C2DRectangle(2, 3, 2, 2)));
    EXPECT_FALSE(p.IsInside(C2DRectangle(4, 4, 5, 5)));
}

// Built from two corners, both corners are included: (2,3) to (5,7) gives width 5-2+1 = 4 and
// height 7-3+1 = 5, and equal corners give 1 x 1. A corner and a size take the size unchanged.
TEST(Geometry, RectangleFromCorners)
{
    EXPECT_EQ(C2DRectangle(2, 3, 4, 5), C2DRectangle(C2DPoint(2, 3), C2DPoint(5, 7)));
    EXPECT_EQ(C2DRectangle(5, 5, 1, 1), C2DRectangle(C2DPoint(5, 5), C2DPoint(5, 5)));
    EXPECT_EQ(C2DRectangle(1, 2, 3, 4), C2DRectangle(C2DPoint(1, 2), C2DSize(3, 4)));
}

// Normalize works in place and returns the same object. A negative extent moves the position back
// by it, so (10,10,-4,-6) becomes (6,4,4,6). Offset moves only the position.
TEST(Geometry, NormalizeAndOffset)
{
    C2DRectangle r(10, 10, -4, -6);
    EXPECT_EQ(&r, &r.Normalize());
    EXPECT_EQ(C2DRectangle(6, 4, 4, 6), r);
    EXPECT_EQ(C2DRectangle(6, 4, 4, 6), C2DRectangle(6, 4, 4, 6).Normalize());
    EXPECT_EQ(C2DRectangle(7, 2, 4, 6), r.Offset(C2DPoint(1, -2)));
}

// One row serves both parameterised suites: r is the rectangle acted on, o the other operand,
// expected the result.
struct BinaryCase
{
    C2DRectangle r;
    C2DRectangle o;
    C2DRectangle expected;
};

class IntersectionTest : public ::testing::TestWithParam<BinaryCase>
{};

TEST_P(IntersectionTest, Result)
{
    const BinaryCase& c = GetParam();
    EXPECT_EQ(c.expected, c.r.Intersection(c.o));
}

// Rectangles that only touch give a zero width along the shared edge, (10,0,0,5). Disjoint ones
// give a zero-size rectangle at o's position.
INSTANTIATE_TEST_SUITE_P(Cases, IntersectionTest,
                         ::testing::Values(BinaryCase{{0, 0, 10, 10}, {5, 5, 10, 10}, {5, 5, 5, 5}},
                                           BinaryCase{{0, 0, 10, 10}, {10, 0, 5, 5}, {10, 0, 0, 5}},  // touching
                                           BinaryCase{{0, 0, 2, 2}, {5, 5, 1, 1}, {5, 5, 0, 0}},      // disjoint
                                           BinaryCase{{0, 0, 10, 10}, {2, 3, 4, 5}, {2, 3, 4, 5}},    // contained
                                           BinaryCase{{-5, -5, 10, 10}, {0, 0, 10, 10}, {0, 0, 5, 5}}));

class SubtractTest : public ::testing::TestWithParam<BinaryCase>
{};

// Subtract changes r in place and returns it, so the comparison checks the modified copy.
TEST_P(SubtractTest, Result)
{
    const BinaryCase& c = GetParam();
    C2DRectangle r = c.r;
    EXPECT_EQ(&r, &r.Subtract(c.o));
    EXPECT_EQ(c.expected, r);
}

// r only shrinks when o spans it fully along one axis and covers one end along the other. A hole,
// an inner band or a partial overlap leaves r whole. Full cover gives a negative height: the top
// cut moves y to o's bottom edge, 15, leaving 10-15 = -5.
INSTANTIATE_TEST_SUITE_P(
    Cases, SubtractTest,
    ::testing::Values(BinaryCase{{0, 0, 10, 10}, {5, 0, 10, 10}, {0, 0, 5, 10}},      // right part removed
                      BinaryCase{{0, 0, 10, 10}, {0, 0, 3, 10}, {3, 0, 7, 10}},       // left part removed
                      BinaryCase{{0, 0, 10, 10}, {0, 8, 10, 5}, {0, 0, 10, 8}},       // bottom part removed
                      BinaryCase{{0, 0, 10, 10}, {-1, -4, 12, 6}, {0, 2, 10, 8}},     // top part removed
                      BinaryCase{{0, 0, 10, 10}, {2, 2, 3, 3}, {0, 0, 10, 10}},       // would cut in pieces
                      BinaryCase{{0, 0, 10, 10}, {-5, -5, 20, 20}, {0, 15, 10, -5}},  // covered: empty
                      BinaryCase{{0, 0, 10, 10}, {3, 0, 3, 10}, {0, 0, 10, 10}},      // vertical band inside
                      BinaryCase{{0, 0, 10, 10}, {5, 2, 10, 5}, {0, 0, 10, 10}},      // spans no axis
                      BinaryCase{{0, 0, 10, 10}, {20, 0, 5, 10}, {0, 0, 10, 10}},     // disjoint right
                      BinaryCase{{0, 0, 10, 10}, {-9, 0, 5, 10}, {0, 0, 10, 10}},     // disjoint left
                      BinaryCase{{0, 0, 10, 10}, {0, 20, 10, 5}, {0, 0, 10, 10}}));   // disjoint below

TEST(Geometry, PointOperations)
{
    C2DPoint p(3, -4);
    EXPECT_EQ(&p, &p.Negate());
    EXPECT_EQ(C2DPoint(-3, 4), p);
    p += C2DPoint(1, 1);
    EXPECT_EQ(C2DPoint(-2, 5), p);
    EXPECT_TRUE(p != C2DPoint(-2, 4));
    EXPECT_FALSE(p != C2DPoint(-2, 5));

    // Arithmetic wraps. Negating the lowest int keeps it, negating the highest gives -2147483647,
    // and adding -1 to the lowest gives the highest.
    C2DPoint extreme(-2147483647 - 1, 2147483647);
    extreme.Negate();  // wraps instead of overflowing
    EXPECT_EQ(-2147483647 - 1, extreme.x);
    EXPECT_EQ(-2147483647, extreme.y);
    extreme += C2DPoint(-1, 0);
    EXPECT_EQ(2147483647, extreme.x);
}

TEST(Geometry, SizeDefaultsAndInequality)
{
    EXPECT_EQ(0, C2DSize().width);
    EXPECT_EQ(0, C2DSize().height);
    EXPECT_TRUE(C2DSize(1, 2) != C2DSize(1, 3));
    EXPECT_FALSE(C2DSize(1, 2) != C2DSize(1, 2));
}

// Copying and assigning carry the flag's state. Resetting through IDirty clears only that object,
// not an earlier copy.
TEST(Dirty, SetResetAndCopy)
{
    CDirty flag;
    EXPECT_FALSE(flag.IsDirty());
    flag.SetDirty();
    EXPECT_TRUE(flag.IsDirty());
    CDirty copy(flag);
    EXPECT_TRUE(copy.IsDirty());
    IDirty& asInterface = flag;
    asInterface.ResetDirty();
    EXPECT_FALSE(flag.IsDirty());
    EXPECT_TRUE(copy.IsDirty());
    copy = flag;
    EXPECT_FALSE(copy.IsDirty());
}

}  // namespace
