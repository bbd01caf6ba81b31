/*
 * Connects an effect's MIDI nodes to the host's direct-MIDI client. OpenMIDIClient first registers
 * a client for the connection. Nodes then claim entries in the connection's shared nodes table
 * through AllocateIndex and register with the host in Connect. Later host calls go through Client,
 * which returns a client only above a minimum interface version. Input nodes are kind 0, one per
 * index, or kind 1, the single connection input, and output nodes use their own entries. Nodes
 * passed to KeepMIDINodeForHost leave their connection and stay in a fixed, locked table until
 * FreeKeptMIDINodes or static destruction deletes them.
 */
#include "HostPluginLibrary/Effects/EffectMIDINode.h"

#include <cstdio>
#include <cstring>
#include <mutex>

#include "HostPluginLibrary/Utilities/HostUtilities.h"

namespace {

// Every refusal in this file returns this one code.
const int32_t kRefused = kHostMIDINodeNotAvailable;

}  // namespace

int32_t OpenMIDIClient(SEffectMIDIConnection* connection, int32_t maxVersion, int32_t instanceID,
                       const SFicPlugInSpec* ownerSpec)
{
    connection->instanceID = instanceID;
    // Version 0 opens no client: the instance id is stored, hostClient is left as it is, and 0 is
    // returned.
    if (maxVersion == 0)
    {
        return 0;
    }
    int32_t result = kRefused;
    // Versions are tried from the highest down. Example: maxVersion 3 tries 3, then 2, then 1, and
    // if all fail it returns the result of the version-1 attempt. A negative maxVersion tries
    // nothing and returns the refusal code.
    for (int32_t version = maxVersion; version >= 1; --version)
    {
        // A client left from an earlier attempt must not pass for this one's.
        connection->hostClient = nullptr;
        result = RegisterDirectMIDIClient(version, ownerSpec, ToHostWord(connection), ToHostWord(connection));
        // A zero result is not enough on its own: hostClient must also have been set during the
        // registration call, through the connection passed to it.
        if (result == 0 && connection->hostClient)
        {
            connection->interfaceVersion = version;
            return 0;
        }
    }
    connection->hostClient = nullptr;
    return result;
}

int32_t SetInstanceID(SEffectMIDIConnection* connection, int32_t instanceID)
{
    connection->instanceID = instanceID;
    int32_t result = 0;
    // For each index p, the input, renamed and output entries at p are renamed, so the host sees
    // the new instance id appended.
    for (int32_t p = 0; p < SEffectMIDIConnection::kNodesPerKind; ++p)
    {
        const int32_t entries[] = {SEffectMIDIConnection::kFirstInputEntry + p,
                                   SEffectMIDIConnection::kRenamedEntries + p,
                                   SEffectMIDIConnection::kFirstOutputEntry + p};
        for (int32_t entry : entries)
        {
            if (CEffectMIDIAbstractNode* node = connection->nodes[entry])
            {
                // The node's own name is copied first: SetName stores what it is given.
                std::string name = node->GetName();
                // Only the last node renamed decides the result, so an earlier failure is
                // overwritten.
                result = node->SetName(name.c_str());
            }
        }
    }
    return result;
}

// ---------------------------------------------------------------------------------------------

CEffectMIDIAbstractNode::CEffectMIDIAbstractNode(SEffectMIDIConnection* connection, const char* name)
    : name(name ? name : ""), nodeIndex(kNoIndex), channelMask(0), open(false), connection(connection)
{
}

CEffectMIDIAbstractNode::~CEffectMIDIAbstractNode()
{
    // Leaving in the destructor keeps the table from pointing at a deleted node.
    LeaveConnection();
}

void CEffectMIDIAbstractNode::LeaveConnection()
{
    if (connection == nullptr)
    {
        return;
    }
    // Every entry holding this node is cleared, not only the one GetHeldEntry reports.
    for (CEffectMIDIAbstractNode*& entry : connection->nodes)
    {
        if (entry == this)
        {
            entry = nullptr;
        }
    }
    connection = nullptr;
}

