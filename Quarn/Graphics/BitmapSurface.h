#pragma once

#include "Quarn/Graphics/Bitmap.h"
#include "Quarn/Graphics/DIBIterators.h"
#include "Quarn/Graphics/DrawSurface.h"

namespace Quarn {
namespace Graphics {

// A drawing surface over a bitmap context that exposes its pixels as a bitmap.
class CBitmapSurface : public CDrawSurface
{
public:
    explicit CBitmapSurface(CGContextRef context);
    ~CBitmapSurface() override;

    // The accumulated translation in top-down pixel coordinates.
    Core::C2DPoint GetOrigin() override;
    IBitmap* GetBitmap() override;
    const IBitmap* GetBitmap() const override;

private:
    CBitmapAdapter adapter;
};

// A bitmap surface that draws pen lines and points itself, straight into the pixels of its
// layout: whole-pixel lines by Bresenham's algorithm, anti-aliased ones by Wu's, both clipped
// with outcodes against the clip box. Of the native state it honours only the translation and
// the clip's bounding box.
template <class I>
class TDIBSurface : public CBitmapSurface
{
public:
    explicit TDIBSurface(CGContextRef context);
    ~TDIBSurface() override;

    void SetPenColor(const CColor& color) override;
    void DrawLine(const Core::C2DPoint& from, const Core::C2DPoint& to) override;
    void DrawPolyline(const Core::C2DPoint* points, int count) override;
    void DrawPoint(const Core::C2DPoint& point) override;
    void DrawPoints(const Core::C2DPoint* points, int count) override;
    void DrawLine(const Core::C2DFloatPoint& from, const Core::C2DFloatPoint& to) override;
    void DrawPolyline(const Core::C2DFloatPoint* points, int count) override;
    void DrawPoint(const Core::C2DFloatPoint& point) override;
    void DrawPoints(const Core::C2DFloatPoint* points, int count) override;
    void RestoreState() override;
    CGContextRef DetachNativeContext() override;

private:
    typedef decltype(I::ToValue(CColor())) PenValue;

    bool Prologue();
    // Each false once the open frame has stopped: nothing more is drawn.
    bool LineNoPrologue(Core::C2DPoint from, Core::C2DPoint to);
    bool PointNoPrologue(const Core::C2DPoint& point);
    bool AALineNoPrologue(float x1, float y1, float x2, float y2);
    bool AAPointNoPrologue(float x, float y);
    void Write(int x, int y) { I::Write(I::GetPixel(data, stride, x, y), pen); }
    void Blend(int x, int y, int weight);

    void* data;
    int width;
    int height;
    int stride;
    PenValue pen;
    Core::C2DPoint origin;
    Core::C2DFloatPoint floatOrigin;
    Core::C2DRectangle clip;
    float left, right, top, bottom;
};

// Null unless the context is a bitmap context with pixels; takes one reference to it over.
IDrawSurface* CreateSurfaceForContext(CGContextRef context);
// A new surface drawing on the bitmap's pixels.
IDrawSurface* CreateBitmapSurface(const IBitmap& bitmap);

}  // namespace Graphics
}  // namespace Quarn
