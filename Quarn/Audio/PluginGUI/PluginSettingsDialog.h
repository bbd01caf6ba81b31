#pragma once

#include "Quarn/Audio/Plugin/AutomationSetting.h"
#include "Quarn/Audio/Plugin/MIDICCMessage.h"
#include "Quarn/Audio/Plugin/MIDICCSetting.h"
#include "Quarn/Audio/PluginGUI/AutomationSettingsPane.h"
#include "Quarn/Audio/PluginGUI/GeneralSettingsPane.h"
#include "Quarn/Audio/PluginGUI/MIDICCSettingsPane.h"
#include "Quarn/Core/Command.h"
#include "Quarn/GUI/OSX/Button.h"
#include "Quarn/GUI/OSX/TabWidget.h"
#include "Quarn/GUI/OSX/Window.h"
#include "Quarn/GUI/WidgetEventsTarget.h"
#include "Quarn/Serialization/Serializable.h"

namespace Quarn {
namespace Audio {
namespace Plugin {

// The modal window in which the user edits the plug-in's settings: the pages "General",
// "MIDI Input", "MIDI Output" and "Automation Output" with "Ok" and "Cancel" below. It keeps no
// settings of its own: its pages edit the working copies the editor hands it, and it only tells
// whether the user left with "Ok". Its own state, the page shown, goes to and comes from a data
// stream the editor keeps between openings ("v" 0, "tab").
class CPluginSettingsDialog : public virtual Serialization::ISerializable,
                              public GUI::CWindow,
                              protected GUI::CWidgetEventsTarget
{
public:
    // The global settings pass a refresh rate and no flags; a preset's settings the four flags
    // and no refresh rate. Nothing is owned, and everything must outlive the dialog.
    CPluginSettingsDialog(const IConstMIDICCMessage* lastMessage, DataModel::CCaptureText* skinPath,
                          const IConstSettingsParams* inputParams, IMIDICCSettings* inputMappings,
                          const IConstSettingsParams* outputParams, IMIDICCSettings* outputMappings,
                          IAutomationSettings* automation, CRefreshRate* refreshRate, CDefaultFlag* useGlobalSkin,
                          CDefaultFlag* useGlobalInput, CDefaultFlag* useGlobalOutput,
                          CDefaultFlag* useGlobalAutomation);
    ~CPluginSettingsDialog() override;

    bool CreateNative(void* parentWindow) override { return CreateWindow(parentWindow); }
    GUI::IWidgetEventsTarget* GetEventsTarget() override { return this; }

    // Runs the window modally until it closes; true only when "Ok" closed it.
    bool ShowModal();
    bool Serialize(Serialization::IWriteDataStream& stream) const override;
    // Selects the page stored; a stream without "v" or "tab" selects nothing and answers false.
    bool DeSerialize(const Serialization::IReadDataStream& stream) override;

    void OnOk();
    void OnCancel();

    GUI::Widgets::CTabWidget& GetTabWidget() { return tabWidget; }
    CGeneralSettingsPane& GetGeneralPane() { return generalPane; }
    CMIDICCSettingsPane& GetInputPane() { return inputPane; }
    CMIDICCSettingsPane& GetOutputPane() { return outputPane; }
    CAutomationSettingsPane& GetAutomationPane() { return automationPane; }
    GUI::Widgets::CButton& GetOkButton() { return okButton; }
    GUI::Widgets::CButton& GetCancelButton() { return cancelButton; }

    static const Core::C2DSize kPageSize;
    static const Core::C2DSize kTabWidgetSize;

private:
    bool OnCreated(GUI::IWindowCreateEvent& event) override;
    void OnDestroying(GUI::IEvent& event) override;
    void AddPage(GUI::Widgets::CScrollablePane& page, const char* label);
    void Close(bool ok);

    Core::TCommand<CPluginSettingsDialog> okListener;
    Core::TCommand<CPluginSettingsDialog> cancelListener;
    bool listening;
    mutable GUI::Widgets::CTabWidget tabWidget;
    CGeneralSettingsPane generalPane;
    CMIDICCSettingsPane inputPane;
    CMIDICCSettingsPane outputPane;
    CAutomationSettingsPane automationPane;
    GUI::Widgets::CButton okButton;
    GUI::Widgets::CButton cancelButton;
    bool result;
};

}  // namespace Plugin
}  // namespace Audio
}  // namespace Quarn
