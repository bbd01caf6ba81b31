// The tests' own scratch folders (tests/ScratchFolder.h): every test program that points the
// user's configuration at one must leave nothing behind, or a machine that runs the tests often
// fills its disk.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/ScratchFolder.h"

namespace {

// A process makes a folder and forks a child that leaves through exit(), as a death test does:
// the folder outlives the child and goes when its maker exits.
TEST(ScratchFolder, GoesWhenItsMakerExitsAndNotWhenAForkedChildDoes)
{
    int pipeEnds[2];
    ASSERT_EQ(0, pipe(pipeEnds));
    const pid_t maker = fork();
    ASSERT_GE(maker, 0);
    if (maker == 0)
    {
        close(pipeEnds[0]);
        const std::string folder = TestSupport::MakeScratchFolderRemovedAtExit("quarn-scratch-test");
        std::ofstream(folder + "/global.pref") << "settings";
        const pid_t child = fork();
        if (child == 0)
            std::exit(0);
        int childStatus = 0;
        waitpid(child, &childStatus, 0);
        const bool kept = std::filesystem::exists(folder + "/global.pref");
        const ssize_t written = write(pipeEnds[1], folder.c_str(), folder.size());
        close(pipeEnds[1]);
        std::exit(!folder.empty() && kept && written == ssize_t(folder.size()) ? 0 : 3);
    }
    close(pipeEnds[1]);
    char path[256] = {};
    const ssize_t length = read(pipeEnds[0], path, sizeof path - 1);
    close(pipeEnds[0]);
    int status = 0;
    ASSERT_EQ(maker, waitpid(maker, &status, 0));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status)) << "the folder went with the forked child";
    ASSERT_GT(length, 0);
    EXPECT_FALSE(std::filesystem::exists(path)) << path;
}

}  // namespace
