#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Host/HostABI.h"

// The data area that follows a chunk's 56-byte header.
inline uint8_t* GetChunkData(SFicPlugInChunk* chunk)
{
    return reinterpret_cast<uint8_t*>(chunk) + kChunkHeaderSize;
}
inline const uint8_t* GetChunkData(const SFicPlugInChunk* chunk)
{
    return reinterpret_cast<const uint8_t*>(chunk) + kChunkHeaderSize;
}

// The typed key/value data of the library's own chunks. The data area starts with the marker
// 01 01 01 01, then one entry after another, each at a multiple of 4: a name made of a kind tag
// ("l_", "d_", "f_" or "s_") and the key, its 0 byte, zeros up to the next multiple of 4, and the
// value big-endian (a long, float or short in 4 bytes, a short's two bytes first; a double in 8).
// There is no count and no terminator.
class ChunkDataParser
{
public:
    enum EKind : int32_t
    {
        kKindFloat = 1,
        kKindLong = 2,
        kKindDouble = 3,
        kKindShort = 4
    };

    ChunkDataParser() = default;
    virtual ~ChunkDataParser() = default;

    void Clear();
    // Keys are not checked for duplicates; a lookup finds the next one after the last found.
    void AddLong(const char* key, int32_t value);
    void AddDouble(const char* key, double value);

    // The index of the entry with the key, or -1. The search starts after the last entry found
    // and wraps round, so reading keys in their stored order costs one comparison each.
    int32_t FindKey(const char* key);
    // True and *out set when the key is found with that kind; otherwise *out is untouched.
    bool GetLong(const char* key, int32_t* out);
    bool GetDouble(const char* key, double* out);

    int32_t GetCount() const { return static_cast<int32_t>(entries.size()); }
    const std::string& GetKey(int32_t index) const { return entries[static_cast<size_t>(index)].key; }
    int32_t GetKind(int32_t index) const { return entries[static_cast<size_t>(index)].kind; }

    // The data length Write produces: the marker and every entry.
    int32_t GetDataSize() const;
    // Writes the total size (data length + 56) and the data; answers 0. The chunk must hold
    // GetDataSize() + 56 bytes.
    int32_t Write(SFicPlugInChunk* chunk) const;
    // As Write, but a chunk of fewer than GetDataSize() + 56 bytes is left untouched and the
    // answer is -7157.
    int32_t Write(SFicPlugInChunk* chunk, size_t capacity) const;

    // Replaces the content with the chunk's entries, reading nothing beyond the size the chunk
    // states. A chunk whose data do not start with the marker reads as empty. A damaged chunk (a
    // size below the header, a name without its 0 byte or its tag, a value cut short) is refused:
    // the answer is false and the parser is left empty. Entries of an unknown kind are skipped.
    bool Read(const SFicPlugInChunk* chunk);
    // As Read, and a chunk that states more than the bytes handed over is refused too.
    bool Read(const SFicPlugInChunk* chunk, size_t bytesHandedOver);

private:
    struct SEntry
    {
        std::string key;
        uint64_t cell;  // a long sign-extended, a double's bits, a float's or short's bits below
        int32_t kind;
    };

    // Parses data[0, length) into out; false when the data are damaged.
    static bool Parse(const uint8_t* data, size_t length, std::vector<SEntry>& out);

    int32_t cursor = -1;
    std::vector<SEntry> entries;
};
