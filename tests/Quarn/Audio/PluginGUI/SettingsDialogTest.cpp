#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "EditorTestSupport.h"
#include "Quarn/Audio/Plugin/MIDIController.h"
#include "Quarn/Audio/PluginGUI/PluginSettingsDialog.h"
#include "Quarn/Audio/Plugin/MIDICCSetting.h"
#include "Quarn/CoreUtilities/DynamicCollection.h"
#include "Quarn/DataModel/CaptureParam.h"
#include "Quarn/GUI/OSX/OSXNative.h"

namespace {

using namespace EditorTest;

id Native(GUI::IWidget& widget)
{
    return static_cast<id>(widget.GetNativeHandle());
}

void Click(GUI::IWidget& widget)
{
    ObjCSend(Native(widget), "performClick:", static_cast<id>(nullptr));
}

bool IsEnabled(GUI::IWidget& widget)
{
    return ObjCSend<BOOL>(Native(widget), "isEnabled") != NO;
}

std::string Shown(GUI::IWidget& field)
{
    return NSStringToStd(ObjCSend<id>(Native(field), "stringValue"));
}

class SettingsDialog : public CEditorFixture
{
protected:
    void SetUp() override
    {
        CEditorFixture::SetUp();
        inputs.Add("Bypass", 0.0f, 1.0f);
        inputs.Add("Gain", -24.0f, 24.0f, "dB");
        inputs.Add("Freq", 20.0f, 20000.0f, "Hz");
        outputs.Add("Level", -60.0f, 0.0f, "dB");
        outputs.Add("Peak", -60.0f, 0.0f, "dB");
        settings->SetParamInfos(inputs.infos, outputs.infos);
        midi.reset(new CMIDIController(inputs.GetCount(), outputs.GetCount()));
        Write("global.xml", kGoodSkin);
        settings->SetSkinFile((data + "/global.xml").c_str());
        connections.inputParams = &inputs;
        connections.outputParams = &outputs;
        connections.midiController = midi.get();
        connections.midiInputDefault = &inputDefault;
        connections.midiOutputDefault = &outputDefault;
        connections.automationOutputDefault = &automationDefault;
    }
    void TearDown() override
    {
        editor.reset();
        CEditorFixture::TearDown();
    }
    void Open()
    {
        Connect();
        ASSERT_TRUE(editor->Attach(content));
    }

    static CPluginSettingsDialog& Dialog(id window)
    {
        auto* dialog = dynamic_cast<CPluginSettingsDialog*>(GUI::OSXNative::GetWindowBase(window));
        EXPECT_NE(nullptr, dialog);
        return *dialog;
    }
    // Types into a field and ends its edit, as the user does before leaving it.
    static void Type(id window, GUI::Widgets::CTextEditBoxBase& field, const char* text)
    {
        field.SelectAll();
        for (const char* c = text; *c != '\0'; ++c)
        {
            const char key[2] = {*c, '\0'};
            AppKitDriver::SendKey(window, NSKeyDown, key);
            AppKitDriver::SendKey(window, NSKeyUp, key);
        }
        ObjCSend<BOOL>(window, "makeFirstResponder:", static_cast<id>(nullptr));
    }
    // The labels of the dialog's pages, in order.
    static std::vector<std::string> Tabs(CPluginSettingsDialog& dialog)
    {
        id tabView = Native(dialog.GetTabWidget());
        std::vector<std::string> labels;
        for (NSInteger i = 0; i < ObjCSend<NSInteger>(tabView, "numberOfTabViewItems"); ++i)
            labels.push_back(NSStringToStd(ObjCSend<id>(ObjCSend<id>(tabView, "tabViewItemAtIndex:", i), "label")));
        return labels;
    }
    // Keys reach only the fields of the page shown.
    static void ShowPage(CPluginSettingsDialog& dialog, int index) { dialog.GetTabWidget().SelectTab(index); }
    static int SelectedTab(CPluginSettingsDialog& dialog) { return dialog.GetTabWidget().GetSelectedTab(); }

    // How the user leaves the dialog.
    static NSInteger Leave(id window, const std::string& how)
    {
        CPluginSettingsDialog& dialog = Dialog(window);
        if (how == "Ok")
            Click(dialog.GetOkButton());
        else if (how == "Cancel")
            Click(dialog.GetCancelButton());
        else if (how == "Escape")
            AppKitDriver::SendKey(window, NSKeyDown, "\x1b");
        return 0;
    }

