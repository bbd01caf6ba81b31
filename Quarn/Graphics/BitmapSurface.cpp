/*
 * Drawing surfaces over bitmap contexts. CBitmapSurface exposes its context through a borrowing
 * adapter. TDIBSurface rasterises pen lines and points itself, and is instantiated for 8, 16, 24
 * and 32 bits per pixel. Each public draw call first runs Prologue, which captures the translation
 * and clip box in pixel coordinates. It then weighs its cost against the open draw frame, clips
 * each segment with outcodes and writes or blends pixels through the iterator type. The factories
 * choose the surface type from the context's bits per pixel.
 */
#include "Quarn/Graphics/BitmapSurface.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "Quarn/Graphics/DrawFrame.h"
#include "Quarn/Graphics/NativeGraphics.h"

namespace Quarn {
namespace Graphics {

using Core::C2DFloatPoint;
using Core::C2DPoint;
using Core::C2DRectangle;

// The base surface and the adapter both point at the same context, and only the base keeps the
// reference.
CBitmapSurface::CBitmapSurface(CGContextRef context) : CDrawSurface(context), adapter(context) {}

// The adapter is emptied before it is destroyed, so it never gives up the context the base owns.
CBitmapSurface::~CBitmapSurface() { adapter.DetachNativeContext(); }

C2DPoint CBitmapSurface::GetOrigin()
{
    const CGAffineTransform m = CGContextGetCTM(GetNativeContext());
    // The native translation counts y from the bottom, so it is turned around: with a height of
    // 100 and ty of 30.2, y is 100 - 30 = 70.
    return C2DPoint(int(m.tx + 0.5), GetBitmapContextSize(GetNativeContext()).height - int(m.ty + 0.5));
}

IBitmap* CBitmapSurface::GetBitmap() { return &adapter; }

const IBitmap* CBitmapSurface::GetBitmap() const { return &adapter; }

template <class I>
TDIBSurface<I>::TDIBSurface(CGContextRef context)
    : CBitmapSurface(context),
      data(GetBitmapContextData(context)),
      width(GetBitmapContextSize(context).width),
      height(GetBitmapContextSize(context).height),
      stride(I::GetStride(width)),
      pen(I::ToValue(CColor())),
      left(0),
      right(0),
      top(0),
      bottom(0)
{}

template <class I>
TDIBSurface<I>::~TDIBSurface()
{}

template <class I>
void TDIBSurface<I>::SetPenColor(const CColor& color)
{
    CBitmapSurface::SetPenColor(color);
    // The cached value follows every pen colour change.
    pen = I::ToValue(color);
}

template <class I>
void TDIBSurface<I>::RestoreState()
{
    CBitmapSurface::RestoreState();
    // Restoring the state may bring back an earlier pen colour, so the cached value is recomputed
    // from it.
    pen = I::ToValue(GetPenColor());
}

template <class I>
CGContextRef TDIBSurface<I>::DetachNativeContext()
{
    // With no data, Prologue refuses, so no pixels are touched after detaching.
    data = nullptr;
    return CBitmapSurface::DetachNativeContext();
}

template <class I>
bool TDIBSurface<I>::Prologue()
{
    if (data == nullptr)
        return false;
    origin = GetOrigin();
    floatOrigin = C2DFloatPoint(float(origin.x), float(origin.y));
    clip = GetClipRectangle();
    // The clip is moved into the same pixel coordinates as the translated points.
    clip.Offset(origin);
    // Rounding of the clip box must never reach past the pixels.
    clip = clip.Intersection(C2DRectangle(0, 0, width, height));
    // The float edges are inclusive: a clip at x 10 that is 5 wide gives left 10 and right 14.
    left = float(clip.position.x);
    right = float(clip.position.x + clip.size.width - 1);
    top = float(clip.position.y);
    bottom = float(clip.position.y + clip.size.height - 1);
    // An empty clip makes every draw call return before it weighs anything.
    return !clip.IsEmpty();
}

template <class I>
void TDIBSurface<I>::Blend(int x, int y, int weight)
{
    // The clip test guards against rounding at the box's edges.
    if (weight <= 0 || !C2DPoint(x, y).IsInside(clip))
        return;
    // Weights above full coverage are capped, so 300 becomes 255.
    I::Blend(I::GetPixel(data, stride, x, y), pen, weight > 255 ? 255 : weight);
}

template <class I>
bool TDIBSurface<I>::PointNoPrologue(const C2DPoint& point)
{
    // The point is charged even when it lies outside the clip.
    if (!CDrawFrame::Weigh(CDrawFrame::kPointWeight))
        return false;
    const C2DPoint p(point.x + origin.x, point.y + origin.y);
    if (p.IsInside(clip))
        Write(p.x, p.y);
    return true;
}

namespace {

// Bit 1 means below the box, 2 above, 4 right and 8 left, with y growing downward.
int Outcode(int64_t x, int64_t y, int64_t left, int64_t right, int64_t top, int64_t bottom)
{
    int code = y > bottom ? 1 : (y < top ? 2 : 0);
    code |= x > right ? 4 : (x < left ? 8 : 0);
    return code;
}

int OutcodeF(float x, float y, float left, float right, float top, float bottom)
{
    int code = y > bottom ? 1 : (y < top ? 2 : 0);
    code |= x > right ? 4 : (x < left ? 8 : 0);
    return code;
}

// Truncation goes toward zero, so a negative value gives a negative fraction: -1.25 gives -0.25.
float Frac(float v) { return v - float(int(v)); }

// Enough moves for any line: each puts an endpoint on one more edge.
const int kMaxClipSteps = 8;

}  // namespace

template <class I>
bool TDIBSurface<I>::LineNoPrologue(C2DPoint from, C2DPoint to)
{
    // 64-bit so that far-away endpoints cannot overflow the edge products.
    int64_t x1 = int64_t(from.x) + origin.x, y1 = int64_t(from.y) + origin.y;
    int64_t x2 = int64_t(to.x) + origin.x, y2 = int64_t(to.y) + origin.y;
    const int64_t l = clip.position.x, r = int64_t(clip.position.x) + clip.size.width - 1;
    const int64_t t = clip.position.y, b = int64_t(clip.position.y) + clip.size.height - 1;
    // Each pass moves one outside endpoint onto the edge it lies beyond, until both are inside.
    int code1 = Outcode(x1, y1, l, r, t, b), code2 = Outcode(x2, y2, l, r, t, b);
    for (int step = 0; code1 != 0 || code2 != 0; ++step)
    {
        // A line entirely to one side of the box, or one still not settled after the step limit,
        // is charged as a point and not drawn.
        if ((code1 & code2) != 0 || step == kMaxClipSteps)
            return CDrawFrame::Weigh(CDrawFrame::kPointWeight);
        const bool first = code1 != 0;
        const int code = first ? code1 : code2;
        const int64_t dx = x2 - x1, dy = y2 - y1;
        int64_t x = 0, y = 0;
        // The AND test above means the other endpoint is not past the same edge, so dy (or dx) is
        // not zero here. Example with clip 0..99: (-10, 50) to (10, 50) has code 8 and moves to
        // (0, 50).
        if ((code & 1) != 0)
            x = x1 + (b - y1) * dx / dy, y = b;
        else if ((code & 2) != 0)
            x = x1 + (t - y1) * dx / dy, y = t;
        else if ((code & 4) != 0)
            x = r, y = y1 + (r - x1) * dy / dx;
        else
            x = l, y = y1 + (l - x1) * dy / dx;
        if (first)
            x1 = x, y1 = y, code1 = Outcode(x1, y1, l, r, t, b);
        else
            x2 = x, y2 = y, code2 = Outcode(x2, y2, l, r, t, b);
    }

    const int64_t dx = x2 - x1, dy = y2 - y1;
    // Ties step along x.
    const bool yMajor = std::llabs(dx) < std::llabs(dy);
    int64_t a1 = yMajor ? y1 : x1, b1 = yMajor ? x1 : y1, a2 = yMajor ? y2 : x2, b2 = yMajor ? x2 : y2;
    // The loop always walks upward along the major axis.
    if (a1 > a2)
        std::swap(a1, a2), std::swap(b1, b2);
    const int64_t n = a2 - a1, a = std::llabs(b2 - b1), s = b2 >= b1 ? 1 : -1;
    // What is left after clipping is what the line touches: one pixel per step of its major axis.
    if (!CDrawFrame::Weigh(CDrawFrame::kPointWeight + (uint64_t(n) + 1) * CDrawFrame::kLinePixelWeight))
        return false;
    // The error starts at half the run and drops by the rise each step. For (0,0) to (4,2), n = 4
    // and a = 2, and the pixels written are (0,0), (1,0), (2,1), (3,1) and (4,2).
    int64_t e = n / 2, minor = b1;
    for (int64_t major = a1; major <= a2; ++major)
    {
        if (yMajor)
            Write(int(minor), int(major));
        else
            Write(int(major), int(minor));
        e -= a;
        if (e < 0)
            minor += s, e += n;
    }
    return true;
}

template <class I>
bool TDIBSurface<I>::AALineNoPrologue(float x1, float y1, float x2, float y2)
{
    const float intensity = 255;
    x1 += floatOrigin.x, y1 += floatOrigin.y, x2 += floatOrigin.x, y2 += floatOrigin.y;
    // Non-finite endpoints are charged as a point and nothing is drawn.
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2))
        return CDrawFrame::Weigh(CDrawFrame::kPointWeight);
    int code1 = OutcodeF(x1, y1, left, right, top, bottom), code2 = OutcodeF(x2, y2, left, right, top, bottom);
    for (int step = 0; code1 != 0 || code2 != 0; ++step)
    {
        if ((code1 & code2) != 0 || step == kMaxClipSteps)
            return CDrawFrame::Weigh(CDrawFrame::kPointWeight);
        const bool first = code1 != 0;
        const int code = first ? code1 : code2;
        const float dx = x2 - x1, dy = y2 - y1;
        float x = 0, y = 0;
        if ((code & 1) != 0)
            y = bottom, x = (bottom - y1) * dx / dy + x1;
        else if ((code & 2) != 0)
            y = top, x = (top - y1) * dx / dy + x1;
        else if ((code & 4) != 0)
            x = right, y = (right - x1) * dy / dx + y1;
        else
            x = left, y = (left - x1) * dy / dx + y1;
        if (first)
            x1 = x, y1 = y, code1 = OutcodeF(x1, y1, left, right, top, bottom);
        else
            x2 = x, y2 = y, code2 = OutcodeF(x2, y2, left, right, top, bottom);
    }
    // Checked again because the edge arithmetic on far endpoints can produce non-finite values.
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2))
        return CDrawFrame::Weigh(CDrawFrame::kPointWeight);

    // Unlike the whole-pixel line, ties here step along x.
    const bool xMajor = std::fabs(x2 - x1) >= std::fabs(y2 - y1);
    float a1 = xMajor ? x1 : y1, b1 = xMajor ? y1 : x1, a2 = xMajor ? x2 : y2, b2 = xMajor ? y2 : x2;
    // The minor extent decides below whether the line is treated as sloped or flat.
    const float k = std::fabs(b2 - b1);
    if (a1 > a2)
        std::swap(a1, a2), std::swap(b1, b2);
    const float slope = a2 != a1 ? (b2 - b1) / (a2 - a1) : 0.0f;
    // Limits the second pixel of each endpoint so it does not pass the clip's far minor edge.
    const float minorMax = xMajor ? bottom : right;
    auto plot = [&](int m, int p, int weight) {
        if (xMajor)
            Blend(m, p, weight);
        else
            Blend(p, m, weight);
    };

    const float start = a1 + 0.5f;
    const int m1 = int(start);
    // Two pixels across for each step along the major axis, once clipped.
    const int last = int(a2 + 0.5f);
    if (!CDrawFrame::Weigh(CDrawFrame::kPointWeight +
                           2 * (uint64_t(last > m1 ? last - m1 : 0) + 1) * CDrawFrame::kLinePixelWeight))
        return false;
    // The coverage is split across the minor axis by the fraction: v = 3.25 gives 75% to pixel 3
    // and 25% to pixel 4, scaled by how much of the end pixel the line covers.
    float v = b1 + (float(m1) - a1) * slope;
    int p = int(v);
    float f = v - float(p);
    float gap = 1 - Frac(start);
    plot(m1, p, int((1 - f) * gap * intensity));
    if (float(p + 1) <= minorMax)
        plot(m1, p + 1, int(gap * f * intensity));

    // The far end is handled the same way, with its coverage taken from the fraction of a2 + 0.5.
    const int m2 = int(a2 + 0.5f);
    v = b2 + (float(m2) - a2) * slope;
    const int q = int(v);
    f = v - float(q);
    gap = Frac(a2 + 0.5f);
    plot(m2, q, int(intensity * (1 - f) * gap));
    if (float(q + 1) <= minorMax)
        plot(m2, q + 1, int(intensity * f * gap));

    const float step = 0.003921569f;  // 1 / 255
    // Starts one step past the first end pixel, because both ends were plotted above.
    float y = b1 + (float(m1) - a1) * slope + slope;
    for (int m = m1 + 1; m <= m2 - 1; ++m)
    {
        // A minor extent of at least 1/255 counts as sloped, and the position is advanced by the
        // slope on each step.
        if (k >= step)
        {
            const int pi = int(y);
            // For y = 5.4, h is int(0.4 * 255) = 102: pixel 6 gets 102 and pixel 5 gets 153.
            const int h = int(Frac(y) * intensity);
            if (h != 0)
                plot(m, pi + 1, h);
            if (h < int(intensity))
                plot(m, pi, int(intensity) - h);
            // Only this branch advances, because the flat branches keep using b1.
            y += slope;
        }
        else if (std::fabs(b1 - std::round(b1)) >= step)
        {
            const int pi = int(b1);
            const int h = int(intensity * (b1 - float(pi)));
            if (h != 0)
                plot(m, pi + 1, h);
            if (h < int(intensity))
                plot(m, pi, int(intensity) - h);
        }
        else
        {
            // On a pixel row or column: plain opaque pixels.
            const int pi = int(b1 + 0.5f);
            const C2DPoint pixel = xMajor ? C2DPoint(m, pi) : C2DPoint(pi, m);
            // Write does no clip test, unlike Blend, so it is checked here.
            if (pixel.IsInside(clip))
                Write(pixel.x, pixel.y);
        }
    }
    return true;
}

