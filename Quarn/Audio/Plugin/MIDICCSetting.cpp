/*
 * Implements the MIDI controller mapping and the free functions that turn controller values into
 * parameter values and back. Each field lives in its own atomic, so the GUI thread's setters and
 * DeSerialize can write while the audio thread reads. Setters store first and then notify, the
 * enabled-changed event before the changed event. DeSerialize checks the bounds before anything
 * changes, stores field by field, and notifies once by comparing with a copy taken beforehand. The
 * conversions share HoldToRange and ApplyCurve: the forward curve runs in both directions, and one
 * overload clamps to the parameter's range.
 */
#include "Quarn/Audio/Plugin/MIDICCSetting.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "Quarn/Math/Function.h"
#include "Quarn/Runtime/ObjectFactory.h"

namespace Quarn {
namespace Audio {
namespace Plugin {

using DataModel::Objects::EParamValueCurve;

namespace {

const int kMaxChannel = 16;
const int kMaxNumber = 127;

// Channel 0 stands for any channel and 1 to 16 for one channel, so 17 channel values are accepted.
bool IsValidChannel(int channel)
{
    return channel >= 0 && channel <= kMaxChannel;
}

bool IsValidNumber(int number)
{
    return number >= 0 && number <= kMaxNumber;
}

// x brought into the range between a and b, given in either order; a NaN x stays NaN, and a NaN
// end leaves only the other one.
float HoldToRange(float x, float a, float b)
{
    // fmin and fmax return the other argument when one is NaN. So HoldToRange(2, NaN, 1) holds x
    // to 1 alone, while HoldToRange(5, 1, 0) gives low 0, high 1 and the result 1. A NaN x fails
    // both comparisons and is returned as it is.
    const float low = std::fmin(a, b);
    const float high = std::fmax(a, b);
    if (x < low)
        return low;
    if (x > high)
        return high;
    return x;
}

// The setting's response curve applied forward to x (0 to 1), as the settings dialog draws it.
// Both directions of travel use it: a controller value becomes a parameter value through it, and
// an output value becomes a controller value through it.
float ApplyCurve(const IMIDICCSetting& setting, float x)
{
    Math::IFunction* forward = nullptr;
    Math::IFunction* inverse = nullptr;
    DataModel::Objects::GetParamValueCurveFunctions(EParamValueCurve(setting.GetCurve()), forward, inverse);
    // When the curve has no forward function, x is returned unchanged, which behaves as a linear
    // curve.
    return forward != nullptr ? forward->GetValue(x) : x;
}

// The curve of ccValue / 127: 0 to 1 from controller value 0 to 127.
float ShapedCCValue(const IMIDICCSetting& setting, int ccValue)
{
    // Masking keeps the low seven bits, so 128 acts as 0 and 200 as 72. The factor is about 1/127:
    // 127 gives about 1.0 and 64 about 0.504 before the curve.
    return ApplyCurve(setting, float(ccValue & 127) * 0.007874016f);
}

}  // namespace

const char* const CMIDICCSetting::kClassId = "{F6541269-6409-4db8-B203-22D1BA7AD106}";

CMIDICCSetting::CMIDICCSetting()
    : channel(0), number(0), enabled(false), min(0.0f), max(0.0f), curve(DataModel::Objects::eParamValueCurveLinear)
{}

CMIDICCSetting::CMIDICCSetting(const CMIDICCSetting& source) : CMIDICCSetting()
{
    // Built through the default constructor first, so the copy gets fresh events and Assign only
    // fills the six fields.
    Assign(source);
}

CMIDICCSetting::CMIDICCSetting(const IMIDICCSetting& source) : CMIDICCSetting()
{
    Assign(source);
}

CMIDICCSetting& CMIDICCSetting::operator=(const CMIDICCSetting& source)
{
    // A self-assignment is skipped; otherwise the fields are copied and no event fires.
    if (this != &source)
        Assign(source);
    return *this;
}

CMIDICCSetting::~CMIDICCSetting() {}

void CMIDICCSetting::Assign(const IMIDICCSetting& source)
{
    // The six stores are separate, so a reader on the audio thread can see some fields from the
    // source and some from before.
    channel.store(source.GetChannel(), std::memory_order_relaxed);
    number.store(source.GetNumber(), std::memory_order_relaxed);
    enabled.store(source.IsEnabled(), std::memory_order_relaxed);
    curve.store(source.GetCurve(), std::memory_order_relaxed);
    min.store(source.GetMin(), std::memory_order_relaxed);
    max.store(source.GetMax(), std::memory_order_relaxed);
}

void CMIDICCSetting::NotifyChanged(bool enabledToo)
{
    if (enabledToo)
        enabledChanged.Notify();
    changed.Notify();
}

bool CMIDICCSetting::IsEnabled() const
{
    return enabled.load(std::memory_order_relaxed);
}

Core::IEventProvider& CMIDICCSetting::GetEnabledChangedEvent() const
{
    return enabledChanged;
}

void CMIDICCSetting::SetEnabled(bool value)
{
    // An equal value returns early, so repeated calls do not notify.
    if (value == IsEnabled())
        return;
    enabled.store(value, std::memory_order_relaxed);
    NotifyChanged(true);
}

int CMIDICCSetting::GetChannel() const
{
    return channel.load(std::memory_order_relaxed);
}

void CMIDICCSetting::SetChannel(int value)
{
    if (value == GetChannel())
        return;
    channel.store(value, std::memory_order_relaxed);
    NotifyChanged(false);
}

int CMIDICCSetting::GetNumber() const
{
    return number.load(std::memory_order_relaxed);
}

void CMIDICCSetting::SetNumber(int value)
{
    if (value == GetNumber())
        return;
    number.store(value, std::memory_order_relaxed);
    NotifyChanged(false);
}

int CMIDICCSetting::GetCurve() const
{
    return curve.load(std::memory_order_relaxed);
}

void CMIDICCSetting::SetCurve(int value)
{
    if (value == GetCurve())
        return;
    curve.store(value, std::memory_order_relaxed);
    NotifyChanged(false);
}

float CMIDICCSetting::GetMin() const
{
    return min.load(std::memory_order_relaxed);
}

void CMIDICCSetting::SetMin(float value)
{
    const float old = GetMin();
    // A NaN compares false both ways and so counts as equal, and an infinity fails isfinite; both
    // leave the bound and notify nothing. From 2.0, SetMin(2.0) does nothing and SetMin(3.0)
    // stores and notifies.
    if (!std::isfinite(value) || !(value < old || old < value))
        return;
    min.store(value, std::memory_order_relaxed);
    NotifyChanged(false);
}

float CMIDICCSetting::GetMax() const
{
    return max.load(std::memory_order_relaxed);
}

void CMIDICCSetting::SetMax(float value)
{
    const float old = GetMax();
    if (!std::isfinite(value) || !(value < old || old < value))
        return;
    max.store(value, std::memory_order_relaxed);
    NotifyChanged(false);
}

Core::IEventProvider& CMIDICCSetting::GetChangedEvent() const
{
    return changed;
}

bool CMIDICCSetting::Serialize(Serialization::IWriteDataStream& stream) const
{
    bool result = stream.WriteInt("channel", GetChannel());
    // Each write happens before && result, so a failed key does not skip the keys after it, and
    // any single failure makes the whole result false.
    result = stream.WriteInt("version", 1) && result;
    result = stream.WriteInt("number", GetNumber()) && result;
    result = stream.WriteBool("enabled", IsEnabled()) && result;
    const char* curveName = DataModel::Objects::GetParamValueCurveName(GetCurve());
    // A curve value without a name writes no curve key and fails the result, but the other keys
    // are still written.
    if (curveName != nullptr)
        result = stream.WriteString("curve", curveName) && result;
    else
        result = false;
    result = stream.WriteFloat("min", GetMin()) && result;
    result = stream.WriteFloat("max", GetMax()) && result;
    return result;
}

bool CMIDICCSetting::DeSerialize(const Serialization::IReadDataStream& stream)
{
    // Bounds that are not finite would make every value the mapping sets infinite or NaN (an
    // extreme pair's max - min alone overflows): such a mapping is refused whole, before any
    // field changes, so the audio thread never sees half of it.
    float low = GetMin();
    // low and high start from the current bounds, so a missing key keeps its bound; only the
    // pair's finiteness is checked here.
    float high = GetMax();
    const bool minRead = stream.ReadFloat("min", low);
    const bool maxRead = stream.ReadFloat("max", high);
    if (!std::isfinite(low) || !std::isfinite(high))
        return false;

    // A copy of the state from before any store, used at the end to decide which events to fire.
    const CMIDICCSetting before(*this);
    bool result = minRead && maxRead;

    int version = 0;
    // The version is read only for the result; its value does not change how the other keys are
    // read.
    result = stream.ReadInt("version", version) && result;

    // A text that is no number may read as success without a value: start from the field.
    int intValue = GetChannel();
    // An out-of-range value, such as channel 17 or number 128, is treated like a missing key: the
    // field stays and the result is false.
    if (stream.ReadInt("channel", intValue) && IsValidChannel(intValue))
        channel.store(intValue, std::memory_order_relaxed);
    else
        result = false;
    intValue = GetNumber();
    if (stream.ReadInt("number", intValue) && IsValidNumber(intValue))
        number.store(intValue, std::memory_order_relaxed);
    else
        result = false;
    bool flag = IsEnabled();
    if (stream.ReadBool("enabled", flag))
        enabled.store(flag, std::memory_order_relaxed);
    else
        result = false;

    EParamValueCurve named = DataModel::Objects::eParamValueCurveLinear;
    char* text = nullptr;
    const bool curveRead = stream.ReadString("curve", text);
    // The string is freed with delete[] when the function returns, whichever branch runs.
    std::unique_ptr<char[]> ownedText(text);
    // named starts as linear, so a curve name that cannot be read or matched stores the linear
    // curve.
    if (!curveRead || !DataModel::Objects::GetParamValueCurveFromName(text, named))
        result = false;
    curve.store(named, std::memory_order_relaxed);

    min.store(low, std::memory_order_relaxed);
    max.store(high, std::memory_order_relaxed);

    // The events fire after all stores, and only when a field differs from the copy:
    // enabled-changed first, then changed once for any number of changed fields.
    const bool enabledChangedNow = before.IsEnabled() != IsEnabled();
    const bool anyChanged = enabledChangedNow || before.GetChannel() != GetChannel() ||
                            before.GetNumber() != GetNumber() || before.GetCurve() != GetCurve() ||
                            before.GetMin() != GetMin() || before.GetMax() != GetMax();
    if (enabledChangedNow)
        enabledChanged.Notify();
    if (anyChanged)
        changed.Notify();
    return result;
}

const char* CMIDICCSetting::GetTypeId() const
{
    return kClassId;
}

float MIDICCValueToParamValue(const IMIDICCSetting& setting, int ccValue)
{
    const float low = setting.GetMin();
    const float high = setting.GetMax();
    // The setting's bounds are used as they are, with no clamp. Min 0, max 10, a curve that leaves
    // x unchanged and ccValue 127 give about 10.
    return low + (high - low) * ShapedCCValue(setting, ccValue);
}

float MIDICCValueToParamValue(const IMIDICCSetting& setting, int ccValue,
                              const DataModel::Objects::IConstParamInfo& param)
{
    const float a = param.GetMin();
    const float b = param.GetMax();
    // With a parameter range of 0 to 1 and bounds -5 to 5, low becomes 0 and high 1. The final
    // clamp catches rounding in the formula.
    const float low = HoldToRange(setting.GetMin(), a, b);
    const float high = HoldToRange(setting.GetMax(), a, b);
    return HoldToRange(low + (high - low) * ShapedCCValue(setting, ccValue), a, b);
}

int ParamValueToMIDICCValue(const IMIDICCSetting& setting, float value)
{
    const float low = setting.GetMin();
    const float high = setting.GetMax();
    // Equal bounds avoid the division by zero. A value above them gives a positive n, which the
    // clamp turns into 1, and any other value gives 0.
    float n = high == low ? value - low : (value - low) / (high - low);
    // The negated test also sends a NaN to 0.
    if (!(n > 0.0f))
        n = 0.0f;
    else if (n > 1.0f)
        n = 1.0f;
    // Adding 0.5 rounds to the nearest value. Min 0, max 10, value 5 and an unchanged curve give
    // 0.5 × 127 + 0.5 = 64.
    const float scaled = ApplyCurve(setting, n) * 127.0f + 0.5f;
    if (!(scaled > 0.0f))
        return 0;
    // A curve output above 1 is capped at 127 before the conversion to int.
    const int result = scaled >= 127.0f ? 127 : int(scaled);
    return result;
}

void CopyMIDICCSettings(const IConstMIDICCSettings& source, IMIDICCSettings& destination)
{
    // Only the first min(count) entries are copied, so lists of different lengths are allowed.
    const int count = std::min(source.GetCount(), destination.GetCount());
    for (int i = 0; i < count; ++i)
    {
        const IMIDICCSetting& from = source.Get(i);
        IMIDICCSetting& to = destination.Get(i);
        // Copying goes through the setters, so each field that differs notifies on its own, and an
        // infinite source bound is not taken.
        to.SetChannel(from.GetChannel());
        to.SetEnabled(from.IsEnabled());
        to.SetNumber(from.GetNumber());
        to.SetCurve(from.GetCurve());
        to.SetMax(from.GetMax());
        to.SetMin(from.GetMin());
    }
}

void HoldMIDICCSettingsToParams(IMIDICCSettings& settings, const IConstMIDIParamInfos& params)
{
    const int count = std::min(settings.GetCount(), params.GetCount());
    for (int i = 0; i < count; ++i)
    {
        IMIDICCSetting& setting = settings.Get(i);
        const DataModel::Objects::IConstParamInfo& param = params.Get(i);
        // Min -5 and max 5 against a range of 0 to 1 become 0 and 1; each setter notifies only if
        // the bound moves.
        setting.SetMin(HoldToRange(setting.GetMin(), param.GetMin(), param.GetMax()));
        setting.SetMax(HoldToRange(setting.GetMax(), param.GetMin(), param.GetMax()));
    }
}

void RegisterObjects(Runtime::CObjectsFactory& registry)
{
    Runtime::RegisterClass<CMIDICCSetting>(registry);
}

}  // namespace Plugin
}  // namespace Audio
}  // namespace Quarn
