// The global settings file as the instances meet it: one that is no file, too large or malformed,
// saving it through a link and never over anything but a file, and the files of every version the
// plug-in wrote (kept beside this file, Settings/, as the stereo equalizer saved them with every
// list filled).

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EndlessFifo.h"
#include "HangGuard.h"
#include "InternalsTestSupport.h"
#include "Platform/Carbon/Log.h"
#include "Quarn/DataModel/TextCopy.h"

namespace {

using namespace Quarn::Audio::Plugin;
using PluginsFilters::CTrilune;
using PluginTests::CInstance;
using PluginTests::CStereoTrilune;

// Collects the platform log's lines while it lives.
class CLogLines
{
public:
    CLogLines()
    {
        Platform::SetLogSink([this](const char* line) { lines.push_back(line); });
    }
    ~CLogLines() { Platform::SetLogSink(nullptr); }
    CLogLines(const CLogLines&) = delete;
    CLogLines& operator=(const CLogLines&) = delete;

    size_t Count(const std::string& part) const
    {
        size_t count = 0;
        for (const std::string& line : lines)
            count += line.find(part) != std::string::npos ? 1 : 0;
        return count;
    }

    std::vector<std::string> lines;
};

class SettingsFiles : public ::testing::Test, public PluginTests::CInternalsFixture
{
protected:
    std::string SettingsFile() const { return PluginTests::FixtureUserFolder() + "/global.pref"; }
    static bool KindIs(const std::string& path, mode_t kind)
    {
        struct stat info;
        return lstat(path.c_str(), &info) == 0 && (info.st_mode & S_IFMT) == kind;
    }
};

const int kLowGain = 1 + CTrilune::eLowGain;

// What cannot be read is said once, however many instances are made, and every instance works on
// the defaults; the file is left as it is. None of these keeps the instance waiting.
TEST_F(SettingsFiles, WhatCannotBeReadLeavesTheDefaultsAndIsSaidOnce)
{
    const struct
    {
        const char* what;
        mode_t kind;
        const char* reason;
    } cases[] = {
        {"a FIFO no one writes", S_IFIFO, "(not a regular file)"},
        {"a folder", S_IFDIR, "(not a regular file)"},
        {"a FIFO whose writer never ends", S_IFIFO, "(not a regular file)"},
        {"a file larger than the limit", S_IFREG, "(the file is larger than any file of its kind)"},
        {"malformed text", S_IFREG, "(not a well-formed document within the limits)"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        PluginTests::CInternalsFixture fresh;
        std::unique_ptr<TestSupport::CEndlessFifo> writer;
        const std::string path = SettingsFile();
        const std::string what = c.what;
        if (what == "a FIFO no one writes")
            ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
        else if (what == "a folder")
            ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
        else if (what == "a FIFO whose writer never ends")
        {
            writer.reset(new TestSupport::CEndlessFifo(path));
            ASSERT_TRUE(writer->IsWriting());
        }
        else if (what == "a file larger than the limit")
            ASSERT_EQ(truncate((PluginTests::WriteFile(path, ""), path).c_str(), off_t(kGlobalSettingsFileLimit) + 1),
                      0);
        else
            PluginTests::WriteFile(path, "<GlobalSettings><version>3</versio><outputRefreshRate>7</outputRefreshRate>");

        CLogLines log;
        {
            const TestSupport::CHangGuard guard(c.what);
            for (int i = 0; i < 3; ++i)
            {
                CInstance instance(fresh.Config(), new CStereoTrilune, nullptr);
                const IMIDICCSetting& gain = instance.internals->GetMIDIController().GetInputCCSettings().Get(kLowGain);
                EXPECT_EQ(gain.GetNumber(), kLowGain);
                EXPECT_FALSE(gain.IsEnabled());
                EXPECT_EQ(fresh.Config().GetDefaultSettings().GetOutputRefreshRate(), 50.0);
            }
        }
        EXPECT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(
            log.Count("The global settings file " + path + " cannot be read " + c.reason + "; the defaults are used."),
            1u)
            << (log.lines.empty() ? "" : log.lines[0]);
        EXPECT_TRUE(KindIs(path, c.kind));
    }
}

// Saving keeps what the tool's outputs keep: a link stays a link and its target is replaced
// whole; a FIFO or a folder in the file's place is never written over, and saying so is all
// that happens.
TEST_F(SettingsFiles, SavingFollowsALinkAndNeverWritesOverWhatIsNoFile)
{
    const std::string elsewhere = PluginTests::MakeTemporaryFolder() + "/kept.pref";
    PluginTests::WriteFile(
        elsewhere, "<GlobalSettings><version>3</version><outputRefreshRate>20</outputRefreshRate></GlobalSettings>");
    ASSERT_EQ(symlink(elsewhere.c_str(), SettingsFile().c_str()), 0);
    CInstance instance(Config(), new CStereoTrilune, nullptr);
    CAudioPluginDefaultSettings& settings = Config().GetDefaultSettings();
    EXPECT_EQ(settings.GetOutputRefreshRate(), 20.0);
    settings.SetOutputRefreshRate(30.0);
    settings.Save();
    EXPECT_TRUE(KindIs(SettingsFile(), S_IFLNK));
    EXPECT_NE(PluginTests::ReadFile(elsewhere).find("<outputRefreshRate>30</outputRefreshRate>"), std::string::npos);
    EXPECT_FALSE(KindIs(elsewhere + ".partial", S_IFREG));

    for (mode_t kind : {S_IFIFO, S_IFDIR})
    {
        std::remove(SettingsFile().c_str());
        ASSERT_EQ(kind == S_IFIFO ? mkfifo(SettingsFile().c_str(), 0600) : mkdir(SettingsFile().c_str(), 0700), 0);
        CLogLines log;
        {
            const TestSupport::CHangGuard guard("saving over a FIFO or a folder");
            settings.Save();
        }
        EXPECT_TRUE(KindIs(SettingsFile(), kind));
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines[0], "The global settings were not saved: cannot write " + SettingsFile() + ": it is " +
                                    (kind == S_IFIFO ? "a FIFO" : "a folder") + ", not a file");
        EXPECT_FALSE(KindIs(SettingsFile() + ".partial", S_IFREG));
    }
}

// Version 1 had no automation outputs and no refresh rate, version 2 no refresh rate, and a file
// without a version reads as version 0. What each holds reads as it always did, into the settings
// and into every instance that follows them, and nothing is said.
TEST_F(SettingsFiles, EveryVersionThePlugInWroteReadsAsBefore)
{
    for (int version = 0; version <= CAudioPluginDefaultSettings::kVersion; ++version)
    {
        SCOPED_TRACE(version);
        PluginTests::CInternalsFixture fresh;
        const std::string fixture =
            PluginTests::ReadFile(std::string(QUARN_TEST_DATA_DIR) + "/Quarn/Audio/Plugin/Settings/global-v" +
                                  std::to_string(version) + ".pref");
        ASSERT_FALSE(fixture.empty());
        PluginTests::WriteFile(SettingsFile(), fixture);
        CLogLines log;
        CInstance instance(fresh.Config(), new CStereoTrilune, nullptr);
        CAudioPluginDefaultSettings& settings = fresh.Config().GetDefaultSettings();

        const IMIDICCSetting& gain = instance.internals->GetMIDIController().GetInputCCSettings().Get(kLowGain);
        EXPECT_EQ(gain.GetChannel(), 3);
        EXPECT_EQ(gain.GetNumber(), 21);
        EXPECT_TRUE(gain.IsEnabled());
        EXPECT_EQ(gain.GetMin(), -12.0f);
        EXPECT_EQ(gain.GetMax(), 6.0f);
        EXPECT_EQ(instance.internals->GetMIDIController().GetInputCCSettings().Get(kLowGain + 1).GetNumber(),
                  kLowGain + 1);
        EXPECT_EQ(instance.internals->GetMIDIController().GetAutomationSettings().Get(2).IsEnabled(), version >= 2);
        EXPECT_EQ(settings.GetOutputRefreshRate(), version >= 3 ? 25.0 : 50.0);
        char* skin = nullptr;
        settings.GetSkinFile(skin);
        const std::unique_ptr<char[]> owned(skin);
        EXPECT_NE(std::string(skin).find(" data/Skins/blue.xml"), std::string::npos) << skin;
        EXPECT_TRUE(log.lines.empty()) << log.lines[0];
        // Reading never writes.
        EXPECT_EQ(PluginTests::ReadFile(SettingsFile()), fixture);
    }
}

}  // namespace
