/*
 * Keeps the global preferences that every instance of a bundle shares, and reads and writes them
 * as one XML settings file. SetParamInfos must run first: it copies the parameter descriptions and
 * sizes the input and output MIDI mapping lists and the automation list to them, and the default
 * assignments and range limits all come from those copies. Load starts from the defaults and lays
 * the file over them, with DeSerialize accepting older versions; Save writes everything back
 * through Serialize. Each list and the skin path sit behind their own lock, each setter notifies
 * its own event, and the refresh rates are atomics read without a lock.
 */
#include "Quarn/Audio/Plugin/AudioPluginDefaultSettings.h"

#include <cmath>
#include <memory>
#include <string>

#include "Platform/Carbon/Log.h"
#include "Platform/Files/RegularFile.h"
#include "Quarn/Audio/Plugin/AudioPluginDataPath.h"
#include "Quarn/Core/AutoLock.h"
#include "Quarn/Core/FilePath.h"
#include "Quarn/DataModel/TextCopy.h"
#include "Quarn/Serialization/VectorSerializer.h"
#include "Quarn/Serialization/XmlDataObject.h"

namespace Quarn {
namespace Audio {
namespace Plugin {

namespace {

// The rate in hertz, both current and default, until SetDefaultOutputRefreshRate or the file
// changes it.
const double kInitialRefreshRate = 50.0;
// MIDI has 16 channels and 128 controller numbers; the wrap below counts channels 1 to 16 and
// controllers 0 to 127.
const int kChannelCount = 16;
const int kControllerCount = 128;
// Element name of each entry inside a list object of the file.
const char* const kItem = "item";

char* NewTextCopy(const char* text)
{
    return DataModel::CopyText(text != nullptr ? text : "").release();
}

int Smaller(int a, int b)
{
    return a < b ? a : b;
}

// Gives entry i of the list the next channel and controller of a running assignment.
class CAssignment
{
public:
    CAssignment(int channel, int number) : channel(channel), number(number) {}
    // Each call fills one entry and then advances: the controller number counts up, and on
    // reaching 128 it restarts at 0 on the next channel, with channel 16 wrapping to 1. Example
    // from channel 1, CC 1: entry 126 gets CC 127, and entry 127 gets channel 2, CC 0.
    void Apply(IMIDICCSetting& setting, const DataModel::Objects::IConstParamInfo& info)
    {
        setting.SetChannel(channel);
        setting.SetNumber(number);
        setting.SetEnabled(false);
        setting.SetMin(info.GetMin());
        setting.SetMax(info.GetMax());
        if (++number == kControllerCount)
        {
            number = 0;
            if (++channel > kChannelCount)
                channel = 1;
        }
    }

private:
    int channel;
    int number;
};

// Writes the list under the given lock as the object of the file's list layout.
template <class C>
bool WriteList(Serialization::IWriteDataStream& stream, const char* name, const C& list, Core::ILock& lock)
{
    // The lock is held for the whole write, so no setter can change the list halfway through.
    Core::CAutoLock guard(lock);
    const Serialization::TVectorSerializer<typename C::VectorType> writer(&list.GetVector(), kItem);
    return stream.WriteObject(name, writer);
}

template <class C>
bool ReadList(const Serialization::IReadDataStream& stream, const char* name, C& list, Core::ILock& lock)
{
    // Likewise the lock is held while the deserializer fills the list.
    Core::CAutoLock guard(lock);
    Serialization::TVectorDeSerializer<typename C::VectorType> reader(&list.GetVector(), kItem);
    return stream.ReadObject(name, reader);
}

// A mapping list read as the list above, its bounds then held to its controls' ranges: the file
// is the user's to edit, and MIDI moves a control only within its own range.
template <class C, class P>
bool ReadCCList(const Serialization::IReadDataStream& stream, const char* name, C& list, const P& params,
                Core::ILock& lock)
{
    // The limits are applied whatever the read returned, so a list read only in part is still held
    // to the ranges; the lock is taken again for this second step.
    const bool result = ReadList(stream, name, list, lock);
    Core::CAutoLock guard(lock);
    HoldMIDICCSettingsToParams(list, params);
    return result;
}

// A rate the output synchronisation can count with.
bool IsUsableRefreshRate(double hz)
{
    // Rejects NaN, infinities, zero and negatives; 0.5 or 50 pass.
    return std::isfinite(hz) && hz > 0.0;
}

}  // namespace

const char* const CAudioPluginDefaultSettings::kClassId = "{5B0E4C6A-2F7D-4E21-9B3C-7A1D8E6F4C20}";

// paths is kept by reference and read here, so it must be built before this object and outlive it.
// dataFolder is the base the skin path is stored relative to.
CAudioPluginDefaultSettings::CAudioPluginDefaultSettings(IAudioPluginDataPath& paths)
    : paths(paths), outputRefreshRate(kInitialRefreshRate), defaultOutputRefreshRate(kInitialRefreshRate)
{
    skinFile = paths.GetFactoryDefaultSkinPath();
    std::unique_ptr<char[]> folder(GetPluginDataFolderPath());
    dataFolder = folder.get();
}

CAudioPluginDefaultSettings::~CAudioPluginDefaultSettings() {}

const char* CAudioPluginDefaultSettings::GetClassId() const
{
    return kClassId;
}

void CAudioPluginDefaultSettings::SetParamInfos(const IConstParamInfos& inputs, const IConstParamInfos& outputs)
{
    {
        // Each list is sized and reset under its own lock, and the Reset calls take the same lock
        // again, which the recursive locks allow. The automation list follows the outputs, with
        // one entry per output.
        Core::CAutoLock guard(inputLock);
        inputParamInfos.CopyFrom(inputs);
        inputCCSettings.SetSize(inputs.GetCount(), true);
        ResetInputCCSettings(inputCCSettings);
    }
    {
        Core::CAutoLock guard(outputLock);
        outputParamInfos.CopyFrom(outputs);
        outputCCSettings.SetSize(outputs.GetCount(), true);
        ResetOutputCCSettings(outputCCSettings);
    }
    {
        Core::CAutoLock guard(automationLock);
        automationSettings.SetSize(outputs.GetCount(), true);
        ResetAutomationSettings(automationSettings);
    }
}

void CAudioPluginDefaultSettings::ResetInputCCSettings(IMIDICCSettings& settings) const
{
    Core::CAutoLock guard(inputLock);
    // Only entries present in both the list and the descriptions are set, so neither is read past
    // its end. With 10 entries and 8 descriptions, entries 8 and 9 stay as they are.
    const int count = Smaller(settings.GetCount(), inputParamInfos.GetCount());
    // Up to 128 parameters each get a controller of their own on every channel.
    CAssignment assignment(count <= kControllerCount ? 0 : 1, 0);
    for (int i = 0; i < count; ++i)
        assignment.Apply(settings.Get(i), inputParamInfos.Get(i));
}

void CAudioPluginDefaultSettings::ResetOutputCCSettings(IMIDICCSettings& settings) const
{
    Core::CAutoLock guard(outputLock);
    const int count = Smaller(settings.GetCount(), outputParamInfos.GetCount());
    CAssignment assignment(1, 1);
    for (int i = 0; i < count; ++i)
        assignment.Apply(settings.Get(i), outputParamInfos.Get(i));
}

void CAudioPluginDefaultSettings::ResetAutomationSettings(IAutomationSettings& settings) const
{
    Core::CAutoLock guard(automationLock);
    // The count comes from the output descriptions, since the automation list has one entry per
    // output.
    const int count = Smaller(settings.GetCount(), outputParamInfos.GetCount());
    for (int i = 0; i < count; ++i)
        settings.Get(i).SetEnabled(false);
}

void CAudioPluginDefaultSettings::Load()
{
    const char* path = paths.GetGlobalSettingsPath();
    // Without a settings path nothing is reset or read, so the current values stay.
    if (path == nullptr || path[0] == '\0')
        return;
    {
        Core::CAutoLock guard(skinLock);
        skinFile = paths.GetFactoryDefaultSkinPath();
    }
    // Starting from the defaults means a second Load keeps nothing from the first, and whatever
    // the file lacks is the default.
    ResetInputCCSettings(inputCCSettings);
    ResetOutputCCSettings(outputCCSettings);
    ResetAutomationSettings(automationSettings);
    outputRefreshRate.store(GetDefaultOutputRefreshRate());

    Serialization::CXmlDataObject document("GlobalSettings", Serialization::XmlLayoutElements);
    const char* reason = nullptr;
    // A missing file is silent and the defaults simply stand; only other failures are logged.
    if (document.LoadFromFile(path, kGlobalSettingsFileLimit, &reason))
        DeSerialize(document);
    else if (reason != Platform::kFileMissing)
    {
        // Said once: the settings are loaded once per bundle, and every instance then works on
        // the defaults without asking again.
        Platform::Log(("The global settings file " + std::string(path) + " cannot be read (" +
                       (reason != nullptr ? reason : Platform::kFileUnreadable) + "); the defaults are used.")
                          .c_str());
    }
}

void CAudioPluginDefaultSettings::Save()
{
    const char* path = paths.GetGlobalSettingsPath();
    if (path == nullptr || path[0] == '\0')
        return;
    Serialization::CXmlDataObject document("GlobalSettings", Serialization::XmlLayoutElements);
    Serialize(document);
    // Only a regular file (or one a link leads to) is replaced; anything else stays as it is.
    std::string error;
    if (!document.SaveToFile(path, &error))
        Platform::Log(("The global settings were not saved: " + error).c_str());
}

bool CAudioPluginDefaultSettings::Serialize(Serialization::IWriteDataStream& stream) const
{
    // Each write sits left of &&, so it runs even after an earlier one failed; the result is false
    // if any of them failed.
    bool result = stream.WriteInt("version", kVersion);
    {
        Core::CAutoLock guard(skinLock);
        Core::CFilePath skin(skinFile.GetCString());
        // The skin is written relative to the data folder, and DeSerialize makes it absolute
        // against that folder again.
        skin.MakeRelative(dataFolder.GetCString());
        result = stream.WriteString("skinFile", skin.GetCString()) && result;
    }
    result = WriteList(stream, "inputCCSettings", inputCCSettings, inputLock) && result;
    result = WriteList(stream, "outputCCSettings", outputCCSettings, outputLock) && result;
    result = WriteList(stream, "outputAutomationSettings", automationSettings, automationLock) && result;
    result = stream.WriteDouble("outputRefreshRate", GetOutputRefreshRate()) && result;
    return result;
}

bool CAudioPluginDefaultSettings::DeSerialize(const Serialization::IReadDataStream& stream)
{
    bool result = true;
    int version = 0;
    // A file without a version is taken as version 0, so every later section is read by the oldest
    // rules.
    if (!stream.ReadInt("version", version))
    {
        version = 0;
        result = false;
    }

    char* text = nullptr;
    if (stream.ReadString("skinFile", text))
    {
        // The text is freed with delete[] on leaving this block, whatever follows.
        std::unique_ptr<char[]> owned(text);
        Core::CFilePath skin(text);
        skin.MakeAbsolute(dataFolder.GetCString());
        Core::CAutoLock guard(skinLock);
        skinFile = skin.GetCString();
    }
    else
    {
        result = false;
    }

    result = ReadCCList(stream, "inputCCSettings", inputCCSettings, inputParamInfos, inputLock) && result;
    result = ReadCCList(stream, "outputCCSettings", outputCCSettings, outputParamInfos, outputLock) && result;
    // Version 1 and below have no automation list, so it gets the defaults; version 2 and below
    // have no refresh rate, so it takes the default. Example: a version 2 file has its automation
    // list read but its rate reset.
    if (version <= 1)
        ResetAutomationSettings(automationSettings);
    else
        result = ReadList(stream, "outputAutomationSettings", automationSettings, automationLock) && result;

    if (version <= 2)
    {
        outputRefreshRate.store(GetDefaultOutputRefreshRate());
    }
    else
    {
        double hz = 0.0;
        // A rate the synchronisation cannot count with would stop or flood the publication.
        if (stream.ReadDouble("outputRefreshRate", hz) && IsUsableRefreshRate(hz))
            outputRefreshRate.store(hz);
        else
            result = false;
    }
    return result;
}

void CAudioPluginDefaultSettings::SetSkinFile(const char* path)
{
    Core::CAutoLock guard(skinLock);
    skinFile = path;
}

void CAudioPluginDefaultSettings::GetSkinFile(char*& path) const
{
    Core::CAutoLock guard(skinLock);
    // The caller gets its own copy, made under the lock, so a later SetSkinFile cannot change the
    // text it holds.
    path = NewTextCopy(skinFile.GetCString());
}

void CAudioPluginDefaultSettings::GetFactoryDefaultSkin(char*& path) const
{
    // No lock is taken: the paths never change after construction.
    path = NewTextCopy(paths.GetFactoryDefaultSkinPath());
}

void CAudioPluginDefaultSettings::SetInputCCSettings(const IConstMIDICCSettings& settings)
{
    Core::CAutoLock guard(inputLock);
    // The event fires with the lock still held, so listeners see this copy before another thread
    // can change the list.
    CopyMIDICCSettings(settings, inputCCSettings);
    inputCCSettingsChanged.Notify();
}

void CAudioPluginDefaultSettings::SetOutputCCSettings(const IConstMIDICCSettings& settings)
{
    Core::CAutoLock guard(outputLock);
    CopyMIDICCSettings(settings, outputCCSettings);
    outputCCSettingsChanged.Notify();
}

void CAudioPluginDefaultSettings::SetAutomationSettings(const IConstAutomationSettings& settings)
{
    Core::CAutoLock guard(automationLock);
    CopyAutomationSettings(settings, automationSettings);
    automationSettingsChanged.Notify();
}

void CAudioPluginDefaultSettings::GetInputCCSettings(IMIDICCSettings& settings) const
{
    Core::CAutoLock guard(inputLock);
    CopyMIDICCSettings(inputCCSettings, settings);
}

void CAudioPluginDefaultSettings::GetOutputCCSettings(IMIDICCSettings& settings) const
{
    Core::CAutoLock guard(outputLock);
    CopyMIDICCSettings(outputCCSettings, settings);
}

void CAudioPluginDefaultSettings::GetAutomationSettings(IAutomationSettings& settings) const
{
    Core::CAutoLock guard(automationLock);
    CopyAutomationSettings(automationSettings, settings);
}

void CAudioPluginDefaultSettings::SetOutputRefreshRate(double hz)
{
    const double old = GetOutputRefreshRate();
    // Returns when the two are equal or either is NaN, since every comparison with NaN is false.
    // Going from 50 to 50, or to NaN, notifies nothing; going from 50 to 60 stores the new rate
    // and notifies.
    if (!(hz < old || old < hz))
        return;
    outputRefreshRate.store(hz);
    outputRefreshRateChanged.Notify();
}

double CAudioPluginDefaultSettings::GetOutputRefreshRate() const
{
    return outputRefreshRate.load();
}

void CAudioPluginDefaultSettings::SetDefaultOutputRefreshRate(double hz)
{
    // Read by Load, and by DeSerialize for files older than version 3; nothing is notified.
    defaultOutputRefreshRate.store(hz);
}

double CAudioPluginDefaultSettings::GetDefaultOutputRefreshRate() const
{
    return defaultOutputRefreshRate.load();
}

Core::IEventProvider& CAudioPluginDefaultSettings::GetInputCCSettingsChangedEvent()
{
    return inputCCSettingsChanged;
}

Core::IEventProvider& CAudioPluginDefaultSettings::GetOutputCCSettingsChangedEvent()
{
    return outputCCSettingsChanged;
}

Core::IEventProvider& CAudioPluginDefaultSettings::GetAutomationSettingsChangedEvent()
{
    return automationSettingsChanged;
}

Core::IEventProvider& CAudioPluginDefaultSettings::GetOtherChangedEvent()
{
    return otherChanged;
}

Core::IEventProvider& CAudioPluginDefaultSettings::GetOutputRefreshRateChangedEvent()
{
    return outputRefreshRateChanged;
}

}  // namespace Plugin
}  // namespace Audio
}  // namespace Quarn