template <class I>
bool TDIBSurface<I>::AAPointNoPrologue(float x, float y)
{
    if (!CDrawFrame::Weigh(CDrawFrame::kPointWeight))
        return false;
    x += floatOrigin.x, y += floatOrigin.y;
    // Points more than a pixel outside the clip box are skipped, but they are still charged.
    if (!std::isfinite(x) || !std::isfinite(y) || x < left - 1 || y < top - 1 || x > right + 1 || y > bottom + 1)
        return true;
    const int ix = int(x), iy = int(y);
    const float fx = x - float(ix), fy = y - float(iy);
    const struct
    {
        int px, py;
        float weight;
    } pixels[4] = {{ix, iy, (1 - fx) * (1 - fy)}, {ix + 1, iy, fx * (1 - fy)}, {ix, iy + 1, (1 - fx) * fy}, {ix + 1, iy + 1, fx * fy}};
    for (const auto& pixel : pixels)
    {
        const float px = float(pixel.px), py = float(pixel.py);
        // Only pixels strictly inside the box's edges are blended.
        if (left < px && px < right && top < py && py < bottom)
            Blend(pixel.px, pixel.py, int((unsigned char)int(255 * pixel.weight)));
    }
    return true;
}

// Each call weighs its own cost once, then each line or point what it touches.
template <class I>
void TDIBSurface<I>::DrawLine(const C2DPoint& from, const C2DPoint& to)
{
    // Prologue runs before the weighing, so a detached surface or an empty clip costs the frame
    // nothing.
    if (Prologue() && CDrawFrame::Weigh(CDrawFrame::kCallWeight))
        LineNoPrologue(from, to);
}

