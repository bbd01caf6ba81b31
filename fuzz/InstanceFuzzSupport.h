#pragma once

// One equalizer instance made by an in-process process group as the host makes it (without the
// bundle's resources), for the targets that feed a whole instance: its state chunk, or its
// editor's state and preset files. Its per-user settings live in the run's temporary folder.

#include "Quarn/Audio/Plugin/PluginGUI.h"
#include "QuarnExt/RTASPlugin/RTASEffectProcess.h"

namespace QuarnFuzz {

// The instance of the run, made on the first call with the editor given then (owned by the
// instance from then on; may be null). The instance is deleted at exit; the group is never
// deleted.
QuarnExt::RTASPlugin::CRTASEffectProcess& Process(Quarn::Audio::Plugin::IPluginGUI* editor = nullptr);

// Renders a block of a sine; traps unless every output sample is finite.
void RenderFinite(QuarnExt::RTASPlugin::CRTASEffectProcess& process);

// Writes the instance's state chunk and applies it again; traps unless it reads back and matches.
void CheckStateChunkRoundTrip(QuarnExt::RTASPlugin::CRTASEffectProcess& process);

}  // namespace QuarnFuzz
