#include "Quarn/Audio/PluginGUI/AudioPluginSkinGUI.h"

#include <cstring>
#include <functional>
#include <strings.h>

#include "Quarn/Audio/Plugin/AudioPluginDataPath.h"
#include "Quarn/Audio/Plugin/AudioPluginDefaultSettings.h"
#include "Quarn/Audio/Plugin/AudioPluginModel.h"
#include "Quarn/Audio/Plugin/ModelToGUIExposure.h"
#include "Quarn/Audio/Plugin/PluginObjectsExposure.h"
#include "Quarn/Audio/Plugin/PluginSkinModel.h"
#include "Quarn/Audio/Plugin/Preset.h"
#include "Quarn/Core/AutoLock.h"
#include "Quarn/Core/FilePath.h"
#include "Quarn/DataModel/ProductInfo.h"
#include "Quarn/GUI/OSX/FileDialog.h"
#include "Quarn/GUI/OSX/Menu.h"
#include "Quarn/GUI/OSX/OSXGUIUtils.h"
#include "Quarn/GUI/OSX/OSXNative.h"
#include "Quarn/GUI/OSX/OSXSystemUtils.h"
#include "Quarn/Runtime/DynamicObject.h"
#include "Quarn/Serialization/HistoryManager.h"
#include "Quarn/Serialization/XmlDataObject.h"
#include "Quarn/SkinEngine/SkinObjects.h"

