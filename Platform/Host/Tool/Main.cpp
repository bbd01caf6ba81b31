#include <csignal>
#include <cstdio>
#include <iostream>
#include <new>

#include "Platform/Host/Tool/TestHostSession.h"
#include "Platform/Host/Tool/Tool.h"

int main(int argc, char** argv)
{
    // A FIFO whose reader goes away is a failed write with a message, not a silent death.
    std::signal(SIGPIPE, SIG_IGN);
    try
    {
        std::vector<std::string> arguments(argv + 1, argv + argc);
        Platform::HostTool::CTestHostSession session;
        return Platform::HostTool::RunTool(arguments, std::cout, std::cerr, session, QUARN_TOOL_BUNDLE_DIR);
    }
    catch (const std::bad_alloc&)
    {
        // Before the run could start (its arguments, the session): nothing was written yet. A
        // plain write, since the streams may need memory of their own.
        std::fputs("quarnhost: memory ran out before the run could start\n", stderr);
        return Platform::HostTool::eExitPlugIn;
    }
}
