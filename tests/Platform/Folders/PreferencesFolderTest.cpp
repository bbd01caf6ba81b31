#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "Platform/Folders/PreferencesFolder.h"
#include "ScratchFolder.h"

namespace {

// Sets or clears one environment variable for the life of the object.
class CScopedVariable
{
public:
    CScopedVariable(const char* name, const char* value) : name(name)
    {
        const char* old = std::getenv(name);
        hadOld = old != nullptr;
        if (hadOld)
            oldValue = old;
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~CScopedVariable()
    {
        if (hadOld)
            setenv(name, oldValue.c_str(), 1);
        else
            unsetenv(name);
    }

private:
    const char* name;
    bool hadOld;
    std::string oldValue;
};

// The permission bits of a folder, or -1 when path is no folder (a link is not followed).
int FolderMode(const std::string& path)
{
    struct stat info;
    if (lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return -1;
    return int(info.st_mode & 07777);
}

std::string PreferencesFolder()
{
    char* out = reinterpret_cast<char*>(1);
    Quarn::System::GetUserPreferencesFolder(out);
    std::unique_ptr<char[]> owned(out);
    return out != nullptr ? out : "(none)";
}

struct SFolderCase
{
    // An absolute path is taken below the test's scratch folder.
    const char* configHome;
    const char* home;
    const char* expected;  // null: no folder
};

TEST(PreferencesFolder, FollowsTheConfigurationHome)
{
    const std::string base = TestSupport::MakeScratchFolderRemovedAtExit("quarn-preferences");
    ASSERT_FALSE(base.empty());
    auto under = [&](const char* path) {
        return path != nullptr && path[0] == '/' ? base + path : std::string(path != nullptr ? path : "");
    };
    const SFolderCase cases[] = {
        {"/tmp/cfg", "/home/u", "/tmp/cfg/Preferences"},
        {"/tmp/cfg/", "/home/u", "/tmp/cfg/Preferences"},
        {nullptr, "/home/u", "/home/u/.config/Preferences"},
        {"", "/home/u/", "/home/u/.config/Preferences"},
        {"relative/cfg", "/home/u", "/home/u/.config/Preferences"},
        {nullptr, nullptr, nullptr},
        {"relative", "also/relative", nullptr},
        {"", "", nullptr},
    };
    for (const SFolderCase& c : cases)
    {
        SCOPED_TRACE(c.configHome != nullptr ? c.configHome : "(unset)");
        CScopedVariable configHome("XDG_CONFIG_HOME", c.configHome != nullptr ? under(c.configHome).c_str() : nullptr);
        CScopedVariable home("HOME", c.home != nullptr ? under(c.home).c_str() : nullptr);
        const std::string folder = PreferencesFolder();
        if (c.expected == nullptr)
        {
            EXPECT_EQ(folder, "(none)");
        }
        else
        {
            EXPECT_EQ(folder, under(c.expected));
            EXPECT_EQ(FolderMode(folder), 0700);
        }
    }
}

// A new account, or a container: an empty home, or a configuration home several levels below
// anything that exists. The folder handed out exists, with every level made owner only.
TEST(PreferencesFolder, IsMadeWithTheFoldersAboveItWhenMissing)
{
    const std::string base = TestSupport::MakeScratchFolderRemovedAtExit("quarn-preferences");
    ASSERT_FALSE(base.empty());
    ASSERT_EQ(mkdir((base + "/home").c_str(), 0755), 0);
    ASSERT_EQ(chmod((base + "/home").c_str(), 0755), 0);
    {
        CScopedVariable configHome("XDG_CONFIG_HOME", nullptr);
        CScopedVariable home("HOME", (base + "/home").c_str());
        EXPECT_EQ(PreferencesFolder(), base + "/home/.config/Preferences");
        EXPECT_EQ(FolderMode(base + "/home/.config"), 0700);
        EXPECT_EQ(FolderMode(base + "/home/.config/Preferences"), 0700);
        EXPECT_EQ(FolderMode(base + "/home"), 0755);
    }
    {
        CScopedVariable configHome("XDG_CONFIG_HOME", (base + "/a//b/c/").c_str());
        CScopedVariable home("HOME", nullptr);
        EXPECT_EQ(PreferencesFolder(), base + "/a//b/c/Preferences");
        for (const char* level : {"/a", "/a/b", "/a/b/c", "/a/b/c/Preferences"})
            EXPECT_EQ(FolderMode(base + level), 0700) << level;
    }
}

// What is there already is left as it is: a folder keeps its permissions, a file stays a file
// (the folder's path is still handed out; writing below it fails and says so), and a dangling
// link is not followed to make its target.
TEST(PreferencesFolder, LeavesWhatExistsAsItIs)
{
    const std::string base = TestSupport::MakeScratchFolderRemovedAtExit("quarn-preferences");
    ASSERT_FALSE(base.empty());
    CScopedVariable home("HOME", nullptr);

    ASSERT_EQ(mkdir((base + "/open").c_str(), 0755), 0);
    ASSERT_EQ(chmod((base + "/open").c_str(), 0755), 0);
    {
        CScopedVariable configHome("XDG_CONFIG_HOME", (base + "/open").c_str());
        EXPECT_EQ(PreferencesFolder(), base + "/open/Preferences");
        EXPECT_EQ(FolderMode(base + "/open"), 0755);
        EXPECT_EQ(FolderMode(base + "/open/Preferences"), 0700);
        ASSERT_EQ(chmod((base + "/open/Preferences").c_str(), 0750), 0);
        EXPECT_EQ(PreferencesFolder(), base + "/open/Preferences");
        EXPECT_EQ(FolderMode(base + "/open/Preferences"), 0750);
    }

    std::ofstream(base + "/file") << "x";
    {
        CScopedVariable configHome("XDG_CONFIG_HOME", (base + "/file").c_str());
        EXPECT_EQ(PreferencesFolder(), base + "/file/Preferences");
        struct stat info;
        ASSERT_EQ(lstat((base + "/file").c_str(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
    }

    ASSERT_EQ(symlink((base + "/target").c_str(), (base + "/dangling").c_str()), 0);
    {
        CScopedVariable configHome("XDG_CONFIG_HOME", (base + "/dangling").c_str());
        EXPECT_EQ(PreferencesFolder(), base + "/dangling/Preferences");
        struct stat info;
        EXPECT_NE(lstat((base + "/target").c_str(), &info), 0);
    }
}

}  // namespace
