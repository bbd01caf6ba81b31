/*
 * Tests how objects whose class is known only at run time are written and rebuilt. CTypeSerializer
 * writes an object, or a null, under the keys isNull, type and content. TRuntimeDeSerializer reads
 * these back, asks CObjectsFactory for the class named by type, and reads content into the new
 * object. The fixture registers CRecord and CUnreadable before each test; other classes are left
 * out or registered by hand to make creation fail or never end. The named wrappers pair a name key
 * with a value key, and the tests check that one part is still tried when the other fails.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Quarn/Runtime/ObjectFactory.h"
#include "Quarn/Serialization/MemDataObject.h"
#include "Quarn/Serialization/SerializableNamedPointer.h"
#include "Quarn/Serialization/SerializableNamedValue.h"
#include "Quarn/Serialization/TypeSerializer.h"
#include "Quarn/Serialization/StreamTestHelpers.h"

namespace {

using namespace Quarn::Serialization;
using Quarn::Runtime::CObjectsFactory;
using QuarnTests::CFailingStream;
using QuarnTests::CRecord;

// A record of another class, never registered with the factory.
class CUnregistered : public CRecord
{
public:
    // An identifier that no registration in this file names, so the reader cannot create an object
    // for it.
    const char* GetTypeId() const override { return "{DEADBEEF-0000-4000-8000-000000000000}"; }
};

// A record whose class has no identifier.
class CAnonymous : public CRecord
{
public:
    // With no identifier the serializer writes a single value and still reports success; only the
    // read fails.
    const char* GetTypeId() const override { return nullptr; }
};

// A registered class whose content can never be read back; counts its live objects.
class CUnreadable : public CRecord
{
public:
    // Construction and destruction keep alive equal to the number of live objects, which
    // UnknownOrUnreadableClassesFailWithoutLeaking checks.
    CUnreadable() { ++alive; }
    ~CUnreadable() override { --alive; }
    // Always fails, so the reader is left holding an object it has just created and has to delete
    // it.
    bool DeSerialize(const IReadDataStream&) override { return false; }
    const char* GetTypeId() const override { return GetClassTypeId(); }
    static const char* GetClassTypeId() { return "{0A1B2C3D-0000-4abc-8000-0000000BAD00}"; }
    // Shared by every test and never reset; only one test checks it.
    static int alive;
};
int CUnreadable::alive = 0;

class TypeSerializerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Runs before each test, so every test can rebuild CRecord and CUnreadable through the
        // singleton factory.
        Quarn::Runtime::RegisterClass<CRecord>(CObjectsFactory::Instance());
        Quarn::Runtime::RegisterClass<CUnreadable>(CObjectsFactory::Instance());
    }

    // Gives "<missing>" or "<null>" for a failed read or a null text, so an expected identifier
    // can never match by accident. The caller owns the text ReadString hands out and frees it with
    // delete[].
    static std::string Text(const IReadDataStream& stream, const char* name)
    {
        char* text = nullptr;
        if (!stream.ReadString(name, text))
            return "<missing>";
        std::string result = text != nullptr ? text : "<null>";
        delete[] text;
        return result;
    }
};

TEST_F(TypeSerializerTest, MemberRoundTripsWithItsClass)
{
    CRecord record(3, 0.75f, "three");
    CMemDataObject stream;
    ASSERT_TRUE(CTypeSerializer(&record).Serialize(stream));
    // Starts as true so the check below proves the stream really held false.
    bool isNull = true;
    EXPECT_TRUE(stream.ReadBool("isNull", isNull));
    EXPECT_FALSE(isNull);
    EXPECT_EQ(CRecord::GetClassTypeId(), Text(stream, "type"));
    EXPECT_TRUE(stream.HasValue("content"));

    TRuntimeDeSerializer<CRecord> reader;
    ASSERT_TRUE(reader.DeSerialize(stream));
    // Detach hands the object to the unique_ptr; the reader keeps no pointer, as the last check
    // shows.
    std::unique_ptr<CRecord> back(reader.Detach());
    ASSERT_NE(nullptr, back);
    EXPECT_EQ(record, *back);
    EXPECT_EQ(nullptr, reader.GetResult());
}

TEST_F(TypeSerializerTest, NullMemberWritesOnlyIsNull)
{
    CMemDataObject stream;
    ASSERT_TRUE(CTypeSerializer(nullptr).Serialize(stream));
    // A null member writes only its isNull value, and reading it succeeds with a null result.
    EXPECT_EQ(1, stream.GetCount());
    TRuntimeDeSerializer<CRecord> reader;
    EXPECT_TRUE(reader.DeSerialize(stream));
    EXPECT_EQ(nullptr, reader.GetResult());
}

TEST_F(TypeSerializerTest, MemberWithoutClassIdentifierCannotBeRebuilt)
{
    CAnonymous anonymous;
    CMemDataObject stream;
    EXPECT_TRUE(CTypeSerializer(&anonymous).Serialize(stream));
    EXPECT_EQ(1, stream.GetCount());
    TRuntimeDeSerializer<CRecord> reader;
    EXPECT_FALSE(reader.DeSerialize(stream));
    EXPECT_EQ(nullptr, reader.GetResult());
}

TEST_F(TypeSerializerTest, UnknownOrUnreadableClassesFailWithoutLeaking)
{
    CUnregistered unregistered;
    CMemDataObject stream;
    ASSERT_TRUE(CTypeSerializer(&unregistered).Serialize(stream));
    TRuntimeDeSerializer<CRecord> reader;
    // The type names a class no factory knows, so creation fails and no result is kept.
    EXPECT_FALSE(reader.DeSerialize(stream));
    EXPECT_EQ(nullptr, reader.GetResult());

    // A registered class asked for through an interface it was not registered as.
    CRecord record;
    // The stream is written again with CRecord's type, which is registered only under CRecord's
    // own interface.
    ASSERT_TRUE(CTypeSerializer(&record).Serialize(stream));
    TRuntimeDeSerializer<CUnreadable> wrongInterface;
    EXPECT_FALSE(wrongInterface.DeSerialize(stream));

    // Created, but its content does not read: the new object is deleted again.
    CUnreadable unreadable;
    ASSERT_TRUE(CTypeSerializer(&unreadable).Serialize(stream));
    TRuntimeDeSerializer<CUnreadable> unreadableReader;
    EXPECT_FALSE(unreadableReader.DeSerialize(stream));
    EXPECT_EQ(nullptr, unreadableReader.GetResult());
    // The only live CUnreadable is the local one, so the reader deleted the object it created.
    EXPECT_EQ(1, CUnreadable::alive);
}

TEST_F(TypeSerializerTest, WriteFailuresAreReported)
{
    CRecord record(1, 1.0f, "one");
    // Each key is failed on its own; Serialize has to report every one of them, so none of its
    // write results may be ignored.
    for (const char* failing : {"isNull", "type", "content"})
    {
        CFailingStream stream;
        stream.failingWrites = {failing};
        EXPECT_FALSE(CTypeSerializer(&record).Serialize(stream)) << failing;
    }
    // The object's own Serialize fails on a stream that works, and that failure must reach the
    // caller.
    record.failSerialize = true;
    CMemDataObject stream;
    EXPECT_FALSE(CTypeSerializer(&record).Serialize(stream));
}

TEST_F(TypeSerializerTest, MissingKeysFailTheRead)
{
    CRecord record(1, 1.0f, "one");
    for (const char* missing : {"isNull", "type", "content"})
    {
        CMemDataObject stream;
        ASSERT_TRUE(CTypeSerializer(&record).Serialize(stream));
        // Any one of the three keys missing makes the read fail and leaves no object.
        stream.RemoveValue(missing);
        TRuntimeDeSerializer<CRecord> reader;
        EXPECT_FALSE(reader.DeSerialize(stream)) << missing;
        EXPECT_EQ(nullptr, reader.GetResult());
    }
}

TEST_F(TypeSerializerTest, BottomlessMembersFailInsteadOfOverflowing)
{
    // A record whose content holds a record member, whose content holds another, without end.
    class CChain : public CRecord
    {
    public:
        // Reads a further record member called next from the same stream, so each level asks for
        // one more level.
        bool DeSerialize(const IReadDataStream& stream) override
        {
            TRuntimeDeSerializer<CRecord> next;
            const bool ok = stream.ReadObject("next", next);
            // Deletes whatever the nested reader built, so nothing is lost whether the read worked
            // or not.
            delete next.Detach();
            return ok;
        }
    };
    class CBottomless : public QuarnTests::CBottomlessStream
    {
    public:
        bool ReadString(const char* name, char*& value) const override
        {
            // The type key names the chain class, so every level the reader creates is another
            // CChain.
            text = std::string(name) == "type" ? CChainId() : "x";
            return CBottomlessStream::ReadString(name, value);
        }
        static const char* CChainId() { return "{0A1B2C3D-0000-4abc-8000-00000000C4A1}"; }
        mutable std::string text;
    };
    struct CChainFactory : public Quarn::Runtime::IObjectFactory
    {
        // Ignores both identifiers and always makes a CChain. The cast to CRecord* comes before
        // the conversion to void*, so a reader casting back to CRecord* gets the right address.
        void* Create(const char*, const char*) const override { return static_cast<CRecord*>(new CChain()); }
        void* Create(const char* id) const override { return Create(id, id); }
    };
    // Static, so the factory outlives the test that registers it with the singleton.
    static CChainFactory factory;
    // Registers the chain identifier under CRecord's interface, so TRuntimeDeSerializer<CRecord>
    // accepts it.
    CObjectsFactory::Instance().Register(CBottomless::CChainId(), CRecord::GetClassTypeId(), &factory);

    CBottomless stream;
    TRuntimeDeSerializer<CRecord> reader;
    // The nesting never ends, so the read has to stop with a failure instead of recursing until
    // the stack runs out.
    EXPECT_FALSE(reader.DeSerialize(stream));
    EXPECT_EQ(nullptr, reader.GetResult());
}

TEST(NamedValueTest, ValuesRoundTripAndMissingPartsFail)
{
    CMemDataObject stream;
    ASSERT_TRUE((TSerializableNamedValue<int>("count", -4).Serialize(stream)));
    TSerializableNamedValue<int> number;
    EXPECT_TRUE(number.DeSerialize(stream));
    EXPECT_STREQ("count", number.GetName());
    EXPECT_EQ(-4, number.GetValue());

    ASSERT_TRUE((TSerializableNamedValue<float>("gain", 0.5f).Serialize(stream)));
    TSerializableNamedValue<float> level;
    EXPECT_TRUE(level.DeSerialize(stream));
    EXPECT_EQ(0.5f, level.GetValue());

    // The char* form copies the text, and GetValue compares equal to what was written.
    ASSERT_TRUE((TSerializableNamedValue<char*>("skin", "dark.xml").Serialize(stream)));
    TSerializableNamedValue<char*> text;
    EXPECT_TRUE(text.DeSerialize(stream));
    EXPECT_STREQ("skin", text.GetName());
    EXPECT_STREQ("dark.xml", text.GetValue());

    // The value is read even when the name is missing.
    stream.RemoveValue("name");
    TSerializableNamedValue<char*> nameless("old", "old");
    // The missing name fails the read, yet the value is still taken while the name keeps its old
    // text.
    EXPECT_FALSE(nameless.DeSerialize(stream));
    EXPECT_STREQ("old", nameless.GetName());
    EXPECT_STREQ("dark.xml", nameless.GetValue());

    CFailingStream failing;
    failing.failingWrites = {"name"};
    // A failed name write fails Serialize, but the value is still written.
    EXPECT_FALSE((TSerializableNamedValue<int>("n", 1).Serialize(failing)));
    EXPECT_TRUE(failing.HasValue("value"));
}

TEST_F(TypeSerializerTest, NamedTypedPointerRebuildsItsObject)
{
    CRecord record(5, 5.0f, "five");
    CMemDataObject stream;
    ASSERT_TRUE((TSerializableNamedTypedPointer<CRecord>("curve", &record).Serialize(stream)));

    TSerializableNamedTypedPointer<CRecord> back("old", new CRecord());
    // Reading replaces the CRecord the wrapper was built with by a newly created copy of the
    // written record.
    EXPECT_TRUE(back.DeSerialize(stream));  // deletes the object it held first
    // The test takes ownership of the rebuilt object and frees it itself.
    std::unique_ptr<CRecord> object(back.GetObject());
    ASSERT_NE(nullptr, object);
    EXPECT_EQ(record, *object);
    EXPECT_STREQ("curve", back.GetName());

    // A stored null object counts as a failure.
    ASSERT_TRUE((TSerializableNamedTypedPointer<CRecord>("none", nullptr).Serialize(stream)));
    TSerializableNamedTypedPointer<CRecord> none;
    // A stored null counts as a failure, though the name is still read and no object is kept.
    EXPECT_FALSE(none.DeSerialize(stream));
    EXPECT_EQ(nullptr, none.GetObject());
    EXPECT_STREQ("none", none.GetName());

    CFailingStream failing;
    failing.failingWrites = {"name"};
    // As with named values, the value is written even after the name fails.
    EXPECT_FALSE((TSerializableNamedTypedPointer<CRecord>("n", &record).Serialize(failing)));
    EXPECT_TRUE(failing.HasValue("value"));
}

TEST_F(TypeSerializerTest, NamedTypedPointerWithoutNameKeepsNoObject)
{
    // A list reader drops such an entry; an object left in it would be lost.
    CRecord record(7, 7.0f, "seven");
    CMemDataObject stream;
    ASSERT_TRUE((TSerializableNamedTypedPointer<CRecord>("curve", &record).Serialize(stream)));
    stream.RemoveValue("name");

    TSerializableNamedTypedPointer<CRecord> back;
    // Without a name the read fails and the rebuilt object is not kept in the wrapper, so
    // GetObject stays null.
    EXPECT_FALSE(back.DeSerialize(stream));
    EXPECT_EQ(nullptr, back.GetObject());
}

TEST(NamedPointerTest, ReadsIntoThePointedObject)
{
    CRecord record(6, 6.0f, "six");
    CMemDataObject stream;
    ASSERT_TRUE((TSerializableNamedPointer<CRecord>("template", &record).Serialize(stream)));

    CRecord target;
    // This wrapper reads into an object the caller provides instead of creating one, so the empty
    // name given here is simply overwritten.
    TSerializableNamedPointer<CRecord> back("", &target);
    EXPECT_TRUE(back.DeSerialize(stream));
    EXPECT_STREQ("template", back.GetName());
    EXPECT_EQ(record, target);

    stream.RemoveValue("name");
    CRecord second;
    TSerializableNamedPointer<CRecord> nameless("", &second);
    EXPECT_FALSE(nameless.DeSerialize(stream));
    EXPECT_EQ(record, second);  // the object is read whatever the name gave

    record.failSerialize = true;
    // The pointed object's failing Serialize fails the whole write.
    EXPECT_FALSE((TSerializableNamedPointer<CRecord>("template", &record).Serialize(stream)));
}

}  // namespace
