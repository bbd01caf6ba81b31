/*
 * These are the stream and record helpers used by the serialization tests. CFailingStream is a
 * memory stream that refuses chosen names. CCountingReader wraps any read stream and counts the
 * calls made through it. CBottomlessStream answers every read so that nested objects never end.
 * CNestedView captures a nested memory value as stored. CRecord is a small type-serialisable
 * record whose Serialize can be told to report failure after it has written its fields.
 */
#pragma once

#include <set>
#include <string>

#include "Quarn/Runtime/ObjectFactory.h"
#include "Quarn/Serialization/MemDataObject.h"
#include "Quarn/Serialization/Serializable.h"

namespace QuarnTests {

using namespace Quarn::Serialization;

// A memory stream whose writes and reads of chosen names fail, to drive the failure paths of
// the serializers.
class CFailingStream : public CMemDataObject
{
public:
    // These sets hold exact, case-sensitive names whose writes, or whose reads, return false
    // without touching the underlying memory object.
    std::set<std::string> failingWrites;
    std::set<std::string> failingReads;

    bool Fails(const std::set<std::string>& names, const char* name) const { return names.count(name) != 0; }

    bool WriteBool(const char* n, const bool& v) override
    {
        // The && stops before the base write, so nothing is stored under a failing name.
        return !Fails(failingWrites, n) && CMemDataObject::WriteBool(n, v);
    }
    bool WriteInt(const char* n, const int& v) override
    {
        return !Fails(failingWrites, n) && CMemDataObject::WriteInt(n, v);
    }
    bool WriteFloat(const char* n, const float& v) override
    {
        return !Fails(failingWrites, n) && CMemDataObject::WriteFloat(n, v);
    }
    bool WriteDouble(const char* n, const double& v) override
    {
        return !Fails(failingWrites, n) && CMemDataObject::WriteDouble(n, v);
    }
    bool WriteString(const char* n, const char* v) override
    {
        return !Fails(failingWrites, n) && CMemDataObject::WriteString(n, v);
    }
    bool WriteData(const char* n, const void* d, int s) override
    {
        return !Fails(failingWrites, n) && CMemDataObject::WriteData(n, d, s);
    }
    bool WriteObject(const char* n, const ISerialize& o) override
    {
        return !Fails(failingWrites, n) && CMemDataObject::WriteObject(n, o);
    }

    // Only the bool, int, string and object reads are overridden. Float, double and data reads
    // ignore failingReads.
    bool ReadBool(const char* n, bool& v) const override
    {
        return !Fails(failingReads, n) && CMemDataObject::ReadBool(n, v);
    }
    bool ReadInt(const char* n, int& v) const override
    {
        return !Fails(failingReads, n) && CMemDataObject::ReadInt(n, v);
    }
    bool ReadString(const char* n, char*& v) const override
    {
        return !Fails(failingReads, n) && CMemDataObject::ReadString(n, v);
    }
    bool ReadObject(const char* n, IDeSerialize& o) const override
    {
        return !Fails(failingReads, n) && CMemDataObject::ReadObject(n, o);
    }
};

// Forwards every read to another stream and counts the reads, to show how much of a stream
// a reader walks.
class CCountingReader : public virtual IReadDataStream
{
public:
    explicit CCountingReader(const IReadDataStream& inner) : inner(inner) {}

    // This member is mutable because the read methods are const.
    mutable int reads = 0;

