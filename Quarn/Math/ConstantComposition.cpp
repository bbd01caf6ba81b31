/*
 * Builds, stores and clones a constant whose value is a curve applied to another constant. Every
 * path that lacks a member, whether construction or reading, puts a fallback in its place, so
 * GetValue always has two objects to call.
 */
#include "Quarn/Math/ConstantComposition.h"

#include "Quarn/Math/Constant.h"
#include "Quarn/Math/FunctionMember.h"
#include "Quarn/Math/LibraryFunctions.h"

namespace Quarn {
namespace Math {

namespace {
const char kTypeId[] = "{83F37E7C-0ABF-4083-9F35-DD6310CC0951}";
const char kFunctionKey[] = "function";
const char kConstFunctionKey[] = "constFunction";
}  // namespace

const char* CConstantComposition::GetClassTypeId()
{
    return kTypeId;
}

CConstantComposition::CConstantComposition()
    : function(GetSharedIdentity()->Clone(), true), constFunction(new CConstant(0.0f), true)
{}

// Only owned == 1 hands ownership over; 0 or any other value leaves both borrowed, and the caller
// must keep them alive.
CConstantComposition::CConstantComposition(IFunction* function, IConstant* constFunction, int owned)
{
    if (function != nullptr)
        this->function.Set(function, owned == 1);
    else
        this->function.Set(GetSharedIdentity(), false);
    if (constFunction != nullptr)
        this->constFunction.Set(constFunction, owned == 1);
    else
        this->constFunction.Set(new CConstant(0.0f), true);
}

bool CConstantComposition::Serialize(Serialization::IWriteDataStream& stream) const
{
    const bool functionWritten = WriteFunctionMember(stream, kFunctionKey, function.Get());
    const bool constantWritten = WriteFunctionMember(stream, kConstFunctionKey, constFunction.Get());
    // Both writes are made before the results are joined, so a failed first member still leaves
    // the second in the stream.
    return functionWritten && constantWritten;
}

bool CConstantComposition::DeSerialize(const Serialization::IReadDataStream& stream)
{
    IFunction* readFunction = ReadFunctionMember<IFunction>(stream, kFunctionKey);
    if (readFunction != nullptr)
        function.Set(readFunction, true);
    else
        function.Set(GetSharedIdentity(), false);

    IConstant* readConstant = ReadFunctionMember<IConstant>(stream, kConstFunctionKey);
    if (readConstant != nullptr)
        constFunction.Set(readConstant, true);
    else
        constFunction.Set(new CConstant(0.0f), true);

    // False reports a failed read, yet the object stays usable: a missing curve becomes the shared
    // Identity and a missing constant an owned zero.
    return readFunction != nullptr && readConstant != nullptr;
}

IConstant* CConstantComposition::Clone() const
{
    return new CConstantComposition(function.Get()->Clone(), constFunction.Get()->Clone(), 1);
}

}  // namespace Math
}  // namespace Quarn
