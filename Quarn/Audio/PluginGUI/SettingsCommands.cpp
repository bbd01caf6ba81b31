// The editor's settings commands: the settings dialog opened on working copies of the preset's
// or the global settings, and the preset's MIDI mappings reset to the global ones.

#include <string>

#include "Quarn/Audio/Plugin/AudioPluginDefaultSettings.h"
#include "Quarn/Audio/Plugin/MIDICCSetting.h"
#include "Quarn/Audio/Plugin/MIDIController.h"
#include "Quarn/Audio/PluginGUI/AudioPluginSkinGUI.h"
#include "Quarn/Audio/PluginGUI/PluginSettingsDialog.h"
#include "Quarn/Containers/VectorAdapter.h"
#include "Quarn/DataModel/ProductInfo.h"

namespace Quarn {
namespace Audio {
namespace Plugin {

namespace {

typedef Containers::TConstVectorAdapter<DataModel::TICaptureObject<float, DataModel::Objects::IConstParamInfo>,
                                        IConstSettingsParam>
    CParamsView;

// What one opening of the settings dialog works on; nothing reaches the plug-in before Ok.
struct CSettingsCopies
{
    // noMessage is declared before lastMessage, so it is already constructed when the proxy takes
    // its address. Without a MIDI controller the proxy follows that message, which nothing ever
    // changes.
    CSettingsCopies(const IPluginGUIConnections& connections, System::ITimerProvider* timers)
        : lastMessage(connections.GetMIDIController() != nullptr ? &connections.GetMIDIController()->GetLastMessage()
                                                                 : &noMessage,
                      timers),
          inputParams(connections.GetInputParams()),
          outputParams(connections.GetOutputParams())
    {}

