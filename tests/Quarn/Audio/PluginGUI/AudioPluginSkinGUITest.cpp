#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Platform/AppKit/Controls.h"
#include "Platform/AppKit/Driver.h"
#include "Platform/CoreFoundation/CoreFoundation.h"
#include "Quarn/Audio/Plugin/AudioPluginDataPath.h"
#include "Quarn/Audio/Plugin/AudioPluginDefaultSettings.h"
#include "Quarn/Audio/Plugin/Preset.h"
#include "Quarn/Audio/PluginGUI/AudioPluginSkinGUI.h"
#include "Quarn/Containers/Vector.h"
#include "Quarn/Core/FilePath.h"
#include "Quarn/Graphics/GraphicsTestUtilities.h"
#include "Quarn/GUI/OSX/WidgetTestSupport.h"
#include "Quarn/Serialization/HistoryManager.h"
#include "Quarn/Serialization/MemDataObject.h"
#include "tests/Quarn/Audio/PluginGUI/EditorTestSupport.h"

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

// A preset skin whose window no host could show fails like any bad skin: its report names the
// size once, and the editor falls back to the global skin at the global skin's size.
TEST_F(Editor, OversizedPresetSkinsFallBackToTheGlobalSkin)
{
    const auto column = [](int texts) {
        std::string skin = "<SKIN><COLUMN>";
        for (int i = 0; i < texts; ++i)
            skin += "<TEXT text=\"" + std::to_string(i) + "\" width=\"8\" height=\"15\"/>";
        return skin + "</COLUMN></SKIN>";
    };
    struct SCase
    {
        std::string skin;
        const char* message;
    };
    const SCase cases[] = {
        {column(3000), "The skin's window is 8 x 45000 pixels"},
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

}  // namespace
