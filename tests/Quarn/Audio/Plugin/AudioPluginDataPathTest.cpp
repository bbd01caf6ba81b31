/*
 * Tests how plugin file locations are derived on Linux: the data folder beside a module, the seven
 * data paths built from a data folder and a user folder, the user configuration folder and its
 * owner-only permissions, the level-by-level folder creation of MakeFolderPath, and the channel
 * counts reported to a host. Two local helpers read the running executable's path from /proc and
 * check that a path is a folder whose permission bits are exactly 0700. The folder tests create
 * real folders, both in temporary locations and under the user's configuration home.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "PluginTestSupport.h"
#include "Quarn/Audio/DSP/ProcessInfo.h"
#include "Quarn/Audio/Plugin/AudioPluginConfig.h"
#include "Quarn/Audio/Plugin/AudioPluginDataPath.h"

namespace {

using namespace Quarn::Audio::Plugin;
// Path functions hand back heap text that the caller owns, and this holder releases it with
// delete[] when it leaves scope.
typedef std::unique_ptr<char[]> COwnedText;

// True only when stat succeeds, the path is a folder, and its permission bits give the owner read,
// write and search while giving group and others nothing.
bool IsOwnerOnlyFolder(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && (info.st_mode & 0777) == 0700;
}

std::string ExecutablePath()
{
    char buffer[PATH_MAX] = {};
    // readlink adds no terminator, so the zeroed buffer and the byte held back keep the text
    // bounded; a failure gives an empty string.
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    return length > 0 ? std::string(buffer, size_t(length)) : std::string();
}

// The table shows the rule: the text after the last dot of the file name is dropped and " data" is
// appended, so "a.b.c" becomes "a.b data". Dots in folder names are left alone, a name with no dot
// is kept whole, and an empty module still gives " data".
TEST(AudioPluginDataPath, DataFolderSitsBesideTheModule)
{
    const struct
    {
        const char* module;
        const char* expected;
    } cases[] = {
        {"/Library/Plug-Ins/Example.dpm/Contents/MacOS/Example", "/Library/Plug-Ins/Example.dpm/Contents/MacOS/Example data"},
        {"/plugins/a.b.c", "/plugins/a.b data"},
        {"/plugins/TriluneStereo.so", "/plugins/TriluneStereo data"},
        {"a.b.c", "a.b data"},
        {"Plain", "Plain data"},
        {"", " data"},
    };
    for (const auto& c : cases)
    {
        COwnedText folder(GetPluginDataFolderPath(c.module));
        EXPECT_STREQ(folder.get(), c.expected) << c.module;
    }

    // Without an argument the running executable is used; the expected text rebuilds the whole
    // path, so it matches only when the test binary's name has no dot to strip.
    const std::string executable = ExecutablePath();
    const std::string expected =
        executable.substr(0, executable.rfind('/') + 1) + executable.substr(executable.rfind('/') + 1) + " data";
    COwnedText own(GetPluginDataFolderPath());
    EXPECT_EQ(std::string(own.get()), expected);
}

TEST(AudioPluginDataPath, SevenPathsFromTheTwoFolders)
{
    // The first folder holds the module's data and the second the user's settings; only the global
    // settings path comes from the second.
    PluginTests::CTestPaths paths("/m/Example data", "/u/Preferences/Druvan Audio/Example");
    const IAudioPluginDataPath& p = paths;
    EXPECT_STREQ(p.GetModelPath(), "/m/Example data/Model/model.model");
    EXPECT_STREQ(p.GetSharedModelPath(), "/m/Example data/Model/shared.model");
    EXPECT_STREQ(p.GetManualPath(), "/m/Example data/manual.pdf");
    EXPECT_STREQ(p.GetGlobalSettingsPath(), "/u/Preferences/Druvan Audio/Example/global.pref");
    EXPECT_STREQ(p.GetFactoryDefaultSkinPath(), "/m/Example data/Skins/default.xml");
    EXPECT_STREQ(p.GetFactoryPresetsPath(), "/m/Example data/Presets/factory.presets");
    EXPECT_STREQ(p.GetLegalFolderPath(), "/m/Example data/Legal");

    // A module without a folder gives data paths relative to the current folder.
    COwnedText relative(GetPluginDataFolderPath("a.b.c"));
    // An empty user folder gives the bare file name with no leading slash.
    PluginTests::CTestPaths relativePaths(relative.get(), "");
    EXPECT_STREQ(relativePaths.GetModelPath(), "a.b data/Model/model.model");
    EXPECT_STREQ(relativePaths.GetGlobalSettingsPath(), "global.pref");
}

TEST(AudioPluginDataPath, ModulePathsUseTheUsersConfigurationHome)
{
    const std::string executable = ExecutablePath();
    const std::string name = executable.substr(executable.rfind('/') + 1);
    // The user folder is expected to be XDG_CONFIG_HOME, then a Preferences folder, then the
    // vendor folder, then the executable's name.
    const std::string userFolder = std::string(std::getenv("XDG_CONFIG_HOME")) + "/Preferences/Druvan Audio/" + name;

    // Constructing the module paths is expected to create that folder owner-only, as the check two
    // lines down shows.
    CAudioPluginDllFilePaths paths;
    EXPECT_EQ(std::string(paths.GetGlobalSettingsPath()), userFolder + "/global.pref");
    EXPECT_TRUE(IsOwnerOnlyFolder(userFolder));
    COwnedText dataFolder(GetPluginDataFolderPath());
    EXPECT_EQ(std::string(paths.GetFactoryPresetsPath()), std::string(dataFolder.get()) + "/Presets/factory.presets");

    // Existing folders are accepted as they are.
    COwnedText again(GetPluginUserFolderPath("Druvan Audio"));
    EXPECT_EQ(std::string(again.get()), userFolder);
}

TEST(AudioPluginDataPath, MakeFolderPathCreatesEveryLevel)
{
    // Every level is expected to be created owner-only, the base folder included.
    const std::string base = PluginTests::MakeTemporaryFolder() + "/Preferences";
    COwnedText made(MakeFolderPath(base.c_str(), "Druvan Audio", "Example"));
    EXPECT_EQ(std::string(made.get()), base + "/Druvan Audio/Example");
    EXPECT_TRUE(IsOwnerOnlyFolder(base));
    EXPECT_TRUE(IsOwnerOnlyFolder(base + "/Druvan Audio"));
    EXPECT_TRUE(IsOwnerOnlyFolder(base + "/Druvan Audio/Example"));

    // A level that cannot be made does not stop the path.
    const std::string file = PluginTests::MakeTemporaryFolder() + "/file";
    PluginTests::WriteFile(file, "x");
    // A plain file stands where the base folder should be, so no level can be made, yet the joined
    // path still comes back.
    COwnedText blocked(MakeFolderPath(file.c_str(), "a", "b"));
    EXPECT_EQ(std::string(blocked.get()), file + "/a/b");

    // Without a preferences folder the levels are made below the current folder.
    char previous[PATH_MAX] = {};
    ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
    const std::string here = PluginTests::MakeTemporaryFolder();
    ASSERT_EQ(chdir(here.c_str()), 0);
    COwnedText relative(MakeFolderPath(nullptr, "Druvan Audio", "Example"));
    // The previous working folder is restored before any check, so a failing expectation cannot
    // leave later tests running in the temporary folder.
    ASSERT_EQ(chdir(previous), 0);
    EXPECT_STREQ(relative.get(), "Druvan Audio/Example");
    EXPECT_TRUE(IsOwnerOnlyFolder(here + "/Druvan Audio/Example"));
}

TEST(AudioPluginDataPath, ChannelCountsForTheHost)
{
    // In these cases a zero count is reported as 2 and nonzero counts pass through unchanged, so 0
    // inputs with 2 outputs gives 2 and 2.
    const struct
    {
        int inputs;
        int outputs;
        unsigned expectedInputs;
        unsigned expectedOutputs;
    } cases[] = {{1, 1, 1, 1}, {0, 2, 2, 2}, {2, 0, 2, 2}, {0, 0, 2, 2}, {1, 2, 1, 2}, {6, 6, 6, 6}};
    for (const auto& c : cases)
    {
        const Quarn::Audio::DSP::CProcessInfo info(c.inputs, c.outputs);
        // Both counts start at 99 so the test can see that each one is written.
        unsigned inputs = 99;
        unsigned outputs = 99;
        GetProcessChannelCounts(info, inputs, outputs);
        EXPECT_EQ(inputs, c.expectedInputs) << c.inputs << "/" << c.outputs;
        EXPECT_EQ(outputs, c.expectedOutputs) << c.inputs << "/" << c.outputs;
    }
}

}  // namespace
