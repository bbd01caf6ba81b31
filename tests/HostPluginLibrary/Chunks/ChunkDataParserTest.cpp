/*
 * Tests ChunkDataParser's data format. The data start with a 4-byte marker of 1s, followed by
 * entries. Each entry holds a tag letter, an underscore, the key and a 0 byte, padded to a
 * multiple of 4, then a big-endian value. Test chunks put a header before the data, and only its
 * first long, the stated size, is filled in. ReadData copies each chunk into an allocation of
 * exactly the handed-over size, so the sanitizers catch any overread, and Written returns the data
 * that Write puts after the header of a record sized from GetDataSize. Most tests check that bytes
 * read in write back unchanged.
 */
#include "HostPluginLibrary/Chunks/ChunkDataParser.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// A chunk as the host hands it over: exactly the bytes of the record, on the heap, so that the
// address sanitizer sees any read past them.
struct SChunkBuffer
{
    // (size + 7) / 8 words hold at least size bytes, zeroed and aligned for the record's long
    // fields; 60 bytes take 8 words. size keeps the byte count asked for, which Written compares
    // with the fSize that Write stores.
    explicit SChunkBuffer(size_t size) : storage((size + 7) / 8, 0), size(size) {}
    SFicPlugInChunk* Chunk() { return reinterpret_cast<SFicPlugInChunk*>(storage.data()); }
    uint8_t* Data() { return GetChunkData(Chunk()); }

    std::vector<uint64_t> storage;
    size_t size;
};

// Builds a chunk from data bytes with a stated size of its own; the record holds exactly
// the header and the data.
std::vector<uint8_t> MakeChunkBytes(const Bytes& data, int32_t statedSize)
{
    // Only the stated size is filled in, copied in host byte order as the record's own fSize is;
    // every other header field stays 0.
    std::vector<uint8_t> bytes(static_cast<size_t>(kChunkHeaderSize) + data.size(), 0);
    std::memcpy(bytes.data(), &statedSize, 4);
    std::copy(data.begin(), data.end(), bytes.begin() + static_cast<size_t>(kChunkHeaderSize));
    return bytes;
}

// Reads data bytes handed over in an allocation of exactly their size.
bool ReadData(ChunkDataParser& parser, const Bytes& data, int32_t statedSize, size_t handedOver)
{
    const std::vector<uint8_t> bytes = MakeChunkBytes(data, statedSize);
    // The allocation is exactly handedOver bytes rather than the record's size, so a read past
    // what the host hands over lands outside it; when handedOver is smaller, min cuts the copy, as
    // in the "fewer bytes than the header" case.
    std::unique_ptr<uint8_t[]> exact(new uint8_t[handedOver]);
    std::memcpy(exact.get(), bytes.data(), std::min(handedOver, bytes.size()));
    return parser.Read(reinterpret_cast<const SFicPlugInChunk*>(exact.get()), handedOver);
}

bool ReadData(ChunkDataParser& parser, const Bytes& data)
{
    // The well-formed case: the stated size and the bytes handed over both equal the header plus
    // the data.
    return ReadData(parser, data, static_cast<int32_t>(static_cast<size_t>(kChunkHeaderSize) + data.size()),
                    static_cast<size_t>(kChunkHeaderSize) + data.size());
}

Bytes Written(const ChunkDataParser& parser)
{
    // The record is exactly the header plus GetDataSize, so Write must fit in it, and the fSize it
    // sets must equal that record size.
    SChunkBuffer buffer(static_cast<size_t>(kChunkHeaderSize) + static_cast<size_t>(parser.GetDataSize()));
    EXPECT_EQ(0, parser.Write(buffer.Chunk()));
    EXPECT_EQ(static_cast<int32_t>(buffer.size), buffer.Chunk()->fSize);
    return Bytes(buffer.Data(), buffer.Data() + parser.GetDataSize());
}

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

Bytes Text(const char* s)
{
    return Bytes(s, s + std::strlen(s));
}

const Bytes kMarker = {1, 1, 1, 1};

