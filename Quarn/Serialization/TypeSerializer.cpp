#include "Quarn/Serialization/TypeSerializer.h"

namespace Quarn {
namespace Serialization {

bool CTypeSerializer::Serialize(IWriteDataStream& stream) const
{
    if (!stream.WriteBool("isNull", member == nullptr))
        return false;
    if (member == nullptr)
        return true;
    const char* type = member->GetTypeId();
    // A member without a class identifier cannot be rebuilt; only "isNull" is written and the
    // reader fails at "type".
    if (type == nullptr)
        return true;
    if (!stream.WriteString("type", type))
        return false;
    const ISerialize& content = *member;
    return stream.WriteObject("content", content);
}

}  // namespace Serialization
}  // namespace Quarn
