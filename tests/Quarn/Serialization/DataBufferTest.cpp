/*
 * Checks CDataBuffer, a cell holding one value of one kind (bool, int, float, double, string, data
 * block or serialisable object) together with its byte length. Writes replace both the kind and
 * the value, and reads succeed only for the kind stored, with no conversion. Serialize puts the
 * kind under "type" and the value under "value" in a stream, and DeSerialize reads them back. The
 * tests feed hand-made or damaged streams into DeSerialize and failing streams into Serialize.
 * CNestingGuard tracks nesting depth and must be back at zero after a failed load.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "Quarn/Serialization/DataBuffer.h"
#include "Quarn/Serialization/MemDataObject.h"
#include "Quarn/Serialization/SerializationUtils.h"
#include "Quarn/Serialization/StreamTestHelpers.h"

namespace {

using namespace Quarn::Serialization;
using QuarnTests::CRecord;

// Strings read from a cell are arrays made with new[], so the holder frees them with delete[].
struct CellDeleter
{
    void operator()(char* p) const { delete[] p; }
};
typedef std::unique_ptr<char, CellDeleter> Text;

TEST(DataBufferTest, EachKindReadsBackOnlyAsItself)
{
    CDataBuffer cell;
    EXPECT_EQ(CDataBuffer::TypeNone, cell.GetType());

    ASSERT_TRUE(cell.WriteInt(-12));
    EXPECT_EQ(CDataBuffer::TypeInt, cell.GetType());
    // Lengths are the byte sizes of the stored value: 4 for int, 1 for bool, 8 for double.
    EXPECT_EQ(4, cell.GetLength());
    int i = 0;
    EXPECT_TRUE(cell.ReadInt(i));
    EXPECT_EQ(-12, i);
    float f = 5.0f;
    bool b = true;
    double d = 1.0;
    char* s = nullptr;
    EXPECT_FALSE(cell.ReadFloat(f));  // no conversion between kinds
    // A failed read leaves the output as it was.
    EXPECT_EQ(5.0f, f);
    EXPECT_FALSE(cell.ReadBool(b));
    EXPECT_FALSE(cell.ReadDouble(d));
    EXPECT_FALSE(cell.ReadString(s));
    CRecord record;
    EXPECT_FALSE(cell.ReadObject(record));

    ASSERT_TRUE(cell.WriteBool(true));
    EXPECT_EQ(1, cell.GetLength());
    EXPECT_TRUE(cell.ReadBool(b));
    EXPECT_TRUE(b);
    EXPECT_FALSE(cell.ReadInt(i));

    ASSERT_TRUE(cell.WriteFloat(0.25f));
    EXPECT_TRUE(cell.ReadFloat(f));
    EXPECT_EQ(0.25f, f);

    ASSERT_TRUE(cell.WriteDouble(0.1));
    EXPECT_EQ(8, cell.GetLength());
    EXPECT_TRUE(cell.ReadDouble(d));
    EXPECT_EQ(0.1, d);
}

TEST(DataBufferTest, StringsKeepTheirTerminatorAndNullReadsBackAsNull)
{
    CDataBuffer cell;
    ASSERT_TRUE(cell.WriteString(""));
    // The terminator is stored, so the empty string takes one byte and "abc" takes four.
    EXPECT_EQ(1, cell.GetLength());
    char* text = nullptr;
    ASSERT_TRUE(cell.ReadString(text));
    Text empty(text);
    EXPECT_STREQ("", text);

    ASSERT_TRUE(cell.WriteString("abc"));
    EXPECT_EQ(4, cell.GetLength());
    ASSERT_TRUE(cell.ReadString(text));
    Text abc(text);
    EXPECT_STREQ("abc", text);

    ASSERT_TRUE(cell.WriteString(nullptr));
    EXPECT_EQ(0, cell.GetLength());
    // Points text at a live string so the read must overwrite it with null; abc still owns that
    // string.
    text = abc.get();
    ASSERT_TRUE(cell.ReadString(text));
    EXPECT_EQ(nullptr, text);
}

TEST(DataBufferTest, DataBlocksAreCopied)
{
    const unsigned char bytes[] = {0, 1, 2, 255};
    CDataBuffer cell;
    ASSERT_TRUE(cell.WriteData(bytes, 4));
    void* data = nullptr;
    int size = 0;
    ASSERT_TRUE(cell.ReadData(data, size));
    ASSERT_EQ(4, size);
    EXPECT_EQ(0, std::memcmp(bytes, data, 4));
    // ReadData hands back a copy, which the caller frees as a char array.
    delete[] static_cast<char*>(data);

    ASSERT_TRUE(cell.WriteData(bytes, 0));
    // 9 is a marker that the read must overwrite with zero.
    size = 9;
    ASSERT_TRUE(cell.ReadData(data, size));
    EXPECT_EQ(nullptr, data);
    EXPECT_EQ(0, size);

    // A block that cannot be copied is refused and the cell keeps its value.
    EXPECT_FALSE(cell.WriteData(nullptr, 3));
    EXPECT_FALSE(cell.WriteData(bytes, -1));
    // The kind stays TypeData from the empty block written above.
    EXPECT_EQ(CDataBuffer::TypeData, cell.GetType());
}

TEST(DataBufferTest, IsEqualComparesKindAndValue)
{
    CDataBuffer cell;
    cell.WriteInt(3);
    EXPECT_TRUE(cell.IsEqual(3));
    EXPECT_FALSE(cell.IsEqual(4));
    // An int cell never equals a float, even one of the same number.
    EXPECT_FALSE(cell.IsEqual(3.0f));

    const float nan = std::numeric_limits<float>::quiet_NaN();
    cell.WriteFloat(nan);
    EXPECT_TRUE(cell.IsEqual(nan));
    EXPECT_TRUE(cell.IsEqual(1.0f));  // NaN on either side compares equal
    cell.WriteFloat(1.0f);
    EXPECT_TRUE(cell.IsEqual(nan));
    EXPECT_FALSE(cell.IsEqual(2.0f));

    cell.WriteDouble(2.5);
    EXPECT_TRUE(cell.IsEqual(2.5));
    EXPECT_FALSE(cell.IsEqual(2.25));

    cell.WriteBool(false);
    EXPECT_TRUE(cell.IsEqual(false));
    EXPECT_FALSE(cell.IsEqual(true));

    cell.WriteString(nullptr);
    EXPECT_TRUE(cell.IsEqual(static_cast<const char*>(nullptr)));
    EXPECT_FALSE(cell.IsEqual(""));
    cell.WriteString("ab");
    EXPECT_TRUE(cell.IsEqual("ab"));
    EXPECT_FALSE(cell.IsEqual("abc"));
    EXPECT_FALSE(cell.IsEqual(static_cast<const char*>(nullptr)));

    const char bytes[] = {1, 2, 3};
    cell.WriteData(bytes, 3);
    EXPECT_TRUE(cell.IsEqual(bytes, 3));
    EXPECT_FALSE(cell.IsEqual(bytes, 2));
    // A three-byte block does not equal an empty null block; only an empty cell does, as the next
    // lines show.
    EXPECT_FALSE(cell.IsEqual(static_cast<const void*>(nullptr), 0));
    cell.WriteData(nullptr, 0);
    EXPECT_TRUE(cell.IsEqual(static_cast<const void*>(nullptr), 0));
}

TEST(DataBufferTest, ObjectValueKeepsWhatTheObjectWroteAndReportsItsFailure)
{
    CRecord record(4, 0.5f, "four");
    CDataBuffer cell;
    EXPECT_TRUE(cell.WriteObject(record));
    EXPECT_EQ(CDataBuffer::TypeObject, cell.GetType());
    EXPECT_NE(0, cell.GetLength());
    CRecord back;
    EXPECT_TRUE(cell.ReadObject(back));
    EXPECT_EQ(record, back);

    // The record still writes its fields but reports failure, so WriteObject returns false while
    // the cell keeps the written fields, such as number.
    record.failSerialize = true;
    EXPECT_FALSE(cell.WriteObject(record));
    ASSERT_NE(nullptr, cell.GetObject());
    EXPECT_TRUE(cell.GetObject()->HasValue("number"));
}

// Writes a cell into a memory stream and reads it back into a fresh one.
void RoundTrip(const CDataBuffer& source, CDataBuffer& target)
{
    CMemDataObject stream;
    ASSERT_TRUE(source.Serialize(stream));
    // 99 is no kind the test uses, so the check shows that Serialize wrote the cell's own kind
    // under "type".
    int type = 99;
    ASSERT_TRUE(stream.ReadInt("type", type));
    EXPECT_EQ(source.GetType(), type);
    ASSERT_TRUE(target.DeSerialize(stream));
}

TEST(DataBufferTest, EveryKindRoundTripsThroughTheMemoryObject)
{
    const unsigned char bytes[] = {9, 8, 7};
    CRecord record(1, 2.0f, "x");
    // One cell per kind plus an empty one; the loop checks only kind and length, and the lines
    // after it check values.
    CDataBuffer cells[9];
    cells[0].WriteBool(true);
    cells[1].WriteInt(-7);
    cells[2].WriteFloat(1.5f);
    cells[3].WriteDouble(-2.75);
    cells[4].WriteString("text");
    cells[5].WriteString(nullptr);
    cells[6].WriteData(bytes, 3);
    cells[7].WriteObject(record);
    // cells[8] holds no value at all.

    for (auto& cell : cells)
    {
        CDataBuffer back;
        RoundTrip(cell, back);
        EXPECT_EQ(cell.GetType(), back.GetType());
        EXPECT_EQ(cell.GetLength(), back.GetLength());
    }

    // One target cell takes each round trip in turn, so DeSerialize must replace the previous
    // value.
    CDataBuffer back;
    RoundTrip(cells[4], back);
    EXPECT_TRUE(back.IsEqual("text"));
    RoundTrip(cells[5], back);
    EXPECT_TRUE(back.IsEqual(static_cast<const char*>(nullptr)));
    RoundTrip(cells[6], back);
    EXPECT_TRUE(back.IsEqual(bytes, 3));
    RoundTrip(cells[7], back);
    CRecord readRecord;
    EXPECT_TRUE(back.ReadObject(readRecord));
    EXPECT_EQ(record, readRecord);
}

TEST(DataBufferTest, DamagedStoredCellsFailToRead)
{
    const char noTerminator[] = {'a', 'b'};
    const int fiveBytes = 5;
    // Each stored value has an unknown kind or the wrong size for its kind: an int needs 4 bytes,
    // a bool 1, a double 8, and a string must end in a zero byte.
    const struct
    {
        const char* what;
        int type;
        const void* value;
        int size;
    } cases[] = {
        {"unknown kind", 7, "x", 2},
        {"negative kind", -2, "x", 2},
        {"int of two bytes", CDataBuffer::TypeInt, "x", 2},
        {"bool of five bytes", CDataBuffer::TypeBool, &fiveBytes, 4},
        {"double of four bytes", CDataBuffer::TypeDouble, &fiveBytes, 4},
        {"string without terminator", CDataBuffer::TypeString, noTerminator, 2},
    };
    for (const auto& c : cases)
    {
        CMemDataObject stream;
        stream.WriteInt("type", c.type);
        stream.WriteData("value", c.value, c.size);
        CDataBuffer cell;
        EXPECT_FALSE(cell.DeSerialize(stream)) << c.what;
        char* text = nullptr;
        // A failed load may keep some state; if that state reads as a string, the two-byte value
        // without a terminator must not run past its end.
        if (cell.ReadString(text))
        {
            // Whatever was kept, a text read from the cell is terminated.
            EXPECT_TRUE(text == nullptr || std::strlen(text) < 3) << c.what;
            delete[] text;
        }
    }

    CMemDataObject noValue;
    noValue.WriteInt("type", CDataBuffer::TypeInt);
    CDataBuffer cell;
    // A known kind with no "value" entry fails.
    EXPECT_FALSE(cell.DeSerialize(noValue));

    CMemDataObject objectWithoutContent;
    objectWithoutContent.WriteInt("type", CDataBuffer::TypeObject);
    objectWithoutContent.WriteInt("value", 3);
    // An object kind whose value is an int rather than a stored object fails and leaves no object
    // in the cell.
    EXPECT_FALSE(cell.DeSerialize(objectWithoutContent));
    EXPECT_EQ(nullptr, cell.GetObject());
    // An object cell without its object has nothing to write.
    CMemDataObject out;
    EXPECT_FALSE(cell.Serialize(out));
}

TEST(DataBufferTest, FailedWritesOfACellAreReported)
{
    CRecord record(1, 1.0f, "one");
    CDataBuffer objectCell;
    objectCell.WriteObject(record);
    CDataBuffer intCell;
    intCell.WriteInt(5);
    for (const char* failing : {"type", "value"})
    {
        QuarnTests::CFailingStream stream;
        // Each pass makes a different one of the two writes fail, and both kinds of cell must
        // report either failure; the same stream serves both cells.
        stream.failingWrites = {failing};
        EXPECT_FALSE(objectCell.Serialize(stream)) << failing;
        EXPECT_FALSE(intCell.Serialize(stream)) << failing;
    }
}

TEST(DataBufferTest, MissingKindKeepsThePreviousKindAndFails)
{
    CDataBuffer cell;
    cell.WriteInt(1);
    CMemDataObject stream;
    const int value = 42;
    stream.WriteData("value", &value, 4);
    // Without "type" the load fails, yet the cell keeps its int kind and still takes the 4 bytes
    // of value, so ReadInt gives 42.
    EXPECT_FALSE(cell.DeSerialize(stream));
    EXPECT_EQ(CDataBuffer::TypeInt, cell.GetType());
    int read = 0;
    EXPECT_TRUE(cell.ReadInt(read));
    EXPECT_EQ(42, read);
}

TEST(DataBufferTest, BottomlessNestingFailsInsteadOfOverflowing)
{
    // Every cell is an object holding one item, which is a cell holding an object, and so on.
    QuarnTests::CBottomlessStream stream;
    CDataBuffer cell;
    EXPECT_FALSE(cell.DeSerialize(stream));
    CMemDataObject object;
    EXPECT_FALSE(object.DeSerialize(stream));
    // A depth back at zero shows that both failed loads unwound every nesting level they entered.
    EXPECT_EQ(0, CNestingGuard::GetDepth());
}

}  // namespace