TEST(ChunkDataParser, WritesTheFormatByteForByte)
{
    ChunkDataParser parser;
    // An empty parser still writes the 4-byte marker.
    EXPECT_EQ(4, parser.GetDataSize());
    EXPECT_EQ(kMarker, Written(parser));

    parser.AddLong("Instance ID", 2);
    // 'l_Instance ID' is 13 characters; its 0 byte and two pad bytes make 16, and the long adds 4,
    // so with the marker the data are 24 bytes.
    EXPECT_EQ(24, parser.GetDataSize());
    EXPECT_EQ(Concat({kMarker, Text("l_Instance ID"), {0, 0, 0}, {0, 0, 0, 2}}), Written(parser));
    SChunkBuffer buffer(80);
    ASSERT_EQ(0, parser.Write(buffer.Chunk()));
    // The one-argument Write sets fSize to the header plus the 24 data bytes, 80 here.
    EXPECT_EQ(80, buffer.Chunk()->fSize);

    parser.Clear();
    parser.AddLong("a", -2);            // one character: a name area of 4 bytes
    parser.AddLong("ab", INT32_MIN);    // two characters: 8 bytes
    parser.AddDouble("pi", 3.141592653589793);
    parser.AddLong("abcde", INT32_MAX);  // the 0 byte ends the area exactly
    // Longs are big-endian two's complement, so -2 is FF FF FF FE and INT32_MIN is 80 00 00 00;
    // 'l_ab' fills 4 bytes, so its 0 byte starts a whole new padded word.
    EXPECT_EQ(Concat({kMarker, Text("l_a"), {0}, {0xFF, 0xFF, 0xFF, 0xFE}, Text("l_ab"), {0, 0, 0, 0}, {0x80, 0, 0, 0},
                      Text("d_pi"), {0, 0, 0, 0}, {0x40, 0x09, 0x21, 0xFB, 0x54, 0x44, 0x2D, 0x18}, Text("l_abcde"),
                      {0}, {0x7F, 0xFF, 0xFF, 0xFF}}),
              Written(parser));
    // Marker 4, then 'l_a' 4+4, 'l_ab' 8+4, 'd_pi' 8+8 and 'l_abcde' 8+4.
    EXPECT_EQ(4 + 8 + 12 + 16 + 12, parser.GetDataSize());
}

// The header as the host stores it: six little-endian longs, then the 32-byte name.
TEST(ChunkDataParser, ChunkHeaderBytes)
{
    // 60 bytes are the header plus the marker alone, so the marker sits at offset 56.
    SChunkBuffer buffer(60);
    SFicPlugInChunk* chunk = buffer.Chunk();
    // Each header long is stored little-endian, so 0x01020304 reads 04 03 02 01 and the
    // FourCharCode "dvrn" appears as "nrvd".
    chunk->fProductID = 0x01020304;
    chunk->fManufacturerID = FourCharCode("dvrn");
    chunk->fPlugInID = 0x11121314;
    chunk->fTypeID = 0x21222324;
    chunk->fChunkID = FourCharCode("elck");
    chunk->fName[0] = 'n';
    ChunkDataParser parser;
    // The two-argument Write sets fSize to 60 and leaves the IDs and the name set above in place.
    ASSERT_EQ(0, parser.Write(chunk, 60));
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(chunk);
    EXPECT_EQ(Concat({{60, 0, 0, 0}, {4, 3, 2, 1}, Text("nrvd"), {0x14, 0x13, 0x12, 0x11}, {0x24, 0x23, 0x22, 0x21},
                      Text("kcle"), {'n'}}),
              Bytes(bytes, bytes + 25));
    EXPECT_EQ(kMarker, Bytes(bytes + 56, bytes + 60));
}

