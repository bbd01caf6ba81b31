#pragma once

#include "Quarn/Runtime/ObjectFactory.h"
#include "Quarn/Serialization/Serializable.h"
#include "Quarn/Serialization/SerializationUtils.h"

namespace Quarn {
namespace Serialization {

// Writes a member held through an interface: "isNull", then the class identifier under "type"
// and the member's own values under "content", so that TRuntimeDeSerializer can rebuild an
// object of the same class.
class CTypeSerializer : public virtual ISerialize
{
public:
    explicit CTypeSerializer(const ITypeSerializable* member = nullptr) : member(member) {}

    bool Serialize(IWriteDataStream& stream) const override;

    const ITypeSerializable* GetMember() const { return member; }
    void SetMember(const ITypeSerializable* newMember) { member = newMember; }

private:
    const ITypeSerializable* member;
};

// Rebuilds a member written by CTypeSerializer: creates an object of the stored class as I
// through the object factory and lets it read its content. After a successful read the caller
// takes the result over; the deserializer never deletes a result it handed out.
template <class I>
class TRuntimeDeSerializer : public virtual IDeSerialize
{
public:
    TRuntimeDeSerializer() : result(nullptr) {}

    bool DeSerialize(const IReadDataStream& stream) override
    {
        result = nullptr;
        bool isNull = false;
        if (!stream.ReadBool("isNull", isNull))
            return false;
        if (isNull)
            return true;
        CNestingGuard guard;
        if (guard.IsTooDeep())
            return false;
        char* type = nullptr;
        if (!stream.ReadString("type", type))
            return false;
        I* created = Runtime::CreateObject<I>(type);
        if (created == nullptr)
        {
            delete[] type;
            return false;
        }
        IDeSerialize& target = *created;
        const bool ok = stream.ReadObject("content", target);
        if (ok)
            result = created;
        else
            delete created;
        delete[] type;
        return ok;
    }

    // The object read (null before reading, after a failure and for a stored null member).
    I* GetResult() const { return result; }
    // Hands the result over and forgets it.
    I* Detach()
    {
        I* detached = result;
        result = nullptr;
        return detached;
    }

private:
    I* result;
};

}  // namespace Serialization
}  // namespace Quarn
