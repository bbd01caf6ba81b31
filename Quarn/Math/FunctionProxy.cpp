/*
 * Implements the two forwarding proxies and the curve-over-surface composition. Every holder is
 * filled through HoldOrFallBack, so none is left null: a missing curve becomes the shared
 * Identity, a missing surface the shared Average, both borrowed. Reading replaces each member with
 * an owned rebuilt object or that fallback, and Clone deep-copies the held members into a new
 * object that owns them.
 */
#include "Quarn/Math/FunctionProxy.h"

#include "Quarn/Math/BinaryFunctionComposition.h"
#include "Quarn/Math/BinaryFunctionProxy.h"
#include "Quarn/Math/FunctionMember.h"
#include "Quarn/Math/LibraryFunctions.h"

namespace Quarn {
namespace Math {

namespace {
const char kFunctionProxyTypeId[] = "{709DCE8B-8C2B-44c4-AF00-EF02D7F53121}";
const char kBinaryFunctionProxyTypeId[] = "{3F409A8F-20F5-4531-80DA-99441215C125}";
const char kBinaryFunctionCompositionTypeId[] = "{D9BEEC6F-C530-46c7-A19C-FF009E5E2C26}";
const char kValueKey[] = "value";
const char kFunctionKey[] = "function";
const char kBinaryFunctionKey[] = "binaryFunction";

// Holds object as given, or the shared fallback (borrowed) in place of null.
template <class I>
void HoldOrFallBack(Core::TOwnershipWithClone<I>& holder, I* object, bool owned, I* sharedFallback)
{
    // Fallbacks are held borrowed because they are shared; holding one as owned would let this
    // holder delete an object others still use.
    if (object != nullptr)
        holder.Set(object, owned);
    else
        holder.Set(sharedFallback, false);
}

// Reads the member under name into holder, owned; on failure the holder borrows the fallback.
template <class I>
bool ReadInto(Core::TOwnershipWithClone<I>& holder, const Serialization::IReadDataStream& stream, const char* name,
              I* sharedFallback)
{
    // A member that is missing, stored as null or refused by the stream comes back null here, and
    // the holder then borrows the fallback.
    I* read = ReadFunctionMember<I>(stream, name);
    HoldOrFallBack(holder, read, true, sharedFallback);
    return read != nullptr;
}
}  // namespace

// CFunctionProxy

const char* CFunctionProxy::GetClassTypeId()
{
    return kFunctionProxyTypeId;
}

CFunctionProxy::CFunctionProxy(IFunction* function, int owned)
{
    // owned == 1 is the only value that hands the curve over; with the default 0 the caller must
    // keep it alive for as long as the proxy holds it.
    HoldOrFallBack<IFunction>(value, function, owned == 1, GetSharedIdentity());
}

void CFunctionProxy::SetFunction(IFunction* function, int owned)
{
    HoldOrFallBack<IFunction>(value, function, owned == 1, GetSharedIdentity());
}

bool CFunctionProxy::Serialize(Serialization::IWriteDataStream& stream) const
{
    return WriteFunctionMember(stream, kValueKey, value.Get());
}

bool CFunctionProxy::DeSerialize(const Serialization::IReadDataStream& stream)
{
    return ReadInto<IFunction>(value, stream, kValueKey, GetSharedIdentity());
}

IFunction* CFunctionProxy::Clone() const
{
    // The clone owns its own copy of the held curve, so even a proxy that borrows its curve yields
    // a clone independent of the lender.
    return new CFunctionProxy(value.Get()->Clone(), 1);
}

// CBinaryFunctionProxy

const char* CBinaryFunctionProxy::GetClassTypeId()
{
    return kBinaryFunctionProxyTypeId;
}

CBinaryFunctionProxy::CBinaryFunctionProxy(IBinaryFunction* function, int owned)
{
    HoldOrFallBack<IBinaryFunction>(value, function, owned == 1, GetSharedAverage());
}

void CBinaryFunctionProxy::SetFunction(IBinaryFunction* function, int owned)
{
    HoldOrFallBack<IBinaryFunction>(value, function, owned == 1, GetSharedAverage());
}

bool CBinaryFunctionProxy::Serialize(Serialization::IWriteDataStream& stream) const
{
    return WriteFunctionMember(stream, kValueKey, value.Get());
}

bool CBinaryFunctionProxy::DeSerialize(const Serialization::IReadDataStream& stream)
{
    return ReadInto<IBinaryFunction>(value, stream, kValueKey, GetSharedAverage());
}

IBinaryFunction* CBinaryFunctionProxy::Clone() const
{
    return new CBinaryFunctionProxy(value.Get()->Clone(), 1);
}

// CBinaryFunctionComposition

const char* CBinaryFunctionComposition::GetClassTypeId()
{
    return kBinaryFunctionCompositionTypeId;
}

CBinaryFunctionComposition::CBinaryFunctionComposition()
    : function(GetSharedIdentity(), false), binaryFunction(GetSharedAverage(), false)
{}

CBinaryFunctionComposition::CBinaryFunctionComposition(IFunction* function, IBinaryFunction* binaryFunction, int owned)
{
    HoldOrFallBack<IFunction>(this->function, function, owned == 1, GetSharedIdentity());
    HoldOrFallBack<IBinaryFunction>(this->binaryFunction, binaryFunction, owned == 1, GetSharedAverage());
}

bool CBinaryFunctionComposition::Serialize(Serialization::IWriteDataStream& stream) const
{
    // Both members are written before the results are combined, so one failing write does not stop
    // the other.
    const bool functionWritten = WriteFunctionMember(stream, kFunctionKey, function.Get());
    const bool binaryWritten = WriteFunctionMember(stream, kBinaryFunctionKey, binaryFunction.Get());
    return functionWritten && binaryWritten;
}

bool CBinaryFunctionComposition::DeSerialize(const Serialization::IReadDataStream& stream)
{
    // Both reads run even if the first fails, so each member is replaced; false then means at
    // least one member is now a fallback.
    const bool functionRead = ReadInto<IFunction>(function, stream, kFunctionKey, GetSharedIdentity());
    const bool binaryRead = ReadInto<IBinaryFunction>(binaryFunction, stream, kBinaryFunctionKey, GetSharedAverage());
    return functionRead && binaryRead;
}

IBinaryFunction* CBinaryFunctionComposition::Clone() const
{
    // Each member is cloned, even a borrowed shared fallback, so the copy owns two new objects and
    // shares nothing with the original.
    return new CBinaryFunctionComposition(function.Get()->Clone(), binaryFunction.Get()->Clone(), 1);
}

}  // namespace Math
}  // namespace Quarn
