#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "HangGuard.h"
#include "Platform/Files/RegularFile.h"
#include "ScratchFolder.h"

namespace {

using namespace Platform;

class RegularFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = TestSupport::MakeScratchFolderRemovedAtExit("quarn-regular-file");
        ASSERT_FALSE(folder.empty());
        std::ofstream(Path("plain.txt")) << "plain text";
        ASSERT_EQ(0, mkfifo(Path("fifo").c_str(), 0600));
        ASSERT_EQ(0, mkdir(Path("folder").c_str(), 0700));
        ASSERT_EQ(0, symlink(Path("fifo").c_str(), Path("link-to-fifo").c_str()));
        ASSERT_EQ(0, symlink(Path("plain.txt").c_str(), Path("link-to-plain").c_str()));
    }
    std::string Path(const char* name) const { return folder + "/" + name; }

    std::string folder;
};

// Every way in refuses what is not a regular file at once, with the reason, and takes what is.
TEST_F(RegularFile, OnlyRegularFilesAreTakenAndNothingWaits)
{
    const struct
    {
        const char* name;
        const char* reason;  // null: taken
    } cases[] = {
        {"plain.txt", nullptr},           {"link-to-plain", nullptr},        {"fifo", kFileNotRegular},
        {"link-to-fifo", kFileNotRegular}, {"folder", kFileNotRegular},      {"missing", kFileMissing},
        {"plain.txt/below", kFileMissing},
    };
    for (const auto& entry : cases)
    {
        const std::string path = Path(entry.name);
        const TestSupport::CHangGuard guard("opening " + path);
        const char* reason = "unset";
        const int descriptor = OpenRegularFile(path.c_str(), &reason);
        EXPECT_EQ(entry.reason, reason) << entry.name;
        EXPECT_EQ(entry.reason == nullptr, descriptor >= 0) << entry.name;
        if (descriptor >= 0)
        {
            // Not handed down to programs the process starts.
            EXPECT_NE(0, fcntl(descriptor, F_GETFD) & FD_CLOEXEC) << entry.name;
            close(descriptor);
        }

        std::string bytes = "old";
        reason = "unset";
        EXPECT_EQ(entry.reason == nullptr, ReadRegularFile(path.c_str(), bytes, &reason)) << entry.name;
        EXPECT_EQ(entry.reason, reason) << entry.name;
        EXPECT_EQ(entry.reason == nullptr ? "plain text" : "", bytes) << entry.name;

        reason = "unset";
        FILE* stream = OpenRegularFileStream(path.c_str(), &reason);
        EXPECT_EQ(entry.reason, reason) << entry.name;
        EXPECT_EQ(entry.reason == nullptr, stream != nullptr) << entry.name;
        if (stream != nullptr)
            std::fclose(stream);
    }
}

TEST_F(RegularFile, DevicesAreNotOpened)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "making a device node needs root";
    // The null device's numbers, made in the scratch folder.
    ASSERT_EQ(0, mknod(Path("device").c_str(), S_IFCHR | 0600, makedev(1, 3)));
    const TestSupport::CHangGuard guard("opening a device");
    const char* reason = nullptr;
    EXPECT_EQ(-1, OpenRegularFile(Path("device").c_str(), &reason));
    EXPECT_EQ(kFileNotRegular, reason);
}

// A file past the limit is refused by its size before a byte is read or room is made for it: a
// sparse file of a terabyte costs nothing. One at the limit is read whole.
TEST_F(RegularFile, AFileLargerThanTheLimitIsRefusedBeforeReading)
{
    const struct
    {
        const char* name;
        off_t size;
        size_t limit;
        const char* reason;  // null: read
    } cases[] = {
        {"at the limit", 10, 10, nullptr},
        {"a byte past it", 11, 10, kFileTooLarge},
        {"empty, a limit of 0", 0, 0, nullptr},
        {"a terabyte", off_t(1) << 40, 16 * 1024 * 1024, kFileTooLarge},
    };
    for (const auto& entry : cases)
    {
        const std::string path = Path(entry.name);
        std::ofstream(path) << std::string(size_t(entry.size < 10 ? entry.size : 0), 'x');
        ASSERT_EQ(0, truncate(path.c_str(), entry.size)) << entry.name;
        std::string bytes = "old";
        const char* reason = "unset";
        EXPECT_EQ(entry.reason == nullptr, ReadRegularFile(path.c_str(), bytes, &reason, entry.limit)) << entry.name;
        EXPECT_EQ(entry.reason, reason) << entry.name;
        EXPECT_EQ(entry.reason == nullptr ? size_t(entry.size) : 0u, bytes.size()) << entry.name;
        unlink(path.c_str());
    }
}

// A name the system could not open is refused before anything looks it up; the longest it
// could open is looked up as usual.
TEST_F(RegularFile, NamesLongerThanTheSystemTakesAreRefused)
{
    std::string longest = folder + "/";
    while (longest.size() + 2 <= kMaxFileNameLength)
        longest += "a/";
    longest.resize(kMaxFileNameLength, 'a');
    EXPECT_EQ(nullptr, CheckFileName(longest.c_str()));
    const char* reason = nullptr;
    EXPECT_EQ(-1, OpenRegularFile(longest.c_str(), &reason));
    EXPECT_EQ(kFileMissing, reason);

    std::string deep;
    for (int i = 0; i < 450000; ++i)
        deep += "a/";
    for (const std::string& name : {longest + "a", std::string(900000, 'a'), deep})
    {
        EXPECT_EQ(kFileNameTooLong, CheckFileName(name.c_str()));
        EXPECT_EQ(-1, OpenRegularFile(name.c_str(), &reason));
        EXPECT_EQ(kFileNameTooLong, reason);
    }
    EXPECT_EQ(kFileMissing, CheckFileName(""));
    EXPECT_EQ(kFileMissing, CheckFileName(nullptr));
}

}  // namespace
