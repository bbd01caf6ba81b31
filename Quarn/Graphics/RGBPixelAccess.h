#pragma once

#include "Quarn/Core/2DGeometry.h"
#include "Quarn/Graphics/Color.h"
#include "Quarn/Graphics/DIBIterators.h"

namespace Quarn {
namespace Graphics {

// Reads and writes single pixels of a bitmap. No bounds are checked: callers stay inside.
class IRGBPixelAccess
{
public:
    virtual CColor GetPixel(const Core::C2DPoint& point) = 0;
    virtual void SetPixel(const Core::C2DPoint& point, const CColor& color) = 0;
    virtual ~IRGBPixelAccess() {}
};

// Pixel access over a buffer of one of the four layouts; the buffer stays its owner's.
template <class I>
class TDIBPixelAccess : public virtual IRGBPixelAccess
{
public:
    TDIBPixelAccess(void* data, int width, int height)
        : data(data), width(width), height(height), stride(I::GetStride(width))
    {}

    CColor GetPixel(const Core::C2DPoint& point) override { return I::Read(Address(point)); }
    void SetPixel(const Core::C2DPoint& point, const CColor& color) override
    {
        I::Write(Address(point), I::ToValue(color));
    }

    int GetWidth() const { return width; }
    int GetHeight() const { return height; }

private:
    typename I::Element* Address(const Core::C2DPoint& point) const
    {
        return I::GetPixel(data, stride, origin.x + point.x, origin.y + point.y);
    }

    void* data;
    int width;
    int height;
    int stride;
    Core::C2DPoint origin;
};

}  // namespace Graphics
}  // namespace Quarn
