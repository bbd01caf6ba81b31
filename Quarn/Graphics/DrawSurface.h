#pragma once

#include <cstdint>
#include <deque>
#include <memory>

#include "Platform/CoreGraphics/CoreGraphics.h"
#include "Quarn/Core/2DGeometry.h"
#include "Quarn/Core/Align.h"
#include "Quarn/Graphics/Color.h"

namespace Quarn {
namespace Graphics {

class CBitmapAdapter;
class IBitmap;
class IFont;
class IImage;

class CTextFormat
{
public:
    enum
    {
        eSingleLine = 1 << 0,
        eWordBreak = 1 << 1,
    };

    CTextFormat(unsigned flags = eSingleLine, Core::Align::EVAlign vertical = Core::Align::eVCenter,
                Core::Align::EHAlign horizontal = Core::Align::eHCenter)
        : flags(flags), vertical(vertical), horizontal(horizontal)
    {}

    bool operator==(const CTextFormat& other) const
    {
        return flags == other.flags && vertical == other.vertical && horizontal == other.horizontal;
    }

    unsigned flags;
    Core::Align::EVAlign vertical;
    Core::Align::EHAlign horizontal;
};

// The drawing interface of every drawer and widget: whole-pixel coordinates with y down,
// opacities as bytes applied as value / 255.
class IDrawSurface
{
public:
    virtual CGContextRef GetNativeContext() = 0;
    virtual void SetPenColor(const CColor& color) = 0;
    // 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot; lines are drawn solid whatever it is.
    virtual void SetPenStyle(int style) = 0;
    virtual void DrawLine(const Core::C2DPoint& from, const Core::C2DPoint& to) = 0;
    virtual void DrawPolyline(const Core::C2DPoint* points, int count) = 0;
    virtual void DrawPoint(const Core::C2DPoint& point) = 0;
    virtual void DrawPoints(const Core::C2DPoint* points, int count) = 0;
    virtual void DrawRectangle(const Core::C2DRectangle& rectangle) = 0;
    virtual void DrawLine(const Core::C2DFloatPoint& from, const Core::C2DFloatPoint& to) = 0;
    virtual void DrawPolyline(const Core::C2DFloatPoint* points, int count) = 0;
    virtual void DrawPoint(const Core::C2DFloatPoint& point) = 0;
    virtual void DrawPoints(const Core::C2DFloatPoint* points, int count) = 0;
    virtual void SetBrushColor(const CColor& color) = 0;
    virtual void FillRectangle(const Core::C2DRectangle& rectangle) = 0;
    virtual void DrawImage(const IImage& image, const Core::C2DPoint& source, const Core::C2DPoint& destination,
                           const Core::C2DSize& size) = 0;
    virtual void DrawImage(const IImage& image, const Core::C2DPoint& source, const Core::C2DPoint& destination,
                           const Core::C2DSize& size, unsigned char opacity) = 0;
    virtual void DrawImage(const IImage& image, const Core::C2DRectangle& source,
                           const Core::C2DRectangle& destination) = 0;
    virtual void DrawBitmap(const IBitmap& bitmap, const Core::C2DPoint& source, const Core::C2DPoint& destination,
                            const Core::C2DSize& size) = 0;
    virtual void DrawBitmap(const IBitmap& bitmap, const Core::C2DPoint& source, const Core::C2DPoint& destination,
                            const Core::C2DSize& size, unsigned char opacity) = 0;
    virtual void DrawBitmap(const IBitmap& bitmap, const Core::C2DRectangle& source,
                            const Core::C2DRectangle& destination) = 0;
    virtual void DrawImageLayer(const IImage& image, const Core::C2DPoint& position) = 0;
    virtual void DrawImageLayer(const IImage& image, const Core::C2DPoint& position, unsigned char opacity) = 0;
    virtual void DrawImageLayer(const IImage& image, const Core::C2DRectangle& destination) = 0;
    // The image unscaled and repeated over the destination, one tile's top-left corner at the
    // anchor: one fill whatever the number of tiles.
    virtual void DrawTiledImage(const IImage& image, const Core::C2DRectangle& destination,
                                const Core::C2DPoint& anchor, unsigned char opacity) = 0;
    virtual void DrawText(const char* text, const Core::C2DPoint& position) = 0;
    virtual void DrawText(const char* text, const Core::C2DRectangle& rectangle, const CTextFormat& format) = 0;
    virtual void SetFont(const IFont& font) = 0;
    virtual void SetTransparentBackground(bool transparent) = 0;
    virtual Core::C2DSize GetTextExtent(const char* text) = 0;
    virtual Core::C2DSize GetTextExtent(const char* text, const CTextFormat& format, int maxWidth) = 0;
    virtual void Translate(const Core::C2DPoint& offset) = 0;
    virtual Core::C2DPoint GetOrigin() = 0;
    virtual Core::C2DRectangle GetClipRectangle() = 0;
    virtual void ClipToRectangle(const Core::C2DRectangle& rectangle) = 0;
    virtual void SaveState() = 0;
    virtual void RestoreState() = 0;
    virtual IBitmap* GetBitmap() = 0;
    virtual const IBitmap* GetBitmap() const = 0;
    virtual ~IDrawSurface() {}
};

class IAdaptedDrawSurface : public virtual IDrawSurface
{
public:
    // Hands the native context back; the surface no longer releases it.
    virtual CGContextRef DetachNativeContext() = 0;
};

// A drawing surface over a native context.
class CDrawSurface : public virtual IAdaptedDrawSurface
{
public:
    // Takes one reference to the context over, also when the construction throws.
    explicit CDrawSurface(CGContextRef context);
    ~CDrawSurface() override;

    CDrawSurface(const CDrawSurface&) = delete;
    CDrawSurface& operator=(const CDrawSurface&) = delete;

