#include <gtest/gtest.h>

#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "HostPluginLibrary/Processes/PluginControl.h"
#include "Platform/Host/TestHost.h"
#include "Plugins/Trilune/Trilune.h"
#include "tests/ScratchFolder.h"

namespace {

// The host's selectors used here.
enum : uint32_t
{
    // Selector numbers passed as the first argument of CTestHost::Call; every call here is
    // expected to return 0.
    kGetTypeName = 5,
    kGetTypeIDs = 6,
    kSetSampleRate = 7,
    kGetNumInputs = 10,
    kGetManufacturerName = 12,
    kGetNumOutputs = 17,
    kCreateProcess = 19,
    kDeleteProcess = 20,
    kGetNumProcessTypes = 22,
    kGetNumControls = 40,
    kGetControlNumSteps = 42,
    kGetControlValue = 45,
    kGetBypass = 51,
    kIsControlContinuous = 88,
    kGetControlValueString = 90,
    kEnableProcessType = 91,
    kSetControlValue = 99,
    kGetControlDefaultValue = 109,
    kGetControlNameOfLength = 131,
    kGetBypassControlIndex = 132,
};

// Passed with kEnableProcessType in Open, before any type is queried.
const int32_t kRTASHoldCode = 3;

struct SBuild
{
    const char* bundle;
    uint32_t pluginId;
    const char* names[3];  // at 31, 16 and 8 characters
    int16_t channels;
    int outputs;  // output parameters: each of the equalizer's per channel
};

// The builds differ in plugin code, names, channel count and output controls: 6 against 3, because
// the stereo bundle exposes the per-channel outputs once for each of its two channels.
const SBuild kStereo = {"TriluneStereo", FourCharCode("20d9"),
                        {"Druvan's Trilune 3 S", "DVTrilune3(Ster)", "DVTn3(S)"}, 2, 6};
const SBuild kMono = {"TriluneMono", FourCharCode("9rne"),
                      {"Druvan's Trilune 3 M", "DVTrilune3(Mono)", "DVTn3(M)"}, 1, 3};

// Both bundles are looked up in TRILUNE_BUNDLE_DIR, named after SBuild::bundle with a .so suffix.
std::string BundlePath(const char* bundle)
{
    return std::string(TRILUNE_BUNDLE_DIR) + "/" + bundle + ".so";
}

// Reads a length-prefixed string: the first byte is the count and the characters follow, so {3,
// 'O', 'f', 'f'} gives "Off". A zeroed buffer gives an empty string.
std::string Pascal(const unsigned char* p)
{
    return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}

class TriluneBundles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The instances keep their per-user settings in a folder of this test.
        TestSupport::UseScratchConfigurationFolder("trilune-bundle");
        Platform::RegisterStandInFrameworks();
    }
    void TearDown() override { Platform::UnregisterStandInFrameworks(); }

    // Loads the bundle and offers its real-time types, as the host does.
    static void Open(Platform::CTestHost& host, const std::string& path)
    {
        // A fatal assertion inside this void helper only returns from Open, so callers go on after
        // a failed load and fail at their next check.
        ASSERT_EQ(0, host.Load(path));
        ASSERT_EQ(0, host.Call(kEnableProcessType, kRTASHoldCode));
    }

    // Reads the codes of process type 1, the only type each bundle declares, and keeps the type
    // code; it returns 0 if the call leaves it unwritten.
    static uint32_t TypeCode(const Platform::CTestHost& host)
    {
        uint32_t manufacturer = 0, plugin = 0, type = 0;
        EXPECT_EQ(0, host.Call(kGetTypeIDs, 1, &manufacturer, &plugin, &type));
        return type;
    }

    // Returns 0 when the call does not set an id, which is why the tests assert an id above 0
    // before using it.
    static int32_t CreateInstance(const Platform::CTestHost& host, uint32_t type)
    {
        int32_t id = 0;
        EXPECT_EQ(0, host.Call(kCreateProcess, type, &id));
        return id;
    }

    static std::string ControlName(const Platform::CTestHost& host, uint32_t type, int32_t id, int32_t control,
                                   int32_t maxLength)
    {
        // Zeroed so that a call that writes nothing yields an empty name rather than whatever the
        // stack held.
        unsigned char name[260] = {};
        int16_t length = -1;
        EXPECT_EQ(0, host.Call(kGetControlNameOfLength, type, id, control, name, maxLength, FourCharCode("PcTL"),
                               &length));
        return Pascal(name);
    }

    static std::string ValueText(const Platform::CTestHost& host, uint32_t type, int32_t id, int32_t control,
                                 int32_t value)
    {
        // Zeroed so that the returned text is terminated even if the call writes nothing.
        char text[64] = {};
        EXPECT_EQ(0, host.Call(kGetControlValueString, type, id, control, value, text, 31));
        return text;
    }
};

}  // namespace

