#pragma once

#include <string>
#include <type_traits>

#include "Quarn/Serialization/Serializable.h"
#include "Quarn/Serialization/SerializationUtils.h"

namespace Quarn {
namespace Serialization {

// Writes a dynamic vector (Quarn::Core::TDynamicVector or TNCDynamicVector) as the count under
// "<prefix>Count" and item i under "<prefix><i>": each item writes itself as an object, except
// floats, which are written as floats. Every item is written even after a failure; the result
// is true only when all writes succeeded. The prefix text must outlive the serializer.
template <class V>
class TVectorSerializer : public virtual ISerialize
{
public:
    typedef typename V::ElementType ElementType;

    TVectorSerializer(const V* vector, const char* prefix) : vector(vector), prefix(prefix) {}

    bool Serialize(IWriteDataStream& stream) const override
    {
        const int count = vector->GetSize();
        bool result = stream.WriteInt(MakeCountKey(prefix).c_str(), count);
        for (int i = 0; i < count; ++i)
        {
            const std::string key = MakeItemKey(prefix, i);
            if constexpr (std::is_same<ElementType, float>::value)
            {
                if (!stream.WriteFloat(key.c_str(), (*vector)[i]))
                    result = false;
            }
            else
            {
                const ISerialize& item = (*vector)[i];
                if (!stream.WriteObject(key.c_str(), item))
                    result = false;
            }
        }
        return result;
    }

private:
    const V* vector;
    const char* prefix;
};

// Reads the items of a vector of fixed size: item i from "<prefix><i>" for every index below
// the vector's current size; no count is read. Every item is read even after a failure; the
// result is true only when all reads succeeded (true for an empty vector).
template <class V>
class TVectorDeSerializer : public virtual IDeSerialize
{
public:
    typedef typename V::ElementType ElementType;

    TVectorDeSerializer(V* vector, const char* prefix) : vector(vector), prefix(prefix) {}

    bool DeSerialize(const IReadDataStream& stream) override
    {
        bool result = true;
        const int count = vector->GetSize();
        for (int i = 0; i < count; ++i)
        {
            const std::string key = MakeItemKey(prefix, i);
            if constexpr (std::is_same<ElementType, float>::value)
            {
                if (!stream.ReadFloat(key.c_str(), (*vector)[i]))
                    result = false;
            }
            else
            {
                IDeSerialize& item = (*vector)[i];
                if (!stream.ReadObject(key.c_str(), item))
                    result = false;
            }
        }
        return result;
    }

protected:
    V* vector;
    const char* prefix;
};

// Reads a vector whose size is stored: "<prefix>Count", then the items as above. A count that
// is missing, negative, absurdly large or beyond the last stored item fails the read and leaves
// the vector unchanged; otherwise the vector takes the count (keeping its first items) and
// missing items in between only make the result false.
template <class V>
class TDynamicVectorDeSerializer : public TVectorDeSerializer<V>
{
    typedef TVectorDeSerializer<V> Base;

public:
    TDynamicVectorDeSerializer(V* vector, const char* prefix) : Base(vector, prefix) {}

    bool DeSerialize(const IReadDataStream& stream) override
    {
        int count = 0;
        if (!stream.ReadInt(MakeCountKey(this->prefix).c_str(), count))
            return false;
        if (!IsValidCount(count))
            return false;
        if (count > 0)
        {
            // The last item must be there: a count beyond the stored items would size the
            // vector for values that do not exist.
            const std::string last = MakeItemKey(this->prefix, count - 1);
            const bool present = std::is_same<typename Base::ElementType, float>::value
                                     ? HasFloatValue(stream, last.c_str())
                                     : HasObjectValue(stream, last.c_str());
            if (!present)
                return false;
        }
        this->vector->SetSize(count, true);
        return Base::DeSerialize(stream);
    }
};

}  // namespace Serialization
}  // namespace Quarn
