#pragma once

#include "Quarn/Runtime/InterfaceIds.h"
#include "Quarn/Runtime/ObjectFactory.h"
#include "Quarn/Serialization/Serializable.h"

namespace Quarn {
namespace Math {

// Function objects of zero, one and two float variables: constants, curves y = f(x) and
// surfaces z = f(x, y). Each carries the class identifier of its concrete class, writes itself
// into data streams, and clones itself into a new heap object that the caller owns.
class IConstant : public virtual Serialization::ITypeSerializable
{
public:
    virtual float GetValue() const = 0;
    virtual IConstant* Clone() const = 0;
    ~IConstant() override {}
};

class IFunction : public virtual Serialization::ITypeSerializable
{
public:
    virtual float GetValue(float x) const = 0;
    virtual IFunction* Clone() const = 0;
    ~IFunction() override {}
};

class IBinaryFunction : public virtual Serialization::ITypeSerializable
{
public:
    // x is always the first argument.
    virtual float GetValue(float x, float y) const = 0;
    virtual IBinaryFunction* Clone() const = 0;
    ~IBinaryFunction() override {}
};

}  // namespace Math

namespace Runtime {

// The interfaces stored function objects are rebuilt as.
template <>
struct TTypeId<Math::IConstant>
{
    static const char* Get() { return InterfaceIds::IConstant; }
};

template <>
struct TTypeId<Math::IFunction>
{
    static const char* Get() { return InterfaceIds::IFunction; }
};

template <>
struct TTypeId<Math::IBinaryFunction>
{
    static const char* Get() { return InterfaceIds::IBinaryFunction; }
};

}  // namespace Runtime
}  // namespace Quarn
