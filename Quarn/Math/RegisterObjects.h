#pragma once

namespace Quarn {
namespace Runtime {
class CObjectsFactory;
}

namespace Math {

// Registers every function class of the math library in the object factory, each under
// (class identifier, class identifier) and (class identifier, interface identifier), so that
// stored function objects can be rebuilt. Start-up calls it after the foundation library's
// registration; calling it again registers nothing new.
void RegisterObjects(Runtime::CObjectsFactory& registry);

}  // namespace Math
}  // namespace Quarn
