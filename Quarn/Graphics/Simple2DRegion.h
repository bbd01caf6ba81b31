/*
 * Declares the region interface that paint code receives and its implementation over a platform
 * HIShape, which rectangles can be added to, intersected with or moved.
 */
#pragma once

#include "Platform/CoreGraphics/HIShape.h"
#include "Quarn/Core/2DGeometry.h"

namespace Quarn {
namespace Graphics {

// The set of pixels a paint has to cover.
class ISimple2DRegion
{
public:
    virtual Core::C2DRectangle GetBounds() const = 0;
    virtual bool IsEmpty() const = 0;
    // A new region owned by the caller.
    virtual ISimple2DRegion* Clone() const = 0;
    virtual void Intersect(const Core::C2DRectangle& rectangle) = 0;
    virtual void Offset(const Core::C2DPoint& delta) = 0;
    virtual Core::C2DRectangle GetIntersectionBounds(const Core::C2DRectangle& rectangle) const = 0;
    virtual ~ISimple2DRegion() {}
};

// Not copyable: the shape belongs to one object, so a second region is made only through Clone.
class CSimple2DRegion : public virtual ISimple2DRegion
{
public:
    explicit CSimple2DRegion(const Core::C2DRectangle& rectangle);
    ~CSimple2DRegion() override;

    CSimple2DRegion(const CSimple2DRegion&) = delete;
    CSimple2DRegion& operator=(const CSimple2DRegion&) = delete;

    Core::C2DRectangle GetBounds() const override;
    bool IsEmpty() const override;
    ISimple2DRegion* Clone() const override;
    void Intersect(const Core::C2DRectangle& rectangle) override;
    void Offset(const Core::C2DPoint& delta) override;
    Core::C2DRectangle GetIntersectionBounds(const Core::C2DRectangle& rectangle) const override;

    // Extends the region by a rectangle, so a region can be built up as a union.
    virtual void AddRectangle(const Core::C2DRectangle& rectangle);

private:
    // Adopts a shape already created, such as Clone's copy, and releases it when destroyed.
    explicit CSimple2DRegion(HIMutableShapeRef shape) : shape(shape), owned(1) {}

    HIMutableShapeRef shape;
    // Nonzero means the destructor releases the shape; both constructors set it.
    int owned;
};

}  // namespace Graphics
}  // namespace Quarn
