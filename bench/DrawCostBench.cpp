// What each drawing call costs per unit of the weight a frame takes for it, at its worst: the
// frame's budget is a promise about time only if no call buys much more time per unit than
// another. Each case draws in frames of its own and reports the time per unit of weight
// ("s_per_unit"); the skin engine's README lists the figures.
//
//   build/release/bench/quarn_bench --benchmark_filter='^draw_cost_'

#include <GL/gl.h>

#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "Platform/CoreGraphics/CoreGraphics.h"
#include "Platform/OpenGL/OpenGL.h"
#include "Quarn/DataModel/CaptureSurface.h"
#include "Quarn/DataModel/ParamInfo.h"
#include "Quarn/GUI/OpenGL/3DColorSurface.h"
#include "Quarn/GUI/OpenGL/Viewpoint.h"
#include "Quarn/Graphics/Bitmap.h"
#include "Quarn/Graphics/DrawFrame.h"
#include "Quarn/Graphics/DrawSurface.h"
#include "Quarn/Graphics/Font.h"
#include "Quarn/Graphics/Image.h"

namespace {

using Quarn::Core::C2DFloatPoint;
using Quarn::Core::C2DPoint;
using Quarn::Core::C2DRectangle;
using Quarn::Core::C2DSize;
using namespace Quarn::Graphics;

// Side in pixels of every drawing target; full-target cases cover 1024 x 1024, that is 1,048,576
// pixels, per draw.
const int kSide = 1024;

// Runs draw in a frame of its own each iteration and reports the time per unit it weighed.
template <class Draw>
void Weighed(benchmark::State& state, const Draw& draw)
{
    // Only the last iteration's spent weight is kept, so the reported figures assume every
    // iteration of a case weighs the same.
    uint64_t units = 0;
    for (auto _ : state)
    {
        // Each iteration opens its own frame with a budget of 2^50 units, and the frame ends with
        // the iteration.
        CDrawFrame frame(uint64_t(1) << 50);
        draw();
        units = frame.GetSpent();
    }
    state.counters["units"] = double(units);
    // kIsIterationInvariantRate turns units into units per second over all iterations, and kInvert
    // flips that into seconds per unit: for example 1e6 units an iteration, 1000 iterations in 2 s
    // gives 5e8 units/s, reported as 2e-9 s_per_unit.
    state.counters["s_per_unit"] =
        benchmark::Counter(double(units), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// A window's surface (as a view paints it) or a bitmap's, of kSide x kSide.
struct CTarget
{
    // The bitmap is declared before the surface, so it is built first and the bitmap branch can
    // ask it for its surface; it is also destroyed after the surface.
    explicit CTarget(bool window)
        : bitmap(window ? nullptr : new CDIBBitmap(C2DSize(kSide, kSide), 32)),
          surface(window ? CreateDrawSurface(CGWindowContextCreate(kSide, kSide)) : bitmap->GetDrawSurface(0))
    {
        surface->SetBrushColor(CColor(200, 100, 50));
        surface->SetPenColor(CColor(20, 200, 250));
    }
    std::unique_ptr<CDIBBitmap> bitmap;
    std::unique_ptr<IDrawSurface> surface;
};

// An image of the size, grey (converted at each draw, as a decoded grey PNG is) or 32-bit.
std::unique_ptr<ISharedImage> Picture(int width, int height, bool grey)
{
    CDIBBitmap pixels(C2DSize(width, height), grey ? 1 : 32);
    unsigned char* data = pixels.GetData();
    // Grey rows are padded to a multiple of four bytes, so a 1-pixel-wide grey image has 4 bytes a
    // row; 32-bit rows are exactly width * 4.
    const size_t bytes = size_t(grey ? (width + 3) & ~3 : width * 4) * size_t(height);
    for (size_t i = 0; i < bytes; ++i)
        data[i] = static_cast<unsigned char>(i * 7 + i / 4093);
    // In 32-bit images the byte at index 3 of every pixel is fixed at 255 while the other bytes
    // keep the varied pattern.
    if (!grey)
        for (size_t i = 3; i < bytes; i += 4)
            data[i] = 255;
    return std::unique_ptr<ISharedImage>(pixels.CreateImage());
}

std::unique_ptr<CFont> Font(int height)
{
    CFontDescription description;
    description.SetFaceName("DejaVu Sans");
    description.SetHeight(height);
    return std::unique_ptr<CFont>(new CFont(description));
}

// Every case is named draw_cost_ plus its name, runs for at least 0.2 s in each of 3 repetitions,
// and reports only the aggregates of those repetitions.
void Register(const char* name, void (*body)(benchmark::State&))
{
    benchmark::RegisterBenchmark((std::string("draw_cost_") + name).c_str(), body)
        ->Unit(benchmark::kMicrosecond)
        ->MinTime(0.2)
        ->Repetitions(3)
        ->ReportAggregatesOnly(true);
}

void FillWindow(benchmark::State& state)
{
    CTarget t(true);
    Weighed(state, [&] { t.surface->FillRectangle(C2DRectangle(0, 0, kSide, kSide)); });
}

void FillBitmap(benchmark::State& state)
{
    CTarget t(false);
    Weighed(state, [&] { t.surface->FillRectangle(C2DRectangle(0, 0, kSide, kSide)); });
}

// Draws 4096 single-pixel rectangles across the first four rows: i = 1025 lands at (1, 1), so the
// per-call cost dominates rather than the pixels.
void FillPixels(benchmark::State& state)
{
    CTarget t(true);
    Weighed(state, [&] {
        for (int i = 0; i < 4096; ++i)
            t.surface->FillRectangle(C2DRectangle(i % kSide, i / kSide, 1, 1));
    });
}

// Weighs a full-target draw of an image that is converted from grey on every draw.
void ImageGrey(benchmark::State& state)
{
    CTarget t(true);
    auto image = Picture(kSide, kSide, true);
    Weighed(state, [&] { t.surface->DrawImage(*image, C2DPoint(0, 0), C2DPoint(0, 0), C2DSize(kSide, kSide)); });
}

void ImageAlpha(benchmark::State& state)
{
    CTarget t(true);
    auto image = Picture(kSide, kSide, false);
    Weighed(state, [&] { t.surface->DrawImage(*image, C2DPoint(0, 0), C2DPoint(0, 0), C2DSize(kSide, kSide), 128); });
}

void BitmapCopy(benchmark::State& state)
{
    CTarget t(true);
    CDIBBitmap copy(C2DSize(kSide, kSide), 32);
    copy.Clear();
    Weighed(state, [&] { t.surface->DrawBitmap(copy, C2DPoint(0, 0), C2DPoint(0, 0), C2DSize(kSide, kSide), 255); });
}

// Tiles a 1 x 1 image over the whole target, one tile per pixel if tiles are painted one by one.
void Tiled(benchmark::State& state)
{
    CTarget t(true);
    auto image = Picture(1, 1, true);
    Weighed(state, [&] { t.surface->DrawTiledImage(*image, C2DRectangle(0, 0, kSide, kSide), C2DPoint(0, 0), 255); });
}

// Shrinks a 2048 x 2048 source (4,194,304 pixels) into 128 x 128, a factor of 16 each way, onto a
// bitmap.
void ShrinkGrey(benchmark::State& state)
{
    CTarget t(false);
    auto image = Picture(2048, 2048, true);
    Weighed(state, [&] { t.surface->DrawImage(*image, C2DRectangle(0, 0, 2048, 2048), C2DRectangle(0, 0, 128, 128)); });
}

void ShrinkColour(benchmark::State& state)
{
    CTarget t(false);
    auto image = Picture(2048, 2048, false);
    Weighed(state, [&] { t.surface->DrawImage(*image, C2DRectangle(0, 0, 2048, 2048), C2DRectangle(0, 0, 128, 128)); });
}

// Grows 16 x 16 pixels to 1024 x 1024, a factor of 64 each way.
void Grow(benchmark::State& state)
{
    CTarget t(true);
    auto image = Picture(16, 16, false);
    Weighed(state, [&] { t.surface->DrawImage(*image, C2DRectangle(0, 0, 16, 16), C2DRectangle(0, 0, kSide, kSide)); });
}

// Draws 64 long lines, each from the left edge at row i to the right edge at row 1023 - i,
// crossing the whole window.
void LinesWindow(benchmark::State& state)
{
    CTarget t(true);
    Weighed(state, [&] {
        for (int i = 0; i < 64; ++i)
            t.surface->DrawLine(C2DPoint(0, i), C2DPoint(kSide - 1, kSide - 1 - i));
    });
}

// The same 64 lines on a bitmap, with coordinates on half-pixel positions.
void LinesBitmap(benchmark::State& state)
{
    CTarget t(false);
    Weighed(state, [&] {
        for (int i = 0; i < 64; ++i)
            t.surface->DrawLine(C2DFloatPoint(0.5f, float(i)), C2DFloatPoint(kSide - 1.5f, float(kSide - 1 - i)));
    });
}

void PolylineBitmap(benchmark::State& state)
{
    CTarget t(false);
    std::vector<C2DPoint> points;
    // Consecutive points step 37 rows: i = 30 gives y = 1110 % 1024 = 86, so most segments are
    // long and cross each other.
    for (int i = 0; i < 4096; ++i)
        points.push_back(C2DPoint(i % kSide, (i * 37) % kSide));
    Weighed(state, [&] { t.surface->DrawPolyline(points.data(), int(points.size())); });
}

// Draws 64 rows (y = 0, 16, ..., 1008) of 140 letters at 12 px.
void TextSmall(benchmark::State& state)
{
    CTarget t(true);
    auto font = Font(12);
    t.surface->SetFont(*font);
    const std::string text(140, 'M');
    Weighed(state, [&] {
        for (int y = 0; y < kSide; y += 16)
            t.surface->DrawText(text.c_str(), C2DPoint(0, y));
    });
}

void TextLarge(benchmark::State& state)
{
    // Four of the widest glyphs at the tallest size a skin may ask, all of them inside the window.
    CTarget t(true);
    auto font = Font(256);
    t.surface->SetFont(*font);
    Weighed(state, [&] {
        // Four rows, at y = 0, 256, 512 and 768, so 16 glyphs in all.
        for (int y = 0; y < kSide; y += 256)
            t.surface->DrawText("MMMM", C2DPoint(0, y));
    });
}

// Only measures 4096 glyphs at 256 px; nothing is drawn, so any weight comes from the measuring.
void MeasureLarge(benchmark::State& state)
{
    CTarget t(true);
    auto font = Font(256);
    t.surface->SetFont(*font);
    const std::string text(4096, 'M');
    Weighed(state, [&] { t.surface->GetTextExtent(text.c_str()); });
}

// A 3D view's render as its widget does it: the view set up, cleared, the scene drawn through
// the camera, the frame finished and read back.
struct COffScreenView
{
    COffScreenView(int width, int height) : width(width), height(height)
    {
        // Double-buffered pixel format with a 32-bit depth buffer, so Render clears and flushes
        // both buffers.
        const NSOpenGLPixelFormatAttribute attributes[] = {NSOpenGLPFADoubleBuffer, NSOpenGLPFADepthSize, 32, 0};
        id format = ObjCSend<id>(objc_alloc(NSOpenGLPixelFormatClass()), "initWithAttributes:", attributes);
        context = ObjCSend<id>(objc_alloc(NSOpenGLContextClass()), "initWithFormat:shareContext:", format, id(nullptr));
        objc_release(format);
        view = ObjCSend<id>(objc_alloc(NSViewClass()), "initWithFrame:", NSMakeRect(0, 0, width, height));
        ObjCSend(context, "setView:", view);
        // The context is made current before SetupView, so that call and every GL call in Render
        // go to this view's context.
        ObjCSend(context, "makeCurrentContext");
        Quarn::GUI::OpenGL::CViewpoint::SetupView(width, height);
    }
    ~COffScreenView()
    {
        // The current context is cleared before the context is released.
        NSOpenGLContext_clearCurrentContext();
        objc_release(context);
        objc_release(view);
    }
    template <class Scene>
    void Render(const Scene& scene)
    {
        // The render is weighed by its pixel size before anything is drawn; when the frame refuses
        // that weight, Render returns without clearing or flushing.
        if (!CDrawFrame::Weigh(CDrawFrame::WeightOfRender(C2DSize(width, height))))
            return;
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_MODELVIEW);
        // The model-view matrix is pushed and popped around the scene, so each render starts from
        // the same camera placed 2.2 units back.
        glPushMatrix();
        glLoadIdentity();
        glTranslatef(0, 0, -2.2f);
        scene();
        glPopMatrix();
        // Finishes the frame by flushing the double-buffered context.
        ObjCSend(context, "flushBuffer");
    }
    int width, height;
    id context;
    id view;
};

void RenderPixels(benchmark::State& state)
{
    // An empty scene: the cost is only the weigh, clear and flush of 1024 x 1023 pixels.
    COffScreenView view(1024, 1023);
    Weighed(state, [&] { view.Render([] {}); });
}

void RenderPoints(benchmark::State& state)
{
    // A small view of a surface of the most points a load may have (181 x 181).
    using Quarn::DataModel::Objects::CParamInfo;
    const CParamInfo axis(Quarn::DataModel::Objects::eParamTypeFloat, 0, 1, 0);
    Quarn::DataModel::Objects::CCaptureSurface surface;
    surface.GetSurfaceInfo().SetXInfo(axis);
    surface.GetSurfaceInfo().SetYInfo(axis);
    surface.GetSurfaceInfo().SetZInfo(axis);
    Quarn::DataModel::GUIWidgets::C3DColorSurface mesh(surface);
    // 181 positions on each axis give 32,761 points to draw into a 64 x 64 view.
    mesh.GetSurfaceViewer().GetXConfig().SetPositionsCount(181);
    mesh.GetSurfaceViewer().GetYConfig().SetPositionsCount(181);
    const float centred[3] = {-0.5f, -0.5f, -0.5f};
    mesh.SetPosition(centred);
    COffScreenView view(64, 64);
    Weighed(state, [&] { view.Render([&] { mesh.Draw(); }); });
}

struct CRegistrations
{
    // Runs during static initialisation through the global registrations object, so every case is
    // registered before the benchmark runner starts.
    CRegistrations()
    {
        Register("fill_window", FillWindow);
        Register("fill_bitmap", FillBitmap);
        Register("fill_pixels", FillPixels);
        Register("image_grey", ImageGrey);
        Register("image_alpha", ImageAlpha);
        Register("bitmap_copy", BitmapCopy);
        Register("tiled_pixel", Tiled);
        Register("shrink_grey", ShrinkGrey);
        Register("shrink_colour", ShrinkColour);
        Register("grow", Grow);
        Register("lines_window", LinesWindow);
        Register("lines_bitmap", LinesBitmap);
        Register("polyline_bitmap", PolylineBitmap);
        Register("text_small", TextSmall);
        Register("text_large", TextLarge);
        Register("measure_large", MeasureLarge);
        Register("render_pixels", RenderPixels);
        Register("render_points", RenderPoints);
    }
} registrations;

}  // namespace
