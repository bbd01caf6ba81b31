#pragma once

#include <string>

#include "Quarn/Serialization/Serializable.h"
#include "Quarn/Serialization/SerializationUtils.h"

namespace Quarn {
namespace Serialization {

// Writes a standard list of serialisable items as "<prefix>Count" and "<prefix><i>". Every
// item is written even after a failure; the result is true only when all writes succeeded.
template <class L>
class TStdContainerSerializer : public virtual ISerialize
{
public:
    TStdContainerSerializer(const L* list, const char* prefix) : list(list), prefix(prefix) {}

    bool Serialize(IWriteDataStream& stream) const override
    {
        bool result = stream.WriteInt(MakeCountKey(prefix).c_str(), int(list->size()));
        int i = 0;
        for (const auto& item : *list)
        {
            const ISerialize& serializable = item;
            if (!stream.WriteObject(MakeItemKey(prefix, i).c_str(), serializable))
                result = false;
            ++i;
        }
        return result;
    }

private:
    const L* list;
    const char* prefix;
};

// Appends the items stored as "<prefix>Count" and "<prefix><i>" to a standard list (which is
// not emptied first). Items are appended in order until the first one that cannot be read;
// the result is true only when the count and every item were read. A negative or absurdly
// large count fails without reading any item.
template <class Item, class L>
class TStdContainerDeSerializer : public virtual IDeSerialize
{
public:
    TStdContainerDeSerializer(L* list, const char* prefix) : list(list), prefix(prefix) {}

    bool DeSerialize(const IReadDataStream& stream) override
    {
        int count = 0;
        if (!stream.ReadInt(MakeCountKey(prefix).c_str(), count))
            return false;
        if (!IsValidCount(count))
            return false;
        for (int i = 0; i < count; ++i)
        {
            Item item;
            IDeSerialize& deserializable = item;
            // Once an item fails, later ones would be read only to be thrown away, so the
            // walk ends there; the result is the same.
            if (!stream.ReadObject(MakeItemKey(prefix, i).c_str(), deserializable))
                return false;
            list->push_back(item);
        }
        return true;
    }

private:
    L* list;
    const char* prefix;
};

}  // namespace Serialization
}  // namespace Quarn
