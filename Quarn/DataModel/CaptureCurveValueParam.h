#pragma once

#include "Quarn/Core/Command.h"
#include "Quarn/Core/EventProvider.h"
#include "Quarn/DataModel/CaptureCurve.h"
#include "Quarn/DataModel/CaptureObject.h"
#include "Quarn/DataModel/CaptureParam.h"
#include "Quarn/DataModel/ParamInfo.h"

namespace Quarn {
namespace DataModel {
namespace Objects {

// A read-only parameter that reads a curve at the value of another parameter (skin element
// CURVE_VALUE_PARAM), described by the curve's y axis. It is captured while any of its sources
// is, with one begin and one end around overlapping captures.
class CCaptureCurveValueParam : public virtual TIConstCaptureObjectWrapper<float, IConstParamInfo>
{
public:
    CCaptureCurveValueParam(IConstCaptureCurveObject* curve = nullptr, IConstCaptureParam* xParam = nullptr);
    ~CCaptureCurveValueParam() override;

    CCaptureCurveValueParam(const CCaptureCurveValueParam&) = delete;
    CCaptureCurveValueParam& operator=(const CCaptureCurveValueParam&) = delete;

    // Leaves the curve, then the x parameter.
    void Disconnect() override;
    const IConstParamInfo& GetInfo() const override;
    IConstParamInfo& GetInfo() override;
    // The curve at the x parameter's value, read at each call and not clamped; the description's
    // default while the curve or the x parameter is missing.
    float GetValue() const override;
    Core::IEventProvider& GetValueChangedEvent() const override;
    Core::IEventProvider& GetCaptureBeginEvent() const override;
    Core::IEventProvider& GetCaptureEndEvent() const override;
    bool IsCaptured() const override;

    // A source's capture state comes and goes with the source: leaving a captured source ends
    // its part of the capture, joining a captured one begins it.
    void SetCurve(IConstCaptureCurveObject* curve);
    void SetXParam(IConstCaptureParam* xParam);

private:
    void OnSourceValueChanged();
    void OnCurveInfoChanged();
    void OnXCaptureBegin();
    void OnXCaptureEnd();
    void OnCurveCaptureBegin();
    void OnCurveCaptureEnd();
    void SetCaptured(bool& flag, bool captured);

    mutable Core::CEventProvider valueChanged;
    mutable Core::CEventProvider captureBegin;
    mutable Core::CEventProvider captureEnd;
    IConstCaptureCurveObject* curve;
    IConstCaptureParam* xParam;
    CParamInfo info;
    bool xCaptured;
    bool curveCaptured;
    Core::TCommand<CCaptureCurveValueParam> valueListener;
    Core::TCommand<CCaptureCurveValueParam> infoListener;
    Core::TCommand<CCaptureCurveValueParam> xBeginListener;
    Core::TCommand<CCaptureCurveValueParam> xEndListener;
    Core::TCommand<CCaptureCurveValueParam> curveBeginListener;
    Core::TCommand<CCaptureCurveValueParam> curveEndListener;
};

}  // namespace Objects
}  // namespace DataModel
}  // namespace Quarn
