#pragma once

#include <string>
#include <vector>

#include "Quarn/Serialization/DataStream.h"
#include "Quarn/Serialization/SerializationUtils.h"
#include "Quarn/Serialization/TypeSerializer.h"

namespace Quarn {
namespace Math {

// Members of composite function objects are stored as run-time typed members: "isNull",
// then "type" (the class identifier) and "content".

// Writes member under name; true when the stream took it.
inline bool WriteFunctionMember(Serialization::IWriteDataStream& stream, const char* name,
                                const Serialization::ITypeSerializable* member)
{
    const Serialization::CTypeSerializer serializer(member);
    return stream.WriteObject(name, serializer);
}

// Reads the member stored under name as I and hands it over, or returns null when it cannot
// be rebuilt. A member stored as null also gives null: a composite cannot work without its
// members, so the caller treats it like a failed read and takes its fallback. Where a stored
// null is a valid state, read tells it apart: true for a null member, false for a failed read.
template <class I>
I* ReadFunctionMember(const Serialization::IReadDataStream& stream, const char* name, bool* read = nullptr)
{
    Serialization::TRuntimeDeSerializer<I> reader;
    const bool ok = stream.ReadObject(name, reader);
    I* result = reader.Detach();
    if (read != nullptr)
        *read = ok;
    if (!ok)
    {
        // A stream may refuse the value after the object was built; nothing is kept then.
        delete result;
        return nullptr;
    }
    return result;
}

// Writes a list of function objects (a vector of pointers to I) in the vector layout: the count
// under the prefix followed by "Count", then each entry as a run-time typed member under the
// prefix followed by its index, a null entry marked "isNull".
template <class Vector>
class TFunctionListWriter : public virtual Serialization::ISerialize
{
public:
    TFunctionListWriter(const Vector& functions, const char* prefix) : functions(functions), prefix(prefix) {}

    bool Serialize(Serialization::IWriteDataStream& stream) const override
    {
        const int count = functions.GetSize();
        bool result = stream.WriteInt(Serialization::MakeCountKey(prefix).c_str(), count);
        for (int i = 0; i < count; ++i)
            result = WriteFunctionMember(stream, Serialization::MakeItemKey(prefix, i).c_str(), functions[i]) && result;
        return result;
    }

private:
    const Vector& functions;
    const char* prefix;
};

// Reads a list written by TFunctionListWriter, null entries included. The objects are handed
// over only when the whole list was read; whatever the reader still holds is deleted with it.
template <class I>
class TFunctionListReader : public virtual Serialization::IDeSerialize
{
public:
    explicit TFunctionListReader(const char* prefix) : prefix(prefix) {}
    ~TFunctionListReader() override { DeleteRead(); }

    TFunctionListReader(const TFunctionListReader&) = delete;
    TFunctionListReader& operator=(const TFunctionListReader&) = delete;

    bool DeSerialize(const Serialization::IReadDataStream& stream) override
    {
        DeleteRead();
        int count = 0;
        if (!stream.ReadInt(Serialization::MakeCountKey(prefix).c_str(), count) || !Serialization::IsValidCount(count))
            return false;
        for (int i = 0; i < count; ++i)
        {
            bool itemRead = false;
            I* object = ReadFunctionMember<I>(stream, Serialization::MakeItemKey(prefix, i).c_str(), &itemRead);
            if (!itemRead)
            {
                DeleteRead();
                return false;
            }
            read.push_back(object);
        }
        complete = true;
        return true;
    }

    // Moves the objects read into vector, sized to their number; false, with vector untouched,
    // when no complete list was read.
    template <class Vector>
    bool HandOver(Vector& vector)
    {
        if (!complete)
            return false;
        vector.SetSize(int(read.size()), true);
        for (int i = 0; i < int(read.size()); ++i)
            vector[i] = read[i];
        read.clear();
        complete = false;
        return true;
    }

private:
    void DeleteRead()
    {
        for (I* object : read)
            delete object;
        read.clear();
        complete = false;
    }

    const char* prefix;
    std::vector<I*> read;
    bool complete = false;
};

}  // namespace Math
}  // namespace Quarn
