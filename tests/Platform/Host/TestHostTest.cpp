#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/CoreFoundation/BundleRegistry.h"
#include "Platform/Host/Engine/HostEngine.h"
#include "Platform/Host/Engine/HostObjectRegistry.h"
#include "Platform/Host/TestHost.h"

namespace {

// Paths are built from the directory given as QUARN_TEST_BUNDLE_DIR; the plain bundle is one the
// host must refuse as not a plug-in.
const std::string groupBundle = std::string(QUARN_TEST_BUNDLE_DIR) + "/GroupBundle.so";
const std::string plainBundle = std::string(QUARN_TEST_BUNDLE_DIR) + "/PlainBundle.so";

class TestHostFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Platform::RegisterStandInFrameworks();
        engine.Reset();
        engine.SetGestalt(FourCharCode("test"), 1);
    }
    void TearDown() override
    {
        // Undone in teardown as well, because the engine is a process-wide singleton that the next
        // test shares.
        Platform::UnregisterStandInFrameworks();
        engine.Reset();
    }

    // The bundle's group counts its creations since the bundle was loaded (GetTypeIDs' third value).
    static uint32_t Creations(const Platform::CTestHost& host)
    {
        uint32_t manufacturer = 0, type = 0, third = 0;
        // Selector 6 with index 0 fills three values and only the third is returned. EXPECT is
        // used because gtest's ASSERT macros can only appear in functions returning void.
        EXPECT_EQ(host.Call(6, 0, &manufacturer, &type, &third), 0);
        return third;
    }

    // A reference to the singleton, so every fixture and every host in the program see one engine
    // and one call log.
    Platform::CHostEngine& engine = Platform::CHostEngine::Get();
};

TEST_F(TestHostFixture, LoadsABundleAndReachesItsGroupThroughSelectors)
{
    Platform::CTestHost host;
    ASSERT_EQ(host.Load(groupBundle), 0);
    // The group's start-up bound the engine framework found by identifier.
    EXPECT_EQ(engine.CountCalls("FicGestalt"), 1);

    int16_t types = 0;
    EXPECT_EQ(host.Call(22, &types), 0);
    EXPECT_EQ(types, 1);
    uint32_t manufacturer = 0, type = 0, third = 0;
    EXPECT_EQ(host.Call(6, 0, &manufacturer, &type, &third), 0);
    EXPECT_EQ(manufacturer, FourCharCode("dvrn"));
    EXPECT_EQ(type, FourCharCode("Test"));
    // Index 1 is past the single type counted above, so the group answers with an error code and
    // no type.
    EXPECT_EQ(host.Call(6, 1, &manufacturer, &type, &third), -77);

    struct Case
    {
        int16_t limit;
        const char* name;
    };
    // Each limit caps the name's length, and the expected name shrinks to fit: a limit of 6 gives
    // Druvan, 4 gives DA.
    for (const Case& c : {Case{31, "Druvan Audio"}, Case{6, "Druvan"}, Case{4, "DA"}, Case{1, "D"}})
    {
        unsigned char name[256] = {};
        EXPECT_EQ(host.Call(12, c.limit, name), 0);
        // The name comes back length-prefixed: byte 0 holds the count and the characters start at
        // byte 1.
        EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), c.name) << c.limit;
    }
    // Defaults the group keeps, a gap and an unknown selector.
    SFicPlugInStemFormats formats = {};
    EXPECT_EQ(host.Call(137, FourCharCode("Test"), 0, &formats), -7110);
    EXPECT_EQ(formats.formats[2], -100);
    EXPECT_EQ(host.Call(11), -9007);
    EXPECT_EQ(host.Call(174), -9007);

    host.Unload();
    EXPECT_FALSE(host.IsLoaded());
    // The group's destructor ran before the bundle went.
    EXPECT_EQ(engine.CountCalls("FicPersonalityDoIdle"), 1);
    // Once unloaded, selector calls return kNotLoadable.
    EXPECT_EQ(host.Call(22, &types), Platform::CTestHost::kNotLoadable);
}

TEST_F(TestHostFixture, TwoHostsShareABundleAndUnloadInAnyOrder)
{
    for (bool firstGoesFirst : {true, false})
    {
        // Cleared on each pass so the idle count checked below reflects this pass's unloads alone.
        engine.ClearCalls();
        Platform::CTestHost first, second;
        ASSERT_EQ(first.Load(groupBundle), 0);
        ASSERT_EQ(second.Load(groupBundle), 0);
        // Both hosts hold one bundle, so the group is created once and its count survives the
        // first unload, whichever host unloads first.
        EXPECT_EQ(first.GetBundle(), second.GetBundle());
        EXPECT_EQ(Creations(second), 1u);  // one start for both
        (firstGoesFirst ? first : second).Unload();
        EXPECT_EQ(Creations(firstGoesFirst ? second : first), 1u);
        // No idle call yet: the group lives until the last host unloads.
        EXPECT_EQ(engine.CountCalls("FicPersonalityDoIdle"), 0);
        (firstGoesFirst ? second : first).Unload();
        EXPECT_EQ(engine.CountCalls("FicPersonalityDoIdle"), 1);
    }
    // Loaded again after the last unload: a fresh executable.
    Platform::CTestHost again;
    ASSERT_EQ(again.Load(groupBundle), 0);
    EXPECT_EQ(Creations(again), 1u);
    // A host already holding a bundle refuses a second Load with kAlreadyLoaded.
    EXPECT_EQ(again.Load(groupBundle), Platform::CTestHost::kAlreadyLoaded);
}

