#pragma once

namespace Quarn {
namespace SkinEngine {
class ISkinModel;
class ISkinModelExposure;
}
namespace Audio {
namespace Plugin {

// Gives the editor's model (target) a cross-thread proxy of every exposed parameter, text,
// curve and surface of a plug-in-side model (source, on the worker loop), named by the source's
// id, a point and the object's id (the object's id alone when the source has no id), when the
// name is referenced (always without a registry). Reads stay on the editor's side, edits run on
// the source's thread and changes come back through the target's thread invoker. Other exposed
// objects get no proxy. Runs on the editor's thread; false when an add was refused or a model
// has no thread invoker.
bool ExposeModelToGUI(SkinEngine::ISkinModel* target, SkinEngine::ISkinModel* source,
                      SkinEngine::ISkinModelExposure* references);

}  // namespace Plugin
}  // namespace Audio
}  // namespace Quarn
