/*
 * Drives a pass-through effect bundle end to end through the test host. The fixture loads the
 * bundle, installs the host callback, enables the process type, creates one process and attaches
 * an instance with two input and two output ports. It then fills the inputs with known ramps. The
 * tests render blocks and compare each output with its input times a gain, drive controls and
 * bypass through host selectors, save, restore and compare state chunks, restore a MIDI chunk
 * while allocations fail, and watch the tokens dispatched by the control data service. TearDown
 * unloads the host and clears the bundle's resources before resetting the engine, so the next test
 * loads afresh.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "HostPluginLibrary/Adaptors/AdaptorPlugIn.h"
#include "HostPluginLibrary/Processes/PluginControl.h"
#include "Quarn/Audio/DSP/AllocationCounter.h"
#include "Platform/Carbon/ResourceRegistry.h"
#include "Platform/Host/Engine/ControlDataService.h"
#include "Platform/Host/Engine/HostEngine.h"
#include "Platform/Host/TestHost.h"

namespace {

using Platform::CControlDataService;

// The bundle's directory comes from a build-time define.
const std::string kBundle = std::string(QUARN_TEST_BUNDLE_DIR) + "/PassThroughBundle.so";
const uint32_t kType = FourCharCode("PTst");
const uint32_t kControlsState = FourCharCode("elck");
const uint32_t kMIDIData = FourCharCode("midi");

// Selectors of the host protocol used here.
enum : uint32_t
{
    kProcessIdle = 3,
    kCreateProcess = 19,
    kDeleteProcess = 20,
    kSetBypass = 39,
    kGetControlValue = 45,
    kGetBypass = 51,
    kGetNumChunks = 62,
    kGetChunkID = 63,
    kGetChunkName = 64,
    kGetChunkSize = 65,
    kGetChunk = 66,
    kSetChunk = 67,
    kEnableProcessType = 91,
    kSetControlValue = 99,
    kCompareChunk = 128
};

const int32_t kBlock = 32;  // the fixed block length of the pass-through type

class EffectLayer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Platform::RegisterStandInFrameworks();
        engine.Reset();
    }
    void TearDown() override
    {
        host.Unload();
        Platform::ClearResources(kBundle.c_str());
        engine.Reset();
    }

    // Loads the bundle and inserts one instance; the control token service runs when asked.
    void Insert(bool tokenService)
    {
        if (tokenService)
        {
            // Set before Load, so the setting is in place when the bundle starts.
            engine.SetGestalt(FourCharCode("hsds"), 1);
        }
        ASSERT_EQ(host.Load(kBundle), 0);
        ASSERT_EQ(host.InstallHostCallback(), 0);
        // The process type must be enabled before CreateProcess, because the group holds real-time
        // types back until the host enables them.
        ASSERT_EQ(host.Call(kEnableProcessType, 3), 0);
        // Receives the new process's id, which every later host call names.
        ASSERT_EQ(host.Call(kCreateProcess, kType, &id), 0);
        void* plugIn = Platform::CHostPlugInInstance::FindPlugIn(id);
        ASSERT_NE(plugIn, nullptr);
        ASSERT_TRUE(instance.Attach(plugIn));
        ASSERT_EQ(instance.GetInputCount(), 2);
        ASSERT_EQ(instance.GetOutputCount(), 2);
        // Ports 0 and 1 are inputs and 2 and 3 outputs. Each port gets its own zeroed buffer of
        // kBlock samples.
        for (int32_t port = 0; port < 4; ++port)
        {
            buffers[port].assign(kBlock, 0.0f);
            instance.SetPortBuffer(port, buffers[port].data());
        }
        for (int32_t i = 0; i < kBlock; ++i)
        {
            // Ramps: left is i - 8 and right is 0.25 i, so at i = 4 left is -4 and right is 1. All
            // these values and their halves are exact in float, so the outputs can be compared
            // with != rather than a tolerance.
            buffers[0][static_cast<size_t>(i)] = static_cast<float>(i) - 8.0f;
            buffers[1][static_cast<size_t>(i)] = 0.25f * static_cast<float>(i);
        }
    }

    // Renders one block: true when the outputs are the inputs times the factor.
    bool RendersWithGain(float factor)
    {
        // The fallback buffer is passed for any port that has no buffer of its own.
        instance.Render(kBlock, fallback.data());
        for (size_t c = 0; c < 2; ++c)
        {
            // An output port that no longer points at its own buffer means the block was not
            // rendered into it.
            if (instance.GetPortBuffer(static_cast<int32_t>(c) + 2) != buffers[c + 2].data())
            {
                return false;
            }
            for (size_t i = 0; i < static_cast<size_t>(kBlock); ++i)
            {
                if (buffers[c + 2][i] != buffers[c][i] * factor)
                {
                    return false;
                }
            }
        }
        return true;
    }

    int32_t Value(int32_t control)
    {
        int32_t value = 0;
        // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
        // returning void.
        EXPECT_EQ(host.Call(kGetControlValue, kType, id, control, &value), 0);
        return value;
    }

    // Maps a step in 0..20 to the control's long value. The first test shows that step 5 renders
    // at factor 0.5.
    int32_t Gain(int32_t step) { return RangeIntegerToLong(step, 0, 20); }

    std::vector<uint8_t> SaveChunk(uint32_t kind)
    {
        int32_t size = 0;
        // The size is asked first, and the buffer is filled with 0xEE so that any byte the chunk
        // call leaves unwritten shows up in comparisons.
        EXPECT_EQ(host.Call(kGetChunkSize, kType, id, kind, &size), 0);
        std::vector<uint8_t> bytes(static_cast<size_t>(size), 0xEE);
        EXPECT_EQ(host.Call(kGetChunk, kType, id, kind, bytes.data()), 0);
        return bytes;
    }

    Platform::CHostEngine& engine = Platform::CHostEngine::Get();
    Platform::CTestHost host;
    Platform::CHostPlugInInstance instance;
    int32_t id = 0;
    std::vector<float> buffers[4];
    std::vector<float> fallback = std::vector<float>(kBlock, 0.0f);
};

// Views the bytes as a chunk header, so the vector must be at least the header size.
SFicPlugInChunk* AsChunk(std::vector<uint8_t>& bytes)
{
    return reinterpret_cast<SFicPlugInChunk*>(bytes.data());
}

TEST_F(EffectLayer, TheTestHostRendersThroughThePassThroughEffectAndSetsItsControls)
{
    Insert(false);
    EXPECT_TRUE(RendersWithGain(1.0f));
    // Control 2 is the gain.
    ASSERT_EQ(host.Call(kSetControlValue, kType, id, 2, Gain(5)), 0);
    EXPECT_TRUE(RendersWithGain(0.5f));

    // The bypass control follows the host's bypass; a bypassed block passes the input unchanged.
    ASSERT_EQ(host.Call(kSetBypass, kType, id, 0, 1), 0);
    // While bypassed, the bypass control reads the largest int32 value.
    EXPECT_EQ(Value(1), 2147483647);
    uint8_t bypassed = 0;
    EXPECT_EQ(host.Call(kGetBypass, kType, id, 0, &bypassed), 0);
    EXPECT_EQ(bypassed, 1);
    EXPECT_TRUE(RendersWithGain(1.0f));
    ASSERT_EQ(host.Call(kSetBypass, kType, id, 0, 0), 0);
    EXPECT_TRUE(RendersWithGain(0.5f));

    // A missing input channel reads as silence.
    instance.SetPortBuffer(1, nullptr);
    std::vector<float> right = buffers[1];
    buffers[1].assign(kBlock, 0.0f);
    EXPECT_TRUE(RendersWithGain(0.5f));
    instance.SetPortBuffer(1, buffers[1].data());
    buffers[1] = right;
    // The port is set again after the copy, because assigning the vector may move its storage.
    instance.SetPortBuffer(1, buffers[1].data());

    EXPECT_EQ(host.Call(kDeleteProcess, kType, id), 0);
    // Deleting the process also removes the instance from the plug-in lookup.
    EXPECT_EQ(Platform::CHostPlugInInstance::FindPlugIn(id), nullptr);
}

TEST_F(EffectLayer, ARecordNamingNoLiveProcessIsNotRendered)
{
    Insert(false);
    // The render entry point, called directly below with a record the host never created.
    HostProcessRoutine routine = instance.GetRoutine();
    ASSERT_NE(routine, nullptr);
    // A record of the host whose custom data names a process that does not exist.
    SAdaptorCustomData forged = {};
    int stranger = 0;
    // The custom data points at a plain int, not at any process the layer created.
    forged.process = reinterpret_cast<CProcess*>(&stranger);
    forged.inputCount = 1;
    forged.outputCount = 1;
    forged.connectionCapacity = 48;
    float input[kBlock] = {};
    float output[kBlock] = {};
    float* inputPointer = input;
    float* outputPointer = output;
    // The port pointers follow the head directly, which is where the routine reads them from.
    struct
    {
        SHostPlugInInstance head;
        float** ports[2];
    } record = {};
    record.head.fCustomData = &forged;
    record.ports[0] = &inputPointer;
    record.ports[1] = &outputPointer;
    SHostRenderContext context = {};
    context.fFallbackBuffer = fallback.data();
    routine(&record.head, &context);
    // The output was redirected to the fallback buffer, which shows the routine declined to
    // render.
    EXPECT_EQ(outputPointer, fallback.data());
}

TEST_F(EffectLayer, ChunksAreSavedRestoredAndComparedAndDamagedOnesChangeNothing)
{
    Insert(false);
    int32_t count = 0;
    EXPECT_EQ(host.Call(kGetNumChunks, kType, id, &count), 0);
    // Chunk indices run from 1, so index 3 is beyond the two chunks and is refused with -7157.
    EXPECT_EQ(count, 2);
    const uint32_t kinds[] = {kControlsState, kMIDIData};
    const char* names[] = {"Complete Controls State", "MIDI Connection Data"};
    for (int32_t index = 1; index <= 2; ++index)
    {
        uint32_t kind = 0;
        EXPECT_EQ(host.Call(kGetChunkID, kType, id, index, &kind), 0);
        EXPECT_EQ(kind, kinds[index - 1]);
        unsigned char name[256] = {};
        EXPECT_EQ(host.Call(kGetChunkName, kType, id, kind, name), 0);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), names[index - 1]);
    }
    uint32_t kind = 0;
    EXPECT_EQ(host.Call(kGetChunkID, kType, id, 3, &kind), -7157);

    ASSERT_EQ(host.Call(kSetControlValue, kType, id, 2, Gain(5)), 0);
    // The gain alone carries state (the bypass does not): "l_gain", its 0 and one long.
    std::vector<uint8_t> state = SaveChunk(kControlsState);
    // The size includes the header. The payload compared below is four 1 bytes, then the name with
    // its terminating 0, then a long stored big-endian as 0,0,0,5.
    ASSERT_EQ(state.size(), 72u);
    const uint8_t expected[] = {1, 1, 1, 1, 'l', '_', 'g', 'a', 'i', 'n', 0, 0, 0, 0, 0, 5};
    EXPECT_EQ(std::memcmp(state.data() + kChunkHeaderSize, expected, sizeof expected), 0);
    EXPECT_EQ(AsChunk(state)->fSize, 72);
    EXPECT_EQ(AsChunk(state)->fManufacturerID, FourCharCode("dvrn"));
    EXPECT_EQ(AsChunk(state)->fPlugInID, FourCharCode("PTru"));
    EXPECT_EQ(AsChunk(state)->fTypeID, kType);
    EXPECT_EQ(AsChunk(state)->fChunkID, kControlsState);
    EXPECT_EQ(AsChunk(state)->fProductID, 257);

    uint8_t equal = 0;
    // CompareChunk sets equal to 1 while the state matches and to 0 once the gain has moved to
    // step 17.
    EXPECT_EQ(host.Call(kCompareChunk, kType, id, AsChunk(state), &equal), 0);
    EXPECT_EQ(equal, 1);
    ASSERT_EQ(host.Call(kSetControlValue, kType, id, 2, Gain(17)), 0);
    EXPECT_EQ(host.Call(kCompareChunk, kType, id, AsChunk(state), &equal), 0);
    EXPECT_EQ(equal, 0);
    // The bypass is not part of the state.
    ASSERT_EQ(host.Call(kSetControlValue, kType, id, 1, 2147483647), 0);

    // Damaged copies: a size below the header, a name cut off before its end, a value cut short.
    for (int32_t size : {40, 63, 68})
    {
        // Each damaged size is refused with -7157 and the gain stays at step 17, so a refused
        // chunk changes nothing.
        std::vector<uint8_t> damaged = state;
        AsChunk(damaged)->fSize = size;
        EXPECT_EQ(host.Call(kSetChunk, kType, id, kControlsState, AsChunk(damaged)), -7157) << size;
        EXPECT_EQ(Value(2), Gain(17)) << size;
    }

    // The restore brings the gain back to step 5 and leaves the bypass as it was.
    EXPECT_EQ(host.Call(kSetChunk, kType, id, kControlsState, AsChunk(state)), 0);
    EXPECT_EQ(Value(2), Gain(5));
    EXPECT_EQ(Value(1), 2147483647);
    EXPECT_TRUE(RendersWithGain(1.0f));  // still bypassed

    // Another manufacturer's chunk is refused before the process sees it.
    AsChunk(state)->fManufacturerID = FourCharCode("othr");
    EXPECT_EQ(host.Call(kSetChunk, kType, id, kControlsState, AsChunk(state)), -7157);
}

TEST_F(EffectLayer, TheMIDIChunkKeepsTheConnectionsInstanceID)
{
    Insert(false);
    std::vector<uint8_t> midi = SaveChunk(kMIDIData);
    // The MIDI payload is four 1 bytes, the name with its terminator, and the instance id 1 as a
    // big-endian long.
    ASSERT_EQ(midi.size(), 80u);
    const uint8_t expected[] = {1, 1, 1, 1, 'l', '_', 'I', 'n', 's', 't', 'a', 'n', 'c', 'e', ' ', 'I', 'D', 0, 0, 0,
                                0, 0, 0, 1};
    EXPECT_EQ(std::memcmp(midi.data() + kChunkHeaderSize, expected, sizeof expected), 0);
    EXPECT_EQ(host.Call(kSetChunk, kType, id, kMIDIData, AsChunk(midi)), 0);
    // Saving after restoring the chunk's own bytes gives back exactly the same bytes.
    EXPECT_EQ(SaveChunk(kMIDIData), midi);

    std::vector<uint8_t> empty = midi;
    // Only 4 payload bytes remain, which is refused with -7082, and the saved chunk stays
    // unchanged.
    AsChunk(empty)->fSize = kChunkHeaderSize + 4;
    EXPECT_EQ(host.Call(kSetChunk, kType, id, kMIDIData, AsChunk(empty)), -7082);
    EXPECT_EQ(SaveChunk(kMIDIData), midi);
}

// A MIDI chunk restored while memory runs out, at each allocation in turn: the connection takes
// the chunk's id whole, or the host hears that memory ran out and the connection keeps its id, in
// the chunk it saves and in the ids the group hands out.
TEST_F(EffectLayer, AMIDIChunkRestoredWhileMemoryRunsOutLeavesTheConnectionsIDWhole)
{
    Insert(false);
    const std::vector<uint8_t> own = SaveChunk(kMIDIData);
    ASSERT_EQ(own.size(), 80u);
    std::vector<uint8_t> other = own;
    // Changes the saved instance id from 1 to 5.
    other.back() = 5;  // the id's last byte, big-endian
    size_t failed = 0;
    // The body runs repeatedly, each time with a different allocation inside the wrapped call made
    // to fail.
    EXPECT_TRUE(Quarn::Testing::FailEachAllocationInTurn([&](size_t nth, auto failing) {
        // Each round first restores the process's own chunk, so every round starts from id 1.
        std::vector<uint8_t> restored = own;
        ASSERT_EQ(host.Call(kSetChunk, kType, id, kMIDIData, AsChunk(restored)), 0);
        ASSERT_EQ(SaveChunk(kMIDIData), own);
        int32_t answer = 0;
        // The host's own look-up may run out too: the call is then not made.
        const bool threw = failing([&] { answer = host.Call(kSetChunk, kType, id, kMIDIData, AsChunk(other)); }).threw;
        // The new id counts as taken only when the call ran and returned 0. In every other case
        // the saved chunk must still show the old id.
        const bool taken = !threw && answer == 0;
        failed += !taken;
        EXPECT_TRUE(threw || answer == 0 || answer == -9006) << nth << ": " << answer;
        EXPECT_EQ(SaveChunk(kMIDIData), taken ? other : own) << nth;
    }));
    // At least one round must fail, which shows that allocations inside the restore were actually
    // reached.
    EXPECT_GT(failed, 0u);
}

TEST_F(EffectLayer, WithTheControlServiceARestoreReachesTheHostAsTouchedEdits)
{
    Insert(true);
    CControlDataService& service = CControlDataService::Get();
    // The process is registered under the plug-in path with an instance suffix, and its controls
    // are registered beneath it.
    int32_t process = service.FindName(0, "Plug-Ins/Druvan Audio/Pass Through/1/Inst0");
    ASSERT_NE(process, 0);
    int32_t gainName = service.FindName(process, "Gain");
    ASSERT_NE(gainName, 0);
    EXPECT_EQ(service.GetListeners().size(), 6u);

    ASSERT_EQ(host.Call(kSetControlValue, kType, id, 2, Gain(5)), 0);
    std::vector<uint8_t> state = SaveChunk(kControlsState);
    // Cleared so that only the tokens sent by the restore are counted.
    service.ClearDispatchedTokens();
    EXPECT_EQ(host.Call(kSetChunk, kType, id, kControlsState, AsChunk(state)), 0);
    std::vector<CControlDataService::SToken> sent = service.GetDispatchedTokens();
    // The restore arrives as four SETV tokens whose subtypes come in this order. The third carries
    // the gain at offset 38, and the last carries a short 0 at that same offset.
    ASSERT_EQ(sent.size(), 4u);
    const uint32_t subTypes[] = {FourCharCode("CTCH"), FourCharCode("GIAC"), FourCharCode("CAVL"), FourCharCode("CTCH")};
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(sent[i].Type(), FourCharCode("SETV"));
        EXPECT_EQ(sent[i].SubType(), subTypes[i]);
    }
    EXPECT_EQ(sent[2].Long(38), Gain(5));
    EXPECT_EQ(sent[3].Short(38), 0);

    // A value request at idle time is answered with the current value.
    service.ClearDispatchedTokens();
    // The posted request is answered only when the idle call runs.
    ASSERT_TRUE(service.PostToken(gainName, FourCharCode("GETV"), FourCharCode("CAVL")));
    EXPECT_EQ(host.Call(kProcessIdle, kType, id, nullptr), 0);
    sent = service.GetDispatchedTokens();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].Type(), FourCharCode("CURV"));
    EXPECT_EQ(sent[0].Destination(), gainName);
    EXPECT_EQ(sent[0].Long(38), Gain(5));

    EXPECT_EQ(host.Call(kDeleteProcess, kType, id), 0);
    // Deleting the process removes every name and listener it registered with the service.
    EXPECT_TRUE(service.GetNames().empty());
    EXPECT_TRUE(service.GetListeners().empty());
}

}  // namespace
