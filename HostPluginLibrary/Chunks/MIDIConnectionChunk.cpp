/*
 * Writes and reads the MIDI connection chunk through its own parser, rebuilding it on every size
 * or write request so both always agree.
 */
#include "HostPluginLibrary/Chunks/MIDIConnectionChunk.h"

#include "HostPluginLibrary/Utilities/DAEError.h"

int32_t CMIDIConnectionChunk::BuildMIDIConnectionData(bool connected, int32_t instanceID)
{
    parser.Clear();
    if (connected)
        parser.AddLong(kInstanceIDKey, instanceID);
    // A closed connection gives only the marker, 4 + 56 = 60 bytes; an open one adds a 20-byte
    // entry, 80 in all.
    return parser.GetDataSize() + kChunkHeaderSize;
}

int32_t CMIDIConnectionChunk::GetChunk(bool connected, int32_t instanceID, SFicPlugInChunk* chunk, size_t capacity)
{
    BuildMIDIConnectionData(connected, instanceID);
    return parser.Write(chunk, capacity);
}

int32_t CMIDIConnectionChunk::ReadInstanceID(const SFicPlugInChunk* chunk, int32_t* outID, size_t bytesHandedOver)
{
    if (!parser.Read(chunk, bytesHandedOver))
        return kHostChunkNotSupported;
    // Older hosts saved the identifier under the names of their node services.
    for (const char* key : {kInstanceIDKey, "Node ID", "OMS Node ID"})
    {
        if (parser.GetLong(key, outID))
            return 0;
    }
    return kHostNoMIDIConnectionData;
}
