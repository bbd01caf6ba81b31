#pragma once

// The test host's command-line tool: processes an audio file through a plug-in bundle (see
// kToolUsage for the command line).

#include <ostream>
#include <string>
#include <vector>

#include "Platform/Host/Tool/PlugInSession.h"

namespace Platform {
namespace HostTool {

enum EToolExit
{
    eExitDone = 0,
    eExitArguments = 1,
    eExitFile = 2,
    eExitPlugIn = 3,
};

// Files longer than this get a progress bar.
const double kProgressSeconds = 10.0;

// Runs the tool on the arguments (without the program name) with the session, which it opens
// when the command needs a plug-in. The summary and listings go to out, messages and the progress
// bar to err; the default bundle folder is used when --bundles is not given.
int RunTool(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err, IPlugInSession& session,
            const std::string& defaultBundleDir);

}  // namespace HostTool
}  // namespace Platform
