#pragma once

#include "Quarn/Core/Command.h"

namespace Quarn {
namespace System {

// Runs commands on a particular thread. With owned set, the invoker deletes the command after
// running it, or when it discards it unrun.
class IThreadInvoker
{
public:
    // Runs the command on the invoker's thread and returns after it has run (inline when called
    // on that thread). False when the command could not be run.
    virtual bool Invoke(Core::ICommand* command, bool owned) = 0;
    // Arranges for the command to run later on the invoker's thread and returns at once.
    virtual bool Post(Core::ICommand* command, bool owned) = 0;
    virtual ~IThreadInvoker() {}
};

}  // namespace System
}  // namespace Quarn
