/*
 * These tests pin down how CMemDataObject stores named values in memory and how it flattens itself
 * onto another stream and rebuilds itself from one. Each value sits under a case-sensitive name,
 * and writing a name again replaces the old value whatever its kind. Serialize writes "ItemsCount"
 * and then, for each index i, an "ItemName<i>" text and an "Item<i>" cell. DeSerialize empties the
 * object, then walks those indices. It keeps what it can read, reports any gap or bad count as a
 * failure, and stops probing soon after the last item that is present.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Quarn/Serialization/MemDataObject.h"
#include "Quarn/Serialization/SerializationUtils.h"
#include "Quarn/Serialization/StreamTestHelpers.h"

namespace {

using namespace Quarn::Serialization;
using QuarnTests::CCountingReader;
using QuarnTests::CFailingStream;
using QuarnTests::CRecord;

// ReadString hands back a buffer that the caller must free with delete[]. The three results are
// kept apart: a failed read gives "<missing>" and a stored null gives "<null>", so neither can be
// mistaken for real text.
std::string ReadText(const IReadDataStream& stream, const char* name)
{
    char* text = nullptr;
    if (!stream.ReadString(name, text))
        return "<missing>";
    std::string result = text != nullptr ? text : "<null>";
    delete[] text;
    return result;
}

TEST(MemDataObjectTest, WritingANameAgainReplacesItsValueWhateverTheKind)
{
    CMemDataObject object;
    ASSERT_TRUE(object.WriteInt("gain", 3));
    ASSERT_TRUE(object.WriteString("gain", "loud"));
    EXPECT_EQ(1, object.GetCount());
    int number = 5;
    // The stored value is now a string, so the int read fails and leaves the sentinel 5 untouched.
    EXPECT_FALSE(object.ReadInt("gain", number));
    EXPECT_EQ(5, number);
    EXPECT_EQ("loud", ReadText(object, "gain"));
    EXPECT_FALSE(object.ReadInt("Gain", number));  // names are case-sensitive
}

TEST(MemDataObjectTest, HasValueFollowsWritesRemovalsAndClear)
{
    CMemDataObject object;
    EXPECT_FALSE(object.HasValue("a"));
    object.WriteBool("a", false);
    // A null pointer with size zero still creates an entry, so HasValue("b") holds.
    object.WriteData("b", nullptr, 0);
    EXPECT_TRUE(object.HasValue("a"));
    EXPECT_TRUE(object.HasValue("b"));
    EXPECT_TRUE(object.RemoveValue("a"));
    // A second removal of the same name still returns true.
    EXPECT_TRUE(object.RemoveValue("a"));  // a missing name is not an error
    EXPECT_FALSE(object.HasValue("a"));
    object.Clear();
    EXPECT_FALSE(object.HasValue("b"));
    EXPECT_EQ(0, object.GetCount());
}

TEST(MemDataObjectTest, EmptyAndNullStringsReadBackAsWritten)
{
    CMemDataObject object;
    object.WriteString("empty", "");
    object.WriteString("null", nullptr);
    EXPECT_EQ("", ReadText(object, "empty"));
    EXPECT_EQ("<null>", ReadText(object, "null"));
    // The empty string is stored with its terminator, giving a length of 1, not 0.
    EXPECT_EQ(1, object.GetValue("empty")->GetLength());
}

TEST(MemDataObjectTest, EmptyObjectSerialisesAsACountOfZero)
{
    CMemDataObject empty;
    CMemDataObject stream;
    ASSERT_TRUE(empty.Serialize(stream));
    // With no items, the only value written is the count.
    EXPECT_EQ(1, stream.GetCount());
    int count = -1;
    EXPECT_TRUE(stream.ReadInt("ItemsCount", count));
    EXPECT_EQ(0, count);

    CMemDataObject back;
    // The stale value must disappear, which shows that DeSerialize clears the target before it
    // reads.
    back.WriteInt("stale", 1);
    EXPECT_TRUE(back.DeSerialize(stream));
    EXPECT_EQ(0, back.GetCount());
}

TEST(MemDataObjectTest, NestedObjectLayout)
{
    // The child object writes one int, x.
    struct CChild : public virtual ISerialize
    {
        // Uses virtual inheritance of ISerialize, matching the other serialisable test types.
        bool Serialize(IWriteDataStream& stream) const override { return stream.WriteInt("x", 3); }
    } inner;
    CMemDataObject outer;
    ASSERT_TRUE(outer.WriteObject("child", inner));

    CMemDataObject stream;
    ASSERT_TRUE(outer.Serialize(stream));
    EXPECT_EQ("child", ReadText(stream, "ItemName0"));
    QuarnTests::CNestedView item0;
    // CNestedView captures the stored cell as a CMemDataObject, so its raw keys can be inspected
    // without decoding them.
    ASSERT_TRUE(stream.ReadObject("Item0", item0));
    int type = -1;
    EXPECT_TRUE(item0.view->ReadInt("type", type));
    // Kind code 0 marks a nested object. The CBottomlessStream helper uses the same code.
    EXPECT_EQ(0, type);
    QuarnTests::CNestedView value;
    ASSERT_TRUE(item0.view->ReadObject("value", value));
    int count = 0;
    // The nested value is itself laid out as a memory object, with its own ItemsCount and its own
    // ItemName/Item pairs.
    EXPECT_TRUE(value.view->ReadInt("ItemsCount", count));
    EXPECT_EQ(1, count);
    EXPECT_EQ("x", ReadText(*value.view, "ItemName0"));
    EXPECT_TRUE(value.view->HasValue("Item0"));
}

TEST(MemDataObjectTest, EveryKindRoundTripsThroughAnotherMemoryObject)
{
    // The zero in the middle checks that binary data is kept whole rather than cut off as text.
    const unsigned char bytes[] = {1, 0, 2};
    CRecord record(9, -1.5f, "nine");
    CMemDataObject source;
    source.WriteBool("b", true);
    source.WriteInt("i", -3);
    source.WriteFloat("f", 0.1f);
    // 1e300 lies far outside float range, so reading it back exactly shows doubles keep their full
    // width.
    source.WriteDouble("d", 1e300);
    source.WriteString("s", "text");
    source.WriteString("n", nullptr);
    source.WriteData("data", bytes, 3);
    source.WriteObject("record", record);

    CMemDataObject stream;
    ASSERT_TRUE(source.Serialize(stream));
    CMemDataObject back;
    ASSERT_TRUE(back.DeSerialize(stream));
    EXPECT_EQ(source.GetCount(), back.GetCount());

    bool b = false;
    int i = 0;
    float f = 0;
    double d = 0;
    EXPECT_TRUE(back.ReadBool("b", b));
    EXPECT_TRUE(b);
    EXPECT_TRUE(back.ReadInt("i", i));
    EXPECT_EQ(-3, i);
    EXPECT_TRUE(back.ReadFloat("f", f));
    EXPECT_EQ(0.1f, f);
    EXPECT_TRUE(back.ReadDouble("d", d));
    EXPECT_EQ(1e300, d);
    EXPECT_EQ("text", ReadText(back, "s"));
    EXPECT_EQ("<null>", ReadText(back, "n"));
    EXPECT_TRUE(back.GetValue("data")->IsEqual(bytes, 3));
    CRecord readRecord;
    EXPECT_TRUE(back.ReadObject("record", readRecord));
    EXPECT_EQ(record, readRecord);
}

TEST(MemDataObjectTest, ItemWithoutItsNameIsSkippedAndFailsTheRead)
{
    CMemDataObject source;
    source.WriteInt("a", 1);
    source.WriteInt("b", 2);
    CMemDataObject stream;
    ASSERT_TRUE(source.Serialize(stream));
    // The name is captured before removal so the test can later show that the item was not rebuilt
    // under it.
    const std::string lostName = ReadText(stream, "ItemName1");
    stream.RemoveValue("ItemName1");

    CMemDataObject back;
    EXPECT_FALSE(back.DeSerialize(stream));
    // Item 0 ("a") is still read even though item 1 lost its name.
    EXPECT_EQ(1, back.GetCount());
    EXPECT_FALSE(back.HasValue(lostName.c_str()));

    // The same with the cell missing instead of the name.
    ASSERT_TRUE(source.Serialize(stream));
    // Serialize rewrites ItemName1, restoring it, because each write replaces the old value. The
    // missing cell is now Item0 instead.
    stream.RemoveValue("Item0");
    EXPECT_FALSE(back.DeSerialize(stream));
    // The count is 1, not 2, because DeSerialize cleared the result of the previous read.
    EXPECT_EQ(1, back.GetCount());
}

TEST(MemDataObjectTest, RepeatedNameKeepsTheFirstValue)
{
    CDataBuffer first;
    first.WriteInt(1);
    CDataBuffer second;
    second.WriteInt(2);
    CMemDataObject stream;
    stream.WriteInt("ItemsCount", 2);
    stream.WriteString("ItemName0", "v");
    // Each cell is written from a CDataBuffer holding one int, and the reader accepts it as an
    // item value.
    stream.WriteObject("Item0", first);
    stream.WriteString("ItemName1", "v");
    stream.WriteObject("Item1", second);

    CMemDataObject back;
    // The duplicate name does not fail the read. The later value is simply dropped.
    EXPECT_TRUE(back.DeSerialize(stream));
    int value = 0;
    EXPECT_TRUE(back.ReadInt("v", value));
    EXPECT_EQ(1, value);
}

TEST(MemDataObjectTest, DamagedCountsFailWithoutReadingItems)
{
    CMemDataObject missing;
    CMemDataObject back;
    back.WriteInt("stale", 1);
    // A stream with no ItemsCount fails, and it still clears the target.
    EXPECT_FALSE(back.DeSerialize(missing));
    EXPECT_EQ(0, back.GetCount());

    // The counts tested are negative, the smallest int, the largest int, and one past
    // kMaxItemCount. Each must be refused before any item is read.
    for (int count : {-1, -2147483647 - 1, 2147483647, kMaxItemCount + 1})
    {
        CMemDataObject stream;
        stream.WriteInt("ItemsCount", count);
        EXPECT_FALSE(back.DeSerialize(stream)) << count;
        EXPECT_EQ(0, back.GetCount());
    }
    // More items announced than stored: what is there is read, and the read fails.
    CDataBuffer cell;
    cell.WriteInt(4);
    CMemDataObject stream;
    // 1000 items are announced but only item 0 is stored.
    stream.WriteInt("ItemsCount", 1000);
    stream.WriteString("ItemName0", "only");
    stream.WriteObject("Item0", cell);
    EXPECT_FALSE(back.DeSerialize(stream));
    EXPECT_TRUE(back.HasValue("only"));
}

TEST(MemDataObjectTest, MissingItemsEndTheWalkSoonAfterTheLastItemPresent)
{
    // Each case stores items under the given indices and announces count of them: the items
    // present are all read, the read fails when the count exceeds them, and the walk past
    // the last one stays short whatever the count.
    struct Case
    {
        const char* name;
        int count;
        std::vector<int> indices;
        bool result;
    };
    const Case cases[] = {
        {"all present", 3, {0, 1, 2}, true},
        {"largest count, one item", kMaxItemCount, {0}, false},
        {"largest count, nothing", kMaxItemCount, {}, false},
        {"gap between items", 12, {0, 1, 11}, false},
        {"sparse items, largest count", kMaxItemCount, {0, 10, 20, 30}, false},
    };
    for (const Case& c : cases)
    {
        CMemDataObject stream;
        stream.WriteInt("ItemsCount", c.count);
        for (int index : c.indices)
        {
            CDataBuffer cell;
            cell.WriteInt(index);
            const std::string i = std::to_string(index);
            stream.WriteString(("ItemName" + i).c_str(), ("v" + i).c_str());
            stream.WriteObject(("Item" + i).c_str(), cell);
        }
        CCountingReader counted(stream);
        CMemDataObject back;
        EXPECT_EQ(c.result, back.DeSerialize(counted)) << c.name;
        EXPECT_EQ(int(c.indices.size()), back.GetCount()) << c.name;
        for (int index : c.indices)
            EXPECT_TRUE(back.HasValue(("v" + std::to_string(index)).c_str())) << c.name << index;
        const int lastIndex = c.indices.empty() ? 0 : c.indices.back();
        // Each index costs about two reads, one for the name and one for the cell. The bound
        // allows probing up to 64 indices past the last item present. For "gap between items" the
        // last index is 11, so fewer than 150 reads are allowed, even though the gap of 10 must be
        // crossed. The sparse case has gaps of 10 up to index 30 under the largest count, so the
        // walk must bridge gaps yet still stop early.
        EXPECT_LT(counted.reads, 2 * (lastIndex + 64)) << c.name;
    }
}

TEST(MemDataObjectTest, ObjectThatFailsKeepsWhatItWroteAndReportsTheFailure)
{
    CRecord record(2, 2.0f, "two");
    record.failSerialize = true;
    CMemDataObject object;
    // WriteObject reports the record's failure, but the fields it wrote are kept, as the read
    // below shows.
    EXPECT_FALSE(object.WriteObject("record", record));
    CRecord back;
    EXPECT_TRUE(object.ReadObject("record", back));
    EXPECT_EQ(2, back.number);

    // And the failure travels up through enclosing objects.
    CMemDataObject outer;
    EXPECT_TRUE(outer.WriteObject("object", object));
    CFailingStream failing;
    failing.failingWrites = {"ItemName0"};
    // Only the write of ItemName0 fails. Serialize reports false but goes on writing the cell.
    EXPECT_FALSE(object.Serialize(failing));
    EXPECT_TRUE(failing.HasValue("Item0"));  // the sequence goes on after a failed write
}

TEST(MemDataObjectTest, ReadsLeaveTheTargetAloneOnFailure)
{
    CMemDataObject object;
    object.WriteFloat("f", 1.0f);
    // The object's own address serves as a recognisable non-null pointer. Any change to it would
    // show that the failed read touched its output.
    char* text = reinterpret_cast<char*>(&object);
    EXPECT_FALSE(object.ReadString("f", text));
    EXPECT_EQ(reinterpret_cast<char*>(&object), text);
    void* data = &object;
    int size = 77;
    EXPECT_FALSE(object.ReadData("missing", data, size));
    EXPECT_EQ(77, size);
    EXPECT_EQ(static_cast<void*>(&object), data);
    CRecord record(1, 1.0f, "one");
    // "f" holds a float, so reading it as an object fails and the record keeps number 1.
    EXPECT_FALSE(object.ReadObject("f", record));
    EXPECT_EQ(1, record.number);
}

}  // namespace
