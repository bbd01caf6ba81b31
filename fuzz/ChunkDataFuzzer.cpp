// The library's own chunks ('elck' controls state, 'midi' connection): the input is a whole
// chunk, header included, handed over with its true length whatever its header claims.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "HostPluginLibrary/Chunks/ChunkDataParser.h"
#include "HostPluginLibrary/Chunks/ControlsStateChunk.h"
#include "HostPluginLibrary/Chunks/MIDIConnectionChunk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return -1;
    // Aligned as the host hands chunks over; at least a header, so the cast is sound.
    std::vector<int32_t> cells((size + 3) / 4 + kChunkHeaderSize / 4);
    std::memcpy(cells.data(), data, size);
    const SFicPlugInChunk* chunk = reinterpret_cast<const SFicPlugInChunk*>(cells.data());

    ChunkDataParser parser;
    if (parser.Read(chunk, size))
    {
        // What was read writes back to the same entries.
        std::vector<int32_t> out((static_cast<size_t>(parser.GetDataSize()) + kChunkHeaderSize + 3) / 4);
        SFicPlugInChunk* written = reinterpret_cast<SFicPlugInChunk*>(out.data());
        if (parser.Write(written, out.size() * 4) != 0)
            abort();
        ChunkDataParser back;
        if (!back.Read(written, out.size() * 4) || back.GetCount() != parser.GetCount())
            abort();
        for (int32_t i = 0; i < parser.GetCount(); ++i)
        {
            if (back.GetKey(i) != parser.GetKey(i) || back.GetKind(i) != parser.GetKind(i))
                abort();
            int32_t value = 0;
            double number = 0.0;
            parser.GetLong(parser.GetKey(i).c_str(), &value);
            parser.GetDouble(parser.GetKey(i).c_str(), &number);
        }
    }

    CControlsStateChunk controls;
    controls.ReadControlsState(chunk, size);
    CMIDIConnectionChunk midi;
    int32_t id = 0;
    midi.ReadInstanceID(chunk, &id, size);
    return 0;
}
