/*
 * Runs a plug-in's skinned editor inside a native host view: a container view holds the skin
 * window, and a popup menu offers factory presets, the skin choice, undo and redo, preset files
 * and product information. SetConnections copies the plug-in's interfaces and rebuilds the undo
 * and redo actions. Attach builds the container and loads a skin through a chain of fallbacks.
 * LoadSkin pre-parses, exposes objects and named actions to the skin's model, then creates the
 * window. useGlobalSkin and skinPath are the saved state, and skinOutOfMemory lets the chain end
 * on one memory message.
 */
#include "Quarn/Audio/PluginGUI/AudioPluginSkinGUI.h"

#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <strings.h>

#include "Quarn/Audio/Plugin/AudioPluginDataPath.h"
#include "Quarn/Audio/Plugin/AudioPluginDefaultSettings.h"
#include "Quarn/Audio/Plugin/AudioPluginInternals.h"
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
const char* const kSkinMemoryError =
    "Could not load skin: the computer ran out of memory. Please close other programs and open the editor again.";

// Runs one factory preset of the menu.
class CFactoryPresetRun : public Core::ICommand
{
public:
    // The index is checked again by LoadFactoryPreset when the action runs.
    CFactoryPresetRun(CAudioPluginSkinGUI* editor, int index) : editor(editor), index(index) {}
    void Execute() override { editor->LoadFactoryPreset(index); }

private:
    CAudioPluginSkinGUI* editor;
    int index;
};

// Takes over a string allocated for the caller, releases it with delete[] through
// unique_ptr<char[]>, and returns a copy; null gives an empty string.
std::string TakeText(char* text)
{
    // Freed however the copy ends: it may run out of memory.
    const std::unique_ptr<char[]> owned(text);
    return text != nullptr ? std::string(text) : std::string();
}

// A description may leave any of its texts out.
std::string Text(const char* value)
{
    return value != nullptr ? value : "";
}

// Sets the name the menu and skins show for an action and hands the action back.
template <class TAction>
TAction& Named(TAction& action, const char* name)
{
    action.GetInfo().SetName(name);
    return action;
}

}  // namespace

const char* const CAudioPluginSkinGUI::kWebsiteAddress = "https://www.druvan-audio.example/?plugin";
const char* const CAudioPluginSkinGUI::kSkinsPageAddress = "https://www.druvan-audio.example/Skins/?plugin";

// A null folder is kept as empty text. The size notifier and the open-menu and load-preset actions
// run through the skin window's thread invoker; the other actions run where they are called.
CAudioPluginSkinGUI::CAudioPluginSkinGUI(const char* dataFolder)
    : useGlobalSkin(true),
      dataFolder(dataFolder != nullptr ? dataFolder : ""),
      skinSizeListener(this, &CAudioPluginSkinGUI::OnSkinWindowSizeChanged),
      refreshForwarder(&refreshEvent, &Core::INotify::Notify),
      sizeNotifier(this, &CAudioPluginSkinGUI::FireSizeChanged, skinWindow.GetThreadInvoker()),
      openMenuAction(skinWindow.GetThreadInvoker(), this, &CAudioPluginSkinGUI::OpenMenu),
      loadPresetAction(skinWindow.GetThreadInvoker(), this, &CAudioPluginSkinGUI::LoadPresetFile),
      savePresetAction(this, &CAudioPluginSkinGUI::SavePresetFile),
      displayAboutAction(this, &CAudioPluginSkinGUI::DisplayAbout),
      openManualAction(this, &CAudioPluginSkinGUI::OpenManual),
      openWebsiteAction(this, &CAudioPluginSkinGUI::OpenWebsite),
      resetMIDIAction(this, &CAudioPluginSkinGUI::ResetPresetMIDISettings),
      openLegalAction(this, &CAudioPluginSkinGUI::OpenLegalInformation),
      midiInputEdited(this, &CAudioPluginSkinGUI::OnPresetMIDIInputEdited),
      midiOutputEdited(this, &CAudioPluginSkinGUI::OnPresetMIDIOutputEdited)
{
    // Refreshes of the skin window are passed on to this editor's own refreshEvent.
    skinWindow.GetRefreshEvent().AddListener(&refreshForwarder);
    // The skin window's own menu request opens the popup built by OpenMenu.
    skinWindow.SetMenuCommand(&openMenuAction);
    Named(loadPresetAction, "Load Preset...");
    Named(savePresetAction, "Save Preset...");
    Named(displayAboutAction, "About");
    Named(openManualAction, "User Manual");
    Named(openWebsiteAction, "Check for Updates");
    Named(openLegalAction, "Legal Information");
}

