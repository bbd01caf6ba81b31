#pragma once

#include "Quarn/Core/2DRectangle.h"
#include "Quarn/Core/EventProvider.h"
#include "Quarn/Serialization/Serializable.h"
#include "Quarn/System/IdleListener.h"

namespace Quarn {
namespace Audio {
namespace Plugin {

class IPluginGUIConnections;

// The plug-in's editor as the internals see it: it receives the connections record (null to
// disconnect) and keeps its own state, the state document's "GUI" entry.
class IPluginGUI : public virtual System::IIdleListener,
                   public virtual Serialization::ISerialize,
                   public virtual Serialization::IDeSerialize
{
public:
    // The editor copies what it needs from the record; it never keeps the record itself.
    virtual void SetConnections(const IPluginGUIConnections* connections) = 0;

    // What the host adapter's view does with the editor: attach it to the native view of the
    // window it made in the host's window, size that window from the editor's size, show it,
    // follow its size and opacity, and detach it when the host takes the window away. An
    // editor without a view answers no to Attach.
    virtual bool Attach(void* /*parentView*/) { return false; }
    virtual void Detach() {}
    virtual void SetVisible(bool /*visible*/) {}
    virtual void SetBounds(const Core::C2DRectangle& /*bounds*/) {}
    virtual Core::C2DSize GetSize() { return Core::C2DSize(); }
    virtual void Redraw() {}
    virtual void* GetNativeHandle() { return nullptr; }
    virtual Core::IEventProvider& GetSizeChangedEvent() { return noEvent; }
    // Fired on the GUI thread each time the editor's view was refreshed from the plug-in.
    virtual Core::IEventProvider& GetRefreshEvent() { return noEvent; }
    virtual Core::IEventProvider& GetOpacityChangedEvent() { return noEvent; }
    virtual float GetOpacity() { return 1.0f; }
    void OnIdle() override {}
    ~IPluginGUI() override {}

private:
    Core::CEventProvider noEvent;
};

}  // namespace Plugin
}  // namespace Audio
}  // namespace Quarn
