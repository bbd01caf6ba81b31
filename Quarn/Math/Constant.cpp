/*
 * Supplies the class identifiers of the constant, the flat curve and the flat surface, and stores
 * each one's single float under the same "value" key, so each writes and reads exactly one field.
 */
#include "Quarn/Math/Constant.h"

#include "Quarn/Math/ConstantBinaryFunction.h"
#include "Quarn/Math/ConstantFunction.h"

namespace Quarn {
namespace Math {

namespace {
// These are what GetTypeId reports and what a composite writes as a member's "type", so stored
// objects of each class carry them.
const char kConstantTypeId[] = "{8794ACBA-1CC8-4ab8-902F-3A2C352E66CE}";
const char kConstantFunctionTypeId[] = "{72E2E475-5248-41cb-BBE2-9E1F1E4BAF30}";
const char kConstantBinaryFunctionTypeId[] = "{D21815E0-885C-4996-B493-90E08E953055}";
const char kValueKey[] = "value";
}  // namespace

const char* CConstant::GetClassTypeId()
{
    return kConstantTypeId;
}
const char* CConstantFunction::GetClassTypeId()
{
    return kConstantFunctionTypeId;
}
const char* CConstantBinaryFunction::GetClassTypeId()
{
    return kConstantBinaryFunctionTypeId;
}

bool CConstant::Serialize(Serialization::IWriteDataStream& stream) const
{
    return stream.WriteFloat(kValueKey, value);
}

bool CConstant::DeSerialize(const Serialization::IReadDataStream& stream)
{
    // The result is the stream's own answer; false means the stream could not supply a float under
    // "value".
    return stream.ReadFloat(kValueKey, value);
}

bool CConstantFunction::Serialize(Serialization::IWriteDataStream& stream) const
{
    return stream.WriteFloat(kValueKey, value);
}

bool CConstantFunction::DeSerialize(const Serialization::IReadDataStream& stream)
{
    return stream.ReadFloat(kValueKey, value);
}

bool CConstantBinaryFunction::Serialize(Serialization::IWriteDataStream& stream) const
{
    return stream.WriteFloat(kValueKey, value);
}

bool CConstantBinaryFunction::DeSerialize(const Serialization::IReadDataStream& stream)
{
    return stream.ReadFloat(kValueKey, value);
}

}  // namespace Math
}  // namespace Quarn
