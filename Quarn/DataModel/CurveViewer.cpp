/*
 * Samples a curve through two viewer configurations: the x config turns a view position into a
 * curve argument, and the y config turns the curve's value back into a position. The curve's value
 * and capture events are relayed as changed, captureBegin and captureEnd. Config changes fire
 * configChanged and then changed, while zoom changes fire only zoomChanged. Connect swaps the
 * curve, and the configs keep their listeners.
 */
#include "Quarn/DataModel/CurveViewer.h"

namespace Quarn {
namespace DataModel {
namespace Controls {

// The configs start from the first curve's axes; joined starts false, so the first LeaveCurve
// inside Connect does nothing.
CCurveViewer::CCurveViewer(IConstViewedCurve& newCurve)
    : curve(&newCurve), xConfig(&newCurve.GetInfo().GetXInfo()), yConfig(&newCurve.GetInfo().GetYInfo()),
      valueListener(this, &Core::IUpdate::Update), beginListener(this, &CCurveViewer::OnCaptureBegin),
      endListener(this, &CCurveViewer::OnCaptureEnd), xConfigListener(this, &CCurveViewer::OnConfigChanged),
      yConfigListener(this, &CCurveViewer::OnConfigChanged), xZoomListener(this, &CCurveViewer::OnZoomChanged),
      yZoomListener(this, &CCurveViewer::OnZoomChanged), joined(false), vertical(false)
{
    xConfig.GetConfigChangedEvent().AddListener(xConfigListener);
    yConfig.GetConfigChangedEvent().AddListener(yConfigListener);
    xConfig.GetZoomChangedEvent().AddListener(xZoomListener);
    yConfig.GetZoomChangedEvent().AddListener(yZoomListener);
    Connect(newCurve);
}

CCurveViewer::~CCurveViewer()
{
    // The current curve must still exist here, because LeaveCurve reaches into its events.
    LeaveCurve();
    xConfig.GetConfigChangedEvent().RemoveListener(&xConfigListener);
    yConfig.GetConfigChangedEvent().RemoveListener(&yConfigListener);
    xConfig.GetZoomChangedEvent().RemoveListener(&xZoomListener);
    yConfig.GetZoomChangedEvent().RemoveListener(&yZoomListener);
}

bool CCurveViewer::IsCaptured() const
{
    // The capture state is read straight from the current curve rather than tracked.
    return curve->IsCaptured();
}

void CCurveViewer::SetVertical(bool value)
{
    // An unchanged orientation fires nothing.
    if (value == vertical)
        return;
    vertical = value;
    configChanged.Notify();
    changed.Notify();
}

float CCurveViewer::EvaluateAt(float position, bool clamp) const
{
    // The view position is mapped to an x value, the curve is evaluated there, and the result is
    // mapped back to a y position by the y config.
    const float x = xConfig.PositionToValue(position);
    const float y = curve->GetValue().GetValue(x);
    return yConfig.ValueToPosition(y, clamp);
}

void CCurveViewer::ResetConfigs()
{
    xConfig.ResetPositionsCount();
    yConfig.ResetPositionsCount();
}

void CCurveViewer::Connect(IConstViewedCurve& newCurve)
{
    // The old curve's events are left first, so that curve no longer reaches this viewer.
    LeaveCurve();
    curve = &newCurve;
    curve->GetValueChangedEvent().AddListener(valueListener);
    curve->GetCaptureBeginEvent().AddListener(beginListener);
    curve->GetCaptureEndEvent().AddListener(endListener);
    joined = true;
    const Objects::IConstCurveInfo& info = curve->GetInfo();
    xConfig.SetParamInfo(&info.GetXInfo());
    yConfig.SetParamInfo(&info.GetYInfo());
    // This fires even when the same curve is connected again.
    changed.Notify();
}

void CCurveViewer::Update()
{
    changed.Notify();
}

void CCurveViewer::OnConfigChanged()
{
    configChanged.Notify();
    changed.Notify();
}

void CCurveViewer::LeaveCurve()
{
    // joined keeps listeners from being removed twice, or from a curve never joined.
    if (!joined)
        return;
    curve->GetValueChangedEvent().RemoveListener(&valueListener);
    curve->GetCaptureBeginEvent().RemoveListener(&beginListener);
    curve->GetCaptureEndEvent().RemoveListener(&endListener);
    joined = false;
}

}  // namespace Controls
}  // namespace DataModel
}  // namespace Quarn