template <class I>
void TDIBSurface<I>::DrawPolyline(const C2DPoint* points, int count)
{
    // A null array or fewer than two points draws nothing.
    if (points == nullptr || count < 2 || !Prologue() || !CDrawFrame::Weigh(CDrawFrame::kCallWeight))
        return;
    for (int i = 1; i < count; ++i)
    {
        // Stops at the first segment refused by the stopped frame.
        if (!LineNoPrologue(points[i - 1], points[i]))
            return;
    }
}

template <class I>
void TDIBSurface<I>::DrawPoint(const C2DPoint& point)
{
    if (Prologue() && CDrawFrame::Weigh(CDrawFrame::kCallWeight))
        PointNoPrologue(point);
}

template <class I>
void TDIBSurface<I>::DrawPoints(const C2DPoint* points, int count)
{
    if (points == nullptr || count <= 0 || !Prologue() || !CDrawFrame::Weigh(CDrawFrame::kCallWeight))
        return;
    for (int i = 0; i < count; ++i)
    {
        // Stops at the first point refused by the stopped frame.
        if (!PointNoPrologue(points[i]))
            return;
    }
}

template <class I>
void TDIBSurface<I>::DrawLine(const C2DFloatPoint& from, const C2DFloatPoint& to)
{
    if (Prologue() && CDrawFrame::Weigh(CDrawFrame::kCallWeight))
        AALineNoPrologue(from.x, from.y, to.x, to.y);
}

