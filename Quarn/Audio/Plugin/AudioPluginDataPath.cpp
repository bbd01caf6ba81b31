/*
 * Builds the file locations a plug-in module uses, and creates its per-user folder on the way. The
 * data folder sits beside the module file and is named after it. The user folder lies under the
 * user's preferences folder, then a maker folder, then the module's name, and each level is
 * created when missing. CAudioPluginFilePathsBase joins those two roots with fixed names once, in
 * its constructor, and its getters only hand out the stored texts. GetProcessChannelCounts stands
 * apart from the paths and picks the channel counts to report from a process description.
 */
#include "Quarn/Audio/Plugin/AudioPluginDataPath.h"

#include <memory>
#include <string>

#include "Platform/Folders/PreferencesFolder.h"
#include "Quarn/Audio/DSP/ProcessInfo.h"
#include "Quarn/Core/FilePath.h"
#include "Quarn/DataModel/TextCopy.h"
#include "Quarn/System/ModuleInfo.h"

namespace Quarn {
namespace Audio {
namespace Plugin {

namespace {

// Owns a new[] text returned by the functions below and frees it with delete[] when it leaves
// scope.
typedef std::unique_ptr<char[]> COwnedText;

// folder + each component, joined as paths are.
void SetPath(Core::CCharString& out, const char* folder, const char* first, const char* second = nullptr)
{
    Core::CFilePath path(folder);
    path.AppendComponent(first);
    if (second != nullptr)
        path.AppendComponent(second);
    out = path.GetCString();
}

std::string GetCurrentModulePath()
{
    // Looks the module up by the address of this very function, so the result is the file holding
    // this code rather than the host program; an unknown path becomes "".
    const System::CModuleInfo module =
        System::CModuleInfo::GetCurrentModule(reinterpret_cast<const void*>(&GetCurrentModulePath));
    const char* path = module.GetPath();
    return path != nullptr ? path : "";
}

char* CopyText(const char* text)
{
    return DataModel::CopyText(text != nullptr ? text : "").release();
}

}  // namespace

CAudioPluginFilePathsBase::CAudioPluginFilePathsBase(const char* dataFolder, const char* userFolder)
{
    // Example: for data folder D and user folder U, the model is D, Model, model.model and the
    // settings file is U, global.pref; only the settings file lives in the user folder.
    SetPath(modelPath, dataFolder, "Model", "model.model");
    SetPath(sharedModelPath, dataFolder, "Model", "shared.model");
    SetPath(manualPath, dataFolder, "manual.pdf");
    SetPath(globalSettingsPath, userFolder, "global.pref");
    SetPath(factoryDefaultSkinPath, dataFolder, "Skins", "default.xml");
    SetPath(factoryPresetsPath, dataFolder, "Presets", "factory.presets");
    SetPath(legalFolderPath, dataFolder, "Legal");
}

CAudioPluginFilePathsBase::~CAudioPluginFilePathsBase() {}

const char* CAudioPluginFilePathsBase::GetModelPath() const
{
    return modelPath.GetCString();
}

const char* CAudioPluginFilePathsBase::GetSharedModelPath() const
{
    return sharedModelPath.GetCString();
}

const char* CAudioPluginFilePathsBase::GetManualPath() const
{
    return manualPath.GetCString();
}

const char* CAudioPluginFilePathsBase::GetGlobalSettingsPath() const
{
    return globalSettingsPath.GetCString();
}

const char* CAudioPluginFilePathsBase::GetFactoryDefaultSkinPath() const
{
    return factoryDefaultSkinPath.GetCString();
}

const char* CAudioPluginFilePathsBase::GetFactoryPresetsPath() const
{
    return factoryPresetsPath.GetCString();
}

const char* CAudioPluginFilePathsBase::GetLegalFolderPath() const
{
    return legalFolderPath.GetCString();
}

const char* const CAudioPluginDllFilePaths::kMakerFolder = "Druvan Audio";

// The two temporary texts live until the base constructor has returned, and are freed with
// delete[] after that.
CAudioPluginDllFilePaths::CAudioPluginDllFilePaths()
    : CAudioPluginFilePathsBase(COwnedText(GetPluginDataFolderPath()).get(),
                                COwnedText(GetPluginUserFolderPath(kMakerFolder)).get())
{}

CAudioPluginDllFilePaths::~CAudioPluginDllFilePaths() {}

char* GetPluginDataFolderPath()
{
    return GetPluginDataFolderPath(GetCurrentModulePath().c_str());
}

char* GetPluginDataFolderPath(const char* modulePath)
{
    const Core::CFilePath module(modulePath);
    // Example: module path P/Eq.vst gives folder P and name Eq, so the result is P then "Eq data";
    // a null name leaves just " data".
    COwnedText name(module.GetFileNameWithoutExtension());
    COwnedText folder(module.GetFolder());
    std::string dataName = name ? name.get() : "";
    dataName += " data";
    Core::CFilePath result(folder.get());
    result.AppendComponent(dataName.c_str());
    return CopyText(result.GetCString());
}

char* GetPluginUserFolderPath(const char* makerFolder)
{
    char* preferences = nullptr;
    System::GetUserPreferencesFolder(preferences);
    // Frees the preferences text only after MakeFolderPath, which still reads it through the raw
    // pointer; a null folder reaches it as an empty base.
    COwnedText ownedPreferences(preferences);
    const Core::CFilePath module(GetCurrentModulePath().c_str());
    COwnedText name(module.GetFileNameWithoutExtension());
    return MakeFolderPath(preferences, makerFolder, name.get());
}

char* MakeFolderPath(const char* base, const char* first, const char* second)
{
    Core::CFilePath path(base);
    // An empty base is the current folder, which exists.
    if (!path.IsEmpty())
        Core::CFilePath::CreateFolder(path.GetCString());
    path.AppendComponent(first != nullptr ? first : "");
    // Levels are made one at a time from the outside in, since a folder can only be created inside
    // one that already exists.
    Core::CFilePath::CreateFolder(path.GetCString());
    path.AppendComponent(second != nullptr ? second : "");
    Core::CFilePath::CreateFolder(path.GetCString());
    return CopyText(path.GetCString());
}

void GetProcessChannelCounts(const DSP::IProcessInfo& info, unsigned& inputs, unsigned& outputs)
{
    const int inputCount = info.GetInputInfos().GetCount();
    const int outputCount = info.GetOutputInfos().GetCount();
    // Negative counts count as zero. Example: inputs 0 and outputs 2 give 2 and 2; inputs 1 and
    // outputs 0 give 1 and 1; both 0 give 2 and 2.
    inputs = inputCount > 0 ? unsigned(inputCount) : 0u;
    outputs = outputCount > 0 ? unsigned(outputCount) : 0u;
    if (inputs == 0)
        inputs = outputs;
    if (outputs == 0)
        outputs = inputs;
    if (inputs == 0 && outputs == 0)
    {
        inputs = 2;
        outputs = 2;
    }
}

}  // namespace Plugin
}  // namespace Audio
}  // namespace Quarn
