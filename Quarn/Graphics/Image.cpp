/*
 * Holds a native image through a CSharedNativeRef that every CSharedImage made from it shares.
 * Taking an image over makes a new holder, each further reference adds one use, and the CImage
 * destructor gives that use back.
 */
#include "Quarn/Graphics/Image.h"

#include "Quarn/Graphics/NativeGraphics.h"

namespace Quarn {
namespace Graphics {

CImage::~CImage() { ReleaseSharedRef(holder); }

CGImageRef CImage::GetNativeImage() const
{
    return holder != nullptr ? static_cast<CGImageRef>(holder->native) : nullptr;
}

CGImageRef CImage::GetNativeImage() { return holder != nullptr ? static_cast<CGImageRef>(holder->native) : nullptr; }

Core::C2DSize CImage::GetSize() const { return GetNativeImageSize(GetNativeImage()); }

int CImage::GetBitsPerPixel() const { return GetNativeImageBitsPerPixel(GetNativeImage()); }

CSharedImage::CSharedImage(CGImageRef image) : CImage(new CSharedNativeRef(image)) {}

CSharedImage::CSharedImage(CSharedNativeRef& shared) : CImage(&shared) { AddSharedRef(shared); }

ISharedImage* CSharedImage::CreateReference() const
{
    // Without a holder, the new reference wraps a null image under a holder of its own.
    return holder != nullptr ? new CSharedImage(*holder) : new CSharedImage(static_cast<CGImageRef>(nullptr));
}

ISharedImage* CSharedImage::CreateReference()
{
    // The non-const form forwards to the const one.
    return static_cast<const CSharedImage*>(this)->CreateReference();
}

int CSharedImage::GetUseCount() const { return holder != nullptr ? holder->useCount.load() : 0; }

}  // namespace Graphics
}  // namespace Quarn