void CEffectMIDIAbstractNode::ReleaseEntry()
{
    if (connection == nullptr)
    {
        return;
    }
    // Unlike LeaveConnection, only the held entry is cleared and the connection is kept.
    int32_t entry = GetHeldEntry();
    if (entry >= 0)
    {
        connection->nodes[entry] = nullptr;
    }
}

IHostMIDIClient* CEffectMIDIAbstractNode::Client(int32_t minVersion) const
{
    // The version must be greater than minVersion. Example: Client(6) needs version 7 or higher,
    // and a version of 0 makes even Client(0) return null.
    return connection != nullptr && connection->interfaceVersion > minVersion ? connection->hostClient : nullptr;
}

std::string CEffectMIDIAbstractNode::NameWithInstanceID() const
{
    // Not std::to_string: its digit table is a unique symbol, which would keep the bundle from
    // ever being unloaded.
    char number[16];
    // This needs a connection, which is always there when Client returned a client. Example: the
    // name In with instance 4 gives In 4.
    std::snprintf(number, sizeof number, " %d", static_cast<int>(connection->instanceID));
    return name + number;
}

// ---------------------------------------------------------------------------------------------

CEffectMIDINode::CEffectMIDINode(SEffectMIDIConnection* connection, const char* name, int32_t kind)
    : CEffectMIDIAbstractNode(connection, name), enabled(true), kind(kind)
{
}

int32_t CEffectMIDINode::Connect(int32_t mask, bool enable)
{
    // A connection without an interface version, or a node that is already open, is refused before
    // any entry is claimed.
    if (connection->interfaceVersion == 0 || open)
    {
        return kRefused;
    }
    int32_t result = AllocateIndex();
    if (result != 0)
    {
        return result;
    }
    if (kind == 0)
    {
        std::string ownName = name;
        // The host gets the plain name at registration, then SetName sends it again with the
        // instance id appended.
        result = Register(mask, ownName.c_str());
        if (result != 0)
        {
            return result;
        }
        channelMask = mask;
        open = true;
        SetName(ownName.c_str());
        // enabled starts true, so Connect with enable true makes no host call here; false disables
        // the node through SetEnabled, and its result is returned.
        return SetEnabled(enable);
    }
    if (kind == 1)
    {
        // Example: mask 3 registers 7 when enabled; when disabled, 0 is registered whatever the
        // mask.
        int32_t value = enable ? (mask | 4) : 0;
        result = Register(value, "");
        if (result == 0)
        {
            channelMask = value;
            open = true;
        }
        return result;
    }
    return kRefused;
}

// ---------------------------------------------------------------------------------------------

CEffectMIDIBufferedNode::CEffectMIDIBufferedNode(SEffectMIDIConnection* connection, const char* name, int32_t kind,
                                                 void* eventTarget, int32_t targetCapacity)
    : CEffectMIDINode(connection, name, kind), eventTarget(eventTarget), targetCapacity(targetCapacity)
{
}

int32_t CEffectMIDIBufferedNode::GetHeldEntry() const
{
    int32_t entry = -1;
    // nodeIndex is checked against the range before it selects an entry.
    if (kind == 0 && nodeIndex >= 0 && nodeIndex < SEffectMIDIConnection::kNodesPerKind)
    {
        entry = SEffectMIDIConnection::kFirstInputEntry + nodeIndex;
    }
    else if (kind == 1)
    {
        entry = SEffectMIDIConnection::kConnectionInputEntry;
    }
    // Returns -1 unless the table still points at this node, so a node whose entry was cleared or
    // taken by another node holds nothing.
    return entry >= 0 && connection->nodes[entry] == this ? entry : -1;
}

int32_t CEffectMIDIBufferedNode::AllocateIndex()
{
    if (kind == 0)
    {
        // The first free input entry is taken, and its position becomes nodeIndex.
        for (int32_t i = 0; i < SEffectMIDIConnection::kNodesPerKind; ++i)
        {
            if (!connection->nodes[SEffectMIDIConnection::kFirstInputEntry + i])
            {
                connection->nodes[SEffectMIDIConnection::kFirstInputEntry + i] = this;
                nodeIndex = i;
                return 0;
            }
        }
        return kRefused;
    }
    // A kind 1 node takes the single connection input entry when it is free and leaves nodeIndex
    // unchanged.
    if (kind == 1 && !connection->nodes[SEffectMIDIConnection::kConnectionInputEntry])
    {
        connection->nodes[SEffectMIDIConnection::kConnectionInputEntry] = this;
        return 0;
    }
    return kRefused;
}

