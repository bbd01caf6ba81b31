#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <deque>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "EndlessFifo.h"
#include "HangGuard.h"
#include "Platform/AppKit/Controls.h"
#include "Platform/AppKit/Driver.h"
#include "Platform/AppKit/Process.h"
#include "Platform/CoreFoundation/CoreFoundation.h"
#include "Quarn/Audio/Plugin/AudioPluginDataPath.h"
#include "Quarn/Audio/Plugin/AudioPluginDefaultSettings.h"
#include "Quarn/Audio/Plugin/AudioPluginModel.h"
#include "Quarn/Audio/Plugin/MIDIController.h"
#include "Quarn/Audio/Plugin/Preset.h"
#include "Quarn/Audio/PluginGUI/AudioPluginSkinGUI.h"
#include "Quarn/Containers/Vector.h"
#include "Quarn/Core/FilePath.h"
#include "Quarn/DataModel/ProductInfo.h"
#include "Quarn/Graphics/GraphicsTestUtilities.h"
#include "Quarn/GUI/OSX/WidgetTestSupport.h"
#include "Quarn/Serialization/HistoryManager.h"
#include "Quarn/Serialization/IncrementalHistoryManager.h"
#include "Quarn/Serialization/MemDataObject.h"
#include "Quarn/SkinEngine/SkinModel.h"
#include "Quarn/System/CancellablePost.h"
#include "tests/Quarn/Audio/PluginGUI/EditorTestSupport.h"
#include "Quarn/Audio/DSP/AllocationCounter.h"

