#include <iostream>

#include "Platform/Host/Tool/TestHostSession.h"
#include "Platform/Host/Tool/Tool.h"

int main(int argc, char** argv)
{
    std::vector<std::string> arguments(argv + 1, argv + argc);
    Platform::HostTool::CTestHostSession session;
    return Platform::HostTool::RunTool(arguments, std::cout, std::cerr, session, QUARN_TOOL_BUNDLE_DIR);
}