    // Working copies that the dialog edits. They reach the plug-in's settings or the preset only
    // after the dialog returns Ok; Cancel drops them with this object.
    CMIDICCSettings input;
    CMIDICCSettings output;
    CAutomationSettings automation;
    DataModel::CCaptureText skinFile;
    // Learn has nothing to follow without a MIDI controller.
    CMIDICCMessage noMessage;
    CConstMIDICCMessageTimerProxy lastMessage;
    CParamsView inputParams;
    CParamsView outputParams;
};

// Prefixes the product name and a space to the words. A product named "Foo" gives "Foo Global
// Settings"; without product info the title is just the words.
std::string Title(const DataModel::Objects::IConstProductInfo* product, const char* what)
{
    if (product == nullptr)
        return what;
    return std::string(product->GetName()) + " " + what;
}

// Shows the dialog as a window of the editor's, on the page it showed last time, and runs it.
bool RunDialog(CPluginSettingsDialog& dialog, void* parentWindow, const std::string& title,
               Serialization::CMemDataObject& uiState)
{
    // The dialog is created, titled, centred and given its saved page while hidden, so it first
    // appears already in place. Centring runs only when a native handle exists.
    dialog.SetVisible(false);
    dialog.CreateWithParent(parentWindow);
    dialog.SetTitle(title.c_str());
    if (dialog.GetNativeHandle() != nullptr)
        GUI::CenterOnScreen(dialog);
    // Restores the page state that was saved into uiState after the previous run of the same
    // dialog.
    dialog.DeSerialize(uiState);
    dialog.SetVisible(true);
    // ShowModal returns only when the dialog closes; true means Ok and lets the caller write the
    // copies back.
    return dialog.ShowModal();
}

}  // namespace

// Overwrites the preset's input and output CC lists with the global ones and sets both connection
// flags to follow the global settings. Automation is left untouched. Nothing happens without both
// a MIDI controller and default settings.
void CAudioPluginSkinGUI::ResetPresetMIDISettings()
{
    IMIDIController* midi = connections.midiController;
    IAudioPluginDefaultSettings* settings = connections.defaultSettings;
    if (midi == nullptr || settings == nullptr)
        return;
    settings->GetInputCCSettings(midi->GetInputCCSettings());
    settings->GetOutputCCSettings(midi->GetOutputCCSettings());
    if (connections.midiInputDefault != nullptr)
        connections.midiInputDefault->SetValue(true);
    if (connections.midiOutputDefault != nullptr)
        connections.midiOutputDefault->SetValue(true);
    StoreUndoStep();
}

void CAudioPluginSkinGUI::OpenGlobalSettings()
{
    IAudioPluginDefaultSettings* settings = connections.defaultSettings;
    if (settings == nullptr)
        return;
    // Each list is sized to its parameter count before the global settings fill it, so every
    // parameter has an entry to edit. Automation entries follow the output parameters.
    CSettingsCopies copies(connections, skinWindow.GetTimerProvider());
    copies.input.SetSize(copies.inputParams.GetCount());
    settings->GetInputCCSettings(copies.input);
    copies.output.SetSize(copies.outputParams.GetCount());
    settings->GetOutputCCSettings(copies.output);
    copies.automation.SetSize(copies.outputParams.GetCount());
    settings->GetAutomationSettings(copies.automation);
    // The output refresh rate appears only in this dialog; the preset dialog passes null in its
    // place.
    CRefreshRate refreshRate(settings->GetOutputRefreshRate());
    copies.skinFile.SetValue(GlobalSkinFile().c_str());

    bool ok = false;
    {
        // The four trailing nulls are the use-global flags. Without them the pages switch no
        // controls off and show no use-global rows.
        CPluginSettingsDialog dialog(&copies.lastMessage, &copies.skinFile, &copies.inputParams, &copies.input,
                                     &copies.outputParams, &copies.output, &copies.automation, &refreshRate,
                                     nullptr, nullptr, nullptr, nullptr);
        ok = RunDialog(dialog, skinWindow.GetNativeWindow(), Title(connections.productInfo, "Global Settings"),
                       globalSettingsUIState);
        // The page state is saved after both Ok and Cancel. Clearing first keeps the previous
        // run's state from mixing in.
        globalSettingsUIState.Clear();
        dialog.Serialize(globalSettingsUIState);
    }
    if (!ok)
        return;
    // Each global list, the skin path and the refresh rate are written, then Save persists them
    // together.
    settings->SetInputCCSettings(copies.input);
    settings->SetOutputCCSettings(copies.output);
    settings->SetAutomationSettings(copies.automation);
    settings->SetSkinFile(copies.skinFile.GetValue());
    settings->SetOutputRefreshRate(refreshRate.GetValue());
    settings->Save();
    // The new global skin reloads only when the preset follows the global skin, the path really
    // changed, and a window exists to show it.
    if (useGlobalSkin && skinPath != copies.skinFile.GetValue() && skinWindow.IsCreated())
    {
        skinPath = copies.skinFile.GetValue();
        LoadSkinWithFallbacks();
        StoreUndoStep();
    }
}

// Requires a MIDI controller. Default settings may be missing; then the lists flagged to follow
// the global settings keep what the preset already has.
void CAudioPluginSkinGUI::OpenPresetSettings()
{
    IMIDIController* midi = connections.midiController;
    if (midi == nullptr)
        return;
    IAudioPluginDefaultSettings* settings = connections.defaultSettings;
    CSettingsCopies copies(connections, skinWindow.GetTimerProvider());
    copies.input.CopyFrom(midi->GetInputCCSettings());
    copies.output.CopyFrom(midi->GetOutputCCSettings());
    copies.automation.CopyFrom(midi->GetAutomationSettings());
    // A missing connection flag counts as clear, so that list starts as the preset's own.
    const auto flag = [](const CDefaultFlag* given) { return given != nullptr && given->GetValue(); };
    CDefaultFlag useGlobalInput(flag(connections.midiInputDefault));
    CDefaultFlag useGlobalOutput(flag(connections.midiOutputDefault));
    CDefaultFlag useGlobalAutomation(flag(connections.automationOutputDefault));
    // The dialog edits a copy of the skin flag, so Cancel leaves useGlobalSkin unchanged.
    CDefaultFlag useGlobalSkinCopy(useGlobalSkin);
    copies.skinFile.SetValue(skinPath.GetCString());

    bool ok = false;
    {
        CPluginSettingsDialog dialog(&copies.lastMessage, &copies.skinFile, &copies.inputParams, &copies.input,
                                     &copies.outputParams, &copies.output, &copies.automation, nullptr,
                                     &useGlobalSkinCopy, &useGlobalInput, &useGlobalOutput, &useGlobalAutomation);
        ok = RunDialog(dialog, skinWindow.GetNativeWindow(),
                       Title(connections.productInfo, "Current Preset Settings"), presetSettingsUIState);
        presetSettingsUIState.Clear();
        dialog.Serialize(presetSettingsUIState);
    }
    if (!ok)
        return;

    // A clear flag stores the dialog's edits in the preset. A set flag reloads the preset's list
    // from the global settings and discards the edits.
    if (!useGlobalInput.GetValue())
        CopyMIDICCSettings(copies.input, midi->GetInputCCSettings());
    else if (settings != nullptr)
        settings->GetInputCCSettings(midi->GetInputCCSettings());
    if (!useGlobalOutput.GetValue())
        CopyMIDICCSettings(copies.output, midi->GetOutputCCSettings());
    else if (settings != nullptr)
        settings->GetOutputCCSettings(midi->GetOutputCCSettings());
    IAutomationSettings& automation = midi->GetAutomationSettings();
    if (!useGlobalAutomation.GetValue())
        CopyAutomationSettings(copies.automation, automation);
    else if (settings != nullptr)
        settings->GetAutomationSettings(automation);
    // The connection flags are written after the lists so they describe the lists as stored.
    if (connections.midiInputDefault != nullptr)
        connections.midiInputDefault->SetValue(useGlobalInput.GetValue());
    if (connections.midiOutputDefault != nullptr)
        connections.midiOutputDefault->SetValue(useGlobalOutput.GetValue());
    if (connections.automationOutputDefault != nullptr)
        connections.automationOutputDefault->SetValue(useGlobalAutomation.GetValue());

    useGlobalSkin = useGlobalSkinCopy.GetValue();
    // Following the global skin without default settings yields an empty path. If skinPath is not
    // empty, that counts as a change and is stored.
    const std::string newSkin =
        useGlobalSkin ? (settings != nullptr ? GlobalSkinFile() : std::string()) : copies.skinFile.GetValue();
    if (newSkin != skinPath.GetCString())
    {
        // Without a skin shown the choice still stands: the next attach loads it.
        skinPath = newSkin.c_str();
        if (skinWindow.IsCreated())
            LoadSkinWithFallbacks();
    }
    // The undo step and the refresh notification run on every Ok, even when nothing changed.
    StoreUndoStep();
    refreshEvent.Notify();
}

}  // namespace Plugin
}  // namespace Audio
}  // namespace Quarn