int32_t CEffectMIDIBufferedNode::Close()
{
    int32_t result = 0;
    if (kind == 0)
    {
        IHostMIDIClient* client = Client(0);
        // Only a held kind 0 entry is unregistered with the host; a kind 1 node only clears its
        // entry.
        if (client && GetHeldEntry() >= 0)
        {
            result = client->UnregisterInputNode(nodeIndex);
        }
    }
    else if (kind != 1)
    {
        // Other kinds are refused without releasing anything.
        return kRefused;
    }
    ReleaseEntry();
    return result;
}

int32_t CEffectMIDIBufferedNode::SetName(const char* newName)
{
    IHostMIDIClient* client = Client(1);
    // Renaming needs interface version 2 or higher, kind 0 and an open node.
    if (!client || kind != 0 || !open)
    {
        return kRefused;
    }
    // The plain name is stored, and the host receives it with the instance id appended.
    name = newName ? newName : "";
    client->SetInputNodeName(nodeIndex, NameWithInstanceID().c_str());
    return 0;
}

int32_t CEffectMIDIBufferedNode::SetEnabled(bool flag)
{
    // An unchanged flag returns 0 before any version or open check.
    if (flag == enabled)
    {
        return 0;
    }
    // Changing the flag needs version 3 or higher and an open kind 0 node; enabled changes only
    // after the host call.
    IHostMIDIClient* client = Client(2);
    if (!client || !open || kind != 0)
    {
        return kRefused;
    }
    client->EnableInputNode(nodeIndex, flag ? 1 : 0);
    enabled = flag;
    return 0;
}

const SHostMIDIInputRecord* CEffectMIDIBufferedNode::GetHostRecord() const
{
    IHostMIDIClient* client = Client(0);
    if (!client || GetHeldEntry() < 0)
    {
        return nullptr;
    }
    // Host input records are numbered from 1 for kind 0 nodes, so node 0 reads record 1.
    return client->GetInputRecord(kind == 0 ? nodeIndex + 1 : kHostMIDIConnectionInputEntry);
}

int32_t CEffectMIDIBufferedNode::SetChannelMask(int32_t mask)
{
    IHostMIDIClient* client = Client(1);
    if (!client || kind != 0 || !open || GetHeldEntry() < 0)
    {
        return kRefused;
    }
    // The mask is stored before the host call, so it stays changed even when the host returns an
    // error.
    channelMask = mask;
    return client->SetInputNodeChannelMask(nodeIndex, mask);
}

int32_t CEffectMIDIBufferedNode::GetEventCount()
{
    const SHostMIDIInputRecord* record = GetHostRecord();
    if (!record)
    {
        return 0;
    }
    // The host's count, but never more than the owner's buffer holds.
    int32_t count = record->fEventCount;
    // Example: a host count of 300 with capacity 256 gives 256, and a negative count gives 0.
    return count < 0 ? 0 : (count > targetCapacity ? targetCapacity : count);
}

int32_t CEffectMIDIBufferedNode::ReadEvents(int32_t a, int32_t b)
{
    // Unlike the other calls, reading needs only a client, not a held entry.
    IHostMIDIClient* client = Client(0);
    if (!client)
    {
        return kRefused;
    }
    client->FetchInputEvents(a, b);
    return 0;
}

// ---------------------------------------------------------------------------------------------

CEffectMIDIOtherBufferedNode::CEffectMIDIOtherBufferedNode(SEffectMIDIConnection* connection, int32_t bufferSize,
                                                           int32_t kind, const char* name, void* eventTarget)
    : CEffectMIDIBufferedNode(connection, name, kind, eventTarget, bufferSize < 0 ? 0 : bufferSize),
      bufferSize(bufferSize)
{
}