CAudioPluginSkinGUI::~CAudioPluginSkinGUI()
{
    // Listeners go before the container; SetConnections(nullptr) then stops listening to the
    // plug-in model and drops the skin window and the undo and redo actions.
    skinWindow.GetRefreshEvent().RemoveListener(&refreshForwarder);
    skinWindow.GetSizeChangedEvent().RemoveListener(&skinSizeListener);
    if (container.IsCreated())
        container.Destroy();
    SetConnections(nullptr);
}

std::string CAudioPluginSkinGUI::DataFolderOf(const IAudioPluginDataPath& paths)
{
    // The factory default skin is <data folder>/Skins/default.xml.
    std::string folder = paths.GetFactoryDefaultSkinPath();
    // Two components are cut from the factory default skin path: "/A/Data/Skins/default.xml"
    // becomes "/A/Data/Skins", then "/A/Data". A path without a slash gives empty text.
    for (int level = 0; level < 2; ++level)
    {
        const size_t slash = folder.find_last_of('/');
        folder = slash == std::string::npos ? std::string() : folder.substr(0, slash);
    }
    return folder;
}

void CAudioPluginSkinGUI::SetConnections(const IPluginGUIConnections* given)
{
    Core::CAutoLock guard(lock);
    // Listening stops before connections changes, since ListenToPluginModel removes its listeners
    // from connections.model.
    ListenToPluginModel(false);
    // The skin window and container go because their exposed proxies stand on the old connections'
    // objects; the undo and redo actions are bound to the old history.
    if (skinWindow.IsCreated())
        skinWindow.Destroy();
    if (container.IsCreated())
        container.Destroy();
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
        // Without connections every member is reset to a default-constructed CGUIConnections.
        connections = CGUIConnections();
    }
    skinWindow.SetHistoryManager(connections.history);
    ListenToPluginModel(true);
    if (Serialization::IHistoryManager* history = connections.history)
    {
        typedef Serialization::IHistoryManager H;
        System::IThreadInvoker* invoker = skinWindow.GetThreadInvoker();
        // Undo and redo run through the skin window's thread invoker and follow the history's undo
        // and redo state events for their enabled state.
        undoAction.reset(new CHistoryAction(invoker, history, &H::Undo, &H::CanUndo, &H::GetUndoStateEvent));
        Named(*undoAction, "Undo");
        redoAction.reset(new CHistoryAction(invoker, history, &H::Redo, &H::CanRedo, &H::GetRedoStateEvent));
        Named(*redoAction, "Redo");
    }
    // Only the path is refreshed from the settings; useGlobalSkin is left as it was.
    if (connections.defaultSettings != nullptr)
        skinPath = GlobalSkinFile().c_str();
}

void CAudioPluginSkinGUI::ListenToPluginModel(bool listen)
{
    // Add and remove must use the same model, so this is called with false before
    // connections.model changes and with true after.
    IAudioPluginModel* model = connections.model;
    if (model == nullptr)
        return;
    if (listen)
    {
        // A changed model refreshes the skin window; the second event drives the window's change
        // marking.
        model->GetModelChangedEvent().AddListener(skinWindow.GetRefreshCommand());
        model->GetModelChangedEvent2().AddListener(skinWindow.GetChangeMarkingCommand());
    }
    else
    {
        model->GetModelChangedEvent().RemoveListener(skinWindow.GetRefreshCommand());
        model->GetModelChangedEvent2().RemoveListener(skinWindow.GetChangeMarkingCommand());
    }
}

