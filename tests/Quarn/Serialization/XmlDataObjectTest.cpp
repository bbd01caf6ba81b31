/*
 * Tests CXmlDataObject, a read and write data stream kept as an XML element tree, in its three
 * layouts. Layout 0 makes each value an element named after its key, layout 1 an element named
 * after its kind with the key in a name attribute, and layout 2 puts values in attributes and
 * child objects in elements. The tests pin down printed text byte for byte, how values and names
 * that are not XML survive printing, loading and saving, and how bad, oversized or too deeply
 * nested documents are refused. After such a refusal the object holds no element until a later
 * load succeeds. Helpers print to a string, load by exact length and keep temporary files in a
 * folder that is removed at the end.
 */
#include "Quarn/Serialization/XmlDataObject.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/resource.h>
#include <unistd.h>

#include "Platform/Files/RegularFile.h"
#include "Quarn/Serialization/Serializable.h"

namespace {

using Quarn::Serialization::CXmlDataObject;
using Quarn::Serialization::IDeSerialize;
using Quarn::Serialization::IReadDataStream;
using Quarn::Serialization::ISerializable;
using Quarn::Serialization::IWriteDataStream;

// Every text saved from a constructed document starts with this declaration; a loaded document
// keeps its own instead.
const char declaration[] = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>";

// An object whose serialisation is given by the test.
class CTestObject : public ISerializable
{
public:
    // With no function set, Serialize and DeSerialize succeed without touching the stream.
    std::function<bool(IWriteDataStream&)> write;
    std::function<bool(const IReadDataStream&)> read;

    bool Serialize(IWriteDataStream& stream) const override { return write ? write(stream) : true; }
    bool DeSerialize(const IReadDataStream& stream) override { return read ? read(stream) : true; }
};

// The object of the worked example: version, gain, title, on and a nested child with x.
struct CExample : public ISerializable
{
    struct CChild : public ISerializable
    {
        int x = 0;
        bool Serialize(IWriteDataStream& stream) const override { return stream.WriteInt("x", x); }
        bool DeSerialize(const IReadDataStream& stream) override { return stream.ReadInt("x", x); }
    };

    int version = 0;
    float gain = 0;
    std::string title;
    bool on = false;
    CChild child;