TEST_F(TriluneBundles, BothBundlesLoadSideBySideWithTheirTypesAndNames)
{
    // Both bundles stay loaded at once in separate hosts, so they must coexist in one process.
    Platform::CTestHost stereoHost, monoHost;
    Open(stereoHost, BundlePath(kStereo.bundle));
    Open(monoHost, BundlePath(kMono.bundle));
    for (const SBuild* build : {&kStereo, &kMono})
    {
        const Platform::CTestHost& host = build == &kStereo ? stereoHost : monoHost;
        SCOPED_TRACE(build->bundle);
        int16_t types = 0;
        EXPECT_EQ(0, host.Call(kGetNumProcessTypes, &types));
        EXPECT_EQ(1, types);
        uint32_t manufacturer = 0, plugin = 0, type = 0;
        EXPECT_EQ(0, host.Call(kGetTypeIDs, 1, &manufacturer, &plugin, &type));
        EXPECT_EQ(FourCharCode("dvrn"), manufacturer);
        EXPECT_EQ(build->pluginId, plugin);
        // The type code equals the plugin code, so the bundles' different plugin codes give the
        // different type codes checked at the end.
        EXPECT_EQ(build->pluginId, type);

        unsigned char name[260];
        const struct
        {
            int16_t limit;
            const char* text;
        } manufacturerNames[] = {{31, "Druvan Audio"}, {3, "ZLT"}, {2, "ZL"}};
        // Each width is answered by its own short form of the manufacturer name rather than a cut
        // of the long one.
        for (const auto& m : manufacturerNames)
        {
            EXPECT_EQ(0, host.Call(kGetManufacturerName, m.limit, name));
            EXPECT_EQ(m.text, Pascal(name));
        }
        const int32_t limits[] = {31, 16, 8};
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(0, host.Call(kGetTypeName, type, limits[i], name));
            EXPECT_EQ(build->names[i], Pascal(name));
        }
        int16_t inputs = 0, outputs = 0;
        EXPECT_EQ(0, host.Call(kGetNumInputs, type, 0, &inputs));
        EXPECT_EQ(0, host.Call(kGetNumOutputs, type, 0, &outputs));
        EXPECT_EQ(build->channels, inputs);
        EXPECT_EQ(build->channels, outputs);
    }
    EXPECT_NE(TypeCode(stereoHost), TypeCode(monoHost));
}