TEST(ChunkDataParser, ReadsBackWhatItWrote)
{
    ChunkDataParser writer;
    writer.AddLong("Instance ID", 2);
    writer.AddDouble("gain", -0.1);
    // An empty key writes 'l_', its 0 byte and one pad byte, and still reads back.
    writer.AddLong("", 5);
    writer.AddLong("neg", INT32_MIN);
    const Bytes data = Written(writer);

    ChunkDataParser reader;
    // The stale entry shows that Read replaces rather than appends: only the four entries read
    // remain.
    reader.AddLong("stale", 1);
    ASSERT_TRUE(ReadData(reader, data));
    ASSERT_EQ(4, reader.GetCount());
    EXPECT_EQ("Instance ID", reader.GetKey(0));
    EXPECT_EQ(ChunkDataParser::kKindLong, reader.GetKind(0));
    int32_t l = 0;
    double d = 0;
    EXPECT_TRUE(reader.GetLong("Instance ID", &l));
    EXPECT_EQ(2, l);
    EXPECT_TRUE(reader.GetDouble("gain", &d));
    EXPECT_EQ(-0.1, d);
    EXPECT_TRUE(reader.GetLong("", &l));
    EXPECT_EQ(5, l);
    EXPECT_TRUE(reader.GetLong("neg", &l));
    EXPECT_EQ(INT32_MIN, l);
    EXPECT_FALSE(reader.GetLong("stale", &l));
    // Reading and then writing reproduces the data byte for byte.
    EXPECT_EQ(data, Written(reader));

    // The wrong kind or a missing key leaves the output alone.
    l = 77;
    d = 7.5;
    EXPECT_FALSE(reader.GetLong("gain", &l));
    EXPECT_FALSE(reader.GetDouble("Instance ID", &d));
    EXPECT_FALSE(reader.GetLong("Instance", &l));
    EXPECT_FALSE(reader.GetLong(nullptr, &l));
    EXPECT_EQ(77, l);
    EXPECT_EQ(7.5, d);
}

TEST(ChunkDataParser, ReadsFloatsAndShortsAndWritesThemBackUnchanged)
{
    // A float takes 4 bytes, and a short takes 2 followed by 2 pad bytes; both are kept so that
    // writing reproduces them, though GetLong does not return the short.
    const Bytes data = Concat({kMarker, Text("f_x"), {0}, {0x3F, 0xC0, 0, 0}, Text("s_y"), {0}, {0xBE, 0xEF, 0, 0}});
    ChunkDataParser parser;
    ASSERT_TRUE(ReadData(parser, data));
    ASSERT_EQ(2, parser.GetCount());
    EXPECT_EQ(ChunkDataParser::kKindFloat, parser.GetKind(0));
    EXPECT_EQ(ChunkDataParser::kKindShort, parser.GetKind(1));
    int32_t l = 0;
    EXPECT_FALSE(parser.GetLong("y", &l));
    EXPECT_EQ(data, Written(parser));
}

TEST(ChunkDataParser, LookupsStartAfterTheLastFoundAndWrapRound)
{
    ChunkDataParser parser;
    const char* keys[] = {"a", "b", "c", "d"};
    for (int32_t i = 0; i < 4; ++i)
        parser.AddLong(keys[i], i);
    for (int32_t round = 0; round < 2; ++round)
    {
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_EQ(i, parser.FindKey(keys[i]));
    }
    // Both finds of "b" give 1: the second search starts at 2, wraps past the end and reaches 1
    // again.
    EXPECT_EQ(1, parser.FindKey("b"));
    EXPECT_EQ(1, parser.FindKey("b"));
    EXPECT_EQ(0, parser.FindKey("a"));
    EXPECT_EQ(-1, parser.FindKey("e"));
    // Keys match whole, so "ab" does not find "a".
    EXPECT_EQ(-1, parser.FindKey("ab"));

    // Duplicate keys are found in turn.
    parser.AddLong("a", 9);
    // The last hit was "a" at 0, and the failed finds leave the search starting past 0, so the
    // duplicate at 4 comes first; the next find wraps round to 0, and the one after returns to 4.
    EXPECT_EQ(4, parser.FindKey("a"));
    EXPECT_EQ(0, parser.FindKey("a"));
    EXPECT_EQ(4, parser.FindKey("a"));
}

TEST(ChunkDataParser, DataWithoutTheMarkerReadAsEmpty)
{
    // Each of these lacks the full marker or holds nothing after it; Read still succeeds and drops
    // the stale entry, so these count as empty chunks, not damaged ones.
    for (const Bytes& data : {Bytes{}, Bytes{1}, Bytes{1, 1, 1}, Bytes{1, 1, 1, 0}, Bytes{2, 1, 1, 1, 'l', '_', 0, 0, 0, 0, 0, 1},
                              kMarker})
    {
        ChunkDataParser parser;
        parser.AddLong("stale", 1);
        EXPECT_TRUE(ReadData(parser, data)) << data.size();
        EXPECT_EQ(0, parser.GetCount());
    }
}

