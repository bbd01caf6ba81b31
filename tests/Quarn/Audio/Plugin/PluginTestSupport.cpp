/*
 * Gives every test in the program a private settings folder. A global test environment creates a
 * unique temporary folder before any test runs, points XDG_CONFIG_HOME at it, and deletes it after
 * all tests. Helpers make per-case folders below it and read or write whole files as bytes.
 */
#include "PluginTestSupport.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include <gtest/gtest.h>

namespace PluginTests {

namespace {

std::string& RunFolder()
{
    // A function-local static is initialized on first use, whatever order the file-scope objects
    // are built in.
    static std::string folder;
    return folder;
}

// Every test of this program keeps its global settings inside one temporary folder: the
// user's own configuration is never read or written.
class CConfigurationHomeEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        char pattern[] = "/tmp/quarn_plugin_tests_XXXXXX";
        const char* made = mkdtemp(pattern);
        ASSERT_NE(made, nullptr);
        RunFolder() = made;
        // The overwrite argument of 1 replaces any value already in the environment.
        setenv("XDG_CONFIG_HOME", made, 1);
    }
    void TearDown() override
    {
        std::error_code error;
        // Skipped when SetUp failed and left the folder empty; the error_code overload reports
        // failures without throwing.
        if (!RunFolder().empty())
            std::filesystem::remove_all(RunFolder(), error);
    }
};

::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new CConfigurationHomeEnvironment);

}  // namespace

std::string MakeTemporaryFolder()
{
    std::string pattern = RunFolder() + "/case_XXXXXX";
    // mkdtemp rewrites the XXXXXX in place in the string's buffer; on failure an empty string is
    // returned.
    const char* made = mkdtemp(&pattern[0]);
    return made != nullptr ? std::string(made) : std::string();
}

std::string ReadFile(const std::string& path)
{
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const std::string& path, const std::string& text)
{
    // trunc replaces any earlier content rather than appending to it.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

}  // namespace PluginTests