    // Every write is attempted even after one fails, and ok collects the results. The order of the
    // writes fixes the order of the printed values in workedExample.
    bool Serialize(IWriteDataStream& stream) const override
    {
        bool ok = stream.WriteInt("version", version);
        ok = stream.WriteFloat("gain", gain) && ok;
        ok = stream.WriteString("title", title.c_str()) && ok;
        ok = stream.WriteBool("on", on) && ok;
        return stream.WriteObject("child", child) && ok;
    }
    // Reads every key even after a failure. The title text is owned by this caller and freed with
    // delete[] whether or not the read worked.
    bool DeSerialize(const IReadDataStream& stream) override
    {
        bool ok = stream.ReadInt("version", version);
        ok = stream.ReadFloat("gain", gain) && ok;
        char* text = nullptr;
        if (stream.ReadString("title", text))
            title = text;
        else
            ok = false;
        delete[] text;
        ok = stream.ReadBool("on", on) && ok;
        return stream.ReadObject("child", child) && ok;
    }
};

// Gives the values that the texts in workedExample spell out.
CExample FilledExample()
{
    CExample example;
    example.version = 2;
    example.gain = 0.5f;
    example.title = "A b";
    example.on = true;
    example.child.x = 3;
    return example;
}

// A failed save prints "(null)", so it can never equal an expected document.
std::string Print(CXmlDataObject& data)
{
    char* text = nullptr;
    EXPECT_TRUE(data.SaveToString(text));
    std::unique_ptr<char[]> owned(text);
    return text != nullptr ? std::string(text) : std::string("(null)");
}

bool Load(CXmlDataObject& data, const std::string& text)
{
    // Passes the length without the terminating NUL, so the loader must take the text by its
    // length alone.
    return data.LoadFromBuffer(text.c_str(), static_cast<int>(text.size()));
}

// found reports whether the read worked; a null text becomes an empty string, so the caller has to
// check found to tell the two cases apart.
std::string ReadString(const CXmlDataObject& data, const char* name, bool& found)
{
    char* text = nullptr;
    found = data.ReadString(name, text);
    std::unique_ptr<char[]> owned(text);
    return text != nullptr ? std::string(text) : std::string();
}

std::string ReadString(const CXmlDataObject& data, const char* name)
{
    bool found = false;
    const std::string text = ReadString(data, name, found);
    // Also fails the test when the name is not found, streaming the name into the message.
    EXPECT_TRUE(found) << name;
    return text;
}

std::string FileContent(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Holds a fresh folder made by mkdtemp, whose path stays empty if mkdtemp fails. The destructor
// unlinks every path File handed out, then removes the folder. rmdir fails while any other file
// remains there, which the last test uses to detect leftovers.
class TemporaryFolder
{
public:
    TemporaryFolder()
    {
        char pattern[] = "/tmp/quarn_xml_XXXXXX";
        if (mkdtemp(pattern) != nullptr)
            path = pattern;
    }
    ~TemporaryFolder()
    {
        for (const std::string& file : files)
            unlink(file.c_str());
        rmdir(path.c_str());
    }
    // Records the path for removal and returns it; the file itself is not created here.
    std::string File(const char* name)
    {
        files.push_back(path + "/" + name);
        return files.back();
    }

    std::string path;
    std::vector<std::string> files;
};

void WriteFile(const std::string& path, const std::string& content)
{
    std::ofstream file(path, std::ios::binary);
    file << content;
}

// ---------------------------------------------------------------------------------------------
// The printed shapes

struct LayoutCase
{
    int layout;
    // The text SaveToString gives, on one line.
    const char* text;
    // The text SaveToFile writes: one node per line, children indented by four spaces, ending in a
    // newline.
    const char* file;
};

// The same FilledExample in each layout. Layout 2 puts the scalar values in attributes of the root
// and the child object in an element of its own, which closes itself because it only holds an
// attribute.
const LayoutCase workedExample[] = {
    {0,
     "<?xml version=\"1.0\" encoding=\"utf-8\" ?><Preset><version>2</version><gain>0.5</gain>"
     "<title>A b</title><on>1</on><child><x>3</x></child></Preset>",
     "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<Preset>\n    <version>2</version>\n"
     "    <gain>0.5</gain>\n    <title>A b</title>\n    <on>1</on>\n    <child>\n"
     "        <x>3</x>\n    </child>\n</Preset>\n"},
    {1,
     "<?xml version=\"1.0\" encoding=\"utf-8\" ?><Preset><INTEGER name=\"version\">2</INTEGER>"
     "<FLOAT name=\"gain\">0.5</FLOAT><STRING name=\"title\">A b</STRING><BOOL name=\"on\">1</BOOL>"
     "<OBJECT name=\"child\"><INTEGER name=\"x\">3</INTEGER></OBJECT></Preset>",
     "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<Preset>\n    <INTEGER name=\"version\">2</INTEGER>\n"
     "    <FLOAT name=\"gain\">0.5</FLOAT>\n    <STRING name=\"title\">A b</STRING>\n"
     "    <BOOL name=\"on\">1</BOOL>\n    <OBJECT name=\"child\">\n"
     "        <INTEGER name=\"x\">3</INTEGER>\n    </OBJECT>\n</Preset>\n"},
    {2,
     "<?xml version=\"1.0\" encoding=\"utf-8\" ?><Preset version=\"2\" gain=\"0.5\" title=\"A b\" on=\"1\">"
     "<child x=\"3\" /></Preset>",
     "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<Preset version=\"2\" gain=\"0.5\" title=\"A b\" on=\"1\">\n"
     "    <child x=\"3\" />\n</Preset>\n"},
};

class XmlLayoutTest : public ::testing::TestWithParam<LayoutCase>
{};

TEST_P(XmlLayoutTest, WorkedExamplePrintsByteForByteAndReadsBack)
{
    const LayoutCase& c = GetParam();
    CXmlDataObject data("Preset", c.layout);
    ASSERT_TRUE(FilledExample().Serialize(data));
    const std::string text = Print(data);
    EXPECT_EQ(text, c.text);

    CXmlDataObject loaded("Root", c.layout);
    ASSERT_TRUE(Load(loaded, text));
    // Printing the loaded text gives it back unchanged, so a loaded document keeps its declaration
    // and its own root name rather than "Root".
    EXPECT_EQ(Print(loaded), c.text);
    CExample example;
    ASSERT_TRUE(example.DeSerialize(loaded));
    EXPECT_EQ(example.version, 2);
    EXPECT_EQ(example.gain, 0.5f);
    EXPECT_EQ(example.title, "A b");
    EXPECT_TRUE(example.on);
    EXPECT_EQ(example.child.x, 3);
}

TEST_P(XmlLayoutTest, WorkedExampleFileIsIndentedAndLoadsBack)
{
    const LayoutCase& c = GetParam();
    TemporaryFolder folder;
    const std::string path = folder.File("example.xml");
    CXmlDataObject data("Preset", c.layout);
    ASSERT_TRUE(FilledExample().Serialize(data));
    ASSERT_TRUE(data.SaveToFile(path.c_str()));
    EXPECT_EQ(FileContent(path), c.file);

    CXmlDataObject loaded("Root", c.layout);
    // The indented file loads to the same tree as the one-line text, so the indentation whitespace
    // is dropped on loading.
    ASSERT_TRUE(loaded.LoadFromFile(path.c_str()));
    EXPECT_EQ(Print(loaded), c.text);
}

TEST_P(XmlLayoutTest, OnlyConstructedPrintsAnEmptyRoot)
{
    CXmlDataObject data("Preset", GetParam().layout);
    // With nothing written, the root closes itself.
    EXPECT_EQ(Print(data), std::string(declaration) + "<Preset />");
}

INSTANTIATE_TEST_SUITE_P(Layouts, XmlLayoutTest, ::testing::ValuesIn(workedExample),
                         [](const ::testing::TestParamInfo<LayoutCase>& info) {
                             return "Layout" + std::to_string(info.param.layout);
                         });

// Floats and doubles are printed with as many digits as needed to read back exactly. For example
// 0.1f prints as 0.10000000149, 123456789.0f prints as the nearest float, 123456792, and values
// that are exact in few digits, like 0.5 or 440, stay short. In strings, & < > " and ' become
// entities and control characters become hexadecimal character references.
TEST(XmlDataObjectTest, ValueTexts)
{
    struct Case
    {
        std::function<void(CXmlDataObject&)> write;
        const char* text;
    };
    const Case cases[] = {
        {[](CXmlDataObject& d) { d.WriteBool("n", true); }, "1"},
        {[](CXmlDataObject& d) { d.WriteBool("n", false); }, "0"},
        {[](CXmlDataObject& d) { d.WriteInt("n", -12); }, "-12"},
        {[](CXmlDataObject& d) { d.WriteInt("n", 2147483647); }, "2147483647"},
        {[](CXmlDataObject& d) { d.WriteFloat("n", 0.5f); }, "0.5"},
        {[](CXmlDataObject& d) { d.WriteFloat("n", 440.0f); }, "440"},
        {[](CXmlDataObject& d) { d.WriteFloat("n", 0.1f); }, "0.10000000149"},
        {[](CXmlDataObject& d) { d.WriteFloat("n", 1e-7f); }, "1.0000000117e-07"},
        {[](CXmlDataObject& d) { d.WriteFloat("n", 123456789.0f); }, "123456792"},
        {[](CXmlDataObject& d) { d.WriteDouble("n", 0.1); }, "0.10000000000000000555"},
        {[](CXmlDataObject& d) { d.WriteDouble("n", 1e20); }, "1e+20"},
        {[](CXmlDataObject& d) { d.WriteString("n", "x & <y> \"z\" 'w'"); },
         "x &amp; &lt;y&gt; &quot;z&quot; &apos;w&apos;"},
        {[](CXmlDataObject& d) { d.WriteString("n", "a\tb\x01"); }, "a&#x09;b&#x01;"},
        {[](CXmlDataObject& d) { d.WriteData("n", "foo", 3); }, "Zm9v"},
    };
    for (const Case& c : cases)
    {
        CXmlDataObject data("R", 0);
        c.write(data);
        EXPECT_EQ(Print(data), std::string(declaration) + "<R><n>" + c.text + "</n></R>");
    }
}

TEST(XmlDataObjectTest, DataValuesUseTheDataElementInLayoutOne)
{
    CXmlDataObject data("R", 1);
    // In layout 1 binary data gets an element of its own kind, DATA, and still carries its key in
    // the name attribute.
    ASSERT_TRUE(data.WriteData("blob", "fo", 2));
    EXPECT_EQ(Print(data), std::string(declaration) + "<R><DATA name=\"blob\">Zm8=</DATA></R>");
}

TEST(XmlDataObjectTest, AttributeHoldingADoubleQuotePrintsInSingleQuotes)
{
    CXmlDataObject data("R", 2);
    ASSERT_TRUE(data.WriteString("t", "say \"hi\""));
    // An attribute whose value holds a double quote is printed in single quotes, and the quote is
    // still escaped.
    EXPECT_EQ(Print(data), std::string(declaration) + "<R t='say &quot;hi&quot;' />");
}

// ---------------------------------------------------------------------------------------------
// Values read back

TEST(XmlDataObjectTest, NumbersReadBackExactlyAfterPrinting)
{
    // Includes the most negative finite values and the smallest normal values of both types, so no
    // digit can be lost in printing.
    const float floats[] = {0.1f, 1e-7f, -3.4028235e38f, 1.17549435e-38f, 123456789.0f, 0.33333334f};
    const double doubles[] = {0.1, 1e20, -1.7976931348623157e308, 2.2250738585072014e-308, 1.0 / 3.0};
    CXmlDataObject data("R", 0);
    for (size_t i = 0; i < std::size(floats); ++i)
        ASSERT_TRUE(data.WriteFloat(("f" + std::to_string(i)).c_str(), floats[i]));
    for (size_t i = 0; i < std::size(doubles); ++i)
        ASSERT_TRUE(data.WriteDouble(("d" + std::to_string(i)).c_str(), doubles[i]));

    CXmlDataObject loaded("Root", 0);
    ASSERT_TRUE(Load(loaded, Print(data)));
    for (size_t i = 0; i < std::size(floats); ++i)
    {
        float value = 0;
        EXPECT_TRUE(loaded.ReadFloat(("f" + std::to_string(i)).c_str(), value));
        EXPECT_EQ(value, floats[i]);
    }
    for (size_t i = 0; i < std::size(doubles); ++i)
    {
        double value = 0;
        EXPECT_TRUE(loaded.ReadDouble(("d" + std::to_string(i)).c_str(), value));
        EXPECT_EQ(value, doubles[i]);
    }
}

// An int is parsed from the start of the text as far as it goes: 12.5 gives 12 and leading blanks
// are skipped. Text that is not a number or does not fit succeeds but leaves the destination at
// 99. Only an empty element or a missing name fails.
TEST(XmlDataObjectTest, NumberTextsParseAsFarAsTheyGo)
{
    struct Case
    {
        const char* document;
        bool result;
        int expected;
    };
    const Case cases[] = {
        {"<R><n>12.5</n></R>", true, 12},
        {"<R><n>  -7x</n></R>", true, -7},
        // Not a number: the read still succeeds and the destination keeps its value.
        {"<R><n>abc</n></R>", true, 99},
        {"<R><n>99999999999</n></R>", true, 99},
        {"<R><n /></R>", false, 99},
        {"<R><m>1</m></R>", false, 99},
    };
    for (const Case& c : cases)
    {
        CXmlDataObject data("Root", 0);
        ASSERT_TRUE(Load(data, c.document)) << c.document;
        int value = 99;
        EXPECT_EQ(data.ReadInt("n", value), c.result) << c.document;
        EXPECT_EQ(value, c.expected) << c.document;
    }
}

// Only the texts 0 and 1 change the value. Any other text still reads successfully but leaves the
// value as it was, which the two cases for true with both starting values show.
TEST(XmlDataObjectTest, BoolsReadOnlyTheNumbersZeroAndOne)
{
    struct Case
    {
        const char* text;
        bool initial;
        bool expected;
    };
    const Case cases[] = {
        {"1", false, true}, {"0", true, false}, {"true", false, false}, {"true", true, true}, {"2", false, false},
    };
    for (const Case& c : cases)
    {
        CXmlDataObject data("Root", 0);
        ASSERT_TRUE(Load(data, std::string("<R><b>") + c.text + "</b></R>"));
        bool value = c.initial;
        EXPECT_TRUE(data.ReadBool("b", value)) << c.text;
        EXPECT_EQ(value, c.expected) << c.text;
    }
}

// A value written as INTEGER in layout 1 can still be read as a float or as a string.
TEST(XmlDataObjectTest, TypedElementsReadAsAnyKind)
{
    CXmlDataObject data("R", 1);
    ASSERT_TRUE(data.WriteInt("n", 5));
    float value = 0;
    EXPECT_TRUE(data.ReadFloat("n", value));
    EXPECT_EQ(value, 5.0f);
    EXPECT_EQ(ReadString(data, "n"), "5");
}

TEST(XmlDataObjectTest, StringsKeepTheirBlanksExceptWhenOnlyBlanks)
{
    CXmlDataObject data("R", 0);
    ASSERT_TRUE(data.WriteString("empty", ""));
    ASSERT_TRUE(data.WriteString("blanks", "   "));
    ASSERT_TRUE(data.WriteString("padded", "  a b  "));
    ASSERT_TRUE(data.WriteString("lines", "one\ntwo\r\n"));
    // Line breaks are printed as character references so that loading keeps them. Blanks and
    // padding are printed as they are.
    EXPECT_EQ(Print(data), std::string(declaration) + "<R><empty></empty><blanks>   </blanks><padded>  a b  "
                                                      "</padded><lines>one&#x0A;two&#x0D;&#x0A;</lines></R>");
    EXPECT_EQ(ReadString(data, "empty"), "");

    CXmlDataObject loaded("Root", 0);
    ASSERT_TRUE(Load(loaded, Print(data)));
    EXPECT_EQ(ReadString(loaded, "empty"), "");
    // A string of blanks only comes back empty after loading, while the padding around other text
    // stays.
    EXPECT_EQ(ReadString(loaded, "blanks"), "");
    EXPECT_EQ(ReadString(loaded, "padded"), "  a b  ");
    EXPECT_EQ(ReadString(loaded, "lines"), "one\ntwo\r\n");
}

// Writing a null string succeeds in every layout and reads back as an empty string.
TEST(XmlDataObjectTest, NullStringIsWrittenAsEmpty)
{
    for (int layout = 0; layout <= 2; ++layout)
    {
        CXmlDataObject data("R", layout);
        EXPECT_TRUE(data.WriteString("s", nullptr));
        EXPECT_EQ(ReadString(data, "s"), "") << layout;
    }
}

TEST(XmlDataObjectTest, SpecialCharactersSurviveBothPrintedForms)
{
    // Text that looks like entities, markup, quotes, control bytes, a tab and a two-byte UTF-8
    // character must come back unchanged from both the printed string and the saved file.
    const std::string tricky = "&amp; &#x41; <tag> \"q\" 'a' \x01\x1f tab\t \xc3\xa4";
    TemporaryFolder folder;
    for (int layout = 0; layout <= 2; ++layout)
    {
        CXmlDataObject data("R", layout);
        ASSERT_TRUE(data.WriteString("s", tricky.c_str()));

        CXmlDataObject fromText("Root", layout);
        ASSERT_TRUE(Load(fromText, Print(data)));
        EXPECT_EQ(ReadString(fromText, "s"), tricky) << layout;

        const std::string path = folder.File(("s" + std::to_string(layout) + ".xml").c_str());
        ASSERT_TRUE(data.SaveToFile(path.c_str()));
        CXmlDataObject fromFile("Root", layout);
        ASSERT_TRUE(fromFile.LoadFromFile(path.c_str()));
        EXPECT_EQ(ReadString(fromFile, "s"), tricky) << layout;
    }
}

TEST(XmlDataObjectTest, BinaryDataReadsBackAndEmptyBlocksStayEmpty)
{
    const char bytes[] = {0, 1, 2, '\xff', 'x'};
    CXmlDataObject data("R", 0);
    ASSERT_TRUE(data.WriteData("bytes", bytes, 5));
    ASSERT_TRUE(data.WriteData("none", nullptr, 0));
    // A block of zero bytes prints as an empty element.
    EXPECT_EQ(Print(data), std::string(declaration) + "<R><bytes>AAEC/3g=</bytes><none></none></R>");

    CXmlDataObject loaded("Root", 0);
    ASSERT_TRUE(Load(loaded, Print(data)));
    // Checks the document as written and as loaded from its printed text, since both must give the
    // same blocks.
    for (CXmlDataObject* source : {&data, &loaded})
    {
        void* block = nullptr;
        int size = -1;
        ASSERT_TRUE(source->ReadData("bytes", block, size));
        std::unique_ptr<char[]> owned(static_cast<char*>(block));
        ASSERT_EQ(size, 5);
        EXPECT_EQ(memcmp(block, bytes, 5), 0);

        // Zero bytes read back as a block of zero bytes, before and after printing.
        void* empty = nullptr;
        size = -1;
        ASSERT_TRUE(source->ReadData("none", empty, size));
        std::unique_ptr<char[]> ownedEmpty(static_cast<char*>(empty));
        // An empty block reads back as a non-null allocation of size 0, which the caller still
        // frees.
        EXPECT_NE(empty, nullptr);
        EXPECT_EQ(size, 0);
    }
}

TEST(XmlDataObjectTest, ReadDataFailsWithoutData)
{
    struct Case
    {
        const char* document;
    };
    const Case cases[] = {
        {"<R><d>Zm9vY</d></R>"},
        {"<R><d>Zm9v!A==</d></R>"},
        {"<R><e>Zm9v</e></R>"},
    };
    for (const Case& c : cases)
    {
        CXmlDataObject data("Root", 0);
        ASSERT_TRUE(Load(data, c.document));
        // Points at the data object as a marker that the failed read must leave untouched and that
        // is never freed.
        void* block = reinterpret_cast<void*>(&data);
        int size = 42;
        EXPECT_FALSE(data.ReadData("d", block, size)) << c.document;
        EXPECT_EQ(block, reinterpret_cast<void*>(&data));
        EXPECT_EQ(size, 42);
    }
}

// ---------------------------------------------------------------------------------------------
// Writes, removal and clearing

TEST(XmlDataObjectTest, RewritingANameMovesItToTheEnd)
{
    CXmlDataObject data("R", 0);
    data.WriteInt("a", 1);
    data.WriteInt("b", 2);
    data.WriteString("a", "x");
    // Rewriting a key replaces its old value, even one of another kind, and moves it after the
    // values written since.
    EXPECT_EQ(Print(data), std::string(declaration) + "<R><b>2</b><a>x</a></R>");

    CXmlDataObject attributes("R", 2);
    attributes.WriteInt("a", 1);
    attributes.WriteInt("b", 2);
    attributes.WriteInt("a", 3);
    EXPECT_EQ(Print(attributes), std::string(declaration) + "<R b=\"2\" a=\"3\" />");
}

// Long lists are read by name through an index of the children: the first of two elements of
// one name is still the one found, and every change of the children is seen by the next read.
TEST(XmlDataObjectTest, LongListsReadByNameLikeShortOnes)
{
    const auto readInt = [](const CXmlDataObject& data, const std::string& name) {
        int value = -2;
        return data.ReadInt(name.c_str(), value) ? value : -3;
    };
    std::string text = "<R>";
    for (int i = 0; i < 1000; ++i)
        text += "<v" + std::to_string(i) + ">" + std::to_string(i) + "</v" + std::to_string(i) + ">";
    text += "<v500>-1</v500></R>";
    CXmlDataObject data("Root", 0);
    ASSERT_TRUE(Load(data, text));
    // Reads in reverse order so each lookup comes from the index rather than from the order of the
    // scan. For v500 the first of the two elements must win.
    for (int i = 999; i >= 0; --i)
        ASSERT_EQ(readInt(data, "v" + std::to_string(i)), i);
    EXPECT_FALSE(data.HasValue("v1000"));
    ASSERT_TRUE(data.RemoveValue("v500"));
    // After the first v500 is removed, the second one, holding -1, is the one found.
    EXPECT_EQ(readInt(data, "v500"), -1);
    ASSERT_TRUE(data.WriteInt("v1000", 7));
    EXPECT_EQ(readInt(data, "v1000"), 7);
    ASSERT_TRUE(data.WriteInt("v3", 30));
    EXPECT_EQ(readInt(data, "v3"), 30);
    // Clear and the load after it have to rebuild the index, or v999 would still be found or would
    // point at a removed node.
    data.Clear();
    EXPECT_FALSE(data.HasValue("v999"));
    ASSERT_TRUE(Load(data, "<R><v999>9</v999></R>"));
    EXPECT_EQ(readInt(data, "v999"), 9);

    // Layout 1 names its values in an attribute.
    CXmlDataObject typed("Root", 1);
    for (int i = 0; i < 1000; ++i)
        ASSERT_TRUE(typed.WriteInt(("v" + std::to_string(i)).c_str(), i));
    for (int i = 999; i >= 0; --i)
        ASSERT_EQ(readInt(typed, "v" + std::to_string(i)), i);
    ASSERT_TRUE(typed.RemoveValue("v10"));
    EXPECT_FALSE(typed.HasValue("v10"));
    // Removing v10 must not disturb the lookup of its neighbour.
    EXPECT_EQ(readInt(typed, "v11"), 11);
}

TEST(XmlDataObjectTest, RemoveValueRemovesOnlyTheFirstOfTwo)
{
    CXmlDataObject data("Root", 0);
    ASSERT_TRUE(Load(data, "<R><a>1</a><b>0</b><a>2</a></R>"));
    // Removes only the first element called a, so the later one with 2 becomes the one read.
    EXPECT_TRUE(data.RemoveValue("a"));
    int value = 0;
    EXPECT_TRUE(data.ReadInt("a", value));
    EXPECT_EQ(value, 2);
    // Removing a name that is not there still reports success.
    EXPECT_TRUE(data.RemoveValue("missing"));
}

// In layout 2 a child object is an element among attribute values. It counts as present and reads
// as an empty string, but not as an int, and it can be removed.
TEST(XmlDataObjectTest, AttributeLayoutFindsChildObjectsByName)
{
    CXmlDataObject data("R", 2);
    CTestObject child;
    child.write = [](IWriteDataStream& s) { return s.WriteInt("x", 1); };
    ASSERT_TRUE(data.WriteObject("c", child));
    EXPECT_TRUE(data.HasValue("c"));
    EXPECT_EQ(ReadString(data, "c"), "");
    int value = 0;
    EXPECT_FALSE(data.ReadInt("c", value));
    EXPECT_TRUE(data.RemoveValue("c"));
    EXPECT_FALSE(data.HasValue("c"));
}

TEST(XmlDataObjectTest, ClearEmptiesTheElement)
{
    for (int layout = 0; layout <= 2; ++layout)
    {
        CXmlDataObject data("R", layout);
        ASSERT_TRUE(FilledExample().Serialize(data));
        data.Clear();
        EXPECT_EQ(Print(data), std::string(declaration) + "<R />") << layout;
        EXPECT_FALSE(data.HasValue("version"));
        // The cleared element stays usable for new writes.
        EXPECT_TRUE(data.WriteInt("after", 1));
    }
}

TEST(XmlDataObjectTest, ObjectResultsArePassedOn)
{
    CXmlDataObject data("R", 0);
    CTestObject failing;
    failing.write = [](IWriteDataStream& s) {
        s.WriteInt("partial", 1);
        return false;
    };
    failing.read = [](const IReadDataStream&) { return false; };
    // The object's false is passed on, but the child element stays in the document with what the
    // object wrote before failing.
    EXPECT_FALSE(data.WriteObject("o", failing));
    // The child stays in the document whatever the object reported.
    EXPECT_EQ(Print(data), std::string(declaration) + "<R><o><partial>1</partial></o></R>");
    // A read passes on the object's false, and a missing child fails without calling the object.
    EXPECT_FALSE(data.ReadObject("o", failing));
    EXPECT_FALSE(data.ReadObject("missing", failing));
}

// ---------------------------------------------------------------------------------------------
// Names that are not XML names

TEST(XmlDataObjectTest, AnyNameLoadsBackInEveryLayout)
{
    // Names that are empty, numeric, spaced, full of markup, non-ASCII or carry a colon must load
    // back in every layout, both as value keys and, with an o prefix, as child object names.
    const char* const names[] = {"0",       "17",   "",          "a b",          "-x", ".x",
                                 "x<y>&\"", "_-30", "ItemName0", "\xc3\xa4rger", "a:b"};
    for (int layout = 0; layout <= 2; ++layout)
    {
        CXmlDataObject data("Preset", layout);
        for (size_t i = 0; i < std::size(names); ++i)
        {
            ASSERT_TRUE(data.WriteInt(names[i], static_cast<int>(i)));
            CTestObject child;
            child.write = [i](IWriteDataStream& s) { return s.WriteInt("v", static_cast<int>(i)); };
            ASSERT_TRUE(data.WriteObject((std::string("o") + names[i]).c_str(), child));
        }
        CXmlDataObject loaded("Root", layout);
        ASSERT_TRUE(Load(loaded, Print(data))) << Print(data);
        for (size_t i = 0; i < std::size(names); ++i)
        {
            int value = -1;
            EXPECT_TRUE(loaded.ReadInt(names[i], value)) << layout << " " << names[i];
            EXPECT_EQ(value, static_cast<int>(i));
            CTestObject child;
            int nested = -1;
            child.read = [&nested](const IReadDataStream& s) { return s.ReadInt("v", nested); };
            EXPECT_TRUE(loaded.ReadObject((std::string("o") + names[i]).c_str(), child)) << layout << " " << names[i];
            EXPECT_EQ(nested, static_cast<int>(i));
        }
    }
}

TEST(XmlDataObjectTest, NamesThatAreNotXmlNamesAreEscaped)
{
    struct Case
    {
        int layout;
        const char* name;
        const char* text;
    };
    // Names that are not XML names are written in an escaped form beginning with _-. A name that
    // itself begins with _- is escaped too, so an escaped name cannot be mistaken for a real one.
    // Layout 1 keeps the name in its attribute as it is, while layout 2 escapes the attribute
    // name.
    const Case cases[] = {
        {0, "0", "<R><_-30>5</_-30></R>"},
        {0, "a b", "<R><_-612062>5</_-612062></R>"},
        {0, "_-x", "<R><_-5F2D78>5</_-5F2D78></R>"},
        {0, "", "<R><_->5</_-></R>"},
        {0, "Item0", "<R><Item0>5</Item0></R>"},
        {1, "0", "<R><INTEGER name=\"0\">5</INTEGER></R>"},
        {2, "0", "<R _-30=\"5\" />"},
    };
    for (const Case& c : cases)
    {
        CXmlDataObject data("R", c.layout);
        ASSERT_TRUE(data.WriteInt(c.name, 5));
        EXPECT_EQ(Print(data), std::string(declaration) + c.text) << c.name;
    }
}

// ---------------------------------------------------------------------------------------------
// Loading

TEST(XmlDataObjectTest, BadDocumentsFailAndLeaveNoElement)
{
    std::string nested;
    // 100000 nested open tags, far beyond the nesting the loader takes.
    for (int i = 0; i < 100000; ++i)
        nested += "<a>";
    struct Case
    {
        std::string name;
        std::string text;
    };
    const Case cases[] = {
        {"empty", ""},
        {"no element", "just text"},
        {"declaration only", "<?xml version=\"1.0\"?>"},
        {"truncated", "<R><a>1</a>"},
        {"truncated tag", "<R><a"},
        {"mismatched", "<R><a></b></R>"},
        {"wrong end", "<R>x</Q>"},
        {"bad name", "<0>1</0>"},
        {"bad child name", "<R><0>1</0></R>"},
        {"embedded NUL", std::string("<R><a>1\0</a></R>", 16)},
        {"broken end tag", "<R><t>A &lt;b</t<![CDATA[x]]></R>"},
        {"unterminated comment", "<R><!-- </R>"},
        {"deep nesting", nested},
    };
    for (const Case& c : cases)
    {
        CXmlDataObject data("Preset", 0);
        // Puts a value in first, so the test can show that a failed load drops the old tree
        // instead of keeping it.
        ASSERT_TRUE(data.WriteInt("kept", 1));
        EXPECT_FALSE(Load(data, c.text)) << c.name;
        int value = 0;
        EXPECT_FALSE(data.ReadInt("kept", value)) << c.name;
        EXPECT_FALSE(data.HasValue("kept")) << c.name;
        // With no element every write, removal and save fails, and Clear does not bring an element
        // back.
        EXPECT_FALSE(data.WriteInt("x", 1)) << c.name;
        EXPECT_FALSE(data.WriteString("x", "y")) << c.name;
        EXPECT_FALSE(data.RemoveValue("x")) << c.name;
        data.Clear();
        char* text = nullptr;
        EXPECT_FALSE(data.SaveToString(text)) << c.name;
        // A failed save leaves the text pointer null, so nothing needs freeing.
        EXPECT_EQ(text, nullptr);

        // A later load that succeeds brings it back.
        EXPECT_TRUE(Load(data, "<R><k>4</k></R>"));
        EXPECT_TRUE(data.ReadInt("k", value));
        EXPECT_EQ(value, 4);
    }
    CXmlDataObject data("Preset", 0);
    // A null buffer and a negative length are refused like malformed text.
    EXPECT_FALSE(data.LoadFromBuffer(nullptr, 4));
    EXPECT_FALSE(data.LoadFromBuffer("<R />", -1));
    EXPECT_FALSE(data.HasValue("x"));
}

TEST(XmlDataObjectTest, ReasonableNestingLoads)
{
    // A "/>" inside an attribute value is no self-closing tag, so it does not hide depth.
    TemporaryFolder folder;
    const std::string path = folder.File("nested.xml");
    for (int depth : {100, 300})
    {
        std::string text;
        for (int i = 0; i < depth; ++i)
            text += "<a x=\"/>\">";
        for (int i = 0; i < depth; ++i)
            text += "</a>";
        WriteFile(path, text);
        CXmlDataObject data("Root", 0);
        // 100 levels load and 300 fail, even though each tag holds "/>" inside an attribute value,
        // so such a tag is counted as a real level.
        EXPECT_EQ(data.LoadFromFile(path.c_str()), depth == 100) << depth;
    }
    std::string text;
    // 200 levels of a still load: comments, CDATA, processing instructions and self-closing tags
    // inside each level do not count as further nesting, even with < in them.
    for (int i = 0; i < 200; ++i)
        text += "<a><!-- <b> --><c /><![CDATA[<d>]]><?pi <e>?>";
    for (int i = 0; i < 200; ++i)
        text += "</a>";
    CXmlDataObject data("Root", 0);
    EXPECT_TRUE(Load(data, text));
}

// Texts that would cost TinyXML far more time or memory than their size are refused before it
// sees them, from a buffer and from a file alike; texts up to the limits load.
TEST(XmlDataObjectTest, TextsBeyondTheNodeAndAttributeLimitsFailLikeMalformedOnes)
{
    const auto attributes = [](int count) {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
        return text;
    };
    const auto elements = [](const std::string& piece, int count) {
        std::string text = "<R>";
        for (int i = 0; i < count; ++i)
            text += piece;
        return text + "</R>";
    };
    struct Case
    {
        const char* name;
        std::string text;
        bool loads;
    };
    const Case cases[] = {
        {"256 attributes", "<R" + attributes(256) + " />", true},
        {"257 attributes", "<R" + attributes(257) + " />", false},
        {"200,000 attributes", "<R" + attributes(200000) + " />", false},
        {"100,000 nodes", "<R>x" + elements("<a>1</a>", 49999).substr(3), true},
        {"100,001 nodes", "<R>x" + elements("<a>1</a>", 50000).substr(3), false},
        {"a million elements", elements("<a/>", 1000000), false},
        {"a million comments", elements("<!---->", 1000000), false},
    };
    TemporaryFolder folder;
    const std::string path = folder.File("large.xml");
    for (const Case& c : cases)
    {
        // Loads in the attribute layout, so the attribute a255 can be read as a value.
        CXmlDataObject data("Root", Quarn::Serialization::XmlLayoutAttributes);
        EXPECT_EQ(Load(data, c.text), c.loads) << c.name;
        if (c.loads)
        {
            EXPECT_TRUE(data.HasValue("a255") || data.HasValue("a")) << c.name;
        }
        WriteFile(path, c.text);
        // The same limits apply when the text comes from a file.
        EXPECT_EQ(data.LoadFromFile(path.c_str()), c.loads) << c.name;
    }
}

// Files are taken only when regular and within the caller's limit, and the failure says why; a
// save never goes over what is not a regular file and says why not.
TEST(XmlDataObjectTest, FilesThatAreNoFileOrTooLargeAreRefusedWithTheirReason)
{
    TemporaryFolder folder;
    WriteFile(folder.File("good.xml"), "<Root><a>1</a></Root>");
    WriteFile(folder.File("bad.xml"), "<Root><a>1</b></Root>");
    ASSERT_EQ(mkfifo(folder.File("fifo.xml").c_str(), 0600), 0);
    const struct
    {
        const char* name;
        size_t limit;
        const char* reason;  // null: loaded
    } cases[] = {
        {"good.xml", 21, nullptr},
        {"good.xml", 20, Platform::kFileTooLarge},
        {"bad.xml", 100, CXmlDataObject::kXmlMalformed},
        {"fifo.xml", 100, Platform::kFileNotRegular},
        {"missing.xml", 100, Platform::kFileMissing},
    };
    for (const auto& c : cases)
    {
        CXmlDataObject data("Root", 0);
        const char* reason = "unset";
        // On success the reason is set to null; on failure it names the cause with one of the
        // shared constants.
        EXPECT_EQ(data.LoadFromFile(folder.File(c.name).c_str(), c.limit, &reason), c.reason == nullptr) << c.name;
        EXPECT_EQ(reason, c.reason) << c.name;
        // After a failed load there is no root element, so the root name is null.
        EXPECT_EQ(data.GetRootName() != nullptr, c.reason == nullptr) << c.name;
    }

    CXmlDataObject data("Root", 0);
    data.WriteInt("a", 2);
    std::string error;
    // A save over a FIFO is refused without opening it, and the message says what the path is.
    EXPECT_FALSE(data.SaveToFile(folder.File("fifo.xml").c_str(), &error));
    EXPECT_NE(error.find("it is a FIFO, not a file"), std::string::npos) << error;
    // Saving over an existing regular file replaces its content.
    EXPECT_TRUE(data.SaveToFile(folder.File("good.xml").c_str(), &error)) << error;
    EXPECT_NE(FileContent(folder.File("good.xml")).find("<a>2</a>"), std::string::npos);
}

TEST(XmlDataObjectTest, MangledTextsLoadOrFailButNeverCrash)
{
    const std::string original =
        "<?xml version=\"1.0\" encoding=\"utf-8\" ?><!-- c --><Preset a=\"1\" b='x&amp;'><v>2</v>"
        "<t>A &lt;b</t><![CDATA[x]]><o><x>3</x><e /></o><?pi x?></Preset>";
    const char pieces[] = "<>/?!-=\"'&;[]ax \n";
    // A fixed seed gives the same 3000 mutated texts on every run, so any failure can be repeated.
    unsigned int seed = 12345;
    auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7fff;
    };
    int loaded = 0;
    for (int i = 0; i < 3000; ++i)
    {
        std::string text = original;
        // Makes one to four random changes per text, each replacing, inserting or deleting a
        // single character from pieces; the sizeof minus one leaves out the terminating NUL.
        for (unsigned int m = 0, count = 1 + next() % 4; m < count && !text.empty(); ++m)
        {
            const size_t at = next() % text.size();
            const char piece = pieces[next() % (sizeof(pieces) - 1)];
            switch (next() % 3)
            {
            case 0: text[at] = piece; break;
            case 1: text.insert(at, 1, piece); break;
            default: text.erase(at, 1); break;
            }
        }
        CXmlDataObject data("Root", 0);
        if (Load(data, text))
        {
            ++loaded;
            // A text that loads has to print something.
            EXPECT_EQ(Print(data).empty(), false);
        }
        else
            EXPECT_FALSE(data.HasValue("v"));
    }
    // Some mutations must still load, so the test covers both outcomes.
    EXPECT_GT(loaded, 0);
}

TEST(XmlDataObjectTest, TextsEndingInsideAUtf8SequenceLoadOrFailWithinTheirBytes)
{
    // TinyXML takes a UTF-8 sequence whole: a lead byte among the last bytes makes it step
    // over the end of the text. Loads from an exactly sized buffer and from a file.
    const std::string bom = "\xef\xbb\xbf";
    const std::string declaration = "<?xml version=\"1.0\"?>";
    struct Case
    {
        std::string text;
        bool loads;
    };
    std::vector<Case> cases = {
        {declaration + "<abcdefghijklmnop>\xE0", false},
        {declaration + "<a b=\"\xF0", false},
        {bom + "<a>\xC2", false},
        {bom + "<a b='x\xF4\x8F", false},
        {declaration + "<a>\xF0\x90", false},
        {declaration + "<a/>\xE0", true},
        {declaration + "<a/>\n\xF0", true},
        {"<?xml version=\"1.0\" encoding=\"latin1\"?><a>\xE0", false},
    };
    // Every lead byte as the last, second last and third last byte of a text node and of an
    // attribute value.
    for (int lead = 0xC2; lead <= 0xF4; ++lead)
    {
        for (const char* after : {"", "x", "xy"})
        {
            const std::string tail = std::string(1, static_cast<char>(lead)) + after;
            cases.push_back({declaration + "<a>" + tail, false});
            cases.push_back({declaration + "<a b=\"" + tail, false});
        }
    }
    TemporaryFolder folder;
    const std::string path = folder.File("tail.xml");
    for (const Case& c : cases)
    {
        // Copies the text into a buffer of exactly its size with no terminator, so any read past
        // the end leaves the allocation.
        std::unique_ptr<char[]> exact(new char[c.text.size()]);
        memcpy(exact.get(), c.text.data(), c.text.size());
        CXmlDataObject fromBuffer("Root", 0);
        EXPECT_EQ(fromBuffer.LoadFromBuffer(exact.get(), static_cast<int>(c.text.size())), c.loads) << c.text;

        WriteFile(path, c.text);
        CXmlDataObject fromFile("Root", 0);
        EXPECT_EQ(fromFile.LoadFromFile(path.c_str()), c.loads) << c.text;
    }
}

TEST(XmlDataObjectTest, NestingGuardSeesWhatTheParserSees)
{
    // The guard honours quotes where TinyXML does (declaration values) and ignores them where
    // it does not (unknown tags), so no nesting it would reach goes unseen.
    std::string deep;
    for (int i = 0; i < 200000; ++i)
        deep += "<a>";
    // Each case hides the start of the deep nesting behind quotes or markup in places where
    // TinyXML does or does not honour quotes; every one must still be refused.
    const std::string cases[] = {
        "<?xml version=\"><!--\" ?>" + deep,
        "<?xml version='><!--' encoding=\"utf-8\" ?>" + deep,
        "<?xml version=\"1.0\" encoding='><![CDATA[' ?>" + deep,
        "<!DOCTYPE R \"><!--\">" + deep,
        "<R><!x \"><!--\">" + deep + "</R>",
    };
    TemporaryFolder folder;
    const std::string path = folder.File("deep.xml");
    for (const std::string& text : cases)
    {
        CXmlDataObject fromBuffer("Root", 0);
        EXPECT_FALSE(Load(fromBuffer, text)) << text.substr(0, 40);
        WriteFile(path, text);
        CXmlDataObject fromFile("Root", 0);
        EXPECT_FALSE(fromFile.LoadFromFile(path.c_str())) << text.substr(0, 40);
    }
}

TEST(XmlDataObjectTest, DeclarationValuesWithQuotesOrMarkupSurviveSaving)
{
    // Each declaration is loaded, printed and loaded again; the second print equals the first,
    // which is the expected text, and the value inside still reads.
    struct Case
    {
        std::string text;
        std::string printed;
    };
    const Case cases[] = {
        {"<?xml version='1.0\"' ?><R><v>1</v></R>", "<?xml version=\"1.0&quot;\" ?><R><v>1</v></R>"},
        {"<?xml version=\"><!--\" ?><R><v>1</v></R>", "<?xml version=\"&gt;&lt;!--\" ?><R><v>1</v></R>"},
        {"<?xml version=\"1.0\" encoding=\"&lt;x&gt;&amp;\" standalone='&quot;&apos;' ?><R><v>1</v></R>",
         "<?xml version=\"1.0\" encoding=\"&lt;x&gt;&amp;\" standalone=\"&quot;&apos;\" ?><R><v>1</v></R>"},
        {"<?xml version=\"1&#x9;0\" ?><R><v>1</v></R>", "<?xml version=\"1&#x09;0\" ?><R><v>1</v></R>"},
        {"<?xml version=\"1.0\" encoding=\"utf-8\" ?><R><v>1</v></R>",
         "<?xml version=\"1.0\" encoding=\"utf-8\" ?><R><v>1</v></R>"},
    };
    TemporaryFolder folder;
    const std::string first = folder.File("first.xml");
    const std::string second = folder.File("second.xml");
    for (const Case& c : cases)
    {
        CXmlDataObject data("Root", 0);
        ASSERT_TRUE(Load(data, c.text)) << c.text;
        EXPECT_EQ(Print(data), c.printed);
        CXmlDataObject again("Root", 0);
        ASSERT_TRUE(Load(again, Print(data))) << Print(data);
        EXPECT_EQ(Print(again), c.printed);
        int value = 0;
        EXPECT_TRUE(again.ReadInt("v", value));
        EXPECT_EQ(value, 1);

        ASSERT_TRUE(data.SaveToFile(first.c_str()));
        CXmlDataObject fromFile("Root", 0);
        ASSERT_TRUE(fromFile.LoadFromFile(first.c_str())) << FileContent(first);
        ASSERT_TRUE(fromFile.SaveToFile(second.c_str()));
        // Saving the loaded file again gives the same bytes, so the declaration is stable through
        // a file round trip.
        EXPECT_EQ(FileContent(second), FileContent(first));
    }
}

TEST(XmlDataObjectTest, StringsThatAreNotUtf8ReadBackByteForByte)
{
    // Bytes that are not valid UTF-8 must come back byte for byte, whether used as a value or as a
    // name.
    const std::string texts[] = {
        "Caf\xE9",                  // Latin-1
        "\xE9",                     // alone
        "\x80 \xBF",                // stray continuation bytes
        "\xE2\x82",                 // a sequence cut short
        "\xC0\xAF",                 // overlong
        "\xED\xA0\x80",             // a surrogate
        "\xED\xB2\x80\xED\xB3\xBF", // the stored form of bytes, as text
        "\xF4\x90\x80\x80",         // above U+10FFFF
        "\xFF<&>\"'\xE9",           // next to escaped characters
        "\xEF\xBB\xBFx",            // a leading U+FEFF, which TinyXML skips before names
        "\xEF\xBF\xBF",              // U+FFFF alone, which TinyXML would drop as white space
        "\xE2\x82\xAC \xC3\xA9 \xF0\x9D\x84\x9E", // well-formed, kept as it is
    };
    TemporaryFolder folder;
    const std::string path = folder.File("strings.xml");
    for (int layout : {0, 1, 2})
    {
        for (const std::string& text : texts)
        {
            CXmlDataObject data("Preset", layout);
            ASSERT_TRUE(data.WriteString("name", text.c_str()));
            ASSERT_TRUE(data.WriteString(text.c_str(), "value"));
            // A value after the odd bytes has to read back too, so those bytes cannot swallow the
            // text that follows them.
            ASSERT_TRUE(data.WriteInt("after", 5));
            EXPECT_EQ(ReadString(data, "name"), text);

            CXmlDataObject fromText("Root", layout);
            ASSERT_TRUE(Load(fromText, Print(data))) << layout << " " << Print(data);
            ASSERT_TRUE(data.SaveToFile(path.c_str()));
            CXmlDataObject fromFile("Root", layout);
            ASSERT_TRUE(fromFile.LoadFromFile(path.c_str())) << layout << " " << FileContent(path);
            for (const CXmlDataObject* loaded : {&fromText, &fromFile})
            {
                EXPECT_EQ(ReadString(*loaded, "name"), text) << layout;
                EXPECT_EQ(ReadString(*loaded, text.c_str()), "value") << layout;
                int value = 0;
                EXPECT_TRUE(loaded->ReadInt("after", value));
                EXPECT_EQ(value, 5);
            }
        }
    }
    // Well-formed text is stored as it is.
    CXmlDataObject data("Preset", 0);
    ASSERT_TRUE(data.WriteString("t", "\xC3\xA9"));
    // Well-formed UTF-8 is printed unchanged.
    EXPECT_EQ(Print(data), std::string(declaration) + "<Preset><t>\xC3\xA9</t></Preset>");
}

TEST(XmlDataObjectTest, LoadedTextsThatAreNotUtf8KeepTheirBytesThroughSaving)
{
    // Documents from elsewhere: Latin-1 declared as such, and bytes that TinyXML took as the
    // start of a longer sequence in a document declared as UTF-8.
    struct Case
    {
        std::string text;
        std::string value;
    };
    // Documents from elsewhere keep their bytes through printing and loading again. As the third
    // case shows, the text after such a byte stays as written, entity included.
    const Case cases[] = {
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><R><t>Caf\xE9</t></R>", "Caf\xE9"},
        {"<?xml version=\"1.0\"?><R><t>Caf\xE9 au lait</t></R>", "Caf\xE9 au lait"},
        {"<?xml version=\"1.0\"?><R><t>\xE9&lt;b</t></R>", "\xE9&lt;b"},
        {"<?xml version=\"1.0\" encoding=\"\xE9\"?><R><t>\xE9</t></R>", "\xE9"},
    };
    for (const Case& c : cases)
    {
        CXmlDataObject data("Root", 0);
        ASSERT_TRUE(Load(data, c.text)) << c.text;
        EXPECT_EQ(ReadString(data, "t"), c.value);
        CXmlDataObject again("Root", 0);
        ASSERT_TRUE(Load(again, Print(data))) << Print(data);
        EXPECT_EQ(ReadString(again, "t"), c.value);
        // A second print equals the first, so the kept bytes are stable.
        EXPECT_EQ(Print(again), Print(data));
    }
}

TEST(XmlDataObjectTest, AngleBracketsInQuotedValuesDoNotEndATag)
{
    CXmlDataObject data("Root", 2);
    // Quoted > and /> do not end a tag; in layout 2 the root's attributes read as values and the
    // child element counts as present.
    ASSERT_TRUE(Load(data, "<R a=\"x>y\" b='/>'><c d=\">\" /></R>"));
    EXPECT_EQ(ReadString(data, "a"), "x>y");
    EXPECT_EQ(ReadString(data, "b"), "/>");
    EXPECT_TRUE(data.HasValue("c"));
}

TEST(XmlDataObjectTest, LoadedDocumentKeepsItsOwnDeclaration)
{
    struct Case
    {
        std::string text;
        std::string printed;
    };
    const Case cases[] = {
        {"<R><a>1</a></R>", "<R><a>1</a></R>"},
        {"<?xml version=\"1.0\" ?>\n<R>\n<a>1</a>\n</R>", "<?xml version=\"1.0\" ?><R><a>1</a></R>"},
        // A NUL after the document inside the length is harmless, as is anything after it.
        {std::string("<R />\0", 6), "<R />"},
        {"<R /><!-- after -->trailing", "<R />"},
        {"<!-- before --><R />", "<!-- before --><R />"},
    };
    for (const Case& c : cases)
    {
        CXmlDataObject data("Preset", 0);
        ASSERT_TRUE(Load(data, c.text)) << c.text;
        EXPECT_EQ(Print(data), c.printed);
    }
}

TEST(XmlDataObjectTest, FilesKeepAByteOrderMarkOnlyWhenTheyHadOne)
{
    TemporaryFolder folder;
    const std::string bom = "\xef\xbb\xbf";
    struct Case
    {
        std::string content;
        bool keepsMark;
    };
    // The saved file keeps the byte order mark only when the loaded file began with one. CRLF line
    // ends in the input come out as plain newlines, since saving re-indents the tree.
    const Case cases[] = {
        {bom + "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n<R>\r\n    <a>1</a>\r\n</R>\r\n", true},
        {"<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<R>\n    <a>1</a>\n</R>\n", false},
    };
    for (const Case& c : cases)
    {
        const std::string in = folder.File(c.keepsMark ? "in_bom.xml" : "in.xml");
        const std::string out = folder.File(c.keepsMark ? "out_bom.xml" : "out.xml");
        WriteFile(in, c.content);
        CXmlDataObject data("Root", 0);
        ASSERT_TRUE(data.LoadFromFile(in.c_str()));
        int value = 0;
        EXPECT_TRUE(data.ReadInt("a", value));
        EXPECT_EQ(value, 1);
        ASSERT_TRUE(data.SaveToFile(out.c_str()));
        const std::string expected = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<R>\n    <a>1</a>\n</R>\n";
        EXPECT_EQ(FileContent(out), (c.keepsMark ? bom : std::string()) + expected);
    }
}

TEST(XmlDataObjectTest, FileFailures)
{
    TemporaryFolder folder;
    CXmlDataObject data("Preset", 0);
    EXPECT_FALSE(data.LoadFromFile((folder.path + "/missing.xml").c_str()));
    EXPECT_FALSE(data.HasValue("x"));

    const std::string broken = folder.File("broken.xml");
    WriteFile(broken, "<R><a>1</b></R>");
    EXPECT_FALSE(data.LoadFromFile(broken.c_str()));
    const std::string empty = folder.File("empty.xml");
    WriteFile(empty, "");
    EXPECT_FALSE(data.LoadFromFile(empty.c_str()));
    // A null path fails instead of being opened.
    EXPECT_FALSE(data.LoadFromFile(nullptr));

    CXmlDataObject other("Preset", 0);
    EXPECT_FALSE(other.SaveToFile((folder.path + "/no/such/folder.xml").c_str()));
    // Saving to a folder that does not exist, or to a null path, fails.
    EXPECT_FALSE(other.SaveToFile(nullptr));

    // A data object whose load failed does not overwrite a file with nothing.
    const std::string kept = folder.File("kept.xml");
    WriteFile(kept, "<R><a>1</a></R>");
    // data's last load failed, so it has no element; the save fails and leaves the existing file
    // untouched.
    EXPECT_FALSE(data.SaveToFile(kept.c_str()));
    EXPECT_EQ(FileContent(kept), "<R><a>1</a></R>");
}

TEST(XmlDataObjectTest, SaveThatCannotBeWrittenWholeKeepsTheFileThere)
{
    TemporaryFolder folder;
    const std::string kept = folder.File("kept.xml");
    const std::string before = "<Preset><gain>0.5</gain></Preset>";
    WriteFile(kept, before);

    CXmlDataObject data("Preset", Quarn::Serialization::XmlLayoutElements);
    // 4096 characters make the printed document larger than the 1024-byte limit set below.
    ASSERT_TRUE(data.WriteString("name", std::string(4096, 'x').c_str()));

    // A file size limit stands in for a full disk: the write stops part-way.
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // SIGXFSZ is ignored, so going over the limit makes the write fail instead of ending the
    // process. The old handler is restored just after the save.
    void (*oldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
    rlimit limited = old;
    limited.rlim_cur = 1024;
    // Only the soft limit is lowered, so it can be raised back to the old value afterwards.
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const bool saved = data.SaveToFile(kept.c_str());
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(saved);
    // The failed save must leave the old content in place.
    EXPECT_EQ(FileContent(kept), before);
    unlink(kept.c_str());
    // After kept is unlinked the folder must be empty; rmdir fails if the save left its unfinished
    // text beside the file. The destructor's own rmdir then finds nothing left to remove.
    EXPECT_EQ(rmdir(folder.path.c_str()), 0) << "the unfinished text was left beside the file";
}

}  // namespace
