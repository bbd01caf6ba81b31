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
    // deleted once.
    std::vector<Core::ICommand*> running;
    running.swap(commands);
    std::vector<Core::ICommand*> deleted;
    for (Core::ICommand* command : running)
    {
        if (command == nullptr || std::find(deleted.begin(), deleted.end(), command) != deleted.end())
            continue;
        command->Execute();
        delete command;
        deleted.push_back(command);
    }
}

}  // namespace System
}  // namespace Quarn
