/*
 * Keeps a list of snapshots in which current marks the step the target is at, or end when the list
 * is empty. Store serialises the target into a snapshot based on current, cuts off the redo branch
 * and appends. Undo and Redo move current and deserialise the target from it. Each operation
 * compares CanUndo and CanRedo before and after to decide which events to fire.
 */
#include "Quarn/Serialization/IncrementalHistoryManager.h"

#include <iterator>

#include "Quarn/Core/EventProvider.h"
#include "Quarn/Serialization/IncrementalMemDataObject.h"

namespace Quarn {
namespace Serialization {

CIncrementalHistoryManager::CIncrementalHistoryManager(ISerializable* target)
    : current(snapshots.end()), target(target), undoStateEvent(std::make_unique<Core::CEventProvider>()),
      redoStateEvent(std::make_unique<Core::CEventProvider>()), count(0), maxCount(-1)
{}

CIncrementalHistoryManager::~CIncrementalHistoryManager()
{
    // Whoever is still listening hears that undo and redo are gone.
    Clear();
}

// Only records the limit; Store enforces it, dropping at most one oldest snapshot per call.
void CIncrementalHistoryManager::SetMaxCount(int newMaxCount)
{
    maxCount = newMaxCount < 0 ? -1 : newMaxCount;
}

bool CIncrementalHistoryManager::CanRedo() const
{
    return current != snapshots.end() && std::next(current) != snapshots.end();
}

bool CIncrementalHistoryManager::CanUndo() const
{
    // The first snapshot has nothing before it, and end means an empty history.
    return !snapshots.empty() && current != snapshots.begin() && current != snapshots.end();
}

void CIncrementalHistoryManager::Store()
{
    const bool couldRedo = CanRedo();
    const bool couldUndo = CanUndo();
    if (target == nullptr)
        return;

    // Based on the step the target is at, which after an undo need not be the newest.
    const CIncrementalMemDataObject* base = current != snapshots.end() ? current->get() : nullptr;
    auto snapshot = std::make_unique<CIncrementalMemDataObject>(base);
    // The target's own result is not looked at: whatever it wrote is the step.
    target->Serialize(*snapshot);
    // A snapshot without a base never counts as unchanged, so the first Store always records.
    if (snapshot->IsUnchanged())
        return;

    // A new step ends the redo branch.
    if (current != snapshots.end())
    {
        const auto firstAfter = std::next(current);
        // Example: four snapshots with current at the second; two follow it, so count goes 4 to 2
        // before the push.
        count -= int(std::distance(firstAfter, snapshots.end()));
        snapshots.erase(firstAfter, snapshots.end());
    }

    snapshots.push_back(std::move(snapshot));
    current = std::prev(snapshots.end());
    ++count;

    if (maxCount != -1 && count > maxCount)
    {
        // Only true when the new snapshot is alone, with a limit of 0; the history then ends empty
        // and current is end.
        const bool droppedCurrent = current == snapshots.begin();
        snapshots.pop_front();
        --count;
        if (!snapshots.empty())
            snapshots.front()->DetachFromBase();
        if (droppedCurrent)
            current = snapshots.begin();
    }

    if (!couldUndo && CanUndo())
        undoStateEvent->Notify();
    if (couldRedo)
        redoStateEvent->Notify();
}

void CIncrementalHistoryManager::Undo()
{
    if (!CanUndo() || target == nullptr)
        return;
    const bool couldRedo = CanRedo();
    --current;
    target->DeSerialize(**current);
    if (!CanUndo())
        undoStateEvent->Notify();
    if (!couldRedo)
        redoStateEvent->Notify();
}

void CIncrementalHistoryManager::Redo()
{
    if (!CanRedo() || target == nullptr)
        return;
    const bool couldUndo = CanUndo();
    ++current;
    target->DeSerialize(**current);
    if (!CanRedo())
        redoStateEvent->Notify();
    if (!couldUndo)
        undoStateEvent->Notify();
}

void CIncrementalHistoryManager::Update()
{
    if (target == nullptr)
        return;
    if (snapshots.empty())
    {
        Store();
        return;
    }
    CIncrementalMemDataObject& snapshot = **current;
    // Releases only this snapshot's references; values shared with later snapshots stay alive
    // there.
    snapshot.Clear();
    // Clear marks the snapshot changed; this makes the rewrite compare against its base again.
    snapshot.ResetUnchanged();
    target->Serialize(snapshot);
}

void CIncrementalHistoryManager::Clear()
{
    const bool couldRedo = CanRedo();
    const bool couldUndo = CanUndo();
    // Newest first: a snapshot may still point at its base while it is being destroyed.
    while (!snapshots.empty())
    {
        snapshots.pop_back();
        --count;
    }
    current = snapshots.end();
    if (couldRedo)
        redoStateEvent->Notify();
    if (couldUndo)
        undoStateEvent->Notify();
}

Core::IEventProvider& CIncrementalHistoryManager::GetRedoStateEvent()
{
    return *redoStateEvent;
}

Core::IEventProvider& CIncrementalHistoryManager::GetUndoStateEvent()
{
    return *undoStateEvent;
}

}  // namespace Serialization
}  // namespace Quarn
