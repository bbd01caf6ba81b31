/*
 * Turns typed key/value entries into the data area of a chunk and back again. Write lays out the
 * marker and then each entry, padded to multiples of 4 exactly as GetDataSize counts them, so the
 * size reported ahead of time matches what is written. Read checks the stated size against the
 * header and the bytes handed over, then lets Parse walk the entries into a temporary list that
 * replaces the content only on success. FindKey keeps a cursor across lookups, and Clear resets it
 * so the next search starts at the first entry.
 */
#include "HostPluginLibrary/Chunks/ChunkDataParser.h"

#include <climits>
#include <cstring>

#include "HostPluginLibrary/Utilities/DAEError.h"

namespace {

constexpr uint8_t kMarker[4] = {1, 1, 1, 1};
constexpr size_t kMarkerSize = sizeof(kMarker);
constexpr size_t kTagSize = 2;

// Rounds up to a multiple of 4; for example 9 becomes 12 and 8 stays 8.
size_t Ceil4(size_t n)
{
    return (n + 3) & ~static_cast<size_t>(3);
}

// A short also takes a 4-byte slot, so only doubles differ in size.
size_t ValueSize(int32_t kind)
{
    return kind == ChunkDataParser::kKindDouble ? 8 : 4;
}

// Any kind other than float, long or double is written with the short tag.
const char* Tag(int32_t kind)
{
    switch (kind)
    {
    case ChunkDataParser::kKindFloat: return "f_";
    case ChunkDataParser::kKindLong: return "l_";
    case ChunkDataParser::kKindDouble: return "d_";
    default: return "s_";
    }
}

// The kind a tag's first character stands for, 0 for none.
int32_t KindOfTag(uint8_t c)
{
    switch (c)
    {
    case 'f': return ChunkDataParser::kKindFloat;
    case 'l': return ChunkDataParser::kKindLong;
    case 'd': return ChunkDataParser::kKindDouble;
    case 's': return ChunkDataParser::kKindShort;
    default: return 0;
    }
}

// Most significant byte first: the bytes 00 00 01 02 give 258.
uint64_t ReadBigEndian(const uint8_t* p, size_t bytes)
{
    uint64_t v = 0;
    for (size_t i = 0; i < bytes; ++i)
        v = (v << 8) | p[i];
    return v;
}

// Fills from the last byte backwards, so the lowest byte of v lands at p[bytes - 1] and higher
// bytes that do not fit are dropped.
void WriteBigEndian(uint8_t* p, uint64_t v, size_t bytes)
{
    for (size_t i = bytes; i-- > 0;)
    {
        p[i] = static_cast<uint8_t>(v);
        v >>= 8;
    }
}

// Where the name of an entry with a known tag could start: the tag and a 0 byte ahead.
bool IsEntryStart(const uint8_t* data, size_t length, size_t offset)
{
    // Requires at least one byte after the tag, and a 0 byte somewhere in the rest of the data, so
    // that Parse can find the name's end.
    return offset + kTagSize < length && KindOfTag(data[offset]) != 0 && data[offset + 1] == '_' &&
           std::memchr(data + offset + kTagSize, 0, length - offset - kTagSize) != nullptr;
}

// For example the key "Instance ID" (11 characters) needs 2 + 11 + 1 = 14 bytes, padded to 16,
// plus a 4-byte value: 20 bytes.
size_t EntrySize(const std::string& key, int32_t kind)
{
    return Ceil4(kTagSize + key.size() + 1) + ValueSize(kind);
}

}  // namespace

void ChunkDataParser::Clear()
{
    entries.clear();
    // With the cursor at -1, the next FindKey starts its search at index 0.
    cursor = -1;
}

void ChunkDataParser::AddLong(const char* key, int32_t value)
{
    // A null key is stored as an empty key. The value is sign-extended, so -1 is held as all ones,
    // and Write keeps only the low 4 bytes.
    entries.push_back({key != nullptr ? key : "", static_cast<uint64_t>(static_cast<int64_t>(value)), kKindLong});
}

void ChunkDataParser::AddDouble(const char* key, double value)
{
    uint64_t bits;
    // The double's bits are copied unchanged so that GetDouble and Write give back the exact
    // value.
    std::memcpy(&bits, &value, sizeof(bits));
    entries.push_back({key != nullptr ? key : "", bits, kKindDouble});
}

int32_t ChunkDataParser::FindKey(const char* key)
{
    if (key == nullptr || entries.empty())
        return -1;
    const size_t length = std::strlen(key);
    const size_t count = entries.size();
    // The search begins just after the last hit. When the cursor is -1 or on the last entry it
    // begins at 0. With duplicate keys, each lookup therefore moves on to the next copy.
    const size_t start = cursor >= 0 && static_cast<size_t>(cursor) + 1 < count ? static_cast<size_t>(cursor) + 1 : 0;
    for (size_t n = 0; n < count; ++n)
    {
        const size_t i = (start + n) % count;
        const std::string& candidate = entries[i].key;
        // The length is compared first, so a key that is only a prefix of a stored key never
        // matches.
        if (candidate.size() == length && std::memcmp(candidate.data(), key, length) == 0)
        {
            cursor = static_cast<int32_t>(i);
            return cursor;
        }
    }
    return -1;
}

bool ChunkDataParser::GetLong(const char* key, int32_t* out)
{
    const int32_t i = FindKey(key);
    if (i < 0 || entries[static_cast<size_t>(i)].kind != kKindLong || out == nullptr)
        return false;
    *out = static_cast<int32_t>(static_cast<uint32_t>(entries[static_cast<size_t>(i)].cell));
    return true;
}

