#pragma once

namespace Quarn {
namespace Core {

class C2DRectangle;

// Integer 2D point (widget positions, offsets).
class C2DPoint
{
public:
    C2DPoint() : x(0), y(0) {}
    C2DPoint(int x, int y) : x(x), y(y) {}

    bool operator==(const C2DPoint& other) const { return x == other.x && y == other.y; }
    bool operator!=(const C2DPoint& other) const { return x != other.x || y != other.y; }
    C2DPoint& operator+=(const C2DPoint& other);
    C2DPoint& operator-=(const C2DPoint& other);
    C2DPoint operator+(const C2DPoint& other) const { return C2DPoint(*this) += other; }
    C2DPoint operator-(const C2DPoint& other) const { return C2DPoint(*this) -= other; }
    C2DPoint& Negate();
    // Left and top edges inclusive, right and bottom edges exclusive.
    bool IsInside(const C2DRectangle& rectangle) const;

    int x;
    int y;
};

// Point in fractional pixels, for anti-aliased drawing.
class C2DFloatPoint
{
public:
    C2DFloatPoint() : x(0), y(0) {}
    C2DFloatPoint(float x, float y) : x(x), y(y) {}

    float x;
    float y;
};

// Integer 2D size; a default size is 0 x 0.
class C2DSize
{
public:
    C2DSize() : width(0), height(0) {}
    C2DSize(int width, int height) : width(width), height(height) {}

    bool operator==(const C2DSize& other) const { return width == other.width && height == other.height; }
    bool operator!=(const C2DSize& other) const { return width != other.width || height != other.height; }

    int width;
    int height;
};

// Rectangle of the points x <= px < x + width, y <= py < y + height; a width or height of 0
// or less covers nothing.
class C2DRectangle
{
public:
    C2DRectangle() {}
    C2DRectangle(const C2DPoint& position, const C2DSize& size) : position(position), size(size) {}
    C2DRectangle(int x, int y, int width, int height) : position(x, y), size(width, height) {}
    // From two inclusive corners.
    C2DRectangle(const C2DPoint& first, const C2DPoint& last)
        : position(first), size(last.x - first.x + 1, last.y - first.y + 1)
    {}

    bool operator==(const C2DRectangle& other) const { return position == other.position && size == other.size; }
    bool operator!=(const C2DRectangle& other) const { return !(*this == other); }

    int GetX() const { return position.x; }
    int GetY() const { return position.y; }
    int GetWidth() const { return size.width; }
    int GetHeight() const { return size.height; }
    int GetRight() const;   // x + width, exclusive
    int GetBottom() const;  // y + height, exclusive
    bool IsEmpty() const { return size.width <= 0 || size.height <= 0; }

    C2DRectangle& Normalize();
    C2DRectangle& Offset(const C2DPoint& delta);
    C2DRectangle Intersection(const C2DRectangle& other) const;
    // Removes the part covered by other when what remains is one rectangle; otherwise the
    // rectangle is left as it is.
    C2DRectangle& Subtract(const C2DRectangle& other);

    C2DPoint position;
    C2DSize size;
};

}  // namespace Core
}  // namespace Quarn