template <class I>
void TDIBSurface<I>::DrawPolyline(const C2DFloatPoint* points, int count)
{
    if (points == nullptr || count < 2 || !Prologue() || !CDrawFrame::Weigh(CDrawFrame::kCallWeight))
        return;
    for (int i = 1; i < count; ++i)
    {
        if (!AALineNoPrologue(points[i - 1].x, points[i - 1].y, points[i].x, points[i].y))
            return;
    }
}

template <class I>
void TDIBSurface<I>::DrawPoint(const C2DFloatPoint& point)
{
    if (Prologue() && CDrawFrame::Weigh(CDrawFrame::kCallWeight))
        AAPointNoPrologue(point.x, point.y);
}

template <class I>
void TDIBSurface<I>::DrawPoints(const C2DFloatPoint* points, int count)
{
    if (points == nullptr || count <= 0 || !Prologue() || !CDrawFrame::Weigh(CDrawFrame::kCallWeight))
        return;
    for (int i = 0; i < count; ++i)
    {
        if (!AAPointNoPrologue(points[i].x, points[i].y))
            return;
    }
}

// Explicit instantiations for the four layouts the factory below creates, whose template bodies
// live only in this file.
template class TDIBSurface<CDIB8MonoIterator>;
template class TDIBSurface<CDIB16BGRIterator>;
template class TDIBSurface<CDIB24BGRIterator>;
template class TDIBSurface<CDIB32BGRIterator>;

