#pragma once

#include <string>

namespace Quarn {
namespace Audio {
namespace Plugin {

// Says message through the platform log the first time the process meets it: every instance
// reads the same files, and one line tells the user as much as a line per instance. Any thread.
void ReportOnce(const std::string& message);

}  // namespace Plugin
}  // namespace Audio
}  // namespace Quarn
