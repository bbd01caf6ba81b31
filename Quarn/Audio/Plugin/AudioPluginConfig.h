#pragma once

#include "Quarn/Audio/Plugin/AudioPluginDataPath.h"
#include "Quarn/Audio/Plugin/AudioPluginDefaultSettings.h"

namespace Quarn {
namespace Audio {
namespace Plugin {

// What every instance of a bundle shares: the data paths and the global settings. The plug-in
// internals know it as CAudioPluginInternalsBase::IStaticSettings.
class IAudioPluginStaticSettings
{
public:
    typedef Containers::IConstVector<DataModel::Objects::IConstParamInfo> IConstParamInfos;

    // The first call sizes the global lists to the descriptions (the bypass first among the
    // inputs) and reads the global settings file; later calls change nothing.
    virtual void Initialize(const IConstParamInfos& inputs, const IConstParamInfos& outputs) = 0;
    virtual CAudioPluginDefaultSettings& GetDefaultSettings() = 0;
    virtual IAudioPluginDataPath& GetDataPaths() = 0;
    virtual ~IAudioPluginStaticSettings() {}
};

template <class TPaths>
class TAudioPluginConfig : public virtual IAudioPluginStaticSettings
{
public:
    TAudioPluginConfig() : initialized(false), paths(), defaultSettings(paths) {}
    ~TAudioPluginConfig() override {}
    TAudioPluginConfig(const TAudioPluginConfig&) = delete;
    TAudioPluginConfig& operator=(const TAudioPluginConfig&) = delete;

    void Initialize(const IConstParamInfos& inputs, const IConstParamInfos& outputs) override
    {
        if (initialized)
            return;
        defaultSettings.SetParamInfos(inputs, outputs);
        defaultSettings.Load();
        initialized = true;
    }
    CAudioPluginDefaultSettings& GetDefaultSettings() override { return defaultSettings; }
    IAudioPluginDataPath& GetDataPaths() override { return paths; }
    bool IsInitialized() const { return initialized; }

private:
    // Instances are built one at a time on the host's main thread.
    bool initialized;
    TPaths paths;
    CAudioPluginDefaultSettings defaultSettings;
};

// The one configuration of the module, built on first use and destroyed when it is unloaded.
IAudioPluginStaticSettings& GetPluginStaticSettings();

}  // namespace Plugin
}  // namespace Audio
}  // namespace Quarn
