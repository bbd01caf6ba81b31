/*
 * Exercises bundle loading against a prebuilt shared library whose directory comes from the build.
 * Bundles are created from file-system URLs, and their executables are loaded either on demand or
 * by explicit, counted loads, with symbols looked up by name. One bundle object exists per path,
 * shared with the identifier registry. The fixture clears registered identifiers and any
 * main-bundle path override after each test. Folder layouts are built in a temporary directory
 * that is removed afterwards.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "Platform/Carbon/ResourceRegistry.h"
#include "Platform/CoreFoundation/BundleRegistry.h"
#include "Platform/CoreFoundation/CoreFoundation.h"

namespace {

const std::string plainBundle = std::string(QUARN_TEST_BUNDLE_DIR) + "/PlainBundle.so";

typedef int32_t (*AddFunction)(int32_t, int32_t);
typedef int32_t (*CallsFunction)();

// Builds the path string and the URL, creates the bundle, then releases both intermediates. It
// returns whatever CFBundleCreate returned, which is null for a path that does not exist.
CFBundleRef CreateBundle(const std::string& path)
{
    CFStringRef string = CFStringCreateWithCString(kCFAllocatorDefault, path.c_str(), kCFStringEncodingUTF8);
    CFURLRef url = CFURLCreateWithFileSystemPath(kCFAllocatorDefault, string, kCFURLPOSIXPathStyle, false);
    CFBundleRef bundle = CFBundleCreate(kCFAllocatorDefault, url);
    CFRelease(url);
    CFRelease(string);
    return bundle;
}

// Gives an empty string when the URL cannot be written into the 4096-byte buffer, so a failure
// shows as a mismatched comparison.
std::string PathOf(CFURLRef url)
{
    char buffer[4096];
    return CFURLGetFileSystemRepresentation(url, true, reinterpret_cast<uint8_t*>(buffer), sizeof buffer) ? buffer
                                                                                                          : "";
}

// A folder for bundle layouts, removed with everything in it.
class CTempFolder
{
public:
    CTempFolder()
    {
        // mkdtemp replaces the X's in this array in place; path copies the result before the array
        // goes out of scope.
        char pattern[] = "/tmp/quarn_bundles_XXXXXX";
        path = mkdtemp(pattern);
    }
    ~CTempFolder()
    {
        // The path is quoted for the shell, and a non-zero exit is reported as a test failure from
        // the destructor.
        std::string command = "rm -rf '" + path + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }
    std::string path;
};

class BundleFixture : public ::testing::Test
{
protected:
    void TearDown() override
    {
        Platform::ClearBundleIdentifiers();
        Platform::SetMainBundlePath(nullptr);
    }
};

TEST_F(BundleFixture, FunctionsAndDataByName)
{
    CFBundleRef bundle = CreateBundle(plainBundle);
    ASSERT_NE(bundle, nullptr);
    // A created bundle starts unloaded; the first symbol look-up loads its executable.
    EXPECT_FALSE(CFBundleIsExecutableLoaded(bundle));
    auto add = reinterpret_cast<AddFunction>(CFBundleGetFunctionPointerForName(bundle, CFSTR("PlainBundleAdd")));
    ASSERT_NE(add, nullptr);
    EXPECT_TRUE(CFBundleIsExecutableLoaded(bundle));
    EXPECT_EQ(add(2, 3), 5);
    auto value = static_cast<int32_t*>(CFBundleGetDataPointerForName(bundle, CFSTR("PlainBundleValue")));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(*value, 4711);
    // Missing and hidden symbols are results, not crashes.
    EXPECT_EQ(CFBundleGetFunctionPointerForName(bundle, CFSTR("NoSuchFunction")), nullptr);
    EXPECT_EQ(CFBundleGetFunctionPointerForName(bundle, CFSTR("PlainBundleHidden")), nullptr);
    EXPECT_EQ(CFBundleGetFunctionPointerForName(bundle, nullptr), nullptr);
    EXPECT_EQ(CFBundleGetFunctionPointerForName(nullptr, CFSTR("PlainBundleAdd")), nullptr);
    CFURLRef url = CFBundleCopyBundleURL(bundle);
    EXPECT_EQ(PathOf(url), plainBundle);
    CFRelease(url);
    // A bundle created by path has no identifier unless one is registered for it.
    EXPECT_EQ(CFBundleGetIdentifier(bundle), nullptr);
    CFRelease(bundle);
}

// Two plug-ins that load one framework: it stays mapped until the second unloads it; look-ups
// by name load it without counting.
TEST_F(BundleFixture, ExplicitLoadsAreCountedByUnloads)
{
    CFBundleRef bundle = CreateBundle(plainBundle);
    ASSERT_TRUE(CFBundleLoadExecutable(bundle));
    // Two explicit loads need two unloads. After the first unload the library is still loaded, and
    // calls() returning 1 shows the add(1, 1) call was kept rather than a fresh copy loaded.
    ASSERT_TRUE(CFBundleLoadExecutable(bundle));
    auto add = reinterpret_cast<AddFunction>(CFBundleGetFunctionPointerForName(bundle, CFSTR("PlainBundleAdd")));
    add(1, 1);
    CFBundleUnloadExecutable(bundle);
    EXPECT_TRUE(CFBundleIsExecutableLoaded(bundle));
    auto calls = reinterpret_cast<CallsFunction>(CFBundleGetFunctionPointerForName(bundle, CFSTR("PlainBundleCalls")));
    EXPECT_EQ(calls(), 1);
    CFBundleUnloadExecutable(bundle);
    EXPECT_FALSE(CFBundleIsExecutableLoaded(bundle));
    CFRelease(bundle);
}

TEST_F(BundleFixture, OneObjectPerPathAndUnloadStartsFresh)
{
    CFBundleRef first = CreateBundle(plainBundle);
    CFBundleRef second = CreateBundle(plainBundle);
    // Creating twice for one path gives the same object, with its retain count raised to 2.
    EXPECT_EQ(first, second);
    EXPECT_EQ(CFGetRetainCount(first), 2);
    ASSERT_TRUE(CFBundleLoadExecutable(first));
    auto add = reinterpret_cast<AddFunction>(CFBundleGetFunctionPointerForName(first, CFSTR("PlainBundleAdd")));
    auto calls = reinterpret_cast<CallsFunction>(CFBundleGetFunctionPointerForName(second, CFSTR("PlainBundleCalls")));
    add(1, 1);
    EXPECT_EQ(calls(), 1);
    CFBundleUnloadExecutable(first);
    // Unloading through either reference unloads the shared object. The following look-up maps the
    // library again, and calls() returning 0 shows its counter starting over.
    EXPECT_FALSE(CFBundleIsExecutableLoaded(second));
    calls = reinterpret_cast<CallsFunction>(CFBundleGetFunctionPointerForName(second, CFSTR("PlainBundleCalls")));
    EXPECT_EQ(calls(), 0);
    CFRelease(first);
    CFRelease(second);
    // The last release unloaded it; a new object loads it again.
    CFBundleRef third = CreateBundle(plainBundle);
    calls = reinterpret_cast<CallsFunction>(CFBundleGetFunctionPointerForName(third, CFSTR("PlainBundleCalls")));
    EXPECT_EQ(calls(), 0);
    CFRelease(third);
}

TEST_F(BundleFixture, MissingPathsAndExecutables)
{
    EXPECT_EQ(CreateBundle("/no/such/Bundle.so"), nullptr);
    EXPECT_EQ(CFBundleCreate(kCFAllocatorDefault, nullptr), nullptr);
    // A folder without an executable is a bundle that does not load.
    CTempFolder folder;
    // The folder exists but holds no executable: CFBundleCreate succeeds, while loading and
    // look-ups fail.
    std::string empty = folder.path + "/Empty.framework";
    ASSERT_EQ(mkdir(empty.c_str(), 0700), 0);
    CFBundleRef bundle = CreateBundle(empty);
    ASSERT_NE(bundle, nullptr);
    EXPECT_FALSE(CFBundleLoadExecutable(bundle));
    EXPECT_EQ(CFBundleGetFunctionPointerForName(bundle, CFSTR("PlainBundleAdd")), nullptr);
    CFRelease(bundle);
}

TEST_F(BundleFixture, FolderBundlesFindTheirExecutable)
{
    CTempFolder folder;
    // In the .framework layout the executable carries the folder's name plus .so; in the .bundle
    // layout it carries the folder's name with no extension. Each executable is a symbolic link to
    // the plain bundle.
    for (const char* executable : {"/Plain.framework/Plain.so", "/Other.bundle/Other"})
    {
        std::string path = folder.path + executable;
        // The bundle is the folder holding the link: the path up to its last slash.
        std::string bundlePath = path.substr(0, path.rfind('/'));
        ASSERT_EQ(mkdir(bundlePath.c_str(), 0700), 0);
        ASSERT_EQ(symlink(plainBundle.c_str(), path.c_str()), 0);
        CFBundleRef bundle = CreateBundle(bundlePath);
        ASSERT_NE(bundle, nullptr) << bundlePath;
        auto add = reinterpret_cast<AddFunction>(CFBundleGetFunctionPointerForName(bundle, CFSTR("PlainBundleAdd")));
        ASSERT_NE(add, nullptr) << bundlePath;
        EXPECT_EQ(add(20, 22), 42);
        CFURLRef executableURL = CFBundleCopyExecutableURL(bundle);
        // The executable URL names the link inside the folder, not the file it points to.
        EXPECT_EQ(PathOf(executableURL), path);
        CFRelease(executableURL);
        CFRelease(bundle);
    }
}

TEST_F(BundleFixture, IdentifierRegistry)
{
    CFStringRef identifier = CFSTR("com.example.plain");
    EXPECT_EQ(CFBundleGetBundleWithIdentifier(identifier), nullptr);
    // Registering a path that does not exist fails and leaves the identifier unknown.
    EXPECT_FALSE(Platform::RegisterBundleIdentifier("com.example.missing", "/no/such/Bundle.so"));
    EXPECT_EQ(CFBundleGetBundleWithIdentifier(CFSTR("com.example.missing")), nullptr);
    ASSERT_TRUE(Platform::RegisterBundleIdentifier("com.example.plain", plainBundle.c_str()));

    CFBundleRef found = CFBundleGetBundleWithIdentifier(identifier);
    ASSERT_NE(found, nullptr);
    // The bundle found by identifier reports that identifier back.
    EXPECT_EQ(CFStringCompare(CFBundleGetIdentifier(found), identifier, 0), kCFCompareEqualTo);
    // The same object as by path: the registry does not make a second bundle.
    CFBundleRef byPath = CreateBundle(plainBundle);
    EXPECT_EQ(byPath, found);
    CFRelease(byPath);
    auto add = reinterpret_cast<AddFunction>(CFBundleGetFunctionPointerForName(found, CFSTR("PlainBundleAdd")));
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add(-1, 1), 0);

    Platform::UnregisterBundleIdentifier("com.example.plain");
    // After unregistering, the identifier finds nothing, and a null identifier finds nothing
    // either.
    EXPECT_EQ(CFBundleGetBundleWithIdentifier(identifier), nullptr);
    EXPECT_EQ(CFBundleGetBundleWithIdentifier(nullptr), nullptr);
}

TEST_F(BundleFixture, MainBundleIsTheRunningProgramUnlessSet)
{
    char self[4096];
    // /proc/self/exe names the running program, which the main bundle's URL matches until a path
    // is set.
    ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(length, 0);
    self[length] = 0;
    CFURLRef url = CFBundleCopyBundleURL(CFBundleGetMainBundle());
    EXPECT_EQ(PathOf(url), self);
    CFRelease(url);

    Platform::SetMainBundlePath("/Applications/Host.app");
    // With a path set, repeated calls return the same object.
    EXPECT_EQ(CFBundleGetMainBundle(), CFBundleGetMainBundle());
    url = CFBundleCopyBundleURL(CFBundleGetMainBundle());
    EXPECT_EQ(PathOf(url), "/Applications/Host.app");
    CFRelease(url);
}

TEST_F(BundleFixture, ResourceMapOpensTheBundlesResourceFile)
{
    CFBundleRef bundle = CreateBundle(plainBundle);
    // The resource is registered under the bundle's own path, which is where opening the bundle's
    // resource map looks.
    Platform::AddResource(plainBundle.c_str(), 0x50494E46, 1000, "info", "abc", 3);
    int16_t before = CurResFile();
    int16_t map = CFBundleOpenBundleResourceMap(bundle);
    EXPECT_GT(map, 0);
    EXPECT_EQ(CurResFile(), map);
    EXPECT_EQ(Count1Resources(0x50494E46), 1);
    // The previous current file is restored before the map is closed, and the count afterwards
    // shows the map was the only open file.
    UseResFile(before);
    CFBundleCloseBundleResourceMap(bundle, map);
    EXPECT_EQ(Platform::CountOpenResourceFiles(), 0);
    // A null bundle gives -1 rather than a file number.
    EXPECT_EQ(CFBundleOpenBundleResourceMap(nullptr), -1);
    Platform::ClearResources(nullptr);
    CFRelease(bundle);
}

}  // namespace