void CAudioPluginSkinGUI::OnPresetMIDIInputEdited()
{
    // Editing MIDI input settings in the skin sets the MIDI input default parameter to false, when
    // there is one.
    if (connections.midiInputDefault != nullptr)
        connections.midiInputDefault->SetValue(false);
}

void CAudioPluginSkinGUI::OnPresetMIDIOutputEdited()
{
    if (connections.midiOutputDefault != nullptr)
        connections.midiOutputDefault->SetValue(false);
}

// Records a history step after a menu action has changed the instance or its skin.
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
    // An editor already built is moved into the new parent view and keeps its skin, so attaching
    // again does not reload it.
    if (container.IsCreated() && skinWindow.IsCreated())
    {
        GUI::OSXNative::Reparent(container.GetNativeHandle(), parentView);
        container.SetSize(skinWindow.GetSize());
        skinWindow.ReapplyOpacity();
        return true;
    }
    // A new container starts hidden at the origin; it is sized to the skin only after the skin has
    // loaded.
    container.SetPosition(Core::C2DPoint(0, 0));
    container.SetVisible(false);
    if (!container.CreateInNativeView(parentView))
        return false;
    // Paired with the removal in Detach and in the destructor.
    skinWindow.GetSizeChangedEvent().AddListener(&skinSizeListener);
    LoadSkinWithFallbacks();
    // A refused model file is told after the skin has loaded, in a message box over the container.
    ShowModelReport();
    container.SetSize(skinWindow.GetSize());
    container.BringToFront();
    if (connections.history != nullptr)
        connections.history->Update();
    return true;
}

void CAudioPluginSkinGUI::Detach()
{
    Core::CAutoLock guard(lock);
    // Only the container is destroyed here; the next Attach, not finding both container and skin
    // window created, builds and loads again.
    skinWindow.GetSizeChangedEvent().RemoveListener(&skinSizeListener);
    if (container.IsCreated())
        container.Destroy();
}

void CAudioPluginSkinGUI::SetVisible(bool visible)
{
    // The container is only touched when the skin window's shown state differs from the one asked
    // for.
    if (skinWindow.IsShown() != visible)
        container.SetVisible(visible);
}

void CAudioPluginSkinGUI::SetBounds(const Core::C2DRectangle& bounds)
{
    container.SetPosition(bounds.position);
    container.SetSize(bounds.size);
    // Both the container and the skin window take the given size.
    skinWindow.SetSize(bounds.size);
}

Core::C2DSize CAudioPluginSkinGUI::GetSize()
{
    return skinWindow.GetSize();
}

void CAudioPluginSkinGUI::OnSkinWindowSizeChanged()
{
    // Size changes before a skin window exists are ignored; later ones resize the container and
    // are passed to FireSizeChanged through sizeNotifier, on the skin window's thread invoker.
    if (!skinWindow.IsCreated())
        return;
    container.SetSize(skinWindow.GetSize());
    sizeNotifier.Execute();
}

