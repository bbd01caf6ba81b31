#pragma once

#include "Quarn/Core/Command.h"
#include "Quarn/Core/Ownership.h"
#include "Quarn/System/Thread.h"

namespace Quarn {
namespace System {

// A thread whose body is a command; the command supplies any loop, wait and stop of its own.
class CCommandThread : public CThread
{
public:
    CCommandThread(Core::ICommand* body, bool owned, bool startNow);
    // Releases the body (deleted when owned); does not join.
    ~CCommandThread() override;

    // The thread callback: runs the body of the CCommandThread given as user data; returns 0.
    static int RunCommand(void* userData);

private:
    Core::TOwnership<Core::ICommand> body;
};

}  // namespace System
}  // namespace Quarn
