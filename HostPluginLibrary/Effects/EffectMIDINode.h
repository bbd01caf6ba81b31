#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "HostPluginLibrary/Utilities/DAEError.h"
#include "Platform/Host/HostABI.h"

class CEffectMIDIAbstractNode;

// An effect process's connection to the host's direct-MIDI service. The host stores its client
// object in the first field when it accepts the registration.
struct SEffectMIDIConnection
{
    static constexpr int32_t kNodeTableSize = 50;
    static constexpr int32_t kFirstInputEntry = 0;        // 16 input nodes of kind 0, by index
    static constexpr int32_t kRenamedEntries = 16;        // 16 to 31: renamed, never occupied here
    static constexpr int32_t kConnectionInputEntry = 32;  // the input node of kind 1
    static constexpr int32_t kFirstOutputEntry = 34;      // 16 output nodes, entry = 34 + index
    static constexpr int32_t kNodesPerKind = 16;

    IHostMIDIClient* hostClient;
    int32_t interfaceVersion;  // 0 = not connected
    int32_t instanceID;
    CEffectMIDIAbstractNode* nodes[kNodeTableSize];
};
static_assert(offsetof(SEffectMIDIConnection, hostClient) == 0, "the host stores its client in the first field");

// Registers the connection with the host, asking for maxVersion first and one version less after
// each refusal, down to 1; the first version the host accepts (result 0 and a client stored)
// becomes the interface version. The plug-in record handed to the host is the one the owner
// process filled (null: a plain one). maxVersion 0 registers nothing and answers 0. The last refusal's result
// otherwise.
int32_t OpenMIDIClient(SEffectMIDIConnection* connection, int32_t maxVersion, int32_t instanceID,
                       const SFicPlugInSpec* ownerSpec);
// Stores the identifier and renames the nodes of the table with it; the last rename's result.
int32_t SetInstanceID(SEffectMIDIConnection* connection, int32_t instanceID);

// One named MIDI endpoint of the plug-in. A node is constructed closed with index 256; Connect
// takes a table entry, registers with the host and opens it; Close unregisters and gives the
// entry back (a closed node is not connected again). Every refusal is -9145; the host's results
// pass through. A node still holding a table entry gives it back when deleted.
class CEffectMIDIAbstractNode
{
public:
    static constexpr int32_t kNoIndex = 256;

    virtual ~CEffectMIDIAbstractNode();

    virtual int32_t Close() = 0;
    virtual int32_t SetName(const char* name) = 0;
    virtual int32_t AllocateIndex() = 0;
    virtual int32_t Register(int32_t mask, const char* name) = 0;

    // Leaves the connection, which goes while the host may still hold this node: the node gives
    // its table entry up and touches the connection no more (it reaches no host from then on).
    void LeaveConnection();

    const std::string& GetName() const { return name; }
    int32_t GetNodeIndex() const { return nodeIndex; }
    int32_t GetChannelMask() const { return channelMask; }
    bool IsOpen() const { return open; }

protected:
    explicit CEffectMIDIAbstractNode(SEffectMIDIConnection* connection, const char* name);

    // The table entry the node holds, or -1.
    virtual int32_t GetHeldEntry() const = 0;
    void ReleaseEntry();
    // The host's client when the connection's interface version exceeds minVersion.
    IHostMIDIClient* Client(int32_t minVersion) const;
    std::string NameWithInstanceID() const;

    std::string name;
    int32_t nodeIndex;
    int32_t channelMask;
    bool open;
    SEffectMIDIConnection* connection;
};

// An input node: kind 0 has its own index (up to 16 per connection), kind 1 is the single
// connection-wide node; other kinds are refused by every operation.
class CEffectMIDINode : public CEffectMIDIAbstractNode
{
public:
    virtual int32_t SetEnabled(bool flag) = 0;
    int32_t Connect(int32_t channelMask, bool enable);

