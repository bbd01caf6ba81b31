#pragma once

#include <memory>

#include "Quarn/Core/2DGeometry.h"
#include "Quarn/Core/LoadAccount.h"
#include "Quarn/Graphics/Bitmap.h"
#include "Quarn/Graphics/BitmapCharge.h"
#include "Quarn/Graphics/Image.h"

namespace Quarn {
namespace Graphics {

// A scaled copy of an image, shared by every drawer of one load that stretches the same image to
// the same size: a skin that shows one large image in many small places scales it once, and
// keeps one copy. The copy's pixels are charged to the load's account (bitmap bytes) when it is
// made and given back when its last drawer lets go of it. Without an account the copy is shared
// all the same, uncharged.
//
// GUI thread, like the drawers that use it.
class CStretchedImage
{
public:
    ~CStretchedImage();
    CStretchedImage(const CStretchedImage&) = delete;
    CStretchedImage& operator=(const CStretchedImage&) = delete;

    // The copy of image at size for this account: the one already made, or a new one, empty
    // until it is drawn. Null when the size is empty or the account cannot give its pixels (the
    // drawer then scales the image itself each time).
    static std::shared_ptr<CStretchedImage> Get(const Core::CLoadAccountPtr& account, const IImage& image,
                                                const Core::C2DSize& size);

    // Draws the image scaled into the copy once (weighed in the frame open on this thread, if
    // any); false while it could not (a frame that stopped leaves it for a later one).
    bool Render(const IImage& image);
    const CDIBBitmap& GetBitmap() const { return bitmap; }
    // How many copies are alive (for tests).
    static size_t CountAlive();

    // What names a copy: its load, its image and its size.
    struct CKey;

private:
    CStretchedImage(std::unique_ptr<CBitmapCharge> paid, CGImageRef native, const Core::C2DSize& size);

    // The copy's pixels, paid before they were made; it holds the account its key names.
    std::unique_ptr<CBitmapCharge> charge;
    CGImageRef native;  // retained: the key stays the image it names while the copy lives
    CDIBBitmap bitmap;
    bool rendered = false;
};

}  // namespace Graphics
}  // namespace Quarn