int32_t CEffectMIDIOtherBufferedNode::Register(int32_t mask, const char* nodeName)
{
    // hostClient is used directly, with no version check.
    IHostMIDIClient* client = connection->hostClient;
    if (!client || (kind != 0 && kind != 1))
    {
        return kRefused;
    }
    if (kind == 0)
    {
        // Kind 0 registers its index, name and mask with bufferSize as given; only targetCapacity
        // was clamped to at least 0 in the constructor. Kind 1 registers without an index or name.
        return client->RegisterInputNode(nodeIndex, nodeName, mask, bufferSize, eventTarget);
    }
    return client->RegisterConnectionInputNode(mask, bufferSize, eventTarget);
}

int32_t CEffectMIDIOtherBufferedNode::SetBufferSize(int32_t value)
{
    IHostMIDIClient* client = Client(1);
    if (!client || nodeIndex < 0 || nodeIndex >= SEffectMIDIConnection::kNodesPerKind)
    {
        return kRefused;
    }
    // Example: a value of 1000 with capacity 512 asks for 512, and -5 asks for 0.
    const int32_t size = value < 0 ? 0 : (value > targetCapacity ? targetCapacity : value);
    const int32_t result = client->SetInputNodeBufferSize(nodeIndex, size);
    // bufferSize changes only when the host accepts the new size.
    if (result == 0)
        bufferSize = size;
    return result;
}

// ---------------------------------------------------------------------------------------------

CEffectMIDIOutputNode::CEffectMIDIOutputNode(SEffectMIDIConnection* connection, const char* name)
    : CEffectMIDIAbstractNode(connection, name)
{
}

int32_t CEffectMIDIOutputNode::Connect(int32_t mask)
{
    // Output nodes need interface version 7 or higher.
    if (connection->interfaceVersion <= 6 || open)
    {
        return kRefused;
    }
    int32_t result = AllocateIndex();
    if (result != 0)
    {
        return result;
    }
    std::string ownName = name;
    result = Register(mask, ownName.c_str());
    if (result != 0)
    {
        return result;
    }
    channelMask = mask;
    open = true;
    // The result of SetName is not used: a failed rename still leaves the node open, and Connect
    // returns 0.
    SetName(ownName.c_str());
    return 0;
}

CEffectMIDIBufferedOutputNode::CEffectMIDIBufferedOutputNode(SEffectMIDIConnection* connection, const char* name,
                                                             int32_t capacity)
    : CEffectMIDIOutputNode(connection, name), capacity(capacity)
{
}

int32_t CEffectMIDIBufferedOutputNode::GetHeldEntry() const
{
    if (nodeIndex < 0 || nodeIndex >= SEffectMIDIConnection::kNodesPerKind)
    {
        return -1;
    }
    int32_t entry = SEffectMIDIConnection::kFirstOutputEntry + nodeIndex;
    return connection->nodes[entry] == this ? entry : -1;
}

int32_t CEffectMIDIBufferedOutputNode::AllocateIndex()
{
    // The first free entry in the output range is taken, and its position becomes nodeIndex.
    for (int32_t i = 0; i < SEffectMIDIConnection::kNodesPerKind; ++i)
    {
        if (!connection->nodes[SEffectMIDIConnection::kFirstOutputEntry + i])
        {
            connection->nodes[SEffectMIDIConnection::kFirstOutputEntry + i] = this;
            nodeIndex = i;
            return 0;
        }
    }
    return kRefused;
}

int32_t CEffectMIDIBufferedOutputNode::Close()
{
    // Unregistering needs version 7 or higher and a held entry; the entry is released and 0 is
    // returned in every case.
    IHostMIDIClient* client = Client(6);
    if (client && GetHeldEntry() >= 0)
    {
        client->UnregisterOutputNode(nodeIndex);
    }
    ReleaseEntry();
    return 0;
}

