/*
 * Implements bitmap and window drawing contexts, images and data providers on top of cairo, with
 * every cairo surface in 32-bit ARGB. A bitmap context whose memory already has that layout is
 * drawn into directly. Any other keeps a shadow ARGB buffer that Begin fills from the caller's
 * pixels and End writes back, so every drawing call is bracketed by Begin and End. Contexts,
 * colour spaces, providers and images share one atomic retain count, and images read their pixels
 * straight out of a provider they retain. Cairo is set up with y pointing up from the bottom row.
 */
#include "Platform/CoreGraphics/CoreGraphics.h"

#include <cmath>
#include <cstring>
#include <memory>

#include "Platform/CoreFoundation/ThreadClock.h"
#include "Platform/CoreGraphics/Objects.h"
#include "Platform/CoreGraphics/PixelMemory.h"

namespace {

// The 32-bit layout that contexts and images hand to cairo without conversion.
const uint32_t kInfoARGB = kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little;
const uint32_t kInfoRGB555 = kCGImageAlphaNoneSkipFirst | kCGBitmapByteOrder16Little;

// Widens a 5-bit channel to 8 bits by repeating its top bits below it: 31 gives 255, 16 gives 132
// and 0 gives 0.
uint32_t Expand5(uint32_t field) { return (field << 3) | (field >> 2); }

void SetSource(cairo_t* cr, const CGFloat rgba[4], CGFloat alpha)
{
    // The context's global alpha scales the colour's own alpha.
    cairo_set_source_rgba(cr, rgba[0], rgba[1], rgba[2], rgba[3] * alpha);
}

}  // namespace

// These are the layouts images accept; contexts accept the 8-bit, 16-bit and ARGB 32-bit layouts,
// but not 24-bit or alpha-last.
bool CGIsKnownLayout(size_t bitsPerComponent, size_t bitsPerPixel, uint32_t bitmapInfo)
{
    switch (bitsPerPixel)
    {
    case 8: return bitsPerComponent == 8 && bitmapInfo == kCGImageAlphaNone;
    case 16: return bitsPerComponent == 5 && bitmapInfo == kInfoRGB555;
    case 24: return bitsPerComponent == 8 && bitmapInfo == kCGImageAlphaNone;
    case 32:
        return bitsPerComponent == 8 && (bitmapInfo == kInfoARGB || bitmapInfo == kCGImageAlphaPremultipliedLast);
    default: return false;
    }
}

// Fills width ARGB words from one row in the given layout, with opaque alpha for layouts that have
// none; returns false for an unknown depth.
bool CGConvertRowToARGB(const unsigned char* row, size_t width, size_t bitsPerPixel, uint32_t bitmapInfo, uint32_t* out)
{
    switch (bitsPerPixel)
    {
    case 8:
        for (size_t x = 0; x < width; ++x)
        {
            const uint32_t v = row[x];
            // Gray is copied into red, green and blue.
            out[x] = 0xFF000000u | v << 16 | v << 8 | v;
        }
        return true;
    case 16:
        for (size_t x = 0; x < width; ++x)
        {
            const uint32_t v = uint32_t(row[2 * x]) | uint32_t(row[2 * x + 1]) << 8;
            // Reads a little-endian 16-bit word with red in bits 10 to 14: 0x7C00 becomes
            // 0xFFFF0000.
            out[x] = 0xFF000000u | Expand5((v >> 10) & 0x1F) << 16 | Expand5((v >> 5) & 0x1F) << 8 | Expand5(v & 0x1F);
        }
        return true;
    case 24:
        for (size_t x = 0; x < width; ++x)
        {
            const unsigned char* p = row + 3 * x;
            out[x] = 0xFF000000u | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
        }
        return true;
    case 32:
        if (bitmapInfo == kInfoARGB)
        {
            // The row is already ARGB, so it is copied whole.
            std::memcpy(out, row, width * 4);
            return true;
        }
        for (size_t x = 0; x < width; ++x)
        {
            const unsigned char* p = row + 4 * x;
            // Alpha-last bytes R, G, B, A are reordered so that alpha takes the top byte.
            out[x] = uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
        }
        return true;
    default: return false;
    }
}

