#include "Quarn/Controls/XY/XYCurvesGraphics.h"

#include <algorithm>
#include <vector>

#include "Quarn/Controls/ViewerPixels.h"
#include "Quarn/Graphics/DrawSurface.h"

namespace Quarn {
namespace DataModel {
namespace GUIWidgets {

CXYCurvesGraphics::CXYCurvesGraphics(Controls::ICurveViewer& xViewer, Controls::ICurveViewer& yViewer)
    : xViewer(xViewer),
      yViewer(yViewer),
      color(0, 0, 0),
      penStyle(0),
      graphStyle(eDots),
      antiAlias(false),
      positionsCount(1024),
      extraPixelsListener(this, &CXYCurvesGraphics::OnExtraPixelsChanged),
      sizeListener(this, &CXYCurvesGraphics::OnSize),
      changeListener(this, &CXYCurvesGraphics::Invalidate)
{
    xViewer.GetZoomChangedEvent().AddListener(extraPixelsListener);
    yViewer.GetZoomChangedEvent().AddListener(extraPixelsListener);
    GetSizeChangedEvent().AddListener(sizeListener);
    xViewer.GetChangedEvent().AddListener(changeListener);
    yViewer.GetChangedEvent().AddListener(changeListener);
}

CXYCurvesGraphics::~CXYCurvesGraphics()
{
    xViewer.GetZoomChangedEvent().RemoveListener(&extraPixelsListener);
    yViewer.GetZoomChangedEvent().RemoveListener(&extraPixelsListener);
    GetSizeChangedEvent().RemoveListener(&sizeListener);
    xViewer.GetChangedEvent().RemoveListener(&changeListener);
    yViewer.GetChangedEvent().RemoveListener(&changeListener);
}

namespace {

double AreaOf(const Core::C2DSize& size)
{
    return size.width > 0 && size.height > 0 ? double(size.width) * double(size.height) : 0.0;
}

}  // namespace

void CXYCurvesGraphics::SetPositionsCount(int value)
{
    if (value == positionsCount)
        return;
    positionsCount = value;
    // A count raised after the load keeps what the drawer had when its account cannot give more.
    if (allowance.IsOpen())
        ChargeAllowance(false);
    Invalidate();
}

void CXYCurvesGraphics::OnSize()
{
    if (allowance.IsOpen())
        ChargeAllowance(false);
    extraPixelsChanged.Notify();
}

bool CXYCurvesGraphics::ChargeAllowance(bool spend)
{
    // A count below two draws nothing and costs nothing (a negative one is not "the most").
    return allowance.Charge(positionsCount < 2 ? 0.0 : double(positionsCount), AreaOf(GetSize()), spend);
}

float CXYCurvesGraphics::GetXExtraPixels() const
{
    return (xViewer.GetYConfig().GetZoom() - 1.0f) * static_cast<float>(GetSize().width);
}

float CXYCurvesGraphics::GetYExtraPixels() const
{
    return (yViewer.GetYConfig().GetZoom() - 1.0f) * static_cast<float>(GetSize().height);
}

void CXYCurvesGraphics::Draw(Graphics::IDrawSurface& surface, const Graphics::ISimple2DRegion*)
{
    using namespace ViewerPixels;
    // However many positions a skin asks for, one drawing samples a few per pixel of the area,
    // and no more than its load allowed.
    const Core::C2DSize size = GetSize();
    int count = Count(positionsCount);
    const size_t most = std::min(allowance.GetSamples(), allowance.MostFor(AreaOf(size)));
    if (count > 0 && size_t(count) > most)
        count = static_cast<int>(most);
    const float n = static_cast<float>(count);
    if (n <= 1.0f)
        return;
    const float W = static_cast<float>(size.width - 1);
    const float H = static_cast<float>(size.height - 1);
    const float h = static_cast<float>(size.height);
    surface.SaveState();
    surface.SetTransparentBackground(true);
    surface.SetPenColor(color);
    surface.SetPenStyle(penStyle);
    const float step = 1.0f / (n - 1.0f);
    std::vector<Core::C2DFloatPoint> floats;
    std::vector<Core::C2DPoint> pixels;
    (antiAlias ? floats.reserve(count) : pixels.reserve(count));
    float t = 0.0f;
    for (int i = 0; i < count; ++i, t += step)
    {
        const float vx = xViewer.EvaluateAt(t, false);
        const float vy = yViewer.EvaluateAt(t, false);
        // A sample that is not a number or infinite on either curve has no place in the figure:
        // it draws nothing, and a line breaks there.
        if (!IsFinite(vx) || !IsFinite(vy))
        {
            if (graphStyle == eCurve)
                antiAlias ? DrawRun(surface, floats) : DrawRun(surface, pixels);
            continue;
        }
        if (antiAlias)
            floats.emplace_back(Far(vx * W), Far(h - vy * H - 1.0f));
        else
            pixels.emplace_back(RoundInDouble(vx * W), size.height - 1 - RoundInDouble(vy * H));
    }
    if (graphStyle == eCurve)
        antiAlias ? DrawRun(surface, floats) : DrawRun(surface, pixels);
    else if (!floats.empty())
        surface.DrawPoints(floats.data(), static_cast<int>(floats.size()));
    else if (!pixels.empty())
        surface.DrawPoints(pixels.data(), static_cast<int>(pixels.size()));
    surface.RestoreState();
}

CXYCurvesViewer::CXYCurvesViewer(Controls::IConstViewedCurve& xCurve, Controls::IConstViewedCurve& yCurve)
    : xViewer(xCurve), yViewer(yCurve), graphics(xViewer, yViewer)
{
    ConnectGraphics();
    SetMouseSensitive(false);
}

CXYCurvesViewer::~CXYCurvesViewer() { DisconnectGraphics(); }

}  // namespace GUIWidgets
}  // namespace DataModel
}  // namespace Quarn
