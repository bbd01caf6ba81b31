// The plug-in's own files through the tool and the equalizer's stereo bundle, as a user meets them
// with `quarnhost in.wav out.wav`: a global settings file or a factory presets file that is no
// file, never ends, is too large, malformed or claims far more than it holds. Each run makes its
// instance and processes the audio, says once what it could not read, and leaves the file as it
// was. The bundle's presets are replaced in a copy of its data folder beside a link to the bundle.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "EndlessFifo.h"
#include "HangGuard.h"
#include "Platform/Host/Tool/TestHostSession.h"
#include "Platform/Host/Tool/Tool.h"
#include "Platform/Host/Tool/ToolTestSupport.h"

namespace {

using namespace Platform::HostTool;

// Far past the plug-in's limits for both files (4 and 16 MB), as large as the largest the
// plug-in was seen to take seconds and half a gigabyte on; sparse, so it costs no disk.
const off_t kHugeFile = 300 * 1024 * 1024;

class PlugInFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
        std::filesystem::create_directories(SettingsFolder());
        std::vector<std::vector<float>> signal(2, std::vector<float>(4800));
        for (size_t i = 0; i < signal[0].size(); ++i)
            signal[0][i] = signal[1][i] = 0.25f * static_cast<float>((i * 7919) % 200) / 200.0f;
        ASSERT_TRUE(ToolTest::WriteAudio(folder / "in.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, signal));
    }

    std::string SettingsFolder() const { return folder / "config/Preferences/Druvan Audio/TriluneStereo"; }

    // A folder holding a link to the stereo bundle and a data folder of its own: links to the
    // bundle's skins and model, and an empty Presets folder for the test's file.
    std::string MakeBundleCopy()
    {
        const std::string bundles = folder / "bundles";
        const std::string data = bundles + "/TriluneStereo data";
        const std::string real = std::string(TRILUNE_BUNDLE_DIR) + "/TriluneStereo data";
        std::filesystem::create_directories(data + "/Presets");
        std::filesystem::create_symlink(std::string(TRILUNE_BUNDLE_DIR) + "/TriluneStereo.so",
                                        bundles + "/TriluneStereo.so");
        for (const auto& entry : std::filesystem::directory_iterator(real))
        {
            if (entry.path().filename() != "Presets")
                std::filesystem::create_symlink(entry.path(), data + "/" + entry.path().filename().string());
        }
        return bundles;
    }

    int Run(const std::vector<std::string>& arguments, const std::string& bundles = TRILUNE_BUNDLE_DIR)
    {
        out.str("");
        err.str("");
        CTestHostSession session;
        return RunTool(arguments, out, err, session, bundles);
    }

    static size_t Count(const std::string& text, const std::string& part)
    {
        size_t count = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++count;
        return count;
    }

    // Makes the node the case names at path; an endless FIFO's writer lives in *writer.
    static void Make(const std::string& kind, const std::string& path, const std::string& text,
                     std::unique_ptr<TestSupport::CEndlessFifo>& writer)
    {
        if (kind == "fifo")
        {
            ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
        }
        else if (kind == "folder")
        {
            ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
        }
        else if (kind == "endless")
        {
            writer.reset(new TestSupport::CEndlessFifo(path));
            ASSERT_TRUE(writer->IsWriting());
        }
        else
        {
            std::ofstream(path, std::ios::binary) << text;
            if (kind == "huge")
            {
                ASSERT_EQ(truncate(path.c_str(), kHugeFile), 0);
            }
        }
    }

    static mode_t KindOf(const std::string& path)
    {
        struct stat info;
        return lstat(path.c_str(), &info) == 0 ? info.st_mode & S_IFMT : 0;
    }

    ToolTest::CScratchFolder folder;
    std::ostringstream out, err;
};

struct SFileCase
{
    const char* what;
    const char* kind;  // fifo, folder, endless, huge, text
    std::string text;
    const char* logged;
};

TEST_F(PlugInFiles, GlobalSettingsThatCannotBeReadLeaveTheDefaultsAndAreSaidOnce)
{
    const std::string path = SettingsFolder() + "/global.pref";
    const SFileCase cases[] = {
        {"a FIFO no one writes", "fifo", "", "(not a regular file)"},
        {"a folder", "folder", "", "(not a regular file)"},
        {"a FIFO whose writer never ends", "endless", "", "(not a regular file)"},
        {"300 MB", "huge", "<GlobalSettings>", "(the file is larger than any file of its kind)"},
        {"malformed text", "text", "<GlobalSettings><version>3</versio>",
         "(not a well-formed document within the limits)"},
    };
    for (const SFileCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(path);
        std::unique_ptr<TestSupport::CEndlessFifo> writer;
        Make(c.kind, path, c.text, writer);
        const mode_t kind = KindOf(path);
        {
            const TestSupport::CHangGuard guard(c.what);
            ASSERT_EQ(Run({"--no-progress", folder / "in.wav", folder / "out.wav"}), eExitDone) << err.str();
        }
        EXPECT_EQ(Count(err.str(), "quarnhost: warning: the plug-in logged: The global settings file " + path +
                                       " cannot be read " + c.logged + "; the defaults are used.\n"),
                  1u)
            << err.str();
        EXPECT_EQ(ToolTest::ReadAudio(folder / "out.wav").at(0).size(), 4800u);
        EXPECT_EQ(KindOf(path), kind);
        if (std::string(c.kind) == "huge")
        {
            EXPECT_EQ(std::filesystem::file_size(path), static_cast<uintmax_t>(kHugeFile));
        }
    }
}

TEST_F(PlugInFiles, FactoryPresetsAreWhatTheFileHoldsAndAFileThatCannotBeReadLeavesTheBuiltInOnes)
{
    const std::string bundles = MakeBundleCopy();
    const std::string path = bundles + "/TriluneStereo data/Presets/factory.presets";
    const std::string head = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<Presets>";
    auto preset = [](int number, const char* name) {
        const std::string key = "Preset" + std::to_string(number);
        return "<" + key + "><version>2</version><progName>" + name + "</progName></" + key + ">";
    };
    std::string others;
    for (int i = 0; i < 90000; ++i)
        others += "<x/>";
    const SFileCase cases[] = {
        {"a FIFO no one writes", "fifo", "",
         "cannot be read (not a regular file); the built-in presets are offered instead."},
        {"a folder", "folder", "", "cannot be read (not a regular file); the built-in presets are offered instead."},
        {"a FIFO whose writer never ends", "endless", "",
         "cannot be read (not a regular file); the built-in presets are offered instead."},
        {"300 MB", "huge", head,
         "cannot be read (the file is larger than any file of its kind); the built-in presets are offered instead."},
        {"malformed text", "text", head + "<PresetCount>2</PresetCount><Preset0>",
         "cannot be read (not a well-formed document within the limits); the built-in presets are offered instead."},
        {"a million claimed, three held", "text",
         head + "<PresetCount>1000000</PresetCount>" + preset(0, "A") + preset(1, "B") + preset(2, "C") + "</Presets>",
         "claims 1000000 presets and holds 3; those it holds are offered."},
        {"a million claimed among 90,000 other elements", "text",
         head + "<PresetCount>1000000</PresetCount>" + others + preset(5, "Late") + preset(4, "Early") + "</Presets>",
         "claims 1000000 presets and holds 2; those it holds are offered."},
    };
    for (const SFileCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(path);
        std::unique_ptr<TestSupport::CEndlessFifo> writer;
        Make(c.kind, path, c.text, writer);
        const mode_t kind = KindOf(path);
        {
            const TestSupport::CHangGuard guard(c.what);
            ASSERT_EQ(Run({"--no-progress", folder / "in.wav", folder / "out.wav"}, bundles), eExitDone) << err.str();
        }
        EXPECT_EQ(Count(err.str(), "quarnhost: warning: the plug-in logged: The factory presets file " + path + " " +
                                       c.logged + "\n"),
                  1u)
            << err.str();
        EXPECT_EQ(ToolTest::ReadAudio(folder / "out.wav").at(0).size(), 4800u);
        EXPECT_EQ(KindOf(path), kind);
    }
    // The tool offers what the plug-in offers, in the order of the presets' numbers.
    std::filesystem::remove_all(path);
    std::unique_ptr<TestSupport::CEndlessFifo> none;
    Make("text", path,
         head + "<PresetCount>1000000</PresetCount>" + others + preset(5, "Late") + preset(4, "Early") + "</Presets>",
         none);
    ASSERT_EQ(Run({"--list", "--preset", "Late", folder / "in.wav"}, bundles), eExitDone) << err.str();
    EXPECT_NE(out.str().find("presets: \"Early\", \"Late\"\n"), std::string::npos) << out.str();
}

// The first run of a new account (or in a container): the home folder is empty, and nothing names
// another configuration folder. The editor opens, its skin is saved in the global settings, and
// nothing is said; the configuration folder is made for its owner only.
TEST_F(PlugInFiles, AFirstRunInAnEmptyHomeSavesTheSettingsAndSaysNothing)
{
    const std::string home = folder / "home";
    ASSERT_TRUE(std::filesystem::create_directory(home));
    const char* oldHome = std::getenv("HOME");
    const std::string savedHome = oldHome != nullptr ? oldHome : "";
    setenv("HOME", home.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    const int result = Run({"--no-progress", "--editor-png", folder / "editor.png", folder / "in.wav", folder / "out.wav"});
    if (oldHome != nullptr)
        setenv("HOME", savedHome.c_str(), 1);
    else
        unsetenv("HOME");

    ASSERT_EQ(result, eExitDone) << err.str();
    EXPECT_EQ(err.str(), "");
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / "editor.png"));
    const std::string settings = home + "/.config/Preferences/Druvan Audio/TriluneStereo/global.pref";
    std::ifstream saved(settings);
    std::string text((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("<GlobalSettings>"), std::string::npos) << settings;
    EXPECT_NE(text.find("<skinFile>Skins/default.xml</skinFile>"), std::string::npos) << text;
    struct stat info;
    ASSERT_EQ(lstat((home + "/.config").c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 07777, 0700u);
}

// A presets file of 16 MB of empty elements (its size limit) around a preset TinyXML would read: the
// plug-in refuses it by its nodes before building a document, and the tool, reading it through the
// same limits, refuses it the same way instead of building the whole document first.
TEST_F(PlugInFiles, FactoryPresetsPastTheDocumentLimitsAreRefusedByTheToolAsByThePlugIn)
{
    const std::string bundles = MakeBundleCopy();
    const std::string path = bundles + "/TriluneStereo data/Presets/factory.presets";
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<Presets><PresetCount>1</PresetCount>"
                       "<Preset0><version>2</version><progName>Held</progName></Preset0>";
    const size_t limit = 16 * 1024 * 1024;
    text.reserve(limit);
    while (text.size() + 4 + 10 <= limit)
        text += "<x/>";
    text += "</Presets>";
    std::ofstream(path, std::ios::binary) << text;
    ASSERT_EQ(std::filesystem::file_size(path), text.size());

    std::vector<SFactoryPreset> presets;
    std::string error;
    EXPECT_FALSE(LoadFactoryPresets(path, presets, error));
    EXPECT_EQ(error, "cannot read " + path + ": not a well-formed document within the limits");
    EXPECT_TRUE(presets.empty());

    ASSERT_EQ(Run({"--list", folder / "in.wav"}, bundles), eExitDone) << err.str();
    EXPECT_EQ(err.str(), "quarnhost: warning: the plug-in logged: The factory presets file " + path +
                             " cannot be read (not a well-formed document within the limits); the built-in presets "
                             "are offered instead.\n");
    EXPECT_NE(out.str().find("presets: none\n"), std::string::npos) << out.str();
    EXPECT_EQ(Run({"--list", "--preset", "Held", folder / "in.wav"}, bundles), eExitPlugIn);
    EXPECT_NE(err.str().find("unknown preset \"Held\"; the presets are none"), std::string::npos) << err.str();
}

}  // namespace
