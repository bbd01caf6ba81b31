/*
 * Checks CFilePath's string operations with tables of cases, and its folder helpers against a real
 * temporary folder. Each case builds a path, applies one operation, and compares the resulting C
 * string or the parts it returns. The getters hand back heap strings, which Take adopts so each
 * one is freed once. A fixture makes a fresh folder per test with mkdtemp. TearDown removes only
 * the entries the tests create, then the folder itself.
 */
#include "Quarn/Core/FilePath.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Quarn::Core::CFilePath;

// The buffer must come from new[], because unique_ptr<char[]> frees it with delete[] when Take
// returns. A null pointer fails the check and yields an empty string, so the caller's comparison
// still runs.
std::string Take(char* text)
{
    std::unique_ptr<char[]> owned(text);
    EXPECT_NE(text, nullptr);
    return text != nullptr ? std::string(text) : std::string();
}

TEST(FilePathTest, AppendComponentAddsOneSeparator)
{
    struct Case
    {
        const char* path;
        const char* name;
        const char* expected;
    };
    // A separator is added only when the path does not already end in '/'. An empty or null path
    // gives just the name, and "/" plus "etc" gives "/etc", not "//etc".
    const Case cases[] = {
        {"a", "b", "a/b"}, {"a/", "b", "a/b"}, {"", "b", "b"}, {nullptr, "b", "b"}, {"/", "etc", "/etc"},
    };
    for (const Case& c : cases)
    {
        CFilePath path(c.path);
        path.AppendComponent(c.name);
        // A null path is printed as "(null)" because streaming a null char pointer is undefined.
        EXPECT_STREQ(path.GetCString(), c.expected) << (c.path ? c.path : "(null)");
    }
}

TEST(FilePathTest, InsertBeforeExtensionUsesLastComponentOnly)
{
    struct Case
    {
        const char* path;
        const char* expected;
    };
    // Only the last dot of the last component counts: "a.tar.gz" becomes "a.tar_1.gz", and a name
    // without a dot is left unchanged.
    const Case cases[] = {
        {"dir/skin.xml", "dir/skin_1.xml"},
        {"dir/skin", "dir/skin"},
        {"a.tar.gz", "a.tar_1.gz"},
        // A dot in a folder name is not an extension.
        {"dir.old/file", "dir.old/file"},
    };
    for (const Case& c : cases)
    {
        CFilePath path(c.path);
        path.InsertBeforeExtension("_1");
        EXPECT_STREQ(path.GetCString(), c.expected) << c.path;
    }
}

TEST(FilePathTest, NormalizeCollapsesSeparatorsAndTurnsBackslashes)
{
    struct Case
    {
        const char* path;
        const char* expected;
    };
    // In C source "\\\\server\\dir\\" is \\server\dir\. Backslashes turn into slashes and runs of
    // slashes collapse, giving "/server/dir/". A trailing separator is kept.
    const Case cases[] = {
        {"a//b///c", "a/b/c"}, {"\\\\server\\dir\\", "/server/dir/"}, {"//a", "/a"}, {"file.txt", "file.txt"}, {"", ""},
        {"a/b/", "a/b/"},
    };
    for (const Case& c : cases)
    {
        CFilePath path(c.path);
        path.Normalize();
        EXPECT_STREQ(path.GetCString(), c.expected) << c.path;
    }
}

TEST(FilePathTest, SplitsIntoFolderNameAndExtension)
{
    struct Case
    {
        const char* path;
        const char* folder;
        const char* name;
        const char* extension;
        const char* bare;
    };
    // The extension runs from the last dot of the file name and includes that dot. ".hidden" is
    // all extension, so its bare name is empty. The folder keeps its trailing slash, and a path
    // ending in '/' has an empty name.
    const Case cases[] = {
        {"/x/a.b.c", "/x/", "a.b.c", ".c", "a.b"},
        {"/x/.hidden", "/x/", ".hidden", ".hidden", ""},
        {"a.tar.gz", "", "a.tar.gz", ".gz", "a.tar"},
        {"dir.old/file", "dir.old/", "file", "", "file"},
        {"dir/", "dir/", "", "", ""},
        {"", "", "", "", ""},
    };
    for (const Case& c : cases)
    {
        const CFilePath path(c.path);
        EXPECT_EQ(Take(path.GetFolder()), c.folder) << c.path;
        EXPECT_EQ(Take(path.GetFileName()), c.name) << c.path;
        EXPECT_EQ(Take(path.GetExtension()), c.extension) << c.path;
        EXPECT_EQ(Take(path.GetFileNameWithoutExtension()), c.bare) << c.path;
    }
}

