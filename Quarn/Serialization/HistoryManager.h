#pragma once

namespace Quarn {
namespace Core {
class IEventProvider;
}

namespace Serialization {

// Undo and redo over snapshots of one serialisable object. The two events (without argument)
// tell when undo or redo becomes possible or impossible.
class IHistoryManager
{
public:
    virtual bool CanRedo() const = 0;
    virtual bool CanUndo() const = 0;
    virtual void Redo() = 0;
    virtual void Undo() = 0;
    // Records the object's current state as a new step (nothing when it did not change).
    virtual void Store() = 0;
    // Refreshes the current step from the object without adding one.
    virtual void Update() = 0;
    virtual void Clear() = 0;
    virtual Core::IEventProvider& GetRedoStateEvent() = 0;
    virtual Core::IEventProvider& GetUndoStateEvent() = 0;
    virtual ~IHistoryManager() {}
};

}  // namespace Serialization
}  // namespace Quarn
