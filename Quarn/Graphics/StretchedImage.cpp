#include "Quarn/Graphics/StretchedImage.h"

#include <map>
#include <mutex>
#include <new>
#include <tuple>

#include "Quarn/Graphics/DrawFrame.h"
#include "Quarn/Graphics/DrawSurface.h"

namespace Quarn {
namespace Graphics {

using Core::C2DPoint;
using Core::C2DRectangle;
using Core::C2DSize;

struct CStretchedImage::CKey
{
    const Core::CLoadAccount* account;
    CGImageRef native;
    int width;
    int height;

    bool operator<(const CKey& other) const
    {
        return std::tie(account, native, width, height) <
               std::tie(other.account, other.native, other.width, other.height);
    }
};

namespace {

// The copies alive, by load, image and size. A copy holds its account and its image, so neither
// address can name anything else while the copy is listed.
struct CRegistry
{
    std::mutex lock;
    std::map<CStretchedImage::CKey, std::weak_ptr<CStretchedImage>> copies;
};

CRegistry& Registry()
{
    // Never destroyed: copies may outlive the static objects of the image. Built in static
    // storage, so that the bundle's unload leaves no allocation behind (the list itself holds
    // nodes only while copies live).
    alignas(CRegistry) static unsigned char storage[sizeof(CRegistry)];
    static CRegistry* registry = new (storage) CRegistry();
    return *registry;
}

}  // namespace

CStretchedImage::CStretchedImage(std::unique_ptr<CBitmapCharge> paid, CGImageRef native, const C2DSize& size)
    : charge(std::move(paid)), native(CGImageRetain(native)), bitmap(size, 32)
{}

CStretchedImage::~CStretchedImage()
{
    {
        CRegistry& registry = Registry();
        std::lock_guard<std::mutex> hold(registry.lock);
        const auto found = registry.copies.find(
            CKey{charge->GetAccount().get(), native, bitmap.GetSize().width, bitmap.GetSize().height});
        if (found != registry.copies.end() && found->second.expired())
            registry.copies.erase(found);
    }
    CGImageRelease(native);
}

std::shared_ptr<CStretchedImage> CStretchedImage::Get(const Core::CLoadAccountPtr& account, const IImage& image,
                                                      const C2DSize& size)
{
    CGImageRef native = image.GetNativeImage();
    if (native == nullptr || size.width <= 0 || size.height <= 0)
        return nullptr;
    const CKey key{account.get(), native, size.width, size.height};
    CRegistry& registry = Registry();
    {
        std::lock_guard<std::mutex> hold(registry.lock);
        const auto found = registry.copies.find(key);
        if (found != registry.copies.end())
        {
            if (std::shared_ptr<CStretchedImage> copy = found->second.lock())
                return copy;
        }
    }
    std::shared_ptr<CStretchedImage> copy;
    try
    {
        // Charged before it is made; a copy the account cannot give is not made at all.
        std::unique_ptr<CBitmapCharge> charge(new CBitmapCharge());
        charge->Open(account);
        if (!charge->Charge(size, 32))
            return nullptr;
        copy.reset(new CStretchedImage(std::move(charge), native, size));
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
    if (copy->bitmap.GetNativeContext() == nullptr)
        return nullptr;
    std::lock_guard<std::mutex> hold(registry.lock);
    registry.copies[key] = copy;
    return copy;
}

bool CStretchedImage::Render(const IImage& image)
{
    if (rendered)
        return true;
    if (CDrawFrame::IsCurrentStopped())
        return false;
    // Cleared first: an image with alpha is drawn over nothing.
    bitmap.Clear();
    std::unique_ptr<IDrawSurface> surface(bitmap.GetDrawSurface(0));
    if (!surface)
        return false;
    const C2DSize imageSize = image.GetSize();
    surface->DrawImage(image, C2DRectangle(0, 0, imageSize.width, imageSize.height),
                       C2DRectangle(C2DPoint(0, 0), bitmap.GetSize()));
    // The frame that stopped at this copy refused it: a later frame draws it.
    rendered = !CDrawFrame::IsCurrentStopped();
    return rendered;
}

size_t CStretchedImage::CountAlive()
{
    CRegistry& registry = Registry();
    std::lock_guard<std::mutex> hold(registry.lock);
    return registry.copies.size();
}

}  // namespace Graphics
}  // namespace Quarn
