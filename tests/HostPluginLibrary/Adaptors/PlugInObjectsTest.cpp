/*
 * Tests the plug-in object graph behind the adaptors. A CPlugIn with its worker, ports and custom
 * data blocks publishes each object into the host object registry as a description made of host
 * words. The test host finds and renders through that description, and deleting an object
 * withdraws it. Also covered are out-of-range port lookups, which throw an int16_t code, the
 * packed field layout of data blocks, the free port-connection functions on raw arrays, and the
 * once-per-process registry check.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "HostPluginLibrary/Adaptors/ObjectDescription.h"
#include "HostPluginLibrary/Adaptors/PlugIn.h"
#include "HostPluginLibrary/Effects/PortConnections.h"
#include "HostPluginLibrary/EntryPoints/ProcessGroupInterface.h"
#include "HostPluginLibrary/Adaptors/SmartStructure.h"
#include "Platform/Host/Engine/HostEngine.h"
#include "Platform/Host/Engine/HostObjectRegistry.h"
#include "Platform/Host/TestHost.h"

namespace {

class CCallbackGroup : public CProcessGroupInterface
{
public:
    int32_t GetTypeIDs(int32_t, uint32_t*, uint32_t*, uint32_t*) override { return 0; }
};

// The callback stays set after the group is destroyed; TearDown clears it through the static
// ClearHostCallback.
void InstallHostCallback(HostComponentCallProc callback)
{
    CCallbackGroup group;
    group.SetHostCallback(callback);
}

// The pointer word is wider than 32 bits, so a description that cut it short would fail the
// comparison; 7 is the number FindPlugIn looks for.
const SPlugInIdentity kIdentity = {FourCharCode("dvrn"), FourCharCode("Tril"), FourCharCode("TrST"),
                                   static_cast<HostWord>(0x123456789A0LL), 7};

// Does nothing; only its address is checked, as worker description word 1.
void RoutineA(SHostPlugInInstance*, SHostRenderContext*)
{
}

// Doubles input 0 into output 0 for the block length the context gives.
void DoublingRoutine(SHostPlugInInstance* instance, SHostRenderContext* context)
{
    // ports holds one pointer to a buffer pointer per port, inputs first, so with data[0] = 2
    // inputs, ports[2] is the output: for input {1, 2, 3, 4} and a block of 3, the output becomes
    // {2, 4, 6, 0}.
    float*** ports = GetHostInstancePorts(instance);
    const int32_t* data = static_cast<const int32_t*>(instance->fCustomData);
    int32_t inputs = data[0];
    for (int32_t i = 0; i < context->fBlockLength; ++i)
    {
        (*ports[inputs])[i] = 2.0f * (*ports[0])[i];
    }
}

class PlugInObjectsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Platform::CHostEngine::Get().Reset();
        InstallHostCallback(&Platform::HostComponentCall);
    }
    void TearDown() override { CProcessGroupInterface::ClearHostCallback(); }

    Platform::CHostObjectRegistry& registry = Platform::CHostObjectRegistry::Get();
};

// A plug-in with two inputs, one output, a worker with a custom data block of two longs.
struct SSmallGraph
{
    // plugIn is declared before worker, so it already exists when worker takes its address; the
    // two long fields sit at offsets 0 and 4 and hold the input and output counts, 2 and 1, which
    // DoublingRoutine reads back.
    explicit SSmallGraph(HostProcessRoutine routine = &RoutineA)
        : plugIn(kIdentity), worker(&plugIn, routine, "Small")
    {
        data.AddLongField();
        data.AddLongField();
        worker.GetDataBlocks().Add(&data);
        for (int32_t i = 0; i < 2; ++i)
        {
            worker.GetInputs().Add(new CPlugInInput(&plugIn, 0));
        }
        worker.GetOutputs().Add(new CPlugInOutput(&plugIn, 0));
        data.WriteLong(0, 2);
        data.WriteLong(4, 1);
    }

    CPlugIn plugIn;
    CPlugInWorker worker;
    S_RTASP_CustomDataAdmin data;
};

TEST_F(PlugInObjectsTest, PublishesEveryObjectOfAnInstanceAndWithdrawsThemWithIt)
{
    std::vector<void*> objects;
    {
        SSmallGraph graph;
        graph.plugIn.Publish();
        CPlugInInput* in1 = graph.plugIn.GetInput(1);
        CPlugInInput* in2 = graph.plugIn.GetInput(2);
        CPlugInOutput* out1 = graph.plugIn.GetOutput(1);
        // in2 is kept here only as an address to compare after it is deleted; it is never
        // dereferenced again.
        objects = {&graph.plugIn, &graph.worker, &graph.data, in1, in2, out1};
        const int8_t kinds[] = {kHostObjectPlugIn, kHostObjectWorker, kHostObjectDataBlock,
                                kHostObjectInput,  kHostObjectInput,  kHostObjectOutput};
        for (size_t i = 0; i < objects.size(); ++i)
        {
            EXPECT_EQ(registry.GetKind(objects[i]), kinds[i]) << i;
        }

        // The identity's pointer words arrive whole.
        std::vector<HostWord> plugIn = {1,
                                        static_cast<int32_t>(FourCharCode("dvrn")),
                                        static_cast<int32_t>(FourCharCode("Tril")),
                                        static_cast<int32_t>(FourCharCode("TrST")),
                                        static_cast<HostWord>(0x123456789A0LL),
                                        7,
                                        2,
                                        ToHostWord(in1),
                                        ToHostWord(in2),
                                        1,
                                        ToHostWord(out1),
                                        1,
                                        ToHostWord(&graph.worker)};
        // The plug-in's description is 1, then the three codes, the pointer word and 7 from the
        // identity, then each list as its count followed by its objects: two inputs, one output,
        // one worker.
        EXPECT_EQ(registry.GetDescription(&graph.plugIn), plugIn);
        EXPECT_EQ(registry.GetMarks(&graph.plugIn), (std::vector<HostWord>{2, 3}));
        EXPECT_EQ(registry.GetDescription(in2), (std::vector<HostWord>{1, ToHostWord(&graph.plugIn), 2}));
        std::vector<HostWord> worker = registry.GetDescription(&graph.worker);
        // Worker layout: 6, the routine's address, 4, four counted lists, the name's address and a
        // trailing 0, thirteen words in all.
        ASSERT_EQ(worker.size(), 13u);
        EXPECT_EQ(worker[0], 6);
        EXPECT_EQ(worker[1], reinterpret_cast<HostWord>(&RoutineA));
        EXPECT_EQ(worker[2], 4);
        // Data blocks, inputs, outputs and the empty fourth list, each as its count and objects.
        EXPECT_EQ((std::vector<HostWord>(worker.begin() + 3, worker.begin() + 11)),
                  (std::vector<HostWord>{1, ToHostWord(&graph.data), 2, ToHostWord(in1), ToHostWord(in2), 1,
                                         ToHostWord(out1), 0}));
        EXPECT_STREQ(reinterpret_cast<const char*>(worker[11]), "Small");
        EXPECT_EQ(worker[12], 0);

        // The data block got a shared buffer, into which its local values were copied.
        std::vector<HostWord> block = registry.GetDescription(&graph.data);
        // The block's description has four words, word 2 being its length: two 4-byte longs make
        // 8.
        ASSERT_EQ(block.size(), 4u);
        EXPECT_EQ(block[2], 8);
        const int32_t* shared = static_cast<const int32_t*>(registry.GetSharedBuffer(&graph.data));
        ASSERT_NE(shared, nullptr);
        EXPECT_EQ(graph.data.GetSharedBuffer(), shared);
        EXPECT_EQ(shared[0], 2);
        EXPECT_EQ(shared[1], 1);

        // Removing a port withdraws it and leaves the worker's lists too.
        delete in2;
        // Deleting a port both withdraws it from the registry and drops it from the worker's and
        // the plug-in's counts.
        EXPECT_FALSE(registry.IsRegistered(in2));
        EXPECT_EQ(graph.worker.GetInputs().GetCount(), 1);
        EXPECT_EQ(graph.plugIn.GetInputCount(), 1);
    }
    // Leaving the scope destroys the graph, which withdraws every object it published, the already
    // deleted in2 included.
    for (void* object : objects)
    {
        EXPECT_FALSE(registry.IsRegistered(object));
    }
}

TEST_F(PlugInObjectsTest, TheTestHostFindsTheRoutineAndRendersThroughThePortBuffers)
{
    SSmallGraph graph(&DoublingRoutine);
    graph.plugIn.Publish();
    void* found = Platform::CHostPlugInInstance::FindPlugIn(7);
    ASSERT_EQ(found, &graph.plugIn);
    Platform::CHostPlugInInstance instance;
    // The instance takes its routine, port counts and custom data from the published description;
    // its custom data is the data block's shared buffer, not the local copy.
    ASSERT_TRUE(instance.Attach(found));
    EXPECT_EQ(instance.GetRoutine(), &DoublingRoutine);
    EXPECT_EQ(instance.GetInputCount(), 2);
    EXPECT_EQ(instance.GetOutputCount(), 1);
    EXPECT_EQ(instance.GetCustomData(), graph.data.GetSharedBuffer());

    std::vector<float> in = {1, 2, 3, 4}, other(4), out(4), fallback(4);
    instance.SetPortBuffer(0, in.data());
    instance.SetPortBuffer(1, other.data());
    instance.SetPortBuffer(2, out.data());
    // A block length of 3 leaves the fourth sample of out untouched at 0.
    instance.Render(3, fallback.data());
    EXPECT_EQ(out, (std::vector<float>{2, 4, 6, 0}));

    // Once withdrawn, nothing is found.
    graph.worker.GetDataBlocks().Remove(&graph.data);
    graph.plugIn.Publish();
    EXPECT_FALSE(instance.Attach(found));
    EXPECT_EQ(Platform::CHostPlugInInstance::FindPlugIn(8), nullptr);
}

TEST_F(PlugInObjectsTest, PortCountsAndPortsOutOfRange)
{
    CPlugIn plugIn(kIdentity);
    // A negative count also returns 0; 0, the current count, publishes again, which the marks
    // show.
    EXPECT_EQ(plugIn.SetInputCount(-1), 0);
    EXPECT_EQ(plugIn.SetInputCount(0), 0);  // the current count publishes again
    EXPECT_EQ(registry.GetMarks(&plugIn), (std::vector<HostWord>{2, 3}));
    // Counts that differ from the ports the plug-in has, 2 inputs or 1 output here, are refused.
    EXPECT_EQ(plugIn.SetInputCount(2), kHostInputCountRefused);
    EXPECT_EQ(plugIn.SetOutputCount(1), kHostOutputCountRefused);
    EXPECT_EQ(plugIn.GetInputCount(), 0);

    // A port joins the plug-in on construction, with no list Add needed, so the one numbered 5
    // becomes input 2.
    new CPlugInInput(&plugIn, 0);
    new CPlugInInput(&plugIn, 5);
    EXPECT_EQ(plugIn.GetInput(2)->GetNumber(), 5);
    // Input indices run from 1 to the count, 2 here, so 0, 3 and -1 each throw
    // kHostAdaptorOutOfRange as an int16_t.
    for (int32_t n : {0, 3, -1})
    {
        try
        {
            plugIn.GetInput(n);
            ADD_FAILURE() << n;
        }
        catch (int16_t code)
        {
            EXPECT_EQ(code, kHostAdaptorOutOfRange) << n;
        }
    }
    // With no outputs, aux or extension, each of these getters throws.
    EXPECT_THROW(plugIn.GetOutput(1), int16_t);
    EXPECT_THROW(plugIn.GetAux(1), int16_t);
    EXPECT_THROW(plugIn.GetExtension(), int16_t);
}

TEST_F(PlugInObjectsTest, DataBlocksLayFieldsOutWithoutAlignmentAndCheckEveryAccess)
{
    S_RTASP_CustomDataAdmin data;
    EXPECT_THROW(data.ReadLong(0), int16_t);  // no length yet
    // Fields are packed with no padding: byte at 0, long at 1, double at 5, float at 13 and
    // pointer at 17, for 25 bytes with an 8-byte pointer.
    EXPECT_EQ(data.AddByteField(), 0);
    EXPECT_EQ(data.AddLongField(), 1);
    EXPECT_EQ(data.AddDoubleField(), 5);
    EXPECT_EQ(data.AddFloatField(), 13);
    EXPECT_EQ(data.AddPointerField(), 17);
    EXPECT_EQ(data.GetLength(), 25);

    data.WriteLong(1, -5);
    data.WriteDouble(5, 0.25);
    data.WriteFloat(13, 1.5f);
    data.WritePointer(17, ToHostWord(&data));
    EXPECT_EQ(data.ReadLong(1), -5);
    EXPECT_EQ(data.ReadDouble(5), 0.25);
    EXPECT_EQ(data.ReadFloat(13), 1.5f);
    EXPECT_EQ(data.ReadPointer(17), ToHostWord(&data));
    // A 4-byte long fits only at offsets 0 to 21, so 22 already runs past the end, as do -1, 25
    // and 1 << 30.
    for (int32_t offset : {-1, 22, 25, 1 << 30})
    {
        EXPECT_THROW(data.ReadLong(offset), int16_t) << offset;
        EXPECT_THROW(data.WriteLong(offset, 1), int16_t) << offset;
    }

    // With a shared buffer, reads come from it.
    data.Describe();
    int32_t* shared = static_cast<int32_t*>(data.GetSharedBuffer());
    ASSERT_NE(shared, nullptr);
    int32_t changed = 99;
    std::memcpy(reinterpret_cast<uint8_t*>(shared) + 1, &changed, sizeof changed);
    EXPECT_EQ(data.ReadLong(1), 99);
}

TEST(PortConnectionsTest, ConnectAndDisconnectChecksTheIndexAgainstTheArray)
{
    // The nonzero starting values show that ClearConnections zeroes every slot.
    HostWord inputs[2] = {5, 6};
    HostWord outputs[1] = {7};
    ClearConnections(inputs, outputs, 2, 1);
    EXPECT_EQ(inputs[0] | inputs[1] | outputs[0], 0);

    const HostWord record = static_cast<HostWord>(0x7FFF12345678LL);
    // Port indices start at 1, so index 1 is slot 0; the record is wider than 32 bits to show it
    // is stored whole.
    EXPECT_EQ(ConnectInputPort(1, record, inputs, 2), 0);
    EXPECT_EQ(inputs[0], record);  // kept whole
    EXPECT_EQ(ConnectInputPort(1, 9, inputs, 2), kHostInputAlreadyConnected);
    EXPECT_EQ(ConnectOutputPort(1, 9, outputs, 1), 0);
    EXPECT_EQ(ConnectOutputPort(1, 9, outputs, 1), kHostOutputAlreadyConnected);
    EXPECT_EQ(ConnectInputPort(1, 0, inputs, 2), 0);  // null disconnects
    EXPECT_EQ(inputs[0], 0);
    // For out-of-range indices IsPortFree reports no error: it returns 0 and sets out to 0, while
    // the other calls return kHostPortOutOfRange.
    for (int32_t index : {0, 3, -1})
    {
        EXPECT_EQ(ConnectInputPort(index, 1, inputs, 2), kHostPortOutOfRange) << index;
        EXPECT_EQ(DisconnectPort(index, inputs, 2), kHostPortOutOfRange) << index;
        uint8_t out = 7;
        EXPECT_EQ(IsPortConnected(index, &out, inputs, 2), kHostPortOutOfRange) << index;
        EXPECT_EQ(IsPortFree(index, &out, inputs, 2), 0) << index;
        EXPECT_EQ(out, 0) << index;
    }
    // Slot 1 was never connected, so disconnecting it fails and IsPortFree reports it free; output
    // 1 still holds 9 from above, so it reads as connected.
    EXPECT_EQ(DisconnectPort(2, inputs, 2), kHostPortNotConnected);
    uint8_t out = 0;
    EXPECT_EQ(IsPortFree(2, &out, inputs, 2), 0);
    EXPECT_EQ(out, 1);
    EXPECT_EQ(IsPortConnected(1, &out, outputs, 1), 0);
    EXPECT_EQ(out, 1);

    SHostStreamFormat format = {};
    // A zeroed format mismatches, the default format matches, and the default with its sample rate
    // set to 0 mismatches again.
    EXPECT_EQ(CheckStreamFormat(0, 0, &format), kHostStreamFormatMismatch);
    EXPECT_EQ(GetDefaultStreamFormat(0, 0, &format), 0);
    EXPECT_EQ(CheckStreamFormat(0, 0, &format), 0);
    format.fSampleRate = 0;
    EXPECT_EQ(CheckStreamFormat(0, 0, &format), kHostStreamFormatMismatch);
}

// The registry is asked for once per process; these run in a fresh process each.
TEST(PlugInRegistryTest, WithoutACallbackNothingIsAskedAndARefusalLastsForTheProcess)
{
    // EXPECT_EXIT runs its body in a child process, so the registry's once-per-process answer
    // starts fresh there; the threadsafe style starts that child from a fresh run of the test
    // program.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The first plug-in, made with no callback, asks nothing. With the registry refusing, the next
    // plug-in asks once and is not registered. Once the registry is available again, no further
    // call is made and even a published plug-in stays unregistered. The child exits 0 only if
    // every check held.
    EXPECT_EXIT(
        {
            CProcessGroupInterface::ClearHostCallback();
            Platform::CHostEngine& engine = Platform::CHostEngine::Get();
            Platform::CHostObjectRegistry& registry = Platform::CHostObjectRegistry::Get();
            bool ok = true;
            {
                CPlugIn plugIn(kIdentity);
                ok = ok && engine.CountCalls("HostCallback") == 0 && !registry.IsRegistered(&plugIn);
            }
            registry.SetAvailable(false);
            InstallHostCallback(&Platform::HostComponentCall);
            {
                CPlugIn plugIn(kIdentity);
                ok = ok && engine.CountCalls("HostCallback") == 1 && !registry.IsRegistered(&plugIn);
            }
            registry.SetAvailable(true);
            {
                CPlugIn plugIn(kIdentity);
                plugIn.Publish();
                ok = ok && engine.CountCalls("HostCallback") == 1 && !registry.IsRegistered(&plugIn);
            }
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
