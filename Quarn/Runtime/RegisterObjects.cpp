#include "Quarn/Runtime/RegisterObjects.h"

#include "Quarn/Runtime/ObjectFactory.h"
#include "Quarn/Serialization/DataBuffer.h"

namespace Quarn {
namespace Runtime {

void RegisterObjects(CObjectsFactory& registry)
{
    // The typed value cell is only ever rebuilt as itself.
    RegisterClass<Serialization::CDataBuffer>(registry);
}

}  // namespace Runtime
}  // namespace Quarn