    const IMIDICCSetting& PresetInput(int i) { return midi->GetInputCCSettings().Get(i); }

    CParams inputs, outputs;
    std::unique_ptr<CMIDIController> midi;
    CDefaultFlag inputDefault{false}, outputDefault{false}, automationDefault{false};
};

// What the user edits reaches the preset on Ok only; Cancel, Escape and a run that ends
// without an answer drop it, and only Ok stores an undo step.
TEST_F(SettingsDialog, PresetDialogAppliesOnlyOnOk)
{
    Open();
    struct SCase
    {
        const char* leave;
        bool applied;
    };
    const SCase cases[] = {{"Ok", true}, {"Cancel", false}, {"Escape", false}, {"nothing", false}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.leave);
        midi->GetInputCCList().GetElement(1).SetNumber(7);
        midi->GetInputCCList().GetElement(1).SetEnabled(false);
        midi->GetAutomationList().GetElement(0).SetEnabled(false);
        inputDefault.SetValue(false);
        automationDefault.SetValue(false);
        const int stores = history.stores;
        // The editor's refresh event follows Ok, after its undo step.
        std::vector<int> storesAtRefresh;
        CCommandFunction refreshed([&] { storesAtRefresh.push_back(history.stores); });
        editor->GetRefreshEvent().AddListener(&refreshed);
        bool ran = false;
        onWindow = [&](id window) {
            ran = true;
            CPluginSettingsDialog& dialog = Dialog(window);
            EXPECT_EQ((std::vector<std::string>{"General", "MIDI Input", "MIDI Output", "Automation Output"}),
                      Tabs(dialog));
            const auto& row = dialog.GetInputPane().GetRows().at(1);
            ShowPage(dialog, 1);
            EXPECT_EQ("7", Shown(*row.cc));
            Type(window, *row.cc, "300");  // beyond the range: the largest number
            EXPECT_EQ("127", Shown(*row.cc));
            Click(*row.enable);
            Click(*dialog.GetAutomationPane().GetEnableBoxes().at(0));
            // The edits are in the working copies at once, not in the preset.
            EXPECT_EQ(7, PresetInput(1).GetNumber());
            Leave(window, c.leave);
            // Ok, Cancel and Escape close the window; a run that ends otherwise leaves it open.
            EXPECT_EQ(c.leave == std::string("nothing"), GUI::OSXNative::GetWindowBase(window) != nullptr);
            return NSInteger(0);
        };
        editor->OpenPresetSettings();
        EXPECT_TRUE(ran);
        EXPECT_EQ(c.applied ? 127 : 7, PresetInput(1).GetNumber());
        EXPECT_EQ(c.applied, PresetInput(1).IsEnabled());
        EXPECT_EQ(c.applied, midi->GetAutomationSettings().Get(0).IsEnabled());
        EXPECT_EQ(stores + (c.applied ? 1 : 0), history.stores);
        EXPECT_EQ(c.applied ? std::vector<int>{stores + 1} : std::vector<int>{}, storesAtRefresh);
        editor->GetRefreshEvent().RemoveListener(&refreshed);
    }
    ASSERT_EQ(4u, windows.size());
}

