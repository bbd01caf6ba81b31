/*
 * Exercises the resource registry through the classic resource-file calls. SetUp registers
 * resources for two bundle paths, and each test opens them as resource files and looks them up.
 * TearDown closes every file above the system file, number 0, and clears the registry. Opening a
 * file makes it current and chains it above the files opened before it, which decides what the
 * one-file calls (Get1, Count1) and the chain-wide calls see.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Platform/Carbon/ResourceRegistry.h"

namespace {

const ResType kText = 0x54455854;  // 'TEXT'
const ResType kIcon = 0x49434F4E;  // 'ICON'

// A null handle prints as "<null>", so a failed look-up shows in the assertion message instead of
// dereferencing *handle.
std::string Content(Handle handle)
{
    return handle ? std::string(*handle, GetHandleSize(handle)) : "<null>";
}

// Each call overwrites the one static buffer, so a result must be used before the next call.
const unsigned char* Pascal(const char* text)
{
    static unsigned char buffer[256];
    buffer[0] = static_cast<unsigned char>(std::strlen(text));
    std::memcpy(buffer + 1, text, buffer[0]);
    return buffer;
}

class ResourcesFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // File A gets two TEXT resources and one ICON, which gives it 2 types and 2 TEXT entries;
        // B gets one TEXT.
        Platform::AddResource("/bundles/A.so", kText, 128, "first", "one", 3);
        Platform::AddResource("/bundles/A.so", kText, 129, "second", "two!", 4);
        Platform::AddResource("/bundles/A.so", kIcon, 1, "", "i", 1);
        Platform::AddResource("/bundles/B.so", kText, 500, "other", "b", 1);
    }
    void TearDown() override
    {
        while (CurResFile() != 0)
        {
            CloseResFile(CurResFile());
        }
        Platform::ClearResources(nullptr);
    }
};

TEST_F(ResourcesFixture, LookUpsInTheCurrentFile)
{
    EXPECT_EQ(CurResFile(), 0);
    EXPECT_EQ(Get1Resource(kText, 128), nullptr);  // the system file is empty
    EXPECT_EQ(ResError(), resNotFound);
    int16_t a = Platform::OpenResourceFile("/bundles/A.so");
    EXPECT_GT(a, 0);
    EXPECT_EQ(CurResFile(), a);
    EXPECT_EQ(Count1Resources(kText), 2);
    EXPECT_EQ(Count1Types(), 2);
    ResType type = 0;
    // Type indexes start at 1 and follow registration order: TEXT first, ICON second.
    Get1IndType(&type, 2);
    EXPECT_EQ(type, kIcon);

    Handle byId = Get1Resource(kText, 129);
    Handle byName = Get1NamedResource(kText, Pascal("second"));
    // Indexes start at 1 in registration order, so index 2 is the resource with id 129, while 0
    // and 3 fall outside the two entries.
    Handle byIndex = Get1IndResource(kText, 2);
    EXPECT_EQ(Content(byId), "two!");
    // One handle per loaded resource.
    EXPECT_EQ(byName, byId);
    EXPECT_EQ(byIndex, byId);
    // Names match only in full; a prefix finds nothing.
    EXPECT_EQ(Get1NamedResource(kText, Pascal("secon")), nullptr);
    EXPECT_EQ(Get1IndResource(kText, 3), nullptr);
    EXPECT_EQ(Get1IndResource(kText, 0), nullptr);

    ResID id = 0;
    Str255 name;
    GetResInfo(byId, &id, &type, name);
    EXPECT_EQ(id, 129);
    EXPECT_EQ(type, kText);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "second");
}

TEST_F(ResourcesFixture, DetachAndRelease)
{
    Platform::OpenResourceFile("/bundles/A.so");
    Handle detached = Get1Resource(kText, 128);
    DetachResource(detached);
    EXPECT_EQ(ResError(), noErr);
    // Detached: no longer a resource, owned by the caller; the next look-up loads a new handle.
    GetResInfo(detached, nullptr, nullptr, nullptr);
    EXPECT_EQ(ResError(), resNotFound);
    Handle again = Get1Resource(kText, 128);
    EXPECT_NE(again, detached);
    EXPECT_EQ(Content(detached), "one");
    DisposeHandle(detached);

    ReleaseResource(again);
    EXPECT_EQ(ResError(), noErr);
    ReleaseResource(again);  // no longer a resource
    EXPECT_EQ(ResError(), resNotFound);
    Handle plain = NewHandle(2);
    DetachResource(plain);
    EXPECT_EQ(ResError(), resNotFound);
    DisposeHandle(plain);
}

TEST_F(ResourcesFixture, FilesChainAndCloseInAnyOrder)
{
    int16_t a = Platform::OpenResourceFile("/bundles/A.so");
    int16_t b = Platform::OpenResourceFile("/bundles/B.so");
    EXPECT_NE(a, b);
    EXPECT_EQ(Count1Resources(kText), 1);
    EXPECT_EQ(CountResources(kText), 3);                 // B, then A below it
    EXPECT_EQ(Content(GetResource(kText, 128)), "one");  // found in A
    // Indexes run through B's single TEXT first and then A's two, so 1 is B's resource and 3 is
    // A's second.
    EXPECT_EQ(Content(GetIndResource(kText, 1)), "b");
    EXPECT_EQ(Content(GetIndResource(kText, 3)), "two!");
    EXPECT_EQ(Get1Resource(kText, 128), nullptr);
    UseResFile(a);
    EXPECT_EQ(CountResources(kText), 2);  // A has nothing below it
    // An unknown file number sets resFNotFound and leaves the current file as it was.
    UseResFile(999);
    EXPECT_EQ(ResError(), resFNotFound);
    EXPECT_EQ(CurResFile(), a);

    // Closing the current file falls back to the one opened before it; its handles are freed.
    UseResFile(b);
    Get1Resource(kText, 500);
    CloseResFile(b);
    EXPECT_EQ(CurResFile(), a);
    CloseResFile(a);
    EXPECT_EQ(CurResFile(), 0);
    EXPECT_EQ(Platform::CountOpenResourceFiles(), 0);
    CloseResFile(0);  // the system file stays
    CloseResFile(a);  // already closed
}

TEST(Handles, SizesStatesAndFailures)
{
    Handle handle = NewHandleClear(4);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(GetHandleSize(handle), 4);
    EXPECT_EQ(std::string(*handle, 4), std::string(4, '\0'));
    SetHandleSize(handle, 100);
    EXPECT_EQ(MemError(), noErr);
    EXPECT_EQ(GetHandleSize(handle), 100);
    HLock(handle);
    MoveHHi(handle);
    // Bit 0x80 of the state is set while the handle is locked, and MoveHHi leaves a locked handle
    // locked.
    EXPECT_NE(HGetState(handle) & 0x80, 0);
    HUnlock(handle);
    EXPECT_EQ(HGetState(handle) & 0x80, 0);
    DisposeHandle(handle);

    // A negative size fails with memFullErr and a null handle. A null handle's size reads 0 with
    // nilHandleErr. A zero size still gives a handle whose master pointer is non-null.
    EXPECT_EQ(NewHandle(-1), nullptr);
    EXPECT_EQ(MemError(), memFullErr);
    EXPECT_EQ(GetHandleSize(nullptr), 0);
    EXPECT_EQ(MemError(), nilHandleErr);
    DisposeHandle(nullptr);
    Handle empty = NewHandle(0);
    ASSERT_NE(empty, nullptr);
    EXPECT_NE(*empty, nullptr);
    DisposeHandle(empty);
}

}  // namespace
