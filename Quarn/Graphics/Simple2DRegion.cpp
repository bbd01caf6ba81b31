/*
 * Wraps a mutable HIShape as a region that paint code can query and trim, with each method
 * forwarding to a shape call. Rectangles are converted with ToCGRect on the way in, and bounds
 * come back through BoundsOf on the way out. Every region made here owns its shape and releases it
 * when destroyed, while Clone and GetIntersectionBounds work on copies and leave the original
 * untouched.
 */
#include "Quarn/Graphics/Simple2DRegion.h"

#include "Quarn/Graphics/NativeGraphics.h"

namespace Quarn {
namespace Graphics {

namespace {

Core::C2DRectangle BoundsOf(HIShapeRef shape)
{
    // A null shape reads as an empty rectangle at the origin.
    if (shape == nullptr)
        return Core::C2DRectangle(0, 0, 0, 0);
    const CGRect b = HIShapeGetBounds(shape);
    // The origin is truncated while the size is rounded to nearest: bounds at x 1.7 with width 2.4
    // give x 1 and width 2.
    return Core::C2DRectangle(int(b.origin.x), int(b.origin.y), int(b.size.width + 0.5), int(b.size.height + 0.5));
}

}  // namespace

CSimple2DRegion::CSimple2DRegion(const Core::C2DRectangle& rectangle) : shape(nullptr), owned(1)
{
    const CGRect r = ToCGRect(rectangle);
    shape = HIShapeCreateMutableWithRect(&r);
}

CSimple2DRegion::~CSimple2DRegion()
{
    if (owned != 0)
        HIShapeRelease(shape);
}

Core::C2DRectangle CSimple2DRegion::GetBounds() const { return BoundsOf(shape); }

bool CSimple2DRegion::IsEmpty() const { return shape == nullptr || HIShapeIsEmpty(shape); }

ISimple2DRegion* CSimple2DRegion::Clone() const
{
    if (shape == nullptr)
        return new CSimple2DRegion(Core::C2DRectangle(0, 0, 0, 0));
    // The copy becomes the new region's own shape, adopted through the private constructor.
    return new CSimple2DRegion(HIShapeCreateMutableCopy(shape));
}

void CSimple2DRegion::Intersect(const Core::C2DRectangle& rectangle)
{
    const CGRect r = ToCGRect(rectangle);
    HIShapeIntersectWithRect(shape, &r);
}

void CSimple2DRegion::Offset(const Core::C2DPoint& delta) { HIShapeOffset(shape, delta.x, delta.y); }

Core::C2DRectangle CSimple2DRegion::GetIntersectionBounds(const Core::C2DRectangle& rectangle) const
{
    if (shape == nullptr)
        return Core::C2DRectangle(0, 0, 0, 0);
    HIMutableShapeRef part = HIShapeCreateMutableCopy(shape);
    const CGRect r = ToCGRect(rectangle);
    HIShapeIntersectWithRect(part, &r);
    const Core::C2DRectangle bounds = BoundsOf(part);
    HIShapeRelease(part);
    return bounds;
}

void CSimple2DRegion::AddRectangle(const Core::C2DRectangle& rectangle)
{
    const CGRect r = ToCGRect(rectangle);
    HIShapeUnionWithRect(shape, &r);
}

}  // namespace Graphics
}  // namespace Quarn
