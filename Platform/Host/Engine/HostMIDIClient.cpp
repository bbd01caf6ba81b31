/*
 * Keeps a plug-in's direct-MIDI nodes in fixed arrays: the input and output node of node index i
 * sit at entry i + 1, one further input entry holds the connection-wide node, and entry 0 of each
 * array is never used. Each plug-in-facing operation first reports itself to the engine through
 * Answer and stops on a non-zero answer, so a test can make any operation fail before the node
 * checks run. Tests feed input by queuing events, which FetchInputEvents copies into each node's
 * event target and then discards. Output goes the other way, through the record's event pointer
 * and TakeOutputEvents.
 */
#include "Platform/Host/Engine/HostMIDIClient.h"

#include <algorithm>
#include <cstring>

#include "Platform/Host/Engine/HostEngine.h"

namespace Platform {
namespace {

const int16_t kUnknownNode = -1;

bool IsNodeIndex(int32_t index)
{
    // Node indices 0 to 15 are valid; callers add one to reach the array entry.
    return index >= 0 && index < 16;
}

// Channel messages (0x80 to 0xEF) of a channel outside the mask; everything else passes.
bool IsFilteredOut(const SHostMIDIEvent& event, int32_t channelMask)
{
    // Byte 8 of the event is taken as the status byte.
    const uint8_t status = event.bytes[8];
    // The low four bits select the mask bit. For example, status 0x93 tests bit 3 (value 8), so
    // with a mask of 0x0001 the event is filtered out. Status 0xF8 and any status below 0x80
    // always pass.
    return status >= 0x80 && status < 0xF0 && (channelMask & (1 << (status & 0x0F))) == 0;
}

}  // namespace

CHostMIDIClient::CHostMIDIClient(int32_t version, const SFicPlugInSpec& plugInRecord) : version(version), plugInRecord(plugInRecord)
{
}

SHostMIDIInputNode* CHostMIDIClient::RegisteredInputNode(int32_t index)
{
    // Only the sixteen indexed nodes are reachable here, so the connection-wide node can never be
    // renamed, resized, masked, enabled or unregistered through the index-based calls.
    return IsNodeIndex(index) && inputs[index + 1].registered ? &inputs[index + 1] : nullptr;
}

int16_t CHostMIDIClient::Answer(const char* operation, std::vector<HostWord> arguments)
{
    // The engine's answer is truncated to int16_t, so a test result outside that range comes back
    // changed.
    return static_cast<int16_t>(CHostEngine::Get().Call((std::string("MIDI::") + operation).c_str(), arguments));
}

int16_t CHostMIDIClient::RegisterInputNode(int32_t index, const char* name, int32_t channelMask, int32_t bufferSize,
                                           void* eventTarget)
{
    int16_t result = Answer("RegisterInputNode", HostWords(index, channelMask, bufferSize, eventTarget));
    if (result != 0)
    {
        return result;
    }
    // A second registration of the same index is refused and leaves the existing node untouched.
    if (!IsNodeIndex(index) || inputs[index + 1].registered)
    {
        return kUnknownNode;
    }
    SHostMIDIInputNode& node = inputs[index + 1];
    // Resetting the node also drops any events queued before registration and sets enabled back to
    // true.
    node = SHostMIDIInputNode();
    node.registered = true;
    node.name = name ? name : "";
    node.channelMask = channelMask;
    node.bufferSize = bufferSize;
    node.eventTarget = eventTarget;
    node.record.fChannelMask = channelMask;
    node.record.fBufferSize = bufferSize;
    return 0;
}

int16_t CHostMIDIClient::RegisterConnectionInputNode(int32_t channelMask, int32_t bufferSize, void* eventTarget)
{
    int16_t result = Answer("RegisterConnectionInputNode", HostWords(channelMask, bufferSize, eventTarget));
    if (result != 0)
    {
        return result;
    }
    // There is no duplicate check here: registering again overwrites the node and drops its queued
    // events.
    SHostMIDIInputNode& node = inputs[kHostMIDIConnectionInputEntry];
    node = SHostMIDIInputNode();
    node.registered = true;
    node.channelMask = channelMask;
    node.bufferSize = bufferSize;
    node.eventTarget = eventTarget;
    node.record.fChannelMask = channelMask;
    node.record.fBufferSize = bufferSize;
    return 0;
}

int16_t CHostMIDIClient::UnregisterInputNode(int32_t index)
{
    int16_t result = Answer("UnregisterInputNode", HostWords(index));
    if (result != 0)
    {
        return result;
    }
    SHostMIDIInputNode* node = RegisteredInputNode(index);
    if (node == nullptr)
    {
        return kUnknownNode;
    }
    *node = SHostMIDIInputNode();
    return 0;
}

// Called on the audio thread with every block: answered without going through the engine's call
// record, as a host answers it, since recording would allocate and grow the record with each block.
int16_t CHostMIDIClient::FetchInputEvents(int32_t, int32_t)
{
    for (int32_t entry = 0; entry < kInputEntries; ++entry)
    {
        SHostMIDIInputNode& node = inputs[entry];
        if (!node.registered)
        {
            continue;
        }
        const bool filtered = entry != kHostMIDIConnectionInputEntry;
        const size_t capacity = static_cast<size_t>(std::max(node.bufferSize, 0));
        size_t count = 0;
        for (const SHostMIDIEvent& event : node.pending)
        {
            // A null target delivers nothing, but the pending events are still cleared below.
            // Events past the capacity are lost, not kept for the next block.
            if (count == capacity || !node.eventTarget)
            {
                break;
            }
            // Filtered events do not use up capacity. With bufferSize 2 and three pending events
            // whose first is filtered out, the second and third are delivered and the count is 2.
            if (filtered && IsFilteredOut(event, node.channelMask))
            {
                continue;
            }
            // The target is treated as an array of at least bufferSize events.
            std::memcpy(static_cast<SHostMIDIEvent*>(node.eventTarget) + count, &event, sizeof event);
            ++count;
        }
        // The count is rewritten for every registered node, and is 0 when nothing was delivered.
        node.record.fEventCount = static_cast<int32_t>(count);
        node.pending.clear();
    }
    return 0;
}

int16_t CHostMIDIClient::SetInputNodeName(int32_t index, const char* name)
{
    // The name is not passed to the engine's call record, only the index.
    int16_t result = Answer("SetInputNodeName", HostWords(index));
    if (result != 0)
    {
        return result;
    }
    SHostMIDIInputNode* node = RegisteredInputNode(index);
    if (node == nullptr)
    {
        return kUnknownNode;
    }
    node->name = name ? name : "";
    return 0;
}

int16_t CHostMIDIClient::SetInputNodeBufferSize(int32_t index, int32_t value)
{
    int16_t result = Answer("SetInputNodeBufferSize", HostWords(index, value));
    if (result != 0)
    {
        return result;
    }
    SHostMIDIInputNode* node = RegisteredInputNode(index);
    if (node == nullptr)
    {
        return kUnknownNode;
    }
    node->bufferSize = value;
    node->record.fBufferSize = value;
    return 0;
}

int16_t CHostMIDIClient::SetInputNodeChannelMask(int32_t index, int32_t channelMask)
{
    int16_t result = Answer("SetInputNodeChannelMask", HostWords(index, channelMask));
    if (result != 0)
    {
        return result;
    }
    SHostMIDIInputNode* node = RegisteredInputNode(index);
    if (node == nullptr)
    {
        return kUnknownNode;
    }
    node->channelMask = channelMask;
    node->record.fChannelMask = channelMask;
    return 0;
}

int16_t CHostMIDIClient::EnableInputNode(int32_t index, int32_t flag)
{
    int16_t result = Answer("EnableInputNode", HostWords(index, flag));
    if (result != 0)
    {
        return result;
    }
    SHostMIDIInputNode* node = RegisteredInputNode(index);
    if (node == nullptr)
    {
        return kUnknownNode;
    }
    node->enabled = flag != 0;
    return 0;
}

int16_t CHostMIDIClient::RegisterOutputNode(int32_t index, const char* name, uint16_t channelMask, int32_t capacity)
{
    int16_t result = Answer("RegisterOutputNode", HostWords(index, channelMask, capacity));
    if (result != 0)
    {
        return result;
    }
    // A negative capacity is refused after the engine answered, so the call is still recorded.
    if (!IsNodeIndex(index) || outputs[index + 1].registered || capacity < 0)
    {
        return kUnknownNode;
    }
    SHostMIDIOutputNode& node = outputs[index + 1];
    node = SHostMIDIOutputNode();
    node.registered = true;
    node.name = name ? name : "";
    node.channelMask = channelMask;
    node.capacity = capacity;
    // Zeroed storage of exactly the capacity. The record's event pointer stays valid until this
    // entry is reassigned by unregistering, and a registered entry cannot be registered again.
    node.events.assign(static_cast<size_t>(capacity), SHostMIDIEvent());
    node.record.fEvents = node.events.data();
    return 0;
}

int16_t CHostMIDIClient::UnregisterOutputNode(int32_t index)
{
    int16_t result = Answer("UnregisterOutputNode", HostWords(index));
    if (result != 0)
    {
        return result;
    }
    if (!IsNodeIndex(index) || !outputs[index + 1].registered)
    {
        return kUnknownNode;
    }
    outputs[index + 1] = SHostMIDIOutputNode();
    return 0;
}

int16_t CHostMIDIClient::SetOutputNodeName(int32_t index, const char* name)
{
    int16_t result = Answer("SetOutputNodeName", HostWords(index));
    if (result != 0)
    {
        return result;
    }
    if (!IsNodeIndex(index) || !outputs[index + 1].registered)
    {
        return kUnknownNode;
    }
    outputs[index + 1].name = name ? name : "";
    return 0;
}

SHostMIDIInputRecord* CHostMIDIClient::GetInputRecord(int32_t entry)
{
    // Entries run 1 to 17 here, so the connection-wide node's record is also reachable.
    return entry >= 1 && entry < kInputEntries && inputs[entry].registered ? &inputs[entry].record : nullptr;
}

SHostMIDIOutputRecord* CHostMIDIClient::GetOutputRecord(int32_t entry)
{
    return entry >= 1 && entry < kOutputEntries && outputs[entry].registered ? &outputs[entry].record : nullptr;
}

const SHostMIDIInputNode* CHostMIDIClient::GetInputNode(int32_t entry) const
{
    // Unregistered nodes are returned too; callers check registered themselves.
    return entry >= 1 && entry < kInputEntries ? &inputs[entry] : nullptr;
}

const SHostMIDIOutputNode* CHostMIDIClient::GetOutputNode(int32_t entry) const
{
    return entry >= 1 && entry < kOutputEntries ? &outputs[entry] : nullptr;
}

void CHostMIDIClient::QueueInputEvents(int32_t entry, const std::vector<SHostMIDIEvent>& events)
{
    // Events may be queued on an unregistered entry, but registering it later resets the node and
    // drops them.
    if (entry >= 1 && entry < kInputEntries)
    {
        inputs[entry].pending.insert(inputs[entry].pending.end(), events.begin(), events.end());
    }
}

void CHostMIDIClient::SetHostChannelMask(int32_t entry, int32_t channelMask)
{
    if (entry >= 1 && entry < kInputEntries && inputs[entry].registered)
    {
        // Only the record changes. Filtering in FetchInputEvents keeps using the node's own mask
        // until the plug-in calls SetInputNodeChannelMask.
        inputs[entry].record.fChannelMask = channelMask;
    }
}

void CHostMIDIClient::SetHostBufferSize(int32_t entry, int32_t bufferSize)
{
    if (entry >= 1 && entry < kInputEntries && inputs[entry].registered)
    {
        inputs[entry].record.fBufferSize = bufferSize;
    }
}

std::vector<SHostMIDIEvent> CHostMIDIClient::TakeOutputEvents(int32_t entry)
{
    std::vector<SHostMIDIEvent> taken;
    if (entry >= 1 && entry < kOutputEntries && outputs[entry].registered)
    {
        SHostMIDIOutputNode& node = outputs[entry];
        // The record's count is clamped to 0 through the buffer's size, so a negative or oversized
        // count cannot read past the buffer.
        size_t count = std::min(static_cast<size_t>(std::max(node.record.fEventCount, 0)), node.events.size());
        taken.assign(node.events.begin(), node.events.begin() + count);
        node.record.fEventCount = 0;
    }
    return taken;
}

}  // namespace Platform
