#pragma once

// File helpers of the command-line tool.

#include <functional>
#include <string>

#include "Platform/Files/FileReplacement.h"
#include "Platform/OpenGL/OpenGL.h"

namespace Platform {
namespace HostTool {

// Reads a whole small text or binary file through the one reader of regular files, refusing one
// larger than the limit.
bool ReadSmallFile(const std::string& path, size_t limit, std::string& content, std::string& error);

using Platform::PartialPath;

// One file the tool writes. A regular file, a new one or one that a symbolic link leads to is
// replaced whole (Platform/Files/FileReplacement.h): a failed run never leaves a half-written
// file nor loses what was there, and a link stays a link. A character device or a
// FIFO is written in place: the file is made in a private temporary folder and copied into it
// when whole. Anything else (a folder, a socket, a block device) and a FIFO that no one reads are
// refused before anything is written: nothing but the named file, or its link's target, changes.
class COutputFile
{
public:
    COutputFile() = default;
    ~COutputFile();  // abandons an unfinished file
    COutputFile(const COutputFile&) = delete;
    COutputFile& operator=(const COutputFile&) = delete;

    // Decides where the file goes and opens a device or FIFO; false with a message naming the
    // path when it cannot be written.
    bool Open(const std::string& path, std::string& error);
    const std::string& GetPath() const { return path; }
    // The file that the writer makes, while open.
    const std::string& GetWorkPath() const { return workPath; }
    // Puts the made file in place and closes; false with a message (nothing is left at the work
    // path then).
    bool Commit(std::string& error);
    // Removes the made file and closes.
    void Abandon();

private:
    std::string path;  // as the user named it
    std::string workPath;
    CFileReplacement replacement;  // of a regular or new file
    std::string workFolder;        // the private folder of a device's or FIFO's file
    int stream = -1;               // the device or FIFO
};

// Makes the output's file with write (which answers whether it could), then commits it; false
// with a message naming the path and the system's reason when either fails.
bool WriteOutput(COutputFile& output, const std::function<bool(const std::string&)>& write, std::string& error);

// The picture as an 8-bit RGBA PNG file.
bool WriteEditorPicture(COutputFile& output, const OpenGLDriver::CImage& picture, std::string& error);

// Whether writing to the output path would write the input file: the same real path, or (when the
// output exists) the same file through another name.
bool IsSameFile(const std::string& input, const std::string& output);

}  // namespace HostTool
}  // namespace Platform
