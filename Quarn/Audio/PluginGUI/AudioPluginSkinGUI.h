#pragma once

#include <memory>
#include <string>

#include "Quarn/Audio/Plugin/GUIConnections.h"
#include "Quarn/Audio/Plugin/PluginGUI.h"
#include "Quarn/Core/CharString.h"
#include "Quarn/Core/Command.h"
#include "Quarn/Core/EventProvider.h"
#include "Quarn/DataModel/ActionWrapper.h"
#include "Quarn/GUI/IsolationWidget.h"
#include "Quarn/Serialization/MemDataObject.h"
#include "Quarn/SkinEngine/GUISkinWindow.h"
#include "Quarn/System/AsyncCommand.h"
#include "Quarn/System/CriticalSection.h"

namespace Quarn {
namespace Audio {
namespace Plugin {

class IAudioPluginDataPath;

// The plug-in's editor: a skin window in a plain container view placed in the host's view, the
// skin chosen for the preset, the global skin or a file the user picks, with fallbacks down to
// the factory default skin; the editor menu and its actions. Its own state is the "GUI" entry
// of the plug-in state. GUI thread, except Serialize and DeSerialize.
class CAudioPluginSkinGUI : public virtual IPluginGUI
{
public:
    // The editor's actions: run at once, or posted to the GUI thread and run after the event
    // that triggered them; Undo and Redo are posted actions over the undo history.
    typedef DataModel::Objects::TActionWrapper<CAudioPluginSkinGUI> CEditorAction;
    typedef DataModel::Objects::TConstAsyncActionWrapper<CAudioPluginSkinGUI> CPostedAction;
    typedef DataModel::Objects::TConstAsyncActionWrapper<Serialization::IHistoryManager> CHistoryAction;

    static const char* const kSkinsPageAddress;
    static const char* const kWebsiteAddress;

    explicit CAudioPluginSkinGUI(const char* dataFolder);
    // The data folder of a plug-in: the folder that holds its Skins folder.
    static std::string DataFolderOf(const IAudioPluginDataPath& paths);
    ~CAudioPluginSkinGUI() override;
    CAudioPluginSkinGUI(const CAudioPluginSkinGUI&) = delete;
    CAudioPluginSkinGUI& operator=(const CAudioPluginSkinGUI&) = delete;

    // IPluginGUI
    void OnIdle() override {}
    void SetConnections(const IPluginGUIConnections* connections) override;
    bool Attach(void* parentView) override;
    void Detach() override;
    void SetVisible(bool visible) override;
    void SetBounds(const Core::C2DRectangle& bounds) override;
    // The window system repaints the views by itself on this platform: nothing to ask for.
    void Redraw() override {}
    Core::C2DSize GetSize() override;
    void* GetNativeHandle() override { return container.GetNativeHandle(); }
    Core::IEventProvider& GetSizeChangedEvent() override { return sizeChangedEvent; }
    Core::IEventProvider& GetRefreshEvent() override { return refreshEvent; }
    Core::IEventProvider& GetOpacityChangedEvent() override { return skinWindow.GetOpacityChangedEvent(); }
    float GetOpacity() override { return skinWindow.GetOpacity(); }
    const char* GetName() const { return ""; }

    bool Serialize(Serialization::IWriteDataStream& stream) const override;
    bool DeSerialize(const Serialization::IReadDataStream& stream) override;

    // Skin choice and loading.
    bool LoadSkin();
    bool LoadSkinWithFallbacks();
    // The fallbacks' loads, without saving the global skin they may have come to.
    bool LoadAnySkin();
    bool ChooseSkinFile();
    // A skin refused for memory running out is no fault of its file: the user is told so, the
    // fallbacks, which would change the skin chosen, are not tried, and the next open tries the
    // same skin again. True when the last load was refused so (and the user told).
    bool StopsForMemory();

