/*
 * Tests how the DAE, DSI and DSPMgr library accessors bind a framework, name their functions and
 * forward calls to the singleton host engine, whose results the tests set and whose call log they
 * read. The fixture makes a temporary folder and points the main bundle path at a "Host" entry
 * inside it, so framework folders placed in that folder count as lying beside the host
 * application. Teardown releases all three libraries, clears registered identifiers and the bundle
 * path, resets the engine and deletes the folder, so each test starts with nothing bound. The
 * tests cover the name tables by id, the fixed codes and zeroed handles given when nothing loads,
 * the search order (identifier before the host's folder), argument forwarding and the caching of
 * the DSP manager interface.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "HostPluginLibrary/HostFrameworks/HostFrameworks.h"
#include "HostPluginLibrary/Utilities/HostUtilities.h"
#include "Platform/CoreFoundation/BundleRegistry.h"
#include "Platform/Host/Engine/HostEngine.h"
#include "Platform/Host/TestHost.h"

namespace {

std::string Name(UDigiLibAccess& library, int32_t id)
{
    const unsigned char* name = nullptr;
    if (library.GetFunctionName(id, &name) != 0)
    {
        return "<none>";
    }
    // The name is length-prefixed: byte 0 holds the count and the characters follow, so a first
    // byte of 7 followed by "FicMain" gives "FicMain".
    return std::string(reinterpret_cast<const char*>(name + 1), name[0]);
}

// Gives the file system path of the bundle a library was loaded from, or an empty string when
// there is no library or no bundle, so tests can see which place the search picked.
std::string BundlePath(UDigiLibAccess* library)
{
    if (!library || !library->GetBundle())
    {
        return "";
    }
    CFURLRef url = CFBundleCopyBundleURL(library->GetBundle());
    // The buffer starts zero-filled, so a conversion that writes nothing still leaves an empty
    // string.
    char path[4096] = {};
    CFURLGetFileSystemRepresentation(url, true, reinterpret_cast<uint8_t*>(path), sizeof path);
    // The URL came from a Copy call, so this code owns it and must release it.
    CFRelease(url);
    return path;
}

// The DAE search ends at the system frameworks folder, so the missing-framework test can only hold
// when no DAE framework is installed there.
bool HasSystemDAE()
{
    struct stat info;
    return stat("/Library/Frameworks/DAE.framework", &info) == 0;
}

class HostFrameworksFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/quarn_host_XXXXXX";
        // mkdtemp replaces the X's in place, which is why the pattern is a writable array and not
        // a string literal.
        folder = mkdtemp(pattern);
        // The "host application" lives in a folder of its own.
        Platform::SetMainBundlePath((folder + "/Host").c_str());
        // The engine is a process-wide singleton; resetting it drops results and calls left by an
        // earlier test.
        engine.Reset();
    }
    void TearDown() override
    {
        // Bound libraries stay cached between calls, so all three are released here or the next
        // test would reuse them instead of searching.
        ReleaseDAELibrary();
        ReleaseDSILibrary();
        ReleaseDSPMgrLibrary();
        Platform::ClearBundleIdentifiers();
        Platform::SetMainBundlePath(nullptr);
        engine.Reset();
        // Removes the folder together with any framework folders and links a test placed in it.
        EXPECT_EQ(std::system(("rm -rf '" + folder + "'").c_str()), 0);
    }

    // Puts a framework folder beside the host: <name>.framework/<stem>.so linking to a built one.
    void PlaceBesideHost(const char* name, const std::string& built)
    {
        std::string bundle = folder + "/" + name + ".framework";
        // ASSERT in a void helper only leaves the helper; the calling test goes on after a failure
        // here.
        ASSERT_EQ(mkdir(bundle.c_str(), 0700), 0);
        ASSERT_EQ(symlink(built.c_str(), (bundle + "/" + name + ".so").c_str()), 0);
    }

    // Folder holding the built framework libraries (DAE.so, PartialDAE.so, PartialDSI.so) that the
    // tests link or register.
    std::string frameworks = Platform::GetStandInFrameworksFolder();
    std::string folder;
    Platform::CHostEngine& engine = Platform::CHostEngine::Get();
};

TEST(HostFrameworkNames, TablesByID)
{
    CDAELibAccess dae;
    CDSILibAccess dsi;
    CDSPMgrLibAccess manager;
    struct Case
    {
        UDigiLibAccess& library;
        int32_t id;
        const char* name;
    };
    const Case cases[] = {
        {dae, 0, "FicMain"},
        {dae, 302, "FicGestalt"},
        {dae, 495, "FicCreateCriticalSection"},
        {dae, 519, "FicSetInputDelaySamples"},
        {dae, 525, "FicSetInputDelaySamples"},  // one name under two ids
        {dae, 528, "FicClearAllMixerTrackAssignments"},
        {dae, 529, "<none>"},
        {dae, 531, "FicGetDAEIACFUnknown"},
        {dae, 532, "<none>"},
        {dsi, 0, "InitSADriver"},
        {dsi, 1, "InitSADriver"},
        {dsi, 141, "<none>"},
        {dsi, 157, "<none>"},
        {dsi, 158, "DsiMappedIOVolumeUpdate"},
        {dsi, 165, "DsiSendLo24of32"},
        {dsi, 224, "DsiDoHostCommandWithDataList"},
        {manager, 0, "GetDSPManager"},
        {manager, 1, "<none>"},
    };
    for (const Case& c : cases)
    {
        // The streamed id labels a failing case, since one table holds several libraries.
        EXPECT_EQ(Name(c.library, c.id), c.name) << c.id;
    }
    EXPECT_EQ(dae.GetFunctionCount(), 532);
    EXPECT_EQ(dsi.GetFunctionCount(), 225);
    EXPECT_EQ(manager.GetFunctionCount(), 1);
}

TEST_F(HostFrameworksFixture, MissingFrameworkGivesFixedCodesAndNoHandles)
{
    if (HasSystemDAE())
    {
        GTEST_SKIP() << "a DAE framework is installed in /Library/Frameworks";
    }
    // Binding DAE with nothing to find gives -9064 and leaves no library; calls that need a
    // framework function then answer -2812 without calling anything.
    EXPECT_EQ(BindDAELibrary(), -9064);
    EXPECT_EQ(GetDAELibrary(), nullptr);
    EXPECT_EQ(FicDelete(1), -2812);
    HostWord answer = 0;
    EXPECT_EQ(FicGestalt(FourCharCode("pisi"), &answer), -2812);
    // These three calls have fixed answers even without a framework: 1, 4 and 0.
    EXPECT_EQ(FicIsAlive(), 1);
    EXPECT_EQ(FicPrepareForConnectionsStatus(nullptr), 4);
    EXPECT_EQ(FicPersonalityDoIdle(), 0);
    // The code is never taken for a handle: creation fails with it and the handle stays 0.
    HostWord section = 77, server = 77, object = 77, type = 77;
    // The handles start at 77, so the zero checks below show that a failed creation writes 0 and
    // never stores the error code.
    EXPECT_EQ(FicCreateCriticalSection(&section), -2812);
    EXPECT_EQ(FicNewServer(&server), -2812);
    EXPECT_EQ(FicNewObject(1, 2, &object), -2812);
    EXPECT_EQ(FicFindStandardType(1, 57, &type), -2812);
    EXPECT_EQ(section, 0);
    EXPECT_EQ(server, 0);
    EXPECT_EQ(object, 0);
    EXPECT_EQ(type, 0);
    // A folder beside the host that holds no loadable framework: the search still ends at the
    // system folder.
    ASSERT_EQ(mkdir((folder + "/DAE.framework").c_str(), 0700), 0);
    EXPECT_EQ(BindDAELibrary(), -9064);
    // No fallback for the other frameworks: a bundle that does not load answers -9065.
    Platform::RegisterBundleIdentifier(QUARN_DSI_IDENTIFIER, (folder + "/DAE.framework").c_str());
    // The DSI identifier now points at a folder that exists but holds nothing loadable, so the
    // bind fails with -9065 and does not try other places.
    EXPECT_EQ(BindDSILibrary(), -9065);
    EXPECT_EQ(InitSADriver(), -9065);
    EXPECT_EQ(DsiDoHostCommandOnEmptyHostPort(nullptr, 1, 0), -2812);
    EXPECT_EQ(GetDSPManager(), nullptr);
    // FicMain answers -9064, the DAE bind failure code, not the -2812 the other unbound calls
    // give.
    EXPECT_EQ(FicMain(), -9064);
}

TEST_F(HostFrameworksFixture, BindingByIdentifierThenBesideTheHost)
{
    // A DAE framework built from DAE.so lies beside the host while the identifier points at
    // PartialDAE.so; the bundle path shows the identifier wins.
    PlaceBesideHost("DAE", frameworks + "/DAE.so");
    // Found by identifier even though one lies beside the host.
    Platform::RegisterBundleIdentifier(QUARN_DAE_IDENTIFIER, (frameworks + "/PartialDAE.so").c_str());
    ASSERT_EQ(BindDAELibrary(), 0);
    EXPECT_EQ(BundlePath(GetDAELibrary()), frameworks + "/PartialDAE.so");
    UDigiLibAccess* bound = GetDAELibrary();
    EXPECT_EQ(BindDAELibrary(), 0);  // bound once: no second search
    EXPECT_EQ(GetDAELibrary(), bound);
    // Release clears the binding, so the next bind searches again.
    ReleaseDAELibrary();
    EXPECT_EQ(GetDAELibrary(), nullptr);

    // Without the identifier: the folder that holds the host application.
    Platform::ClearBundleIdentifiers();
    // With no identifier registered, the search finds the framework placed beside the host.
    ASSERT_EQ(BindDAELibrary(), 0);
    EXPECT_EQ(BundlePath(GetDAELibrary()), folder + "/DAE.framework");
    // Gestalt answers come from the engine: a selector it holds gives 0 and its value, an unknown
    // one gives -1.
    engine.SetGestalt(FourCharCode("hsds"), 12345);
    HostWord answer = 0;
    EXPECT_EQ(FicGestalt(FourCharCode("hsds"), &answer), 0);
    EXPECT_EQ(answer, 12345);
    EXPECT_EQ(FicGestalt(FourCharCode("none"), &answer), -1);
    HostWord section = 0;
    EXPECT_EQ(FicCreateCriticalSection(&section), 0);
    EXPECT_NE(section, 0);
    EXPECT_EQ(FicEnterCriticalSection(section), 0);
    EXPECT_EQ(FicLeaveCriticalSection(section), 0);
    EXPECT_EQ(FicDeleteCriticalSection(section), 0);
    // With sections unavailable the call still returns 0 and only the zero handle shows the host's
    // failure.
    engine.SetCriticalSectionsAvailable(false);
    EXPECT_EQ(FicCreateCriticalSection(&section), 0);
    EXPECT_EQ(section, 0);  // the host's own failure
}

TEST_F(HostFrameworksFixture, MissingFunctionsOfABoundFramework)
{
    Platform::RegisterStandInFrameworks(true);
    // In this registration DAE function 489 has no pointer while 302 has one, so a bound library
    // can lack single functions.
    ASSERT_EQ(BindDAELibrary(), 0);
    EXPECT_EQ(GetDAELibrary()->GetFunctionPointer(489), nullptr);
    EXPECT_NE(GetDAELibrary()->GetFunctionPointer(302), nullptr);
    // ResolveFunction gives -9007 both for a named function the library lacks and for an id with
    // no name.
    EXPECT_EQ(GetDAELibrary()->ResolveFunction(489), -9007);
    EXPECT_EQ(GetDAELibrary()->ResolveFunction(529), -9007);  // no name
    EXPECT_EQ(FicIsAlive(), 1);
    // Bound, this call answers 14 rather than the 4 it gave with no framework.
    EXPECT_EQ(FicPrepareForConnectionsStatus(nullptr), 14);
    EXPECT_EQ(FicPersonalityDoIdle(), 0);
    EXPECT_EQ(FicMain(), -2802);
    // FicDelete is forwarded: the engine logs one call, and a result set for it comes back
    // unchanged.
    EXPECT_EQ(FicDelete(5), 0);
    EXPECT_EQ(engine.CountCalls("FicDelete"), 1);
    engine.SetResult("FicDelete", -7);
    EXPECT_EQ(FicDelete(5), -7);
}

TEST_F(HostFrameworksFixture, DirectMIDIClientsAndGroupQueries)
{
    // Before binding, registering a client gives -2812 like the other calls that need a function.
    EXPECT_EQ(RegisterDirectMIDIClient(1, nullptr, 2, 3), -2812);
    Platform::RegisterStandInFrameworks();
    ASSERT_EQ(BindDAELibrary(), 0);
    SFicPlugInSpec filled = {};
    filled.values[0] = 42;
    const SFicPlugInSpec* specs[] = {nullptr, &filled};
    // Only the forwarding is looked at: the engine makes no client for these made-up values.
    engine.SetResult("FicRegisterDirectMIDIClient", 0);
    // Arguments 0, 1 and 3 must carry 11, 22 and 33 both for a null record and for a filled one;
    // argument 2 is left unchecked.
    for (const SFicPlugInSpec* plugInRecord : specs)
    {
        engine.ClearCalls();
        EXPECT_EQ(RegisterDirectMIDIClient(11, plugInRecord, 22, 33), 0);
        std::vector<Platform::SHostCall> calls = engine.GetCalls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].arguments[0], 11);
        EXPECT_EQ(calls[0].arguments[1], 22);
        EXPECT_EQ(calls[0].arguments[3], 33);
    }
    engine.SetResult("FicUnRegisterDirectMIDIClient", 0x10005);  // read as 16 bits
    // Only the low 16 bits of 0x10005 reach the caller, which gives 5.
    EXPECT_EQ(UnregisterDirectMIDIClient(11), 5);
    int16_t out = 0;
    EXPECT_EQ(GroupDSPCardQuery(nullptr, 1, &out), -7026);  // no group in this program's state
}

// PartialDSI.so is registered for DSI, and the data-list command is then carried out as a series
// of single-word calls; the cases check their order and where a failure stops it.
TEST_F(HostFrameworksFixture, DataListFallsBackOnSingleWords)
{
    Platform::RegisterBundleIdentifier(QUARN_DSI_IDENTIFIER, (frameworks + "/PartialDSI.so").c_str());
    ASSERT_EQ(BindDSILibrary(), 0);
    const int32_t send[2] = {10, 20};
    // Lists the names of the engine's logged calls in call order.
    auto names = [this] {
        std::vector<std::string> called;
        for (const Platform::SHostCall& call : engine.GetCalls())
        {
            called.push_back(call.function);
        }
        return called;
    };
    struct Case
    {
        int32_t sendFirst;
        const char* failing;
        int16_t result;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {1,
         nullptr,
         0,
         {"DsiSendLo24of32", "DsiSendLo24of32", "DsiWaitHostBit", "DsiDoHostCommand", "DsiGetLo24ofS32",
          "DsiGetLo24ofS32"}},
        {0,
         nullptr,
         0,
         {"DsiWaitHostBit", "DsiDoHostCommand", "DsiSendLo24of32", "DsiSendLo24of32", "DsiGetLo24ofS32",
          "DsiGetLo24ofS32"}},
        {1, "DsiSendLo24of32", -5, {"DsiSendLo24of32"}},
        {0, "DsiWaitHostBit", -5, {"DsiWaitHostBit"}},
        {0,
         "DsiGetLo24ofS32",
         -5,
         {"DsiWaitHostBit", "DsiDoHostCommand", "DsiSendLo24of32", "DsiSendLo24of32", "DsiGetLo24ofS32"}},
    };
    for (const Case& c : cases)
    {
        // Reset per case so neither logged calls nor a failing result carry into the next case.
        engine.Reset();
        if (c.failing)
        {
            // The failing function returns -5; the data-list call returns that code and makes no
            // further calls, so in the last case only the first of the two reads happens.
            engine.SetResult(c.failing, -5);
        }
        int32_t read[2] = {};
        EXPECT_EQ(DsiDoHostCommandWithDataList(nullptr, 7, c.sendFirst, 2, read, 2, send), c.result);
        EXPECT_EQ(names(), c.calls) << c.sendFirst << " " << (c.failing ? c.failing : "");
    }
    // With null word buffers and a count of 0 the call is refused with -9013.
    EXPECT_EQ(DsiDoHostCommandWithDataList(nullptr, 7, 1, 2, nullptr, 0, nullptr), -9013);
}

TEST_F(HostFrameworksFixture, DSPManagerInterfaceIsCachedOnlyWhenFound)
{
    Platform::RegisterStandInFrameworks();
    // With the second flag false no interface is found, and each request asks GetDSPManager again,
    // which gives the count of 2 below.
    engine.SetDSPManagerAvailable(true, false);
    EXPECT_EQ(GetDSPManagerInterface(), nullptr);
    EXPECT_EQ(GetDSPManagerInterface(), nullptr);
    EXPECT_EQ(engine.CountCalls("GetDSPManager"), 2);  // asked again after a failed query
    engine.SetDSPManagerAvailable(true, true);
    IHostDSPManager* manager = GetDSPManagerInterface();
    ASSERT_NE(manager, nullptr);
    // Once found, the interface is cached: the second request makes no third query, so the count
    // stays at 3.
    EXPECT_EQ(GetDSPManagerInterface(), manager);
    EXPECT_EQ(engine.CountCalls("GetDSPManager"), 3);
    // Releasing the library drops the cached interface, so with the manager gone the next request
    // finds nothing.
    ReleaseDSPMgrLibrary();
    engine.SetDSPManagerAvailable(false);
    EXPECT_EQ(GetDSPManagerInterface(), nullptr);  // the cache went with the library
}

}  // namespace