CGContext::~CGContext()
{
    // The cairo context is destroyed before the surface it draws on; the caller's bitmap memory is
    // not freed here.
    if (cr != nullptr)
        cairo_destroy(cr);
    if (surface != nullptr)
        cairo_surface_destroy(surface);
    Platform::FreePixels(windowPixels);
}

void CGContext::Begin()
{
    // Reloads the shadow from the caller's pixels before each draw, since the caller may have
    // written to them since the last one.
    if (!direct && isBitmap)
    {
        for (size_t y = 0; y < height; ++y)
            CGConvertRowToARGB(data + y * bytesPerRow, width, bitsPerPixel, bitmapInfo, &shadow[y * width]);
    }
    // Tells cairo that the surface memory may have changed outside it.
    cairo_surface_mark_dirty(surface);
    // Antialiasing is reapplied on each draw because the flag lives in the saved state and can
    // change on a restore.
    cairo_set_antialias(cr, state.antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
}

void CGContext::End()
{
    // Makes cairo finish its writes before the shadow is read.
    cairo_surface_flush(surface);
    if (direct || !isBitmap)
        return;
    for (size_t y = 0; y < height; ++y)
    {
        unsigned char* row = data + y * bytesPerRow;
        const uint32_t* from = &shadow[y * width];
        for (size_t x = 0; x < width; ++x)
        {
            const uint32_t w = from[x];
            const uint32_t r = (w >> 16) & 0xFF, g = (w >> 8) & 0xFF, b = w & 0xFF;
            if (bitsPerPixel == 8)
            {
                // Gray weights green twice: white (255, 255, 255) gives 1020 >> 2 = 255.
                row[x] = (unsigned char)((r + 2 * g + b) >> 2);
            }
            else
            {
                // Otherwise, the top five bits of each channel are packed with red highest and
                // stored low byte first.
                const uint32_t v = (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3);
                row[2 * x] = (unsigned char)(v & 0xFF);
                row[2 * x + 1] = (unsigned char)(v >> 8);
            }
        }
    }
}

CGTypeRef CGObjectRetain(CGTypeRef object)
{
    if (object != nullptr)
        static_cast<const CGObject*>(object)->retainCount.fetch_add(1);
    return object;
}

void CGObjectRelease(CGTypeRef object)
{
    if (object == nullptr)
        return;
    const CGObject* o = static_cast<const CGObject*>(object);
    // Deletes only when this release takes the count from 1 to 0.
    if (o->retainCount.fetch_sub(1) == 1)
        delete o;
}

long CGObjectGetRetainCount(CGTypeRef object)
{
    // A null object reports a count of 0.
    return object != nullptr ? static_cast<const CGObject*>(object)->retainCount.load() : 0;
}

CGColorSpaceRef CGColorSpaceCreateDeviceGray()
{
    CGColorSpace* space = new CGColorSpace;
    space->model = kCGColorSpaceModelMonochrome;
    return space;
}

CGColorSpaceRef CGColorSpaceCreateDeviceRGB() { return new CGColorSpace; }

CGColorSpaceModel CGColorSpaceGetModel(CGColorSpaceRef space)
{
    // A null space counts as RGB.
    return space != nullptr ? space->model : kCGColorSpaceModelRGB;
}

void CGColorSpaceRelease(CGColorSpaceRef space) { CGObjectRelease(space); }

namespace {

// Cairo state for a new context: base space with y up, as the platform's contexts have.
void InitialiseCairo(CGContext* context)
{
    context->cr = cairo_create(context->surface);
    // Translating by the height and flipping y makes base y 0 the bottom row: with height 100,
    // base y 0 lands on device row 100 and base y 100 on row 0.
    cairo_translate(context->cr, 0, double(context->height));
    cairo_scale(context->cr, 1, -1);
    cairo_set_line_width(context->cr, 1);
    cairo_set_line_cap(context->cr, CAIRO_LINE_CAP_BUTT);
}

}  // namespace

CGContextRef CGBitmapContextCreate(void* data, size_t width, size_t height, size_t bitsPerComponent,
                                   size_t bytesPerRow, CGColorSpaceRef space, uint32_t bitmapInfo)
{
    // Each side is capped at 0x7FFF, well within the int sizes cairo takes.
    if (data == nullptr || width == 0 || height == 0 || width > 0x7FFF || height > 0x7FFF)
        return nullptr;
    // Divides rather than multiplies, so bytesPerRow times height is checked against the limit
    // without overflowing.
    if (bytesPerRow > kCGMaximumPixelBufferBytes / height)
        return nullptr;
    const CGColorSpaceModel model = CGColorSpaceGetModel(space);
    size_t bitsPerPixel = 0;
    // Only three layouts are accepted: 8-bit gray with no alpha, 5-bit RGB in little-endian 16-bit
    // words, and premultiplied ARGB; anything else leaves bitsPerPixel at 0 and fails.
    if (model == kCGColorSpaceModelMonochrome && bitsPerComponent == 8 && bitmapInfo == kCGImageAlphaNone)
        bitsPerPixel = 8;
    else if (model == kCGColorSpaceModelRGB && bitsPerComponent == 5 && bitmapInfo == kInfoRGB555)
        bitsPerPixel = 16;
    else if (model == kCGColorSpaceModelRGB && bitsPerComponent == 8 && bitmapInfo == kInfoARGB)
        bitsPerPixel = 32;
    // Each row must hold width pixels: 10 pixels at 16 bits need at least 20 bytes per row.
    if (bitsPerPixel == 0 || bytesPerRow < width * bitsPerPixel / 8)
        return nullptr;

    // Freed when its own pixels cannot be made.
    std::unique_ptr<CGContext> context(new CGContext);
    context->isBitmap = true;
    context->data = static_cast<unsigned char*>(data);
    context->width = width;
    context->height = height;
    context->bitsPerComponent = bitsPerComponent;
    context->bitsPerPixel = bitsPerPixel;
    context->bytesPerRow = bytesPerRow;
    context->bitmapInfo = bitmapInfo;
    // Cairo needs a stride that is a multiple of 4, so only then can it draw straight into the
    // caller's memory.
    context->direct = bitsPerPixel == 32 && bytesPerRow % 4 == 0;
    if (context->direct)
    {
        context->surface = cairo_image_surface_create_for_data(context->data, CAIRO_FORMAT_ARGB32, int(width),
                                                               int(height), int(bytesPerRow));
    }
    else
    {
        // Pixels to draw into, made outside the clocks that bound drawing, as
        // Platform::AllocatePixels makes them.
        const Platform::CUncountedTime uncounted;
        // The shadow starts as opaque black; Begin overwrites it before each draw.
        context->shadow.assign(width * height, 0xFF000000u);
        context->surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(context->shadow.data()),
                                                               CAIRO_FORMAT_ARGB32, int(width), int(height),
                                                               int(width * 4));
    }
    InitialiseCairo(context.get());
    // The caller owns the returned context, while its data remains the caller's memory.
    return context.release();
}

