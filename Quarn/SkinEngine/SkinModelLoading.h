#pragma once

#include "Quarn/Core/MessageLog.h"

namespace Quarn {
namespace SkinEngine {

class CSkinModel;
class ISkinModel;
class ISkinModelExposure;

// Reads a model file (root MODEL) into model with nothing exposed to it; the file is
// pre-parsed first so that only what it refers to is built. False on a failed pass; every
// problem is a message in log.
bool ParseSkinModel(const char* path, CSkinModel* model, Core::IMessageLog* log);

// Lends the exposed objects of other (a model on the same thread, such as the process-wide
// shared model) to model, each under other's id, a point and its own id (its own id alone when
// other has no id), and only when it is referenced (always without a registry). other keeps
// them and must outlive model or take them back first. False when an add was refused.
bool AddExposedObjects(ISkinModel* model, ISkinModel* other, ISkinModelExposure* references);

}  // namespace SkinEngine
}  // namespace Quarn
