#pragma once

#include <cstdint>

#include "Quarn/Graphics/Color.h"

namespace Quarn {
namespace Graphics {

// The four pixel layouts the pixel accessors and the software surfaces write directly: each
// says how long a row is, where a pixel lies, how a colour is stored and read, and how a pen
// value is blended in with a coverage weight (0..255). Shifts of negative differences are
// arithmetic, so blends round towards minus infinity.

class CDIB8MonoIterator
{
public:
    typedef uint8_t Element;
    static const int bitsPerPixel = 8;
    // Row length in elements.
    static int GetStride(int width) { return ((width * 8 + 31) & ~31) / 8; }
    static Element* GetPixel(void* data, int stride, int x, int y) { return static_cast<Element*>(data) + y * stride + x; }
    static Element ToValue(const CColor& c) { return Element((c.red + 2 * c.green + c.blue) >> 2); }
    static CColor Read(const Element* p) { return CColor(*p, *p, *p); }
    static void Write(Element* p, Element v) { *p = v; }
    static void Blend(Element* p, Element v, int w) { *p = Element(*p + ((int(v) - int(*p)) * w >> 8)); }
};

class CDIB16BGRIterator
{
public:
    typedef uint16_t Element;
    static const int bitsPerPixel = 16;
    static int GetStride(int width) { return width + (width & 1); }
    static Element* GetPixel(void* data, int stride, int x, int y) { return static_cast<Element*>(data) + y * stride + x; }
    static Element ToValue(const CColor& c) { return Element((c.red >> 3) << 10 | (c.green >> 3) << 5 | (c.blue >> 3)); }
    // The 5-bit fields unscaled (0..31): nothing in the system reads 16-bit pixels back.
    static CColor Read(const Element* p)
    {
        return CColor((unsigned char)((*p & 0x7C00) >> 10), (unsigned char)((*p & 0x3E0) >> 5), (unsigned char)(*p & 0x1F));
    }
    static void Write(Element* p, Element v) { *p = v; }
    static void Blend(Element* p, Element v, int w)
    {
        int result = 0;
        for (int mask : {0x7C00, 0x3E0, 0x1F})
        {
            const int d = *p & mask, s = v & mask;
            result |= (d + ((s - d) * w >> 8)) & mask;
        }
        *p = Element(result);
    }
};

class CDIB24BGRIterator
{
public:
    typedef uint8_t Element;
    static const int bitsPerPixel = 24;
    static int GetStride(int width) { return ((width * 24 + 31) & ~31) / 8; }
    static Element* GetPixel(void* data, int stride, int x, int y)
    {
        return static_cast<Element*>(data) + y * stride + x * 3;
    }
    // The pen value packed as 0x00RRGGBB.
    static uint32_t ToValue(const CColor& c) { return uint32_t(c.red) << 16 | uint32_t(c.green) << 8 | c.blue; }
    static CColor Read(const Element* p) { return CColor(p[2], p[1], p[0]); }
    static void Write(Element* p, uint32_t v)
    {
        p[0] = Element(v), p[1] = Element(v >> 8), p[2] = Element(v >> 16);
    }
    static void Blend(Element* p, uint32_t v, int w)
    {
        for (int i = 0; i < 3; ++i)
        {
            const int s = int(v >> (8 * i)) & 0xFF;
            p[i] = Element(p[i] + (w * (s - p[i]) >> 8));
        }
    }
};

class CDIB32BGRIterator
{
public:
    typedef uint32_t Element;
    static const int bitsPerPixel = 32;
    static int GetStride(int width) { return width; }
    static Element* GetPixel(void* data, int stride, int x, int y) { return static_cast<Element*>(data) + y * stride + x; }
    static Element ToValue(const CColor& c)
    {
        return 0xFF000000u | uint32_t(c.red) << 16 | uint32_t(c.green) << 8 | c.blue;
    }
    static CColor Read(const Element* p)
    {
        return CColor((unsigned char)(*p >> 16), (unsigned char)(*p >> 8), (unsigned char)*p);
    }
    static void Write(Element* p, Element v) { *p = v; }
    // Software-drawn pixels are opaque whatever was there.
    static void Blend(Element* p, Element v, int w)
    {
        Element result = 0xFF000000u;
        for (int shift : {16, 8, 0})
        {
            const int d = int(*p >> shift) & 0xFF, s = int(v >> shift) & 0xFF;
            result |= Element((d + ((s - d) * w >> 8)) & 0xFF) << shift;
        }
        *p = result;
    }
};

}  // namespace Graphics
}  // namespace Quarn
