#include "Quarn/Controls/GridGraphics.h"

#include <utility>
#include <vector>

#include "Quarn/Controls/ViewerPixels.h"
#include "Quarn/Graphics/DrawSurface.h"

namespace Quarn {
namespace DataModel {
namespace GUIWidgets {

using namespace ViewerPixels;

// The surface with the grid's three pens and its whole-pixel lines across the drawer.
class CGridGraphics::CPens
{
public:
    enum EPen : unsigned char
    {
        eNone = 0,
        eMain,
        eOrigin,
        eSubdiv,
    };

    CPens(const CGridGraphics& grid, Graphics::IDrawSurface& surface) : grid(grid), surface(surface) {}

    void Take(EPen pen)
    {
        if (pen == eMain)
            Take(grid.color, grid.penStyle);
        else if (pen == eOrigin)
            Take(grid.originColor, grid.originPenStyle);
        else
            Take(grid.subdivColor, grid.subdivPenStyle);
    }
    void Vertical(int x) { surface.DrawLine(Core::C2DPoint(x, 0), Core::C2DPoint(x, grid.GetSize().height)); }
    void Horizontal(int y) { surface.DrawLine(Core::C2DPoint(0, y), Core::C2DPoint(grid.GetSize().width, y)); }

private:
    void Take(const Graphics::CColor& color, int style)
    {
        surface.SetPenColor(color);
        surface.SetPenStyle(style);
    }

    const CGridGraphics& grid;
    Graphics::IDrawSurface& surface;
};

// The lines of one direction, in the order they are drawn. As long as they are no more than the
// pixels across, they are drawn as they come; past that they would only cover the same pixels
// again, so each pixel keeps the pen of the last line drawn on it and gets that one line. Lines
// of one direction never cross, so with solid pens the picture is the same either way.
class CGridGraphics::CLines
{
public:
    CLines(CPens& pens, bool vertical, int pixels) : pens(pens), vertical(vertical), pixels(pixels)
    {
        ordered.reserve(64);
    }

    void Add(int at, CPens::EPen pen)
    {
        if (last.empty() && ordered.size() < size_t(pixels))
        {
            ordered.emplace_back(at, pen);
            return;
        }
        if (last.empty())
        {
            last.assign(size_t(pixels), CPens::eNone);
            for (const auto& line : ordered)
                Keep(line.first, line.second);
            ordered.clear();
        }
        Keep(at, pen);
    }

    void Draw()
    {
        CPens::EPen taken = CPens::eNone;
        auto draw = [&](int at, CPens::EPen pen) {
            if (pen != taken)
                pens.Take(taken = pen);
            vertical ? pens.Vertical(at) : pens.Horizontal(at);
        };
        for (const auto& line : ordered)
            draw(line.first, line.second);
        // One pen at a time, so that a dense grid changes pens a few times only.
        for (CPens::EPen pen : {CPens::eSubdiv, CPens::eMain, CPens::eOrigin})
            for (int at = 0; at < int(last.size()); ++at)
                if (last[size_t(at)] == pen)
                    draw(at, pen);
    }

private:
    // A line outside the drawer draws nothing the drawer shows.
    void Keep(int at, CPens::EPen pen)
    {
        if (at >= 0 && at < pixels)
            last[size_t(at)] = pen;
    }

