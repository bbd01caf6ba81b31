#pragma once

#include "Quarn/Graphics/2DGraphicsBase.h"
#include "Quarn/Graphics/Color.h"

namespace Quarn {
namespace Graphics {

// A plain opaque fill.
class CColorDrawer : public C2DGraphicsBase
{
public:
    CColorDrawer(const CColor& color, bool hitTest) : color(color), hitTest(hitTest) {}

    // Fills the region's bounds, or the whole drawer without a region.
    void Draw(IDrawSurface& surface, const ISimple2DRegion* region) override;
    bool HitTest(const Core::C2DPoint&) const override { return hitTest; }
    bool IsTransparent() const override { return false; }

    void SetColor(const CColor& newColor) { SetAndRedraw(color, newColor); }
    const CColor& GetColor() const { return color; }

private:
    CColor color;
    bool hitTest;
};

}  // namespace Graphics
}  // namespace Quarn
