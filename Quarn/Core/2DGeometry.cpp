/*
 * Provides point and rectangle arithmetic in which sums and differences wrap at 32 bits through
 * unsigned conversion, so large coordinates never cause signed overflow. A rectangle is a position
 * plus a size, and its right and bottom edges are exclusive values computed by wrapped addition.
 * Normalize, Intersection, IsInside and Subtract are all built on those edges.
 */
#include "Quarn/Core/2DGeometry.h"

#include <cstdint>

namespace Quarn {
namespace Core {

namespace {
// Sums wrap as 32-bit integers instead of overflowing.
inline int Add(int a, int b)
{
    // For example, 2147483647 + 1 wraps to -2147483648.
    return int(uint32_t(a) + uint32_t(b));
}
inline int Sub(int a, int b)
{
    return int(uint32_t(a) - uint32_t(b));
}
inline int Neg(int a)
{
    return int(0u - uint32_t(a));
}
}  // namespace

C2DPoint& C2DPoint::operator+=(const C2DPoint& other)
{
    x = Add(x, other.x);
    y = Add(y, other.y);
    return *this;
}

C2DPoint& C2DPoint::operator-=(const C2DPoint& other)
{
    x = Sub(x, other.x);
    y = Sub(y, other.y);
    return *this;
}

C2DPoint& C2DPoint::Negate()
{
    x = Neg(x);
    y = Neg(y);
    return *this;
}

bool C2DPoint::IsInside(const C2DRectangle& r) const
{
    // The right and bottom edges are exclusive, so a point with x equal to GetRight() lies
    // outside.
    return x >= r.position.x && y >= r.position.y && x < r.GetRight() && y < r.GetBottom();
}

int C2DRectangle::GetRight() const
{
    return Add(position.x, size.width);
}

int C2DRectangle::GetBottom() const
{
    return Add(position.y, size.height);
}

C2DRectangle& C2DRectangle::Normalize()
{
    // A negative width is turned around: x 10 with width -4 becomes x 6 with width 4.
    if (size.width < 0)
    {
        position.x = Add(position.x, size.width);
        size.width = Neg(size.width);
    }
    if (size.height < 0)
    {
        position.y = Add(position.y, size.height);
        size.height = Neg(size.height);
    }
    return *this;
}

C2DRectangle& C2DRectangle::Offset(const C2DPoint& delta)
{
    position += delta;
    return *this;
}

C2DRectangle C2DRectangle::Intersection(const C2DRectangle& other) const
{
    const int left = position.x > other.position.x ? position.x : other.position.x;
    const int top = position.y > other.position.y ? position.y : other.position.y;
    const int right = GetRight() < other.GetRight() ? GetRight() : other.GetRight();
    const int bottom = GetBottom() < other.GetBottom() ? GetBottom() : other.GetBottom();
    int width = Sub(right, left);
    int height = Sub(bottom, top);
    // When the rectangles do not overlap, the result is empty, with zero width or height,
    // positioned at the larger of the two left and top edges.
    return C2DRectangle(left, top, width < 0 ? 0 : width, height < 0 ? 0 : height);
}

C2DRectangle& C2DRectangle::Subtract(const C2DRectangle& o)
{
    const int rRight = GetRight();
    const int rBottom = GetBottom();
    const int oRight = o.GetRight();
    const int oBottom = o.GetBottom();

    // This branch handles the case where o does not cover R's whole width.
    if (o.position.x > position.x || oRight < rRight)
    {
        // Not spanning horizontally: only a vertical band can cut off a left or right part.
        if (!(o.position.y <= position.y && oBottom >= rBottom))
            return *this;
        if (o.position.x > position.x)
        {
            // Here o covers R's right part: for R from 0 to 10 and o from 6 to 12, R keeps the
            // width 6.
            if (oRight >= rRight && o.position.x < rRight)
                size.width = Sub(o.position.x, position.x);
        }
        else if (oRight > position.x)
        {
            // Here o covers R's left part: for R from 0 to 10 and o ending at 4, R becomes x 4
            // with width 6.
            size.width = Sub(size.width, Sub(oRight, position.x));
            position.x = oRight;
        }
        return *this;
    }

    // Here o spans R horizontally, so only a top or bottom part can be cut off. If o lies strictly
    // inside R vertically, R is left unchanged.
    if (o.position.y > position.y)
    {
        // For R from y 0 to 10 and o from 7 reaching past 10, R keeps the height 7.
        if (oBottom >= rBottom && o.position.y < rBottom)
            size.height = Sub(o.position.y, position.y);
    }
    else if (oBottom > position.y)
    {
        // Covering R completely leaves a height of 0 or less: R is then empty.
        size.height = Sub(size.height, Sub(oBottom, position.y));
        position.y = oBottom;
    }
    return *this;
}

}  // namespace Core
}  // namespace Quarn
