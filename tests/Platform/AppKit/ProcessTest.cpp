#include <gtest/gtest.h>

#include "Platform/AppKit/Process.h"

namespace {

TEST(PlatformSpawn, RunsProgramsWithoutAShellOrHandsThemToTheRecorder)
{
    EXPECT_EQ(PlatformSpawnAndWait({"true"}), 0);
    EXPECT_EQ(PlatformSpawnAndWait({"false"}), 1);
    EXPECT_EQ(PlatformSpawnAndWait({"no-such-program-anywhere"}), -1);
    EXPECT_EQ(PlatformSpawnAndWait({}), -1);
    // Shell syntax in an argument is only text: sh -c would fail on the unbalanced quote.
    EXPECT_EQ(PlatformSpawnAndWait({"test", "a\"; exit 3", "=", "a\"; exit 3"}), 0);

    std::vector<std::vector<std::string>> recorded;
    PlatformSetSpawnRecorder([&](const std::vector<std::string>& argv) {
        recorded.push_back(argv);
        return 5;
    });
    EXPECT_EQ(PlatformSpawnAndWait({"true", "x"}), 5);
    PlatformSetSpawnRecorder(nullptr);
    EXPECT_EQ(recorded, (std::vector<std::vector<std::string>>{{"true", "x"}}));
}

}  // namespace
