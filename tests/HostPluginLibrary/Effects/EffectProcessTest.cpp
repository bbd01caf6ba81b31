/*
 * Exercises an effect process built on both the MIDI and RTAS process bases: how ports connect,
 * how bypass is tied to a control, which state chunks it offers, and how the host's render
 * callback drives Render. SetUp resets the host engine, installs the host callback through a
 * throwaway process group and configures a mono effect type. Each test calls Start before touching
 * a process, so the process has its owner before Initialize runs. TearDown frees both fixture
 * processes and clears the static host callback, so no registration or callback outlives the test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "HostPluginLibrary/Utilities/DAEError.h"
#include "HostPluginLibrary/Effects/EffectProcess.h"
#include "HostPluginLibrary/Effects/EffectType.h"
#include "HostPluginLibrary/EntryPoints/ProcessGroupInterface.h"
#include "Platform/Host/Engine/HostEngine.h"
#include "Platform/Host/Engine/HostObjectRegistry.h"
#include "Platform/Host/TestHost.h"

namespace {

// Exists only so SetUp has a process group on which to install the host callback; it reports no
// type IDs.
class CCallbackGroup : public CProcessGroupInterface
{
public:
    int32_t GetTypeIDs(int32_t, uint32_t*, uint32_t*, uint32_t*) override { return 0; }
};

// With withBypass set, the process adds one on/off control and makes it the bypass control. Render
// records every block length it is given, throws when fails is set, and otherwise writes input
// channel 0 plus one into output channel 0.
class CTestEffect : public CEffectProcessMIDI, public CEffectProcessRTAS
{
public:
    explicit CTestEffect(bool withBypass) : withBypass(withBypass) {}

    void CreateControls() override
    {
        if (withBypass)
        {
            AddControl(new CPluginControl_OnOff(FourCharCode("bypa"), "Bypass", 0, true));
            // The bypass test reads this control back through GetControlValue(1), so index 1 is
            // the control added on the line above.
            SetBypassControlIndex(1);
        }
    }

    int32_t Render(float** inputs, float** outputs, int32_t sampleCount) override
    {
        // The length is recorded before the failure check, so a throwing call still shows up in
        // counts.
        counts.push_back(sampleCount);
        if (fails)
        {
            throw std::runtime_error("render");
        }
        // With the render test's input of 1.0 every written sample becomes 2.0, which is what it
        // checks at output[31].
        for (int32_t i = 0; i < sampleCount; ++i)
        {
            outputs[0][i] = inputs[0][i] + 1.0f;
        }
        return 0;
    }

    bool withBypass;
    bool fails = false;
    std::vector<int32_t> counts;
};

class EffectProcessTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Resetting the engine singleton clears plug-in instances registered by an earlier test,
        // such as the one the render test looks up under 41.
        Platform::CHostEngine::Get().Reset();
        group.SetHostCallback(&Platform::HostComponentCall);
        type.AddCapability(5);
        type.SetStemFormats(0, 0, 0);  // mono, with a side input after the input
    }
    void TearDown() override
    {
        // Both processes are freed whether or not the test started them, and the render test has
        // already freed plain, so Free runs a second time on it here.
        for (CTestEffect* process : {&plain, &bypassed})
        {
            process->Free();
        }
        // The host callback is static, so it is cleared to keep it from reaching the next test.
        CProcessGroupInterface::ClearHostCallback();
    }

    // The owner is set before Initialize so the process starts from the fixture's type, whose stem
    // formats give the one input and side input number 2 that the first test checks.
    void Start(CTestEffect& process)
    {
        process.SetOwner(&type);
        process.Initialize();
    }

    CCallbackGroup group;
    CEffectTypeRTAS type{FourCharCode("TeMo"), FourCharCode("TePl"), 0};
    CTestEffect plain{false};
    CTestEffect bypassed{true};
};

TEST_F(EffectProcessTest, PortCapacityIsFixedAtInitialisationAndTheSideInputIsMarkedFirst)
{
    plain.SetPortCapacity(1);
    Start(plain);
    // Asked for after Initialize, so the capacity read back is still the 1 given before it.
    plain.SetPortCapacity(30);
    EXPECT_EQ(plain.GetPortCapacity(), 1);
    EXPECT_EQ(plain.GetSideInputNumber(), 2);
    int16_t count = 0;
    plain.GetNumInputs(&count);
    EXPECT_EQ(count, 1);

    EXPECT_EQ(plain.ConnectInput(1, 0x100), 0);
    // A second connection on a port that is already connected is refused with its own code.
    EXPECT_EQ(plain.ConnectInput(1, 0x200), -7100);
    // The side input lies outside the capacity: refused, yet marked connected.
    EXPECT_EQ(plain.ConnectInput(2, 0x300), -7106);
    EXPECT_TRUE(plain.IsSideInputConnected());
    EXPECT_EQ(plain.DisconnectInput(2), -7106);
    EXPECT_FALSE(plain.IsSideInputConnected());
    // 9 is a sentinel, so the check shows the call wrote the flag rather than leaving it.
    uint8_t connected = 9;
    EXPECT_EQ(plain.IsInputConnected(1, &connected), 0);
    EXPECT_EQ(connected, 1);
    EXPECT_EQ(plain.DisconnectInput(1), 0);
    // Disconnecting a port that is already free gives a different code from an out-of-range port.
    EXPECT_EQ(plain.DisconnectInput(1), -7107);
    EXPECT_EQ(plain.ConnectOutput(1, 0x400), 0);
    EXPECT_EQ(plain.ConnectOutput(1, 0x400), -7101);
    // Output port 0 is out of range, so ports are numbered from 1 here.
    EXPECT_EQ(plain.ConnectOutput(0, 0x400), -7106);
}

TEST_F(EffectProcessTest, BypassFollowsItsControl)
{
    Start(plain);
    Start(bypassed);
    uint8_t state = 9;
    // plain has no bypass control, so SetBypass reports success yet GetBypass still reads 0.
    EXPECT_EQ(plain.SetBypass(0, true), 0);
    EXPECT_EQ(plain.GetBypass(0, &state), 0);
    EXPECT_EQ(state, 0);

    EXPECT_EQ(bypassed.SetBypass(0, true), 0);
    int32_t value = 0;
    bypassed.GetControlValue(1, &value);
    // Turning bypass on drives the control to INT32_MAX, and the next lines show that bypass state
    // is read back from the control's value: setting it to -1 turns bypass off.
    EXPECT_EQ(value, 2147483647);
    EXPECT_TRUE(bypassed.IsBypassed());
    bypassed.GetBypass(0, &state);
    EXPECT_EQ(state, 1);
    bypassed.SetControlValue(1, -1);
    bypassed.GetBypass(0, &state);
    EXPECT_EQ(state, 0);
    EXPECT_FALSE(bypassed.IsBypassed());
    // Index 5 is past the single control, so naming it as the bypass control throws instead of
    // returning a code.
    EXPECT_THROW(bypassed.SetBypassControlIndex(5), CDAEError);
}

TEST_F(EffectProcessTest, WithoutStateBearingControlsTheControlsStateIsNotOffered)
{
    Start(bypassed);
    int32_t count = 0;
    bypassed.GetNumChunks(&count);
    EXPECT_EQ(count, 1);
    uint32_t id = 0;
    EXPECT_EQ(bypassed.GetChunkID(1, &id), 0);
    EXPECT_EQ(id, FourCharCode("midi"));
    // A failed lookup still writes a fixed value into id instead of leaving the earlier 'midi'.
    EXPECT_EQ(bypassed.GetChunkID(2, &id), -7157);
    EXPECT_EQ(id, 0x20202020u);

    // The controls state is the marker alone, restores nothing and compares equal.
    int32_t size = 0;
    EXPECT_EQ(bypassed.GetChunkSize(FourCharCode("elck"), &size), 0);
    EXPECT_EQ(size, 60);
    std::vector<uint8_t> bytes(60);
    auto* chunk = reinterpret_cast<SFicPlugInChunk*>(bytes.data());
    EXPECT_EQ(bypassed.GetChunk(FourCharCode("elck"), chunk), 0);
    EXPECT_EQ(chunk->fSize, 60);
    // The 60-byte chunk ends with the four marker bytes at offsets 56 to 59.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 56, bytes.end()), (std::vector<uint8_t>{1, 1, 1, 1}));
    chunk->fChunkID = FourCharCode("elck");
    uint8_t equal = 0;
    EXPECT_EQ(bypassed.CompareChunk(chunk, &equal), 0);
    EXPECT_EQ(equal, 1);

    // Unknown kinds.
    EXPECT_EQ(bypassed.GetChunkSize(FourCharCode("none"), &size), -7157);
    EXPECT_EQ(bypassed.GetChunk(FourCharCode("none"), chunk), -7157);
    // An unknown kind is rejected by size and get, yet SetChunk accepts it, and GetChunkName
    // leaves the name untouched, so its length byte stays 3.
    EXPECT_EQ(bypassed.SetChunk(FourCharCode("none"), chunk), 0);
    unsigned char name[256] = {3, 'o', 'l', 'd'};
    EXPECT_EQ(bypassed.GetChunkName(FourCharCode("none"), name), 0);
    EXPECT_EQ(name[0], 3);

    // Without a connection the 'midi' chunk is the marker alone and cannot be applied.
    EXPECT_EQ(bypassed.GetChunkSize(FourCharCode("midi"), &size), 0);
    EXPECT_EQ(size, 60);
    EXPECT_EQ(bypassed.GetChunk(FourCharCode("midi"), chunk), 0);
    // The marker-only 'midi' chunk reads fine but SetChunk refuses it.
    EXPECT_EQ(bypassed.SetChunk(FourCharCode("midi"), chunk), -7082);
}

TEST_F(EffectProcessTest, TheRenderCallbackRendersFixedBlocksAndFallsBackWhenRenderThrows)
{
    Start(plain);
    // The last identity field, 41, is the number under which the host instance is found below.
    ASSERT_EQ(plain.CreateAdaptor(SPlugInIdentity{FourCharCode("dvrn"), FourCharCode("TePl"), FourCharCode("TeMo"), 0, 41}),
              0);
    ASSERT_TRUE(CEffectProcessRTAS::IsLiveProcess(&plain));
    Platform::CHostPlugInInstance instance;
    ASSERT_TRUE(instance.Attach(Platform::CHostPlugInInstance::FindPlugIn(41)));
    // Port buffers are then set in order: 0 the input, 1 the side input, 2 the output.
    ASSERT_EQ(instance.GetInputCount(), 2);  // the input and the side input
    std::vector<float> input(64, 1.0f), side(64, 0.0f), output(64, 0.0f), fallback(64, 0.0f);
    instance.SetPortBuffer(0, input.data());
    instance.SetPortBuffer(1, side.data());
    instance.SetPortBuffer(2, output.data());

    // The flag is cleared first so the check after the call shows that this render set it.
    plain.SetRenderedFlag(false);
    instance.Render(64, fallback.data());
    // 64 frames are asked for but Render runs once on a 32-sample block, so output[31] becomes 2.0
    // and output[32] keeps its initial 0.
    EXPECT_EQ(plain.counts, std::vector<int32_t>{32});
    EXPECT_EQ(output[31], 2.0f);
    EXPECT_EQ(output[32], 0.0f);
    EXPECT_TRUE(plain.GetRenderedFlag());
    EXPECT_EQ(plain.GetRenderContext(), nullptr);  // valid only during the call

    plain.fails = true;
    plain.SetRenderedFlag(false);
    instance.Render(64, fallback.data());
    // When Render throws, the output port is pointed at the fallback buffer passed to Render, and
    // the rendered flag stays clear.
    EXPECT_EQ(instance.GetPortBuffer(2), fallback.data());
    EXPECT_FALSE(plain.GetRenderedFlag());

    plain.Free();
    // After Free the process is no longer live and its host instance is gone from the registry.
    EXPECT_FALSE(CEffectProcessRTAS::IsLiveProcess(&plain));
    EXPECT_EQ(Platform::CHostPlugInInstance::FindPlugIn(41), nullptr);
}

}  // namespace
