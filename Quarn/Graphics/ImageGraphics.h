#pragma once

#include <memory>

#include "Quarn/Core/LoadAccount.h"
#include "Quarn/Graphics/2DGraphicsBase.h"
#include "Quarn/Graphics/ImageCatalog.h"

namespace Quarn {
namespace Graphics {

class CStretchedImage;

// The drawer of one image: unscaled in place, tiled from the drawer's origin, or stretched over
// the drawer through a cached scaled copy, shared with the other drawers of its load that
// stretch the same image to the same size.
class CImageGraphics : public C2DGraphicsBase
{
public:
    enum
    {
        eNormal = 0,
        eRepeat = 1,
        eStretch = 2,
    };

    CImageGraphics();

    void Draw(IDrawSurface& surface, const ISimple2DRegion* region) override;
    bool HitTest(const Core::C2DPoint& point) const override;
    bool IsTransparent() const override { return catalog.IsTransparent(0); }

    // No redraw: owners set the image before the drawer is shown.
    void SetImage(const ISharedImage& image, const ISharedBitmap* mask);
    void SetAlphaImage(const ISharedImage& image, const ISharedBitmap* mask, unsigned char opacity);
    Core::C2DSize GetImageSize() const { return catalog.GetImageSize(0); }
    void FitToImage() { SetSize(GetImageSize()); }
    void SetDrawMode(int mode) { SetAndRedraw(drawMode, mode); }
    int GetDrawMode() const { return drawMode; }
    // The load whose account pays for the scaled copy, and whose drawers share it.
    void SetLoadAccount(const Core::CLoadAccountPtr& account);

private:
    void UpdateStretchCache() const;

    CImageCatalog catalog;
    int drawMode;
    // Null while nothing is stretched, and when the load could not give a copy: the image is
    // then scaled into the surface at each draw.
    mutable std::shared_ptr<CStretchedImage> stretchCache;
    mutable bool cacheDirty;
    Core::CLoadAccountPtr account;
};

}  // namespace Graphics
}  // namespace Quarn
