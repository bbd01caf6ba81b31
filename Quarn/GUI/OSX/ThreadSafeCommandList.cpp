#include "Quarn/GUI/OSX/ThreadSafeCommandList.h"

#include <algorithm>

#include "Quarn/Core/AutoLock.h"

namespace Quarn {
namespace System {

CThreadSafeCommandList::~CThreadSafeCommandList()
{
    ExecuteAll();
}

void CThreadSafeCommandList::Add(Core::ICommand* command)
{
    Core::CAutoLock guard(lock);
    commands.push_back(command);
}

void CThreadSafeCommandList::Remove(Core::ICommand* command)
{
    Core::CAutoLock guard(lock);
    commands.erase(std::remove(commands.begin(), commands.end(), command), commands.end());
}

void CThreadSafeCommandList::ExecuteAll()
{
    Core::CAutoLock guard(lock);
    // Taken out first: a command may add or remove entries while it runs, and one added twice is
    // deleted once (at its first entry). Nothing is allocated: an image unloads however short
    // memory is.
    std::vector<Core::ICommand*> running;
    running.swap(commands);
    for (auto it = running.begin(); it != running.end(); ++it)
    {
        Core::ICommand* command = *it;
        if (command == nullptr || std::find(running.begin(), it, command) != it)
            continue;
        command->Execute();
        delete command;
    }
}

}  // namespace System
}  // namespace Quarn
