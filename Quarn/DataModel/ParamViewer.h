#pragma once

#include "Quarn/Core/Command.h"
#include "Quarn/Core/Connect.h"
#include "Quarn/Core/EventProvider.h"
#include "Quarn/Core/Update.h"
#include "Quarn/DataModel/Capture.h"
#include "Quarn/DataModel/CaptureObject.h"
#include "Quarn/DataModel/ParamViewerConfig.h"

namespace Quarn {
namespace DataModel {
namespace Controls {

// A configuration bound to one parameter: the cached position of its value and a mirror of
// its capture state. The IConstCapture part is the viewer's own capture (an edit through a
// control); the parameter's capture is read through GetParamCapture.
class IParamViewer : public virtual Core::IConstCapture, public virtual IParamViewerConfig
{
public:
    virtual TIConstCaptureObject<float, Objects::IConstParamInfo>& GetParam() const = 0;
    virtual float GetPosition() const = 0;
    virtual Core::ICapture& GetParamCapture() = 0;
    virtual Core::IEventProvider& GetPositionChangedEvent() const = 0;
};

class CBaseParamViewer : public CParamViewerConfig, public virtual IParamViewer, public virtual Core::IUpdate
{
public:
    // The parameter is not owned and must outlive the viewer (or be replaced first).
    explicit CBaseParamViewer(TIConstCaptureObject<float, Objects::IConstParamInfo>& param);
    ~CBaseParamViewer() override;

    Core::IEventProvider& GetPositionChangedEvent() const override;
    TIConstCaptureObject<float, Objects::IConstParamInfo>& GetParam() const override;
    float GetPosition() const override;
    Core::ICapture& GetParamCapture() override;
    void Update() override;
    Core::IEventProvider& GetCaptureBeginEvent() const override;
    Core::IEventProvider& GetCaptureEndEvent() const override;
    bool IsCaptured() const override;
    // Fires positionChanged when the clamped position of the value really moves.
    virtual void UpdatePosition();

    // Moves the viewer to another parameter, keeping the display settings.
    void SetParam(TIConstCaptureObject<float, Objects::IConstParamInfo>& newParam);

protected:
    float position;
    mutable Core::CEventProvider captureBegin;
    mutable Core::CEventProvider captureEnd;
    bool captured;
    Core::CCapture paramCapture;
    TIConstCaptureObject<float, Objects::IConstParamInfo>* param;
    mutable Core::CEventProvider positionChanged;
    Core::TCommand<Core::IUpdate> valueListener;
    Core::TCommand<Core::CCapture> beginListener;
    Core::TCommand<Core::CCapture> endListener;
    Core::TCommand<CBaseParamViewer> configListener;
};

class CParamViewer : public CBaseParamViewer,
                     public virtual Core::TIConnect<TIConstCaptureObject<float, Objects::IConstParamInfo>>
{
public:
    explicit CParamViewer(TIConstCaptureObject<float, Objects::IConstParamInfo>& param);
    ~CParamViewer() override;

    void Connect(TIConstCaptureObject<float, Objects::IConstParamInfo>& newParam) override;
};

}  // namespace Controls
}  // namespace DataModel
}  // namespace Quarn
