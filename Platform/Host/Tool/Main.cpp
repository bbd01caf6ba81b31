#include <csignal>
#include <iostream>

#include "Platform/Host/Tool/TestHostSession.h"
#include "Platform/Host/Tool/Tool.h"

int main(int argc, char** argv)
{
    // A FIFO whose reader goes away is a failed write with a message, not a silent death.
    std::signal(SIGPIPE, SIG_IGN);
    std::vector<std::string> arguments(argv + 1, argv + argc);
    Platform::HostTool::CTestHostSession session;
    return Platform::HostTool::RunTool(arguments, std::cout, std::cerr, session, QUARN_TOOL_BUNDLE_DIR);
}