namespace Quarn {
namespace Audio {
namespace Plugin {

namespace {

const char* const kSkinLoadError = "Could not load skin. Please choose a valid skin file.";

// Runs an editor member on the GUI thread, unless the editor went first.
class CPostedRun : public Core::ICommand
{
public:
    CPostedRun(std::weak_ptr<int> life, CAudioPluginSkinGUI* editor, CEditorAction::Member member)
        : life(std::move(life)), editor(editor), member(member)
    {}
    void Execute() override
    {
        if (!life.expired())
            std::invoke(member, editor);
    }

private:
    std::weak_ptr<int> life;
    CAudioPluginSkinGUI* editor;
    CEditorAction::Member member;
};

// Runs one factory preset of the menu.
class CFactoryPresetRun : public Core::ICommand
{
public:
    CFactoryPresetRun(CAudioPluginSkinGUI* editor, int index) : editor(editor), index(index) {}
    void Execute() override { editor->LoadFactoryPreset(index); }

private:
    CAudioPluginSkinGUI* editor;
    int index;
};

std::string TakeText(char* text)
{
    std::string result = text != nullptr ? text : "";
    delete[] text;
    return result;
}

}  // namespace

const char* const CAudioPluginSkinGUI::kWebsiteAddress = "https://www.quarn-audio.example/?plugin";
const char* const CAudioPluginSkinGUI::kSkinsPageAddress = "https://www.quarn-audio.example/Skins/?plugin";

CEditorAction::CEditorAction(CAudioPluginSkinGUI* editor, Member member, bool posted, const char* name)
    : CAction(new CRun(*this), true), editor(editor), member(member), posted(posted)
{
    GetInfo().SetName(name);
}

void CEditorAction::CRun::Execute()
{
    if (action.posted)
        action.editor->Post(action.member);
    else
        std::invoke(action.member, action.editor);
}

CAudioPluginSkinGUI::CAudioPluginSkinGUI(const char* dataFolder)
    : useGlobalSkin(true),
      dataFolder(dataFolder != nullptr ? dataFolder : ""),
      skinSizeListener(this, &CAudioPluginSkinGUI::OnSkinWindowSizeChanged),
      openMenuAction(this, &CAudioPluginSkinGUI::OpenMenu, true, ""),
      loadPresetAction(this, &CAudioPluginSkinGUI::LoadPresetFile, true, "Load Preset..."),
      savePresetAction(this, &CAudioPluginSkinGUI::SavePresetFile, false, "Save Preset..."),
      displayAboutAction(this, &CAudioPluginSkinGUI::DisplayAbout, false, "About"),
      openManualAction(this, &CAudioPluginSkinGUI::OpenManual, false, "User Manual"),
      openWebsiteAction(this, &CAudioPluginSkinGUI::OpenWebsite, false, "Check for Updates"),
      openLegalAction(this, &CAudioPluginSkinGUI::OpenLegalInformation, false, "Legal Information"),
      undoStateListener(this, &CAudioPluginSkinGUI::OnUndoStateChanged),
      midiInputEdited(this, &CAudioPluginSkinGUI::OnPresetMIDIInputEdited),
      midiOutputEdited(this, &CAudioPluginSkinGUI::OnPresetMIDIOutputEdited),
      life(std::make_shared<int>(0))
{
    skinWindow.SetMenuCommand(&openMenuAction);
}

CAudioPluginSkinGUI::~CAudioPluginSkinGUI()
{
    life.reset();
    skinWindow.GetSizeChangedEvent().RemoveListener(&skinSizeListener);
    if (container.IsCreated())
        container.Destroy();
    SetConnections(nullptr);
}

std::string CAudioPluginSkinGUI::DataFolderOf(const IAudioPluginDataPath& paths)
{
    // The factory default skin is <data folder>/Skins/default.xml.
    std::string folder = paths.GetFactoryDefaultSkinPath();
    for (int level = 0; level < 2; ++level)
    {
        const size_t slash = folder.find_last_of('/');
        folder = slash == std::string::npos ? std::string() : folder.substr(0, slash);
    }
    return folder;
}

void CAudioPluginSkinGUI::Post(CEditorAction::Member member)
{
    GetInvoker()->Post(new CPostedRun(life, this, member), true);
}

void CAudioPluginSkinGUI::SetConnections(const IPluginGUIConnections* given)
{
    Core::CAutoLock guard(lock);
    if (skinWindow.IsCreated())
        skinWindow.Destroy();
    if (container.IsCreated())
        container.Destroy();
    if (connections.history != nullptr)
    {
        connections.history->GetUndoStateEvent().RemoveListener(&undoStateListener);
        connections.history->GetRedoStateEvent().RemoveListener(&undoStateListener);
    }
    redoAction.reset();
    undoAction.reset();
    if (given != nullptr)
    {
        connections.productInfo = given->GetProductInfo();
        connections.processInfo = given->GetProcessInfo();
        connections.inputParams = given->GetInputParams();
        connections.outputParams = given->GetOutputParams();
        connections.strings = given->GetOutputStrings();
        connections.curves = given->GetOutputCurves();
        connections.surfaces = given->GetOutputSurfaces();
        connections.model = given->GetModel();
        connections.state = given->GetPluginState();
        connections.history = given->GetHistoryManager();
        connections.midiController = given->GetMIDIController();
        connections.defaultSettings = given->GetDefaultSettings();
        connections.midiInputDefault = given->GetMIDIInputDefault();
        connections.midiOutputDefault = given->GetMIDIOutputDefault();
        connections.automationOutputDefault = given->GetAutomationOutputDefault();
        connections.presets = given->GetPresets();
        connections.dataPaths = given->GetDataPaths();
    }
    else
    {
        connections = CGUIConnections();
    }
    skinWindow.SetHistoryManager(connections.history);
    if (connections.history != nullptr)
    {
        undoAction.reset(new CEditorAction(this, &CAudioPluginSkinGUI::Undo, true, "Undo"));
        redoAction.reset(new CEditorAction(this, &CAudioPluginSkinGUI::Redo, true, "Redo"));
        connections.history->GetUndoStateEvent().AddListener(&undoStateListener);
        connections.history->GetRedoStateEvent().AddListener(&undoStateListener);
        OnUndoStateChanged();
    }
    if (connections.defaultSettings != nullptr)
        skinPath = GlobalSkinFile().c_str();
}

void CAudioPluginSkinGUI::OnUndoStateChanged()
{
    if (connections.history == nullptr)
        return;
    if (undoAction)
        undoAction->SetEnabled(connections.history->CanUndo());
    if (redoAction)
        redoAction->SetEnabled(connections.history->CanRedo());
}

void CAudioPluginSkinGUI::OnPresetMIDIInputEdited()
{
    if (connections.midiInputDefault != nullptr)
        connections.midiInputDefault->SetValue(false);
}

void CAudioPluginSkinGUI::OnPresetMIDIOutputEdited()
{
    if (connections.midiOutputDefault != nullptr)
        connections.midiOutputDefault->SetValue(false);
}

void CAudioPluginSkinGUI::Undo()
{
    if (connections.history != nullptr && connections.history->CanUndo())
        connections.history->Undo();
}

void CAudioPluginSkinGUI::Redo()
{
    if (connections.history != nullptr && connections.history->CanRedo())
        connections.history->Redo();
}

void CAudioPluginSkinGUI::StoreUndoStep()
{
    if (connections.history != nullptr)
        connections.history->Store();
}

bool CAudioPluginSkinGUI::Attach(void* parentView)
{
    Core::CAutoLock guard(lock);
    if (parentView == nullptr)
        return false;
    if (container.IsCreated() && skinWindow.IsCreated())
    {
        GUI::OSXNative::Reparent(container.GetNativeHandle(), parentView);
        container.SetSize(skinWindow.GetSize());
        skinWindow.ReapplyOpacity();
        return true;
    }
    container.SetPosition(Core::C2DPoint(0, 0));
    container.SetVisible(false);
    if (!container.CreateInNativeView(parentView))
        return false;
    skinWindow.GetSizeChangedEvent().AddListener(&skinSizeListener);
    LoadSkinWithFallbacks();
    container.SetSize(skinWindow.GetSize());
    container.BringToFront();
    if (connections.history != nullptr)
        connections.history->Update();
    return true;
}

void CAudioPluginSkinGUI::Detach()
{
    Core::CAutoLock guard(lock);
    skinWindow.GetSizeChangedEvent().RemoveListener(&skinSizeListener);
    if (container.IsCreated())
        container.Destroy();
}

void CAudioPluginSkinGUI::SetVisible(bool visible)
{
    if (skinWindow.IsShown() != visible)
        container.SetVisible(visible);
}

void CAudioPluginSkinGUI::SetBounds(const Core::C2DRectangle& bounds)
{
    container.SetPosition(bounds.position);
    container.SetSize(bounds.size);
    skinWindow.SetSize(bounds.size);
}

Core::C2DSize CAudioPluginSkinGUI::GetSize()
{
    return skinWindow.GetSize();
}

void CAudioPluginSkinGUI::OnSkinWindowSizeChanged()
{
    if (!skinWindow.IsCreated())
        return;
    container.SetSize(skinWindow.GetSize());
    Post(&CAudioPluginSkinGUI::FireSizeChanged);
}

bool CAudioPluginSkinGUI::Serialize(Serialization::IWriteDataStream& stream) const
{
    Core::CAutoLock guard(lock);
    WriteState(stream);
    return true;
}

bool CAudioPluginSkinGUI::DeSerialize(const Serialization::IReadDataStream& stream)
{
    Core::CAutoLock guard(lock);
    ReadState(stream);
    return true;
}

void CAudioPluginSkinGUI::WriteState(Serialization::IWriteDataStream& stream) const
{
    stream.WriteBool("useDefault", useGlobalSkin);
    if (!useGlobalSkin)
    {
        Core::CFilePath path(skinPath.GetCString());
        path.MakeRelative(dataFolder.GetCString());
        stream.WriteString("skinFile", path.GetCString());
    }
    skinWindow.Serialize(stream);
}

void CAudioPluginSkinGUI::ReadState(const Serialization::IReadDataStream& stream)
{
    const std::string previousPath = skinPath.GetCString();
    const bool previousFlag = useGlobalSkin;
    bool flag = useGlobalSkin;
    if (stream.ReadBool("useDefault", flag))
    {
        useGlobalSkin = flag;
        char* text = nullptr;
        if (!useGlobalSkin && stream.ReadString("skinFile", text))
        {
            Core::CFilePath path(TakeText(text).c_str());
            path.MakeAbsolute(dataFolder.GetCString());
            skinPath = path.GetCString();
        }
    }
    if (useGlobalSkin && connections.defaultSettings != nullptr)
        skinPath = GlobalSkinFile().c_str();
    if (skinWindow.IsCreated() && (useGlobalSkin != previousFlag || previousPath != skinPath.GetCString()))
    {
        // A skin named by a state from elsewhere that cannot be loaded falls back like any bad
        // skin.
        if (!LoadSkin())
            LoadSkinWithFallbacks();
    }
    skinWindow.DeSerialize(stream);
}

std::string CAudioPluginSkinGUI::GlobalSkinFile() const
{
    char* text = nullptr;
    connections.defaultSettings->GetSkinFile(text);
    return TakeText(text);
}

std::string CAudioPluginSkinGUI::FactoryDefaultSkinFile() const
{
    char* text = nullptr;
    connections.defaultSettings->GetFactoryDefaultSkin(text);
    return TakeText(text);
}

bool CAudioPluginSkinGUI::IsLoadableSkinFile() const
{
    const char* path = skinPath.GetCString();
    const size_t length = std::strlen(path);
    if (length < 5 || path[0] != '/' || strcasecmp(path + length - 4, ".xml") != 0)
        return false;
    return Core::CFilePath::FileExists(path);
}

bool CAudioPluginSkinGUI::LoadSkin()
{
    if (skinWindow.IsCreated())
        skinWindow.Destroy();
    if (!IsLoadableSkinFile())
        return false;
    SkinEngine::CSkinParser& parser = skinWindow.GetParser();
    const DataModel::Objects::IConstProductInfo* product = connections.productInfo;
    parser.SetVariable("PLUGIN_NAME", product != nullptr ? product->GetName() : "");
    parser.SetVariable("PLUGIN_INPUT_PARAMS_COUNT",
                       std::to_string(connections.inputParams != nullptr ? connections.inputParams->GetCount() : 0).c_str());
    parser.SetVariable("PLUGIN_OUTPUT_PARAMS_COUNT",
                       std::to_string(connections.outputParams != nullptr ? connections.outputParams->GetCount() : 0).c_str());
    // The channel counts too: skins choose their meters by them.
    DefinePluginSkinVariables(&connections, &skinWindow.GetUIFactory().GetHandler().GetModelFactory().variables);
    SkinEngine::ISkinModelExposure* registry = skinWindow.PreParseSkin(skinPath.GetCString());
    if (registry == nullptr)
        return false;
    struct SNamedAction
    {
        const char* name;
        DataModel::Objects::IConstAction* action;
        bool offered;
    };
    const bool hasState = connections.state != nullptr;
    const SNamedAction actions[] = {
        {"OpenMenu", &openMenuAction, true},
        {"DisplayAbout", &displayAboutAction, true},
        {"OpenManual", &openManualAction, true},
        {"OpenWebsite", &openWebsiteAction, true},
        {"Undo", undoAction.get(), undoAction != nullptr},
        {"Redo", redoAction.get(), redoAction != nullptr},
        {"LoadPreset", &loadPresetAction, hasState},
        {"SavePreset", &savePresetAction, hasState},
    };
    SkinEngine::ISkinModel& model = skinWindow.GetData().GetModel();
    ExposePluginObjectsToSkinModel(&connections, &model, registry, nullptr, skinWindow.GetChangeMarkingCommand(),
                                   &midiInputEdited, &midiOutputEdited);
    for (const SNamedAction& named : actions)
    {
        if (!named.offered || !registry->IsReferenced(named.name))
            continue;
        auto* object = new Runtime::CDynamicObject();
        SkinEngine::AddSkinInterface<DataModel::Objects::IConstAction>(*object, named.action);
        model.GetObjects().Add(named.name, object, true);
    }
    if (connections.model != nullptr)
    {
        for (SkinEngine::ISkinModel* source : {connections.model->GetModel(), connections.model->GetSharedModel()})
            if (source != nullptr)
                ExposeModelToGUI(&model, source, registry);
    }
    return skinWindow.Create(&container, skinPath.GetCString(), true);
}

void CAudioPluginSkinGUI::ShowMessage(const char* text, const char* title, int style)
{
    GUI::OSXGUIUtils::ShowMessageBox(container.GetNativeHandle(), text, title, style);
}

bool CAudioPluginSkinGUI::LoadSkinWithFallbacks()
{
    IAudioPluginDefaultSettings* settings = connections.defaultSettings;
    bool loaded = false;
    if (skinPath.GetLength() > 0 && !useGlobalSkin)
    {
        loaded = LoadSkin();
    }
    else
    {
        if (settings != nullptr)
            skinPath = GlobalSkinFile().c_str();
        useGlobalSkin = true;
        loaded = LoadSkin();
    }
    if (!loaded)
    {
        ShowMessage(kSkinLoadError, "Error", GUI::OSXGUIUtils::eMessageCritical);
        loaded = ChooseSkinFile();
    }
    if (!loaded && !useGlobalSkin)
    {
        useGlobalSkin = true;
        ShowMessage("Loading global skin.", "Information", GUI::OSXGUIUtils::eMessageInformational);
        if (settings != nullptr)
            skinPath = GlobalSkinFile().c_str();
        loaded = LoadSkin();
        if (!loaded)
            ShowMessage("Could not load global skin. Loading factory default skin instead.", "Error",
                        GUI::OSXGUIUtils::eMessageCritical);
    }
    if (!loaded)
    {
        if (settings != nullptr)
        {
            const std::string factory = FactoryDefaultSkinFile();
            useGlobalSkin = factory != GlobalSkinFile();
            skinPath = factory.c_str();
        }
        loaded = LoadSkin();
        if (!loaded)
        {
            ShowMessage("Could not load factory default skin. Please reinstall the software.", "Error",
                        GUI::OSXGUIUtils::eMessageCritical);
            return false;
        }
    }
    if (useGlobalSkin && settings != nullptr)
    {
        settings->SetSkinFile(skinPath.GetCString());
        settings->Save();
    }
    return true;
}

bool CAudioPluginSkinGUI::ChooseSkinFile()
{
    const std::string entryPath = skinPath.GetCString();
    for (;;)
    {
        GUI::Dialogs::CFileOpenDialog dialog;
        dialog.SetTitle(useGlobalSkin ? "Choose global skin" : "Choose skin for current preset");
        dialog.AddFileType("Skin Files (*.xml)", "xml");
        if (!entryPath.empty() && Core::CFilePath::FileExists(entryPath.c_str()))
            dialog.SetInitialPath(entryPath.c_str());
        char* chosen = nullptr;
        if (!dialog.Show(&container, &chosen))
            return false;
        skinPath = TakeText(chosen).c_str();
        if (LoadSkin())
            return true;
        ShowMessage(kSkinLoadError, "Error", GUI::OSXGUIUtils::eMessageCritical);
    }
}

void CAudioPluginSkinGUI::OpenMenu()
{
    using DataModel::Objects::CAction;
    CEditorAction skinsPage(this, &CAudioPluginSkinGUI::OpenSkinsPage, false, "Get More Skins");
    CEditorAction presetSkin(this, &CAudioPluginSkinGUI::SetPresetSkin, false, "Set Preset Skin...");
    CEditorAction globalSkin(this, &CAudioPluginSkinGUI::UseGlobalSkin, false, "Use Global Skin");
    globalSkin.SetEnabled(!useGlobalSkin);

    GUI::CPopupMenu menu;
    const Core::C2DPoint mouse = GUI::OSXGUIUtils::GetMouseLocation();
    auto* presetsMenu = new GUI::CMenu("Factory Presets");
    int globalSkinIndex = 1;
    if (connections.presets != nullptr && connections.presets->GetCount() > 0)
    {
        for (int i = 0; i < connections.presets->GetCount(); ++i)
        {
            auto* action = new CAction(new CFactoryPresetRun(this, i), true);
            action->GetInfo().SetName(connections.presets->Get(i).GetName());
            presetsMenu->AddAction(action, true);
        }
        menu.AddSubMenu(presetsMenu, true);
        menu.AddSeparator();
        globalSkinIndex = 3;
    }
    else
    {
        delete presetsMenu;
    }
    menu.AddAction(&presetSkin, false);
    menu.AddAction(&globalSkin, false);
    menu.AddSeparator();
    if (undoAction)
        menu.AddAction(undoAction.get(), false);
    if (redoAction)
        menu.AddAction(redoAction.get(), false);
    menu.AddSeparator();
    if (connections.state != nullptr)
    {
        menu.AddAction(&loadPresetAction, false);
        menu.AddAction(&savePresetAction, false);
    }
    menu.AddSeparator();
    IAudioPluginDataPath* paths = connections.dataPaths;
    if (paths != nullptr && Core::CFilePath::FileExists(paths->GetManualPath()))
        menu.AddAction(&openManualAction, false);
    menu.AddAction(&openWebsiteAction, false);
    menu.AddAction(&skinsPage, false);
    menu.AddSeparator();
    if (paths != nullptr && Core::CFilePath::FileExists(paths->GetLegalFolderPath()))
        menu.AddAction(&openLegalAction, false);
    menu.AddAction(&displayAboutAction, false);
    menu.SetItemChecked(globalSkinIndex, useGlobalSkin);
    menu.Popup(&skinWindow, mouse);
}

void CAudioPluginSkinGUI::SetPresetSkin()
{
    const std::string previousPath = skinPath.GetCString();
    const bool previousFlag = useGlobalSkin;
    const Core::C2DPoint position = skinWindow.GetPosition();
    useGlobalSkin = false;
    if (ChooseSkinFile())
    {
        useGlobalSkin = false;
        skinWindow.SetPosition(position);
        StoreUndoStep();
        return;
    }
    // Cancelled: the editor goes on showing what it showed, under the choice it was made by.
    useGlobalSkin = previousFlag;
    if (previousPath != skinPath.GetCString())
    {
        skinPath = previousPath.c_str();
        if (LoadSkin())
        {
            skinWindow.SetPosition(position);
            StoreUndoStep();
        }
    }
}

void CAudioPluginSkinGUI::UseGlobalSkin()
{
    if (useGlobalSkin)
        return;
    useGlobalSkin = true;
    if (connections.defaultSettings == nullptr)
        return;
    const std::string previousPath = skinPath.GetCString();
    skinPath = GlobalSkinFile().c_str();
    if (previousPath != skinPath.GetCString())
    {
        LoadSkin();
        StoreUndoStep();
    }
}

void CAudioPluginSkinGUI::LoadFactoryPreset(int index)
{
    if (connections.presets == nullptr || index < 0 || index >= connections.presets->GetCount())
        return;
    connections.presets->Get(index).Apply();
    StoreUndoStep();
}

void CAudioPluginSkinGUI::SavePresetFile()
{
    if (connections.state == nullptr)
        return;
    GUI::Dialogs::CFileSaveDialog dialog;
    dialog.SetTitle("Save Preset As");
    dialog.AddFileType("Presets Files (*.preset)", "preset");
    dialog.SetDefaultExtension("preset");
    char* chosen = nullptr;
    if (!dialog.Show(&skinWindow, &chosen))
        return;
    const std::string path = TakeText(chosen);
    Serialization::CXmlDataObject document("Preset", 0);
    if (!connections.state->Serialize(document) || !document.SaveToFile(path.c_str()))
        GUI::OSXGUIUtils::ShowMessageBox(skinWindow.GetNativeHandle(), "Could not save preset file.",
                                         "Save Preset Error", GUI::OSXGUIUtils::eMessageCritical);
}

void CAudioPluginSkinGUI::LoadPresetFile()
{
    if (connections.state == nullptr)
        return;
    GUI::Dialogs::CFileOpenDialog dialog;
    dialog.SetTitle("Load Preset");
    dialog.AddFileType("Presets Files (*.preset)", "preset");
    char* chosen = nullptr;
    if (!dialog.Show(&skinWindow, &chosen))
        return;
    const std::string path = TakeText(chosen);
    Serialization::CXmlDataObject document("Preset", 0);
    if (!document.LoadFromFile(path.c_str()) || !connections.state->DeSerialize(document))
        GUI::OSXGUIUtils::ShowMessageBox(skinWindow.GetNativeHandle(), "Could not load preset file. Invalid preset file.",
                                         "Load Preset Error", GUI::OSXGUIUtils::eMessageCritical);
    StoreUndoStep();
}

void CAudioPluginSkinGUI::DisplayAbout()
{
    const DataModel::Objects::IConstProductInfo* product = connections.productInfo;
    const std::string name = product != nullptr ? product->GetName() : "This Plug-in";
    std::string text = name;
    if (product != nullptr)
        text += std::string(" (v") + product->GetVersion() + ")";
    text += "\nby Quarn Audio (www.quarn-audio.example)\n";
    const auto add = [&text](const char* label, const char* value) {
        if (value != nullptr && value[0] != '\0')
            text += std::string(label) + value;
    };
    add("\nSkin: ", skinWindow.GetName());
    add("\nSkin design: ", skinWindow.GetAuthor());
    add("\nSkin comment: ", skinWindow.GetComment());
    text += std::string("\nSkinning engine version: ") + skinWindow.GetEngineVersion();
    if (product != nullptr)
        text += std::string("\n\nLegal notice:\n") + product->GetCopyright();
    GUI::OSXGUIUtils::ShowMessageBox(skinWindow.GetNativeHandle(), text.c_str(), ("About " + name).c_str(),
                                     GUI::OSXGUIUtils::eMessageInformational);
}

void CAudioPluginSkinGUI::OpenManual()
{
    System::OpenDocument(connections.dataPaths != nullptr ? connections.dataPaths->GetManualPath() : "");
}

void CAudioPluginSkinGUI::OpenLegalInformation()
{
    System::OpenDocument(connections.dataPaths != nullptr ? connections.dataPaths->GetLegalFolderPath() : "");
}

void CAudioPluginSkinGUI::OpenWebsite()
{
    System::OpenDocument(kWebsiteAddress);
}

void CAudioPluginSkinGUI::OpenSkinsPage()
{
    System::OpenDocument(kSkinsPageAddress);
}

}  // namespace Plugin
}  // namespace Audio
}  // namespace Quarn