    // The comma operator counts the call first, then returns whatever the inner stream returns.
    bool ReadBool(const char* n, bool& v) const override { return ++reads, inner.ReadBool(n, v); }
    bool ReadInt(const char* n, int& v) const override { return ++reads, inner.ReadInt(n, v); }
    bool ReadFloat(const char* n, float& v) const override { return ++reads, inner.ReadFloat(n, v); }
    bool ReadDouble(const char* n, double& v) const override { return ++reads, inner.ReadDouble(n, v); }
    bool ReadString(const char* n, char*& v) const override { return ++reads, inner.ReadString(n, v); }
    bool ReadData(const char* n, void*& d, int& s) const override { return ++reads, inner.ReadData(n, d, s); }
    bool ReadObject(const char* n, IDeSerialize& o) const override { return ++reads, inner.ReadObject(n, o); }

private:
    // Holds a reference, so the wrapped stream must outlive this reader.
    const IReadDataStream& inner;
};

// A read stream that never ends: every nested object holds another one, as damaged or hostile
// stored data might. Counts read as 1, type codes
// ("type") as 0 (object), names as "x", and "isNull" as false.
class CBottomlessStream : public virtual IReadDataStream
{
public:
    bool ReadBool(const char*, bool& value) const override
    {
        value = false;
        return true;
    }
    bool ReadInt(const char* name, int& value) const override
    {
        // Every int read gives 1, except "type", which gives typeValue.
        value = std::string(name) == "type" ? typeValue : intValue;
        return true;
    }
    bool ReadFloat(const char*, float&) const override { return false; }
    bool ReadDouble(const char*, double&) const override { return false; }
    bool ReadString(const char*, char*& value) const override
    {
        // Each call allocates a fresh terminated copy of text, to be released with delete[] as
        // ReadString callers do.
        value = new char[text.size() + 1];
        text.copy(value, text.size());
        value[text.size()] = '\0';
        return true;
    }
    bool ReadData(const char*, void*&, int&) const override { return false; }
    // Hands the object this same stream again, so each nested read sees the same endless
    // structure.
    bool ReadObject(const char*, IDeSerialize& object) const override { return object.DeSerialize(*this); }

    int typeValue = 0;
    int intValue = 1;
    std::string text = "x";
};

// Looks at a nested value of a memory stream as it is stored, without interpreting it.
class CNestedView : public virtual IDeSerialize
{
public:
    bool DeSerialize(const IReadDataStream& stream) override
    {
        // Succeeds only when the nested value reaches it as a CMemDataObject. The pointer is
        // borrowed from that stream and is valid only while the stream lives.
        view = dynamic_cast<const CMemDataObject*>(&stream);
        return view != nullptr;
    }
    const CMemDataObject* view = nullptr;
};

// A serialisable test record: an int, a float and a text, plus an optional failure.
class CRecord : public virtual ITypeSerializable
{
public:
    CRecord() {}
    CRecord(int number, float level, const char* label) : number(number), level(level), label(label) {}

    bool Serialize(IWriteDataStream& stream) const override
    {
        // Each write runs before its result is combined with ok, so all three fields are written
        // even after an earlier failure.
        bool ok = stream.WriteInt("number", number);
        ok = stream.WriteFloat("level", level) && ok;
        ok = stream.WriteString("label", label.c_str()) && ok;
        // failSerialize turns the result into false only after every field has been written.
        return ok && !failSerialize;
    }

    bool DeSerialize(const IReadDataStream& stream) override
    {
        bool ok = stream.ReadInt("number", number);
        ok = stream.ReadFloat("level", level) && ok;
        char* text = nullptr;
        if (stream.ReadString("label", text))
        {
            // A stored null label becomes an empty string, and the label is left unchanged when
            // its read fails.
            label = text != nullptr ? text : "";
            delete[] text;
        }
        else
        {
            ok = false;
        }
        return ok;
    }

    const char* GetTypeId() const override { return GetClassTypeId(); }
    static const char* GetClassTypeId() { return "{0A1B2C3D-0000-4abc-8000-00000000CAFE}"; }

    bool operator==(const CRecord& other) const
    {
        // Compares levels exactly, which the round-trip tests rely on to show floats come back bit
        // for bit.
        return number == other.number && level == other.level && label == other.label;
    }

    int number = 0;
    float level = 0.0f;
    std::string label;
    bool failSerialize = false;
};

}  // namespace QuarnTests
