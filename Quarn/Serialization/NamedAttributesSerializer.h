#pragma once

#include "Quarn/Serialization/Serializable.h"

namespace Quarn {
namespace Containers {
class CNamedAttributes;
}

namespace Serialization {

// Writes an attribute set as "count" and one object per attribute under its bare index ("0",
// "1", ...), each holding "name" and "value". Every attribute is written even after a failure;
// the result is false when the set could not be walked or any write failed.
class CNamedAttributesSerializer : public virtual ISerialize
{
public:
    explicit CNamedAttributesSerializer(const Containers::CNamedAttributes* attributes) : attributes(attributes) {}

    bool Serialize(IWriteDataStream& stream) const override;

private:
    const Containers::CNamedAttributes* attributes;
};

// Replaces the attributes of a set by those stored as above. A missing "count" leaves the set
// empty and succeeds; a negative or absurdly large count leaves it empty and fails. Every index
// below the count is read; an attribute that cannot be read is still set from what was read
// (missing texts are empty) and makes the result false.
class CNamedAttributesDeSerializer : public virtual IDeSerialize
{
public:
    explicit CNamedAttributesDeSerializer(Containers::CNamedAttributes* attributes) : attributes(attributes) {}

    bool DeSerialize(const IReadDataStream& stream) override;

private:
    Containers::CNamedAttributes* attributes;
};

// Both of the above over one attribute set.
class CSerializableNamedAttributes : public virtual ISerializable
{
public:
    explicit CSerializableNamedAttributes(Containers::CNamedAttributes* attributes)
        : serializer(attributes), deSerializer(attributes)
    {}

    bool Serialize(IWriteDataStream& stream) const override { return serializer.Serialize(stream); }
    bool DeSerialize(const IReadDataStream& stream) override { return deSerializer.DeSerialize(stream); }

private:
    CNamedAttributesSerializer serializer;
    CNamedAttributesDeSerializer deSerializer;
};

}  // namespace Serialization
}  // namespace Quarn
