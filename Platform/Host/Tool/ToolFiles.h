#pragma once

// File helpers of the command-line tool.

#include <functional>
#include <string>

#include "Platform/OpenGL/OpenGL.h"

namespace Platform {
namespace HostTool {

// Reads a whole small text or binary file, refusing one larger than the limit.
bool ReadSmallFile(const std::string& path, size_t limit, std::string& content, std::string& error);

// Where a file is written before it is renamed into place.
std::string PartialPath(const std::string& path);

// Makes the file at its partial path (write answers whether it could), then renames it into
// place; false with a message naming the path and the system's reason, and nothing left at the
// partial path, when either fails.
bool WriteThroughPartial(const std::string& path, const std::function<bool(const std::string&)>& write,
                         std::string& error);

// The picture as an 8-bit RGBA PNG file.
bool WriteEditorPicture(const std::string& path, const OpenGLDriver::CImage& picture, std::string& error);

// Whether writing to the output path would write the input file: the same real path, or (when the
// output exists) the same file through another name.
bool IsSameFile(const std::string& input, const std::string& output);

}  // namespace HostTool
}  // namespace Platform
