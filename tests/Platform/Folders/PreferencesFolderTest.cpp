#include <cstdlib>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "Platform/Folders/PreferencesFolder.h"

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

struct SFolderCase
{
    const char* configHome;
    const char* home;
    const char* expected;  // null: no folder
};

TEST(PreferencesFolder, FollowsTheConfigurationHome)
{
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
        CScopedVariable configHome("XDG_CONFIG_HOME", c.configHome);
        CScopedVariable home("HOME", c.home);
        char* out = reinterpret_cast<char*>(1);
        Quarn::System::GetUserPreferencesFolder(out);
        std::unique_ptr<char[]> owned(out);
        if (c.expected == nullptr)
            EXPECT_EQ(out, nullptr) << (c.configHome ? c.configHome : "(unset)");
        else
            EXPECT_STREQ(out, c.expected) << (c.configHome ? c.configHome : "(unset)");
    }
}

}  // namespace