    // The menu and what its items do.
    void OpenMenu();
    void DisplayAbout();
    void OpenManual();
    void OpenWebsite();
    void OpenSkinsPage();
    void OpenLegalInformation();
    void SavePresetFile();
    void LoadPresetFile();
    void LoadFactoryPreset(int index);
    void SetPresetSkin();
    void UseGlobalSkin();
    // The preset's MIDI mappings from the global ones, which it then follows.
    void ResetPresetMIDISettings();

    // The settings dialog on working copies of the preset's or the global settings, written
    // back on Ok only.
    void OpenPresetSettings();
    void OpenGlobalSettings();
    // What each dialog kept of its own layout between openings.
    Serialization::CMemDataObject& GetPresetSettingsUIState() { return presetSettingsUIState; }
    Serialization::CMemDataObject& GetGlobalSettingsUIState() { return globalSettingsUIState; }

    bool GetUseGlobalSkin() const { return useGlobalSkin; }
    const char* GetSkinPath() const { return skinPath.GetCString(); }
    SkinEngine::CGUISkinWindow& GetSkinWindow() { return skinWindow; }
    GUI::CIsolationWidget& GetContainer() { return container; }
    DataModel::Objects::IAction* GetUndoAction() { return undoAction.get(); }
    DataModel::Objects::IAction* GetRedoAction() { return redoAction.get(); }
    CPostedAction& GetOpenMenuAction() { return openMenuAction; }
    CPostedAction& GetLoadPresetAction() { return loadPresetAction; }
    CEditorAction& GetResetPresetMIDISettingsAction() { return resetMIDIAction; }

private:
    void WriteState(Serialization::IWriteDataStream& stream) const;
    void ReadState(const Serialization::IReadDataStream& stream);
    void OnSkinWindowSizeChanged();
    void FireSizeChanged() { sizeChangedEvent.Notify(); }
    // The plug-in model's changes refresh the skin and mark it changed for the gesture's undo
    // step; registered while the model is connected.
    void ListenToPluginModel(bool listen);
    // A skin edit of a MIDI setting makes the preset's settings its own.
    void OnPresetMIDIInputEdited();
    void OnPresetMIDIOutputEdited();
    void StoreUndoStep();
    void ShowMessage(const char* text, const char* title, int style);
    // Says why the plug-in's model files were refused, once for each report.
    void ShowModelReport();
    std::string GlobalSkinFile() const;
    std::string FactoryDefaultSkinFile() const;
    // The skin file may come from a host project or a preset made elsewhere.
    bool IsLoadableSkinFile() const;

    bool useGlobalSkin;
    // The last LoadSkin was refused for memory running out.
    bool skinOutOfMemory = false;
    Core::CCharString skinPath;
    Core::CCharString dataFolder;
    std::string shownModelReport;
    Core::TCommand<CAudioPluginSkinGUI> skinSizeListener;
    Core::CEventProvider sizeChangedEvent;
    Core::CEventProvider refreshEvent;
    Core::TConstCommand<Core::INotify> refreshForwarder;
    SkinEngine::CGUISkinWindow skinWindow;
    GUI::CIsolationWidget container;
    // Fires the size-changed event later on the GUI thread, never after the editor is gone.
    System::TAsyncCommand<CAudioPluginSkinGUI> sizeNotifier;
    CGUIConnections connections;
    CPostedAction openMenuAction;
    CPostedAction loadPresetAction;
    CEditorAction savePresetAction;
    CEditorAction displayAboutAction;
    CEditorAction openManualAction;
    CEditorAction openWebsiteAction;
    CEditorAction resetMIDIAction;
    CEditorAction openLegalAction;
    Core::TCommand<CAudioPluginSkinGUI> midiInputEdited;
    Core::TCommand<CAudioPluginSkinGUI> midiOutputEdited;
    std::unique_ptr<CHistoryAction> undoAction;
    std::unique_ptr<CHistoryAction> redoAction;
    mutable System::CCriticalSection lock;
    Serialization::CMemDataObject presetSettingsUIState;
    Serialization::CMemDataObject globalSettingsUIState;
};

}  // namespace Plugin
}  // namespace Audio
}  // namespace Quarn