CGContextRef CGWindowContextCreate(size_t width, size_t height)
{
    // Uses the same size limits as bitmap contexts, with a fixed stride of four bytes per pixel.
    if (width == 0 || height == 0 || width > 0x7FFF || height > 0x7FFF ||
        width * 4 > kCGMaximumPixelBufferBytes / height)
        return nullptr;
    CGContext* context = new CGContext;
    // Window pixels belong to the context and are freed with FreePixels in its destructor.
    context->windowPixels = static_cast<uint32_t*>(Platform::AllocatePixels(width * height * 4));
    if (context->windowPixels == nullptr)
    {
        delete context;
        return nullptr;
    }
    context->width = width;
    context->height = height;
    context->surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(context->windowPixels),
                                                           CAIRO_FORMAT_ARGB32, int(width), int(height),
                                                           int(width * 4));
    InitialiseCairo(context);
    return context;
}

const uint32_t* CGWindowContextGetPixels(CGContextRef context)
{
    // Bitmap contexts give null here; their pixels are read through CGBitmapContextGetData.
    return context != nullptr && !context->isBitmap ? context->windowPixels : nullptr;
}

CGContextRef CGContextRetain(CGContextRef context)
{
    CGObjectRetain(context);
    return context;
}

void CGContextRelease(CGContextRef context) { CGObjectRelease(context); }

