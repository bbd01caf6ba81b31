#pragma once

#include <string>
#include <type_traits>

#include "Quarn/Serialization/Serializable.h"

namespace Quarn {
namespace Serialization {

namespace Private {
// Reads the string value of key into a copy; a stored null text reads as "". On failure into
// keeps what it held.
bool ReadText(const IReadDataStream& stream, const char* key, std::string& into);
}  // namespace Private

// A name with a value, written as "name" and "value". T is int or float here; the char*
// specialisation below holds a copy of the text.
template <class T>
class TSerializableNamedValue : public virtual ISerializable
{
    static_assert(std::is_same<T, int>::value || std::is_same<T, float>::value,
                  "named values hold a text, an int or a float");

public:
    TSerializableNamedValue() : value() {}
    TSerializableNamedValue(const char* name, T value) : name(name != nullptr ? name : ""), value(value) {}

    // Both values are written whatever the first result; true only when both succeeded.
    bool Serialize(IWriteDataStream& stream) const override
    {
        const bool nameOk = stream.WriteString("name", name.c_str());
        bool valueOk;
        if constexpr (std::is_same<T, float>::value)
            valueOk = stream.WriteFloat("value", value);
        else
            valueOk = stream.WriteInt("value", value);
        return nameOk && valueOk;
    }

    // The value is read even when the name is missing; true only when both were read.
    bool DeSerialize(const IReadDataStream& stream) override
    {
        const bool nameOk = Private::ReadText(stream, "name", name);
        bool valueOk;
        if constexpr (std::is_same<T, float>::value)
            valueOk = stream.ReadFloat("value", value);
        else
            valueOk = stream.ReadInt("value", value);
        return nameOk && valueOk;
    }

    const char* GetName() const { return name.c_str(); }
    void SetName(const char* newName) { name = newName != nullptr ? newName : ""; }
    T GetValue() const { return value; }
    void SetValue(T newValue) { value = newValue; }

private:
    std::string name;
    T value;
};

// A name with a text value; both texts are copies owned by the object.
template <>
class TSerializableNamedValue<char*> : public virtual ISerializable
{
public:
    TSerializableNamedValue() {}
    TSerializableNamedValue(const char* name, const char* value)
        : name(name != nullptr ? name : ""), value(value != nullptr ? value : "")
    {}

    bool Serialize(IWriteDataStream& stream) const override
    {
        const bool nameOk = stream.WriteString("name", name.c_str());
        const bool valueOk = stream.WriteString("value", value.c_str());
        return nameOk && valueOk;
    }

    bool DeSerialize(const IReadDataStream& stream) override
    {
        const bool nameOk = Private::ReadText(stream, "name", name);
        const bool valueOk = Private::ReadText(stream, "value", value);
        return nameOk && valueOk;
    }

    const char* GetName() const { return name.c_str(); }
    void SetName(const char* newName) { name = newName != nullptr ? newName : ""; }
    const char* GetValue() const { return value.c_str(); }
    void SetValue(const char* newValue) { value = newValue != nullptr ? newValue : ""; }

private:
    std::string name;
    std::string value;
};

}  // namespace Serialization
}  // namespace Quarn