// Nothing is read beyond the stated size or the bytes handed over; a damaged chunk is refused
// whole and leaves the parser empty.
TEST(ChunkDataParser, DamagedChunksAreRefused)
{
    const Bytes good = Concat({kMarker, Text("l_a"), {0}, {0, 0, 0, 1}});
    struct Case
    {
        const char* what;
        Bytes data;
        int32_t statedSize;
        size_t handedOver;
    };
    const int32_t header = kChunkHeaderSize;
    const size_t full = static_cast<size_t>(kChunkHeaderSize) + good.size();
    // header + 6 ends the record after the marker and 'l_', inside the name, and full - 1 drops
    // the long's last byte; "size zero" keeps its 0 because its handedOver is set.
    const Case cases[] = {
        {"size below the header", good, header - 1, full},
        {"size zero", good, 0, full},
        {"negative size", good, INT32_MIN, full},
        {"size beyond the bytes handed over", good, static_cast<int32_t>(full) + 1, full},
        {"huge size", good, INT32_MAX, full},
        {"fewer bytes than the header", good, static_cast<int32_t>(full), static_cast<size_t>(kChunkHeaderSize) - 1},
        {"name without its 0 byte", Concat({kMarker, Text("l_abc")}), 0, 0},
        {"name without its 0 byte, cut by the size", good, header + 6, full},
        {"long cut short", Concat({kMarker, Text("l_a"), {0}, {0, 0, 1}}), 0, 0},
        {"long cut by the size", good, static_cast<int32_t>(full) - 1, full},
        {"value area missing", Concat({kMarker, Text("l_abc"), {0}}), 0, 0},
        {"double cut short", Concat({kMarker, Text("d_a"), {0}, {0, 0, 0, 0, 0, 0, 0}}), 0, 0},
        {"short without its padding", Concat({kMarker, Text("s_a"), {0}, {0, 1}}), 0, 0},
        {"name without a tag", Concat({kMarker, {'l', 0, 0, 0}, {0, 0, 0, 1}}), 0, 0},
        {"empty name", Concat({good, {0, 0, 0, 0}}), 0, 0},
        {"good entry then a cut one", Concat({good, Text("l_b"), {0}, {0, 0}}), 0, 0},
    };
    for (const Case& c : cases)
    {
        // A case with both sizes 0 wants the exact sizes, header plus data, so its damage lies in
        // the data alone.
        const int32_t stated = c.statedSize != 0 || c.handedOver != 0
                                   ? c.statedSize
                                   : static_cast<int32_t>(static_cast<size_t>(kChunkHeaderSize) + c.data.size());
        const size_t handedOver = c.handedOver != 0 ? c.handedOver : static_cast<size_t>(kChunkHeaderSize) + c.data.size();
        ChunkDataParser parser;
        parser.AddLong("stale", 1);
        // Every case must fail and also leave no entries, so even the good entry before a cut one
        // is dropped.
        EXPECT_FALSE(ReadData(parser, c.data, stated, handedOver)) << c.what;
        EXPECT_EQ(0, parser.GetCount()) << c.what;
    }

    ChunkDataParser parser;
    // The one-argument Read refuses a null record.
    EXPECT_FALSE(parser.Read(nullptr));
    EXPECT_TRUE(ReadData(parser, good));
    EXPECT_EQ(1, parser.GetCount());
}

