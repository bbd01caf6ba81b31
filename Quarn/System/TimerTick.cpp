/*
 * Keeps memory running out in timer work from ending the process: the command's bad_alloc is
 * caught and logged, and a failure of the logging itself is swallowed.
 */
#include "Quarn/System/TimerTick.h"

#include <new>

#include "Platform/Carbon/Log.h"

namespace Quarn {
namespace System {

void ReportOutOfMemory(const char* text) noexcept
{
    try
    {
        Platform::Log(text);
    }
    catch (...)
    {
    }
}

bool RunTimerCommand(Core::ICommand& command)
{
    try
    {
        command.Execute();
        return true;
    }
    catch (const std::bad_alloc&)
    {
    }
    ReportOutOfMemory("Out of memory: a timer's work was stopped.");
    return false;
}

}  // namespace System
}  // namespace Quarn