bool CGContextIsBitmapContext(CGContextRef context) { return context != nullptr && context->isBitmap; }

// These getters all give null or 0 for a window context, as well as for a null one.
void* CGBitmapContextGetData(CGContextRef context) { return CGContextIsBitmapContext(context) ? context->data : nullptr; }

size_t CGBitmapContextGetWidth(CGContextRef context) { return CGContextIsBitmapContext(context) ? context->width : 0; }

size_t CGBitmapContextGetHeight(CGContextRef context)
{
    return CGContextIsBitmapContext(context) ? context->height : 0;
}

size_t CGBitmapContextGetBitsPerPixel(CGContextRef context)
{
    return CGContextIsBitmapContext(context) ? context->bitsPerPixel : 0;
}

size_t CGBitmapContextGetBitsPerComponent(CGContextRef context)
{
    return CGContextIsBitmapContext(context) ? context->bitsPerComponent : 0;
}

size_t CGBitmapContextGetBytesPerRow(CGContextRef context)
{
    return CGContextIsBitmapContext(context) ? context->bytesPerRow : 0;
}

uint32_t CGBitmapContextGetBitmapInfo(CGContextRef context)
{
    return CGContextIsBitmapContext(context) ? context->bitmapInfo : 0;
}

namespace {
void ReleaseCopiedPixels(void*, const void* data, size_t) { delete[] static_cast<const unsigned char*>(data); }
}  // namespace

CGImageRef CGBitmapContextCreateImage(CGContextRef context)
{
    if (!CGContextIsBitmapContext(context))
        return nullptr;
    // Copies the whole buffer as it stands, so later drawing into the context does not change the
    // image.
    const size_t size = context->bytesPerRow * context->height;
    unsigned char* copy = new unsigned char[size];
    std::memcpy(copy, context->data, size);
    // The provider is given this callback, which frees the copy with delete[].
    CGDataProviderRef provider = CGDataProviderCreateWithData(nullptr, copy, size, ReleaseCopiedPixels);
    CGColorSpaceRef space = context->bitsPerPixel == 8 ? CGColorSpaceCreateDeviceGray() : CGColorSpaceCreateDeviceRGB();
    CGImageRef image = CGImageCreate(context->width, context->height, context->bitsPerComponent, context->bitsPerPixel,
                                     context->bytesPerRow, space, context->bitmapInfo, provider, nullptr, true,
                                     kCGRenderingIntentDefault);
    // The image retains the provider, so releasing both here leaves the image as the provider's
    // holder; CGImageCreate does not keep the colour space.
    CGColorSpaceRelease(space);
    CGDataProviderRelease(provider);
    return image;
}

void CGContextSaveGState(CGContextRef context)
{
    if (context == nullptr)
        return;
    // The context's own state and cairo's are saved together, so a restore rolls back colour,
    // alpha, antialiasing and text matrix along with the CTM and clip.
    context->saved.push_back(context->state);
    cairo_save(context->cr);
}

void CGContextRestoreGState(CGContextRef context)
{
    // A restore with nothing saved does nothing, which keeps cairo's save stack paired with this
    // one.
    if (context == nullptr || context->saved.empty())
        return;
    context->state = context->saved.back();
    context->saved.pop_back();
    cairo_restore(context->cr);
}

void CGContextTranslateCTM(CGContextRef context, CGFloat tx, CGFloat ty)
{
    if (context != nullptr)
        cairo_translate(context->cr, tx, ty);
}

void CGContextScaleCTM(CGContextRef context, CGFloat sx, CGFloat sy)
{
    if (context != nullptr)
        cairo_scale(context->cr, sx, sy);
}

void CGContextRotateCTM(CGContextRef context, CGFloat angle)
{
    if (context != nullptr)
        cairo_rotate(context->cr, angle);
}

