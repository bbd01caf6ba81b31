#pragma once

#include "Quarn/Core/Connect.h"
#include "Quarn/Core/Enable.h"
#include "Quarn/DataModel/Capture.h"
#include "Quarn/DataModel/CaptureObject.h"
#include "Quarn/DataModel/Enable.h"
#include "Quarn/DataModel/ParamViewer.h"

namespace Quarn {
namespace DataModel {
namespace Controls {

// A viewer that also writes its parameter. Widgets only speak to the control: an edit is
// BeginEdit, positions or a reset, EndEdit, and reaches the parameter as one capture.
// Through ICapture the control itself is capturable (BeginCapture is BeginEdit).
class IParamControl : public virtual IParamViewer, public virtual Core::ICapture, public virtual Core::IEnable
{
public:
    virtual void BeginEdit() = 0;
    virtual void EndEdit() = 0;
    virtual void SetPosition(float position) = 0;
    virtual void ResetToDefault() = 0;
    virtual void BeginParamCapture() = 0;
    virtual void EndParamCapture() = 0;
    virtual void SetFineMode(bool on) = 0;
    virtual bool IsFineMode() const = 0;
    virtual void SetFineFactor(int factor) = 0;
    virtual int GetFineFactor() const = 0;
    // The writable parameter (the same object the viewer part views).
    TICaptureObject<float, Objects::IConstParamInfo>& GetParam() const override = 0;
    virtual float GetPageStepFactor() const = 0;
};

class CParamControl : public CBaseParamViewer,
                      public virtual IParamControl,
                      public virtual Core::TIConnect<TICaptureObject<float, Objects::IConstParamInfo>>
{
public:
    explicit CParamControl(TICaptureObject<float, Objects::IConstParamInfo>& param);
    ~CParamControl() override;

    void SetEnabled(bool enabled) override;
    bool IsEnabled() const override;
    Core::IEventProvider& GetEnabledChangedEvent() const override;
    Core::IEventProvider& GetEnabledEvent() const { return GetEnabledChangedEvent(); }
    // Does not end an edit in progress.
    void Connect(TICaptureObject<float, Objects::IConstParamInfo>& newParam) override;
    // Not gated by the enable flag; a repeated call in the same state does nothing.
    void BeginEdit() override;
    // Enabled only: the position is limited to 0..1 (NaN as 1) and its value written.
    void SetPosition(float position) override;
    void ResetToDefault() override;
    void EndEdit() override;
    TICaptureObject<float, Objects::IConstParamInfo>& GetParam() const override;
    float GetPageStepFactor() const override;
    // Multiplies the positions count by the fine factor; refused for kinds that have fewer
    // values than that.
    void SetFineMode(bool on) override;
    bool IsFineMode() const override;
    // 0 or below is taken as 1.
    void SetFineFactor(int factor) override;
    int GetFineFactor() const override;
    void BeginParamCapture() override;
    void EndParamCapture() override;
    void BeginCapture() override;
    void EndCapture() override;

private:
    Core::CEnable enable;
    TICaptureObject<float, Objects::IConstParamInfo>* editableParam;
    float pageStepFactor;
    int fineFactor;
    bool fineMode;
};

}  // namespace Controls
}  // namespace DataModel
}  // namespace Quarn