bool CAudioPluginSkinGUI::Serialize(Serialization::IWriteDataStream& stream) const
{
    // Both directions hold the lock and always report success.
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
    // Only a preset skin is written, relative to the data folder; a global skin is read from the
    // settings again on load.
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
    // The previous choice is kept to decide below whether the skin must be reloaded.
    const std::string previousPath = skinPath.GetCString();
    const bool previousFlag = useGlobalSkin;
    bool flag = useGlobalSkin;
    if (stream.ReadBool("useDefault", flag))
    {
        useGlobalSkin = flag;
        char* text = nullptr;
        // A missing "skinFile" keeps the previous path; a found one is resolved against the data
        // folder.
        if (!useGlobalSkin && stream.ReadString("skinFile", text))
        {
            Core::CFilePath path(TakeText(text).c_str());
            path.MakeAbsolute(dataFolder.GetCString());
            skinPath = path.GetCString();
        }
    }
    // A global skin always takes the settings' current path, whatever path the state held.
    if (useGlobalSkin && connections.defaultSettings != nullptr)
        skinPath = GlobalSkinFile().c_str();
    // Reloads only when a skin window exists and the choice changed. A memory refusal ends with
    // its own message through StopsForMemory; any other failure runs the fallback chain.
    if (skinWindow.IsCreated() && (useGlobalSkin != previousFlag || previousPath != skinPath.GetCString()))
    {
        // A skin named by a state from elsewhere that cannot be loaded falls back like any bad
        // skin.
        if (!LoadSkin() && !StopsForMemory())
            LoadSkinWithFallbacks();
    }
    skinWindow.DeSerialize(stream);
}

std::string CAudioPluginSkinGUI::GlobalSkinFile() const
{
    char* text = nullptr;
    // Both readers need connections.defaultSettings; every caller checks it first.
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
    // The path must be absolute, at least five characters long, and end in ".xml" in any case:
    // "/a/Dark.XML" passes, "Dark.xml" does not. The file must then exist.
    if (length < 5 || path[0] != '/' || strcasecmp(path + length - 4, ".xml") != 0)
        return false;
    return Core::CFilePath::FileExists(path);
}

bool CAudioPluginSkinGUI::LoadSkin()
{
    // Cleared on every attempt, so it only describes the last one.
    skinOutOfMemory = false;
    if (skinWindow.IsCreated())
        skinWindow.Destroy();
    // The skin window's view is made at the size the window last had, and a view's place is
    // kept from its height (views count from the bottom). A refused skin may have left that size
    // past what view coordinates hold exactly (a window that grew past any host's), which would
    // put the next skin a pixel or more too low: each skin's view starts empty.
    skinWindow.SetSize(Core::C2DSize(0, 0));
    // A rejected path fails with skinOutOfMemory false, so callers show the general load error.
    if (!IsLoadableSkinFile())
        return false;
    // The parser starts every pass from the model factory's variables: the plug-in's name and
    // counts go there (the default skin includes its meters by the build's channel count).
    DefinePluginSkinVariables(&connections, &skinWindow.GetUIFactory().GetHandler().GetModelFactory().variables);
    // The pre-parse returns the registry of ids the skin refers to; null is a failure, and the
    // window tells whether memory caused it.
    SkinEngine::ISkinModelExposure* registry = skinWindow.PreParseSkin(skinPath.GetCString());
    if (registry == nullptr)
    {
        skinOutOfMemory = skinWindow.RanOutOfMemory();
        return false;
    }
    struct SNamedAction
    {
        const char* name;
        DataModel::Objects::IConstAction* action;
        bool offered;
    };
    const bool hasState = connections.state != nullptr;
    // Undo and Redo are offered only with a history, LoadPreset and SavePreset only with a plug-in
    // state; the others always.
    const SNamedAction actions[] = {
        {"OpenMenu", &openMenuAction, true},
        {"DisplayAbout", &displayAboutAction, true},
        {"OpenManual", &openManualAction, true},
        {"OpenWebsite", &openWebsiteAction, true},
        {"Undo", undoAction.get(), undoAction != nullptr},
        {"Redo", redoAction.get(), redoAction != nullptr},
        {"LoadPreset", &loadPresetAction, hasState},
        {"SavePreset", &savePresetAction, hasState},
        {"ResetPresetMIDISettings", &resetMIDIAction, true},
    };
    SkinEngine::ISkinModel& model = skinWindow.GetData().GetModel();
    try
    {
        ExposePluginObjectsToSkinModel(&connections, &model, registry, skinWindow.GetRefreshCommand(),
                                       skinWindow.GetChangeMarkingCommand(), &midiInputEdited, &midiOutputEdited);
        for (const SNamedAction& named : actions)
        {
            // Only actions the skin refers to get an object.
            if (!named.offered || !registry->IsReferenced(named.name))
                continue;
            std::unique_ptr<Runtime::CDynamicObject> object(new Runtime::CDynamicObject());
            SkinEngine::AddSkinInterface<DataModel::Objects::IConstAction>(*object, named.action);
            // The unique_ptr holds the object until Add has returned, so a bad_alloc inside Add
            // frees it; after that the model keeps it.
            model.GetObjects().Add(named.name, object.get(), true);
            object.release();
        }
        if (connections.model != nullptr)
        {
            // Both the plug-in's model and its shared model are exposed to the skin, and a null
            // one is skipped.
            for (SkinEngine::ISkinModel* source : {connections.model->GetModel(), connections.model->GetSharedModel()})
                if (source != nullptr)
                    ExposeModelToGUI(&model, source, registry);
        }
    }
    catch (const std::bad_alloc&)
    {
        // The proxies exposed so far stand on the instance's parameters, which may go before the
        // editor does: the skin is refused with nothing of it left standing.
        skinWindow.UnloadSkin();
        skinOutOfMemory = true;
        return false;
    }
    // Created inside the container from the same path that was pre-parsed.
    if (skinWindow.Create(&container, skinPath.GetCString(), true))
        return true;
    // Any other creation failure leaves skinOutOfMemory false, and the chain shows the load error.
    skinOutOfMemory = skinWindow.RanOutOfMemory();
    // A window whose view memory did not allow never unloads on its destruction: what was
    // exposed above would outlive the instance's parameters it stands on. (A view that was made
    // unloads as it goes.)
    if (skinOutOfMemory && !skinWindow.IsCreated())
        skinWindow.UnloadSkin();
    return false;
}

