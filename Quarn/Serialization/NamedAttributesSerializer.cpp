/*
 * Stores an attribute set as a "count" followed by one name/value object per attribute, each keyed
 * by its decimal index, and rebuilds a set from that form. Serialize walks the name and value
 * iterators side by side. DeSerialize clears the set before reading each index back.
 */
#include "Quarn/Serialization/NamedAttributesSerializer.h"

#include <memory>
#include <string>

#include "Quarn/Containers/NamedAttributes.h"
#include "Quarn/Serialization/SerializableNamedValue.h"
#include "Quarn/Serialization/SerializationUtils.h"

namespace Quarn {
namespace Serialization {

bool CNamedAttributesSerializer::Serialize(IWriteDataStream& stream) const
{
    if (attributes == nullptr)
        return false;
    std::unique_ptr<Containers::IConstValueIterator<const char*>> names(attributes->NewNameIterator());
    std::unique_ptr<Containers::IConstValueIterator<const char*>> values(attributes->NewValueIterator());
    // Without both iterators nothing can be written, and the caller must know.
    if (!names || !values)
        return false;

    // The stored count must come before the items, so a first pass counts the names alone. The
    // pair loop below stops when either iterator ends.
    int count = 0;
    for (names->First(); !names->IsEnd(); names->Next())
        ++count;
    bool result = stream.WriteInt("count", count);

    int i = 0;
    // Both iterators are rewound because the counting pass left the name iterator at its end.
    names->First();
    values->First();
    while (!names->IsEnd() && !values->IsEnd())
    {
        const TSerializableNamedValue<char*> attribute(names->GetValue(), values->GetValue());
        if (!stream.WriteObject(std::to_string(i).c_str(), attribute))
            result = false;
        names->Next();
        values->Next();
        ++i;
    }
    return result;
}

bool CNamedAttributesDeSerializer::DeSerialize(const IReadDataStream& stream)
{
    if (attributes == nullptr)
        return false;
    attributes->Clear();
    int count = 0;
    // A missing count still succeeds, leaving the set emptied by the Clear above.
    if (!stream.ReadInt("count", count))
        return true;
    if (!IsValidCount(count))
        return false;
    bool result = true;
    for (int i = 0; i < count; ++i)
    {
        TSerializableNamedValue<char*> attribute;
        if (!stream.ReadObject(std::to_string(i).c_str(), attribute))
            result = false;
        // The attribute is set even after a failed read, and a text that could not be read stays
        // "". For example, a missing "value" stores the name with an empty value.
        attributes->SetValue(attribute.GetName(), attribute.GetValue());
    }
    return result;
}

}  // namespace Serialization
}  // namespace Quarn
