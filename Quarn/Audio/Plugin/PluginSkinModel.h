#pragma once

#include "Quarn/Containers/NamedAttributes.h"
#include "Quarn/Core/Command.h"
#include "Quarn/Core/MessageLog.h"

namespace Quarn {
namespace SkinEngine {
class CSkinModel;
class ISkinModel;
}
namespace Audio {
namespace Plugin {

class IPluginGUIConnections;

// Sets the pre-processor variables that describe the plug-in to skin and model files:
// "PLUGIN_AUDIO_INPUTS_COUNT", "PLUGIN_AUDIO_OUTPUTS_COUNT" (with the process information),
// "PLUGIN_NAME" (with the product information), "PLUGIN_INPUT_PARAMS_COUNT" and
// "PLUGIN_OUTPUT_PARAMS_COUNT" (with the parameter collections); existing values are replaced.
void DefinePluginSkinVariables(const IPluginGUIConnections* connections, Containers::INamedAttributes* variables);

// Reads a model file into model with the plug-in's objects that the file refers to exposed to
// it, and, with a shared model, the shared model's exposed objects lent to it. The commands
// (may be null) hear the edits of the exposed parameters. False on a failed pre-parse (nothing
// is exposed then) or parse; every problem is a message in log.
bool LoadPluginSkinModel(const char* path, SkinEngine::CSkinModel* model, IPluginGUIConnections* connections,
                         Core::IMessageLog* log, Core::ICommand* inputChangedCommand, Core::ICommand* editCommand,
                         SkinEngine::ISkinModel* sharedModel);

}  // namespace Plugin
}  // namespace Audio
}  // namespace Quarn