namespace {

using namespace Quarn;
using namespace Quarn::Audio::Plugin;
using AppKitDriver::CModalRequest;
using namespace EditorTest;

class CNamedPreset : public IPreset
{
public:
    CNamedPreset(std::string name, std::vector<std::string>& log) : name(std::move(name)), log(log) {}
    const char* GetName() const override { return name.c_str(); }
    void Apply() override { log.push_back("apply " + name); }
    std::string name;
    std::vector<std::string>& log;
};

class CPresetList : public Containers::IVector<IPreset>
{
public:
    int GetCount() const override { return int(presets.size()); }
    const IPreset& Get(int index) const override { return *presets[size_t(index)]; }
    IPreset& Get(int index) override { return *presets[size_t(index)]; }
    std::vector<std::unique_ptr<CNamedPreset>> presets;
};

class Editor : public EditorTest::CEditorFixture
{
};

const std::string kCouldNotLoad = "Error: Could not load skin. Please choose a valid skin file.";
const std::string kLoadingGlobal = "Information: Loading global skin.";
const std::string kGlobalFailed = "Error: Could not load global skin. Loading factory default skin instead.";
const std::string kReinstall = "Error: Could not load factory default skin. Please reinstall the software.";

TEST_F(Editor, SkinFallbackMatrix)
{
    struct SCase
    {
        const char* name;
        const char* preset;  // null: the editor follows the global skin
        const char* global;
        const char* factory;
        std::vector<std::string> chooser;  // file names under the data folder, "" cancels
        std::vector<std::string> messages;
        const char* finalSkin;  // file name, "" for none
        bool useDefault;
        bool saved;
        bool loaded;
    };
    const SCase cases[] = {
        {"global good", nullptr, "good", "good", {}, {}, "global.xml", true, true, true},
        {"preset good", "good", "good", "good", {}, {}, "preset.xml", false, false, true},
        {"preset bad, cancel", "bad", "good", "good", {""}, {kCouldNotLoad, kLoadingGlobal}, "global.xml", true, true, true},
        {"preset bad, two picks", "bad", "good", "good", {"bad.xml", "good.xml"}, {kCouldNotLoad, kCouldNotLoad},
         "good.xml", false, false, true},
        {"global bad, cancel", nullptr, "bad", "good", {""}, {kCouldNotLoad}, "Skins/default.xml", true, true, true},
        {"all bad but factory", "bad", "bad", "good", {""}, {kCouldNotLoad, kLoadingGlobal, kGlobalFailed},
         "Skins/default.xml", true, true, true},
        {"nothing loads", nullptr, "bad", "bad", {""}, {kCouldNotLoad, kReinstall}, "Skins/default.xml", true, false,
         false},
        {"global skin picked", nullptr, "bad", "bad", {"good.xml"}, {kCouldNotLoad}, "good.xml", true, true, true},
        // A state from elsewhere may name any file: only an existing .xml file is tried.
        {"preset not a skin", "/etc/hostname", "good", "good", {""}, {kCouldNotLoad, kLoadingGlobal}, "global.xml",
         true, true, true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        transcript.clear();
        std::remove(paths->GetGlobalSettingsPath());
        Write("good.xml", kGoodSkin);
        Write("bad.xml", kBadSkin);
        Write("global.xml", std::string(c.global) == "good" ? kGoodSkin : kBadSkin);
        Write("preset.xml", c.preset != nullptr && std::string(c.preset) == "good" ? kGoodSkin : kBadSkin);
        Write("Skins/default.xml", std::string(c.factory) == "good" ? kGoodSkin : kBadSkin);
        settings->SetSkinFile((data + "/global.xml").c_str());
        for (const std::string& answer : c.chooser)
            answers.push_back(answer.empty() ? answer : data + "/" + answer);
        Connect();
        if (c.preset != nullptr)
            ReadPresetSkin(c.preset[0] == '/' ? c.preset : "preset.xml");
        ASSERT_TRUE(editor->Attach(content));
        EXPECT_EQ(c.messages, transcript);
        EXPECT_EQ(data + "/" + c.finalSkin, editor->GetSkinPath());
        EXPECT_EQ(c.useDefault, editor->GetUseGlobalSkin());
        EXPECT_EQ(c.saved, GlobalSettingsSaved());
        EXPECT_EQ(c.loaded, editor->GetSkinWindow().IsLoaded());
        EXPECT_TRUE(answers.empty());
        if (c.loaded)
        {
            EXPECT_EQ(Core::C2DSize(64, 48), editor->GetSize());
        }
        editor.reset();
        answers.clear();
    }
}

const std::string kOutOfMemory =
    "Error: Could not load skin: the computer ran out of memory. Please close other programs and open the editor again.";

// Settings whose look-up of the factory skin runs what the test sets: its load, the last of the
// fallbacks, is what memory running out is made to reach.
class CFactoryLookUpSettings : public CAudioPluginDefaultSettings
{
public:
    using CAudioPluginDefaultSettings::CAudioPluginDefaultSettings;
    void GetFactoryDefaultSkin(char*& path) const override
    {
        CAudioPluginDefaultSettings::GetFactoryDefaultSkin(path);
        if (onLookUp)
            onLookUp();
    }
    std::function<void()> onLookUp;
};

// A factory skin that memory running out refused is no fault of the install: the editor says that
// memory ran out, never to reinstall, and the next open shows the factory skin. Each allocation
// from the factory skin's look-up on fails in turn: its path, the skin's variables and the start
// of its pre-pass (the window's making after it fails in code of its own).
TEST_F(Editor, AFactorySkinRefusedForMemoryIsSaidSoAndTheNextOpenShowsIt)
{
    Write("global.xml", kBadSkin);
    Write("Skins/default.xml", kGoodSkin);
    CFactoryLookUpSettings lookUp(*paths);
    const std::string global = data + "/global.xml";
    const auto open = [&] {
        // A fallback to the factory skin makes it the global skin.
        lookUp.SetSkinFile(global.c_str());
        transcript.clear();
        answers.assign({""});
        return editor->Attach(content);
    };
    std::size_t refused = 0;
    for (std::size_t nth = 1; nth <= 300; ++nth)
    {
        Connect();
        connections.defaultSettings = &lookUp;
        editor->SetConnections(&connections);
        std::unique_ptr<Quarn::Testing::CAllocationFailure> failure;
        lookUp.onLookUp = [&] {
            if (failure == nullptr)
                failure.reset(new Quarn::Testing::CAllocationFailure(nth));
        };
        EXPECT_TRUE(open()) << nth;
        lookUp.onLookUp = nullptr;
        const bool failed = failure != nullptr && failure->HasFailed();
        failure.reset();
        EXPECT_EQ(0, std::count(transcript.begin(), transcript.end(), kReinstall)) << nth;
        if (editor->GetSkinWindow().IsLoaded())
        {
            EXPECT_EQ((std::vector<std::string>{kCouldNotLoad}), transcript) << nth;
        }
        else
        {
            ++refused;
            EXPECT_TRUE(failed) << nth;
            EXPECT_EQ((std::vector<std::string>{kCouldNotLoad, kOutOfMemory}), transcript) << nth;
        }
        editor->Detach();
        EXPECT_TRUE(open()) << nth;
        EXPECT_TRUE(editor->GetSkinWindow().IsLoaded()) << nth;
        EXPECT_EQ(FactorySkin(), editor->GetSkinPath()) << nth;
        EXPECT_EQ((std::vector<std::string>{kCouldNotLoad}), transcript) << nth;
        editor.reset();
        if (!failed || HasFailure())
            break;
    }
    EXPECT_LT(200u, refused);
}

// A skin refused for memory at any step of its open, its window's view included, leaves nothing
// standing on the plug-in's parameters: the instance deletes them before its editor, which then
// goes without touching them. With memory back, the skin opens and listens to them again.
TEST_F(Editor, ASkinRefusedForMemoryLetsGoOfThePluginsParameters)
{
    std::unique_ptr<CParams> inputs(new CParams);
    CParams outputs;
    CMIDIController midi(2, 0);
    connections.outputParams = &outputs;
    connections.midiController = &midi;
    Write("global.xml", "<SKIN width=\"64\" height=\"48\">"
                        "<INVISIBLE_PARAM_BUTTON param_id=\"dsp.input1\" width=\"64\" height=\"48\"/></SKIN>");
    // A new instance's parameters and a new editor on them, as the instance makes them.
    const auto connect = [&] {
        inputs.reset(new CParams);
        inputs->Add("Bypass", 0.0f, 1.0f);
        inputs->Add("Gain", -24.0f, 24.0f, "dB");
        connections.inputParams = inputs.get();
        settings->SetSkinFile((data + "/global.xml").c_str());
        Connect();
    };
    const auto listeners = [&] {
        return dynamic_cast<Core::CEventProvider&>(inputs->params[1]->GetValueChangedEvent()).GetListenerCount();
    };
    std::size_t refused = 0;
    EXPECT_TRUE(Quarn::Testing::FailEachAllocationInTurn(
        [&](std::size_t nth, auto failing) {
            connect();
            answers.assign({""});
            failing([&] { editor->Attach(content); });
            answers.clear();
            if (editor->GetSkinWindow().IsLoaded())
            {
                EXPECT_LT(0, listeners()) << nth;
                editor.reset();
                return;
            }
            ++refused;
            EXPECT_EQ(0, listeners()) << nth;
            // The instance's order: its parameters go first.
            inputs.reset();
            editor.reset();
        },
        20000));
    EXPECT_LT(0u, refused);
    connect();
    ASSERT_TRUE(editor->Attach(content));
    Pump();
    EXPECT_TRUE(editor->GetSkinWindow().IsLoaded());
    EXPECT_LT(0, listeners());
    editor.reset();
    Pump();
}

// A preset skin whose window no host could show fails like any bad skin: its report names the
// size once, and the editor falls back to the global skin at the global skin's size.
TEST_F(Editor, OversizedPresetSkinsFallBackToTheGlobalSkin)
{
    const auto column = [](int texts) {
        std::string skin = "<SKIN><COLUMN>";
        for (int i = 0; i < texts; ++i)
            skin += "<TEXT text=\"" + std::to_string(i) + "\" width=\"8\" height=\"45\"/>";
        return skin + "</COLUMN></SKIN>";
    };
    struct SCase
    {
        std::string skin;
        const char* message;
    };
    const SCase cases[] = {
        {column(1000), "The skin's window is 8 x 45000 pixels"},
        {"<SKIN width=\"2147483647\" height=\"2147483647\"/>", "SKIN \"width\" of 2147483647 is out of range"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.message);
        transcript.clear();
        Write("global.xml", kGoodSkin);
        Write("preset.xml", c.skin.c_str());
        settings->SetSkinFile((data + "/global.xml").c_str());
        answers.push_back("");
        Connect();
        editor->GetSkinWindow().SetReportEnabled(true);
        ReadPresetSkin("preset.xml");
        ASSERT_TRUE(editor->Attach(content));
        ASSERT_EQ(3u, transcript.size());
        EXPECT_EQ(0u, transcript[0].find("Skin Parsing Error: ")) << transcript[0];
        const size_t at = transcript[0].find(c.message);
        EXPECT_NE(std::string::npos, at) << transcript[0];
        EXPECT_EQ(std::string::npos, transcript[0].find(c.message, at + 1)) << transcript[0];
        EXPECT_EQ(kCouldNotLoad, transcript[1]);
        EXPECT_EQ(kLoadingGlobal, transcript[2]);
        EXPECT_EQ(data + "/global.xml", editor->GetSkinPath());
        EXPECT_TRUE(editor->GetSkinWindow().IsLoaded());
        EXPECT_EQ(Core::C2DSize(64, 48), editor->GetSize());
        editor.reset();
    }
}

// A skin whose first frame draws more than any frame may is refused by its load with the
// reason, and the editor shows the factory skin exactly as it shows it when loaded first.
TEST_F(Editor, ASkinWhoseFirstFramePassesTheBudgetFallsBackToTheFactorySkin)
{
    Write("Skins/default.xml", kGoodSkin);
    settings->SetSkinFile(FactorySkin().c_str());
    Connect();
    ASSERT_TRUE(editor->Attach(content));
    // The host shows the editor once attached, and its run loop draws it.
    editor->SetVisible(true);
    WidgetTest::TurnRunLoop();
    auto factory = WidgetTest::Snapshot(window);
    ASSERT_NE(nullptr, factory);
    editor.reset();

    GraphicsTest::WriteLargePNG(data + "/big.png", 1024, 1024);
    std::string hostile = "<SKIN width=\"1024\" height=\"1024\"><LAYER_STACK>";
    for (int i = 0; i < 80; ++i)
        hostile += "<IMAGE image=\"big.png\"/>";
    Write("global.xml", (hostile + "</LAYER_STACK></SKIN>").c_str());
    settings->SetSkinFile((data + "/global.xml").c_str());
    answers.push_back("");
    transcript.clear();
    Connect();
    editor->GetSkinWindow().SetReportEnabled(true);
    ASSERT_TRUE(editor->Attach(content));
    ASSERT_EQ(2u, transcript.size());
    EXPECT_EQ(0u, transcript[0].find("Skin Parsing Error: ")) << transcript[0];
    EXPECT_NE(std::string::npos, transcript[0].find("The skin draws too much: its first frame weighs more than")) << transcript[0];
    EXPECT_EQ(kCouldNotLoad, transcript[1]);
    EXPECT_EQ(FactorySkin(), editor->GetSkinPath());
    EXPECT_TRUE(editor->GetSkinWindow().IsLoaded());
    EXPECT_EQ(Core::C2DSize(64, 48), editor->GetSize());
    editor->SetVisible(true);
    WidgetTest::TurnRunLoop();
    auto shown = WidgetTest::Snapshot(window);
    ASSERT_NE(nullptr, shown);
    ASSERT_EQ(factory->GetSize(), shown->GetSize());
    int differing = 0, skinColoured = 0;
    for (int y = 0; y < shown->GetSize().height; ++y)
        for (int x = 0; x < shown->GetSize().width; ++x)
        {
            differing += GraphicsTest::Pixel32(*shown, x, y) != GraphicsTest::Pixel32(*factory, x, y) ? 1 : 0;
            skinColoured += (GraphicsTest::Pixel32(*shown, x, y) & 0xFFFFFFu) == 0x203040u ? 1 : 0;
        }
    EXPECT_EQ(0, differing);
    EXPECT_GE(skinColoured, 64 * 48);
    EXPECT_TRUE(GraphicsTest::MatchesSnapshot(*shown, "editor-first-frame-refused", "Quarn/Audio/PluginGUI/snapshots"));
}

TEST_F(Editor, MenuFollowsTheFlagsAndSeparatorsCount)
{
    Write("global.xml", kGoodSkin);
    settings->SetSkinFile((data + "/global.xml").c_str());
    std::vector<std::string> log;
    CPresetList presets;
    presets.presets.emplace_back(new CNamedPreset("Warm", log));
    presets.presets.emplace_back(new CNamedPreset("Bright", log));

    Connect();
    ASSERT_TRUE(editor->Attach(content));
    editor->OpenMenu();
    // No manual, no legal folder, nothing to undo or redo.
    EXPECT_EQ("Set Preset Skin...|*Use Global Skin(off)|-|Undo(off)|Redo(off)|-|Load Preset...|Save Preset...|Preset Settings...|Global Settings...|-|"
              "Check for Updates|Get More Skins|-|About",
              menus.back());

    // With factory presets the check mark moves to index 3; a chosen preset is applied with one
    // undo step.
    connections.presets = &presets;
    connections.history = nullptr;
    connections.state = nullptr;
    editor->SetConnections(&connections);
    ASSERT_TRUE(editor->Attach(content));
    menuAnswers = {"Factory Presets", "Bright"};
    editor->OpenMenu();
    EXPECT_EQ("Factory Presets|-|Set Preset Skin...|*Use Global Skin(off)|-|-|Preset Settings...|Global Settings...|-|Check for Updates|Get More Skins|-|About",
              menus[1]);
    EXPECT_EQ("Warm|Bright", menus[2]);
    EXPECT_EQ(std::vector<std::string>{"apply Bright"}, log);

    // A preset skin: "Use Global Skin" becomes available and unchecked.
    Write("mine.xml", kGoodSkin);
    answers = {data + "/mine.xml"};
    editor->SetPresetSkin();
    EXPECT_FALSE(editor->GetUseGlobalSkin());
    editor->OpenMenu();
    EXPECT_EQ("Factory Presets|-|Set Preset Skin...|Use Global Skin|-|-|Preset Settings...|Global Settings...|-|Check for Updates|Get More Skins|-|About",
              menus.back());
    EXPECT_EQ(std::vector<std::string>{"Choose skin for current preset"}, dialogs);
}

TEST_F(Editor, SetPresetSkinCancelledKeepsTheChoiceItWasMadeBy)
{
    Write("global.xml", kGoodSkin);
    settings->SetSkinFile((data + "/global.xml").c_str());
    Connect();
    ASSERT_TRUE(editor->Attach(content));
    answers = {""};
    editor->SetPresetSkin();
    EXPECT_TRUE(editor->GetUseGlobalSkin());
    EXPECT_EQ(0, history.stores);

    // Bad tries then cancel: the old skin is back, under the old flag, with one undo step.
    Write("bad.xml", kBadSkin);
    answers = {data + "/bad.xml", ""};
    editor->SetPresetSkin();
    EXPECT_TRUE(editor->GetUseGlobalSkin());
    EXPECT_EQ(data + "/global.xml", editor->GetSkinPath());
    EXPECT_TRUE(editor->GetSkinWindow().IsLoaded());
    EXPECT_EQ(1, history.stores);
    EXPECT_EQ(std::vector<std::string>{kCouldNotLoad}, transcript);

    // Use Global Skin while the global skin shows does nothing.
    editor->UseGlobalSkin();
    EXPECT_EQ(1, history.stores);
}

TEST_F(Editor, PresetFileRoundTripAndInvalidFile)
{
    Write("global.xml", kGoodSkin);
    settings->SetSkinFile((data + "/global.xml").c_str());
    Connect();
    ASSERT_TRUE(editor->Attach(content));
    const std::string file = folder.Path("mine.preset");
    answers = {file};
    state.number = 42;
    editor->SavePresetFile();
    std::ifstream saved(file);
    const std::string text((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    EXPECT_NE(std::string::npos, text.find("<Preset"));
    EXPECT_EQ(0, history.stores);

    state.number = 1;
    answers = {file};
    editor->GetLoadPresetAction().Execute();
    EXPECT_EQ(1, state.number);  // posted: not inside the triggering event
    Pump();
    EXPECT_EQ(42, state.number);
    EXPECT_EQ(1, history.stores);

    std::ofstream(folder.Path("broken.preset")) << "not xml at all";
    answers = {folder.Path("broken.preset")};
    editor->LoadPresetFile();
    EXPECT_EQ(std::vector<std::string>{"Load Preset Error: Could not load preset file. Invalid preset file."},
              transcript);
    EXPECT_EQ(2, history.stores);
    EXPECT_EQ((std::vector<std::string>{"Save Preset As", "Load Preset", "Load Preset"}), dialogs);
}

// A chosen preset that is no file, never ends or is larger than any preset is refused at once
// like an invalid one, and changes nothing; a preset is never saved over a FIFO or a folder.
TEST_F(Editor, PresetFilesThatAreNoFileOrTooLargeAreRefusedAtOnce)
{
    Write("global.xml", kGoodSkin);
    settings->SetSkinFile((data + "/global.xml").c_str());
    Connect();
    ASSERT_TRUE(editor->Attach(content));
    ASSERT_EQ(0, mkfifo(folder.Path("fifo.preset").c_str(), 0600));
    ASSERT_EQ(0, mkdir(folder.Path("folder.preset").c_str(), 0700));
    TestSupport::CEndlessFifo endless(folder.Path("endless.preset"));
    ASSERT_TRUE(endless.IsWriting());
    std::ofstream(folder.Path("huge.preset")) << "<Preset>";
    ASSERT_EQ(0, truncate(folder.Path("huge.preset").c_str(), off_t(kPresetFileLimit) + 1));
    state.number = 7;
    for (const char* name : {"fifo.preset", "folder.preset", "endless.preset", "huge.preset"})
    {
        SCOPED_TRACE(name);
        transcript.clear();
        answers = {folder.Path(name)};
        const TestSupport::CHangGuard guard(name);
        editor->LoadPresetFile();
        EXPECT_EQ(std::vector<std::string>{"Load Preset Error: Could not load preset file. Invalid preset file."},
                  transcript);
        EXPECT_EQ(7, state.number);
    }
    for (const char* name : {"fifo.preset", "folder.preset"})
    {
        SCOPED_TRACE(name);
        transcript.clear();
        answers = {folder.Path(name)};
        const TestSupport::CHangGuard guard(name);
        editor->SavePresetFile();
        EXPECT_EQ(std::vector<std::string>{"Save Preset Error: Could not save preset file."}, transcript);
    }
    struct stat info;
    ASSERT_EQ(0, stat(folder.Path("fifo.preset").c_str(), &info));
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    ASSERT_EQ(0, stat(folder.Path("folder.preset").c_str(), &info));
    EXPECT_TRUE(S_ISDIR(info.st_mode));
}

TEST_F(Editor, GUIStateRoundTrip)
{
    Write("global.xml", kGoodSkin);
    Core::CFilePath::CreateFolder((data + "/Skins/Mine").c_str());
    Write("Skins/Mine/skin.xml", kGoodSkin);
    settings->SetSkinFile((data + "/global.xml").c_str());
    Connect();
    ReadPresetSkin("Skins/Mine/skin.xml");
    ASSERT_TRUE(editor->Attach(content));
    EXPECT_EQ(data + "/Skins/Mine/skin.xml", editor->GetSkinPath());

    Serialization::CMemDataObject stream;
    editor->Serialize(stream);
    bool useDefault = true;
    EXPECT_TRUE(stream.ReadBool("useDefault", useDefault));
    EXPECT_FALSE(useDefault);
    char* text = nullptr;
    ASSERT_TRUE(stream.ReadString("skinFile", text));
    EXPECT_STREQ("Skins/Mine/skin.xml", text);  // relative to the data folder
    delete[] text;
    EXPECT_TRUE(stream.HasValue("state"));

    // A skin outside the data folder stays absolute; the state read back reloads it.
    const std::string outside = folder.Path("outside.xml");
    std::ofstream(outside) << kGoodSkin;
    Serialization::CMemDataObject other;
    other.WriteBool("useDefault", false);
    other.WriteString("skinFile", outside.c_str());
    editor->DeSerialize(other);
    EXPECT_EQ(outside, editor->GetSkinPath());
    EXPECT_TRUE(editor->GetSkinWindow().IsLoaded());
    Serialization::CMemDataObject written;
    editor->Serialize(written);
    ASSERT_TRUE(written.ReadString("skinFile", text));
    EXPECT_EQ(outside, text);
    delete[] text;

    // Back to the global skin.
    Serialization::CMemDataObject global;
    global.WriteBool("useDefault", true);
    editor->DeSerialize(global);
    EXPECT_EQ(data + "/global.xml", editor->GetSkinPath());
    EXPECT_TRUE(editor->GetUseGlobalSkin());
}

TEST_F(Editor, PostedWorkNeverRunsAfterTheEditorIsGone)
{
    Write("global.xml", kGoodSkin);
    settings->SetSkinFile((data + "/global.xml").c_str());
    Connect();
    ASSERT_TRUE(editor->Attach(content));
    editor->GetOpenMenuAction().Execute();
    editor->GetLoadPresetAction().Execute();
    editor.reset();
    Pump();
    EXPECT_TRUE(menus.empty());
    EXPECT_TRUE(dialogs.empty());
}

TEST_F(Editor, AttachDetachCycles)
{
    Write("global.xml", kGoodSkin);
    settings->SetSkinFile((data + "/global.xml").c_str());
    Connect();
    EXPECT_FALSE(editor->Attach(nullptr));
    for (int i = 0; i < 100; ++i)
    {
        ASSERT_TRUE(editor->Attach(content));
        ASSERT_TRUE(editor->Attach(content));  // no reload without a detach
        editor->SetVisible(true);
        editor->Detach();
    }
    EXPECT_EQ(100, history.updates);
    EXPECT_TRUE(transcript.empty());
}

// The host may ask the editor to redraw and tell it of idle time: neither changes anything here.
TEST_F(Editor, IdleAndRedrawChangeNothing)
{
    Write("global.xml", kGoodSkin);
    settings->SetSkinFile((data + "/global.xml").c_str());
    Connect();
    ASSERT_TRUE(editor->Attach(content));
    Pump();
    IPluginGUI& gui = *editor;
    GraphicsTest::CEventCount sizes(gui.GetSizeChangedEvent()), refreshes(gui.GetRefreshEvent());
    static_cast<System::IIdleListener&>(gui).OnIdle();
    gui.Redraw();
    Pump();
    EXPECT_EQ(0, sizes.count);
    EXPECT_EQ(0, refreshes.count);
    EXPECT_EQ(Core::C2DSize(64, 48), gui.GetSize());
    EXPECT_STREQ("", editor->GetName());
}

// The about box as the menu shows it: the product and its version, the credit to the maker the
// product information names (with its web site), the skin, the engine and the legal notice.
TEST_F(Editor, AboutBoxCreditsTheMakerTheProductNames)
{
    Write("global.xml", "<SKIN width=\"64\" height=\"48\" name=\"Mine\" author=\"Someone\"></SKIN>");
    settings->SetSkinFile((data + "/global.xml").c_str());
    const DataModel::Objects::CProductInfo full("Equalizer (Stereo)", "3.52", "(c) Druvan Audio",
                                                "www.druvan-audio.example", "Druvan Audio");
    const DataModel::Objects::CProductInfo anonymous("Equalizer", "1.0", "(c) someone", "Parametric Equalizer");
    const std::string skin = "\n\nSkin: Mine\nSkin design: Someone\nSkinning engine version: 1.8";
    struct SCase
    {
        const DataModel::Objects::CProductInfo* product;
        std::string shown;
    };
    const SCase cases[] = {
        {&full, "About Equalizer (Stereo): Equalizer (Stereo) (v3.52)\nby Druvan Audio (www.druvan-audio.example)" +
                    skin + "\n\nLegal notice:\n(c) Druvan Audio"},
        // A description without a maker credits nobody.
        {&anonymous, "About Equalizer: Equalizer (v1.0)" + skin + "\n\nLegal notice:\n(c) someone"},
        {nullptr, "About This Plug-in: This Plug-in" + skin},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.shown);
        transcript.clear();
        connections.productInfo = c.product;
        Connect();
        ASSERT_TRUE(editor->Attach(content));
        menuAnswers = {"About"};
        editor->OpenMenu();
        EXPECT_EQ(std::vector<std::string>{c.shown}, transcript);
    }
}

// The maker's product and skins pages open at the maker's site.
TEST_F(Editor, WebPagesAreTheMakersSite)
{
    Write("global.xml", kGoodSkin);
    settings->SetSkinFile((data + "/global.xml").c_str());
    std::vector<std::vector<std::string>> spawned;
    PlatformSetSpawnRecorder([&](const std::vector<std::string>& argv) {
        spawned.push_back(argv);
        return 0;
    });
    Connect();
    ASSERT_TRUE(editor->Attach(content));
    menuAnswers = {"Check for Updates"};
    editor->OpenMenu();
    menuAnswers = {"Get More Skins"};
    editor->OpenMenu();
    PlatformSetSpawnRecorder(nullptr);
    EXPECT_EQ((std::vector<std::vector<std::string>>{{"xdg-open", "https://www.druvan-audio.example/?plugin"},
                                                     {"xdg-open", "https://www.druvan-audio.example/Skins/?plugin"}}),
              spawned);
}

// Undo and Redo follow the history's state, and a skin's button offers Undo only while it can;
// an action told to run while disabled still runs: whoever offers it tests its state.
TEST_F(Editor, UndoAndRedoFollowTheHistory)
{
    Write("global.xml", "<SKIN width=\"64\" height=\"48\">"
                        "<INVISIBLE_ACTION_BUTTON action_id=\"Undo\" width=\"64\" height=\"48\"/></SKIN>");
    settings->SetSkinFile((data + "/global.xml").c_str());
    Connect();
    ASSERT_TRUE(editor->Attach(content));
    editor->SetVisible(true);
    DataModel::Objects::IAction* undo = editor->GetUndoAction();
    DataModel::Objects::IAction* redo = editor->GetRedoAction();
    ASSERT_TRUE(undo != nullptr && redo != nullptr);
    EXPECT_STREQ("Undo", undo->GetInfo().GetName());
    EXPECT_STREQ("Redo", redo->GetInfo().GetName());
    EXPECT_FALSE(undo->IsEnabled());
    EXPECT_FALSE(redo->IsEnabled());
    const auto click = [this] {
        Mouse(NSMouseMoved, 32, 24);
        Mouse(NSLeftMouseDown, 32, 24);
        Mouse(NSLeftMouseUp, 32, 24);
    };
    click();
    Pump();
    EXPECT_EQ(0, history.undos);

    GraphicsTest::CEventCount undoChanges(undo->GetEnabledChangedEvent()), redoChanges(redo->GetEnabledChangedEvent());
    history.canUndo = true;
    history.undoEvent.Notify();
    EXPECT_EQ(1, undoChanges.count);
    EXPECT_EQ(0, redoChanges.count);
    EXPECT_TRUE(undo->IsEnabled());
    click();
    EXPECT_EQ(0, history.undos);  // posted: not inside the click
    Pump();
    EXPECT_EQ(1, history.undos);

    redo->Execute();
    Pump();
    EXPECT_EQ(1, history.redos);
}

// The skin shows a plug-in parameter and a MIDI setting: their changes refresh the editor, and
// a parameter the skin does not show does not.
TEST_F(Editor, PluginObjectsTheSkinShowsRefreshIt)
{
    CParams inputs, outputs;
    inputs.Add("Bypass", 0.0f, 1.0f);
    inputs.Add("Gain", -24.0f, 24.0f, "dB");
    CMIDIController midi(inputs.GetCount(), 0);
    connections.inputParams = &inputs;
    connections.outputParams = &outputs;
    connections.midiController = &midi;
    Write("global.xml", "<SKIN width=\"64\" height=\"48\"><ROW>"
                        "<INVISIBLE_PARAM_BUTTON param_id=\"dsp.input1\" width=\"32\" height=\"48\"/>"
                        "<INVISIBLE_PARAM_BUTTON param_id=\"midi.input1.cc\" width=\"32\" height=\"48\"/>"
                        "</ROW></SKIN>");
    settings->SetSkinFile((data + "/global.xml").c_str());
    Connect();
    ASSERT_TRUE(editor->Attach(content));
    Pump(20);
    {
        GraphicsTest::CEventCount refreshes(editor->GetRefreshEvent());
        inputs.params[1]->SetValue(12.0f);
        Pump(20);
        EXPECT_GE(refreshes.count, 1);
        refreshes.count = 0;
        midi.GetInputCCList().GetElement(1).SetNumber(9);
        Pump(20);
        EXPECT_GE(refreshes.count, 1);
        refreshes.count = 0;
        inputs.params[0]->SetValue(1.0f);
        Pump(20);
        EXPECT_EQ(0, refreshes.count);
    }
    editor.reset();  // before the plug-in's objects go
}

// The plug-in's own model (Model/model.model) with a persistent value that a skin edits through
// its cross-thread proxy: the edit is one undo step, which the menu's Undo takes back, and each
// change of that model refreshes the editor.
class PluginModelEditor : public CEditorFixture
{
protected:
    float Level()
    {
        float value = -1.0f;
        pluginModel.GetWorker()->Invoke(System::NewCallCommand([&] {
            Runtime::IDynamicObject* object = pluginModel.GetModel()->GetObjects().Find("level");
            if (object != nullptr)
                value = SkinEngine::GetSkinInterface<SkinEngine::ISkinParam>(*object)->GetValue();
        }), true);
        return value;
    }

    // Outlive the editor, which the base's tear-down deletes.
    CAudioPluginModel pluginModel;
    std::unique_ptr<Serialization::CIncrementalHistoryManager> pluginHistory;
};

TEST_F(PluginModelEditor, SkinEditIsOneUndoStepUndoneFromTheMenu)
{
    Core::CFilePath::CreateFolder((data + "/Model").c_str());
    Write("Model/model.model", "<MODEL id=\"x\"><PARAM id=\"level\" max=\"10\" persistent=\"true\" exposed=\"true\"/></MODEL>");
    Write("global.xml", "<SKIN width=\"64\" height=\"48\">"
                        "<INVISIBLE_PARAM_BUTTON param_id=\"x.level\" positions_count=\"2\" width=\"64\" height=\"48\"/>"
                        "</SKIN>");
    settings->SetSkinFile((data + "/global.xml").c_str());
    connections.dataPaths = paths.get();
    pluginModel.SetConnections(&connections);
    ASSERT_NE(nullptr, pluginModel.GetModel());
    pluginHistory.reset(new Serialization::CIncrementalHistoryManager(&pluginModel));
    Connect();
    connections.model = &pluginModel;
    connections.history = pluginHistory.get();
    editor->SetConnections(&connections);
    ASSERT_TRUE(editor->Attach(content));
    editor->SetVisible(true);
    ASSERT_TRUE(editor->GetSkinWindow().IsLoaded());
    Pump();
    ASSERT_EQ(0.0f, Level());
    ASSERT_FALSE(pluginHistory->CanUndo());
    GraphicsTest::CEventCount refreshes(editor->GetRefreshEvent());

    Mouse(NSMouseMoved, 32, 24);
    Mouse(NSLeftMouseDown, 32, 24);
    Mouse(NSLeftMouseUp, 32, 24);
    Pump();
    EXPECT_EQ(10.0f, Level());
    EXPECT_TRUE(pluginHistory->CanUndo());
    EXPECT_GE(refreshes.count, 1);
    const int refreshed = refreshes.count;

    menuAnswers = {"Undo"};
    editor->OpenMenu();
    EXPECT_NE(std::string::npos, menus.back().find("|Undo|Redo(off)|"));
    Pump();
    EXPECT_EQ(0.0f, Level());
    EXPECT_FALSE(pluginHistory->CanUndo());
    EXPECT_TRUE(pluginHistory->CanRedo());
    EXPECT_GT(refreshes.count, refreshed);
    EXPECT_TRUE(transcript.empty());
}

}  // namespace
