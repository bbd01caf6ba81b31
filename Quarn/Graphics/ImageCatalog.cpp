/*
 * Keeps an indexed list of owned image elements, each pairing a shared image reference with an
 * optional mask bitmap, and draws or hit-tests them by index. SetImage and SetAlphaImage take new
 * references through NewElement and Put them in a slot, deleting any element already there. Every
 * query checks IsPresent first, so empty or out-of-range slots give default answers. The free
 * functions work on whole bitmaps: reading one pixel, drawing an image in, and turning a grey mask
 * into premultiplied alpha or an image's alpha into a grey mask.
 */
#include "Quarn/Graphics/ImageCatalog.h"

#include <memory>

#include "Quarn/Graphics/DrawSurface.h"
#include "Quarn/Graphics/RGBPixelAccess.h"

namespace Quarn {
namespace Graphics {

using Core::C2DPoint;
using Core::C2DRectangle;
using Core::C2DSize;

// The element owns one reference of the image and one of the mask, so deleting it gives both back.
CImageElement::~CImageElement()
{
    delete image;
    delete mask;
}

void CImageElement::Draw(IDrawSurface& surface, const C2DPoint& position) const
{
    Draw(surface, C2DRectangle(C2DPoint(0, 0), image->GetSize()), position);
}

void CImageElement::Draw(IDrawSurface& surface, const C2DRectangle& source, const C2DPoint& position) const
{
    const C2DSize size = image->GetSize();
    // Clipping to the image bounds means a source lying wholly outside the image draws nothing.
    const C2DRectangle part = source.Intersection(C2DRectangle(0, 0, size.width, size.height));
    if (part.IsEmpty())
        return;
    // Only opaque normal elements take the form without opacity; alpha elements always pass their
    // opacity, even 255, because they report transparent.
    if (GetOpacity() == 255 && !IsTransparent())
        surface.DrawImage(*image, part.position, position, part.size);
    else
        surface.DrawImage(*image, part.position, position, part.size, GetOpacity());
}

void CImageElement::DrawTiled(IDrawSurface& surface, const C2DRectangle& destination, const C2DPoint& anchor) const
{
    // Tiling always passes the opacity, whatever kind the element is.
    surface.DrawTiledImage(*image, destination, anchor, GetOpacity());
}

namespace {

// The references are the element's once it is made, and freed if making it runs out of memory.
template <class Element, class... Extra>
CImageElement* NewElement(const ISharedImage& image, const ISharedBitmap* mask, Extra... extra)
{
    std::unique_ptr<ISharedImage> reference(image.CreateReference());
    std::unique_ptr<ISharedBitmap> maskReference(mask != nullptr ? mask->CreateReference() : nullptr);
    CImageElement* element = new Element(reference.get(), maskReference.get(), extra...);
    // The references are released only after the element exists; if new throws first, the unique
    // pointers free them.
    reference.release();
    maskReference.release();
    return element;
}

}  // namespace

CImageCatalog::CImageCatalog(int count) { SetCount(count); }

// Shrinking to zero deletes every element.
CImageCatalog::~CImageCatalog() { SetCount(0); }

void CImageCatalog::SetCount(int count)
{
    if (count < 0)
        count = 0;
    const int old = GetCount();
    // The elements past the new count are deleted before SetSize drops their pointers.
    for (int i = count; i < old; ++i)
        delete elements[i];
    elements.SetSize(count);
    // New slots are nulled so that IsPresent reports them empty.
    for (int i = old; i < count; ++i)
        elements[i] = nullptr;
}

void CImageCatalog::Put(int index, CImageElement* element)
{
    // Replacing a slot deletes the old element together with its references.
    delete elements[index];
    elements[index] = element;
}

void CImageCatalog::SetImage(int index, const ISharedImage& image, const ISharedBitmap* mask)
{
    // An out-of-range index returns before NewElement, so no references are taken.
    if (index < 0 || index >= GetCount())
        return;
    Put(index, NewElement<CNormalImageElement>(image, mask));
}

void CImageCatalog::SetAlphaImage(int index, const ISharedImage& image, const ISharedBitmap* mask,
                                  unsigned char opacity)
{
    if (index < 0 || index >= GetCount())
        return;
    Put(index, NewElement<CAlphaImageElement>(image, mask, opacity));
}

C2DSize CImageCatalog::GetImageSize(int index) const
{
    return IsPresent(index) ? elements[index]->GetImage()->GetSize() : C2DSize(0, 0);
}

bool CImageCatalog::IsTransparent(int index) const
{
    return IsPresent(index) ? elements[index]->IsTransparent() : true;
}

bool CImageCatalog::IsSameImage(int a, int b) const
{
    // Native image pointers are compared, so two references to one shared image match; an empty
    // slot never matches.
    return IsPresent(a) && IsPresent(b) &&
           elements[a]->GetImage()->GetNativeImage() == elements[b]->GetImage()->GetNativeImage();
}

void CImageCatalog::DrawImage(int index, IDrawSurface& surface, const C2DRectangle& source,
                              const C2DPoint& position) const
{
    if (IsPresent(index))
        elements[index]->Draw(surface, source, position);
}

void CImageCatalog::DrawTiledImage(int index, IDrawSurface& surface, const C2DRectangle& destination,
                                   const C2DPoint& anchor) const
{
    if (IsPresent(index))
        elements[index]->DrawTiled(surface, destination, anchor);
}

bool CImageCatalog::HitTest(int index, const C2DPoint& point, float threshold, const C2DPoint& origin) const
{
    if (!IsPresent(index))
        return false;
    const C2DPoint p = point - origin;
    const IBitmap* mask = elements[index]->GetMask();
    if (mask != nullptr)
    {
        const C2DSize size = mask->GetSize();
        if (!p.IsInside(C2DRectangle(0, 0, size.width, size.height)))
            return false;
        const CColor c = GetBitmapPixel(*mask, p);
        // The grey level weights green twice: white gives (255 + 510 + 255) >> 2 = 255, or 1.0,
        // which hits at kMaskHitThreshold 0.2; a grey of 40 gives about 0.157, which misses.
        const int level = (c.red + 2 * c.green + c.blue) >> 2;
        return float(level) * (1.0f / 255.0f) > threshold;
    }
    // Without a mask, any point inside the image bounds hits.
    const C2DSize size = elements[index]->GetImage()->GetSize();
    return p.IsInside(C2DRectangle(0, 0, size.width, size.height));
}

CColor GetBitmapPixel(const IBitmap& bitmap, const C2DPoint& point)
{
    const C2DSize size = bitmap.GetSize();
    if (!point.IsInside(C2DRectangle(0, 0, size.width, size.height)))
        return CColor(0, 0, 0);
    // The pixel access is made for this one read and freed on return.
    std::unique_ptr<IRGBPixelAccess> access(bitmap.GetPixelAccess());
    return access ? access->GetPixel(point) : CColor(0, 0, 0);
}

void DrawImageIntoBitmap(const IImage& image, IBitmap& bitmap, int surfaceArgument, const C2DPoint& position)
{
    // The surface is freed when the function returns; without a surface the bitmap stays as it
    // was.
    std::unique_ptr<IDrawSurface> surface(bitmap.GetDrawSurface(surfaceArgument));
    if (surface)
        surface->DrawImage(image, C2DPoint(0, 0), position, image.GetSize());
}

CDIBBitmap* ApplyMask(const IBitmap& colour, const IBitmap& mask)
{
    const C2DSize size = colour.GetSize();
    // The caller owns the result on every path, including the early return.
    CDIBBitmap* result = new CDIBBitmap(size, 32);
    // Both inputs must be 32-bit bitmaps of one size; anything else leaves the result clear.
    if (result->GetData() == nullptr || colour.GetBitsPerPixel() != 32 || mask.GetBitsPerPixel() != 32 ||
        mask.GetSize() != size || colour.GetData() == nullptr || mask.GetData() == nullptr)
        return result;
    const uint32_t* c = reinterpret_cast<const uint32_t*>(colour.GetData());
    const uint32_t* m = reinterpret_cast<const uint32_t*>(mask.GetData());
    uint32_t* out = reinterpret_cast<uint32_t*>(result->GetData());
    for (int i = 0, n = size.width * size.height; i < n; ++i)
    {
        // The grey level uses the same weighting as HitTest.
        const uint32_t level = (((m[i] >> 16) & 0xFF) + 2 * ((m[i] >> 8) & 0xFF) + (m[i] & 0xFF)) >> 2;
        const uint32_t r = (c[i] >> 16) & 0xFF, g = (c[i] >> 8) & 0xFF, b = c[i] & 0xFF;
        // Alpha goes in the top byte, and each colour channel is scaled by it: red 200 under level
        // 128 becomes 200 × 128 / 255 = 100.
        out[i] = level << 24 | (r * level / 255) << 16 | (g * level / 255) << 8 | (b * level / 255);
    }
    return result;
}

ISharedBitmap* ExtractAlphaMask(const IImage& image)
{
    const C2DSize size = image.GetSize();
    CDIBBitmap colour(size, 32);
    colour.Clear();
    {
        // The surface sits in its own block so that it is freed before the pixels are rewritten.
        std::unique_ptr<IDrawSurface> surface(colour.GetDrawSurface(0));
        if (surface)
            surface->DrawImage(image, C2DPoint(0, 0), C2DPoint(0, 0), size, 255);
    }
    if (uint32_t* words = reinterpret_cast<uint32_t*>(colour.GetData()))
    {
        for (int i = 0, n = size.width * size.height; i < n; ++i)
        {
            // Each word becomes opaque grey of its alpha; alpha 0x80 gives 0xFF808080.
            const uint32_t a = words[i] >> 24;
            words[i] = 0xFF000000u | a << 16 | a << 8 | a;
        }
    }
    std::unique_ptr<CDIBBitmap> grey(new CDIBBitmap(size, 1));
    {
        // The grey words are drawn into the second bitmap, which is then given to the caller.
        std::unique_ptr<IDrawSurface> surface(grey->GetDrawSurface(0));
        if (surface)
            surface->DrawBitmap(colour, C2DPoint(0, 0), C2DPoint(0, 0), size);
    }
    return grey.release();
}

ISharedImage* CombineImageAndMask(const IImage& image, const IImage& mask, int surfaceArgument)
{
    const C2DSize size = image.GetSize();
    // Both bitmaps take the image's size, so ApplyMask's size check passes.
    CDIBBitmap colour(size, 32), grey(size, 32);
    DrawImageIntoBitmap(image, colour, surfaceArgument, C2DPoint(0, 0));
    DrawImageIntoBitmap(mask, grey, surfaceArgument, C2DPoint(0, 0));
    std::unique_ptr<CDIBBitmap> combined(ApplyMask(colour, grey));
    // The combined bitmap is freed on return; the new image it creates belongs to the caller.
    return combined->CreateImage();
}

}  // namespace Graphics
}  // namespace Quarn
