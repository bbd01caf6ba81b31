#pragma once

#include "Quarn/Serialization/Serializable.h"

namespace Quarn {
namespace Audio {
namespace Plugin {

class IPluginGUIConnections;

// The plug-in's editor as the internals see it: it receives the connections record (null to
// disconnect) and keeps its own state, the state document's "GUI" entry.
class IPluginGUI : public virtual Serialization::ISerialize, public virtual Serialization::IDeSerialize
{
public:
    // The editor copies what it needs from the record; it never keeps the record itself.
    virtual void SetConnections(const IPluginGUIConnections* connections) = 0;
    ~IPluginGUI() override {}
};

}  // namespace Plugin
}  // namespace Audio
}  // namespace Quarn
