#pragma once

#include "Quarn/Graphics/2DGraphicsBase.h"

namespace Quarn {
namespace Graphics {

// A drawer that paints nothing: the clickable area of a control painted into the background.
class C2DEmptyGraphics : public C2DGraphicsBase
{
public:
    C2DEmptyGraphics() : transparent(true), hitTestable(true) {}

    void Draw(IDrawSurface&, const ISimple2DRegion*) override {}
    bool HitTest(const Core::C2DPoint& point) const override
    {
        const Core::C2DSize size = GetSize();
        return hitTestable && point.x >= 0 && point.x < size.width && point.y >= 0 && point.y < size.height;
    }
    bool IsTransparent() const override { return transparent; }

    void SetTransparent(bool value) { transparent = value; }
    void SetHitTestable(bool value) { hitTestable = value; }

private:
    bool transparent;
    bool hitTestable;
};

}  // namespace Graphics
}  // namespace Quarn
