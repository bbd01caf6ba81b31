#pragma once

#include "Quarn/Graphics/2DGraphicsBase.h"
#include "Quarn/Graphics/ImageCatalog.h"

namespace Quarn {
namespace Graphics {

// Shows one frame of one film strip: strips are images holding all frames of an animation
// stacked (vertical) or side by side; one strip per catalog slot.
class CMultiFilmStripDrawer : public C2DGraphicsBase
{
public:
    CMultiFilmStripDrawer() : imagesCount(1), vertical(true), currentImage(0), currentFrame(0) {}

    void Draw(IDrawSurface& surface, const ISimple2DRegion* region) override;
    bool HitTest(const Core::C2DPoint& point) const override;
    bool IsTransparent() const override { return catalog.IsTransparent(currentImage); }

    CDynamicImageCatalog& GetCatalog() { return catalog; }
    // No redraw when both slots show the same native image.
    void SetCurrentImage(int index);
    int GetCurrentImage() const { return currentImage; }
    void SetCurrentFrame(int frame) { SetAndRedraw(currentFrame, frame); }
    int GetCurrentFrame() const { return currentFrame; }
    Core::C2DSize GetMaxImageSize() const;
    // One frame of the largest strip.
    void FitToImages();
    // Store only; the owner refits. A count below 1 is taken as 1.
    void SetImagesCount(int count) { imagesCount = count; }
    int GetImagesCount() const { return imagesCount; }
    void SetVertical(bool value) { vertical = value; }
    bool IsVertical() const { return vertical; }

private:
    int GetFramesCount() const { return imagesCount < 1 ? 1 : imagesCount; }
    // Where the current frame starts in the current strip.
    Core::C2DPoint GetFrameOffset() const;

    CDynamicImageCatalog catalog;
    int imagesCount;
    bool vertical;
    int currentImage;
    int currentFrame;
};

// Shows one image of a catalog.
class CMultiImageDrawer : public C2DGraphicsBase
{
public:
    CMultiImageDrawer() : currentImage(0) {}

    void Draw(IDrawSurface& surface, const ISimple2DRegion* region) override;
    bool HitTest(const Core::C2DPoint& point) const override
    {
        return catalog.HitTest(currentImage, point, kMaskHitThreshold, Core::C2DPoint(0, 0));
    }
    bool IsTransparent() const override { return catalog.IsTransparent(currentImage); }

    CDynamicImageCatalog& GetCatalog() { return catalog; }
    const CDynamicImageCatalog& GetCatalog() const { return catalog; }
    void SetCurrentImage(int index) { SetAndRedraw(currentImage, index); }
    int GetCurrentImage() const { return currentImage; }
    void FitToImages();

private:
    CDynamicImageCatalog catalog;
    int currentImage;
};

// The largest width and the largest height over the catalog's slots.
Core::C2DSize GetMaxImageSize(const CImageCatalog& catalog);

}  // namespace Graphics
}  // namespace Quarn