bool CAudioPluginSkinGUI::StopsForMemory()
{
    // Shows the memory message and returns true after a load refused for memory, so the calling
    // step ends the chain; otherwise it shows nothing.
    if (!skinOutOfMemory)
        return false;
    ShowMessage(kSkinMemoryError, "Error", GUI::OSXGUIUtils::eMessageCritical);
    return true;
}

void CAudioPluginSkinGUI::ShowMessage(const char* text, const char* title, int style)
{
    GUI::OSXGUIUtils::ShowMessageBox(container.GetNativeHandle(), text, title, style);
}

void CAudioPluginSkinGUI::ShowModelReport()
{
    // The plug-in processes audio without a refused model file; the user hears why here.
    const char* report = connections.model != nullptr ? connections.model->GetLoadReport() : nullptr;
    // Nothing is shown without a report, for an empty one, or for one equal to the report shown
    // last.
    if (report == nullptr || report[0] == '\0' || shownModelReport == report)
        return;
    shownModelReport = report;
    ShowMessage(report, "Error", GUI::OSXGUIUtils::eMessageCritical);
}

bool CAudioPluginSkinGUI::LoadSkinWithFallbacks()
{
    try
    {
        if (!LoadAnySkin())
            return false;
    }
    catch (const std::bad_alloc&)
    {
        // The choice's own texts (a path, a setting, a dialog) ran out: told as a skin refused so.
        skinOutOfMemory = true;
        StopsForMemory();
        return false;
    }
    IAudioPluginDefaultSettings* settings = connections.defaultSettings;
    // A skin loaded as the global skin, including one picked in the dialog, is saved as the global
    // setting.
    if (useGlobalSkin && settings != nullptr)
    {
        settings->SetSkinFile(skinPath.GetCString());
        settings->Save();
    }
    return true;
}

