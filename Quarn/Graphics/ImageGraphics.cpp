/*
 * Draws slot 0 of a one-slot image catalog in one of three modes: unscaled at the repainted
 * position, tiled from the drawer's origin, or stretched over the drawer's size. The setters only
 * mark the scaled copy stale. UpdateStretchCache, run from Draw, then drops the copy and asks
 * CStretchedImage::Get for a new one for the current account, image and size. Hit testing follows
 * the mode: tiled points wrap into the image, and stretched points always hit.
 */
#include "Quarn/Graphics/ImageGraphics.h"

#include <memory>

#include "Quarn/Graphics/DrawSurface.h"
#include "Quarn/Graphics/Simple2DRegion.h"
#include "Quarn/Graphics/StretchedImage.h"

namespace Quarn {
namespace Graphics {

using Core::C2DPoint;
using Core::C2DRectangle;
using Core::C2DSize;

// One catalog slot; nothing is stretched yet, so there is no copy to rebuild.
CImageGraphics::CImageGraphics() : catalog(1), drawMode(eNormal), cacheDirty(false) {}

void CImageGraphics::SetLoadAccount(const Core::CLoadAccountPtr& loadAccount)
{
    account = loadAccount;
    cacheDirty = true;
}

void CImageGraphics::SetImage(const ISharedImage& image, const ISharedBitmap* mask)
{
    catalog.SetImage(0, image, mask);
    cacheDirty = true;
}

void CImageGraphics::SetAlphaImage(const ISharedImage& image, const ISharedBitmap* mask, unsigned char opacity)
{
    catalog.SetAlphaImage(0, image, mask, opacity);
    cacheDirty = true;
}

void CImageGraphics::UpdateStretchCache() const
{
    const C2DSize size = GetSize();
    // A resize is caught here by comparing the copy's size with the drawer's size, not by the
    // flag.
    if (stretchCache && stretchCache->GetBitmap().GetSize() != size)
        cacheDirty = true;
    if (!cacheDirty)
        return;
    // The copy this drawer held goes back (with its charge) once no drawer shows it.
    stretchCache.reset();
    // With the slot empty the cache stays null and the flag is still cleared, so nothing is
    // fetched again until a setter runs or the size changes.
    if (catalog.IsPresent(0))
        stretchCache = CStretchedImage::Get(account, *catalog.GetImage(0), size);
    cacheDirty = false;
}

void CImageGraphics::Draw(IDrawSurface& surface, const ISimple2DRegion* region)
{
    const C2DRectangle r =
        region != nullptr ? region->GetBounds() : C2DRectangle(0, 0, GetSize().width, GetSize().height);
    if (drawMode == eRepeat)
    {
        const C2DSize image = GetImageSize();
        if (image.width <= 0 || image.height <= 0)
            return;
        // Tiles start at the drawer's origin, whatever part of it is drawn.
        catalog.DrawTiledImage(0, surface, r, C2DPoint(0, 0));
    }
    else if (drawMode == eStretch)
    {
        UpdateStretchCache();
        if (!catalog.IsPresent(0))
            return;
        const IImage& image = *catalog.GetImage(0);
        if (!stretchCache)
        {
            // No copy to keep: the image is scaled straight into the part drawn.
            const C2DSize imageSize = image.GetSize();
            // The clip limits the scaling over the whole drawer to the repainted rectangle; saving
            // and restoring keeps that clip from reaching later drawing.
            surface.SaveState();
            surface.ClipToRectangle(r);
            surface.DrawImage(image, C2DRectangle(0, 0, imageSize.width, imageSize.height),
                              C2DRectangle(C2DPoint(0, 0), GetSize()));
            surface.RestoreState();
        }
        else if (stretchCache->Render(image))
        {
            // The copy has the drawer's size, so the repainted rectangle is read from it at the
            // same position it is drawn to.
            const CDIBBitmap& copy = stretchCache->GetBitmap();
            if (catalog.IsTransparent(0))
                surface.DrawBitmap(copy, r.position, r.position, r.size, 255);
            else
                surface.DrawBitmap(copy, r.position, r.position, r.size);
        }
    }
    else
    {
        catalog.DrawImage(0, surface, r, r.position);
    }
}

bool CImageGraphics::HitTest(const C2DPoint& point) const
{
    if (drawMode == eRepeat)
    {
        const C2DSize image = GetImageSize();
        // Guards the modulo below against a zero divisor.
        if (image.width <= 0 || image.height <= 0)
            return false;
        // Wraps the point into one tile: with a 32x20 image, (70, 45) is tested as (6, 5).
        return catalog.HitTest(0, C2DPoint(point.x % image.width, point.y % image.height), kMaskHitThreshold,
                               C2DPoint(0, 0));
    }
    if (drawMode == eStretch)
        return true;
    return catalog.HitTest(0, point, kMaskHitThreshold, C2DPoint(0, 0));
}

}  // namespace Graphics
}  // namespace Quarn
