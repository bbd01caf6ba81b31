/*
 * Draws a bar as four strips along its axis: the start margin, the filled length, the rest and the
 * end margin. Each strip is cut from the current state's normal or selected image at the same
 * place. GetFilledPixels turns the position into whole pixels, both here and for the meter that
 * places the thumb.
 */
#include "Quarn/Controls/MultiBitmapLinearDrawer.h"

#include "Quarn/Graphics/MultiFilmStripDrawer.h"

#include <algorithm>
#include <cmath>

namespace Quarn {
namespace DataModel {
namespace GUIWidgets {

using Core::C2DPoint;
using Core::C2DRectangle;
using Core::C2DSize;

int GetFilledPixels(int length, float position)
{
    // Adding 0.5 and truncating rounds to the nearest pixel, e.g. length 10 at 0.25 gives
    // trunc(3.0) = 3 and at 0.24 gives trunc(2.9) = 2.
    const double filled = std::trunc(static_cast<double>(static_cast<float>(length) * position) + 0.5);
    // Limited before the conversion, so that no position can overflow it.
    if (std::isnan(filled))
        return 0;
    return static_cast<int>(std::max(-1e9, std::min(1e9, filled)));
}

CMultiBitmapLinearDrawer::CMultiBitmapLinearDrawer()
    : position(0.0f), currentImage(0), reverse(false), horizontal(false), marginBefore(0), marginAfter(0)
{}

void CMultiBitmapLinearDrawer::SetPosition(float value)
{
    // The stored position stays a number, and the last one keeps showing.
    if (std::isnan(value))
        return;
    SetAndRedraw(position, value);
}

void CMultiBitmapLinearDrawer::Draw(Graphics::IDrawSurface& surface, const Graphics::ISimple2DRegion*)
{
    const C2DSize size = GetSize();
    const int W = size.width, H = size.height, mb = marginBefore, ma = marginAfter;
    // Only the pixels between the margins follow the position, e.g. W 100 with margins 5 and 5
    // gives span 90, and position 0.5 fills b = 45.
    const int span = (horizontal ? W : H) - mb - ma;
    const int b = GetFilledPixels(span, position);
    // Start margin, near part (filled length, next to the start), far part, end margin.
    C2DRectangle parts[4];
    if (horizontal)
    {
        parts[0] = C2DRectangle(0, 0, mb, H);
        parts[1] = C2DRectangle(mb, 0, b, H);
        parts[2] = C2DRectangle(mb + b, 0, span - b, H);
        parts[3] = C2DRectangle(W - ma, 0, ma, H);
    }
    else
    {
        // Screen y grows downwards, so the start margin is the bottom strip. The filled part sits
        // just above it, e.g. H 100, margins 5 and 5, b 45 fills y 50 to 94.
        parts[0] = C2DRectangle(0, H - mb, W, mb);
        parts[1] = C2DRectangle(0, ma + span - b, W, b);
        parts[2] = C2DRectangle(0, ma, W, span - b);
        parts[3] = C2DRectangle(0, 0, W, ma);
    }
    // The start margin shows filled once the position leaves 0, and the end margin only at exactly
    // 1. The middle strips are filled and unfilled, and reverse swaps every choice.
    const bool selected[4] = {(position != 0.0f) != reverse, !reverse, reverse, (position == 1.0f) != reverse};
    for (int i = 0; i < 4; ++i)
    {
        if (parts[i].IsEmpty())
            continue;
        const Graphics::CImageCatalog& images = selected[i] ? selectedImages : normalImages;
        images.DrawImage(currentImage, surface, parts[i], parts[i].position);
    }
}

bool CMultiBitmapLinearDrawer::HitTest(const C2DPoint& point) const
{
    const C2DSize image = normalImages.GetImageSize(currentImage);
    bool inSelected;
    if (horizontal)
        inSelected = point.x < GetFilledPixels(image.width, position);
    else
        inSelected = !(point.y < GetFilledPixels(image.height, position));
    const Graphics::CImageCatalog& images = inSelected ? selectedImages : normalImages;
    return images.HitTest(currentImage, point, Graphics::kMaskHitThreshold, C2DPoint(0, 0));
}

bool CMultiBitmapLinearDrawer::IsTransparent() const
{
    return normalImages.IsTransparent(currentImage) || selectedImages.IsTransparent(currentImage);
}

void CMultiBitmapLinearDrawer::ComputeSize()
{
    const C2DSize normal = Graphics::GetMaxImageSize(normalImages);
    const C2DSize selected = Graphics::GetMaxImageSize(selectedImages);
    SetSize(C2DSize(std::max(normal.width, selected.width), std::max(normal.height, selected.height)));
}

}  // namespace GUIWidgets
}  // namespace DataModel
}  // namespace Quarn
