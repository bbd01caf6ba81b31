#pragma once

namespace Quarn {
namespace Runtime {
class CObjectsFactory;
}

namespace Audio {
namespace DSP {

// Registers the DSP library's serialisable classes in the object factory, so that stored
// response functions can be rebuilt: CBiquadGain, then CBiquadPhaseShift, each under (class
// identifier, class identifier) and (class identifier, IFunction). Start-up calls it after the
// math library's registration; calling it again registers nothing new.
void RegisterObjects(Runtime::CObjectsFactory& registry);

}  // namespace DSP
}  // namespace Audio
}  // namespace Quarn
