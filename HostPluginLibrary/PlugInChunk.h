#pragma once

#include <cstddef>
#include <cstdint>

// The host's chunk record: a 56-byte header followed by the data. The host keeps it with its
// saved session exactly as written, little-endian as on the x86 hosts that wrote the first ones.
struct SFicPlugInChunk
{
    int32_t size;             // total bytes, header included: 56 + data length
    uint32_t productID;       // written by the effect group
    uint32_t manufacturerID;  // written by the effect group; checked on set and compare
    uint32_t plugInID;        // written by the effect type; checked on set and compare
    uint32_t typeCode;        // written by the effect type
    uint32_t chunkKind;       // four-character id of the chunk's kind
    char name[32];            // empty: the effect type writes 0 at its first byte
};

static_assert(sizeof(SFicPlugInChunk) == 56, "the chunk header is 56 bytes");
static_assert(offsetof(SFicPlugInChunk, manufacturerID) == 8 && offsetof(SFicPlugInChunk, plugInID) == 12 &&
                  offsetof(SFicPlugInChunk, chunkKind) == 20 && offsetof(SFicPlugInChunk, name) == 24,
              "chunk header offsets");
#if !defined(__BYTE_ORDER__) || __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "chunk headers are read and written in place: a little-endian machine is needed"
#endif

constexpr int32_t kPlugInChunkHeaderSize = static_cast<int32_t>(sizeof(SFicPlugInChunk));

// The data area that follows the header.
inline uint8_t* GetPlugInChunkData(SFicPlugInChunk* chunk)
{
    return reinterpret_cast<uint8_t*>(chunk) + sizeof(SFicPlugInChunk);
}
inline const uint8_t* GetPlugInChunkData(const SFicPlugInChunk* chunk)
{
    return reinterpret_cast<const uint8_t*>(chunk) + sizeof(SFicPlugInChunk);
}
