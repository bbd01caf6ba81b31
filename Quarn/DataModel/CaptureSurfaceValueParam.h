#pragma once

#include "Quarn/Core/Command.h"
#include "Quarn/Core/EventProvider.h"
#include "Quarn/DataModel/CaptureObject.h"
#include "Quarn/DataModel/CaptureParam.h"
#include "Quarn/DataModel/CaptureSurface.h"
#include "Quarn/DataModel/ParamInfo.h"

namespace Quarn {
namespace DataModel {
namespace Objects {

// A read-only parameter that reads a surface at the values of two other parameters (skin
// element SURFACE_VALUE_PARAM), described by the surface's z axis. It is captured while any of
// its sources is, with one begin and one end around overlapping captures.
class CCaptureSurfaceValueParam : public virtual TIConstCaptureObjectWrapper<float, IConstParamInfo>
{
public:
    CCaptureSurfaceValueParam(IConstCaptureSurfaceObject* surface = nullptr, IConstCaptureParam* xParam = nullptr,
                              IConstCaptureParam* yParam = nullptr);
    ~CCaptureSurfaceValueParam() override;

    CCaptureSurfaceValueParam(const CCaptureSurfaceValueParam&) = delete;
    CCaptureSurfaceValueParam& operator=(const CCaptureSurfaceValueParam&) = delete;

    // Leaves the surface, then the x and the y parameter.
    void Disconnect() override;
    const IConstParamInfo& GetInfo() const override;
    IConstParamInfo& GetInfo() override;
    // The surface at (x, y), read at each call and not clamped; the description's default while
    // the surface or an argument is missing.
    float GetValue() const override;
    Core::IEventProvider& GetValueChangedEvent() const override;
    Core::IEventProvider& GetCaptureBeginEvent() const override;
    Core::IEventProvider& GetCaptureEndEvent() const override;
    bool IsCaptured() const override;

    // A source's capture state comes and goes with the source: leaving a captured source ends
    // its part of the capture, joining a captured one begins it.
    void SetSurface(IConstCaptureSurfaceObject* surface);
    void SetXParam(IConstCaptureParam* xParam);
    void SetYParam(IConstCaptureParam* yParam);

private:
    void SetParam(IConstCaptureParam*& param, IConstCaptureParam* newParam, bool& flag,
                  Core::TCommand<CCaptureSurfaceValueParam>& beginListener,
                  Core::TCommand<CCaptureSurfaceValueParam>& endListener);
    void OnSourceValueChanged();
    void OnSurfaceInfoChanged();
    void OnXCaptureBegin();
    void OnXCaptureEnd();
    void OnYCaptureBegin();
    void OnYCaptureEnd();
    void OnSurfaceCaptureBegin();
    void OnSurfaceCaptureEnd();
    void SetCaptured(bool& flag, bool captured);

    mutable Core::CEventProvider valueChanged;
    mutable Core::CEventProvider captureBegin;
    mutable Core::CEventProvider captureEnd;
    IConstCaptureSurfaceObject* surface;
    IConstCaptureParam* xParam;
    IConstCaptureParam* yParam;
    CParamInfo info;
    bool xCaptured;
    bool yCaptured;
    bool surfaceCaptured;
    Core::TCommand<CCaptureSurfaceValueParam> valueListener;
    Core::TCommand<CCaptureSurfaceValueParam> infoListener;
    Core::TCommand<CCaptureSurfaceValueParam> xBeginListener;
    Core::TCommand<CCaptureSurfaceValueParam> xEndListener;
    Core::TCommand<CCaptureSurfaceValueParam> yBeginListener;
    Core::TCommand<CCaptureSurfaceValueParam> yEndListener;
    Core::TCommand<CCaptureSurfaceValueParam> surfaceBeginListener;
    Core::TCommand<CCaptureSurfaceValueParam> surfaceEndListener;
};

}  // namespace Objects
}  // namespace DataModel
}  // namespace Quarn
