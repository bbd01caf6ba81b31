#include "Quarn/Controls/XY/XYCurvesGraphics.h"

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
      changeListener(this, &CXYCurvesGraphics::Invalidate)
{
    xViewer.GetZoomChangedEvent().AddListener(extraPixelsListener);
    yViewer.GetZoomChangedEvent().AddListener(extraPixelsListener);
    GetSizeChangedEvent().AddListener(extraPixelsListener);
    xViewer.GetChangedEvent().AddListener(changeListener);
    yViewer.GetChangedEvent().AddListener(changeListener);
}

CXYCurvesGraphics::~CXYCurvesGraphics()
{
    xViewer.GetZoomChangedEvent().RemoveListener(&extraPixelsListener);
    yViewer.GetZoomChangedEvent().RemoveListener(&extraPixelsListener);
    GetSizeChangedEvent().RemoveListener(&extraPixelsListener);
    xViewer.GetChangedEvent().RemoveListener(&changeListener);
    yViewer.GetChangedEvent().RemoveListener(&changeListener);
}

float CXYCurvesGraphics::GetXExtraPixels() const
{
    return (xViewer.GetYConfig().GetZoom() - 1.0f) * static_cast<float>(GetSize().width);
}

float CXYCurvesGraphics::GetYExtraPixels() const
{
    return (yViewer.GetYConfig().GetZoom() - 1.0f) * static_cast<float>(GetSize().height);
}

namespace {

// Curves may give values that are not numbers or far outside the drawer.
int Pixel(float value) { return ViewerPixels::RoundInDouble(value); }

}  // namespace

void CXYCurvesGraphics::Draw(Graphics::IDrawSurface& surface, const Graphics::ISimple2DRegion*)
{
    // However many positions a skin asks for, one drawing samples a bounded number.
    const int count = ViewerPixels::Count(positionsCount);
    const float n = static_cast<float>(count);
    if (n <= 1.0f)
        return;
    const Core::C2DSize size = GetSize();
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
        if (antiAlias)
            floats.emplace_back(vx * W, h - vy * H - 1.0f);
        else
            pixels.emplace_back(Pixel(vx * W), size.height - 1 - Pixel(vy * H));
    }
    if (graphStyle == eCurve)
        antiAlias ? surface.DrawPolyline(floats.data(), count) : surface.DrawPolyline(pixels.data(), count);
    else
        antiAlias ? surface.DrawPoints(floats.data(), count) : surface.DrawPoints(pixels.data(), count);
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
