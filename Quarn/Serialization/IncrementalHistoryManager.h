#pragma once

#include <list>
#include <memory>

#include "Quarn/Serialization/HistoryManager.h"
#include "Quarn/Serialization/Serializable.h"

namespace Quarn {
namespace Core {
class CEventProvider;
}

namespace Serialization {

class CIncrementalMemDataObject;

// Undo/redo history of one serialisable target. Each step is a snapshot the target serialises
// into; values equal to the previous snapshot's are shared, and a snapshot equal in every
// written value is not recorded at all. The history does not check the target's own results:
// a target that fails part-way still leaves whatever it wrote as the step.
class CIncrementalHistoryManager : public virtual IHistoryManager
{
public:
    // An empty history without limit; target may be null (then every operation does nothing).
    explicit CIncrementalHistoryManager(ISerializable* target);
    ~CIncrementalHistoryManager() override;

    CIncrementalHistoryManager(const CIncrementalHistoryManager&) = delete;
    CIncrementalHistoryManager& operator=(const CIncrementalHistoryManager&) = delete;

    // Largest number of snapshots kept; -1 means no limit.
    void SetMaxCount(int maxCount);
    int GetMaxCount() const { return maxCount; }
    // Number of snapshots kept.
    int GetCount() const { return count; }

    bool CanRedo() const override;
    bool CanUndo() const override;
    void Redo() override;
    void Undo() override;
    void Store() override;
    void Update() override;
    void Clear() override;
    Core::IEventProvider& GetRedoStateEvent() override;
    Core::IEventProvider& GetUndoStateEvent() override;

private:
    typedef std::list<std::unique_ptr<CIncrementalMemDataObject>> Snapshots;

    Snapshots snapshots;
    Snapshots::iterator current;
    ISerializable* target;
    std::unique_ptr<Core::CEventProvider> undoStateEvent;
    std::unique_ptr<Core::CEventProvider> redoStateEvent;
    int count;
    int maxCount;
};

}  // namespace Serialization
}  // namespace Quarn
