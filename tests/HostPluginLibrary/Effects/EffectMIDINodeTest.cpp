/*
 * Tests the MIDI connection that an effect opens with the host, and the input and output nodes
 * attached to it. OpenMIDIClient registers a client, lowering the requested version one step at a
 * time until the host accepts. Nodes then take entries in the connection's node table, register
 * with the host client, and read or push events through host records whose counts the node
 * bounds-checks. The fixture binds the library and zeroes a heap-allocated connection. TearDown
 * unregisters any client still held before releasing the library, so tests that unregister on
 * their own clear hostClient to prevent a second unregister.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "HostPluginLibrary/Effects/EffectMIDINode.h"
#include "HostPluginLibrary/HostFrameworks/HostFrameworks.h"
#include "HostPluginLibrary/Utilities/HostUtilities.h"
#include "Platform/Host/Engine/HostEngine.h"
#include "Platform/Host/TestHost.h"

namespace {

// Sets every byte to one value, so any single byte read back identifies which event landed where.
SHostMIDIEvent Event(uint8_t value)
{
    SHostMIDIEvent event = {};
    std::memset(event.bytes, value, sizeof event.bytes);
    return event;
}

// The status and one data byte sit at bytes 8 and 9. The host filters on the channel in the status
// byte's low four bits.
SHostMIDIEvent Message(uint8_t status, uint8_t data)
{
    SHostMIDIEvent event = {};
    event.bytes[4] = 3;
    event.bytes[8] = status;
    event.bytes[9] = data;
    return event;
}

class EffectMIDINodeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Platform::RegisterStandInFrameworks();
        engine.Reset();
        ASSERT_EQ(BindDAELibrary(), 0);
        // On the heap, far above 4 GB: a record address cut to 32 bits would not reach it.
        connection.reset(new SEffectMIDIConnection());
        std::memset(connection.get(), 0, sizeof(SEffectMIDIConnection));
    }
    void TearDown() override
    {
        // Only a client that is still held is unregistered. Tests that already unregistered have
        // cleared hostClient.
        if (connection->hostClient)
        {
            // The connection is passed as a host word. Its heap address lies above 4 GB, as the
            // first test asserts.
            UnregisterDirectMIDIClient(ToHostWord(connection.get()));
        }
        ReleaseDAELibrary();
        Platform::UnregisterStandInFrameworks();
        engine.Reset();
    }

    // Opens the connection against a host that accepts versions up to highest.
    void Open(int32_t highest, int32_t instanceID = 12)
    {
        engine.SetDirectMIDIHighestVersion(highest);
        // OpenMIDIClient is asked for up to version 7, so Open only works for highest values of 7
        // or less.
        ASSERT_EQ(OpenMIDIClient(connection.get(), 7, instanceID, nullptr), 0);
        ASSERT_EQ(connection->interfaceVersion, highest);
    }
    // The engine's client for this connection, or null once it has been unregistered.
    Platform::CHostMIDIClient* Client() { return engine.GetMIDIClient(connection.get()); }

    Platform::CHostEngine& engine = Platform::CHostEngine::Get();
    std::unique_ptr<SEffectMIDIConnection> connection;
};

TEST_F(EffectMIDINodeTest, OpeningAsksForLowerVersionsUntilTheHostAccepts)
{
    ASSERT_GT(reinterpret_cast<uintptr_t>(connection.get()), 0xFFFFFFFFu);
    struct Case
    {
        int32_t highest;
        int32_t maxVersion;
        int32_t result;
        int32_t version;
        int attempts;
    };
    // Against a host that takes version 5 at most, 7 and 6 are refused: two refusals, the third
    // attempt connects.
    const Case cases[] = {{5, 7, 0, 5, 3}, {7, 7, 0, 7, 1}, {0, 3, -1, 0, 3}, {7, 0, 0, 0, 0}};
    for (const Case& c : cases)
    {
        // Zeroed for each case so that no version or client carries over from the previous one.
        std::memset(connection.get(), 0, sizeof(SEffectMIDIConnection));
        engine.ClearCalls();
        engine.SetDirectMIDIHighestVersion(c.highest);
        EXPECT_EQ(OpenMIDIClient(connection.get(), c.maxVersion, 12, nullptr), c.result) << c.highest;
        EXPECT_EQ(connection->interfaceVersion, c.version) << c.highest;
        EXPECT_EQ(connection->instanceID, 12);
        std::vector<Platform::SHostCall> calls = engine.GetCalls();
        ASSERT_EQ(static_cast<int>(calls.size()), c.attempts) << c.highest;
        for (int i = 0; i < c.attempts; ++i)
        {
            EXPECT_EQ(calls[i].function, "FicRegisterDirectMIDIClient");
            // Argument 0 is the version tried, one lower for each attempt. Arguments 1 and 3 both
            // carry the connection as a host word.
            EXPECT_EQ(calls[i].arguments[0], c.maxVersion - i);
            EXPECT_EQ(calls[i].arguments[1], ToHostWord(connection.get()));
            EXPECT_EQ(calls[i].arguments[3], ToHostWord(connection.get()));
        }
        if (c.version)
        {
            ASSERT_EQ(connection->hostClient, Client());
            EXPECT_EQ(Client()->GetPlugInRecord().values[8], static_cast<int32_t>(FourCharCode("XXXX")));
            EXPECT_EQ(UnregisterDirectMIDIClient(ToHostWord(connection.get())), 0);
            EXPECT_EQ(Client(), nullptr);
            // Cleared so that TearDown does not unregister the client a second time.
            connection->hostClient = nullptr;
        }
    }

    // A host that answers 0 but hands out no client has not accepted.
    std::memset(connection.get(), 0, sizeof(SEffectMIDIConnection));
    engine.SetDirectMIDIHighestVersion(7);
    engine.SetDirectMIDIClientWithheld(true);
    // Versions 2 and 1 are both tried, and the call still returns 0 with version 0 when no client
    // is handed out.
    EXPECT_EQ(OpenMIDIClient(connection.get(), 2, 1, nullptr), 0);
    EXPECT_EQ(connection->interfaceVersion, 0);
    EXPECT_EQ(engine.CountCalls("FicRegisterDirectMIDIClient"), 2);
}

TEST_F(EffectMIDINodeTest, ClientConnectsNodesRenamesAndDisconnects)
{
    Open(7);
    std::vector<SHostMIDIEvent> target(4);
    CEffectMIDIOtherBufferedNode input(connection.get(), 4, 0, "Trilune", target.data());
    CEffectMIDIRTASBufferedOutputNode output(connection.get(), "Trilune Out", 2);
    ASSERT_EQ(input.Connect(0xFFFF, true), 0);
    // The output's mask reaches the host cut to its low 16 bits, 0xFFFF.
    ASSERT_EQ(output.Connect(0x1FFFF), 0);
    EXPECT_EQ(input.GetNodeIndex(), 0);
    EXPECT_EQ(output.GetNodeIndex(), 0);
    // Input nodes take table entries from 0 upward and output nodes from 34 upward. Both nodes
    // therefore report node index 0 within their own kind.
    EXPECT_EQ(connection->nodes[0], &input);
    EXPECT_EQ(connection->nodes[34], &output);

    const Platform::SHostMIDIInputNode* hostInput = Client()->GetInputNode(1);
    const Platform::SHostMIDIOutputNode* hostOutput = Client()->GetOutputNode(1);
    EXPECT_TRUE(hostInput->registered);
    // The host name is the node's name, a space, and the connection's instance id.
    EXPECT_EQ(hostInput->name, "Trilune 12");
    EXPECT_EQ(hostInput->channelMask, 0xFFFF);
    EXPECT_EQ(hostInput->eventTarget, target.data());
    EXPECT_EQ(hostOutput->name, "Trilune Out 12");
    EXPECT_EQ(hostOutput->channelMask, 0xFFFF);  // the low 16 bits
    EXPECT_EQ(hostOutput->capacity, 2);

    // Changing the instance id renames every registered node, input and output alike.
    EXPECT_EQ(SetInstanceID(connection.get(), 3), 0);
    EXPECT_EQ(hostInput->name, "Trilune 3");
    EXPECT_EQ(hostOutput->name, "Trilune Out 3");

    // Events in: the host delivers at most what the target holds.
    Client()->QueueInputEvents(1, {Event(1), Event(2), Event(3), Event(4), Event(5), Event(6)});
    EXPECT_EQ(input.GetEventCount(), 0);
    EXPECT_EQ(input.ReadEvents(0, 0), 0);
    EXPECT_EQ(input.GetEventCount(), 4);
    EXPECT_EQ(target[3].bytes[0], 4);
    // A count the host overstates is clamped to the target's size.
    Client()->GetInputRecord(1)->fEventCount = 1000;
    EXPECT_EQ(input.GetEventCount(), 4);
    Client()->GetInputRecord(1)->fEventCount = -3;
    EXPECT_EQ(input.GetEventCount(), 0);

    // Events out, up to the capacity.
    EXPECT_EQ(output.PushEvent(Event(7)), 1);
    EXPECT_EQ(output.PushEvent(Event(8)), 2);
    EXPECT_EQ(output.PushEvent(Event(9)), kHostMIDINodeNotAvailable);
    EXPECT_EQ(Client()->GetOutputRecord(1)->fEventCount, 2);
    std::vector<SHostMIDIEvent> sent = Client()->TakeOutputEvents(1);
    ASSERT_EQ(sent.size(), 2u);
    // The last byte of the second event sent is 8, so the events arrived in the order they were
    // pushed.
    EXPECT_EQ(sent[1].bytes[15], 8);
    // A count the host corrupted is refused, never written past.
    Client()->GetOutputRecord(1)->fEventCount = 5;
    EXPECT_EQ(output.PushEvent(Event(1)), kHostMIDINodeNotAvailable);
    Client()->GetOutputRecord(1)->fEventCount = -1;
    EXPECT_EQ(output.PushEvent(Event(1)), kHostMIDINodeNotAvailable);
    Client()->GetOutputRecord(1)->fEventCount = 0;

    EXPECT_EQ(input.Close(), 0);
    EXPECT_EQ(output.Close(), 0);
    EXPECT_FALSE(Client()->GetInputNode(1)->registered);
    EXPECT_FALSE(Client()->GetOutputNode(1)->registered);
    EXPECT_EQ(connection->nodes[0], nullptr);
    EXPECT_EQ(connection->nodes[34], nullptr);
    EXPECT_TRUE(input.IsOpen());
    EXPECT_EQ(input.Connect(0xFFFF, true), kHostMIDINodeNotAvailable);  // a closed node stays closed
    EXPECT_EQ(input.GetEventCount(), 0);
    EXPECT_EQ(output.PushEvent(Event(1)), kHostMIDINodeNotAvailable);

    EXPECT_EQ(UnregisterDirectMIDIClient(ToHostWord(connection.get())), 0);
    EXPECT_EQ(engine.CountMIDIClients(), 0);
    connection->hostClient = nullptr;
}

TEST_F(EffectMIDINodeTest, TheNodesChannelsAndBufferSizeDecideWhatTheHostDelivers)
{
    Open(7);
    std::vector<SHostMIDIEvent> target(4);
    CEffectMIDIOtherBufferedNode input(connection.get(), 4, 0, "In", target.data());
    // Before Connect the node has no host record, so changing its channel mask is refused.
    EXPECT_EQ(input.SetChannelMask(1), kHostMIDINodeNotAvailable);  // not open yet
    EXPECT_EQ(input.GetHostRecord(), nullptr);
    ASSERT_EQ(input.Connect(0xFFFF, true), 0);
    ASSERT_NE(input.GetHostRecord(), nullptr);
    EXPECT_EQ(input.GetHostRecord()->fChannelMask, 0xFFFF);
    EXPECT_EQ(input.GetHostRecord()->fBufferSize, 4);

    // Channels 1 and 3 only: a control change on channel 2 stays out, a clock message (no
    // channel) comes in.
    EXPECT_EQ(input.SetChannelMask(0x0005), 0);
    EXPECT_EQ(input.GetChannelMask(), 0x0005);
    EXPECT_EQ(Client()->GetInputNode(1)->channelMask, 0x0005);
    Client()->QueueInputEvents(1, {Message(0xB0, 1), Message(0xB1, 2), Message(0xF8, 3), Message(0x92, 4)});
    ASSERT_EQ(input.ReadEvents(0, 64), 0);
    ASSERT_EQ(input.GetEventCount(), 3);
    EXPECT_EQ(target[0].bytes[9], 1);
    EXPECT_EQ(target[1].bytes[9], 3);
    EXPECT_EQ(target[2].bytes[9], 4);

    // The buffer size the host is told never exceeds what the target holds.
    struct Case
    {
        int32_t asked;
        int32_t taken;
    };
    // A request of 2 keeps 2, 100 is clamped to the target's 4, -3 becomes 0, and 4 stays 4. Each
    // read of six queued messages then delivers exactly that many.
    for (const Case& c : {Case{2, 2}, Case{100, 4}, Case{-3, 0}, Case{4, 4}})
    {
        EXPECT_EQ(input.SetBufferSize(c.asked), 0);
        EXPECT_EQ(input.GetBufferSize(), c.taken) << c.asked;
        EXPECT_EQ(Client()->GetInputNode(1)->bufferSize, c.taken) << c.asked;
        Client()->QueueInputEvents(1, std::vector<SHostMIDIEvent>(6, Message(0xB0, 9)));
        ASSERT_EQ(input.ReadEvents(0, 64), 0);
        EXPECT_EQ(input.GetEventCount(), c.taken) << c.asked;
    }

    // The connection-wide node has no channels of its own to change.
    CEffectMIDIOtherBufferedNode wide(connection.get(), 4, 1, "All", target.data());
    ASSERT_EQ(wide.Connect(3, true), 0);
    EXPECT_EQ(wide.SetChannelMask(1), kHostMIDINodeNotAvailable);
    EXPECT_EQ(wide.GetChannelMask(), 7);
    EXPECT_EQ(wide.Close(), 0);
    EXPECT_EQ(input.Close(), 0);
}

TEST_F(EffectMIDINodeTest, TheNodeTableHoldsSixteenNodesOfEachKindAndOneConnectionWideNode)
{
    Open(7);
    std::vector<std::unique_ptr<CEffectMIDIOtherBufferedNode>> inputs;
    // The first 16 inputs take entries 0..15. The 17th is refused and keeps kNoIndex.
    for (int i = 0; i < 17; ++i)
    {
        inputs.emplace_back(new CEffectMIDIOtherBufferedNode(connection.get(), 8, 0, "In", nullptr));
        EXPECT_EQ(inputs.back()->Connect(0xFFFF, true), i < 16 ? 0 : kHostMIDINodeNotAvailable) << i;
    }
    EXPECT_EQ(inputs[15]->GetNodeIndex(), 15);
    EXPECT_EQ(inputs[16]->GetNodeIndex(), CEffectMIDIAbstractNode::kNoIndex);

    std::vector<std::unique_ptr<CEffectMIDIRTASBufferedOutputNode>> outputs;
    for (int i = 0; i < 17; ++i)
    {
        outputs.emplace_back(new CEffectMIDIRTASBufferedOutputNode(connection.get(), "Out", 4));
        EXPECT_EQ(outputs.back()->Connect(3), i < 16 ? 0 : kHostMIDINodeNotAvailable) << i;
    }
    // The sixteenth output sits at 49, which is 34 plus 15.
    EXPECT_EQ(connection->nodes[49], outputs[15].get());

    struct Case
    {
        int32_t mask;
        bool enable;
        int32_t stored;
    };
    // The wide node stores 7 when enabled and 0 when not. A second wide node is refused while the
    // first holds entry 32, and Close frees that entry.
    for (const Case& c : {Case{3, true, 7}, Case{3, false, 0}})
    {
        CEffectMIDIOtherBufferedNode wide(connection.get(), 8, 1, "All", nullptr);
        CEffectMIDIOtherBufferedNode second(connection.get(), 8, 1, "All", nullptr);
        EXPECT_EQ(wide.Connect(c.mask, c.enable), 0);
        EXPECT_EQ(wide.GetChannelMask(), c.stored);
        EXPECT_EQ(connection->nodes[32], &wide);
        EXPECT_EQ(second.Connect(c.mask, c.enable), kHostMIDINodeNotAvailable);
        EXPECT_EQ(wide.Close(), 0);
        EXPECT_EQ(connection->nodes[32], nullptr);
    }

    // Other kinds are refused everywhere.
    CEffectMIDIOtherBufferedNode odd(connection.get(), 8, 2, "Odd", nullptr);
    EXPECT_EQ(odd.Connect(1, true), kHostMIDINodeNotAvailable);
    EXPECT_EQ(odd.Close(), kHostMIDINodeNotAvailable);
    EXPECT_EQ(odd.GetEventCount(), 0);

    // A node deleted while it holds its entry gives it back.
    inputs[3].reset();
    EXPECT_EQ(connection->nodes[3], nullptr);
    EXPECT_EQ(SetInstanceID(connection.get(), 5), 0);
}

TEST_F(EffectMIDINodeTest, VersionsGateTheOperations)
{
    struct Case
    {
        int32_t version;
        bool outputConnects;
        bool inputRenames;
        bool inputToggles;
    };
    // Outputs connect only at version 7. Renaming starts at 2 and enable toggling at 3, while
    // buffer size and channel mask need a version above 1.
    const Case cases[] = {{1, false, false, false}, {2, false, true, false}, {3, false, true, true},
                          {6, false, true, true},   {7, true, true, true}};
    for (const Case& c : cases)
    {
        Open(c.version);
        CEffectMIDIOtherBufferedNode input(connection.get(), 8, 0, "In", nullptr);
        CEffectMIDIRTASBufferedOutputNode output(connection.get(), "Out", 4);
        EXPECT_EQ(input.SetEnabled(true), 0);  // unchanged: answered before any check
        ASSERT_EQ(input.Connect(0xFFFF, true), 0) << c.version;
        EXPECT_EQ(output.Connect(0xFFFF) == 0, c.outputConnects) << c.version;
        EXPECT_EQ(input.SetName("Named") == 0, c.inputRenames) << c.version;
        // At version 1 the name is registered without the instance-id suffix, and the refused
        // rename leaves it as it was.
        EXPECT_EQ(Client()->GetInputNode(1)->name, c.inputRenames ? "Named 12" : "In") << c.version;
        EXPECT_EQ(input.SetEnabled(false) == 0, c.inputToggles) << c.version;
        EXPECT_EQ(Client()->GetInputNode(1)->enabled, !c.inputToggles) << c.version;
        EXPECT_EQ(input.SetBufferSize(16) == 0, c.version > 1) << c.version;
        EXPECT_EQ(input.SetChannelMask(1) == 0, c.version > 1) << c.version;
        EXPECT_EQ(Client()->GetInputNode(1)->channelMask, c.version > 1 ? 1 : 0xFFFF) << c.version;
        EXPECT_EQ(input.Close(), 0);
        EXPECT_EQ(output.Close(), 0);
        EXPECT_EQ(UnregisterDirectMIDIClient(ToHostWord(connection.get())), 0);
        // Zeroed so that the next Open starts without a client or version.
        std::memset(connection.get(), 0, sizeof(SEffectMIDIConnection));
    }

    // Without a connection every node operation that needs the host refuses.
    CEffectMIDIOtherBufferedNode input(connection.get(), 8, 0, "In", nullptr);
    CEffectMIDIRTASBufferedOutputNode output(connection.get(), "Out", 4);
    EXPECT_EQ(input.Connect(1, true), kHostMIDINodeNotAvailable);
    EXPECT_EQ(input.ReadEvents(0, 0), kHostMIDINodeNotAvailable);
    EXPECT_EQ(input.GetEventCount(), 0);
    EXPECT_EQ(input.Close(), 0);
    EXPECT_EQ(output.Connect(1), kHostMIDINodeNotAvailable);
    EXPECT_EQ(output.PushEvent(Event(1)), kHostMIDINodeNotAvailable);
    EXPECT_EQ(output.Close(), 0);
}

TEST_F(EffectMIDINodeTest, AFailedRegistrationKeepsTheEntryUntilClose)
{
    Open(7);
    // Makes the host's input-node registration answer -20.
    engine.SetResult("MIDI::RegisterInputNode", -20);
    CEffectMIDIOtherBufferedNode input(connection.get(), 8, 0, "In", nullptr);
    EXPECT_EQ(input.Connect(0xFFFF, true), -20);
    EXPECT_FALSE(input.IsOpen());
    // The table entry stays held after the failed registration, and only Close gives it back.
    EXPECT_EQ(connection->nodes[0], &input);
    EXPECT_EQ(input.Close(), -1);  // the host's answer for a node it never registered
    EXPECT_EQ(connection->nodes[0], nullptr);
}

}  // namespace
