/*
 * Asks the object through a dynamic cast to IHeldBytes for its figure, falling back to
 * kPlainFunctionBytes, and 0 for null.
 */
#include "Quarn/Math/HeldBytes.h"

namespace Quarn {
namespace Math {

size_t HeldBytesOf(const Serialization::ITypeSerializable* object)
{
    if (object == nullptr)
        return 0;
    if (auto* held = dynamic_cast<const IHeldBytes*>(object))
        return held->GetHeldBytes();
    return kPlainFunctionBytes;
}

}  // namespace Math
}  // namespace Quarn
