#pragma once

#include "Quarn/Audio/Plugin/MIDICCSetting.h"

namespace Quarn {
namespace Audio {
namespace Plugin {

// Copies channel, enabled flag, controller number, response curve, maximum and minimum of the
// first entries the two lists have in common; the destination's other entries stay as they are.
void CopyMIDICCSettings(const IConstMIDICCSettings& source, IMIDICCSettings& destination);

}  // namespace Plugin
}  // namespace Audio
}  // namespace Quarn
