/*
 * Draws one frame of the current film strip by shifting the repainted rectangle into the strip by
 * the frame's offset, and shifts hit-test points the same way. The plain image drawer uses the
 * rectangle unshifted. Fitting divides the largest strip along its stacking axis by the frame
 * count.
 */
#include "Quarn/Graphics/MultiFilmStripDrawer.h"

#include <algorithm>
#include <cstdint>

#include "Quarn/Graphics/Simple2DRegion.h"

namespace Quarn {
namespace Graphics {

using Core::C2DPoint;
using Core::C2DRectangle;
using Core::C2DSize;

namespace {

C2DRectangle RepaintRectangle(const ISimple2DRegion* region, const C2DSize& size)
{
    return region != nullptr ? region->GetBounds() : C2DRectangle(0, 0, size.width, size.height);
}

}  // namespace

C2DSize GetMaxImageSize(const CImageCatalog& catalog)
{
    // Width and height are taken separately, possibly from different slots; an empty catalog gives
    // 0 by 0.
    C2DSize largest(0, 0);
    for (int i = 0; i < catalog.GetCount(); ++i)
    {
        const C2DSize size = catalog.GetImageSize(i);
        largest.width = std::max(largest.width, size.width);
        largest.height = std::max(largest.height, size.height);
    }
    return largest;
}

C2DPoint CMultiFilmStripDrawer::GetFrameOffset() const
{
    const C2DSize strip = catalog.GetImageSize(currentImage);
    // Product first, then the division, as whole numbers; 64 bits so that any frame fits.
    const int64_t extent = vertical ? strip.height : strip.width;
    // A height of 10 with 4 frames puts frame 3 at 30 / 4 = 7, where dividing first would give 2 *
    // 3 = 6.
    int64_t offset = extent * currentFrame / GetFramesCount();
    // Frames far out of range only need to land outside the strip.
    offset = std::max<int64_t>(std::min<int64_t>(offset, INT32_MAX / 2), INT32_MIN / 2);
    return vertical ? C2DPoint(0, int(offset)) : C2DPoint(int(offset), 0);
}

void CMultiFilmStripDrawer::Draw(IDrawSurface& surface, const ISimple2DRegion* region)
{
    const C2DRectangle r = RepaintRectangle(region, GetSize());
    C2DRectangle source = r;
    // Only the source moves; the destination stays at the repainted position.
    source.Offset(GetFrameOffset());
    catalog.DrawImage(currentImage, surface, source, r.position);
}

bool CMultiFilmStripDrawer::HitTest(const C2DPoint& point) const
{
    return catalog.HitTest(currentImage, point + GetFrameOffset(), kMaskHitThreshold, C2DPoint(0, 0));
}

void CMultiFilmStripDrawer::SetCurrentImage(int index)
{
    if (index == currentImage)
        return;
    const int old = currentImage;
    currentImage = index;
    if (!catalog.IsSameImage(old, index))
        NotifyRedraw();
}

C2DSize CMultiFilmStripDrawer::GetMaxImageSize() const { return Graphics::GetMaxImageSize(catalog); }

void CMultiFilmStripDrawer::FitToImages()
{
    C2DSize size = GetMaxImageSize();
    if (vertical)
        size.height /= GetFramesCount();
    else
        size.width /= GetFramesCount();
    SetSize(size);
}

void CMultiImageDrawer::Draw(IDrawSurface& surface, const ISimple2DRegion* region)
{
    const C2DRectangle r = RepaintRectangle(region, GetSize());
    catalog.DrawImage(currentImage, surface, r, r.position);
}

void CMultiImageDrawer::FitToImages() { SetSize(GetMaxImageSize(catalog)); }

}  // namespace Graphics
}  // namespace Quarn
