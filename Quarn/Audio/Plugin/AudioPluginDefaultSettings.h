#pragma once

#include <atomic>

#include "Quarn/Audio/Plugin/AutomationSetting.h"
#include "Quarn/Audio/Plugin/MIDICCSetting.h"
#include "Quarn/Core/CharString.h"
#include "Quarn/CoreUtilities/DynamicCollection.h"
#include "Quarn/DataModel/ParamInfo.h"
#include "Quarn/Serialization/Serializable.h"
#include "Quarn/System/CriticalSection.h"
#include "Quarn/System/MTEventProvider.h"

namespace Quarn {
namespace Audio {
namespace Plugin {

class IAudioPluginDataPath;

// The user's global preferences shared by every instance of the bundle: the skin, the MIDI CC
// mappings, the automation outputs and the output refresh rate. Texts handed out are new[]
// copies that the caller frees with delete[].
class IAudioPluginDefaultSettings
{
public:
    virtual void Load() = 0;
    virtual void Save() = 0;
    virtual void SetSkinFile(const char* path) = 0;
    // Copy the first min(n, m) entries into the global lists, then notify.
    virtual void SetInputCCSettings(const IConstMIDICCSettings& settings) = 0;
    virtual void SetOutputCCSettings(const IConstMIDICCSettings& settings) = 0;
    virtual void SetAutomationSettings(const IConstAutomationSettings& settings) = 0;
    virtual void SetOutputRefreshRate(double hz) = 0;
    virtual void GetSkinFile(char*& path) const = 0;
    // Copy the first min(n, m) global entries into the caller's list.
    virtual void GetInputCCSettings(IMIDICCSettings& settings) const = 0;
    virtual void GetOutputCCSettings(IMIDICCSettings& settings) const = 0;
    virtual void GetAutomationSettings(IAutomationSettings& settings) const = 0;
    virtual double GetOutputRefreshRate() const = 0;
    virtual void GetFactoryDefaultSkin(char*& path) const = 0;
    // Fill the caller's list with the default assignment.
    virtual void ResetInputCCSettings(IMIDICCSettings& settings) const = 0;
    virtual void ResetOutputCCSettings(IMIDICCSettings& settings) const = 0;
    virtual void ResetAutomationSettings(IAutomationSettings& settings) const = 0;
    virtual double GetDefaultOutputRefreshRate() const = 0;
    virtual Core::IEventProvider& GetInputCCSettingsChangedEvent() = 0;
    virtual Core::IEventProvider& GetOutputCCSettingsChangedEvent() = 0;
    virtual Core::IEventProvider& GetAutomationSettingsChangedEvent() = 0;
    virtual Core::IEventProvider& GetOtherChangedEvent() = 0;
    virtual Core::IEventProvider& GetOutputRefreshRateChangedEvent() = 0;
    virtual ~IAudioPluginDefaultSettings() {}
};

// Kept in global.pref of the per-user folder. Each list has its own recursive lock, held by
// every operation on it (events included, so listeners may read the lists again); the skin
// path has one too. The file is only written by Save, as a whole new file that replaces the
// old one once it is complete.
class CAudioPluginDefaultSettings : public virtual Serialization::ISerializable,
                                    public virtual IAudioPluginDefaultSettings
{
public:
    typedef Containers::IConstVector<DataModel::Objects::IConstParamInfo> IConstParamInfos;

    static const char* const kClassId;
    static constexpr int kVersion = 3;

    explicit CAudioPluginDefaultSettings(IAudioPluginDataPath& paths);
    ~CAudioPluginDefaultSettings() override;
    CAudioPluginDefaultSettings(const CAudioPluginDefaultSettings&) = delete;
    CAudioPluginDefaultSettings& operator=(const CAudioPluginDefaultSettings&) = delete;

    bool Serialize(Serialization::IWriteDataStream& stream) const override;
    bool DeSerialize(const Serialization::IReadDataStream& stream) override;
    const char* GetClassId() const;

    // Missing, unreadable or damaged files leave the defaults (and what was read before the
    // damage); nothing is notified. Only a regular file of at most kGlobalSettingsFileLimit
    // bytes is read; any other file is logged once (Platform/Carbon/Log.h).
    void Load() override;
    // Failures are logged; the old file stays as it was, and a name that leads to anything but
    // a regular file (a folder, a FIFO, a device) is never written over.
    void Save() override;
    void SetSkinFile(const char* path) override;
    void SetInputCCSettings(const IConstMIDICCSettings& settings) override;
    void SetOutputCCSettings(const IConstMIDICCSettings& settings) override;
    void SetAutomationSettings(const IConstAutomationSettings& settings) override;
    // Notifies only when the rate changes; a NaN is never a change.
    void SetOutputRefreshRate(double hz) override;
    void GetSkinFile(char*& path) const override;
    void GetInputCCSettings(IMIDICCSettings& settings) const override;
    void GetOutputCCSettings(IMIDICCSettings& settings) const override;
    void GetAutomationSettings(IAutomationSettings& settings) const override;
    double GetOutputRefreshRate() const override;
    void GetFactoryDefaultSkin(char*& path) const override;
    // Input i: channel 0 and CC i while there are at most 128 entries, else spread over the
    // channels from channel 1, CC 0; disabled; the parameter's range.
    void ResetInputCCSettings(IMIDICCSettings& settings) const override;
    // Output i: from channel 1, CC 1, spread over the channels; disabled; the output's range.
    void ResetOutputCCSettings(IMIDICCSettings& settings) const override;
    // Disabled.
    void ResetAutomationSettings(IAutomationSettings& settings) const override;
    // Stored without notifying.
    void SetDefaultOutputRefreshRate(double hz);
    double GetDefaultOutputRefreshRate() const override;
    Core::IEventProvider& GetInputCCSettingsChangedEvent() override;
    Core::IEventProvider& GetOutputCCSettingsChangedEvent() override;
    Core::IEventProvider& GetAutomationSettingsChangedEvent() override;
    Core::IEventProvider& GetOtherChangedEvent() override;
    Core::IEventProvider& GetOutputRefreshRateChangedEvent() override;

    // Copies the descriptions and sizes the three lists to them, filled with the defaults.
    void SetParamInfos(const IConstParamInfos& inputs, const IConstParamInfos& outputs);

private:
    typedef CoreUtilities::TDynamicCollection<DataModel::Objects::CParamInfo, DataModel::Objects::IConstParamInfo>
        CParamInfos;

    CMIDICCSettings inputCCSettings;
    CMIDICCSettings outputCCSettings;
    CAutomationSettings automationSettings;
    Core::CCharString skinFile;
    IAudioPluginDataPath& paths;
    System::CMTEventProvider inputCCSettingsChanged;
    System::CMTEventProvider outputCCSettingsChanged;
    System::CMTEventProvider automationSettingsChanged;
    System::CMTEventProvider otherChanged;
    System::CMTEventProvider outputRefreshRateChanged;
    CParamInfos inputParamInfos;
    CParamInfos outputParamInfos;
    mutable System::CCriticalSection inputLock;
    mutable System::CCriticalSection outputLock;
    mutable System::CCriticalSection automationLock;
    mutable System::CCriticalSection skinLock;
    Core::CCharString dataFolder;
    // Read by instances on other threads; no lock.
    std::atomic<double> outputRefreshRate;
    std::atomic<double> defaultOutputRefreshRate;
};

}  // namespace Plugin
}  // namespace Audio
}  // namespace Quarn
