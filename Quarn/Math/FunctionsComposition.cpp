/*
 * Supplies the composition curve's class identifier, one fixed text shared by all its objects, and
 * its clone, which owns cloned entries.
 */
#include "Quarn/Math/FunctionsComposition.h"

namespace Quarn {
namespace Math {

namespace {
const char kTypeId[] = "{C6B18AB7-10C4-46c3-975E-91255060ECA9}";
}  // namespace

const char* CFunctionsComposition::GetClassTypeId()
{
    return kTypeId;
}

CFunctionsComposition* CFunctionsComposition::Clone() const
{
    return CloneWithEntries<CFunctionsComposition>();
}

}  // namespace Math
}  // namespace Quarn