    CGContextRef GetNativeContext() override;
    void SetPenColor(const CColor& color) override;
    void SetPenStyle(int style) override;
    void DrawLine(const Core::C2DPoint& from, const Core::C2DPoint& to) override;
    void DrawPolyline(const Core::C2DPoint* points, int count) override;
    void DrawPoint(const Core::C2DPoint& point) override;
    void DrawPoints(const Core::C2DPoint* points, int count) override;
    void DrawRectangle(const Core::C2DRectangle& rectangle) override;
    void DrawLine(const Core::C2DFloatPoint& from, const Core::C2DFloatPoint& to) override;
    void DrawPolyline(const Core::C2DFloatPoint* points, int count) override;
    void DrawPoint(const Core::C2DFloatPoint& point) override;
    void DrawPoints(const Core::C2DFloatPoint* points, int count) override;
    void SetBrushColor(const CColor& color) override;
    void FillRectangle(const Core::C2DRectangle& rectangle) override;
    void DrawImage(const IImage& image, const Core::C2DPoint& source, const Core::C2DPoint& destination,
                   const Core::C2DSize& size) override;
    void DrawImage(const IImage& image, const Core::C2DPoint& source, const Core::C2DPoint& destination,
                   const Core::C2DSize& size, unsigned char opacity) override;
    void DrawImage(const IImage& image, const Core::C2DRectangle& source,
                   const Core::C2DRectangle& destination) override;
    void DrawBitmap(const IBitmap& bitmap, const Core::C2DPoint& source, const Core::C2DPoint& destination,
                    const Core::C2DSize& size) override;
    void DrawBitmap(const IBitmap& bitmap, const Core::C2DPoint& source, const Core::C2DPoint& destination,
                    const Core::C2DSize& size, unsigned char opacity) override;
    void DrawBitmap(const IBitmap& bitmap, const Core::C2DRectangle& source,
                    const Core::C2DRectangle& destination) override;
    void DrawImageLayer(const IImage& image, const Core::C2DPoint& position) override;
    void DrawImageLayer(const IImage& image, const Core::C2DPoint& position, unsigned char opacity) override;
    void DrawImageLayer(const IImage& image, const Core::C2DRectangle& destination) override;
    void DrawTiledImage(const IImage& image, const Core::C2DRectangle& destination, const Core::C2DPoint& anchor,
                        unsigned char opacity) override;
    void DrawText(const char* text, const Core::C2DPoint& position) override;
    void DrawText(const char* text, const Core::C2DRectangle& rectangle, const CTextFormat& format) override;
    void SetFont(const IFont& font) override;
    void SetTransparentBackground(bool transparent) override;
    Core::C2DSize GetTextExtent(const char* text) override;
    Core::C2DSize GetTextExtent(const char* text, const CTextFormat& format, int maxWidth) override;
    void Translate(const Core::C2DPoint& offset) override;
    Core::C2DPoint GetOrigin() override;
    Core::C2DRectangle GetClipRectangle() override;
    void ClipToRectangle(const Core::C2DRectangle& rectangle) override;
    void SaveState() override;
    void RestoreState() override;
    IBitmap* GetBitmap() override;
    const IBitmap* GetBitmap() const override;
    CGContextRef DetachNativeContext() override;

    // Typographic size of the text in the current font, rounded up.
    virtual Core::C2DSize MeasureText(const char* text);

protected:
    const CColor& GetPenColor() const { return penColor; }
    // Takes the weight of touching `area` (user coordinates) from the open frame, if any; false
    // when the frame has reached its budget and nothing more may be drawn.
    bool WeighArea(const Core::C2DRectangle& area);
    // The same for a scaled copy of the part `source` of an image of imageSize into destination.
    bool WeighScaled(const Core::C2DRectangle& source, const Core::C2DSize& imageSize,
                     const Core::C2DRectangle& destination);
    // The clip box in user coordinates, as GetClipRectangle gives it, kept until the clip or
    // the translation changes: frames weigh every call against it.
    const Core::C2DRectangle& GetWeighingClip();

private:
    // Draws a native image with its top-left corner at (x, y) scaled to (width, height), in
    // the surface's top-down coordinates.
    void DrawNativeImage(CGImageRef image, int x, int y, int width, int height);
    void DrawCropped(CGImageRef image, const Core::C2DRectangle& source, const Core::C2DRectangle& destination);
    void StrokeSegment(double x1, double y1, double x2, double y2);
    // What drawing the text in the surface's font weighs (a font is set).
    uint64_t WeightOfDrawnText(const char* text);

    CGContextRef context;
    CBitmapAdapter* bitmapView;
    std::deque<CColor> savedPenColors;
    CColor penColor;
    IFont* font;
    bool transparentBackground;
    Core::C2DRectangle weighingClip;
    bool weighingClipKnown;
};

// A surface for a native context, taking the caller's reference over: a software surface for a
// bitmap context with pixels, else a plain one; null for a null context.
IDrawSurface* CreateDrawSurface(CGContextRef context);

// A new Surface over context, taking the caller's reference over. Its memory is allocated before
// the reference is let go (C++17), so a failed allocation releases it; from the construction
// on, the surface owns it.
template <class Surface>
IDrawSurface* NewSurfaceTaking(CGContextRef context)
{
    std::unique_ptr<CGContext, void (*)(CGContextRef)> reference(context, CGContextRelease);
    return new Surface(reference.release());
}

// The text's extent in the font on the surface (a temporary 2 x 2 bitmap surface when none is
// given). The font stays selected on a given surface.
Core::C2DSize GetTextExtent(const char* text, const CTextFormat& format, int maxWidth, const IFont* font,
                            IDrawSurface* surface);

}  // namespace Graphics
}  // namespace Quarn
