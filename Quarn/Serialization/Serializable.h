#pragma once

#include "Quarn/Serialization/DataStream.h"

namespace Quarn {
namespace Serialization {

// An object that writes itself into a stream.
class ISerialize
{
public:
    virtual bool Serialize(IWriteDataStream& stream) const = 0;
    virtual ~ISerialize() {}
};

// An object that reads itself back from a stream.
class IDeSerialize
{
public:
    virtual bool DeSerialize(const IReadDataStream& stream) = 0;
    virtual ~IDeSerialize() {}
};

class ISerializable : public virtual ISerialize, public virtual IDeSerialize
{
public:
    ~ISerializable() override {}
};

// A serialisable object that reports the class identifier (a braced GUID text) of its concrete
// class, under which the object factory rebuilds it.
class ITypeSerializable : public virtual ISerializable
{
public:
    virtual const char* GetTypeId() const = 0;
    ~ITypeSerializable() override {}
};

}  // namespace Serialization
}  // namespace Quarn