bool ChunkDataParser::GetDouble(const char* key, double* out)
{
    const int32_t i = FindKey(key);
    if (i < 0 || entries[static_cast<size_t>(i)].kind != kKindDouble || out == nullptr)
        return false;
    std::memcpy(out, &entries[static_cast<size_t>(i)].cell, sizeof(*out));
    return true;
}

int32_t ChunkDataParser::GetDataSize() const
{
    size_t size = kMarkerSize;
    for (const SEntry& entry : entries)
        size += EntrySize(entry.key, entry.kind);
    // When the data plus the 56-byte header would not fit in an int32, the answer is capped at
    // INT32_MAX, which Write then refuses.
    return size > static_cast<size_t>(INT32_MAX - kChunkHeaderSize) ? INT32_MAX : static_cast<int32_t>(size);
}

int32_t ChunkDataParser::Write(SFicPlugInChunk* chunk) const
{
    return Write(chunk, SIZE_MAX);
}

int32_t ChunkDataParser::Write(SFicPlugInChunk* chunk, size_t capacity) const
{
    if (chunk == nullptr)
        return kHostNullOutput;
    const int32_t dataSize = GetDataSize();
    // Nothing is written when the size is capped or the capacity is short.
    if (dataSize == INT32_MAX || capacity < static_cast<size_t>(dataSize) + kChunkHeaderSize)
        return kHostChunkNotSupported;

    chunk->fSize = dataSize + kChunkHeaderSize;
    uint8_t* data = GetChunkData(chunk);
    // Zeroing first supplies the padding after each name and the two unused bytes of a short's
    // slot.
    std::memset(data, 0, static_cast<size_t>(dataSize));
    std::memcpy(data, kMarker, kMarkerSize);
    size_t offset = kMarkerSize;
    for (const SEntry& entry : entries)
    {
        std::memcpy(data + offset, Tag(entry.kind), kTagSize);
        std::memcpy(data + offset + kTagSize, entry.key.data(), entry.key.size());
        // The offset is always a multiple of 4 here, so this advance equals the name part of
        // EntrySize.
        offset = Ceil4(offset + kTagSize + entry.key.size() + 1);
        switch (entry.kind)
        {
        case kKindDouble: WriteBigEndian(data + offset, entry.cell, 8); break;
        case kKindShort: WriteBigEndian(data + offset, entry.cell & 0xFFFF, 2); break;
        default: WriteBigEndian(data + offset, entry.cell & 0xFFFFFFFF, 4); break;
        }
        offset += ValueSize(entry.kind);
    }
    return 0;
}

bool ChunkDataParser::Parse(const uint8_t* data, size_t length, std::vector<SEntry>& out)
{
    // Data that do not begin with the marker come from no writer of this format: nothing to read.
    if (length < kMarkerSize || std::memcmp(data, kMarker, kMarkerSize) != 0)
        return true;

    size_t offset = kMarkerSize;
    while (offset < length)
    {
        const uint8_t* name = data + offset;
        // The name's 0 byte is looked for only within the stated length, so no read goes past the
        // data.
        const void* nul = std::memchr(name, 0, length - offset);
        if (nul == nullptr)
            return false;
        const size_t nameLength = static_cast<size_t>(static_cast<const uint8_t*>(nul) - name);
        if (nameLength < kTagSize)
            return false;
        // For example a name "l_ab" at offset 4 has length 4, so its value starts at Ceil4(4 + 4 +
        // 1) = 12 and the next entry at 16.
        const size_t valueOffset = Ceil4(offset + nameLength + 1);
        // Only the tag's first character decides the kind. The key is whatever follows the two tag
        // bytes.
        const int32_t kind = KindOfTag(name[0]);
        if (kind == 0)
        {
            // An unknown kind's value has no known length: the next entry is looked for at the
            // following multiples of 4.
            offset = valueOffset;
            while (offset < length && !IsEntryStart(data, length, offset))
                offset += 4;
            continue;
        }
        const size_t valueSize = ValueSize(kind);
        // Testing valueOffset > length first keeps the subtraction from wrapping round.
        if (valueOffset > length || length - valueOffset < valueSize)
            return false;

        SEntry entry;
        entry.key.assign(reinterpret_cast<const char*>(name) + kTagSize, nameLength - kTagSize);
        entry.kind = kind;
        switch (kind)
        {
        case kKindDouble: entry.cell = ReadBigEndian(data + valueOffset, 8); break;
        case kKindShort: entry.cell = ReadBigEndian(data + valueOffset, 2); break;
        case kKindLong:
            // A long is sign-extended exactly as AddLong stores it, so GetLong works on parsed
            // entries.
            entry.cell = static_cast<uint64_t>(
                static_cast<int64_t>(static_cast<int32_t>(static_cast<uint32_t>(ReadBigEndian(data + valueOffset, 4)))));
            break;
        default: entry.cell = ReadBigEndian(data + valueOffset, 4); break;
        }
        out.push_back(std::move(entry));
        offset = valueOffset + valueSize;
    }
    return true;
}

bool ChunkDataParser::Read(const SFicPlugInChunk* chunk)
{
    return Read(chunk, SIZE_MAX);
}

bool ChunkDataParser::Read(const SFicPlugInChunk* chunk, size_t bytesHandedOver)
{
    // Clearing first leaves the parser empty whenever the chunk is refused.
    Clear();
    if (chunk == nullptr || bytesHandedOver < static_cast<size_t>(kChunkHeaderSize))
        return false;
    const int32_t size = chunk->fSize;
    if (size < kChunkHeaderSize || static_cast<size_t>(size) > bytesHandedOver)
        return false;
    std::vector<SEntry> read;
    if (!Parse(GetChunkData(chunk), static_cast<size_t>(size - kChunkHeaderSize), read))
        return false;
    entries.swap(read);
    return true;
}