TEST_F(TestHostFixture, BundlesThatAreNotPlugInsAreRefused)
{
    Platform::CTestHost host;
    EXPECT_EQ(host.Load("/no/such/Bundle.so"), Platform::CTestHost::kNotLoadable);
    EXPECT_EQ(host.Load(plainBundle), Platform::CTestHost::kNotLoadable);
    EXPECT_FALSE(host.IsLoaded());
    HostSelectorEntry entry = nullptr;
    EXPECT_EQ(host.GetEntry(0, entry), Platform::CTestHost::kNotLoadable);
}

TEST_F(TestHostFixture, WithoutTheEngineFrameworkTheBundleStillRuns)
{
    Platform::UnregisterStandInFrameworks();
    Platform::SetMainBundlePath("/nonexistent/host/Host");
    Platform::CTestHost host;
    EXPECT_EQ(host.Load(groupBundle), 0);
    int16_t types = 0;
    EXPECT_EQ(host.Call(22, &types), 0);
    host.Unload();
    EXPECT_EQ(engine.CountCalls("FicGestalt"), 0);
    // Restores the main bundle path for the tests that follow.
    Platform::SetMainBundlePath(nullptr);
}

TEST_F(TestHostFixture, FindsTheRenderRoutineOfAnEffectThroughTheObjectRegistry)
{
    const std::string effectBundle = std::string(QUARN_TEST_BUNDLE_DIR) + "/EffectBundle.so";
    Platform::CHostObjectRegistry& registry = Platform::CHostObjectRegistry::Get();
    Platform::CTestHost host;
    ASSERT_EQ(host.Load(effectBundle), 0);
    EXPECT_EQ(host.InstallHostCallback(), 0);
    int32_t ids[2] = {};
    for (int32_t& id : ids)
    {
        // Selector 19 creates a process of type Efx1 and writes its id; two are made so each can
        // be told apart below.
        ASSERT_EQ(host.Call(19, FourCharCode("Efx1"), &id), 0);
    }

    // Each instance is found by its process id and renders through its own port buffers.
    for (int32_t k = 0; k < 2; ++k)
    {
        void* plugIn = Platform::CHostPlugInInstance::FindPlugIn(ids[k]);
        ASSERT_NE(plugIn, nullptr);
        Platform::CHostPlugInInstance instance;
        ASSERT_TRUE(instance.Attach(plugIn));
        ASSERT_EQ(instance.GetInputCount(), 1);
        ASSERT_EQ(instance.GetOutputCount(), 1);
        std::vector<float> in(32), out(32), fallback(32);
        for (size_t i = 0; i < in.size(); ++i)
        {
            in[i] = static_cast<float>(i + k);
        }
        instance.SetPortBuffer(0, in.data());
        instance.SetPortBuffer(1, out.data());
        instance.Render(32, fallback.data());
        // in[i] is i + k, so in[31] is 31 + k and the routine doubles it: 62 for the first
        // instance, 64 for the second.
        EXPECT_EQ(out[31], 2.0f * (31 + k));
        // Without an input buffer the routine leaves the output on the fallback.
        instance.SetPortBuffer(0, nullptr);
        instance.Render(32, fallback.data());
        EXPECT_EQ(instance.GetPortBuffer(1), fallback.data());
    }

    // With a type code, only a plug-in of that type answers: another bundle's processes may carry
    // the same ids.
    void* first = Platform::CHostPlugInInstance::FindPlugIn(ids[0]);
    EXPECT_EQ(Platform::CHostPlugInInstance::FindPlugIn(ids[0], FourCharCode("Efx1")), first);
    EXPECT_EQ(Platform::CHostPlugInInstance::FindPlugIn(ids[0], FourCharCode("Efx2")), nullptr);

    // Deleting a process withdraws its objects; unloading withdraws the rest.
    EXPECT_EQ(host.Call(20, FourCharCode("Efx1"), ids[0]), 0);
    // Deleting the first process removes its object from the registry and its id no longer
    // resolves, while the second is still found.
    EXPECT_FALSE(registry.IsRegistered(first));
    EXPECT_EQ(Platform::CHostPlugInInstance::FindPlugIn(ids[0]), nullptr);
    EXPECT_NE(Platform::CHostPlugInInstance::FindPlugIn(ids[1]), nullptr);
    host.Unload();
    // Unloading leaves the registry with no objects.
    EXPECT_EQ(registry.CountObjects(), 0);
}

}  // namespace
