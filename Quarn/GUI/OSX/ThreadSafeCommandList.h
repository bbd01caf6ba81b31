#pragma once

#include <vector>

#include "Quarn/Core/Command.h"
#include "Quarn/System/CriticalSection.h"

namespace Quarn {
namespace System {

// Commands run once, at the latest when the list is destroyed (an image's unload runs them before
// its run-time classes are disposed of). The list owns the commands once ExecuteAll runs them.
class CThreadSafeCommandList
{
public:
    CThreadSafeCommandList() = default;
    ~CThreadSafeCommandList();

    CThreadSafeCommandList(const CThreadSafeCommandList&) = delete;
    CThreadSafeCommandList& operator=(const CThreadSafeCommandList&) = delete;

    void Add(Core::ICommand* command);
    // Removes every entry of the command; the command itself is not deleted.
    void Remove(Core::ICommand* command);
    // Runs and deletes every command in order, then empties the list.
    void ExecuteAll();

private:
    CCriticalSection lock;
    std::vector<Core::ICommand*> commands;
};

}  // namespace System
}  // namespace Quarn