// With "Use global setting" set, the page's controls are off and Ok gives the preset the
// global mappings whatever the working copy holds; clearing it makes the copy the preset's.
TEST_F(SettingsDialog, UseGlobalFlags)
{
    CMIDICCSettings global(inputs.GetCount());
    settings->GetInputCCSettings(global);
    global.GetElement(2).SetNumber(42);
    settings->SetInputCCSettings(global);
    CAutomationSettings automation(outputs.GetCount());
    automation.GetElement(1).SetEnabled(true);
    settings->SetAutomationSettings(automation);
    Open();

    inputDefault.SetValue(true);
    automationDefault.SetValue(true);
    onWindow = [&](id window) {
        CPluginSettingsDialog& dialog = Dialog(window);
        CMIDICCSettingsPane& pane = dialog.GetInputPane();
        const auto& row = pane.GetRows().at(2);
        EXPECT_TRUE(IsEnabled(*pane.GetUseGlobalBox()));
        for (GUI::IWidget* control : std::vector<GUI::IWidget*>{
                 row.channel, row.cc, row.enable, row.learn, row.response, pane.GetAllRow().channel,
                 pane.GetAllRow().enable, pane.GetAllRow().response})
            EXPECT_FALSE(IsEnabled(*control));
        EXPECT_FALSE(row.min->IsEnabled());
        // The output page has its own flag, clear: its controls stay on.
        EXPECT_TRUE(IsEnabled(*dialog.GetOutputPane().GetRows().at(0).enable));
        EXPECT_FALSE(IsEnabled(*dialog.GetAutomationPane().GetAllEnableBox()));
        // An edit made before the flag went on does not survive Ok.
        ShowPage(dialog, 1);
        Click(*pane.GetUseGlobalBox());
        EXPECT_TRUE(IsEnabled(*row.cc));
        Type(window, *row.cc, "9");
        Click(*pane.GetUseGlobalBox());
        EXPECT_FALSE(IsEnabled(*row.cc));
        return Leave(window, "Ok");
    };
    editor->OpenPresetSettings();
    EXPECT_EQ(42, PresetInput(2).GetNumber());
    EXPECT_TRUE(midi->GetAutomationSettings().Get(1).IsEnabled());
    EXPECT_TRUE(inputDefault.GetValue());

    // Cleared: the copy is the preset's own, and so is the flag.
    onWindow = [&](id window) {
        CPluginSettingsDialog& dialog = Dialog(window);
        CMIDICCSettingsPane& pane = dialog.GetInputPane();
        ShowPage(dialog, 1);
        Click(*pane.GetUseGlobalBox());
        Type(window, *pane.GetRows().at(2).cc, "9");
        return Leave(window, "Ok");
    };
    editor->OpenPresetSettings();
    EXPECT_EQ(9, PresetInput(2).GetNumber());
    EXPECT_FALSE(inputDefault.GetValue());
    EXPECT_TRUE(automationDefault.GetValue());
}

// The user sees the "working" cursor while the dialog builds its pages, and the cursor of before
// again once it shows.
TEST_F(SettingsDialog, WorkingCursorWhileThePagesAreBuilt)
{
    Open();
    const auto current = [] { return NSStringToStd(ObjCSend<id>(NSCursor_currentCursor(), "name")); };
    ObjCSend(NSCursor_IBeamCursor(), "set");
    std::vector<std::string> whileBuilding;
    std::string whileShown;
    bool shown = false;
    inputs.onRead = [&] {
        if (!shown)
            whileBuilding.push_back(current());
    };
    onWindow = [&](id window) {
        shown = true;
        whileShown = current();
        return Leave(window, "Cancel");
    };
    editor->OpenPresetSettings();
    inputs.onRead = nullptr;
    ASSERT_FALSE(whileBuilding.empty());
    EXPECT_EQ(std::vector<std::string>(whileBuilding.size(), "arrow"), whileBuilding);
    EXPECT_EQ("IBeam", whileShown);
    EXPECT_EQ("IBeam", current());
}

