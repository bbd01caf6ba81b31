#pragma once

#include "Quarn/Core/2DGeometry.h"
#include "Quarn/Core/EventProvider.h"
#include "Quarn/Graphics/2DSize.h"

namespace Quarn {
namespace Graphics {

class IDrawSurface;
class ISimple2DRegion;

// Something that paints itself in its own coordinates ((0, 0) top-left, y down) and answers
// hit tests.
class I2DDrawer
{
public:
    // region: the part to repaint in drawer coordinates, null for everything.
    virtual void Draw(IDrawSurface& surface, const ISimple2DRegion* region) = 0;
    virtual bool HitTest(const Core::C2DPoint& point) const = 0;
    virtual ~I2DDrawer() {}
};

// A drawer with a size, an event for the rectangles to repaint and a transparency query.
// Descriptions that show a picture (actions) hold one and may own it.
class I2DGraphics : public virtual I2DDrawer, public virtual I2DSize
{
public:
    virtual Core::TIArgEventProvider<const Core::C2DRectangle&>& GetRedrawEvent() = 0;
    // True when what lies beneath shows through somewhere.
    virtual bool IsTransparent() const = 0;
};

}  // namespace Graphics
}  // namespace Quarn
