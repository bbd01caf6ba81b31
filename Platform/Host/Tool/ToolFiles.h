#pragma once

// File helpers of the command-line tool.

#include <string>

namespace Platform {
namespace HostTool {

// Reads a whole small text or binary file, refusing one larger than the limit.
bool ReadSmallFile(const std::string& path, size_t limit, std::string& content, std::string& error);

// Where a file is written before it is renamed into place.
std::string PartialPath(const std::string& path);

// Whether writing to the output path would write the input file: the same real path, or (when the
// output exists) the same file through another name.
bool IsSameFile(const std::string& input, const std::string& output);

}  // namespace HostTool
}  // namespace Platform
