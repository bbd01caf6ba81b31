/*
 * Tests that CFileReplacement writes a work file beside the target and commits it over the target,
 * following symbolic links to the file they name. It refuses FIFOs, folders and a non-regular
 * ".partial" entry in the way, and removes a work file that was never committed. The fixture gives
 * each test its own scratch folder: Path joins names into it, Read returns a file's whole bytes,
 * and KindOf returns the type of the path itself. Replace keeps the order the class needs: Open,
 * then write through GetWorkPath, then Commit.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "HangGuard.h"
#include "Platform/Files/FileReplacement.h"
#include "ScratchFolder.h"

namespace {

using namespace Platform;

class FileReplacement : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = TestSupport::MakeScratchFolderRemovedAtExit("quarn-file-replacement");
        ASSERT_FALSE(folder.empty());
    }
    std::string Path(const std::string& name) const { return folder + "/" + name; }
    static std::string Read(const std::string& path)
    {
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    static mode_t KindOf(const std::string& path)
    {
        struct stat info;
        // lstat reports a link as S_IFLNK rather than its target's type, and 0 stands for nothing
        // there, which is how the absence of a work file is checked.
        return lstat(path.c_str(), &info) == 0 ? info.st_mode & S_IFMT : 0;
    }
    // Replaces the file through name with "new"; false with the message in error.
    static bool Replace(const std::string& name, std::string& error)
    {
        CFileReplacement file;
        if (!file.Open(name, error))
            return false;
        // The temporary stream is closed at the end of this statement, so "new" is on disk before
        // Commit runs.
        std::ofstream(file.GetWorkPath(), std::ios::binary) << "new";
        return file.Commit(error);
    }

    std::string folder;
};

// A file, a new one and the target of links are replaced whole and links stay links; anything
// else is refused and left as it was, and no partial file is left behind either way.
TEST_F(FileReplacement, ReplacesFilesThroughLinksAndNothingElse)
{
    std::ofstream(Path("file")) << "old";
    std::ofstream(Path("target")) << "old";
    ASSERT_EQ(0, symlink(Path("target").c_str(), Path("link").c_str()));
    // A relative link resolves against its own folder, so "chain" reaches "target" in two hops
    // through "link".
    ASSERT_EQ(0, symlink("link", Path("chain").c_str()));
    // The target "later" does not exist yet, so this case must create it through the link.
    ASSERT_EQ(0, symlink(Path("later").c_str(), Path("link-to-new").c_str()));
    ASSERT_EQ(0, mkfifo(Path("fifo").c_str(), 0600));
    ASSERT_EQ(0, symlink(Path("fifo").c_str(), Path("link-to-fifo").c_str()));
    ASSERT_EQ(0, mkdir(Path("folder").c_str(), 0700));
    std::ofstream(Path("stale")) << "old";
    // A regular leftover work file must not block the replacement: the "stale" case expects
    // success.
    std::ofstream(Path("stale.partial")) << "left by a crash";
    std::ofstream(Path("guarded")) << "old";
    // The guarded case must be refused rather than write through this link into "file".
    ASSERT_EQ(0, symlink(Path("file").c_str(), Path("guarded.partial").c_str()));
    const struct
    {
        const char* name;
        const char* written;  // the file that receives "new"; null: refused
        const char* refusal;
        mode_t kind;  // of name afterwards
    } cases[] = {
        {"file", "file", "", S_IFREG},
        {"new", "new", "", S_IFREG},
        {"link", "target", "", S_IFLNK},
        {"chain", "target", "", S_IFLNK},
        {"link-to-new", "later", "", S_IFLNK},
        {"stale", "stale", "", S_IFREG},
        {"fifo", nullptr, "it is a FIFO, not a file", S_IFIFO},
        {"link-to-fifo", nullptr, "it is a FIFO, not a file", S_IFLNK},
        {"folder", nullptr, "it is a folder, not a file", S_IFDIR},
        {"guarded", nullptr, "guarded.partial is in the way (not a regular file)", S_IFREG},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Resetting target before each case means the "chain" check cannot pass on what the "link"
        // case already wrote.
        std::ofstream(Path("target")) << "old";
        const TestSupport::CHangGuard guard(c.name);
        std::string error;
        EXPECT_EQ(c.written != nullptr, Replace(Path(c.name), error)) << error;
        EXPECT_EQ(KindOf(Path(c.name)), c.kind);
        if (c.written != nullptr)
        {
            EXPECT_EQ(Read(Path(c.written)), "new");
            EXPECT_EQ(KindOf(Path(c.written) + ".partial"), mode_t(0));
        }
        else
        {
            // rfind with a start of 0 returns 0 only when error begins with that prefix.
            EXPECT_EQ(error.rfind("cannot write " + Path(c.name) + ": ", 0), 0u) << error;
            EXPECT_NE(error.find(c.refusal), std::string::npos) << error;
        }
    }
    EXPECT_EQ(Read(Path("file")), "new");  // not through guarded.partial
    // The refusal left guarded's old content untouched.
    EXPECT_EQ(Read(Path("guarded")), "old");
}

// A file that is never committed leaves the old one and nothing beside it.
TEST_F(FileReplacement, AnUnfinishedFileIsRemoved)
{
    std::ofstream(Path("kept")) << "old";
    {
        CFileReplacement file;
        std::string error;
        ASSERT_TRUE(file.Open(Path("kept"), error)) << error;
        // The work path is the name with ".partial" added, here kept.partial.
        EXPECT_EQ(file.GetWorkPath(), PartialPath(Path("kept")));
        std::ofstream(file.GetWorkPath()) << "half";
    }
    // Leaving the scope destroyed the replacement without Commit, so "half" never reached the
    // target and its work file is gone.
    EXPECT_EQ(Read(Path("kept")), "old");
    EXPECT_EQ(KindOf(Path("kept.partial")), mode_t(0));
}

}  // namespace
