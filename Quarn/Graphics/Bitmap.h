#pragma once

#include "Platform/CoreGraphics/CoreGraphics.h"
#include "Quarn/Core/2DGeometry.h"
#include "Quarn/Graphics/SharedNativeRef.h"

namespace Quarn {
namespace Graphics {

class IDrawSurface;
class IRGBPixelAccess;
class ISharedImage;

// A raster bitmap over a native bitmap context. Surfaces, pixel accessors and images handed
// out are new objects owned by the caller.
class IBitmap
{
public:
    virtual CGContextRef GetNativeContext() const = 0;
    virtual Core::C2DSize GetSize() const = 0;
    virtual int GetBitsPerPixel() const = 0;
    virtual const unsigned char* GetData() const = 0;
    virtual unsigned char* GetData() = 0;
    // The argument is not used; callers pass 0.
    virtual IDrawSurface* GetDrawSurface(int) = 0;
    virtual IDrawSurface* GetDrawSurface(int) const = 0;
    virtual void Clear() = 0;
    // An image over the same pixels, without a copy.
    virtual ISharedImage* CreateImage() const = 0;
    virtual IRGBPixelAccess* GetPixelAccess() = 0;
    virtual IRGBPixelAccess* GetPixelAccess() const = 0;
    virtual ~IBitmap() {}
};

class CBitmap : public virtual IBitmap
{
public:
    ~CBitmap() override;

    CBitmap(const CBitmap&) = delete;
    CBitmap& operator=(const CBitmap&) = delete;

    CGContextRef GetNativeContext() const override;
    Core::C2DSize GetSize() const override;
    int GetBitsPerPixel() const override;
    const unsigned char* GetData() const override;
    unsigned char* GetData() override;
    IDrawSurface* GetDrawSurface(int) override;
    IDrawSurface* GetDrawSurface(int) const override;
    void Clear() override;
    ISharedImage* CreateImage() const override;
    IRGBPixelAccess* GetPixelAccess() override;
    IRGBPixelAccess* GetPixelAccess() const override;

    // Releases this bitmap's use of the current context and takes the given one over.
    virtual void SetNativeContext(CGContextRef context);

    // A new zero-filled content of the size and the current depth; the old content is lost.
    void Resize(const Core::C2DSize& size);

protected:
    explicit CBitmap(CGContextRef context);
    explicit CBitmap(CSharedNativeRef* shared);

    // Releases this bitmap's use; the pixels go with the last use.
    void ReleaseHolder();

    CSharedNativeRef* holder;
};

class ISharedBitmap : public virtual IBitmap
{
public:
    virtual ISharedBitmap* CreateReference() const = 0;
    virtual ISharedBitmap* CreateReference() = 0;
    virtual int GetUseCount() const = 0;
};

// A bitmap that shares its context and pixels with its references.
class CSharedBitmap : public CBitmap, public virtual ISharedBitmap
{
public:
    // Takes the context over.
    explicit CSharedBitmap(CGContextRef context);

    ISharedBitmap* CreateReference() const override;
    ISharedBitmap* CreateReference() override;
    int GetUseCount() const override;

protected:
    explicit CSharedBitmap(CSharedNativeRef* shared);
};

// A bitmap with its own zero-filled pixels of a requested depth (1 and 8 give 8-bit grey,
// 16 gives 5-5-5, 24 and 32 give 32-bit premultiplied).
class CDIBBitmap : public CSharedBitmap
{
public:
    CDIBBitmap(const Core::C2DSize& size, int depth);

    int GetBitsPerPixel() const override;

private:
    int depth;
};

// A view over a context it borrows: it never retains, releases or frees it.
class CBitmapAdapter : public CBitmap
{
public:
    explicit CBitmapAdapter(CGContextRef context);
    // Lets go of the context first, so that an adapter destroyed while attached leaves the
    // borrowed context and pixels alone.
    ~CBitmapAdapter() override;

    virtual CGContextRef DetachNativeContext();
};

}  // namespace Graphics
}  // namespace Quarn
