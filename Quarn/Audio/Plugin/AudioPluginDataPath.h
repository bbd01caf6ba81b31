#pragma once

#include <cstddef>

#include "Quarn/Core/CharString.h"

namespace Quarn {
namespace Audio {
namespace DSP {
class IProcessInfo;
}
namespace Plugin {

// Where a plug-in's data files are. Every getter returns a stored text ("" when empty, never
// null), valid while the object lives; the paths never change after construction.
class IAudioPluginDataPath
{
public:
    virtual const char* GetModelPath() const = 0;
    virtual const char* GetSharedModelPath() const = 0;
    virtual const char* GetManualPath() const = 0;
    virtual const char* GetGlobalSettingsPath() const = 0;
    virtual const char* GetFactoryDefaultSkinPath() const = 0;
    virtual const char* GetFactoryPresetsPath() const = 0;
    virtual const char* GetLegalFolderPath() const = 0;
    virtual ~IAudioPluginDataPath() {}
};

// The most bytes read from each kind of file the plug-in reads whole, far above any real one, so
// that a file that is not what its name says costs no more than this: the stereo equalizer's
// global.pref with every list filled is 12 KB, its factory presets file 8 KB, a saved preset
// with its own MIDI and automation lists about 20 KB.
const size_t kGlobalSettingsFileLimit = 4 * 1024 * 1024;
const size_t kFactoryPresetsFileLimit = 16 * 1024 * 1024;
const size_t kPresetFileLimit = 4 * 1024 * 1024;

// The seven paths built from a data folder and a per-user folder.
class CAudioPluginFilePathsBase : public virtual IAudioPluginDataPath
{
public:
    CAudioPluginFilePathsBase(const char* dataFolder, const char* userFolder);
    ~CAudioPluginFilePathsBase() override;

    const char* GetModelPath() const override;
    const char* GetSharedModelPath() const override;
    const char* GetManualPath() const override;
    const char* GetGlobalSettingsPath() const override;
    const char* GetFactoryDefaultSkinPath() const override;
    const char* GetFactoryPresetsPath() const override;
    const char* GetLegalFolderPath() const override;

private:
    Core::CCharString modelPath;
    Core::CCharString sharedModelPath;
    Core::CCharString manualPath;
    Core::CCharString globalSettingsPath;
    Core::CCharString factoryDefaultSkinPath;
    Core::CCharString factoryPresetsPath;
    Core::CCharString legalFolderPath;
};

// The paths of the module that holds this code: its data folder beside it and the per-user
// folder of its maker (created when missing).
class CAudioPluginDllFilePaths : public CAudioPluginFilePathsBase
{
public:
    static const char* const kMakerFolder;  // "Druvan Audio"

    CAudioPluginDllFilePaths();
    ~CAudioPluginDllFilePaths() override;
};

// Each returns a new[] text that the caller frees with delete[].
// The data folder of the module that holds this code.
char* GetPluginDataFolderPath();
// The data folder of a module file: its folder, then its name without the last extension
// followed by " data".
char* GetPluginDataFolderPath(const char* modulePath);
// The user's preferences folder, then makerFolder, then the module's name without extension;
// every level is created when missing.
char* GetPluginUserFolderPath(const char* makerFolder);
// base (null counts as empty), then first, then second; each level is created (owner only)
// when missing, and a failure does not stop the next level.
char* MakeFolderPath(const char* base, const char* first, const char* second);

// The channel counts to tell the host: a side without channels takes the other side's count,
// and a process without any is stereo.
void GetProcessChannelCounts(const DSP::IProcessInfo& info, unsigned& inputs, unsigned& outputs);

}  // namespace Plugin
}  // namespace Audio
}  // namespace Quarn
