/*
 * These tests cover the sequence serializers. TVectorSerializer and TStdContainerSerializer write
 * "<prefix>Count" and then one value per item under "<prefix><index>". TDynamicVectorDeSerializer
 * resizes the target to the stored count, and a bad count leaves the vector untouched.
 * TVectorDeSerializer reads as many items as the vector already holds and ignores the count.
 * TStdContainerDeSerializer appends to the container and stops at the first missing item. The
 * tests expect a failed item, whether on writing or on reading, to be reported only once the rest
 * have been handled.
 */
#include <gtest/gtest.h>

#include <list>
#include <string>

#include "Quarn/Core/DynamicVector.h"
#include "Quarn/Serialization/MemDataObject.h"
#include "Quarn/Serialization/StdContainerSerializer.h"
#include "Quarn/Serialization/VectorSerializer.h"
#include "Quarn/Serialization/StreamTestHelpers.h"

namespace {

using namespace Quarn::Serialization;
using Quarn::Core::CStepGrowthStrategy;
using Quarn::Core::TDynamicVector;
using Quarn::Core::TMemoryCopier;
using QuarnTests::CFailingStream;
using QuarnTests::CRecord;

typedef TDynamicVector<CRecord> Records;
// This vector uses a step growth strategy and copies with TMemoryCopier, the plain-memory path for
// float items.
typedef TDynamicVector<float, CStepGrowthStrategy, TMemoryCopier> Floats;
typedef std::list<CRecord> RecordList;

Records MakeRecords(int count)
{
    Records records(count);
    for (int i = 0; i < count; ++i)
        records[i] = CRecord(i * 10, float(i) / 4, ("r" + std::to_string(i)).c_str());
    return records;
}

TEST(VectorSerializerTest, ItemsRoundTripUnderPrefixedKeys)
{
    // Eleven items reach the two-digit key "item10", so the key is built from the whole index.
    const Records records = MakeRecords(11);
    CMemDataObject stream;
    ASSERT_TRUE((TVectorSerializer<Records>(&records, "item").Serialize(stream)));
    int count = 0;
    EXPECT_TRUE(stream.ReadInt("itemCount", count));
    EXPECT_EQ(11, count);
    EXPECT_TRUE(stream.HasValue("item0"));
    EXPECT_TRUE(stream.HasValue("item10"));
    // 12 values: 11 items plus the count.
    EXPECT_EQ(12, stream.GetCount());

    // Starting at size 2 shows that the reader resizes to the stored count.
    Records back(2);
    ASSERT_TRUE((TDynamicVectorDeSerializer<Records>(&back, "item").DeSerialize(stream)));
    ASSERT_EQ(11, back.GetSize());
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(records[i], back[i]) << i;
}

TEST(VectorSerializerTest, FloatsAreWrittenAsFloats)
{
    Floats values(3);
    values[0] = 0.5f;
    values[1] = -1.0f;
    values[2] = 1e-7f;
    CMemDataObject stream;
    ASSERT_TRUE((TVectorSerializer<Floats>(&values, "value").Serialize(stream)));
    float second = 0;
    // The item is stored as a float, so a direct ReadFloat of "value1" works.
    EXPECT_TRUE(stream.ReadFloat("value1", second));
    EXPECT_EQ(-1.0f, second);

    Floats back;
    ASSERT_TRUE((TDynamicVectorDeSerializer<Floats>(&back, "value").DeSerialize(stream)));
    ASSERT_EQ(3, back.GetSize());
    EXPECT_EQ(1e-7f, back[2]);

    // The fixed-size reader reads as many items as the vector holds, no count.
    Floats two(2);
    stream.RemoveValue("valueCount");
    // With "valueCount" removed, only the fixed-size reader can still succeed. It fills the 2
    // slots from "value0" and "value1".
    EXPECT_TRUE((TVectorDeSerializer<Floats>(&two, "value").DeSerialize(stream)));
    EXPECT_EQ(0.5f, two[0]);
}

TEST(VectorSerializerTest, EmptyVectorWritesOnlyItsCount)
{
    const Records none;
    CMemDataObject stream;
    ASSERT_TRUE((TVectorSerializer<Records>(&none, "item").Serialize(stream)));
    EXPECT_EQ(1, stream.GetCount());
    Records back = MakeRecords(3);
    EXPECT_TRUE((TDynamicVectorDeSerializer<Records>(&back, "item").DeSerialize(stream)));
    // The vector shrinks from 3 to 0 to match the stored count.
    EXPECT_EQ(0, back.GetSize());
}

TEST(VectorSerializerTest, MissingMiddleItemStillSizesTheVector)
{
    const Records records = MakeRecords(3);
    CMemDataObject stream;
    TVectorSerializer<Records>(&records, "item").Serialize(stream);
    stream.RemoveValue("item1");

    Records back;
    EXPECT_FALSE((TDynamicVectorDeSerializer<Records>(&back, "item").DeSerialize(stream)));
    // The vector still takes the stored size of 3. The missing slot keeps a default CRecord and
    // the read reports false.
    ASSERT_EQ(3, back.GetSize());
    EXPECT_EQ(records[0], back[0]);
    EXPECT_EQ(CRecord(), back[1]);
    EXPECT_EQ(records[2], back[2]);

    // The list reader on the same stream keeps only what came before the gap.
    RecordList list;
    EXPECT_FALSE((TStdContainerDeSerializer<CRecord, RecordList>(&list, "item").DeSerialize(stream)));
    // The list reader appends item 0, then stops at the missing "item1" and drops "item2".
    ASSERT_EQ(1u, list.size());
    EXPECT_EQ(records[0], list.front());
}

TEST(VectorSerializerTest, DamagedCountsLeaveTheVectorUnchanged)
{
    for (int count : {-1, -2147483647 - 1, 2147483647, kMaxItemCount + 1, 4})
    {
        const Records records = MakeRecords(3);
        CMemDataObject stream;
        TVectorSerializer<Records>(&records, "item").Serialize(stream);
        // Rewriting the count replaces the original 3. A count of 4 announces one item more than
        // is stored.
        stream.WriteInt("itemCount", count);  // 4: one more than stored

        Records back = MakeRecords(2);
        EXPECT_FALSE((TDynamicVectorDeSerializer<Records>(&back, "item").DeSerialize(stream))) << count;
        // Every damaged count, including 4, leaves the vector at its old size of 2.
        EXPECT_EQ(2, back.GetSize()) << count;

        Floats floats(1);
        // The float reader is pointed at the record items as well. It must fail without resizing.
        EXPECT_FALSE((TDynamicVectorDeSerializer<Floats>(&floats, "item").DeSerialize(stream))) << count;
        EXPECT_EQ(1, floats.GetSize());

        RecordList list;
        EXPECT_FALSE((TStdContainerDeSerializer<CRecord, RecordList>(&list, "item").DeSerialize(stream))) << count;
        // The list reader may append items before it fails, but never more than the 3 that are
        // stored.
        EXPECT_LE(list.size(), 3u);
    }

    CMemDataObject noCount;
    Records back = MakeRecords(2);
    // With no count at all, the dynamic vector reader fails and keeps the vector as it was.
    EXPECT_FALSE((TDynamicVectorDeSerializer<Records>(&back, "item").DeSerialize(noCount)));
    EXPECT_EQ(2, back.GetSize());
}

TEST(VectorSerializerTest, EveryItemIsWrittenAndReadAfterAFailure)
{
    Records records = MakeRecords(3);
    // Item 0's own Serialize fails and the write of "item1" fails. Item 0's fields are still
    // stored and item 2 is still written.
    records[0].failSerialize = true;
    CFailingStream stream;
    stream.failingWrites = {"item1"};
    EXPECT_FALSE((TVectorSerializer<Records>(&records, "item").Serialize(stream)));
    EXPECT_TRUE(stream.HasValue("item0"));
    EXPECT_TRUE(stream.HasValue("item2"));

    Records back(3);
    stream.failingReads = {"item0"};
    // Reading "item0" fails by design and "item1" was never stored, yet item 2 is still read.
    EXPECT_FALSE((TVectorDeSerializer<Records>(&back, "item").DeSerialize(stream)));
    EXPECT_EQ(records[2], back[2]);

    Floats floats(2);
    CFailingStream floatStream;
    floatStream.failingWrites = {"v0"};
    // The failed write of "v0" does not stop "v1" from being written.
    EXPECT_FALSE((TVectorSerializer<Floats>(&floats, "v").Serialize(floatStream)));
    EXPECT_TRUE(floatStream.HasValue("v1"));
}

TEST(StdContainerSerializerTest, ListRoundTripsAndAppends)
{
    RecordList list = {CRecord(1, 1.0f, "a"), CRecord(2, 2.0f, "b")};
    CMemDataObject stream;
    ASSERT_TRUE((TStdContainerSerializer<RecordList>(&list, "preset").Serialize(stream)));
    int count = 0;
    EXPECT_TRUE(stream.ReadInt("presetCount", count));
    EXPECT_EQ(2, count);

    RecordList back = {CRecord(9, 9.0f, "kept")};
    // The reader appends after the existing "kept" record, giving 1 + 2 = 3 entries.
    ASSERT_TRUE((TStdContainerDeSerializer<CRecord, RecordList>(&back, "preset").DeSerialize(stream)));
    ASSERT_EQ(3u, back.size());
    EXPECT_EQ("kept", back.front().label);
    EXPECT_EQ("b", back.back().label);

    list.front().failSerialize = true;
    CMemDataObject failed;
    EXPECT_FALSE((TStdContainerSerializer<RecordList>(&list, "preset").Serialize(failed)));
    // The first record fails, but the second is still written under "preset1".
    EXPECT_TRUE(failed.HasValue("preset1"));
}

}  // namespace
