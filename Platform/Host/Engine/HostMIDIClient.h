#pragma once

// The stand-in engine's direct-MIDI client: the nodes a plug-in registered, their buffer records
// and events. Input events that a test queues reach a node's event target when the plug-in asks
// for the block's events, as far as the node's channels and buffer size let them; output events
// the plug-in queued are taken out by the test. Every
// operation is recorded in the engine as "MIDI::<operation>" and answers the engine's result for
// that name (0 unless a test set one), the node checks aside.

#include <string>
#include <vector>

#include "Platform/Host/HostABI.h"

namespace Platform {

struct SHostMIDIInputNode
{
    bool registered = false;
    std::string name;
    int32_t channelMask = 0;
    int32_t bufferSize = 0;
    void* eventTarget = nullptr;
    bool enabled = true;
    SHostMIDIInputRecord record = {0, 0, 0};
    std::vector<SHostMIDIEvent> pending;
};

struct SHostMIDIOutputNode
{
    bool registered = false;
    std::string name;
    uint16_t channelMask = 0;
    int32_t capacity = 0;
    std::vector<SHostMIDIEvent> events;
    SHostMIDIOutputRecord record = {0, nullptr};
};

class CHostMIDIClient : public IHostMIDIClient
{
public:
    static const int32_t kInputEntries = 18;   // 1 to 16 by node index, 17 the connection-wide node
    static const int32_t kOutputEntries = 17;  // 1 to 16

    CHostMIDIClient(int32_t version, const SFicPlugInSpec& plugInRecord);

    int16_t RegisterInputNode(int32_t index, const char* name, int32_t channelMask, int32_t bufferSize,
                              void* eventTarget) override;
    int16_t RegisterConnectionInputNode(int32_t channelMask, int32_t bufferSize, void* eventTarget) override;
    int16_t UnregisterInputNode(int32_t index) override;
    // Delivers the queued events of every registered input node into its event target, at most
    // as many as its buffer size, and sets its record's count. A node with its own index takes
    // the channel messages of its channels only; other messages reach it whatever its channels.
    int16_t FetchInputEvents(int32_t a, int32_t b) override;
    int16_t SetInputNodeName(int32_t index, const char* name) override;
    // The node's own value, and the record's: the host goes along with what the node took.
    int16_t SetInputNodeBufferSize(int32_t index, int32_t value) override;
    int16_t SetInputNodeChannelMask(int32_t index, int32_t channelMask) override;
    int16_t EnableInputNode(int32_t index, int32_t flag) override;
    int16_t RegisterOutputNode(int32_t index, const char* name, uint16_t channelMask, int32_t capacity) override;
    int16_t UnregisterOutputNode(int32_t index) override;
    int16_t SetOutputNodeName(int32_t index, const char* name) override;
    SHostMIDIInputRecord* GetInputRecord(int32_t entry) override;
    SHostMIDIOutputRecord* GetOutputRecord(int32_t entry) override;

    int32_t GetVersion() const { return version; }
    const SFicPlugInSpec& GetPlugInRecord() const { return plugInRecord; }
    // Entries as above; null outside them.
    const SHostMIDIInputNode* GetInputNode(int32_t entry) const;
    const SHostMIDIOutputNode* GetOutputNode(int32_t entry) const;
    void QueueInputEvents(int32_t entry, const std::vector<SHostMIDIEvent>& events);
    // What the user or the engine changes for a registered input node between blocks: its record
    // shows the new value, and the node's events follow it once the node took it on.
    void SetHostChannelMask(int32_t entry, int32_t channelMask);
    void SetHostBufferSize(int32_t entry, int32_t bufferSize);
    // The events queued since the last call; the record's count starts again from 0.
    std::vector<SHostMIDIEvent> TakeOutputEvents(int32_t entry);

private:
    int16_t Answer(const char* operation, std::vector<HostWord> arguments);
    // The registered input node of a node index, else null.
    SHostMIDIInputNode* RegisteredInputNode(int32_t index);

    int32_t version;
    SFicPlugInSpec plugInRecord;
    SHostMIDIInputNode inputs[kInputEntries];
    SHostMIDIOutputNode outputs[kOutputEntries];
};

}  // namespace Platform
