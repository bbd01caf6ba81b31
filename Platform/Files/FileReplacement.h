#pragma once

// Files that are the user's data (a plug-in's settings and presets, the tool's outputs) are
// replaced whole: the new content is written beside the file and renamed over it once it is
// complete, so that a full disk or a crash never leaves half a file nor loses the one that was
// there. A name that is a symbolic link has the file it leads to replaced and stays a link. Any
// other kind of file (a folder, a FIFO, a device, a socket) is never written over: what the
// name holds is not the kind of file that was meant, and replacing it would destroy it.

#include <sys/types.h>

#include <string>

namespace Platform {

// The path that the path's symbolic links lead to, also when the last of them leads nowhere yet
// (writing through it makes that file); the path itself when it is no link. Empty with errno set
// to ELOOP when the links loop.
std::string FollowLinks(const std::string& path);

// Where a file is written before it is renamed into place: beside the file that its symbolic
// links, if any, lead to.
std::string PartialPath(const std::string& path);

// How a refusal names a kind of file that is not a regular one ("a folder", "a FIFO", ...).
const char* NameOfFileKind(mode_t mode);

// One file written whole and then put in place of the one its name leads to.
class CFileReplacement
{
public:
    CFileReplacement() = default;
    ~CFileReplacement();  // abandons an unfinished file
    CFileReplacement(const CFileReplacement&) = delete;
    CFileReplacement& operator=(const CFileReplacement&) = delete;

    // Makes the empty file at the partial path of a regular file, a new one or the target of
    // symbolic links; false with a message naming the path ("cannot write PATH: ...") when the
    // name leads to anything else or the file cannot be made. A file left at the partial path
    // by an earlier run is removed and made anew, never written through: it may be a link or
    // share its data with another name.
    bool Open(const std::string& path, std::string& error);
    const std::string& GetPath() const { return path; }
    // The file the writer fills, by name, while open.
    const std::string& GetWorkPath() const { return workPath; }
    // Renames the written file over the target; false with a message (nothing is left at the
    // work path then).
    bool Commit(std::string& error);
    // Removes the written file.
    void Abandon();

private:
    std::string path;    // as the caller named it
    std::string target;  // the file replaced
    std::string workPath;
};

}  // namespace Platform
