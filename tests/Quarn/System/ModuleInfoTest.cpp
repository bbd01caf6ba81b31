/*
 * Checks that CModuleInfo maps an address to the loaded image that holds it. A null address means
 * the image of the calling code, and an address inside a shared library gives that library. An
 * address in no image falls back to the executable path. Base addresses are compared with dladdr's
 * dli_fbase, and paths with the /proc/self/exe link.
 */
#include "Quarn/System/ModuleInfo.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using Quarn::System::CModuleInfo;

std::string ExecutablePath()
{
    char buffer[PATH_MAX];
    // readlink writes no terminator, so the string is built from the returned length, and a
    // failure (-1) gives an empty path.
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    return length > 0 ? std::string(buffer, static_cast<size_t>(length)) : std::string();
}

TEST(ModuleInfoTest, CurrentModuleIsTheImageOfThisCode)
{
    // The foundation is linked statically into this test program, so its image is the
    // program itself.
    const CModuleInfo module = CModuleInfo::GetCurrentModule(nullptr);
    EXPECT_EQ(module.GetPath(), ExecutablePath());
    ASSERT_NE(module.GetBaseAddress(), nullptr);
    Dl_info info;
    ASSERT_NE(dladdr(reinterpret_cast<const void*>(&ExecutablePath), &info), 0);
    EXPECT_EQ(module.GetBaseAddress(), info.dli_fbase);
    // The file name must be the text after the last slash of the path, so "/x/y/test" gives
    // "test".
    EXPECT_STREQ(module.GetFileName(), strrchr(module.GetPath(), '/') + 1);
}

TEST(ModuleInfoTest, AddressInASharedLibraryGivesThatLibrary)
{
    // The test expects the address of std::set_terminate to lie in the C++ runtime's shared
    // object, whose file name contains "libstdc++".
    const void* address = reinterpret_cast<const void*>(&std::set_terminate);
    const CModuleInfo module = CModuleInfo::GetCurrentModule(address);
    EXPECT_NE(std::string(module.GetFileName()).find("libstdc++"), std::string::npos) << module.GetPath();
    Dl_info info;
    ASSERT_NE(dladdr(address, &info), 0);
    EXPECT_EQ(module.GetBaseAddress(), info.dli_fbase);
}

TEST(ModuleInfoTest, UnknownAddressFallsBackToTheExecutable)
{
    int onTheStack = 0;
    // The constructor keeps the given address as the base, while GetCurrentModule finds no image
    // for a stack address and reports a null base; both report the executable's path.
    const CModuleInfo module(&onTheStack);
    EXPECT_EQ(module.GetBaseAddress(), &onTheStack);
    EXPECT_EQ(module.GetPath(), ExecutablePath());

    const CModuleInfo copy = CModuleInfo::GetCurrentModule(&onTheStack);
    EXPECT_EQ(copy.GetBaseAddress(), nullptr);
    EXPECT_EQ(copy.GetPath(), ExecutablePath());
}

}  // namespace