int32_t CEffectMIDIBufferedOutputNode::SetName(const char* newName)
{
    IHostMIDIClient* client = Client(6);
    if (!client || !open)
    {
        return kRefused;
    }
    name = newName ? newName : "";
    client->SetOutputNodeName(nodeIndex, NameWithInstanceID().c_str());
    return 0;
}

int32_t CEffectMIDIBufferedOutputNode::PushEvent(const SHostMIDIEvent& event)
{
    IHostMIDIClient* client = Client(0);
    if (!client || GetHeldEntry() < 0)
    {
        return kRefused;
    }
    // Output records are numbered from 1 as well.
    SHostMIDIOutputRecord* record = client->GetOutputRecord(nodeIndex + 1);
    if (!record || !record->fEvents)
    {
        return kRefused;
    }
    int32_t count = record->fEventCount;
    // The fill is checked against this node's capacity, not the host's. Example: a count of 3 with
    // capacity 4 writes slot 3 and returns 4, and the next push is refused.
    if (count < 0 || count >= capacity)
    {
        return kRefused;
    }
    // The event is copied byte for byte into the host's array.
    std::memcpy(&record->fEvents[count], &event, sizeof event);
    record->fEventCount = count + 1;
    return count + 1;
}

CEffectMIDIRTASBufferedOutputNode::CEffectMIDIRTASBufferedOutputNode(SEffectMIDIConnection* connection,
                                                                     const char* name, int32_t capacity)
    : CEffectMIDIBufferedOutputNode(connection, name, capacity)
{
}

int32_t CEffectMIDIRTASBufferedOutputNode::Register(int32_t mask, const char* nodeName)
{
    IHostMIDIClient* client = connection->hostClient;
    if (!client)
    {
        return kRefused;
    }
    // Only the low 16 bits of the mask reach the host.
    return client->RegisterOutputNode(nodeIndex, nodeName, static_cast<uint16_t>(mask & 0xFFFF), capacity);
}

namespace {

// Its mutex and table allocate nothing, so a node is kept however short memory is.
class CKeptMIDINodes
{
public:
    // Nodes still kept when the static table is destroyed are deleted then.
    ~CKeptMIDINodes() { FreeAll(); }

    // Returns false when every slot is taken, and the node is then not recorded.
    bool Keep(CEffectMIDIAbstractNode* node)
    {
        std::lock_guard<std::mutex> guard(lock);
        for (CEffectMIDIAbstractNode*& slot : nodes)
        {
            if (slot == nullptr)
            {
                slot = node;
                return true;
            }
        }
        return false;
    }
    int GetCount()
    {
        std::lock_guard<std::mutex> guard(lock);
        int count = 0;
        for (CEffectMIDIAbstractNode* slot : nodes)
        {
            count += slot != nullptr ? 1 : 0;
        }
        return count;
    }
    void FreeAll()
    {
        std::lock_guard<std::mutex> guard(lock);
        for (CEffectMIDIAbstractNode*& slot : nodes)
        {
            // Each delete runs a node's destructor under the lock. LeaveConnection inside it does
            // nothing, because kept nodes have already left their connection.
            delete slot;
            slot = nullptr;
        }
    }

private:
    std::mutex lock;
    CEffectMIDIAbstractNode* nodes[kMaxKeptMIDINodes] = {};
};

CKeptMIDINodes& KeptMIDINodes()
{
    // The table is created on first use, and initialization of a function-local static is
    // thread-safe from C++11 on.
    static CKeptMIDINodes kept;
    return kept;
}

}  // namespace

void KeepMIDINodeForHost(std::unique_ptr<CEffectMIDIAbstractNode> node)
{
    if (node == nullptr)
    {
        return;
    }
    // Leaving first removes the node from the connection table, so deleting it later does not
    // touch the connection.
    node->LeaveConnection();
    // One that finds no room is left to the host, as every node was before.
    KeptMIDINodes().Keep(node.get());
    // Ownership is given up whether or not Keep found a slot.
    node.release();
}

int GetKeptMIDINodeCount()
{
    return KeptMIDINodes().GetCount();
}

void FreeKeptMIDINodes()
{
    // Slots emptied here can be filled again by later Keep calls.
    KeptMIDINodes().FreeAll();
}