IDrawSurface* CreateSurfaceForContext(CGContextRef context)
{
    // Contexts that are not bitmap contexts, or have no pixels, get no surface.
    if (GetBitmapContextIfData(context) == nullptr)
        return nullptr;
    switch (GetBitmapContextBitsPerPixel(context))
    {
    case 8: return NewSurfaceTaking<TDIBSurface<CDIB8MonoIterator>>(context);
    case 16: return NewSurfaceTaking<TDIBSurface<CDIB16BGRIterator>>(context);
    case 24: return NewSurfaceTaking<TDIBSurface<CDIB24BGRIterator>>(context);
    case 32: return NewSurfaceTaking<TDIBSurface<CDIB32BGRIterator>>(context);
    // Any other depth gets the plain surface, which leaves all drawing to the native calls.
    default: return NewSurfaceTaking<CBitmapSurface>(context);
    }
}

IDrawSurface* CreateBitmapSurface(const IBitmap& bitmap)
{
    CGContextRef context = bitmap.GetNativeContext();
    if (GetBitmapContextIfData(context) == nullptr)
        return nullptr;
    // The surface takes over one reference while the bitmap keeps its own, so one extra reference
    // is retained here.
    CGContextRetain(context);
    return CreateSurfaceForContext(context);
}

}  // namespace Graphics
}  // namespace Quarn
