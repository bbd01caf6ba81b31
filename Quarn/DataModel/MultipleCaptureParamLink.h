#pragma once

#include "Quarn/Core/EventProvider.h"
#include "Quarn/DataModel/CaptureParam.h"
#include "Quarn/DataModel/MultipleCaptureObjectLink.h"
#include "Quarn/DataModel/MuxFunctions.h"
#include "Quarn/DataModel/Reverse.h"

namespace Quarn {
namespace DataModel {
namespace Objects {

// Combines parameters through a mux function and writes the result into parameters (skin
// element PARAM_MULTI_LINK): optionally normalised to each parameter's range, optionally
// reversed, and gated by trigger bounds on the value that changed.
class CMultipleCaptureParamLink : public TMultipleCaptureObjectLink<IConstCaptureParam, ICaptureParam>,
                                  public virtual IReverse
{
public:
    // Turns a source record into its parameter, for the mux functions' iterator.
    struct CItemToValue
    {
        static Core::TIConstValue<float>* Convert(const CItem& item) { return item.source; }
    };

    CMultipleCaptureParamLink();
    ~CMultipleCaptureParamLink() override;

    void Update(IConstCaptureParam* changed) override;

    void SetReverse(bool reverse) override;
    bool IsReverse() const override;
    Core::IEventProvider& GetReverseChangedEvent() const override;

    // These settings refresh the targets while enabled, paused or not, unless
    // trigger-on-modification is set. A null mux function writes nothing.
    void SetMuxFunction(MuxFunction function);
    MuxFunction GetMuxFunction() const { return muxFunction; }
    void SetNormalized(bool normalized);
    bool IsNormalized() const { return normalized; }

    // Store only.
    void SetTriggerMin(float value) { triggerMin = value; }
    void SetTriggerMax(float value) { triggerMax = value; }
    void SetTriggerMinEnabled(bool enabled) { useTriggerMin = enabled; }
    void SetTriggerMaxEnabled(bool enabled) { useTriggerMax = enabled; }

private:
    bool PassesTrigger(float value) const;
    float NormalizedValue(const IConstCaptureParam& param) const;
    void Refresh();

    bool reverse;
    MuxFunction muxFunction;
    mutable Core::CEventProvider reverseChanged;
    bool normalized;
    float triggerMin;
    float triggerMax;
    bool useTriggerMin;
    bool useTriggerMax;
};

}  // namespace Objects
}  // namespace DataModel
}  // namespace Quarn