TEST(FilePathTest, MakeRelativeComparesLetterCaseExactly)
{
    struct Case
    {
        const char* path;
        const char* base;
        bool result;
        const char* expected;
    };
    // The base may carry a trailing slash or backslashes. Letter case must match exactly, and
    // "DataX" is not below "Data". A path that is refused still comes back normalised: its "//"
    // collapses.
    const Case cases[] = {
        {"/Users/Me/Data//Skins/a.xml", "/Users/Me/Data", true, "Skins/a.xml"},
        {"/Users/Me/Data/Skins/a.xml", "/Users/Me/Data/", true, "Skins/a.xml"},
        {"/Users/Me/Data/Skins/a.xml", "\\Users\\Me\\Data", true, "Skins/a.xml"},
        // Different folders on a case-sensitive file system: left absolute, but normalised.
        {"/users/me/data//Skins/a.xml", "/Users/Me/Data", false, "/users/me/data/Skins/a.xml"},
        {"/other/a.xml", "/Users/Me/Data", false, "/other/a.xml"},
        // The base must match whole components.
        {"/Users/Me/DataX/a.xml", "/Users/Me/Data", false, "/Users/Me/DataX/a.xml"},
    };
    for (const Case& c : cases)
    {
        CFilePath path(c.path);
        // The returned flag tells whether the path became relative; the string is checked
        // separately because it changes in both cases.
        EXPECT_EQ(path.MakeRelative(c.base), c.result) << c.path;
        EXPECT_STREQ(path.GetCString(), c.expected) << c.path;
    }
}

TEST(FilePathTest, MakeAbsolutePutsRelativePathsBelowTheBase)
{
    struct Case
    {
        const char* path;
        const char* base;
        bool result;
        const char* expected;
    };
    // An absolute path is left as it is and the call returns false. An empty relative path gives
    // the base with one trailing slash, and the base's doubled slashes collapse.
    const Case cases[] = {
        {"sub/x", "/base", true, "/base/sub/x"},
        {"sub/x", "/base//", true, "/base/sub/x"},
        {"/abs", "/base", false, "/abs"},
        {"", "/base", true, "/base/"},
    };
    for (const Case& c : cases)
    {
        CFilePath path(c.path);
        EXPECT_EQ(path.MakeAbsolute(c.base), c.result) << c.path;
        EXPECT_STREQ(path.GetCString(), c.expected) << c.path;
    }
}

TEST(FilePathTest, RelativeThenAbsoluteGivesThePathBack)
{
    CFilePath path("/home/u/Skins/blue/skin.xml");
    ASSERT_TRUE(path.MakeRelative("/home/u/Skins"));
    ASSERT_TRUE(path.MakeAbsolute("/home/u/Skins"));
    EXPECT_STREQ(path.GetCString(), "/home/u/Skins/blue/skin.xml");
}

TEST(FilePathTest, DetachHandsOverTheBufferAndEmptiesThePath)
{
    CFilePath path("a/b");
    // Detach gives the buffer to the caller, freed here with delete[], and leaves the path reading
    // as an empty string rather than null.
    std::unique_ptr<char[]> text(path.Detach());
    EXPECT_STREQ(text.get(), "a/b");
    EXPECT_STREQ(path.GetCString(), "");
    char* adopted = new char[4];
    strcpy(adopted, "c/d");
    path.Attach(adopted);
    EXPECT_STREQ(path.GetCString(), "c/d");
}

class FilePathFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp rewrites the six X's in place, so the pattern must be a writable array and not a
        // string literal.
        char pattern[] = "/tmp/quarn_filepath_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
    }
    void TearDown() override
    {
        // rmdir fails on a folder that is not empty, so the two names tests may create go first.
        // Errors for entries a test never made are ignored.
        rmdir((root + "/made").c_str());
        unlink((root + "/file").c_str());
        rmdir(root.c_str());
    }
    std::string root;
};

TEST_F(FilePathFolderTest, CreateFolderAndFileExists)
{
    const std::string made = root + "/made";
    EXPECT_FALSE(CFilePath::FileExists(made.c_str()));
    EXPECT_TRUE(CFilePath::CreateFolder(made.c_str()));
    EXPECT_TRUE(CFilePath::FileExists(made.c_str()));
    struct stat info;
    ASSERT_EQ(stat(made.c_str(), &info), 0);
    // Only the permission bits are compared: the test expects the new folder to be open to its
    // owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // Existing folder: still a success.
    EXPECT_TRUE(CFilePath::CreateFolder(made.c_str()));
    // Missing parent: failure.
    EXPECT_FALSE(CFilePath::CreateFolder((root + "/no/such").c_str()));
    // A null path is refused rather than dereferenced.
    EXPECT_FALSE(CFilePath::CreateFolder(nullptr));
}

TEST_F(FilePathFolderTest, CreateFolderOverAFileFails)
{
    const std::string file = root + "/file";
    FILE* f = fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fclose(f);
    EXPECT_TRUE(CFilePath::FileExists(file.c_str()));
    // FileExists is true for a plain file as well, yet CreateFolder over it reports failure,
    // unlike over an existing folder.
    EXPECT_FALSE(CFilePath::CreateFolder(file.c_str()));
}

}  // namespace
