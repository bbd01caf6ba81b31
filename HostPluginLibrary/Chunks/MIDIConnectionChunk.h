#pragma once

#include <cstddef>
#include <cstdint>

#include "HostPluginLibrary/Chunks/ChunkDataParser.h"

// The 'midi' chunk "MIDI Connection Data": the instance identifier of an open MIDI connection,
// so that a restored session finds its MIDI routing again.
class CMIDIConnectionChunk
{
public:
    static constexpr const char* kName = "MIDI Connection Data";
    static constexpr const char* kInstanceIDKey = "Instance ID";

    // Fills the parser (one entry while connected, none otherwise); answers the total size.
    int32_t BuildMIDIConnectionData(bool connected, int32_t instanceID);
    // Computed on every request, so that the size always fits what GetChunk writes even when
    // the connection opened or closed since the last request.
    int32_t GetChunkSize(bool connected, int32_t instanceID) { return BuildMIDIConnectionData(connected, instanceID); }
    // Builds and writes; -7157 when the chunk holds fewer than capacity bytes.
    int32_t GetChunk(bool connected, int32_t instanceID, SFicPlugInChunk* chunk, size_t capacity = SIZE_MAX);
    // Reads a chunk and takes its identifier from "Instance ID", else "Node ID", else
    // "OMS Node ID": 0 with *outID set; -7082 when none is there; -7157 for a damaged chunk.
    // *outID is untouched on failure.
    int32_t ReadInstanceID(const SFicPlugInChunk* chunk, int32_t* outID, size_t bytesHandedOver = SIZE_MAX);

    ChunkDataParser& GetParser() { return parser; }

private:
    ChunkDataParser parser;
};