CGAffineTransform CGContextGetCTM(CGContextRef context)
{
    if (context == nullptr)
        return CGAffineTransform{1, 0, 0, 1, 0, 0};
    cairo_matrix_t m;
    cairo_get_matrix(context->cr, &m);
    // Cairo's device space has y down; the base space has it up.
    const double h = double(context->height);
    // Undoes the y flip set up at creation: a fresh context of height 100 has cairo matrix yy -1
    // and y0 100, and comes back as the identity; after translating by (10, 20), ty reads 20.
    return CGAffineTransform{m.xx, -m.yx, m.xy, -m.yy, m.x0, h - m.y0};
}

void CGContextSetTextMatrix(CGContextRef context, CGAffineTransform matrix)
{
    if (context != nullptr)
        context->state.textMatrix = matrix;
}

CGAffineTransform CGContextGetTextMatrix(CGContextRef context)
{
    return context != nullptr ? context->state.textMatrix : CGAffineTransform{1, 0, 0, 1, 0, 0};
}

void CGContextSetTextPosition(CGContextRef context, CGFloat x, CGFloat y)
{
    if (context == nullptr)
        return;
    // Moves only the translation part; the scale and rotation of the text matrix stay.
    context->state.textMatrix.tx = x;
    context->state.textMatrix.ty = y;
}

void CGContextSetRGBStrokeColor(CGContextRef context, CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha)
{
    if (context == nullptr)
        return;
    CGFloat* s = context->state.stroke;
    s[0] = red, s[1] = green, s[2] = blue, s[3] = alpha;
}

void CGContextSetRGBFillColor(CGContextRef context, CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha)
{
    if (context == nullptr)
        return;
    CGFloat* f = context->state.fill;
    f[0] = red, f[1] = green, f[2] = blue, f[3] = alpha;
}

void CGContextSetAlpha(CGContextRef context, CGFloat alpha)
{
    if (context != nullptr)
        context->state.alpha = alpha < 0 ? 0 : (alpha > 1 ? 1 : alpha);
}

void CGContextSetShouldAntialias(CGContextRef context, bool antialias)
{
    if (context != nullptr)
        context->state.antialias = antialias;
}

