#pragma once

#include "Platform/CoreGraphics/CoreGraphics.h"
#include "Quarn/Core/2DGeometry.h"
#include "Quarn/Graphics/SharedNativeRef.h"

namespace Quarn {
namespace Graphics {

// An immutable raster image.
class IImage
{
public:
    virtual CGImageRef GetNativeImage() const = 0;
    virtual CGImageRef GetNativeImage() = 0;
    virtual Core::C2DSize GetSize() const = 0;
    virtual int GetBitsPerPixel() const = 0;
    virtual ~IImage() {}
};

class ISharedImage : public virtual IImage
{
public:
    // A new reference to the same native image, owned by the caller.
    virtual ISharedImage* CreateReference() const = 0;
    virtual ISharedImage* CreateReference() = 0;
    virtual int GetUseCount() const = 0;
};

class CImage : public virtual IImage
{
public:
    ~CImage() override;

    CImage(const CImage&) = delete;
    CImage& operator=(const CImage&) = delete;

    CGImageRef GetNativeImage() const override;
    CGImageRef GetNativeImage() override;
    Core::C2DSize GetSize() const override;
    int GetBitsPerPixel() const override;

protected:
    explicit CImage(CSharedNativeRef* holder) : holder(holder) {}

    CSharedNativeRef* holder;
};

class CSharedImage : public CImage, public virtual ISharedImage
{
public:
    // Takes the native image over (may be null).
    explicit CSharedImage(CGImageRef image);
    // One more use of an existing holder.
    explicit CSharedImage(CSharedNativeRef& holder);

    ISharedImage* CreateReference() const override;
    ISharedImage* CreateReference() override;
    int GetUseCount() const override;
};

}  // namespace Graphics
}  // namespace Quarn
