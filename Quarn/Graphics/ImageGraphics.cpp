#include "Quarn/Graphics/ImageGraphics.h"

#include <memory>

#include "Quarn/Graphics/DrawSurface.h"
#include "Quarn/Graphics/Simple2DRegion.h"

namespace Quarn {
namespace Graphics {

using Core::C2DPoint;
using Core::C2DRectangle;
using Core::C2DSize;

CImageGraphics::CImageGraphics() : catalog(1), drawMode(eNormal), stretchCache(C2DSize(0, 0), 32), cacheDirty(false) {}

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
    if (stretchCache.GetSize() != size)
    {
        stretchCache.Resize(size);
        cacheDirty = true;
    }
    if (!cacheDirty || !catalog.IsPresent(0))
        return;
    // Cleared first: a new image with alpha must not show the previous one through.
    stretchCache.Clear();
    std::unique_ptr<IDrawSurface> surface(stretchCache.GetDrawSurface(0));
    if (surface)
    {
        const IImage& image = *catalog.GetImage(0);
        const C2DSize imageSize = image.GetSize();
        surface->DrawImage(image, C2DRectangle(0, 0, imageSize.width, imageSize.height),
                           C2DRectangle(C2DPoint(0, 0), stretchCache.GetSize()));
    }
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
        if (catalog.IsTransparent(0))
            surface.DrawBitmap(stretchCache, r.position, r.position, r.size, 255);
        else
            surface.DrawBitmap(stretchCache, r.position, r.position, r.size);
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
        if (image.width <= 0 || image.height <= 0)
            return false;
        return catalog.HitTest(0, C2DPoint(point.x % image.width, point.y % image.height), kMaskHitThreshold,
                               C2DPoint(0, 0));
    }
    if (drawMode == eStretch)
    {
        UpdateStretchCache();
        return true;
    }
    return catalog.HitTest(0, point, kMaskHitThreshold, C2DPoint(0, 0));
}

}  // namespace Graphics
}  // namespace Quarn
