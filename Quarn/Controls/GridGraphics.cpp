#include "Quarn/Controls/GridGraphics.h"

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
    CPens(const CGridGraphics& grid, Graphics::IDrawSurface& surface) : grid(grid), surface(surface) {}

    void Main() { Take(grid.color, grid.penStyle); }
    void Origin() { Take(grid.originColor, grid.originPenStyle); }
    void Subdiv() { Take(grid.subdivColor, grid.subdivPenStyle); }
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
        pens.Origin();
        pens.Vertical(Round(static_cast<float>(size.width - 1) * o));
    }
    surface.RestoreState();
}

namespace {

// Walks the positions o + s, o + 2s, ... (or downwards) and their pixels until the pixel leaves
// the drawer. A position far outside the drawer, where adding the step no longer moves it, or an
// unbounded count of lines ends the walk.
template <class TPixel, class TInside, class TLine>
int Walk(float o, float s, TPixel pixel, TInside inside, TLine line)
{
    float p = o + s;
    int at = pixel(p);
    for (int lines = 0; inside(at) && lines < kMaxSamples; ++lines)
    {
        line(at);
        const float next = p + s;
        if (next == p)
            break;
        p = next;
        at = pixel(p);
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

}  // namespace

void CGridGraphics::DrawVerticalLines(CPens& pens, float cx)
{
    const int w = GetSize().width;
    const float W = static_cast<float>(w - 1);
    const float s = 1.0f / (cx - 1.0f);
    const float o = xConfig->GetDefaultPosition(false);
    const int n = Subdivisions(xSubdivCount, w);
    if (!IsFinite(o))
        return;
    auto sub = [&](int k) { return Round(static_cast<float>(k) * s / static_cast<float>(n + 1) * W); };
    auto pixel = [&](float p) { return Round(p * W); };
    auto mainLine = [&](int x, int direction) {
        pens.Subdiv();
        for (int k = 1; k <= n; ++k)
            pens.Vertical(x - direction * sub(k));
        pens.Main();
        pens.Vertical(x);
    };
    // Right of the origin, then the subdivisions that reach into the last partial interval.
    int x = Walk(o, s, pixel, [w](int at) { return at < w; }, [&](int at) { mainLine(at, 1); });
    pens.Subdiv();
    for (int k = 1; k <= n; ++k)
        if (x - sub(k) < w)
            pens.Vertical(x - sub(k));
    // Left of the origin likewise.
    x = Walk(o, -s, pixel, [](int at) { return at >= 0; }, [&](int at) { mainLine(at, -1); });
    pens.Subdiv();
    for (int k = 1; k <= n; ++k)
        if (x + sub(k) >= 0)
            pens.Vertical(x + sub(k));
}

void CGridGraphics::DrawHorizontalLines(CPens& pens, float cy)
{
    const int h = GetSize().height;
    const int H = h - 1;
    const float s = 1.0f / (cy - 1.0f);
    const float o = yConfig->GetDefaultPosition(false);
    const int n = Subdivisions(ySubdivCount, h);
    if (!IsFinite(o))
        return;
    auto sub = [&](int k) {
        return Round(static_cast<float>(k) * s / static_cast<float>(n + 1) * static_cast<float>(H));
    };
    auto pixel = [&](float p) { return H - Round(p * static_cast<float>(H)); };
    auto mainLine = [&](int y, int direction) {
        pens.Subdiv();
        for (int k = 1; k <= n; ++k)
            pens.Horizontal(y + direction * sub(k));
        pens.Main();
        pens.Horizontal(y);
    };
    // The horizontal origin goes first, under the main lines.
    pens.Origin();
    pens.Horizontal(pixel(o));
    // Upwards (y decreasing), then the subdivisions of the partial interval at the top.
    int y = Walk(o, s, pixel, [](int at) { return at >= 0; }, [&](int at) { mainLine(at, 1); });
    pens.Subdiv();
    for (int k = 1; k <= n; ++k)
        if (y + sub(k) >= 0)
            pens.Horizontal(y + sub(k));
    // Downwards; subdivisions below the drawer fall outside the surface.
    y = Walk(o, -s, pixel, [h](int at) { return at < h; }, [&](int at) { mainLine(at, -1); });
    pens.Subdiv();
    for (int k = 1; k <= n; ++k)
        pens.Horizontal(y - sub(k));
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
