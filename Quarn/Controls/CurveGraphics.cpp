#include "Quarn/Controls/CurveGraphics.h"

#include <vector>

#include "Quarn/Controls/ViewerPixels.h"
#include "Quarn/Graphics/DrawSurface.h"

namespace Quarn {
namespace DataModel {
namespace GUIWidgets {

using namespace ViewerPixels;

CCurveGraphics::CCurveGraphics(Controls::ICurveViewer& curveViewer)
    : viewer(&curveViewer), penStyle(0), graphStyle(eCurve), sampleRate(1.0f), antiAlias(false),
      zoomListener(this, &CCurveGraphics::OnZoom), sizeListener(this, &CCurveGraphics::OnSize),
      changeListener(this, &CCurveGraphics::OnChanged)
{
    viewer->GetZoomChangedEvent().AddListener(zoomListener);
    GetSizeChangedEvent().AddListener(sizeListener);
    viewer->GetChangedEvent().AddListener(changeListener);
}

CCurveGraphics::~CCurveGraphics()
{
    viewer->GetZoomChangedEvent().RemoveListener(&zoomListener);
    GetSizeChangedEvent().RemoveListener(&sizeListener);
    viewer->GetChangedEvent().RemoveListener(&changeListener);
}

void CCurveGraphics::SetSampleRate(float value)
{
    if (!Differs(value, sampleRate))
        return;
    sampleRate = value;
    NotifyRedraw();
}

void CCurveGraphics::OnSize()
{
    // A drawer sized after its load keeps the samples it had when its account cannot give more.
    if (allowance.IsOpen())
        ChargeAllowance(false);
    extraPixelsChanged.Notify();
}

bool CCurveGraphics::ChargeAllowance(bool spend)
{
    const Core::C2DSize size = GetSize();
    const int length = viewer->IsVertical() ? size.height : size.width;
    // A curve is charged the most its length allows: the positions it is drawn on come with the
    // curve it is bound to, which may change after the charge.
    return allowance.Charge(-1.0, length > 0 ? double(length) : 0.0, spend);
}

double CCurveGraphics::GetAskedSamples() const
{
    const Core::C2DSize size = GetSize();
    const float positions = viewer->GetXConfig().GetVisiblePositionsCount();
    if (positions != -1.0f)
        return double(positions);
    return double(viewer->IsVertical() ? size.height : size.width) * double(sampleRate);
}

float CCurveGraphics::GetXExtraPixels() const
{
    return (viewer->GetXConfig().GetZoom() - 1.0f) * static_cast<float>(GetSize().width);
}

float CCurveGraphics::GetYExtraPixels() const
{
    return (viewer->GetYConfig().GetZoom() - 1.0f) * static_cast<float>(GetSize().height);
}

void CCurveGraphics::Draw(Graphics::IDrawSurface& surface, const Graphics::ISimple2DRegion*)
{
    const Core::C2DSize size = GetSize();
    if (size.width < 1 || size.height < 1)
        return;
    const bool vertical = viewer->IsVertical();
    float stepX = sampleRate != 0.0f ? 1.0f / sampleRate : 0.0f;
    float stepY = stepX;
    // Past its allowance the curve is drawn over the same span in fewer samples; bars are drawn
    // every step along the whole length, which may be more than n, so they are held too.
    const int most =
        allowance.GetSamples() < size_t(kMaxSamples) ? static_cast<int>(allowance.GetSamples()) : kMaxSamples;
    int bars = kMaxSamples;
    int n = Count(viewer->GetXConfig().GetVisiblePositionsCount());
    if (n == -1)
    {
        n = Count(static_cast<double>(vertical ? size.height : size.width) * sampleRate + 0.5);
        if (n > most)
        {
            const float scale = static_cast<float>(n) / static_cast<float>(most);
            stepX *= scale;
            stepY *= scale;
            n = bars = most;
        }
    }
    else
    {
        if (n > most)
            n = bars = most;
        if (n < 2)
            return;
        // One sample on every visible position, the first and last on the edge pixels.
        stepX = static_cast<float>(size.width - 1) / static_cast<float>(n - 1);
        stepY = static_cast<float>(size.height - 1) / static_cast<float>(n - 1);
    }
    if (!(stepX > 0.0f) || n < 2 || !(stepY > 0.0f))
        return;
    surface.SetTransparentBackground(true);
    surface.SetPenColor(color);
    surface.SetPenStyle(penStyle);
    const float step = vertical ? stepY : stepX;
    if (graphStyle == eBars)
        DrawBars(surface, step, bars, vertical);
    else
        DrawCurve(surface, n, step, vertical);
}

namespace {

// Where a sample lands: along the curve's x axis and across it, in float and whole pixels.
struct CPlacer
{
    CPlacer(const Controls::ICurveViewer& viewer, const Core::C2DSize& size, bool vertical)
        : viewer(viewer), vertical(vertical), W(static_cast<float>(size.width - 1)),
          H(static_cast<float>(size.height - 1)), length(vertical ? H : W)
    {}

