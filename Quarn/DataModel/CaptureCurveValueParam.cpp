/*
 * Computes a float parameter by evaluating a curve at another parameter's value. SetCurve and
 * SetXParam move listeners from the old source to the new one. Source value changes are forwarded,
 * curve description changes refresh the copied y-axis info, and SetCaptured merges the two capture
 * flags into one begin/end pair. GetValue recomputes the result on every read.
 */
#include "Quarn/DataModel/CaptureCurveValueParam.h"

namespace Quarn {
namespace DataModel {
namespace Objects {

// Members start null and uncaptured, so the setters find nothing to detach and then pick up a
// capture already in progress.
CCaptureCurveValueParam::CCaptureCurveValueParam(IConstCaptureCurveObject* curve, IConstCaptureParam* xParam)
    : curve(nullptr), xParam(nullptr), info(eParamTypeFloat, 0.0f, 0.0f, 0.0f), xCaptured(false), curveCaptured(false),
      valueListener(this, &CCaptureCurveValueParam::OnSourceValueChanged),
      infoListener(this, &CCaptureCurveValueParam::OnCurveInfoChanged),
      xBeginListener(this, &CCaptureCurveValueParam::OnXCaptureBegin),
      xEndListener(this, &CCaptureCurveValueParam::OnXCaptureEnd),
      curveBeginListener(this, &CCaptureCurveValueParam::OnCurveCaptureBegin),
      curveEndListener(this, &CCaptureCurveValueParam::OnCurveCaptureEnd)
{
    SetCurve(curve);
    SetXParam(xParam);
}

CCaptureCurveValueParam::~CCaptureCurveValueParam()
{
    // Removes every listener that points at this object while its command members still exist.
    Disconnect();
}

void CCaptureCurveValueParam::Disconnect()
{
    SetCurve(nullptr);
    SetXParam(nullptr);
}

void CCaptureCurveValueParam::SetCurve(IConstCaptureCurveObject* newCurve)
{
    if (curve != nullptr)
    {
        curve->GetValueChangedEvent().RemoveListener(&valueListener);
        curve->GetCaptureBeginEvent().RemoveListener(&curveBeginListener);
        curve->GetCaptureEndEvent().RemoveListener(&curveEndListener);
        curve->GetInfo().GetChangedEvent().RemoveListener(&infoListener);
    }
    curve = newCurve;
    if (curve != nullptr)
    {
        // Copied, not referenced, so the description outlives a replaced curve. OnCurveInfoChanged
        // keeps it current.
        info.CopyFrom(curve->GetInfo().GetYInfo());
        // The same valueListener is also registered on the x parameter, so one command serves both
        // sources.
        curve->GetValueChangedEvent().AddListener(&valueListener);
        curve->GetCaptureBeginEvent().AddListener(&curveBeginListener);
        curve->GetCaptureEndEvent().AddListener(&curveEndListener);
        curve->GetInfo().GetChangedEvent().AddListener(&infoListener);
    }
    // Example: leaving a captured curve while x is uncaptured turns IsCaptured from true to false
    // and fires one end.
    SetCaptured(curveCaptured, curve != nullptr && curve->IsCaptured());
}

void CCaptureCurveValueParam::SetXParam(IConstCaptureParam* newXParam)
{
    if (xParam != nullptr)
    {
        xParam->GetValueChangedEvent().RemoveListener(&valueListener);
        xParam->GetCaptureBeginEvent().RemoveListener(&xBeginListener);
        xParam->GetCaptureEndEvent().RemoveListener(&xEndListener);
    }
    xParam = newXParam;
    if (xParam != nullptr)
    {
        xParam->GetValueChangedEvent().AddListener(&valueListener);
        xParam->GetCaptureBeginEvent().AddListener(&xBeginListener);
        xParam->GetCaptureEndEvent().AddListener(&xEndListener);
    }
    SetCaptured(xCaptured, xParam != nullptr && xParam->IsCaptured());
}

const IConstParamInfo& CCaptureCurveValueParam::GetInfo() const
{
    return info;
}

IConstParamInfo& CCaptureCurveValueParam::GetInfo()
{
    return info;
}

float CCaptureCurveValueParam::GetValue() const
{
    // The default comes from the last curve copied into info, or is 0 from the constructor if no
    // curve was ever set. Disconnect does not reset it.
    if (curve == nullptr || xParam == nullptr)
        return info.GetDefault();
    return curve->GetValue().GetValue(xParam->GetValue());
}

Core::IEventProvider& CCaptureCurveValueParam::GetValueChangedEvent() const
{
    return valueChanged;
}

Core::IEventProvider& CCaptureCurveValueParam::GetCaptureBeginEvent() const
{
    return captureBegin;
}

Core::IEventProvider& CCaptureCurveValueParam::GetCaptureEndEvent() const
{
    return captureEnd;
}

bool CCaptureCurveValueParam::IsCaptured() const
{
    return xCaptured || curveCaptured;
}

void CCaptureCurveValueParam::OnSourceValueChanged()
{
    valueChanged.Notify();
}

// Only the description is refreshed. No value-changed event fires, even if the y default changed.
void CCaptureCurveValueParam::OnCurveInfoChanged()
{
    if (curve != nullptr)
        info.CopyFrom(curve->GetInfo().GetYInfo());
}

void CCaptureCurveValueParam::OnXCaptureBegin()
{
    SetCaptured(xCaptured, true);
}

void CCaptureCurveValueParam::OnXCaptureEnd()
{
    SetCaptured(xCaptured, false);
}

void CCaptureCurveValueParam::OnCurveCaptureBegin()
{
    SetCaptured(curveCaptured, true);
}

void CCaptureCurveValueParam::OnCurveCaptureEnd()
{
    SetCaptured(curveCaptured, false);
}

void CCaptureCurveValueParam::SetCaptured(bool& flag, bool captured)
{
    // Compares the merged state before and after one flag changes. For example, x begins (begin
    // fires), the curve begins (nothing), x ends (nothing), then the curve ends (end fires).
    const bool was = IsCaptured();
    flag = captured;
    const bool now = IsCaptured();
    if (!was && now)
        captureBegin.Notify();
    else if (was && !now)
        captureEnd.Notify();
}

}  // namespace Objects
}  // namespace DataModel
}  // namespace Quarn