TEST(ChunkDataParser, EntriesOfUnknownKindsAreSkipped)
{
    // Entries a and b are well formed; the cases place entries with unknown tags among them, with
    // values of 4 bytes, 8 bytes, 2 bytes plus padding, or no bytes at all.
    const Bytes a = Concat({Text("l_a"), {0}, {0, 0, 0, 1}});
    const Bytes b = Concat({Text("d_b"), {0}, {0x3F, 0xF0, 0, 0, 0, 0, 0, 0}});
    struct Case
    {
        const char* what;
        Bytes data;
        std::vector<std::string> keys;
    };
    const Case cases[] = {
        {"between two", Concat({kMarker, a, Text("x_unknown"), {0, 0, 0}, {0, 0, 0, 9}, b}), {"a", "b"}},
        {"eight-byte value", Concat({kMarker, a, Text("q_k"), {0}, {1, 2, 3, 4, 5, 6, 7, 8}, b}), {"a", "b"}},
        {"no value", Concat({kMarker, Text("z_k"), {0}, a}), {"a"}},
        {"at the end", Concat({kMarker, a, Text("x_k"), {0}, {0, 0, 0, 1}}), {"a"}},
        {"at the end without a value", Concat({kMarker, a, Text("x_k"), {0}}), {"a"}},
        {"one after another", Concat({kMarker, Text("x_k"), {0}, {0, 0, 0, 1}, Text("y_k"), {0}, {5, 5}, {0, 0}, b}),
         {"b"}},
    };
    for (const Case& c : cases)
    {
        ChunkDataParser parser;
        ASSERT_TRUE(ReadData(parser, c.data)) << c.what;
        std::vector<std::string> keys;
        for (int32_t i = 0; i < parser.GetCount(); ++i)
            keys.push_back(parser.GetKey(i));
        EXPECT_EQ(c.keys, keys) << c.what;
        // Where a is present its value is 1, and where it is absent l keeps its 1, so any other
        // result would mean bytes of an unknown entry were read as a's long.
        int32_t l = 1;
        parser.GetLong("a", &l);
        EXPECT_EQ(1, l) << c.what;
    }
}

TEST(ChunkDataParser, WriteRefusesARecordTooSmall)
{
    ChunkDataParser parser;
    parser.AddLong("Instance ID", 2);
    SChunkBuffer buffer(79);
    buffer.Chunk()->fSize = 1234;
    // 79 bytes are one short of the 80 that the header and 24 data bytes need; the error leaves
    // the record untouched, fSize included.
    EXPECT_EQ(-7157, parser.Write(buffer.Chunk(), 79));
    EXPECT_EQ(1234, buffer.Chunk()->fSize);
    EXPECT_EQ(-9013, parser.Write(nullptr, 80));
    SChunkBuffer enough(80);
    EXPECT_EQ(0, parser.Write(enough.Chunk(), 80));
}

// Every cut and every byte change of a chunk reads without a fault: the sanitizers watch the
// reads, and whatever is accepted writes back to data that read the same again.
TEST(ChunkDataParser, CutAndChangedChunksNeverReadOutside)
{
    ChunkDataParser writer;
    writer.AddLong("Instance ID", 2);
    writer.AddDouble("g", 0.25);
    writer.AddLong("bypa", 1);
    const Bytes data = Written(writer);

    // The data run: marker to 4, 'Instance ID' to 24, 'g' double to 36, 'bypa' long to 48. Cuts
    // below 4 lack the marker and read as empty, and cuts at an entry end are accepted; every
    // other cut splits an entry and is refused.
    for (size_t n = 0; n <= data.size(); ++n)
    {
        ChunkDataParser parser;
        const Bytes cut(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(n));
        const bool read = ReadData(parser, cut);
        const bool atEntryEnd = n == 4 || n == 24 || n == 36 || n == data.size();
        EXPECT_EQ(n < 4 || atEntryEnd, read) << n;
    }

    // The fixed seed makes the 3000 rounds the same on every run.
    std::mt19937 random(25);
    for (int round = 0; round < 3000; ++round)
    {
        Bytes changed = data;
        const int changes = 1 + static_cast<int>(random() % 4);
        for (int k = 0; k < changes; ++k)
            changed[random() % changed.size()] = static_cast<uint8_t>(random());
        // The kept length is 4 plus a draw in 0 to size - 4, so anything from 4 up to all 48
        // bytes.
        changed.resize(4 + random() % (changed.size() - 3));
        ChunkDataParser parser;
        if (ReadData(parser, changed))
        {
            // Accepted data need not equal the changed bytes, but writing them once must give data
            // that reads and writes back unchanged.
            const Bytes again = Written(parser);
            ChunkDataParser second;
            ASSERT_TRUE(ReadData(second, again));
            EXPECT_EQ(again, Written(second));
        }
    }
}

}  // namespace
