/*
 * Keeps a shape as a plain list of rectangles that may overlap, and answers every question by
 * walking that list. Every rectangle that comes in, whether through creation or union, is first
 * put into a form with non-negative size by Standardise. Intersection clips each stored rectangle
 * through Intersect and drops the ones that come out empty. Offset only moves origins. Bounds and
 * point tests therefore never have to deal with an empty or inverted rectangle.
 */
#include "Platform/CoreGraphics/HIShape.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "Platform/CoreGraphics/Objects.h"

// A union of rectangles; empty rectangles are never kept, so the shape is empty exactly when
// the list is.
struct HIShape : CGObject
{
    // May hold overlapping rectangles, since union appends without merging; bounds and point tests
    // stay correct either way.
    std::vector<CGRect> rects;

    void Add(const CGRect& r)
    {
        if (r.size.width > 0 && r.size.height > 0)
            rects.push_back(r);
    }
};

namespace {

// An overlap that does not exist comes out with a zero width or height, not a negative one; for
// example, (0,0,10,10) and (5,5,10,10) give (5,5,5,5).
CGRect Intersect(const CGRect& a, const CGRect& b)
{
    const CGFloat x1 = std::max(a.origin.x, b.origin.x), y1 = std::max(a.origin.y, b.origin.y);
    const CGFloat x2 = std::min(a.origin.x + a.size.width, b.origin.x + b.size.width);
    const CGFloat y2 = std::min(a.origin.y + a.size.height, b.origin.y + b.size.height);
    return CGRectMake(x1, y1, std::max<CGFloat>(0, x2 - x1), std::max<CGFloat>(0, y2 - y1));
}

// Rectangles given with a negative size cover the same area as their normalised form.
CGRect Standardise(const CGRect* rect)
{
    // For example, (10,0,-4,3) becomes (6,0,4,3).
    CGRect r = *rect;
    if (r.size.width < 0)
        r.origin.x += r.size.width, r.size.width = -r.size.width;
    if (r.size.height < 0)
        r.origin.y += r.size.height, r.size.height = -r.size.height;
    return r;
}

}  // namespace

HIMutableShapeRef HIShapeCreateMutableWithRect(const CGRect* rect)
{
    // Freed when filling it runs out of memory, as a failed creation returns nothing.
    std::unique_ptr<HIShape> shape(new HIShape);
    if (rect != nullptr)
        shape->Add(Standardise(rect));
    return shape.release();
}

HIMutableShapeRef HIShapeCreateMutableCopy(HIShapeRef shape)
{
    // The vector copy below can throw; the unique_ptr then frees the new shape, as it does on
    // creation.
    std::unique_ptr<HIShape> copy(new HIShape);
    if (shape != nullptr)
        copy->rects = shape->rects;
    return copy.release();
}

void HIShapeRelease(HIShapeRef shape) { CGObjectRelease(shape); }

bool HIShapeIsEmpty(HIShapeRef shape) { return shape == nullptr || shape->rects.empty(); }

CGRect HIShapeGetBounds(HIShapeRef shape)
{
    if (HIShapeIsEmpty(shape))
        return CGRectMake(0, 0, 0, 0);
    // Starting from the first rectangle's origin is enough, because the list is non-empty here and
    // each rectangle's far edge is at least its origin.
    CGFloat x1 = shape->rects[0].origin.x, y1 = shape->rects[0].origin.y, x2 = x1, y2 = y1;
    for (const CGRect& r : shape->rects)
    {
        x1 = std::min(x1, r.origin.x), y1 = std::min(y1, r.origin.y);
        x2 = std::max(x2, r.origin.x + r.size.width), y2 = std::max(y2, r.origin.y + r.size.height);
    }
    return CGRectMake(x1, y1, x2 - x1, y2 - y1);
}

bool HIShapeContainsPoint(HIShapeRef shape, const CGPoint* point)
{
    if (shape == nullptr || point == nullptr)
        return false;
    // The left and top edges are inside and the right and bottom edges are not: (0,0,10,10) holds
    // (0,0) but not (10,5).
    for (const CGRect& r : shape->rects)
        if (point->x >= r.origin.x && point->y >= r.origin.y && point->x < r.origin.x + r.size.width &&
            point->y < r.origin.y + r.size.height)
            return true;
    return false;
}

void HIShapeUnionWithRect(HIMutableShapeRef shape, const CGRect* rect)
{
    if (shape != nullptr && rect != nullptr)
        shape->Add(Standardise(rect));
}

void HIShapeIntersectWithRect(HIMutableShapeRef shape, const CGRect* rect)
{
    if (shape == nullptr || rect == nullptr)
        return;
    const CGRect clip = Standardise(rect);
    // Built apart and swapped in at the end, so a push_back that throws leaves the shape as it
    // was.
    std::vector<CGRect> kept;
    for (const CGRect& r : shape->rects)
    {
        const CGRect part = Intersect(r, clip);
        // Dropping empty parts keeps the rule that an empty list means an empty shape.
        if (part.size.width > 0 && part.size.height > 0)
            kept.push_back(part);
    }
    shape->rects.swap(kept);
}

void HIShapeOffset(HIMutableShapeRef shape, CGFloat dx, CGFloat dy)
{
    if (shape == nullptr)
        return;
    // Sizes are untouched, so no rectangle becomes empty.
    for (CGRect& r : shape->rects)
        r.origin.x += dx, r.origin.y += dy;
}
