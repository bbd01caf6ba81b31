#pragma once

#include <cstring>
#include <memory>

#include "Quarn/Math/Function.h"
#include "Quarn/Math/FunctionMember.h"
#include "Quarn/Math/RegisterObjects.h"
#include "Quarn/Runtime/ObjectFactory.h"
#include "Quarn/Runtime/RegisterObjects.h"
#include "Quarn/Serialization/MemDataObject.h"
#include "Quarn/Serialization/XmlDataObject.h"

namespace MathTest {

// Registration is idempotent; every test that rebuilds stored objects calls it first.
inline void EnsureRegistered()
{
    Quarn::Runtime::CObjectsFactory& registry = Quarn::Runtime::CObjectsFactory::Instance();
    Quarn::Runtime::RegisterObjects(registry);
    Quarn::Math::RegisterObjects(registry);
}

// Writes object as a run-time typed member and rebuilds it from the in-memory data object;
// null when it cannot be rebuilt.
template <class I>
std::unique_ptr<I> RoundTripThroughMemory(const I& object)
{
    Quarn::Serialization::CMemDataObject stream;
    if (!Quarn::Math::WriteFunctionMember(stream, "function", &object))
        return nullptr;
    return std::unique_ptr<I>(Quarn::Math::ReadFunctionMember<I>(stream, "function"));
}

// The same through the text of an XML data object, saved and loaded again.
template <class I>
std::unique_ptr<I> RoundTripThroughXml(const I& object, int layout)
{
    Quarn::Serialization::CXmlDataObject written("Preset", layout);
    if (!Quarn::Math::WriteFunctionMember(written, "function", &object))
        return nullptr;
    char* text = nullptr;
    if (!written.SaveToString(text))
        return nullptr;
    std::unique_ptr<char[]> owner(text);
    Quarn::Serialization::CXmlDataObject read("Preset", layout);
    if (!read.LoadFromBuffer(text, int(std::strlen(text))))
        return nullptr;
    return std::unique_ptr<I>(Quarn::Math::ReadFunctionMember<I>(read, "function"));
}

// A flat curve that counts its live instances, to see what a holder deletes. It is not
// registered, so it cannot be rebuilt from a stream.
class CCountedCurve : public virtual Quarn::Math::IFunction
{
public:
    explicit CCountedCurve(float value = 0.0f) : value(value) { ++alive; }
    ~CCountedCurve() override { --alive; }

    static int alive;

    bool Serialize(Quarn::Serialization::IWriteDataStream& stream) const override
    {
        return stream.WriteFloat("value", value);
    }
    bool DeSerialize(const Quarn::Serialization::IReadDataStream& stream) override
    {
        return stream.ReadFloat("value", value);
    }
    const char* GetTypeId() const override { return "{00000000-0000-0000-0000-000000000001}"; }
    float GetValue(float) const override { return value; }
    Quarn::Math::IFunction* Clone() const override { return new CCountedCurve(value); }

private:
    float value;
};

}  // namespace MathTest
