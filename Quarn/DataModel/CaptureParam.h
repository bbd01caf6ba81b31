#pragma once

#include <atomic>

#include "Quarn/Core/EventProvider.h"
#include "Quarn/DataModel/CaptureObject.h"
#include "Quarn/DataModel/ParamInfo.h"

namespace Quarn {
namespace DataModel {
namespace Objects {

typedef TIConstCaptureObject<float, IConstParamInfo> IConstCaptureParam;
typedef TICaptureObject<float, IConstParamInfo> ICaptureParam;

// The plain observable parameter: a float clamped to its own description's range.
class CCaptureParam : public virtual TICaptureObject<float, IConstParamInfo>
{
public:
    // A float description with the range [0, 0], value 0, not captured.
    CCaptureParam();
    ~CCaptureParam() override;

    CCaptureParam(const CCaptureParam&) = delete;
    CCaptureParam& operator=(const CCaptureParam&) = delete;

    Core::IEventProvider& GetValueChangedEvent() const override;
    // The stored value; not clamped again when the range changed since.
    float GetValue() const override;
    const IConstParamInfo& GetInfo() const override;
    IConstParamInfo& GetInfo() override;
    // Clamps to the description's range as it is now (NaN and a minimum above the maximum end
    // as the maximum), fires value-changed when the value is less or greater than the stored
    // one, then fires value-set on every call.
    void SetValue(float value) override;
    void BeginCapture() override;
    void EndCapture() override;
    Core::IEventProvider& GetCaptureBeginEvent() const override;
    Core::IEventProvider& GetCaptureEndEvent() const override;
    bool IsCaptured() const override;

    // Fired by every SetValue, changed or not.
    Core::IEventProvider& GetValueSetEvent() const;

    // Write access for the creator of the parameter (kind, range, texts, conversion).
    CParamInfo& GetParamInfo() { return description; }

private:
    CParamInfo description;
    // Read by timer proxies on the GUI thread while the audio thread writes it.
    std::atomic<float> value;
    std::atomic<bool> captured;
    mutable Core::CEventProvider valueChanged;
    mutable Core::CEventProvider captureBegin;
    mutable Core::CEventProvider captureEnd;
    mutable Core::CEventProvider valueSet;
};

}  // namespace Objects
}  // namespace DataModel
}  // namespace Quarn
