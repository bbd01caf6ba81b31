#pragma once

#include "Quarn/Graphics/2DGraphicsBase.h"
#include "Quarn/Graphics/ImageCatalog.h"

namespace Quarn {
namespace DataModel {
namespace GUIWidgets {

// A bar that fills from its start (the bottom, or the left when horizontal) up to a position:
// every pixel is taken, at the same place, from the normal or from the selected (filled) image
// of the current state. Margins at both ends are drawn filled only at the ends of the range;
// reverse fills the complement.
class CMultiBitmapLinearDrawer : public Graphics::C2DGraphicsBase
{
public:
    CMultiBitmapLinearDrawer();

    void Draw(Graphics::IDrawSurface& surface, const Graphics::ISimple2DRegion* region) override;
    bool HitTest(const Core::C2DPoint& point) const override;
    bool IsTransparent() const override;

    // Each setter repaints the whole bar when the value changes; a NaN position changes nothing.
    void SetPosition(float value);
    float GetPosition() const { return position; }
    void SetCurrentImage(int index) { SetAndRedraw(currentImage, index); }
    int GetCurrentImage() const { return currentImage; }
    void SetReverse(bool value) { SetAndRedraw(reverse, value); }
    bool IsReverse() const { return reverse; }
    void SetHorizontal(bool value) { SetAndRedraw(horizontal, value); }
    bool IsHorizontal() const { return horizontal; }
    // Pixels at the start of the range (left, or bottom when vertical).
    void SetMarginBefore(int value) { SetAndRedraw(marginBefore, value); }
    int GetMarginBefore() const { return marginBefore; }
    // Pixels at the end of the range (right, or top when vertical).
    void SetMarginAfter(int value) { SetAndRedraw(marginAfter, value); }
    int GetMarginAfter() const { return marginAfter; }
    // The largest width and height over both catalogs.
    void ComputeSize();

    Graphics::CDynamicImageCatalog& GetNormalImages() { return normalImages; }
    Graphics::CDynamicImageCatalog& GetSelectedImages() { return selectedImages; }

private:
    Graphics::CDynamicImageCatalog normalImages;
    Graphics::CDynamicImageCatalog selectedImages;
    float position;
    int currentImage;
    bool reverse;
    bool horizontal;
    int marginBefore;
    int marginAfter;
};

// The pixels of a length filled at a position: the nearest whole pixel, halves going up.
int GetFilledPixels(int length, float position);

}  // namespace GUIWidgets
}  // namespace DataModel
}  // namespace Quarn
