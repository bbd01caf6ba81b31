#pragma once

namespace Quarn {
namespace Serialization {

class ISerialize;
class IDeSerialize;

// Named, typed values read back from a stream. Names are NUL-terminated texts compared exactly.
// Every operation returns true when the value existed and could be read as the kind asked for;
// on failure the destination is left as it was. No operation throws.
class IReadDataStream
{
public:
    virtual bool ReadBool(const char* name, bool& value) const = 0;
    virtual bool ReadInt(const char* name, int& value) const = 0;
    virtual bool ReadFloat(const char* name, float& value) const = 0;
    virtual bool ReadDouble(const char* name, double& value) const = 0;
    // On success value is a new[] NUL-terminated copy (or null for a stored null text) that the
    // caller frees with delete[].
    virtual bool ReadString(const char* name, char*& value) const = 0;
    // On success data is a new[] copy of size bytes (or null and 0) that the caller frees with
    // delete[].
    virtual bool ReadData(const char* name, void*& data, int& size) const = 0;
    // The object reads itself from the nested value; the result is the object's.
    virtual bool ReadObject(const char* name, IDeSerialize& object) const = 0;
    virtual ~IReadDataStream() {}
};

// Named, typed values written into a stream. Writing a name that exists replaces its value,
// whatever its kind. Every operation returns whether the value was written; none throws.
class IWriteDataStream
{
public:
    virtual bool WriteBool(const char* name, const bool& value) = 0;
    virtual bool WriteInt(const char* name, const int& value) = 0;
    virtual bool WriteFloat(const char* name, const float& value) = 0;
    virtual bool WriteDouble(const char* name, const double& value) = 0;
    virtual bool WriteString(const char* name, const char* value) = 0;
    virtual bool WriteData(const char* name, const void* data, int size) = 0;
    // The object writes itself into a new nested value.
    virtual bool WriteObject(const char* name, const ISerialize& object) = 0;
    virtual ~IWriteDataStream() {}
};

// A stream that can be read and written, with the operations every implementation has.
class IReadWriteDataStream : public virtual IReadDataStream, public virtual IWriteDataStream
{
public:
    // True when a value of that name exists, whatever its kind.
    virtual bool HasValue(const char* name) const = 0;
    virtual bool RemoveValue(const char* name) = 0;
    virtual void Clear() = 0;
    ~IReadWriteDataStream() override {}
};

}  // namespace Serialization
}  // namespace Quarn