    float Value(float along) const { return viewer.EvaluateAt(along / length, false); }
    // The pixel across the axis for a value position: y grows downwards, x to the right.
    float Across(float v) const { return vertical ? v * W : H - v * H; }
    int WholeAcross(float v) const { return vertical ? Round(v * W) : static_cast<int>(H) - Round(v * H); }
    Core::C2DFloatPoint At(float along, float across) const
    {
        return vertical ? Core::C2DFloatPoint(Far(across), along) : Core::C2DFloatPoint(along, Far(across));
    }
    Core::C2DPoint WholeAt(int along, int across) const
    {
        return vertical ? Core::C2DPoint(across, along) : Core::C2DPoint(along, across);
    }

    const Controls::ICurveViewer& viewer;
    bool vertical;
    float W;
    float H;
    float length;
};

// A curve's samples as polylines, broken where a sample is not a number or infinite.
template <class TPoint, class TMake>
void DrawSamples(Graphics::IDrawSurface& surface, const CPlacer& placer, int n, float step, TMake make)
{
    std::vector<TPoint> run;
    run.reserve(static_cast<size_t>(n));
    bool lastFinite = false;
    TPoint last;
    float t = 0.0f;
    float lastT = 0.0f;
    for (int i = 0; i < n; ++i, t += step)
    {
        lastT = t;
        lastFinite = make(t, last);
        if (lastFinite)
            run.push_back(last);
        else
            DrawRun(surface, run);
    }
    DrawRun(surface, run);
    // The last sample may stop short of the far edge: close the curve there.
    TPoint end;
    if (lastT < placer.length && lastFinite && make(placer.length, end))
    {
        run.push_back(last);
        run.push_back(end);
        DrawRun(surface, run);
    }
}

}  // namespace

void CCurveGraphics::DrawCurve(Graphics::IDrawSurface& surface, int n, float step, bool vertical)
{
    const CPlacer placer(*viewer, GetSize(), vertical);
    if (antiAlias)
    {
        DrawSamples<Core::C2DFloatPoint>(surface, placer, n, step, [&placer](float t, Core::C2DFloatPoint& out) {
            const float v = placer.Value(t);
            out = placer.At(t, placer.Across(v));
            return IsFinite(v);
        });
    }
    else
    {
        DrawSamples<Core::C2DPoint>(surface, placer, n, step, [&placer](float t, Core::C2DPoint& out) {
            const float v = placer.Value(t);
            out = placer.WholeAt(Round(t), placer.WholeAcross(v));
            return IsFinite(v);
        });
    }
}

void CCurveGraphics::DrawBars(Graphics::IDrawSurface& surface, float step, int most, bool vertical)
{
    const CPlacer placer(*viewer, GetSize(), vertical);
    const float d = viewer->GetYConfig().GetDefaultPosition(false);
    if (!IsFinite(d))
        return;
    const float end = static_cast<float>(vertical ? GetSize().height : GetSize().width);
    int samples = 0;
    for (float t = 0.0f; t < end && samples < most; t += step, ++samples)
    {
        if (antiAlias)
        {
            const float base = placer.Across(d);
            const float v = placer.Value(t);
            if (!IsFinite(v))
                continue;
            const float across = Far(placer.Across(v));
            if (across == base)
                surface.DrawPoint(placer.At(t, across));
            else
                surface.DrawLine(placer.At(t, base), placer.At(t, across));
        }
        else
        {
            const int base = placer.WholeAcross(d);
            const int along = Round(t);
            // Whole-pixel bars are sampled at their own column or row.
            const float v = placer.Value(static_cast<float>(along));
            if (!IsFinite(v))
                continue;
            const int across = placer.WholeAcross(v);
            if (across == base)
                surface.DrawPoint(placer.WholeAt(along, across));
            else
                surface.DrawLine(placer.WholeAt(along, base), placer.WholeAt(along, across));
        }
    }
}

bool CCurveGraphics::HitTest(const Core::C2DPoint& point) const
{
    const Core::C2DSize size = GetSize();
    const bool vertical = viewer->IsVertical();
    const float W = static_cast<float>(size.width - 1);
    const float H = static_cast<float>(size.height - 1);
    // Along the x axis of the curve, and across it measured from the value end of the axis.
    const float along = static_cast<float>(vertical ? point.y : point.x);
    const int across = vertical ? point.x : point.y;
    const float v = viewer->EvaluateAt(along / (vertical ? H : W), false);
    if (!IsFinite(v))
        return false;
    // Horizontal: the value grows upwards, so pixel rows count from 1 - v; vertical: to the right.
    const float span = vertical ? W : H;
    const int e = Round((vertical ? v : 1.0f - v) * span);
    if (graphStyle != eBars)
        return e - 2 <= across && across < e + 2;
    const float d = viewer->GetYConfig().GetDefaultPosition(false);
    const int b = Round((vertical ? d : 1.0f - d) * span);
    // Between the base and the bar's end, whichever side of the base the bar lies on.
    if (vertical)
        return b < across ? across <= e : across >= e;
    return b > across ? across >= e : across <= e;
}

CGUICurveViewer::CGUICurveViewer(Controls::IConstViewedCurve& curve) : viewer(curve), graphics(viewer)
{
    SetMouseSensitive(false);
    ConnectGraphics();
}

CGUICurveViewer::~CGUICurveViewer()
{
    DisconnectGraphics();
}

}  // namespace GUIWidgets
}  // namespace DataModel
}  // namespace Quarn
