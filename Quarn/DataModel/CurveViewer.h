#pragma once

#include "Quarn/Core/Command.h"
#include "Quarn/Core/Connect.h"
#include "Quarn/Core/EventProvider.h"
#include "Quarn/Core/Update.h"
#include "Quarn/DataModel/Capture.h"
#include "Quarn/DataModel/CaptureObject.h"
#include "Quarn/DataModel/CurveInfo.h"
#include "Quarn/DataModel/ParamViewerConfig.h"
#include "Quarn/Math/Function.h"

namespace Quarn {
namespace DataModel {
namespace Controls {

typedef TIConstCaptureObject<const Math::IFunction&, Objects::IConstCurveInfo> IConstViewedCurve;

// Samples a curve for drawing: one configuration maps the curve's x axis across the view, the
// other its values along the view. Its capture is the curve's.
class ICurveViewer : public virtual Core::IConstCapture
{
public:
    // The curve's x axis runs top to bottom and its values left to right.
    virtual void SetVertical(bool vertical) = 0;
    virtual bool IsVertical() const = 0;
    virtual const CParamViewerConfig& GetXConfig() const = 0;
    virtual CParamViewerConfig& GetXConfig() = 0;
    virtual const CParamViewerConfig& GetYConfig() const = 0;
    virtual CParamViewerConfig& GetYConfig() = 0;
    virtual IConstViewedCurve& GetCurve() const = 0;
    // The y position of the curve at an x position; unclamped, it may leave 0..1.
    virtual float EvaluateAt(float position, bool clamp) const = 0;
    virtual void ResetConfigs() = 0;
    // Anything that changes the drawing: the curve, a configuration, the orientation.
    virtual Core::IEventProvider& GetChangedEvent() const = 0;
    virtual Core::IEventProvider& GetConfigChangedEvent() const = 0;
    virtual Core::IEventProvider& GetZoomChangedEvent() const = 0;
};

class CCurveViewer : public virtual ICurveViewer,
                     public virtual Core::IUpdate,
                     public virtual Core::TIConnect<IConstViewedCurve>
{
public:
    // The curve is not owned and must outlive the viewer (or be replaced first).
    explicit CCurveViewer(IConstViewedCurve& curve);
    ~CCurveViewer() override;

    CCurveViewer(const CCurveViewer&) = delete;
    CCurveViewer& operator=(const CCurveViewer&) = delete;

    Core::IEventProvider& GetCaptureBeginEvent() const override { return captureBegin; }
    Core::IEventProvider& GetCaptureEndEvent() const override { return captureEnd; }
    bool IsCaptured() const override;
    void SetVertical(bool vertical) override;
    bool IsVertical() const override { return vertical; }
    const CParamViewerConfig& GetXConfig() const override { return xConfig; }
    CParamViewerConfig& GetXConfig() override { return xConfig; }
    const CParamViewerConfig& GetYConfig() const override { return yConfig; }
    CParamViewerConfig& GetYConfig() override { return yConfig; }
    IConstViewedCurve& GetCurve() const override { return *curve; }
    float EvaluateAt(float position, bool clamp) const override;
    void ResetConfigs() override;
    Core::IEventProvider& GetChangedEvent() const override { return changed; }
    Core::IEventProvider& GetConfigChangedEvent() const override { return configChanged; }
    Core::IEventProvider& GetZoomChangedEvent() const override { return zoomChanged; }

    // Keeps the orientation and each axis's display settings and takes the new descriptions.
    void Connect(IConstViewedCurve& newCurve) override;
    // Fires changed.
    void Update() override;

private:
    void OnCaptureBegin() { captureBegin.Notify(); }
    void OnCaptureEnd() { captureEnd.Notify(); }
    void OnConfigChanged();
    void OnZoomChanged() { zoomChanged.Notify(); }
    void LeaveCurve();

    IConstViewedCurve* curve;
    CParamViewerConfig xConfig;
    CParamViewerConfig yConfig;
    mutable Core::CEventProvider changed;
    mutable Core::CEventProvider captureBegin;
    mutable Core::CEventProvider captureEnd;
    mutable Core::CEventProvider configChanged;
    mutable Core::CEventProvider zoomChanged;
    Core::TCommand<Core::IUpdate> valueListener;
    Core::TCommand<CCurveViewer> beginListener;
    Core::TCommand<CCurveViewer> endListener;
    Core::TCommand<CCurveViewer> xConfigListener;
    Core::TCommand<CCurveViewer> yConfigListener;
    Core::TCommand<CCurveViewer> xZoomListener;
    Core::TCommand<CCurveViewer> yZoomListener;
    bool joined;
    bool vertical;
};

}  // namespace Controls
}  // namespace DataModel
}  // namespace Quarn