// Every control as the host sees it: name, steps, continuity, default and its text, and the
// conversions both ways, checked against the equalizer's own descriptions.
TEST_F(TriluneBundles, EveryControlAnswersFromItsParameter)
{
    for (const SBuild* build : {&kStereo, &kMono})
    {
        SCOPED_TRACE(build->bundle);
        Platform::CTestHost host;
        Open(host, BundlePath(build->bundle));
        const uint32_t type = TypeCode(host);
        const int32_t id = CreateInstance(host, type);
        ASSERT_GT(id, 0);
        EXPECT_EQ(0, host.Call(kSetSampleRate, 48000));

        PluginsFilters::CTrilune reference;
        const auto& inputs = reference.GetInputParamInfos();
        const auto& outputs = reference.GetOutputParamInfos();
        int16_t controls = 0;
        EXPECT_EQ(0, host.Call(kGetNumControls, type, id, &controls));
        // Control 1 is the bypass, followed by one control per input parameter and then the
        // bundle's output controls.
        ASSERT_EQ(1 + inputs.GetCount() + build->outputs, controls);
        int32_t bypassIndex = 0;
        EXPECT_EQ(0, host.Call(kGetBypassControlIndex, type, id, &bypassIndex));
        EXPECT_EQ(1, bypassIndex);

        // Starts at 2 because control 1 is the bypass. With N input parameters, controls 2 to N+1
        // are inputs at index c-2, and the rest are outputs.
        for (int32_t c = 2; c <= controls; ++c)
        {
            const bool output = c > 1 + inputs.GetCount();
            const int outputIndex = c - 2 - inputs.GetCount();
            // Stereo outputs repeat the per-channel descriptions, and the modulo maps the second
            // channel's controls back onto them. With three output descriptions, outputIndex 3
            // gives description 0 and the suffix " (R)".
            const auto& info = output ? outputs.Get(outputIndex % outputs.GetCount()) : inputs.Get(c - 2);
            std::string expectedName = info.GetName();
            if (output && build == &kStereo)
                expectedName += outputIndex < outputs.GetCount() ? " (L)" : " (R)";
            if (output)
                expectedName = "OUT:" + expectedName;
            SCOPED_TRACE(expectedName);
            // Host names are cut to 31 characters, so the expected name is cut the same way.
            EXPECT_EQ(expectedName.substr(0, 31), ControlName(host, type, id, c, 31));

            const int kind = info.GetType();
            int32_t steps = 0, continuous = -1, def = 0, value = 0;
            EXPECT_EQ(0, host.Call(kGetControlNumSteps, type, id, c, &steps));
            // Parameters of type 2 report -1 steps and are continuous; every other type reports 2
            // steps and is not continuous.
            EXPECT_EQ(kind == 2 ? -1 : 2, steps);
            EXPECT_EQ(0, host.Call(kIsControlContinuous, type, id, c, &continuous));
            EXPECT_EQ(kind == 2 ? 1 : 0, continuous);
            const double min = info.GetMin(), max = info.GetMax();
            EXPECT_EQ(0, host.Call(kGetControlDefaultValue, type, id, c, &def));
            // The default reaches the host scaled by RangeValueToLong over the parameter's min and
            // max, and a fresh instance's value must equal it.
            EXPECT_EQ(RangeValueToLong(info.GetDefault(), min, max), def);
            EXPECT_EQ(0, host.Call(kGetControlValue, type, id, c, &value));
            EXPECT_EQ(def, value);

            char* text = nullptr;
            // ValueToText fills text with a new string, which the test frees with delete[] after
            // each comparison.
            info.GetValueToText().ValueToText(info.GetDefault(), text);
            EXPECT_EQ(text, ValueText(host, type, id, c, def));
            delete[] text;
            info.GetValueToText().ValueToText(info.GetMax(), text);
            // INT32_MAX is the top of the host's range, so its text must be that of the
            // parameter's maximum.
            EXPECT_EQ(text, ValueText(host, type, id, c, INT32_MAX));
            delete[] text;

            // Host to parameter and back: the top of the range, then the bottom.
            for (int32_t v : {INT32_MAX, INT32_MIN})
            {
                EXPECT_EQ(0, host.Call(kSetControlValue, type, id, c, v));
                EXPECT_EQ(0, host.Call(kGetControlValue, type, id, c, &value));
                // Both extremes must survive the conversion to the parameter and back unchanged.
                EXPECT_EQ(v, value);
            }
        }
        EXPECT_EQ(0, host.Call(kDeleteProcess, type, id));
    }
}

