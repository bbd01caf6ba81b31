/*
 * Bitmaps over native bitmap contexts, each holding one use of a shared reference-counted holder
 * of the context. Shared bitmaps hand out references that add uses to the same holder, and the
 * pixels are freed only when ReleaseSharedRef reports the holder released. DIB bitmaps make their
 * own flipped context, while adapters borrow one and empty the holder before it is released. Pixel
 * accessors and drawing surfaces are chosen by bits per pixel.
 */
#include "Quarn/Graphics/Bitmap.h"

#include <cstring>

#include "Quarn/Graphics/BitmapSurface.h"
#include "Quarn/Graphics/Image.h"
#include "Quarn/Graphics/NativeGraphics.h"
#include "Quarn/Graphics/RGBPixelAccess.h"

namespace Quarn {
namespace Graphics {

CBitmap::CBitmap(CGContextRef context) : holder(new CSharedNativeRef(context)) {}

// A null holder is replaced by an empty one, so later calls always find a holder.
CBitmap::CBitmap(CSharedNativeRef* shared) : holder(shared)
{
    if (holder != nullptr)
        AddSharedRef(*holder);
    else
        holder = new CSharedNativeRef(nullptr);
}

CBitmap::~CBitmap() { ReleaseHolder(); }

void CBitmap::ReleaseHolder()
{
    if (holder == nullptr)
        return;
    // The context never owns its pixels: the last bitmap using them frees them.
    unsigned char* pixels = static_cast<unsigned char*>(GetBitmapContextData(static_cast<CGContextRef>(holder->native)));
    if (ReleaseSharedRef(holder))
        FreeBitmapPixels(pixels);
    holder = nullptr;
}

CGContextRef CBitmap::GetNativeContext() const
{
    return holder != nullptr ? static_cast<CGContextRef>(holder->native) : nullptr;
}

Core::C2DSize CBitmap::GetSize() const { return GetBitmapContextSize(GetNativeContext()); }

int CBitmap::GetBitsPerPixel() const { return GetBitmapContextBitsPerPixel(GetNativeContext()); }

const unsigned char* CBitmap::GetData() const
{
    return static_cast<const unsigned char*>(GetBitmapContextData(GetNativeContext()));
}

unsigned char* CBitmap::GetData() { return static_cast<unsigned char*>(GetBitmapContextData(GetNativeContext())); }

IDrawSurface* CBitmap::GetDrawSurface(int) { return CreateBitmapSurface(*this); }

IDrawSurface* CBitmap::GetDrawSurface(int) const { return CreateBitmapSurface(*this); }

void CBitmap::Clear()
{
    unsigned char* data = GetData();
    if (data == nullptr)
        return;
    const Core::C2DSize size = GetSize();
    size_t row = 0;
    switch (GetBitsPerPixel())
    {
    // Rows are padded to 32 bits: a width of 10 gives 80 + 31 = 111, masked to 96 bits, which is
    // 12 bytes.
    case 8: row = size_t(((size.width * 8 + 31) & ~31) / 8); break;
    // Odd widths are padded by one pixel: a width of 5 gives 2 * 6 = 12 bytes.
    case 16: row = size_t(2 * (size.width + (size.width & 1))); break;
    // A width of 10 gives 240 + 31 = 271, masked to 256 bits, which is 32 bytes per row.
    case 24: row = size_t(((size.width * 24 + 31) & ~31) / 8); break;
    case 32: row = size_t(4 * size.width); break;
    // Any other depth leaves the pixels untouched.
    default: return;
    }
    std::memset(data, 0, row * size_t(size.height));
}

ISharedImage* CBitmap::CreateImage() const
{
    if (holder == nullptr || GetData() == nullptr)
        return nullptr;
    // The image shares the holder's pixels instead of copying them.
    CGImageRef image = CreateImageFromSharedRef(*holder);
    if (image == nullptr)
        return nullptr;
    try
    {
        return new CSharedImage(image);
    }
    catch (...)
    {
        // The holder that would own it could not be made for want of memory.
        CGImageRelease(image);
        throw;
    }
}

IRGBPixelAccess* CBitmap::GetPixelAccess()
{
    unsigned char* data = GetData();
    if (data == nullptr)
        return nullptr;
    const Core::C2DSize size = GetSize();
    switch (GetBitsPerPixel())
    {
    // The iterator type matches the pixel layout of the depth, and the caller owns the new
    // accessor.
    case 8: return new TDIBPixelAccess<CDIB8MonoIterator>(data, size.width, size.height);
    case 16: return new TDIBPixelAccess<CDIB16BGRIterator>(data, size.width, size.height);
    case 24: return new TDIBPixelAccess<CDIB24BGRIterator>(data, size.width, size.height);
    case 32: return new TDIBPixelAccess<CDIB32BGRIterator>(data, size.width, size.height);
    default: return nullptr;
    }
}

// The const overload goes through the same path, so it hands back the same kind of accessor.
IRGBPixelAccess* CBitmap::GetPixelAccess() const { return const_cast<CBitmap*>(this)->GetPixelAccess(); }

void CBitmap::SetNativeContext(CGContextRef context)
{
    // The old use is released first, so the old pixels are freed if this bitmap was their last
    // user. References made earlier keep the old context, because a new holder is started.
    ReleaseHolder();
    holder = new CSharedNativeRef(context);
}

void CBitmap::Resize(const Core::C2DSize& size)
{
    // If the size is unchanged or either dimension is not positive, the old content is kept: a
    // request of (0, 20) does nothing.
    if (size == GetSize() || size.width <= 0 || size.height <= 0)
        return;
    SetNativeContext(CreateFlippedBitmapContext(size, GetBitsPerPixel()));
}

CSharedBitmap::CSharedBitmap(CGContextRef context) : CBitmap(context) {}

CSharedBitmap::CSharedBitmap(CSharedNativeRef* shared) : CBitmap(shared) {}

ISharedBitmap* CSharedBitmap::CreateReference() const { return new CSharedBitmap(holder); }

ISharedBitmap* CSharedBitmap::CreateReference() { return new CSharedBitmap(holder); }

// Returns 0 when there is no holder.
int CSharedBitmap::GetUseCount() const { return holder != nullptr ? holder->useCount.load() : 0; }

CDIBBitmap::CDIBBitmap(const Core::C2DSize& size, int depth) : CSharedBitmap(CGContextRef(nullptr)), depth(depth)
{
    // The holder first: the context and its pixels are never without an owner.
    holder->native = CreateFlippedBitmapContext(size, depth);
}

int CDIBBitmap::GetBitsPerPixel() const
{
    // If the context could not be made, the requested depth is still reported.
    return GetNativeContext() != nullptr ? CBitmap::GetBitsPerPixel() : depth;
}

CBitmapAdapter::CBitmapAdapter(CGContextRef context) : CBitmap(context) {}

CBitmapAdapter::~CBitmapAdapter() { DetachNativeContext(); }

CGContextRef CBitmapAdapter::DetachNativeContext()
{
    if (holder == nullptr)
        return nullptr;
    CGContextRef context = static_cast<CGContextRef>(holder->native);
    // The holder forgets the context, and the caller gets the context back without it having been
    // released.
    holder->native = nullptr;
    return context;
}

}  // namespace Graphics
}  // namespace Quarn
