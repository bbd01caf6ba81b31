#pragma once

#include <atomic>

#include "Quarn/Containers/Vector.h"
#include "Quarn/Core/DynamicVector.h"
#include "Quarn/Core/Enable.h"
#include "Quarn/Core/EventProvider.h"
#include "Quarn/CoreUtilities/DynamicCollection.h"
#include "Quarn/DataModel/ParamInfo.h"
#include "Quarn/DataModel/ParamValueCurve.h"
#include "Quarn/Serialization/Serializable.h"
#include "Quarn/System/MTEventProvider.h"

namespace Quarn {
namespace Runtime {
class CObjectsFactory;
}
namespace Audio {
namespace Plugin {

// How one parameter follows a MIDI control change, or how one output is sent as one.
class IMIDICCSetting : public virtual Core::IEnable
{
public:
    // 0: any channel; 1 to 16: that channel.
    virtual int GetChannel() const = 0;
    virtual void SetChannel(int channel) = 0;
    // Controller number, 0 to 127.
    virtual int GetNumber() const = 0;
    virtual void SetNumber(int number) = 0;
    // A DataModel::Objects::EParamValueCurve.
    virtual int GetCurve() const = 0;
    virtual void SetCurve(int curve) = 0;
    // Parameter values for the controller values 0 and 127.
    virtual float GetMin() const = 0;
    virtual void SetMin(float min) = 0;
    virtual float GetMax() const = 0;
    virtual void SetMax(float max) = 0;
    // Fired after every change (after the enabled-changed event for the flag).
    virtual Core::IEventProvider& GetChangedEvent() const = 0;
};

// The GUI thread writes the fields through the setters while the audio thread reads them
// without a lock: every field is atomic, so no read sees half a value.
class CMIDICCSetting : public virtual IMIDICCSetting, public virtual Serialization::ITypeSerializable
{
public:
    static const char* const kClassId;  // "{F6541269-6409-4db8-B203-22D1BA7AD106}"
    static const char* GetClassTypeId() { return kClassId; }

    CMIDICCSetting();
    // The six fields; new events without listeners.
    CMIDICCSetting(const CMIDICCSetting& source);
    explicit CMIDICCSetting(const IMIDICCSetting& source);
    // The six fields without notifying: the element copy of the lists.
    CMIDICCSetting& operator=(const CMIDICCSetting& source);
    ~CMIDICCSetting() override;

    // Copies the six fields without notifying.
    void Assign(const IMIDICCSetting& source);

    bool IsEnabled() const override;
    Core::IEventProvider& GetEnabledChangedEvent() const override;
    void SetEnabled(bool enabled) override;
    int GetChannel() const override;
    void SetChannel(int channel) override;
    int GetNumber() const override;
    void SetNumber(int number) override;
    int GetCurve() const override;
    void SetCurve(int curve) override;
    float GetMin() const override;
    // A NaN counts as equal to anything and is ignored; so is an infinity, which no control's
    // range reaches and which would make every value the mapping sets infinite or NaN.
    void SetMin(float min) override;
    float GetMax() const override;
    void SetMax(float max) override;
    Core::IEventProvider& GetChangedEvent() const override;

    bool Serialize(Serialization::IWriteDataStream& stream) const override;
    // Missing keys keep their fields; a channel or number that the audio thread could not use
    // (outside its range) is refused like a missing key. A bound that is no finite number
    // refuses the whole mapping: every field stays as it was, nothing is notified.
    bool DeSerialize(const Serialization::IReadDataStream& stream) override;
    const char* GetTypeId() const override;

private:
    void NotifyChanged(bool enabledChanged);

    std::atomic<int> channel;
    std::atomic<int> number;
    std::atomic<bool> enabled;
    std::atomic<float> min;
    std::atomic<float> max;
    std::atomic<int> curve;
    mutable System::CMTEventProvider enabledChanged;
    mutable System::CMTEventProvider changed;
};

typedef Containers::IVector<IMIDICCSetting> IMIDICCSettings;
typedef Containers::IConstVector<IMIDICCSetting> IConstMIDICCSettings;
typedef CoreUtilities::TDynamicCollection<
    CMIDICCSetting, IMIDICCSetting, IMIDICCSettings,
    Core::TDynamicVector<CMIDICCSetting, Core::CStepGrowthStrategy, Core::TEqualOperatorCopier>>
    CMIDICCSettings;

typedef Containers::IConstVector<DataModel::Objects::IConstParamInfo> IConstMIDIParamInfos;

// The parameter value that controller value ccValue (0 to 127) sets through the setting:
// min + (max - min) x the curve's forward function of ccValue / 127.
float MIDICCValueToParamValue(const IMIDICCSetting& setting, int ccValue);
// The same within the range of the parameter the setting drives (its bounds in either order):
// the setting's bounds are held to that range first, as a stored mapping is when it is read, and
// the value to it again, so that neither an extreme mapping (whose max - min overflows) nor the
// rounding of the formula ever sets a value outside. A NaN bound gives a NaN, which sets nothing.
float MIDICCValueToParamValue(const IMIDICCSetting& setting, int ccValue,
                              const DataModel::Objects::IConstParamInfo& param);
// The controller value (0 to 127) that sends the parameter value through the setting: the
// curve's forward function of (value - min) / (max - min), as for input and not its inverse:
// controllers mapped to an output have always received the curve as the settings dialog draws
// it. A value outside the setting's range is clamped, a NaN sends 0.
int ParamValueToMIDICCValue(const IMIDICCSetting& setting, float value);

// Copies channel, enabled flag, controller number, response curve, maximum and minimum of the
// first entries the two lists have in common; the destination's other entries stay as they are.
void CopyMIDICCSettings(const IConstMIDICCSettings& source, IMIDICCSettings& destination);

// Holds the bounds of setting i to the range of description i (in either order) for the entries
// the two lists have in common: a bound outside the range takes the nearer end, so a mapping
// wider than its control spans the control and a reversed one stays reversed. Each setting
// notifies as its setters do.
void HoldMIDICCSettingsToParams(IMIDICCSettings& settings, const IConstMIDIParamInfos& params);

// Registers CMIDICCSetting under its class identifier (as class and as interface), so that
// stored settings can be rebuilt; registering again adds nothing.
void RegisterObjects(Runtime::CObjectsFactory& registry);

}  // namespace Plugin
}  // namespace Audio
}  // namespace Quarn
