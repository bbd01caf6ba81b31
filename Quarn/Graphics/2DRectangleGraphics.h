/*
 * A drawer that strokes the outline of its own rectangle in a settable colour, is never hit and
 * reports itself transparent.
 */
#pragma once

#include "Quarn/Graphics/2DGraphicsBase.h"
#include "Quarn/Graphics/Color.h"

namespace Quarn {
namespace Graphics {

// The outline of the drawer rectangle.
class C2DRectangleGraphics : public C2DGraphicsBase
{
public:
    C2DRectangleGraphics() : color(255, 255, 255), penStyle(0) {}

    void Draw(IDrawSurface& surface, const ISimple2DRegion* region) override;
    bool HitTest(const Core::C2DPoint&) const override { return false; }
    bool IsTransparent() const override { return true; }

    // SetAndRedraw only notifies the redraw event when the colour really changes.
    void SetColor(const CColor& newColor) { SetAndRedraw(color, newColor); }
    const CColor& GetColor() const { return color; }

private:
    CColor color;
    int penStyle;
};

}  // namespace Graphics
}  // namespace Quarn
