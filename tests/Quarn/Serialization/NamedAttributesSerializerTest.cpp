/*
 * These tests cover CNamedAttributes, a set of name/value texts, and the serializer pair that
 * writes it as a "count" value plus one entry per attribute under the keys "0", "1" and so on. The
 * reader replaces the target's contents. A missing count gives an empty set and still succeeds,
 * while a negative or oversized count fails and leaves the set empty. On both sides one failure
 * does not stop the remaining entries. A further case carries the set inside a
 * TSerializableNamedPointer, which also transports a name.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "Quarn/Containers/NamedAttributes.h"
#include "Quarn/Serialization/MemDataObject.h"
#include "Quarn/Serialization/NamedAttributesSerializer.h"
#include "Quarn/Serialization/SerializableNamedPointer.h"
#include "Quarn/Serialization/SerializationUtils.h"
#include "Quarn/Serialization/StreamTestHelpers.h"

namespace {

using namespace Quarn::Serialization;
using Quarn::Containers::CNamedAttributes;
using QuarnTests::CFailingStream;

// Walks the name and value iterators in lockstep, so it relies on both visiting the attributes in
// the same order. unique_ptr frees the iterators that New*Iterator returns.
std::map<std::string, std::string> Contents(const CNamedAttributes& attributes)
{
    std::map<std::string, std::string> result;
    std::unique_ptr<Quarn::Containers::IConstValueIterator<const char*>> names(attributes.NewNameIterator());
    std::unique_ptr<Quarn::Containers::IConstValueIterator<const char*>> values(attributes.NewValueIterator());
    for (names->First(), values->First(); !names->IsEnd(); names->Next(), values->Next())
        result[names->GetValue()] = values->GetValue();
    return result;
}

TEST(NamedAttributesTest, SetOverwritesRemoveAndClearForget)
{
    CNamedAttributes attributes;
    attributes.SetValue("x", "1");
    attributes.SetValue("y", nullptr);
    attributes.SetValue("x", "2");
    EXPECT_EQ(2, attributes.GetCount());
    EXPECT_STREQ("2", attributes.GetValue("x"));
    // A null value is stored as an empty text, while an unknown name (lookups are case-sensitive)
    // gives nullptr.
    EXPECT_STREQ("", attributes.GetValue("y"));
    EXPECT_EQ(nullptr, attributes.GetValue("X"));

    CNamedAttributes copy(attributes);
    attributes.Remove("x");
    EXPECT_EQ(nullptr, attributes.GetValue("x"));
    // The copy keeps its own entries, so changes to the original do not reach it.
    EXPECT_STREQ("2", copy.GetValue("x"));
    attributes.Clear();
    EXPECT_EQ(0, attributes.GetCount());
    EXPECT_EQ((std::map<std::string, std::string>{{"x", "2"}, {"y", ""}}), Contents(copy));
}

TEST(NamedAttributesSerializerTest, TwoPairsRoundTripAndReplaceWhatWasThere)
{
    CNamedAttributes attributes;
    attributes.SetValue("width", "10");
    attributes.SetValue("name", "knob");
    CMemDataObject stream;
    ASSERT_TRUE(CNamedAttributesSerializer(&attributes).Serialize(stream));
    int count = 0;
    EXPECT_TRUE(stream.ReadInt("count", count));
    EXPECT_EQ(2, count);
    EXPECT_TRUE(stream.HasValue("0"));
    EXPECT_TRUE(stream.HasValue("1"));
    // There are three values: the count plus keys "0" and "1", one per attribute.
    EXPECT_EQ(3, stream.GetCount());

    CNamedAttributes back;
    back.SetValue("stale", "yes");
    ASSERT_TRUE(CNamedAttributesDeSerializer(&back).DeSerialize(stream));
    EXPECT_EQ(Contents(attributes), Contents(back));
}

TEST(NamedAttributesSerializerTest, MissingCountGivesAnEmptySetAndDamagedCountsFail)
{
    CNamedAttributes back;
    back.SetValue("stale", "yes");
    CMemDataObject empty;
    // Unlike CMemDataObject, a missing count counts as success here, with an empty result.
    EXPECT_TRUE(CNamedAttributesDeSerializer(&back).DeSerialize(empty));
    EXPECT_EQ(0, back.GetCount());

    for (int count : {-1, 2147483647})
    {
        CMemDataObject stream;
        stream.WriteInt("count", count);
        back.SetValue("stale", "yes");
        EXPECT_FALSE(CNamedAttributesDeSerializer(&back).DeSerialize(stream)) << count;
        EXPECT_EQ(0, back.GetCount());
    }
}

TEST(NamedAttributesSerializerTest, UnreadableAttributeIsStillSetAndFailsTheRead)
{
    CNamedAttributes attributes;
    attributes.SetValue("a", "1");
    CMemDataObject stream;
    CNamedAttributesSerializer(&attributes).Serialize(stream);
    // The count is rewritten after serialising, because each write replaces the value stored under
    // its name.
    stream.WriteInt("count", 2);  // announces one attribute more than stored

    CNamedAttributes back;
    EXPECT_FALSE(CNamedAttributesDeSerializer(&back).DeSerialize(stream));
    EXPECT_STREQ("1", back.GetValue("a"));
    // Entry "1" is missing, yet an attribute is still added, with an empty name and an empty
    // value. The read then reports false.
    EXPECT_STREQ("", back.GetValue(""));  // the missing one, set from empty texts
}

TEST(NamedAttributesSerializerTest, WriteFailuresAreReportedAndTheRestIsStillWritten)
{
    CNamedAttributes attributes;
    attributes.SetValue("a", "1");
    attributes.SetValue("b", "2");
    // A failure in the count or in the first entry must still let entry "1" be written.
    for (const char* failing : {"count", "0"})
    {
        CFailingStream stream;
        stream.failingWrites = {failing};
        EXPECT_FALSE(CNamedAttributesSerializer(&attributes).Serialize(stream)) << failing;
        EXPECT_TRUE(stream.HasValue("1")) << failing;
    }
    CMemDataObject stream;
    // A serializer with no attribute set reports failure.
    EXPECT_FALSE(CNamedAttributesSerializer(nullptr).Serialize(stream));
}

TEST(NamedAttributesSerializerTest, NamedPointerCarriesAnAttributeSet)
{
    CNamedAttributes attributes;
    attributes.SetValue("colour", "red");
    CSerializableNamedAttributes serializable(&attributes);
    CMemDataObject stream;
    ASSERT_TRUE((TSerializableNamedPointer<CSerializableNamedAttributes>("template", &serializable).Serialize(stream)));

    CNamedAttributes back;
    CSerializableNamedAttributes backSerializable(&back);
    // The empty name is overwritten with the stored name on reading.
    TSerializableNamedPointer<CSerializableNamedAttributes> reader("", &backSerializable);
    ASSERT_TRUE(reader.DeSerialize(stream));
    EXPECT_STREQ("template", reader.GetName());
    EXPECT_STREQ("red", back.GetValue("colour"));
}

}  // namespace
