/*
 * Registers the two biquad response classes with the object factory through
 * Runtime::RegisterClass, each under the Math::IFunction interface.
 */
#include "Quarn/Audio/DSP/RegisterObjects.h"

#include "Quarn/Audio/DSP/Algorithm/BiquadGain.h"
#include "Quarn/Audio/DSP/Algorithm/BiquadPhaseShift.h"
#include "Quarn/Runtime/ObjectFactory.h"

namespace Quarn {
namespace Audio {
namespace DSP {

void RegisterObjects(Runtime::CObjectsFactory& registry)
{
    Runtime::RegisterClass<Algorithm::CBiquadGain, Math::IFunction>(registry);
    Runtime::RegisterClass<Algorithm::CBiquadPhaseShift, Math::IFunction>(registry);
}

}  // namespace DSP
}  // namespace Audio
}  // namespace Quarn
