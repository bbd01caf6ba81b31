/*
 * Holds one float parameter next to its own description: every write is clamped to the
 * description's current range, and writes, real changes and capture begin and end are reported
 * through four separate event providers. The value and the captured flag are atomics with relaxed
 * ordering, so another thread reads the latest stored float but gets no ordering with the
 * description or with the events. A listener on value-set already sees the new value, because the
 * store and value-changed come first.
 */
#include "Quarn/DataModel/CaptureParam.h"

namespace Quarn {
namespace DataModel {
namespace Objects {

CCaptureParam::CCaptureParam()
    : description(eParamTypeFloat, 0.0f, 0.0f, 0.0f, "", "", ""), value(0.0f), captured(false)
{}

CCaptureParam::~CCaptureParam() {}

Core::IEventProvider& CCaptureParam::GetValueChangedEvent() const
{
    return valueChanged;
}

float CCaptureParam::GetValue() const
{
    return value.load(std::memory_order_relaxed);
}

const IConstParamInfo& CCaptureParam::GetInfo() const
{
    return description;
}

IConstParamInfo& CCaptureParam::GetInfo()
{
    return description;
}

void CCaptureParam::SetValue(float newValue)
{
    const float min = description.GetMin();
    if (newValue < min)
        newValue = min;
    const float max = description.GetMax();
    // Written as "unless v <= max" so that a NaN ends as the maximum.
    if (!(newValue <= max))
        newValue = max;
    const float old = value.load(std::memory_order_relaxed);
    // Equal values, including 0 and -0, neither store nor fire value-changed.
    if (newValue < old || newValue > old)
    {
        value.store(newValue, std::memory_order_relaxed);
        valueChanged.Notify();
    }
    valueSet.Notify();
}

void CCaptureParam::BeginCapture()
{
    if (captured.load(std::memory_order_relaxed))
        return;
    captured.store(true, std::memory_order_relaxed);
    captureBegin.Notify();
}

void CCaptureParam::EndCapture()
{
    if (!captured.load(std::memory_order_relaxed))
        return;
    captured.store(false, std::memory_order_relaxed);
    captureEnd.Notify();
}

Core::IEventProvider& CCaptureParam::GetCaptureBeginEvent() const
{
    return captureBegin;
}

Core::IEventProvider& CCaptureParam::GetCaptureEndEvent() const
{
    return captureEnd;
}

bool CCaptureParam::IsCaptured() const
{
    return captured.load(std::memory_order_relaxed);
}

Core::IEventProvider& CCaptureParam::GetValueSetEvent() const
{
    return valueSet;
}

}  // namespace Objects
}  // namespace DataModel
}  // namespace Quarn