void CGContextClipToRect(CGContextRef context, CGRect rect)
{
    if (context == nullptr)
        return;
    // Clears any pending path so that only the rectangle forms the clip; cairo intersects it with
    // the existing clip, and only a restore widens it again.
    cairo_new_path(context->cr);
    cairo_rectangle(context->cr, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
    cairo_clip(context->cr);
}

CGRect CGContextGetClipBoundingBox(CGContextRef context)
{
    if (context == nullptr)
        return CGRectMake(0, 0, 0, 0);
    double x1, y1, x2, y2;
    // The extents are in the current user space, so the box follows the CTM.
    cairo_clip_extents(context->cr, &x1, &y1, &x2, &y2);
    return CGRectMake(x1, y1, x2 - x1, y2 - y1);
}

void CGContextBeginPath(CGContextRef context)
{
    if (context != nullptr)
        cairo_new_path(context->cr);
}

void CGContextMoveToPoint(CGContextRef context, CGFloat x, CGFloat y)
{
    if (context != nullptr)
        cairo_move_to(context->cr, x, y);
}

void CGContextAddLineToPoint(CGContextRef context, CGFloat x, CGFloat y)
{
    if (context != nullptr)
        cairo_line_to(context->cr, x, y);
}

void CGContextStrokePath(CGContextRef context)
{
    if (context == nullptr)
        return;
    // Begin and End bracket each drawing call so that a shadow-backed context stays in step with
    // its pixels.
    context->Begin();
    SetSource(context->cr, context->state.stroke, context->state.alpha);
    // Stroking consumes the path, using the width of 1 and butt caps set at creation unless they
    // were changed.
    cairo_stroke(context->cr);
    context->End();
}

void CGContextFillRect(CGContextRef context, CGRect rect)
{
    if (context == nullptr)
        return;
    context->Begin();
    // Any path built by MoveToPoint and AddLineToPoint is discarded here rather than filled along
    // with the rectangle.
    cairo_new_path(context->cr);
    cairo_rectangle(context->cr, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
    SetSource(context->cr, context->state.fill, context->state.alpha);
    cairo_fill(context->cr);
    context->End();
}

namespace {

// One paint of the image as a pattern: over the rectangle alone, or repeated from it over the
// whole clip, so that any number of tiles costs one fill.
void PaintImage(CGContextRef context, CGRect rect, CGImageRef image, bool tiled)
{
    // Empty rectangles and null arguments draw nothing.
    if (context == nullptr || image == nullptr || rect.size.width == 0 || rect.size.height == 0)
        return;
    const size_t w = image->width, h = image->height;
    std::vector<uint32_t> converted;
    cairo_surface_t* source = nullptr;
    // ARGB images with a stride cairo accepts are wrapped in place; others are converted into a
    // temporary buffer that lives until this function returns.
    if (image->bitsPerPixel == 32 && image->bitmapInfo == kInfoARGB && image->bytesPerRow % 4 == 0)
    {
        source = cairo_image_surface_create_for_data(const_cast<unsigned char*>(image->pixels), CAIRO_FORMAT_ARGB32,
                                                     int(w), int(h), int(image->bytesPerRow));
    }
    else
    {
        converted.resize(w * h);
        for (size_t y = 0; y < h; ++y)
            CGConvertRowToARGB(image->pixels + y * image->bytesPerRow, w, image->bitsPerPixel, image->bitmapInfo,
                               &converted[y * w]);
        source = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(converted.data()),
                                                     CAIRO_FORMAT_ARGB32, int(w), int(h), int(w * 4));
    }

    context->Begin();
    cairo_t* cr = context->cr;
    cairo_save(cr);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(source);
    // The image's first row lies at the top of the rectangle in base orientation (largest y).
    const double sx = double(w) / rect.size.width, sy = double(h) / rect.size.height;
    cairo_matrix_t m;
    // Maps user space to image pixels as x' = sx (x - ox) and y' = sy (oy + height - y): for rect
    // (10, 20, 50, 40) and a 100 by 80 image, sx = sy = 2, so user (10, 60) lands on pixel (0, 0)
    // and (60, 20) on (100, 80).
    cairo_matrix_init(&m, sx, 0, 0, -sy, -rect.origin.x * sx, (rect.origin.y + rect.size.height) * sy);
    cairo_pattern_set_matrix(pattern, &m);
    // PAD is paired with the clip below so that only the rectangle is painted; REPEAT, with no
    // added clip, tiles across the whole current clip.
    cairo_pattern_set_extend(pattern, tiled ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_PAD);
    // Whole-pixel copies stay exact; scaled copies are interpolated.
    const bool unscaled = std::fabs(std::fabs(sx) - 1) < 1e-9 && std::fabs(std::fabs(sy) - 1) < 1e-9;
    cairo_pattern_set_filter(pattern, unscaled ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
    if (!tiled)
    {
        cairo_new_path(cr);
        cairo_rectangle(cr, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
        cairo_clip(cr);
    }
    cairo_set_source(cr, pattern);
    cairo_paint_with_alpha(cr, context->state.alpha);
    cairo_pattern_destroy(pattern);
    // The restore drops the rectangle clip, leaving the caller's clip as it was.
    cairo_restore(cr);
    context->End();
    // The source is destroyed only after End, because the paint reads the image's pixels or the
    // converted buffer through it.
    cairo_surface_destroy(source);
}

}  // namespace

void CGContextDrawImage(CGContextRef context, CGRect rect, CGImageRef image) { PaintImage(context, rect, image, false); }

void CGContextDrawTiledImage(CGContextRef context, CGRect rect, CGImageRef image)
{
    PaintImage(context, rect, image, true);
}

CGDataProviderRef CGDataProviderCreateWithData(void* info, const void* data, size_t size,
                                               CGDataProviderReleaseDataCallback releaseData)
{
    CGDataProvider* provider = new CGDataProvider;
    // Only the pointer is kept; the bytes are not copied, and images made from this provider read
    // them in place.
    provider->info = info;
    provider->data = data;
    provider->size = size;
    provider->release = releaseData;
    return provider;
}

void CGDataProviderRelease(CGDataProviderRef provider) { CGObjectRelease(provider); }

CGImageRef CGImageCreate(size_t width, size_t height, size_t bitsPerComponent, size_t bitsPerPixel,
                         size_t bytesPerRow, CGColorSpaceRef, uint32_t bitmapInfo, CGDataProviderRef provider,
                         const CGFloat*, bool, CGColorRenderingIntent)
{
    // bytesPerRow must cover one row, and height rows must fit in the provider: with a size of
    // 1000 and a height of 10, a stride above 100 is refused. The colour space, decode array,
    // interpolation flag and intent are not used.
    if (provider == nullptr || provider->data == nullptr || width == 0 || height == 0 ||
        !CGIsKnownLayout(bitsPerComponent, bitsPerPixel, bitmapInfo) || bytesPerRow < width * bitsPerPixel / 8 ||
        bytesPerRow > provider->size / height)
        return nullptr;
    CGImage* image = new CGImage;
    image->width = width;
    image->height = height;
    image->bitsPerComponent = bitsPerComponent;
    image->bitsPerPixel = bitsPerPixel;
    image->bytesPerRow = bytesPerRow;
    image->bitmapInfo = bitmapInfo;
    // The image keeps the provider alive and reads its bytes in place.
    image->provider = static_cast<CGDataProvider*>(const_cast<void*>(CGObjectRetain(provider)));
    image->pixels = static_cast<const unsigned char*>(provider->data);
    return image;
}

CGImageRef CGImageCreateWithImageInRect(CGImageRef image, CGRect rect)
{
    if (image == nullptr)
        return nullptr;
    // The rectangle is widened outward to whole pixels and clamped to the image: (1.5, 2.2, 3, 4)
    // becomes columns 1 through 4 and rows 2 through 6, a 4 by 5 image.
    double x1 = std::floor(rect.origin.x), y1 = std::floor(rect.origin.y);
    double x2 = std::ceil(rect.origin.x + rect.size.width), y2 = std::ceil(rect.origin.y + rect.size.height);
    x1 = x1 < 0 ? 0 : x1, y1 = y1 < 0 ? 0 : y1;
    x2 = x2 > double(image->width) ? double(image->width) : x2;
    y2 = y2 > double(image->height) ? double(image->height) : y2;
    if (x2 <= x1 || y2 <= y1)
        return nullptr;
    // Asking for the whole image gives back the same image, retained.
    if (x1 == 0 && y1 == 0 && size_t(x2) == image->width && size_t(y2) == image->height)
        return CGImageRetain(image);
    CGImage* part = new CGImage;
    part->bitsPerComponent = image->bitsPerComponent;
    part->bitsPerPixel = image->bitsPerPixel;
    part->bytesPerRow = image->bytesPerRow;
    part->bitmapInfo = image->bitmapInfo;
    part->provider = static_cast<CGDataProvider*>(const_cast<void*>(CGObjectRetain(image->provider)));
    part->width = size_t(x2 - x1);
    part->height = size_t(y2 - y1);
    // Rows are counted from the first row in memory; the part keeps the parent's stride and starts
    // y1 rows and x1 pixels in: at 32 bits, (1, 2) is 2 * bytesPerRow + 4 bytes.
    part->pixels = image->pixels + size_t(y1) * image->bytesPerRow + size_t(x1) * image->bitsPerPixel / 8;
    return part;
}

CGImageRef CGImageRetain(CGImageRef image)
{
    CGObjectRetain(image);
    return image;
}

void CGImageRelease(CGImageRef image) { CGObjectRelease(image); }
// Each of these getters gives 0 for a null image.
size_t CGImageGetWidth(CGImageRef image) { return image != nullptr ? image->width : 0; }
size_t CGImageGetHeight(CGImageRef image) { return image != nullptr ? image->height : 0; }
size_t CGImageGetBitsPerPixel(CGImageRef image) { return image != nullptr ? image->bitsPerPixel : 0; }
size_t CGImageGetBitsPerComponent(CGImageRef image) { return image != nullptr ? image->bitsPerComponent : 0; }
size_t CGImageGetBytesPerRow(CGImageRef image) { return image != nullptr ? image->bytesPerRow : 0; }
uint32_t CGImageGetBitmapInfo(CGImageRef image) { return image != nullptr ? image->bitmapInfo : 0; }
