#pragma once

#include "Quarn/Serialization/DataStream.h"
#include "Quarn/Serialization/TypeSerializer.h"

namespace Quarn {
namespace Math {

// Members of composite function objects are stored as run-time typed members: "isNull",
// then "type" (the class identifier) and "content".

// Writes member under name; true when the stream took it.
inline bool WriteFunctionMember(Serialization::IWriteDataStream& stream, const char* name,
                                const Serialization::ITypeSerializable* member) {
  const Serialization::CTypeSerializer serializer(member);
  return stream.WriteObject(name, serializer);
}

// Reads the member stored under name as I and hands it over, or returns null when it cannot
// be rebuilt. A member stored as null also gives null: a composite cannot work without its
// members, so the caller treats it like a failed read and takes its fallback.
template <class I>
I* ReadFunctionMember(const Serialization::IReadDataStream& stream, const char* name) {
  Serialization::TRuntimeDeSerializer<I> reader;
  const bool read = stream.ReadObject(name, reader);
  I* result = reader.Detach();
  if (!read) {
    // A stream may refuse the value after the object was built; nothing is kept then.
    delete result;
    return nullptr;
  }
  return result;
}

} // namespace Math
} // namespace Quarn
