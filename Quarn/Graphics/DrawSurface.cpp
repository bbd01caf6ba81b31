/*
 * Draws on a Core Graphics context. Each drawing call first weighs what it would show against the
 * thread's open CDrawFrame, and issues the native calls only when the frame allows. With no frame
 * open the weighing is skipped. The clip used for weighing is cached and forgotten whenever a
 * transform, clip or restore may change it. The pen colour is tracked beside the native state, on
 * a stack kept in step with SaveState and RestoreState, because text takes its colour from it.
 * Images and bitmaps all end in DrawCropped, which crops and flips them. A free GetTextExtent
 * measures on a kept per-thread surface when it is given none.
 */
#include "Quarn/Graphics/DrawSurface.h"

#include <cmath>
#include <memory>

#include "Platform/CoreGraphics/CoreText.h"
#include "Quarn/Graphics/Bitmap.h"
#include "Quarn/Graphics/BitmapSurface.h"
#include "Quarn/Graphics/DrawFrame.h"
#include "Quarn/Graphics/Font.h"
#include "Quarn/Graphics/Image.h"
#include "Quarn/Graphics/NativeGraphics.h"

namespace Quarn {
namespace Graphics {

using Core::C2DFloatPoint;
using Core::C2DPoint;
using Core::C2DRectangle;
using Core::C2DSize;

namespace {

// Turns a byte component into the 0..1 range Core Graphics takes: 255 gives about 1.0.
const float kByteScale = 0.003921569f;  // 1 / 255
const double kPi = 3.14159265358979323846;

// Owns a native line for one call.
struct CLineHolder
{
    // Takes ownership of the line it is given and releases it when the calling scope ends, early
    // returns included.
    explicit CLineHolder(CTLineRef line) : line(line) {}
    ~CLineHolder() { CTLineRelease(line); }
    CLineHolder(const CLineHolder&) = delete;
    CLineHolder& operator=(const CLineHolder&) = delete;
    CTLineRef line;
};

// A line between each point and the next, through the surface's own line drawing.
template <class P>
void DrawEachPair(IDrawSurface& surface, const P* points, int count)
{
    // With fewer than two points nothing is drawn. Each segment is its own DrawLine, so each one
    // is weighed separately.
    if (points == nullptr)
        return;
    for (int i = 1; i < count; ++i)
        surface.DrawLine(points[i - 1], points[i]);
}

// An image released however the scope that made it ends.
using CImageHolder = std::unique_ptr<CGImage, void (*)(CGImageRef)>;

}  // namespace

// In a function-try-block the exception is rethrown after the catch, so the caller still sees the
// failure.
CDrawSurface::CDrawSurface(CGContextRef context)
try : context(context), bitmapView(nullptr), font(nullptr), transparentBackground(true), weighingClipKnown(false)
{
}
catch (...)
{
    // The reference is ours from the call: a surface whose members cannot be made (its state
    // stacks allocate) for want of memory gives it back.
    CGContextRelease(context);
}

CDrawSurface::~CDrawSurface()
{
    // A drawing left by an exception (out of memory) leaves the states it saved; the context,
    // a window's or a kept bitmap's, is used again and gets them back.
    while (context != nullptr && !savedPenColors.empty())
        RestoreState();
    // The view is detached before it is deleted; the context itself is released by this surface on
    // the next line.
    if (bitmapView != nullptr)
    {
        bitmapView->DetachNativeContext();
        delete bitmapView;
    }
    CGContextRelease(context);
    delete font;
}

CGContextRef CDrawSurface::GetNativeContext() { return context; }

void CDrawSurface::SetPenColor(const CColor& color)
{
    // Kept for text, which draws with the pen colour rather than the stroke colour.
    penColor = color;
    CGContextSetRGBStrokeColor(context, color.red * kByteScale, color.green * kByteScale, color.blue * kByteScale, 1);
}

// Pen styles are ignored: every stroke is solid.
void CDrawSurface::SetPenStyle(int) {}

const C2DRectangle& CDrawSurface::GetWeighingClip()
{
    // Reads the native clip once and keeps it until Translate, ClipToRectangle, RestoreState or
    // DetachNativeContext forget it.
    if (!weighingClipKnown)
    {
        weighingClip = GetClipRectangle();
        weighingClipKnown = true;
    }
    return weighingClip;
}

bool CDrawSurface::WeighArea(const C2DRectangle& area)
{
    // With no frame open, the clip is not even read.
    if (CDrawFrame::Current() == nullptr)
        return true;
    return CDrawFrame::Weigh(CDrawFrame::WeightOf(area, GetWeighingClip()));
}

bool CDrawSurface::WeighScaled(const C2DRectangle& source, const C2DSize& imageSize, const C2DRectangle& destination)
{
    if (CDrawFrame::Current() == nullptr)
        return true;
    return CDrawFrame::Weigh(CDrawFrame::WeightOfScaled(source, imageSize, destination, GetWeighingClip()));
}

uint64_t CDrawSurface::WeightOfDrawnText(const char* text)
{
    // Callers check that a font is set. Glyphs are weighed at the font's point size.
    return CDrawFrame::WeightOfDrawnText(text, CTFontGetSize(font->GetNativeFont()));
}

void CDrawSurface::StrokeSegment(double x1, double y1, double x2, double y2)
{
    // From (10.5,10.5) to (110.5,20.5) with the whole box shown, the segment touches max(100,10)+1
    // = 101 pixels and weighs 256 + 101 * 32 = 3488. The clip's right and bottom are its last
    // pixel, hence the - 1.
    if (CDrawFrame::Current() != nullptr)
    {
        // A stroke touches about its longer side's pixels of the part of its box that is shown.
        const double left = std::floor(std::fmin(x1, x2)), top = std::floor(std::fmin(y1, y2));
        const double right = std::floor(std::fmax(x1, x2)), bottom = std::floor(std::fmax(y1, y2));
        const C2DRectangle& clip = GetWeighingClip();
        const double shownLeft = std::fmax(left, clip.position.x);
        const double shownTop = std::fmax(top, clip.position.y);
        const double shownRight = std::fmin(right, double(clip.position.x) + clip.size.width - 1);
        const double shownBottom = std::fmin(bottom, double(clip.position.y) + clip.size.height - 1);
        uint64_t pixels = 0;
        // NaN coordinates fail both tests and weigh the call alone.
        if (shownRight >= shownLeft && shownBottom >= shownTop)
            pixels = uint64_t(std::fmax(shownRight - shownLeft, shownBottom - shownTop)) + 1;
        if (!CDrawFrame::Weigh(CDrawFrame::kCallWeight + pixels * CDrawFrame::kStrokePixelWeight))
            return;
    }
    CGContextBeginPath(context);
    CGContextMoveToPoint(context, x1, y1);
    CGContextAddLineToPoint(context, x2, y2);
    CGContextStrokePath(context);
}

void CDrawSurface::DrawLine(const C2DPoint& from, const C2DPoint& to)
{
    // Moving integer coordinates to pixel centres keeps a one-pixel stroke on one row or column of
    // pixels.
    StrokeSegment(from.x + 0.5, from.y + 0.5, to.x + 0.5, to.y + 0.5);
}

void CDrawSurface::DrawPolyline(const C2DPoint* points, int count) { DrawEachPair(*this, points, count); }

void CDrawSurface::DrawPoint(const C2DPoint& point)
{
    // A half-pixel segment across the pixel's centre row marks that one pixel.
    StrokeSegment(point.x + 1.0, point.y + 0.5, point.x + 0.5, point.y + 0.5);
}

void CDrawSurface::DrawPoints(const C2DPoint* points, int count)
{
    if (points == nullptr)
        return;
    // Each point is weighed and stroked as its own call.
    for (int i = 0; i < count; ++i)
        DrawLine(points[i], points[i]);
}

void CDrawSurface::DrawRectangle(const C2DRectangle& r)
{
    // A rectangle of zero width or height draws nothing.
    if (r.size.width == 0 || r.size.height == 0)
        return;
    const C2DPoint topLeft = r.position;
    // The corners are the rectangle's last pixels, inclusive: (0,0,10,5) gives (9,0), (9,4) and
    // (0,4). Each side is weighed as its own line.
    const C2DPoint topRight(r.position.x + r.size.width - 1, r.position.y);
    const C2DPoint bottomRight(r.position.x + r.size.width - 1, r.position.y + r.size.height - 1);
    const C2DPoint bottomLeft(r.position.x, r.position.y + r.size.height - 1);
    DrawLine(topLeft, topRight);
    DrawLine(topRight, bottomRight);
    DrawLine(bottomRight, bottomLeft);
    DrawLine(bottomLeft, topLeft);
}

void CDrawSurface::DrawLine(const C2DFloatPoint& from, const C2DFloatPoint& to)
{
    StrokeSegment(from.x + 0.5, from.y + 0.5, to.x + 0.5, to.y + 0.5);
}

void CDrawSurface::DrawPolyline(const C2DFloatPoint* points, int count) { DrawEachPair(*this, points, count); }

void CDrawSurface::DrawPoint(const C2DFloatPoint& point)
{
    StrokeSegment(point.x + 1.0, point.y + 0.5, point.x + 0.5, point.y + 0.5);
}

void CDrawSurface::DrawPoints(const C2DFloatPoint* points, int count)
{
    if (points == nullptr)
        return;
    for (int i = 0; i < count; ++i)
        DrawPoint(points[i]);
}

void CDrawSurface::SetBrushColor(const CColor& color)
{
    CGContextSetRGBFillColor(context, color.red * kByteScale, color.green * kByteScale, color.blue * kByteScale, 1);
}

void CDrawSurface::FillRectangle(const C2DRectangle& r)
{
    // A fill the frame refuses draws nothing.
    if (WeighArea(r))
        CGContextFillRect(context, ToCGRect(r));
}

void CDrawSurface::DrawNativeImage(CGImageRef image, int x, int y, int width, int height)
{
    // Images are laid out bottom-up in the native convention: flip around the destination.
    CGContextSaveGState(context);
    try
    {
        // The flip maps the image's rows from y + height down to y. With y = 10 and height = 20, a
        // point at v in the flipped space lands at 30 - v, so 0..20 covers 30..10.
        CGContextTranslateCTM(context, 0, y + height);
        CGContextScaleCTM(context, 1, -1);
        CGContextDrawImage(context, CGRectMake(x, 0, width, height), image);
    }
    catch (...)
    {
        // A drawing that runs out of memory leaves the context as it found it.
        CGContextRestoreGState(context);
        throw;
    }
    CGContextRestoreGState(context);
}

void CDrawSurface::DrawCropped(CGImageRef image, const C2DRectangle& source, const C2DRectangle& destination)
{
    // A null image or an empty source or destination draws nothing.
    if (image == nullptr || source.IsEmpty() || destination.IsEmpty())
        return;
    const C2DSize size = GetNativeImageSize(image);
    // Released however the drawing ends.
    const CImageHolder part(source.position == C2DPoint(0, 0) && source.size == size
                                ? CGImageRetain(image)
                                : CGImageCreateWithImageInRect(image, ToCGRect(source)),
                            CGImageRelease);
    // If the crop cannot be made, nothing is drawn.
    if (part == nullptr)
        return;
    DrawNativeImage(part.get(), destination.position.x, destination.position.y, destination.size.width,
                    destination.size.height);
}

namespace {

// An unscaled copy of a part reaching beyond the image copies only what the image has, at the
// place it would have had, instead of stretching the smaller crop over the whole size.
void ClipUnscaled(const C2DSize& imageSize, C2DRectangle& source, C2DRectangle& destination)
{
    // For a 100x100 image, source (-5,0,20,10) becomes (0,0,15,10) and the destination moves 5 to
    // the right. Source (90,0,20,10) keeps its destination position but shrinks it to 10x10.
    const C2DRectangle clipped = source.Intersection(C2DRectangle(0, 0, imageSize.width, imageSize.height));
    destination.position.x += clipped.position.x - source.position.x;
    destination.position.y += clipped.position.y - source.position.y;
    destination.size = clipped.size;
    source = clipped;
}

}  // namespace

void CDrawSurface::DrawImage(const IImage& image, const C2DPoint& source, const C2DPoint& destination,
                             const C2DSize& size)
{
    // Weighed after clipping, so only the pixels the image really has are counted.
    C2DRectangle from(source, size), to(destination, size);
    ClipUnscaled(image.GetSize(), from, to);
    if (WeighArea(to))
        DrawCropped(image.GetNativeImage(), from, to);
}

void CDrawSurface::DrawImage(const IImage& image, const C2DPoint& source, const C2DPoint& destination,
                             const C2DSize& size, unsigned char opacity)
{
    // The alpha is set inside a saved state, so it ends with this call. An opacity of 128 draws at
    // about 0.5.
    SaveState();
    CGContextSetAlpha(context, opacity * kByteScale);
    DrawImage(image, source, destination, size);
    RestoreState();
}

void CDrawSurface::DrawImage(const IImage& image, const C2DRectangle& source, const C2DRectangle& destination)
{
    // A scaled copy weighs its source's read pixels or its shown pixels, whichever is more.
    if (WeighScaled(source, image.GetSize(), destination))
        DrawCropped(image.GetNativeImage(), source, destination);
}

void CDrawSurface::DrawBitmap(const IBitmap& bitmap, const C2DPoint& source, const C2DPoint& destination,
                              const C2DSize& size)
{
    C2DRectangle from(source, size), to(destination, size);
    ClipUnscaled(bitmap.GetSize(), from, to);
    if (!WeighArea(to))
        return;
    // A native image is made from the bitmap's context on each call and released by the holder. A
    // null image makes DrawCropped return.
    const CImageHolder image(CreateImageFromBitmap(bitmap.GetNativeContext(), false, nullptr, nullptr), CGImageRelease);
    DrawCropped(image.get(), from, to);
}

void CDrawSurface::DrawBitmap(const IBitmap& bitmap, const C2DPoint& source, const C2DPoint& destination,
                              const C2DSize& size, unsigned char opacity)
{
    SaveState();
    CGContextSetAlpha(context, opacity * kByteScale);
    DrawBitmap(bitmap, source, destination, size);
    RestoreState();
}

void CDrawSurface::DrawBitmap(const IBitmap& bitmap, const C2DRectangle& source, const C2DRectangle& destination)
{
    if (!WeighScaled(source, bitmap.GetSize(), destination))
        return;
    const CImageHolder image(CreateImageFromBitmap(bitmap.GetNativeContext(), false, nullptr, nullptr), CGImageRelease);
    DrawCropped(image.get(), source, destination);
}

// Layers are drawn as whole images: nothing in the system needs the platform's layer cache.
void CDrawSurface::DrawImageLayer(const IImage& image, const C2DPoint& position)
{
    // The whole image is drawn unscaled, with its top-left corner at the position.
    const C2DSize size = image.GetSize();
    if (WeighArea(C2DRectangle(position, size)))
        DrawCropped(image.GetNativeImage(), C2DRectangle(0, 0, size.width, size.height), C2DRectangle(position, size));
}

void CDrawSurface::DrawImageLayer(const IImage& image, const C2DPoint& position, unsigned char opacity)
{
    SaveState();
    CGContextSetAlpha(context, opacity * kByteScale);
    DrawImageLayer(image, position);
    RestoreState();
}

void CDrawSurface::DrawImageLayer(const IImage& image, const C2DRectangle& destination)
{
    const C2DSize size = image.GetSize();
    const C2DRectangle source(0, 0, size.width, size.height);
    if (WeighScaled(source, size, destination))
        DrawCropped(image.GetNativeImage(), source, destination);
}

void CDrawSurface::DrawTiledImage(const IImage& image, const C2DRectangle& destination, const C2DPoint& anchor,
                                  unsigned char opacity)
{
    CGImageRef native = image.GetNativeImage();
    const C2DSize size = image.GetSize();
    // An image without pixels or an empty destination returns before any weighing.
    if (native == nullptr || size.width <= 0 || size.height <= 0 || destination.IsEmpty())
        return;
    // One fill, whatever the tiles: it weighs the pixels it covers, as one image would.
    if (!WeighArea(destination))
        return;
    CGContextSaveGState(context);
    // The clip cuts the tiles at the destination's edges, and the anchor fixes where one tile
    // starts. The saved state undoes the clip, the alpha and the flip.
    CGContextClipToRect(context, ToCGRect(destination));
    if (opacity != 255)
        CGContextSetAlpha(context, opacity * kByteScale);
    // Flipped as for one image, so that every tile shows its first row at its top.
    CGContextTranslateCTM(context, 0, anchor.y + size.height);
    CGContextScaleCTM(context, 1, -1);
    CGContextDrawTiledImage(context, CGRectMake(anchor.x, 0, size.width, size.height), native);
    CGContextRestoreGState(context);
}

void CDrawSurface::DrawText(const char* text, const C2DPoint& position)
{
    if (text == nullptr || font == nullptr)
        return;
    // Weighed before the line is laid out: laying out and painting the glyphs is what a long
    // text costs.
    if (CDrawFrame::Current() != nullptr && !CDrawFrame::Weigh(WeightOfDrawnText(text)))
        return;
    // The pen colour, not the stroke colour, colours the text.
    const CGFloat color[4] = {penColor.red * kByteScale, penColor.green * kByteScale, penColor.blue * kByteScale, 1};
    CLineHolder line(CTLineCreate(text, font->GetNativeFont(), color, font->IsUnderline()));
    if (line.line == nullptr)
        return;
    CGFloat ascent = 0, descent = 0;
    const double width = CTLineGetTypographicBounds(line.line, &ascent, &descent, nullptr);
    // An opaque background fills the text's box, width by ascent plus descent rounded up, with the
    // brush colour.
    if (!transparentBackground)
        CGContextFillRect(context, CGRectMake(position.x, position.y, std::ceil(width), std::ceil(ascent + descent)));
    // The anti-aliasing switch stays with this text.
    CGContextSaveGState(context);
    CGContextSetShouldAntialias(context, font->GetQuality() != CFontDescription::eQualityNoAntiAlias);
    // The position is the top of the text, so the baseline lies one ascent below it.
    CGContextSetTextPosition(context, position.x, position.y + ascent);
    CTLineDraw(line.line, context);
    CGContextRestoreGState(context);
}

void CDrawSurface::DrawText(const char* text, const C2DRectangle& rectangle, const CTextFormat& format)
{
    // Only single-line formats are drawn; any other format draws nothing.
    if ((format.flags & CTextFormat::eSingleLine) == 0 || text == nullptr || font == nullptr)
        return;
    if (CDrawFrame::Current() != nullptr)
    {
        uint64_t weight = WeightOfDrawnText(text);
        // An opaque background also weighs the rectangle's shown pixels, without a second call
        // weight.
        if (!transparentBackground)
            weight += CDrawFrame::WeightOf(rectangle, GetWeighingClip()) - CDrawFrame::kCallWeight;
        if (!CDrawFrame::Weigh(weight))
            return;
    }
    const CGFloat color[4] = {penColor.red * kByteScale, penColor.green * kByteScale, penColor.blue * kByteScale, 1};
    CLineHolder line(CTLineCreate(text, font->GetNativeFont(), color, font->IsUnderline()));
    if (line.line == nullptr)
        return;
    CGFloat ascent = 0, descent = 0;
    const double width = CTLineGetTypographicBounds(line.line, &ascent, &descent, nullptr);
    if (!transparentBackground)
        CGContextFillRect(context, ToCGRect(rectangle));

    CGContextSaveGState(context);
    CGContextTranslateCTM(context, rectangle.position.x, rectangle.position.y);
    const double W = rectangle.size.width, H = rectangle.size.height;
    // w and h are the text box before rotation.
    double w = W, h = H;
    const double e = font->GetEscapement();
    if (e != 0)
    {
        const double a = e / 180 * kPi;
        const double c = std::fabs(std::cos(a)), s = std::fabs(std::sin(a));
        if (std::fabs(c - s) >= 1e-6)
        {
            // A w x h box turned by the angle spans c*w + s*h across and s*w + c*h down, solved
            // here for w and h. At 30° with W = 200 and H = 150, w is about 196.4 and h about
            // 59.8.
            w = (c * W - s * H) / (c * c - s * s);
            h = (c * H - s * W) / (c * c - s * s);
        }
        else
        {
            // At 45° the two sides cannot be solved apart: h is taken from the line's drawn
            // height, and w from what the height leaves.
            h = CTLineGetImageBounds(line.line, context).size.height;
            w = H / c - h;
        }
        // The box's origin goes to the corner where the rotated text starts.
        const double t = std::fmod(360 + e, 360);
        double ox = 0, oy = 0;
        if (t <= 90)
            ox = 0, oy = s * w;
        else if (t <= 180)
            ox = c * w, oy = H;
        else if (t <= 270)
            ox = W, oy = H - s * w;
        else
            ox = W - c * w, oy = 0;
        CGContextTranslateCTM(context, ox, oy);
        CGContextRotateCTM(context, -e / 180 * kPi);
    }
    double baseline = 0;
    switch (format.vertical)
    {
    // Centred by default: with h = 20, ascent 12 and descent 4, the baseline is at 14.
    case Core::Align::eTop: baseline = ascent; break;
    case Core::Align::eBottom: baseline = h - descent; break;
    default: baseline = (h - ascent - descent) / 2 + ascent; break;
    }
    double offset = 0;
    switch (format.horizontal)
    {
    case Core::Align::eLeft: offset = 0; break;
    // Right alignment puts the line's end at w; the default centres the line.
    case Core::Align::eRight: offset = w - width; break;
    default: offset = (w - width) / 2; break;
    }
    CGContextTranslateCTM(context, offset, baseline);
    CGContextSetShouldAntialias(context, font->GetQuality() != CFontDescription::eQualityNoAntiAlias);
    CGContextSetTextPosition(context, 0, 0);
    CTLineDraw(line.line, context);
    CGContextRestoreGState(context);
}

void CDrawSurface::SetFont(const IFont& newFont)
{
    newFont.GetNativeFont();
    // The copy is made before the old font goes, so passing the surface's own font works, and a
    // failing Clone leaves the old font set.
    IFont* copy = newFont.Clone();
    delete font;
    font = copy;
}

void CDrawSurface::SetTransparentBackground(bool transparent) { transparentBackground = transparent; }

C2DSize CDrawSurface::MeasureText(const char* text)
{
    if (text == nullptr || font == nullptr)
        return C2DSize(0, 0);
    // A measure is weighed like a drawn text, but always given: a drawer keeps the sizes it
    // measured, and a wrong one would outlive the frame. What it weighed stops the drawing.
    if (CDrawFrame::Current() != nullptr)
        CDrawFrame::Weigh(CDrawFrame::WeightOfText(text));
    // A measure needs no colour or underline.
    CLineHolder line(CTLineCreate(text, font->GetNativeFont(), nullptr, false));
    if (line.line == nullptr)
        return C2DSize(0, 0);
    CGFloat ascent = 0, descent = 0;
    const double width = CTLineGetTypographicBounds(line.line, &ascent, &descent, nullptr);
    // Rounded up: a width of 37.2 gives 38.
    return C2DSize(int(std::ceil(width)), int(std::ceil(ascent + descent)));
}

C2DSize CDrawSurface::GetTextExtent(const char* text)
{
    const C2DSize size = MeasureText(text);
    if (font == nullptr || font->GetEscapement() == 0)
        return size;
    // The constant is about 1/180 and turns degrees into radians. The result is the bounding box
    // of the turned text: 100x20 at 90° gives 20x100.
    const double a = font->GetEscapement() * 0.0055555557f * kPi;
    const double c = std::fabs(std::cos(a)), s = std::fabs(std::sin(a));
    return C2DSize(int(size.width * c + size.height * s + 0.5), int(size.width * s + size.height * c + 0.5));
}

C2DSize CDrawSurface::GetTextExtent(const char* text, const CTextFormat& format, int)
{
    // Any format other than single-line measures 0x0, and the width limit is not used.
    return (format.flags & CTextFormat::eSingleLine) != 0 ? GetTextExtent(text) : C2DSize(0, 0);
}

void CDrawSurface::Translate(const C2DPoint& offset)
{
    CGContextTranslateCTM(context, offset.x, offset.y);
    // A translation moves the clip in user space, so the cached clip no longer holds.
    weighingClipKnown = false;
}

C2DPoint CDrawSurface::GetOrigin()
{
    const CGAffineTransform m = CGContextGetCTM(context);
    // The device translation is rounded to whole pixels: a tx of 10.4 gives 10.
    C2DPoint origin(int(m.tx + 0.5), int(m.ty + 0.5));
    return origin.Negate();
}

C2DRectangle CDrawSurface::GetClipRectangle()
{
    const CGRect box = CGContextGetClipBoundingBox(context);
    // The position is truncated and the size rounded.
    return C2DRectangle(int(box.origin.x), int(box.origin.y), int(box.size.width + 0.5), int(box.size.height + 0.5));
}

void CDrawSurface::ClipToRectangle(const C2DRectangle& rectangle)
{
    CGContextClipToRect(context, ToCGRect(rectangle));
    weighingClipKnown = false;
}

void CDrawSurface::SaveState()
{
    CGContextSaveGState(context);
    // The pen colour stack is kept in step with the native state stack. A restore without a saved
    // colour still restores the native state and keeps the current pen colour.
    savedPenColors.push_back(penColor);
}

void CDrawSurface::RestoreState()
{
    CGContextRestoreGState(context);
    // A restore may widen the clip.
    weighingClipKnown = false;
    if (savedPenColors.empty())
        return;
    penColor = savedPenColors.back();
    savedPenColors.pop_back();
}

IBitmap* CDrawSurface::GetBitmap()
{
    // Only a context with pixel data has a bitmap. The view is made on first use and moved to the
    // context when the context has changed.
    if (GetBitmapContextIfData(context) == nullptr)
        return nullptr;
    if (bitmapView == nullptr)
    {
        bitmapView = new CBitmapAdapter(context);
    }
    else if (bitmapView->GetNativeContext() != context)
    {
        bitmapView->DetachNativeContext();
        bitmapView->SetNativeContext(context);
    }
    return bitmapView;
}

// The view is made on demand, so the const overload goes through the non-const one.
const IBitmap* CDrawSurface::GetBitmap() const { return const_cast<CDrawSurface*>(this)->GetBitmap(); }

CGContextRef CDrawSurface::DetachNativeContext()
{
    // The context reference goes to the caller. The surface is left without a context, and its
    // bitmap view is deleted.
    CGContextRef detached = context;
    context = nullptr;
    weighingClipKnown = false;
    if (bitmapView != nullptr)
    {
        bitmapView->DetachNativeContext();
        delete bitmapView;
        bitmapView = nullptr;
    }
    return detached;
}

IDrawSurface* CreateDrawSurface(CGContextRef context)
{
    if (context == nullptr)
        return nullptr;
    // A bitmap context with pixel data gets another kind of surface; any other context is taken
    // over by a CDrawSurface.
    if (GetBitmapContextIfData(context) != nullptr)
        return CreateSurfaceForContext(context);
    return NewSurfaceTaking<CDrawSurface>(context);
}

namespace {

// A surface to measure on, one per thread, kept: a skin measures every text it builds several
// times, and a new surface each time cost more than the measuring.
struct CMeasuringSurface
{
    // A 2x2 32-bit bitmap exists only to host a surface that text can be measured on.
    CMeasuringSurface() : bitmap(new CDIBBitmap(C2DSize(2, 2), 32)), surface(bitmap->GetDrawSurface(0)) {}
    // The surface goes before the bitmap whose pixels it draws on.
    ~CMeasuringSurface() { surface.reset(); }

    std::unique_ptr<CDIBBitmap> bitmap;
    std::unique_ptr<IDrawSurface> surface;
};

}  // namespace

C2DSize GetTextExtent(const char* text, const CTextFormat& format, int maxWidth, const IFont* font,
                      IDrawSurface* surface)
{
    if (surface == nullptr)
    {
        // Without a font a text measures as on a new surface: the shared one keeps the font that
        // the last measure on this thread set.
        if (font == nullptr)
        {
            // Made and dropped on each call, so no font set by an earlier measure affects the
            // result.
            CMeasuringSurface fresh;
            return fresh.surface != nullptr ? fresh.surface->GetTextExtent(text, format, maxWidth) : C2DSize(0, 0);
        }
        thread_local CMeasuringSurface measuring;
        surface = measuring.surface.get();
        if (surface == nullptr)
            return C2DSize(0, 0);
    }
    // RestoreState brings back the native state and the pen colour but not the font, so the font
    // set here stays on the surface afterwards.
    surface->SaveState();
    if (font != nullptr)
        surface->SetFont(*font);
    const C2DSize size = surface->GetTextExtent(text, format, maxWidth);
    surface->RestoreState();
    return size;
}

}  // namespace Graphics
}  // namespace Quarn