bool CAudioPluginSkinGUI::LoadAnySkin()
{
    IAudioPluginDefaultSettings* settings = connections.defaultSettings;
    bool loaded = false;
    // A preset skin is tried when the instance names one; otherwise the global skin from the
    // settings is tried, with useGlobalSkin set.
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
    if (!loaded && StopsForMemory())
        return false;
    // After the load error the user may pick a skin; the dialog keeps asking until one loads or it
    // is cancelled.
    if (!loaded)
    {
        ShowMessage(kSkinLoadError, "Error", GUI::OSXGUIUtils::eMessageCritical);
        loaded = ChooseSkinFile();
        if (!loaded && StopsForMemory())
            return false;
    }
    // Only a preset skin falls back to the global skin; a failed global skin goes straight to the
    // factory default. Trace: a preset skin deleted from disk shows the load error, the user
    // cancels the dialog, the global skin loads, and useGlobalSkin stays true.
    if (!loaded && !useGlobalSkin)
    {
        useGlobalSkin = true;
        ShowMessage("Loading global skin.", "Information", GUI::OSXGUIUtils::eMessageInformational);
        if (settings != nullptr)
            skinPath = GlobalSkinFile().c_str();
        loaded = LoadSkin();
        if (!loaded && StopsForMemory())
            return false;
        if (!loaded)
            ShowMessage("Could not load global skin. Loading factory default skin instead.", "Error",
                        GUI::OSXGUIUtils::eMessageCritical);
    }
    if (!loaded)
    {
        if (settings != nullptr)
        {
            const std::string factory = FactoryDefaultSkinFile();
            // The factory skin counts as global only when it is the global setting; otherwise
            // useGlobalSkin is false, so LoadSkinWithFallbacks does not write it over the global
            // setting.
            useGlobalSkin = factory != GlobalSkinFile();
            skinPath = factory.c_str();
        }
        // Without settings the path is tried again as it is.
        loaded = LoadSkin();
        if (!loaded)
        {
            // The reinstall advice is for a factory skin missing or broken, not for one that
            // memory running out refused.
            if (!StopsForMemory())
                ShowMessage("Could not load factory default skin. Please reinstall the software.", "Error",
                            GUI::OSXGUIUtils::eMessageCritical);
            return false;
        }
    }
    return true;
}

bool CAudioPluginSkinGUI::ChooseSkinFile()
{
    // The dialog opens at the path the editor had on entry, when that file exists, even after
    // failed picks.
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
        // skinPath takes each pick, loaded or not; SetPresetSkin puts the old one back on a
        // cancel.
        skinPath = TakeText(chosen).c_str();
        if (LoadSkin())
            return true;
        // A pick refused for memory ends the loop; LoadAnySkin then shows the memory message.
        if (skinOutOfMemory)
            return false;
        ShowMessage(kSkinLoadError, "Error", GUI::OSXGUIUtils::eMessageCritical);
    }
}

