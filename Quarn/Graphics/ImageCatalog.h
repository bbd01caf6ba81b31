#pragma once

#include "Quarn/Core/2DGeometry.h"
#include "Quarn/Core/DynamicVector.h"
#include "Quarn/Graphics/Bitmap.h"
#include "Quarn/Graphics/Color.h"
#include "Quarn/Graphics/Image.h"

namespace Quarn {
namespace Graphics {

class IDrawSurface;

// One image of a catalog with its hit-test mask; owns a reference of each.
class CImageElement
{
public:
    CImageElement(IImage* image, IBitmap* mask) : image(image), mask(mask) {}
    virtual ~CImageElement();

    CImageElement(const CImageElement&) = delete;
    CImageElement& operator=(const CImageElement&) = delete;

    // The whole image with its top-left corner at the position.
    virtual void Draw(IDrawSurface& surface, const Core::C2DPoint& position) const;
    // The part of the image under the source rectangle (clipped to the image) at the position.
    virtual void Draw(IDrawSurface& surface, const Core::C2DRectangle& source, const Core::C2DPoint& position) const;
    virtual bool IsTransparent() const = 0;
    // The image repeated over the destination from the anchor, in one fill.
    void DrawTiled(IDrawSurface& surface, const Core::C2DRectangle& destination, const Core::C2DPoint& anchor) const;

    IImage* GetImage() const { return image; }
    IBitmap* GetMask() const { return mask; }

protected:
    // 255 draws with the plain form.
    virtual unsigned char GetOpacity() const { return 255; }

private:
    IImage* image;
    IBitmap* mask;
};

class CNormalImageElement : public CImageElement
{
public:
    using CImageElement::CImageElement;
    bool IsTransparent() const override { return false; }
};

class CAlphaImageElement : public CImageElement
{
public:
    CAlphaImageElement(IImage* image, IBitmap* mask, unsigned char opacity)
        : CImageElement(image, mask), opacity(opacity)
    {}
    bool IsTransparent() const override { return true; }

protected:
    unsigned char GetOpacity() const override { return opacity; }

private:
    unsigned char opacity;
};

// Indexed images with their masks; a slot may be empty. Owns its elements.
class CImageCatalog
{
public:
    explicit CImageCatalog(int count = 0);
    virtual ~CImageCatalog();

    CImageCatalog(const CImageCatalog&) = delete;
    CImageCatalog& operator=(const CImageCatalog&) = delete;

    int GetCount() const { return elements.GetSize(); }
    // Deletes the elements at and after count; added slots are empty.
    void SetCount(int count);
    void SetImage(int index, const ISharedImage& image, const ISharedBitmap* mask);
    void SetAlphaImage(int index, const ISharedImage& image, const ISharedBitmap* mask, unsigned char opacity);
    // The slot must be present.
    IImage* GetImage(int index) const { return elements[index]->GetImage(); }
    bool IsPresent(int index) const { return index >= 0 && index < GetCount() && elements[index] != nullptr; }
    Core::C2DSize GetImageSize(int index) const;
    bool IsTransparent(int index) const;
    bool IsSameImage(int a, int b) const;
    void DrawImage(int index, IDrawSurface& surface, const Core::C2DRectangle& source,
                   const Core::C2DPoint& position) const;
    void DrawTiledImage(int index, IDrawSurface& surface, const Core::C2DRectangle& destination,
                        const Core::C2DPoint& anchor) const;
    // By the mask's grey level (above the threshold hits) or, without a mask, the image bounds.
    bool HitTest(int index, const Core::C2DPoint& point, float threshold, const Core::C2DPoint& origin) const;

private:
    void Put(int index, CImageElement* element);

    Core::TDynamicVector<CImageElement*, Core::CStepGrowthStrategy, Core::TEqualOperatorCopier> elements;
};

// A catalog whose number of images changes at run time.
class CDynamicImageCatalog : public CImageCatalog
{
public:
    using CImageCatalog::CImageCatalog;
};

// The threshold every drawer of the graphics hit-tests masks with.
const float kMaskHitThreshold = 0.2f;

// Black outside the bitmap or without pixel access.
CColor GetBitmapPixel(const IBitmap& bitmap, const Core::C2DPoint& point);
void DrawImageIntoBitmap(const IImage& image, IBitmap& bitmap, int surfaceArgument, const Core::C2DPoint& position);
// A new 32-bit bitmap: the colour bitmap premultiplied by the mask's grey level as alpha.
CDIBBitmap* ApplyMask(const IBitmap& colour, const IBitmap& mask);
// A new 8-bit grey bitmap of the image's alpha.
ISharedBitmap* ExtractAlphaMask(const IImage& image);
// A new image: the image with the grey level of the mask image as alpha.
ISharedImage* CombineImageAndMask(const IImage& image, const IImage& mask, int surfaceArgument);

}  // namespace Graphics
}  // namespace Quarn
