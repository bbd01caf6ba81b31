#pragma once

#include "Quarn/Core/Command.h"

namespace Quarn {
namespace SkinEngine {
class ISkinModel;
class ISkinModelExposure;
}
namespace Audio {
namespace Plugin {

class IPluginGUIConnections;

// Output surfaces are published under this pattern, distinct from the other outputs'.
extern const char* const kOutputSurfaceIdPattern;

// Adds the plug-in's objects to a skin model, each a timer proxy on the model's timer provider
// (or a wrapper behind one): "dsp.input%d" (input 0 is the bypass), "dsp.output%d",
// "dsp.output_curve%d", "dsp.output_string%d", the output surfaces, each with a ".paused"
// parameter, "midi.last_message" with its ".channel" and ".cc", and "midi.input%d." and
// "midi.output%d." followed by "channel", "cc", "min", "max" and "enabled". With references,
// only referenced ids are built; without, every one. The commands (each may be null) are
// attached to the value-changed events of the published parameters: inputChanged to the
// inputs and the MIDI settings, edit to the non-trigger inputs and the MIDI settings, and the
// MIDI commands to the settings of their direction. Everything built belongs to the model.
// Without an output-parameter collection no output, curve, text, surface or MIDI object is
// built; without a MIDI controller no MIDI object; without a timer provider nothing.
void ExposePluginObjectsToSkinModel(IPluginGUIConnections* connections, SkinEngine::ISkinModel* model,
                                    SkinEngine::ISkinModelExposure* references, Core::ICommand* inputChangedCommand,
                                    Core::ICommand* editCommand, Core::ICommand* midiInputCommand,
                                    Core::ICommand* midiOutputCommand);

}  // namespace Plugin
}  // namespace Audio
}  // namespace Quarn