void CAudioPluginSkinGUI::OpenMenu()
{
    // These actions are added to the menu with false and live in this frame until OpenMenu
    // returns.
    CEditorAction skinsPage(this, &CAudioPluginSkinGUI::OpenSkinsPage);
    CEditorAction presetSkin(this, &CAudioPluginSkinGUI::SetPresetSkin);
    CEditorAction globalSkin(this, &CAudioPluginSkinGUI::UseGlobalSkin);
    CEditorAction presetSettings(this, &CAudioPluginSkinGUI::OpenPresetSettings);
    CEditorAction globalSettings(this, &CAudioPluginSkinGUI::OpenGlobalSettings);
    Named(skinsPage, "Get More Skins");
    Named(presetSkin, "Set Preset Skin...");
    Named(globalSkin, "Use Global Skin");
    Named(presetSettings, "Preset Settings...");
    Named(globalSettings, "Global Settings...");
    // Use Global Skin is only enabled while a preset skin is shown.
    globalSkin.SetEnabled(!useGlobalSkin);

    GUI::CPopupMenu menu;
    const Core::C2DPoint mouse = GUI::OSXGUIUtils::GetMouseLocation();
    auto* presetsMenu = new GUI::CMenu("Factory Presets");
    // Index of the Use Global Skin item, for its check mark: 1 after Set Preset Skin alone, 3 when
    // the presets submenu and a separator come first.
    int globalSkinIndex = 1;
    if (connections.presets != nullptr && connections.presets->GetCount() > 0)
    {
        for (int i = 0; i < connections.presets->GetCount(); ++i)
        {
            // Built on the heap and handed over with true, as the submenu is; an unused submenu is
            // deleted below.
            auto* action = new DataModel::Objects::CAction(new CFactoryPresetRun(this, i), true);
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
    menu.AddAction(&presetSettings, false);
    menu.AddAction(&globalSettings, false);
    menu.AddSeparator();
    IAudioPluginDataPath* paths = connections.dataPaths;
    // The manual and legal items appear only when their files exist.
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
    // The window's position is restored after a new skin loads.
    const Core::C2DPoint position = skinWindow.GetPosition();
    // Set before the dialog so its title asks for a preset skin.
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
    // Failed picks may have changed skinPath and unloaded the skin shown before; the previous skin
    // is then loaded again.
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
    // The flag is set even without settings, leaving the current skin shown; the skin is reloaded
    // only when the global path differs.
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
    // The index is checked again: the preset list may have changed since the menu was built.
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
    // The state is written under a "Preset" root; a failed write or a failed save shows one
    // message.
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
    // The document expects the state root, and HasStateRoot checks that the file carries it before
    // the state reads anything.
    Serialization::CXmlDataObject document(CAudioPluginInternalsBase::kStateRootName, 0);
    // A chosen name can be anything: only a regular file of a preset's size is read.
    if (!document.LoadFromFile(path.c_str(), kPresetFileLimit) || !CAudioPluginInternalsBase::HasStateRoot(document) ||
        !connections.state->DeSerialize(document))
        GUI::OSXGUIUtils::ShowMessageBox(skinWindow.GetNativeHandle(), "Could not load preset file. Invalid preset file.",
                                         "Load Preset Error", GUI::OSXGUIUtils::eMessageCritical);
    StoreUndoStep();
}

void CAudioPluginSkinGUI::DisplayAbout()
{
    const DataModel::Objects::IConstProductInfo* product = connections.productInfo;
    // Example: name "X", version "1.2" and maker "M" give "X (v1.2)" and "by M"; empty skin texts
    // are left out, and the engine version line always shows.
    const std::string name = product != nullptr ? Text(product->GetName()) : "This Plug-in";
    std::string text = name;
    if (product != nullptr)
        text += " (v" + Text(product->GetVersion()) + ")";
    // The credit goes to the maker the product names, with its web site when it gives one.
    if (product != nullptr && !Text(product->GetMaker()).empty())
    {
        text += "\nby " + Text(product->GetMaker());
        if (!Text(product->GetComment()).empty())
            text += " (" + Text(product->GetComment()) + ")";
    }
    text += "\n";
    const auto add = [&](const char* label, const char* value) {
        if (!Text(value).empty())
            text += label + Text(value);
    };
    add("\nSkin: ", skinWindow.GetName());
    add("\nSkin design: ", skinWindow.GetAuthor());
    add("\nSkin comment: ", skinWindow.GetComment());
    text += "\nSkinning engine version: " + Text(skinWindow.GetEngineVersion());
    if (product != nullptr)
        text += "\n\nLegal notice:\n" + Text(product->GetCopyright());
    GUI::OSXGUIUtils::ShowMessageBox(skinWindow.GetNativeHandle(), text.c_str(), ("About " + name).c_str(),
                                     GUI::OSXGUIUtils::eMessageInformational);
}

void CAudioPluginSkinGUI::OpenManual()
{
    // Without data paths an empty path is handed to OpenDocument.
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
