/*
 * Update combines the linked parameters with the mux function and writes the result into every
 * other parameter. Raw values are read straight from the source list. Normalised values are copied
 * into temporary observable values first, and the result is mapped back into each target's own
 * range. Trigger bounds decide whether a single change writes at all, and during a full refresh
 * which targets are left alone. The reverse, mux and normalise setters store their setting, then
 * refresh through RunUpdate so that feedback from targets is ignored.
 */
#include "Quarn/DataModel/MultipleCaptureParamLink.h"

#include <list>

#include "Quarn/Math/FunctionsLibrary.h"

namespace Quarn {
namespace DataModel {
namespace Objects {

namespace {

// Wraps a computed number as a float value, so the mux functions can walk normalised numbers the
// same way they walk parameters.
typedef Core::TValue<float, Core::CEventProvider> CNormalizedValue;

struct CNormalizedValueToValue
{
    static Core::TIConstValue<float>* Convert(const CNormalizedValue& value)
    {
        // The iterator wants a non-const value pointer, hence the cast; the mux functions only
        // read through it.
        return const_cast<CNormalizedValue*>(&value);
    }
};

}  // namespace

// Default settings: the maximum, raw values, no reversal and no trigger bounds.
CMultipleCaptureParamLink::CMultipleCaptureParamLink()
    : reverse(false), muxFunction(&MuxMax), normalized(false), triggerMin(0.0f), triggerMax(0.0f), useTriggerMin(false),
      useTriggerMax(false)
{}

CMultipleCaptureParamLink::~CMultipleCaptureParamLink() {}

float CMultipleCaptureParamLink::NormalizedValue(const IConstCaptureParam& param) const
{
    const float value = param.GetValue();
    if (!normalized)
        return value;
    const IConstParamInfo& info = param.GetInfo();
    return Math::Normalize(value, info.GetMin(), info.GetMax());
}

bool CMultipleCaptureParamLink::PassesTrigger(float value) const
{
    // Each bound is inclusive and counts only when enabled; with only the minimum 0.2 enabled, 0.2
    // passes and 0.1 fails.
    return (!useTriggerMin || triggerMin <= value) && (!useTriggerMax || value <= triggerMax);
}

void CMultipleCaptureParamLink::Update(IConstCaptureParam* changed)
{
    // A change outside the trigger range writes nothing, tested on the normalised value when
    // normalising; a full refresh (null) skips this test.
    if (changed != nullptr && !PassesTrigger(NormalizedValue(*changed)))
        return;
    if (sources.empty() || muxFunction == nullptr)
        return;

    float y;
    if (!normalized)
    {
        Containers::TStdConstIterator<Core::TIConstValue<float>, std::list<CItem>, CItemToValue> values(sources);
        y = muxFunction(values);
    }
    else
    {
        // A list, because TValue's deleted copy leaves it immovable, so a growing vector could not
        // hold it.
        std::list<CNormalizedValue> normalizedValues;
        for (const CItem& item : sources)
            normalizedValues.emplace_back(NormalizedValue(*item.source));
        Containers::TStdConstIterator<Core::TIConstValue<float>, std::list<CNormalizedValue>, CNormalizedValueToValue>
            values(normalizedValues);
        y = muxFunction(values);
        // The clamp keeps negating functions in range: "-max" of 0.3 gives -0.3, written as 0.
        if (y < 0.0f)
            y = 0.0f;
        else if (y > 1.0f)
            y = 1.0f;
    }
    // With normalised values 0.3 becomes 0.7.
    if (reverse)
        y = 1.0f - y;

    // Only a full refresh with a bound enabled checks the targets against the range.
    const bool gated = changed == nullptr && (useTriggerMin || useTriggerMax);
    for (CTarget& entry : targets)
    {
        ICaptureParam* target = entry.target;
        // The source that changed is not written back; IsSame compares addresses.
        if (IsSame(target, changed))
            continue;
        // A full refresh leaves targets that are themselves in the trigger range alone.
        if (gated && PassesTrigger(NormalizedValue(*target)))
            continue;
        if (normalized)
        {
            const IConstParamInfo& info = target->GetInfo();
            target->SetValue(Math::Denormalize(y, info.GetMin(), info.GetMax()));
        }
        else
        {
            target->SetValue(y);
        }
    }
}

void CMultipleCaptureParamLink::Refresh()
{
    if (IsEnabled() && !triggerOnModification)
        RunUpdate(nullptr);
}

void CMultipleCaptureParamLink::SetReverse(bool value)
{
    if (value == reverse)
        return;
    reverse = value;
    Refresh();
    // Listeners hear of the reversal only after the targets hold the reversed value.
    reverseChanged.Notify();
}

bool CMultipleCaptureParamLink::IsReverse() const
{
    return reverse;
}

Core::IEventProvider& CMultipleCaptureParamLink::GetReverseChangedEvent() const
{
    return reverseChanged;
}

void CMultipleCaptureParamLink::SetMuxFunction(MuxFunction function)
{
    // No equality check: setting the same function, or null, still refreshes.
    muxFunction = function;
    Refresh();
}

void CMultipleCaptureParamLink::SetNormalized(bool value)
{
    if (value == normalized)
        return;
    normalized = value;
    Refresh();
}

}  // namespace Objects
}  // namespace DataModel
}  // namespace Quarn