// The All row writes a channel, the enable flag and a response into every row, also when the
// committed channel is the one it already shows; the rows do not write back into it.
TEST_F(SettingsDialog, AllRowSetsEveryRow)
{
    Open();
    for (int i = 0; i < inputs.GetCount(); ++i)
        midi->GetInputCCList().GetElement(i).SetChannel(i + 3);
    onWindow = [&](id window) {
        CPluginSettingsDialog& dialog = Dialog(window);
        CMIDICCSettingsPane& input = dialog.GetInputPane();
        const auto& all = input.GetAllRow();
        ShowPage(dialog, 1);
        EXPECT_EQ("0", Shown(*all.channel));  // any channel, on the input page
        Type(window, *all.channel, "0");
        for (const auto& row : input.GetRows())
            EXPECT_EQ("0", Shown(*row.channel));
        Type(window, *all.channel, "40");  // beyond 16: the All row keeps to its range
        for (const auto& row : input.GetRows())
            EXPECT_EQ("16", Shown(*row.channel));
        Click(*all.enable);
        all.response->OnItemSelected(9);
        Type(window, *input.GetRows().at(0).channel, "5");
        EXPECT_EQ("16", Shown(*all.channel));

        // The output page starts at channel 1.
        CMIDICCSettingsPane& output = dialog.GetOutputPane();
        ShowPage(dialog, 2);
        EXPECT_EQ("1", Shown(*output.GetAllRow().channel));
        Type(window, *output.GetAllRow().channel, "0");
        EXPECT_EQ("1", Shown(*output.GetRows().at(1).channel));

        CAutomationSettingsPane& automation = dialog.GetAutomationPane();
        Click(*automation.GetEnableBoxes().at(0));
        Click(*automation.GetAllEnableBox());
        Click(*automation.GetAllEnableBox());
        return Leave(window, "Ok");
    };
    editor->OpenPresetSettings();
    for (int i = 0; i < inputs.GetCount(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(i == 0 ? 5 : 16, PresetInput(i).GetChannel());
        EXPECT_TRUE(PresetInput(i).IsEnabled());
        EXPECT_EQ(9, PresetInput(i).GetCurve());
    }
    EXPECT_EQ(1, midi->GetOutputCCSettings().Get(1).GetChannel());
    for (int i = 0; i < outputs.GetCount(); ++i)
        EXPECT_FALSE(midi->GetAutomationSettings().Get(i).IsEnabled());
}

// Learn takes the last control change at once and follows the next ones; one row learns at a
// time; before any message came, Learn leaves the row as it was.
TEST_F(SettingsDialog, LearnFollowsIncomingControlChanges)
{
    Open();
    midi->GetInputCCList().GetElement(1).SetChannel(4);
    midi->GetInputCCList().GetElement(1).SetNumber(11);
    CMIDICCMessage received;
    const auto receive = [&](int channel, int number) {
        received.SetChannel(channel);
        received.SetNumber(number);
        midi->GetLastMessage().Assign(received, true);
    };
    onWindow = [&](id window) {
        CPluginSettingsDialog& dialog = Dialog(window);
        const auto& rows = dialog.GetInputPane().GetRows();
        Click(*rows.at(1).learn);
        EXPECT_EQ("4", Shown(*rows.at(1).channel));
        EXPECT_EQ("11", Shown(*rows.at(1).cc));
        Click(*rows.at(1).learn);

        receive(2, 20);
        Click(*rows.at(1).learn);
        EXPECT_EQ("2", Shown(*rows.at(1).channel));
        EXPECT_EQ("20", Shown(*rows.at(1).cc));
        // Row 2 starts learning: row 1 lets go and keeps what it learned.
        Click(*rows.at(2).learn);
        EXPECT_EQ(NSOffState, ObjCSend<NSInteger>(Native(*rows.at(1).learn), "state"));
        receive(9, 33);
        Pump();
        CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.2, false);
        EXPECT_EQ("20", Shown(*rows.at(1).cc));
        EXPECT_EQ("9", Shown(*rows.at(2).channel));
        EXPECT_EQ("33", Shown(*rows.at(2).cc));
        // Learn released: later messages change nothing.
        Click(*rows.at(2).learn);
        receive(10, 50);
        CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.2, false);
        EXPECT_EQ("33", Shown(*rows.at(2).cc));
        return Leave(window, "Ok");
    };
    editor->OpenPresetSettings();
    EXPECT_EQ(2, PresetInput(1).GetChannel());
    EXPECT_EQ(20, PresetInput(1).GetNumber());
    EXPECT_EQ(9, PresetInput(2).GetChannel());
    EXPECT_EQ(33, PresetInput(2).GetNumber());
}

