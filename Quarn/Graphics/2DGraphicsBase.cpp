/*
 * Implements the size setter shared by every drawer and the painting of two drawers: a rectangle
 * outline and a solid colour fill.
 */
#include "Quarn/Graphics/2DGraphicsBase.h"

#include "Quarn/Graphics/2DRectangleGraphics.h"
#include "Quarn/Graphics/ColorDrawer.h"
#include "Quarn/Graphics/DrawSurface.h"
#include "Quarn/Graphics/Simple2DRegion.h"

namespace Quarn {
namespace Graphics {

void C2DGraphicsBase::SetSize(const Core::C2DSize& requested)
{
    // Compared before clamping: a negative request notifies even when the clamped size is the same.
    if (requested == size)
        return;
    // The request is stored first and clamped afterwards, so (-5, 10) is kept as (0, 10).
    size = requested;
    if (size.width < 0)
        size.width = 0;
    if (size.height < 0)
        size.height = 0;
    // Listeners are told only after clamping, so a GetSize call made from the event already sees
    // the final size.
    sizeChanged.Notify();
}

void C2DRectangleGraphics::Draw(IDrawSurface& surface, const ISimple2DRegion*)
{
    const Core::C2DSize size = GetSize();
    // Only a drawer with both dimensions at zero is skipped; a 0 by 10 drawer still strokes its
    // outline.
    if (size.width == 0 && size.height == 0)
        return;
    surface.SetTransparentBackground(true);
    surface.SetPenColor(color);
    surface.SetPenStyle(penStyle);
    // The region is not used: the whole outline is stroked at the drawer's own origin.
    surface.DrawRectangle(Core::C2DRectangle(0, 0, size.width, size.height));
}

void CColorDrawer::Draw(IDrawSurface& surface, const ISimple2DRegion* region)
{
    // With a region, only its bounding box is filled; with none, the whole drawer is filled.
    const Core::C2DRectangle r =
        region != nullptr ? region->GetBounds() : Core::C2DRectangle(0, 0, GetSize().width, GetSize().height);
    surface.SetBrushColor(color);
    surface.FillRectangle(r);
}

}  // namespace Graphics
}  // namespace Quarn