TEST_F(TriluneBundles, BypassIsControlOneAtEveryWidth)
{
    Platform::CTestHost host;
    Open(host, BundlePath(kStereo.bundle));
    const uint32_t type = TypeCode(host);
    const int32_t first = CreateInstance(host, type);
    // Two instances of one type, so the test can see that a bypass set on the first does not reach
    // the second.
    const int32_t second = CreateInstance(host, type);
    EXPECT_NE(first, second);
    EXPECT_EQ("Bypass", ControlName(host, type, first, 1, 31));
    // Shorter widths give the bundle's short forms: three characters at width 4 and two at width
    // 2.
    EXPECT_EQ("Byp", ControlName(host, type, first, 1, 4));
    EXPECT_EQ("By", ControlName(host, type, first, 1, 2));
    EXPECT_EQ("Off", ValueText(host, type, first, 1, INT32_MIN));
    EXPECT_EQ("On", ValueText(host, type, first, 1, INT32_MAX));

    // Starts at 2, neither expected answer, so a call that leaves it unwritten fails the check.
    uint8_t bypassed = 2;
    // INT32_MAX on control 1 turns the bypass on; INT32_MIN turns it off again.
    EXPECT_EQ(0, host.Call(kSetControlValue, type, first, 1, INT32_MAX));
    EXPECT_EQ(0, host.Call(kGetBypass, type, first, 0, &bypassed));
    EXPECT_EQ(1, bypassed);
    EXPECT_EQ(0, host.Call(kGetBypass, type, second, 0, &bypassed));
    EXPECT_EQ(0, bypassed);
    EXPECT_EQ(0, host.Call(kSetControlValue, type, first, 1, INT32_MIN));
    EXPECT_EQ(0, host.Call(kGetBypass, type, first, 0, &bypassed));
    EXPECT_EQ(0, bypassed);
    EXPECT_EQ(0, host.Call(kDeleteProcess, type, first));
    EXPECT_EQ(0, host.Call(kDeleteProcess, type, second));
    host.Unload();
    EXPECT_FALSE(host.IsLoaded());
}

// A bundle copied without its data folder, or beside a damaged one, still makes working
// instances (on the equalizer's built-in presets).
TEST_F(TriluneBundles, AMissingOrDamagedDataFolderLeavesAWorkingPlugin)
{
    for (bool damaged : {false, true})
    {
        SCOPED_TRACE(damaged ? "damaged" : "missing");
        // Each pass gets a fresh scratch folder, so the damaged case never sees the missing case's
        // files.
        const std::string folder = TestSupport::MakeScratchFolderRemovedAtExit("trilune-bundle");
        ASSERT_FALSE(folder.empty());
        const std::string bundle = folder + "/TriluneCopy.so";
        // Checked whole: loading a copy cut short (a full disk) would crash the loader.
        std::error_code copyError;
        ASSERT_TRUE(std::filesystem::copy_file(BundlePath(kMono.bundle), bundle, copyError)) << copyError.message();
        ASSERT_EQ(std::filesystem::file_size(BundlePath(kMono.bundle)), std::filesystem::file_size(bundle));
        if (damaged)
        {
            // Builds the data folder layout the copy looks for beside itself, holding a presets
            // file cut off mid-element.
            mkdir((folder + "/TriluneCopy data").c_str(), 0700);
            mkdir((folder + "/TriluneCopy data/Presets").c_str(), 0700);
            std::ofstream(folder + "/TriluneCopy data/Presets/factory.presets") << "<Presets><PresetCount>3</Pre";
        }
        Platform::CTestHost host;
        Open(host, bundle);
        const uint32_t type = TypeCode(host);
        const int32_t id = CreateInstance(host, type);
        ASSERT_GT(id, 0);
        int16_t controls = 0;
        EXPECT_EQ(0, host.Call(kGetNumControls, type, id, &controls));
        // The full control count is reported even without usable presets: the bypass, every
        // CTrilune parameter and the mono outputs.
        EXPECT_EQ(1 + PluginsFilters::CTrilune::eParamCount + kMono.outputs, controls);
        EXPECT_EQ("Limiter", ControlName(host, type, id, 2, 31));
        EXPECT_EQ(0, host.Call(kDeleteProcess, type, id));
    }
}