    CPens& pens;
    bool vertical;
    int pixels;
    std::vector<std::pair<int, CPens::EPen>> ordered;
    std::vector<CPens::EPen> last;
};

CGridGraphics::CGridGraphics(Controls::IParamViewerConfig& x, Controls::IParamViewerConfig& y)
    : xConfig(&x), yConfig(&y), xGridEnabled(true), yGridEnabled(true), penStyle(0), originPenStyle(0),
      subdivPenStyle(0), xSubdivCount(0), ySubdivCount(0), sizeListener(this, &CGridGraphics::OnExtraPixels),
      xZoomListener(this, &CGridGraphics::OnExtraPixels), yZoomListener(this, &CGridGraphics::OnExtraPixels),
      xChangeListener(this, &CGridGraphics::OnChanged), yChangeListener(this, &CGridGraphics::OnChanged)
{
    GetSizeChangedEvent().AddListener(sizeListener);
    xConfig->GetZoomChangedEvent().AddListener(xZoomListener);
    yConfig->GetZoomChangedEvent().AddListener(yZoomListener);
    xConfig->GetConfigChangedEvent().AddListener(xChangeListener);
    yConfig->GetConfigChangedEvent().AddListener(yChangeListener);
}

CGridGraphics::~CGridGraphics()
{
    GetSizeChangedEvent().RemoveListener(&sizeListener);
    xConfig->GetZoomChangedEvent().RemoveListener(&xZoomListener);
    yConfig->GetZoomChangedEvent().RemoveListener(&yZoomListener);
    xConfig->GetConfigChangedEvent().RemoveListener(&xChangeListener);
    yConfig->GetConfigChangedEvent().RemoveListener(&yChangeListener);
}

float CGridGraphics::GetXExtraPixels() const
{
    return (xConfig->GetZoom() - 1.0f) * static_cast<float>(GetSize().width);
}

float CGridGraphics::GetYExtraPixels() const
{
    return (yConfig->GetZoom() - 1.0f) * static_cast<float>(GetSize().height);
}

void CGridGraphics::Draw(Graphics::IDrawSurface& surface, const Graphics::ISimple2DRegion*)
{
    const Core::C2DSize size = GetSize();
    if (size.width <= 0 || size.height <= 0)
        return;
    surface.SaveState();
    surface.SetTransparentBackground(true);
    CPens pens(*this, surface);
    // Counts stay fractional: a zoom that is not a whole factor shows a fraction of a step at
    // the edges, and the lines still fall on the parameter's own positions.
    float cx = xConfig->GetVisiblePositionsCount();
    if (cx == -1.0f)
        cx = static_cast<float>(size.width);
    float cy = yConfig->GetVisiblePositionsCount();
    if (cy == -1.0f)
        cy = static_cast<float>(size.height);
    if (cx > 1.0f && xGridEnabled)
        DrawVerticalLines(pens, cx);
    if (cy > 1.0f && yGridEnabled)
        DrawHorizontalLines(pens, cy);
    // The vertical origin line goes over everything else.
    const float o = xConfig->GetDefaultPosition(false);
    if (cx > 0.0f && xGridEnabled && IsFinite(o))
    {
        pens.Take(CPens::eOrigin);
        pens.Vertical(Round(static_cast<float>(size.width - 1) * o));
    }
    surface.RestoreState();
}

namespace {

// Walks the positions o + s, o + 2s, ... (or downwards) and their pixels until the pixel leaves
// the drawer. A position far outside the drawer, where adding the step no longer moves it, ends
// the walk. Positions closer than a pixel give the same pixel again, and their lines would only
// draw what the last ones drew: each pixel is drawn once, and a run of positions on one pixel is
// passed by halving, so that a walk costs its pixels, not its positions.
template <class TPixel, class TInside, class TLine>
int Walk(float o, float s, TPixel pixel, TInside inside, TLine line)
{
    float p = o + s;
    int at = pixel(p);
    for (int lines = 0; inside(at) && lines < kMaxSamples; ++lines)
    {
        line(at);
        for (int same = 0;; ++same)
        {
            const float next = p + s;
            if (next == p)
                return at;
            if (same < 64)
            {
                p = next;
                if (pixel(p) == at)
                    continue;
                at = pixel(p);
                break;
            }
            const long long steps =
                FirstStepWhere([&](long long k) { return pixel(p + static_cast<float>(k) * s) != at; });
            if (steps == 0)
                return at;
            p += static_cast<float>(steps) * s;
            at = pixel(p);
            break;
        }
    }
    return at;
}

// More subdivisions of an interval than the drawer has pixels across only draw over the same
// pixels again; held there, a skin's count can neither overflow the spacing's divisor nor make
// each main line a loop of billions.
int Subdivisions(int count, int pixels)
{
    return count < pixels ? count : pixels;
}

// How far each of n subdivisions lies from its main line, in pixels along a span, in the order
// they are drawn; the same distance twice in a row is one line.
std::vector<int> SubdivisionOffsets(int n, float s, float span)
{
    std::vector<int> offsets;
    for (int k = 1; k <= n; ++k)
    {
        const int offset = Round(static_cast<float>(k) * s / static_cast<float>(n + 1) * span);
        if (offsets.empty() || offsets.back() != offset)
            offsets.push_back(offset);
    }
    return offsets;
}

}  // namespace

void CGridGraphics::DrawVerticalLines(CPens& pens, float cx)
{
    const int w = GetSize().width;
    const float W = static_cast<float>(w - 1);
    const float s = 1.0f / (cx - 1.0f);
    const float o = xConfig->GetDefaultPosition(false);
    if (!IsFinite(o))
        return;
    const std::vector<int> subs = SubdivisionOffsets(Subdivisions(xSubdivCount, w), s, W);
    CLines lines(pens, true, w);
    auto pixel = [&](float p) { return Round(p * W); };
    auto mainLine = [&](int x, int direction) {
        for (int d : subs)
            lines.Add(x - direction * d, CPens::eSubdiv);
        lines.Add(x, CPens::eMain);
    };
    // Right of the origin, then the subdivisions that reach into the last partial interval.
    int x = Walk(o, s, pixel, [w](int at) { return at < w; }, [&](int at) { mainLine(at, 1); });
    for (int d : subs)
        if (x - d < w)
            lines.Add(x - d, CPens::eSubdiv);
    // Left of the origin likewise.
    x = Walk(o, -s, pixel, [](int at) { return at >= 0; }, [&](int at) { mainLine(at, -1); });
    for (int d : subs)
        if (x + d >= 0)
            lines.Add(x + d, CPens::eSubdiv);
    lines.Draw();
}

void CGridGraphics::DrawHorizontalLines(CPens& pens, float cy)
{
    const int h = GetSize().height;
    const int H = h - 1;
    const float s = 1.0f / (cy - 1.0f);
    const float o = yConfig->GetDefaultPosition(false);
    if (!IsFinite(o))
        return;
    const std::vector<int> subs = SubdivisionOffsets(Subdivisions(ySubdivCount, h), s, static_cast<float>(H));
    auto pixel = [&](float p) { return H - Round(p * static_cast<float>(H)); };
    // The horizontal origin goes first, under the main lines.
    pens.Take(CPens::eOrigin);
    pens.Horizontal(pixel(o));
    CLines lines(pens, false, h);
    auto mainLine = [&](int y, int direction) {
        for (int d : subs)
            lines.Add(y + direction * d, CPens::eSubdiv);
        lines.Add(y, CPens::eMain);
    };
    // Upwards (y decreasing), then the subdivisions of the partial interval at the top.
    int y = Walk(o, s, pixel, [](int at) { return at >= 0; }, [&](int at) { mainLine(at, 1); });
    for (int d : subs)
        if (y + d >= 0)
            lines.Add(y + d, CPens::eSubdiv);
    // Downwards; subdivisions below the drawer fall outside the surface.
    y = Walk(o, -s, pixel, [h](int at) { return at < h; }, [&](int at) { mainLine(at, -1); });
    for (int d : subs)
        lines.Add(y - d, CPens::eSubdiv);
    lines.Draw();
}

CGUIGrid::CGUIGrid(const Objects::IConstParamInfo& xInfo, const Objects::IConstParamInfo& yInfo)
    : xConfig(&xInfo), yConfig(&yInfo), graphics(xConfig, yConfig)
{
    SetMouseSensitive(false);
    ConnectGraphics();
}

CGUIGrid::~CGUIGrid()
{
    DisconnectGraphics();
}

CGUICurveGridViewer::CGUICurveGridViewer(Controls::IConstViewedCurve& curve)
    : viewer(curve), graphics(viewer.GetXConfig(), viewer.GetYConfig())
{
    SetMouseSensitive(false);
    ConnectGraphics();
}

CGUICurveGridViewer::~CGUICurveGridViewer()
{
    DisconnectGraphics();
}

}  // namespace GUIWidgets
}  // namespace DataModel
}  // namespace Quarn