// The dialog comes back on the page it was left on, Ok or not, separately for the two
// commands; a stored state it cannot use opens the first page.
TEST_F(SettingsDialog, RemembersThePageAndSurvivesABadState)
{
    Open();
    std::vector<int> shown;
    onWindow = [&](id window) {
        CPluginSettingsDialog& dialog = Dialog(window);
        shown.push_back(SelectedTab(dialog));
        dialog.GetTabWidget().SelectTab(2);
        return Leave(window, "Cancel");
    };
    editor->OpenPresetSettings();
    editor->OpenPresetSettings();
    editor->OpenGlobalSettings();
    EXPECT_EQ((std::vector<int>{0, 2, 0}), shown);
    int v = -1, tab = -1;
    Serialization::CMemDataObject& state = editor->GetPresetSettingsUIState();
    ASSERT_TRUE(state.ReadInt("v", v));
    ASSERT_TRUE(state.ReadInt("tab", tab));
    EXPECT_EQ(0, v);
    EXPECT_EQ(2, tab);

    struct SCase
    {
        const char* name;
        std::function<void(Serialization::CMemDataObject&)> write;
    };
    const SCase cases[] = {
        {"tab only", [](Serialization::CMemDataObject& s) { s.WriteInt("tab", 3); }},
        {"tab as text", [](Serialization::CMemDataObject& s) { s.WriteInt("v", 0); s.WriteString("tab", "3"); }},
        {"no such page", [](Serialization::CMemDataObject& s) { s.WriteInt("v", 0); s.WriteInt("tab", 99); }},
        {"negative page", [](Serialization::CMemDataObject& s) { s.WriteInt("v", 0); s.WriteInt("tab", -7); }},
        {"empty", [](Serialization::CMemDataObject&) {}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        shown.clear();
        state.Clear();
        c.write(state);
        onWindow = [&](id window) {
            shown.push_back(SelectedTab(Dialog(window)));
            return Leave(window, "Escape");
        };
        editor->OpenPresetSettings();
        EXPECT_EQ(std::vector<int>{0}, shown);
        ASSERT_TRUE(state.ReadInt("tab", tab));
        EXPECT_EQ(0, tab);
    }
}

// The global dialog: every page writes into the global settings, which are saved; a new skin
// file reloads the skin only while the editor shows the global skin.
TEST_F(SettingsDialog, GlobalDialogWritesAndSavesTheGlobalSettings)
{
    Write("other.xml", kGoodSkin);
    Open();
    onWindow = [&](id window) {
        CPluginSettingsDialog& dialog = Dialog(window);
        EXPECT_EQ(nullptr, dialog.GetInputPane().GetUseGlobalBox());
        CGeneralSettingsPane& general = dialog.GetGeneralPane();
        EXPECT_NE(nullptr, general.GetRefreshField());
        if (general.GetRefreshField() != nullptr)
        {
            EXPECT_EQ("50", Shown(*general.GetRefreshField()));
            Type(window, *general.GetRefreshField(), "25");
        }
        Type(window, general.GetPathField(), (data + "/other.xml").c_str());
        ShowPage(dialog, 1);
        Type(window, *dialog.GetInputPane().GetRows().at(1).cc, "77");
        Click(*dialog.GetAutomationPane().GetEnableBoxes().at(1));
        return Leave(window, "Ok");
    };
    editor->OpenGlobalSettings();
    EXPECT_TRUE(GlobalSettingsSaved());
    EXPECT_EQ(25.0, settings->GetOutputRefreshRate());
    CMIDICCSettings global(inputs.GetCount());
    settings->GetInputCCSettings(global);
    EXPECT_EQ(77, global.Get(1).GetNumber());
    CAutomationSettings automation(outputs.GetCount());
    settings->GetAutomationSettings(automation);
    EXPECT_TRUE(automation.Get(1).IsEnabled());
    EXPECT_EQ(data + "/other.xml", editor->GetSkinPath());
    EXPECT_EQ(1, history.stores);
    EXPECT_EQ(0, PresetInput(1).GetNumber() == 77 ? 1 : 0);  // the preset keeps its own

    // The preset shows a skin of its own: the new global skin is saved, not loaded.
    answers = {data + "/global.xml"};
    editor->SetPresetSkin();
    const int stores = history.stores;
    onWindow = [&](id window) {
        Type(window, Dialog(window).GetGeneralPane().GetPathField(), (data + "/other.xml").c_str());
        return Leave(window, "Ok");
    };
    editor->OpenGlobalSettings();
    char* text = nullptr;
    settings->GetSkinFile(text);
    EXPECT_EQ(data + "/other.xml", text);
    delete[] text;
    EXPECT_EQ(data + "/global.xml", editor->GetSkinPath());
    EXPECT_EQ(stores, history.stores);
}

// The General page of a preset: "Use global skin" switches the path controls off; a path of the
// preset's own (typed or browsed) becomes the preset's skin on Ok.
TEST_F(SettingsDialog, GeneralPaneChoosesThePresetSkin)
{
    Write("mine.xml", kGoodSkin);
    Open();
    onWindow = [&](id window) {
        CGeneralSettingsPane& general = Dialog(window).GetGeneralPane();
        EXPECT_EQ(nullptr, general.GetRefreshField());
        EXPECT_FALSE(IsEnabled(general.GetPathField()));
        EXPECT_FALSE(IsEnabled(general.GetBrowseButton()));
        Click(*general.GetUseGlobalBox());
        EXPECT_TRUE(IsEnabled(general.GetBrowseButton()));
        answers = {data + "/mine.xml"};
        Click(general.GetBrowseButton());
        EXPECT_EQ(data + "/mine.xml", Shown(general.GetPathField()));
        return Leave(window, "Ok");
    };
    editor->OpenPresetSettings();
    EXPECT_FALSE(editor->GetUseGlobalSkin());
    EXPECT_EQ(data + "/mine.xml", editor->GetSkinPath());
    EXPECT_TRUE(editor->GetSkinWindow().IsLoaded());
    EXPECT_TRUE(transcript.empty());
}

// Pages exist only for what the plug-in has; without a MIDI controller the preset command does
// nothing, without global settings the global one.
TEST_F(SettingsDialog, PagesFollowTheParameters)
{
    outputs.params.clear();
    connections.outputParams = &outputs;
    midi.reset(new CMIDIController(inputs.GetCount(), 0));
    connections.midiController = midi.get();
    Open();
    std::vector<std::string> tabs;
    onWindow = [&](id window) {
        tabs = Tabs(Dialog(window));
        return Leave(window, "Cancel");
    };
    editor->OpenPresetSettings();
    EXPECT_EQ((std::vector<std::string>{"General", "MIDI Input"}), tabs);

    connections.midiController = nullptr;
    connections.defaultSettings = nullptr;
    editor->SetConnections(&connections);
    ASSERT_TRUE(editor->Attach(content));
    editor->OpenPresetSettings();
    editor->OpenGlobalSettings();
    EXPECT_EQ(1u, windows.size());
}

TEST_F(SettingsDialog, ResetPresetMIDISettingsTakesTheGlobalMappings)
{
    CMIDICCSettings global(inputs.GetCount());
    settings->GetInputCCSettings(global);
    global.GetElement(1).SetNumber(99);
    settings->SetInputCCSettings(global);
    Open();
    midi->GetAutomationList().GetElement(0).SetEnabled(true);
    midi->GetInputCCList().GetElement(1).SetNumber(3);
    editor->GetResetPresetMIDISettingsAction().Execute();
    EXPECT_EQ(99, PresetInput(1).GetNumber());
    EXPECT_TRUE(inputDefault.GetValue());
    EXPECT_TRUE(outputDefault.GetValue());
    EXPECT_FALSE(automationDefault.GetValue());
    EXPECT_TRUE(midi->GetAutomationSettings().Get(0).IsEnabled());
    EXPECT_EQ(1, history.stores);
}

TEST(CopyMIDICCSettings, CopiesTheCommonEntriesOnly)
{
    CMIDICCSettings source(2), destination(3);
    IMIDICCSetting& from = source.GetElement(1);
    from.SetChannel(5);
    from.SetNumber(64);
    from.SetEnabled(true);
    from.SetCurve(2);
    from.SetMin(-3.0f);
    from.SetMax(7.0f);
    destination.GetElement(2).SetNumber(12);
    CopyMIDICCSettings(source, destination);
    const IMIDICCSetting& to = destination.Get(1);
    EXPECT_EQ(5, to.GetChannel());
    EXPECT_EQ(64, to.GetNumber());
    EXPECT_TRUE(to.IsEnabled());
    EXPECT_EQ(2, to.GetCurve());
    EXPECT_EQ(-3.0f, to.GetMin());
    EXPECT_EQ(7.0f, to.GetMax());
    EXPECT_EQ(12, destination.Get(2).GetNumber());
    CopyMIDICCSettings(destination, source);  // the shorter destination: no entry beyond it
    EXPECT_EQ(2, source.GetCount());
}

}  // namespace
