#pragma once

#include <string>

#include "Quarn/Serialization/Serializable.h"
#include "Quarn/Serialization/SerializableNamedValue.h"
#include "Quarn/Serialization/TypeSerializer.h"

namespace Quarn {
namespace Serialization {

// A name with an object held through the interface I (an ITypeSerializable), written as "name"
// and "value", the latter through CTypeSerializer so that the object's class is rebuilt on
// reading. The holder does not own the object: its destructor leaves it alive for its user,
// who takes it with GetObject after a read.
template <class I>
class TSerializableNamedTypedPointer : public virtual ISerializable
{
public:
    TSerializableNamedTypedPointer() : object(nullptr) {}
    TSerializableNamedTypedPointer(const char* name, I* object) : name(name != nullptr ? name : ""), object(object) {}

    bool Serialize(IWriteDataStream& stream) const override
    {
        const bool nameOk = stream.WriteString("name", name.c_str());
        const CTypeSerializer member(object);
        const bool valueOk = stream.WriteObject("value", member);
        return nameOk && valueOk;
    }

    // Deletes the object held, then reads a new one. True only when both values were read and
    // an object was created (a stored null object counts as a failure); after a failure the
    // entry holds no object.
    bool DeSerialize(const IReadDataStream& stream) override
    {
        delete object;
        object = nullptr;
        const bool nameOk = Private::ReadText(stream, "name", name);
        TRuntimeDeSerializer<I> reader;
        const bool valueOk = stream.ReadObject("value", reader);
        object = valueOk ? reader.Detach() : nullptr;
        if (nameOk && valueOk && object != nullptr)
            return true;
        // A reader drops an entry it could not read whole; its object must not be left behind.
        delete object;
        object = nullptr;
        return false;
    }

    const char* GetName() const { return name.c_str(); }
    void SetName(const char* newName) { name = newName != nullptr ? newName : ""; }
    I* GetObject() const { return object; }
    // Replaces the object held without deleting the previous one.
    void SetObject(I* newObject) { object = newObject; }

private:
    std::string name;
    I* object;
};

// A name with an object of type T (serialisable, never null, not owned), written as "name" and
// "value".
template <class T>
class TSerializableNamedPointer : public virtual ISerializable
{
public:
    TSerializableNamedPointer(const char* name, T* object) : name(name != nullptr ? name : ""), object(object) {}

    bool Serialize(IWriteDataStream& stream) const override
    {
        const bool nameOk = stream.WriteString("name", name.c_str());
        const ISerialize& value = *object;
        const bool valueOk = stream.WriteObject("value", value);
        return nameOk && valueOk;
    }

    // The object is read even when the name is missing; true only when both were read.
    bool DeSerialize(const IReadDataStream& stream) override
    {
        const bool nameOk = Private::ReadText(stream, "name", name);
        IDeSerialize& value = *object;
        const bool valueOk = stream.ReadObject("value", value);
        return nameOk && valueOk;
    }

    const char* GetName() const { return name.c_str(); }
    void SetName(const char* newName) { name = newName != nullptr ? newName : ""; }
    T* GetObject() const { return object; }

private:
    std::string name;
    T* object;
};

}  // namespace Serialization
}  // namespace Quarn
