// The shared persistent shapes (in-memory data objects, attribute sets) through XML text.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "Quarn/Containers/NamedAttributes.h"
#include "Quarn/Serialization/MemDataObject.h"
#include "Quarn/Serialization/NamedAttributesSerializer.h"
#include "Quarn/Serialization/XmlDataObject.h"
#include "Quarn/Serialization/StreamTestHelpers.h"

namespace {

using Quarn::Containers::CNamedAttributes;
using Quarn::Serialization::CMemDataObject;
using Quarn::Serialization::CSerializableNamedAttributes;
using Quarn::Serialization::CXmlDataObject;

// SaveToString allocates the text; the unique_ptr frees it with delete[], and a failed save yields
// an empty string.
std::string Print(CXmlDataObject& data)
{
    char* text = nullptr;
    EXPECT_TRUE(data.SaveToString(text));
    std::unique_ptr<char[]> owned(text);
    return text != nullptr ? std::string(text) : std::string();
}

bool Load(CXmlDataObject& data, const std::string& text)
{
    // The length passed includes the terminating NUL, so the loader is also fed that byte.
    return data.LoadFromBuffer(text.c_str(), static_cast<int>(text.size()) + 1);
}

class XmlRoundTripTest : public ::testing::TestWithParam<int>
{};

// Writes every kind a data object holds into XML in each layout, prints it, loads the text into
// another object, and reads each value back.
TEST_P(XmlRoundTripTest, MemDataObjectReadsBackWithEveryKind)
{
    CMemDataObject nested;
    nested.WriteInt("x", -3);
    CMemDataObject source;
    source.WriteBool("on", true);
    source.WriteInt("count", 42);
    source.WriteFloat("gain", 0.1f);
    source.WriteDouble("ratio", 1.0 / 3.0);
    // Markup characters and quotes have to be escaped when printed and restored when read.
    source.WriteString("title", "A <b> & \"c\"");
    source.WriteString("empty", "");
    // Includes a zero byte and 0xff, so the binary block cannot survive as plain text.
    const char bytes[] = {0, 1, '\xff'};
    source.WriteData("bytes", bytes, 3);
    source.WriteObject("child", nested);

    CXmlDataObject xml("Preset", GetParam());
    ASSERT_TRUE(source.Serialize(xml));
    // The root name given here is replaced by the loaded document's root.
    CXmlDataObject loaded("Root", GetParam());
    ASSERT_TRUE(Load(loaded, Print(xml)));
    CMemDataObject target;
    ASSERT_TRUE(target.DeSerialize(loaded));

    bool on = false;
    int count = 0;
    float gain = 0;
    double ratio = 0;
    EXPECT_TRUE(target.ReadBool("on", on));
    EXPECT_TRUE(on);
    EXPECT_TRUE(target.ReadInt("count", count));
    EXPECT_EQ(count, 42);
    EXPECT_TRUE(target.ReadFloat("gain", gain));
    EXPECT_EQ(gain, 0.1f);
    EXPECT_TRUE(target.ReadDouble("ratio", ratio));
    EXPECT_EQ(ratio, 1.0 / 3.0);
    char* text = nullptr;
    ASSERT_TRUE(target.ReadString("title", text));
    std::unique_ptr<char[]> title(text);
    EXPECT_STREQ(text, "A <b> & \"c\"");
    ASSERT_TRUE(target.ReadString("empty", text));
    std::unique_ptr<char[]> empty(text);
    EXPECT_STREQ(text, "");
    void* data = nullptr;
    int size = 0;
    ASSERT_TRUE(target.ReadData("bytes", data, size));
    std::unique_ptr<char[]> block(static_cast<char*>(data));
    ASSERT_EQ(size, 3);
    EXPECT_EQ(std::string(static_cast<char*>(data), 3), std::string(bytes, 3));
    CMemDataObject child;
    ASSERT_TRUE(target.ReadObject("child", child));
    int x = 0;
    EXPECT_TRUE(child.ReadInt("x", x));
    EXPECT_EQ(x, -3);
}

TEST_P(XmlRoundTripTest, AttributeSetsWithBareIndexKeysLoadBack)
{
    CNamedAttributes attributes;
    attributes.SetValue("colour", "red");
    attributes.SetValue("size", "12");
    CXmlDataObject xml("Preset", GetParam());
    ASSERT_TRUE(CSerializableNamedAttributes(&attributes).Serialize(xml));

    CXmlDataObject loaded("Root", GetParam());
    ASSERT_TRUE(Load(loaded, Print(xml))) << Print(xml);
    CNamedAttributes restored;
    // The stale entry must vanish: reading replaces the whole set, so exactly the two saved
    // entries remain.
    restored.SetValue("stale", "x");
    ASSERT_TRUE(CSerializableNamedAttributes(&restored).DeSerialize(loaded));
    EXPECT_EQ(restored.GetCount(), 2);
    EXPECT_STREQ(restored.GetValue("colour"), "red");
    EXPECT_STREQ(restored.GetValue("size"), "12");
}

// Runs each parameterised test once for layouts 0, 1 and 2, naming the runs Layout0 to Layout2.
INSTANTIATE_TEST_SUITE_P(Layouts, XmlRoundTripTest, ::testing::Values(0, 1, 2),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Layout" + std::to_string(info.param);
                         });

TEST(XmlRoundTripTest, AttributeSetShapeInTheElementLayout)
{
    CNamedAttributes attributes;
    attributes.SetValue("k", "v");
    CXmlDataObject xml("R", 0);
    ASSERT_TRUE(CSerializableNamedAttributes(&attributes).Serialize(xml));
    // The entry count comes first. Entry 0 is stored under the name "0", which is not an XML
    // element name, so it is printed in its escaped form _-30.
    EXPECT_EQ(Print(xml), "<?xml version=\"1.0\" encoding=\"utf-8\" ?><R><count>1</count>"
                          "<_-30><name>k</name><value>v</value></_-30></R>");
}

TEST(XmlRoundTripTest, DocumentAnnouncingMoreItemsThanItHoldsFailsQuickly)
{
    // About 8 KB: the largest count the reader takes, one real item and many elements of no
    // interest, each of which a lookup of a missing item has to pass.
    std::string text = "<R><ItemsCount>1048576</ItemsCount><ItemName0>a</ItemName0>"
                       "<Item0><type>2</type><value>BwAAAA==</value></Item0>";
    while (text.size() < 8000)
        text += "<z/>";
    text += "</R>";
    CXmlDataObject xml("Root", 0);
    ASSERT_TRUE(Load(xml, text));
    // Wraps the XML reader and counts the reads made through it.
    QuarnTests::CCountingReader counted(xml);
    CMemDataObject back;
    // The document announces far more items than it holds, so the read fails, but the one real
    // item has already been taken.
    EXPECT_FALSE(back.DeSerialize(counted));
    int value = 0;
    EXPECT_TRUE(back.ReadInt("a", value));
    EXPECT_EQ(value, 7);
    // Fewer than 200 reads despite 1048576 announced items shows the reader stops soon after the
    // first missing item instead of looking for every one.
    EXPECT_LT(counted.reads, 200);
}

}  // namespace