    int32_t GetKind() const { return kind; }
    bool IsEnabled() const { return enabled; }

protected:
    CEffectMIDINode(SEffectMIDIConnection* connection, const char* name, int32_t kind);

    bool enabled;
    int32_t kind;
};

// An input node whose events the host writes into the event target, a buffer of the owner.
class CEffectMIDIBufferedNode : public CEffectMIDINode
{
public:
    int32_t Close() override;
    int32_t SetName(const char* name) override;
    int32_t AllocateIndex() override;
    int32_t SetEnabled(bool flag) override;

    // The events the host delivered for this block, at most as many as the event target holds
    // (0 when not connected or without a table entry).
    int32_t GetEventCount();
    // The host's record of the node, with the channels and buffer size the host wants for it;
    // null when not connected or without a table entry.
    const SHostMIDIInputRecord* GetHostRecord() const;
    // Takes the channels whose messages the host delivers to the node: -9145 unless the
    // connection's interface version is above 1 and the node is open and of kind 0; the host's
    // result otherwise (the node keeps the mask whatever the host answers, so that an owner
    // comparing it with the host's wish asks the host only once).
    int32_t SetChannelMask(int32_t mask);
    // Asks the host to deliver the block's events; once per block, before reading them.
    int32_t ReadEvents(int32_t a, int32_t b);

protected:
    CEffectMIDIBufferedNode(SEffectMIDIConnection* connection, const char* name, int32_t kind, void* eventTarget,
                            int32_t targetCapacity);
    int32_t GetHeldEntry() const override;

    void* eventTarget;
    int32_t targetCapacity;  // events of 16 bytes the target holds
};

class CEffectMIDIOtherBufferedNode : public CEffectMIDIBufferedNode
{
public:
    // The event target holds bufferSize events of 16 bytes.
    CEffectMIDIOtherBufferedNode(SEffectMIDIConnection* connection, int32_t bufferSize, int32_t kind,
                                 const char* name, void* eventTarget);

    int32_t Register(int32_t mask, const char* name) override;
    int32_t GetBufferSize() const { return bufferSize; }
    // Never more than the event target holds, nor less than 0: the host writes that many events
    // into it in each block.
    int32_t SetBufferSize(int32_t value);

private:
    int32_t bufferSize;
};

class CEffectMIDIOutputNode : public CEffectMIDIAbstractNode
{
public:
    int32_t Connect(int32_t channelMask);

protected:
    CEffectMIDIOutputNode(SEffectMIDIConnection* connection, const char* name);
};

class CEffectMIDIBufferedOutputNode : public CEffectMIDIOutputNode
{
public:
    int32_t Close() override;
    int32_t SetName(const char* name) override;
    int32_t AllocateIndex() override;

    // Queues one event in the host's output record: the new number of queued events, or -9145
    // when not connected or full.
    int32_t PushEvent(const SHostMIDIEvent& event);
    int32_t GetCapacity() const { return capacity; }

protected:
    CEffectMIDIBufferedOutputNode(SEffectMIDIConnection* connection, const char* name, int32_t capacity);
    int32_t GetHeldEntry() const override;

    int32_t capacity;
};

class CEffectMIDIRTASBufferedOutputNode : public CEffectMIDIBufferedOutputNode
{
public:
    CEffectMIDIRTASBufferedOutputNode(SEffectMIDIConnection* connection, const char* name, int32_t capacity);

    int32_t Register(int32_t mask, const char* name) override;
};

// Nodes of a connection the host would not close: the host may still reach them while the module
// is loaded, so they leave their connection (which goes with its process) and are freed when the
// module goes. At most kMaxKeptMIDINodes are kept; one past that is left to the host.
constexpr int kMaxKeptMIDINodes = 64;
void KeepMIDINodeForHost(std::unique_ptr<CEffectMIDIAbstractNode> node);
int GetKeptMIDINodeCount();
// What the module's unloading does; for tests.
void FreeKeptMIDINodes();
