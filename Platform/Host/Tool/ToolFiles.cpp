/*
 * Helpers for the tool's files: reading a small file under a size limit, writing an output through
 * COutputFile, and telling whether an output names the input. COutputFile has two modes chosen by
 * Open. A regular or new path goes through CFileReplacement, which supplies the work path. An
 * existing character device or FIFO is opened at once while the output is made in a private
 * temporary folder and copied into the descriptor on Commit. Callers Open, write to GetWorkPath
 * (WriteOutput does both steps), then Commit or Abandon; the destructor abandons.
 */
#include "Platform/Host/Tool/ToolFiles.h"

#include "Platform/Files/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Platform {
namespace HostTool {
namespace {

// E.g. "a.wav" gives ".", "/a.wav" gives "/", and "dir/a.wav" gives "dir".
std::string FolderOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

// The real path of a file that may not exist yet: its folder's real path and its own name.
std::string RealPath(const std::string& path)
{
    char resolved[PATH_MAX];
    // realpath fails on a file that does not exist yet, so the folder is resolved and the name
    // appended; if the folder fails too the path is returned unchanged.
    if (realpath(path.c_str(), resolved))
    {
        return resolved;
    }
    size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (!realpath(FolderOf(path).c_str(), resolved))
    {
        return path;
    }
    std::string result = resolved;
    // The root case avoids a doubled slash, e.g. "/" and "x" give "/x".
    return (result == "/" ? result : result + "/") + name;
}

std::string Reason(int code)
{
    return std::strerror(code);
}

bool WriteAll(int descriptor, const char* data, size_t size)
{
    // write may take fewer bytes than asked, so this loops on the rest; EINTR is retried, and any
    // other failure or a zero write ends it with false.
    while (size > 0)
    {
        ssize_t written = write(descriptor, data, size);
        if (written < 0 && errno == EINTR)
        {
            continue;
        }
        if (written <= 0)
        {
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// Copies the whole file into the open descriptor; false with errno set.
bool CopyInto(const std::string& path, int descriptor)
{
    int source = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (source < 0)
    {
        return false;
    }
    char buffer[65536];
    bool copied = true;
    for (;;)
    {
        ssize_t read = ::read(source, buffer, sizeof buffer);
        if (read < 0 && errno == EINTR)
        {
            continue;
        }
        // A zero read is the end of the file and the only success; a failed read or write stops
        // with false.
        if (read <= 0 || !WriteAll(descriptor, buffer, static_cast<size_t>(read)))
        {
            copied = read == 0;
            break;
        }
    }
    // errno is saved across close so the caller sees the copy's reason, not close's.
    int code = errno;
    close(source);
    errno = code;
    return copied;
}

}  // namespace

bool ReadSmallFile(const std::string& path, size_t limit, std::string& content, std::string& error)
{
    std::string data;
    const char* reason = nullptr;
    if (!ReadRegularFile(path.c_str(), data, &reason, limit))
    {
        // The too-large reason is told apart by pointer; a failure without a reason reports
        // kFileUnreadable.
        error = reason == kFileTooLarge ? path + " is larger than " + std::to_string(limit) + " bytes"
                                        : "cannot read " + path + ": " + (reason != nullptr ? reason : kFileUnreadable);
        return false;
    }
    // content changes only on success.
    content.swap(data);
    return true;
}

COutputFile::~COutputFile()
{
    Abandon();
}

bool COutputFile::Open(const std::string& named, std::string& error)
{
    // Drops any earlier unfinished output so an object can be opened again.
    Abandon();
    const std::string refusal = "cannot write " + named + ": ";
    struct stat info;
    // A path that does not exist, or a regular file, skips this block and goes to the replacement;
    // stat follows links, so a link to a FIFO is handled as a FIFO.
    if (stat(named.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
    {
        if (!S_ISCHR(info.st_mode) && !S_ISFIFO(info.st_mode))
        {
            error = refusal + "it is " + NameOfFileKind(info.st_mode) + "; only files, character devices and FIFOs are written";
            return false;
        }
        // What the open keeps is made before the descriptor and the folder, so that nothing can
        // fail between making them and their owner knowing them.
        const char* temporary = std::getenv("TMPDIR");
        std::string folder = std::string(temporary && *temporary ? temporary : "/tmp") + "/quarnhost-XXXXXX";
        std::string work = folder + "/output", keptPath = named;
        // Without O_NONBLOCK a FIFO that no one reads would hold the run forever.
        int descriptor = open(named.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (descriptor < 0)
        {
            // ENXIO on a nonblocking write-only open of a FIFO means it has no reader.
            error = refusal + (errno == ENXIO && S_ISFIFO(info.st_mode) ? std::string("no one reads the FIFO") : Reason(errno));
            return false;
        }
        struct stat opened;
        // errno is zeroed so a mismatched inode or device, which sets no errno, gives "it changed
        // while it was opened"; the checks make sure the opened file is the one stat saw, then
        // blocking writes are restored before the folder is made.
        errno = 0;
        if (fstat(descriptor, &opened) != 0 || opened.st_ino != info.st_ino || opened.st_dev != info.st_dev ||
            fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK) != 0 || !mkdtemp(&folder[0]))
        {
            const int code = errno;
            close(descriptor);
            error = refusal + (code != 0 ? Reason(code) : "it changed while it was opened");
            return false;
        }
        // mkdtemp filled in the XXXXXX of folder at the same length, so replacing the prefix turns
        // work into the made folder plus "/output".
        work.replace(0, folder.size(), folder);
        // The members are set only after every step that can fail, through swaps that do not
        // throw.
        path.swap(keptPath);
        stream = descriptor;
        workFolder.swap(folder);
        workPath.swap(work);
        return true;
    }
    // A regular file, a new one or the target of links: written beside and renamed over. Should
    // memory run out after the replacement's open, its owner's end removes its file.
    if (!replacement.Open(named, error))
    {
        return false;
    }
    path = named;
    // workFolder stays empty and stream -1, which marks replacement mode for Commit and Abandon.
    workPath = replacement.GetWorkPath();
    return true;
}

bool COutputFile::Commit(std::string& error)
{
    // An empty work path means Open never succeeded or the file was already committed or
    // abandoned.
    if (workPath.empty())
    {
        error = "the output is not open";
        return false;
    }
    if (stream < 0)
    {
        workPath.clear();
        const bool done = replacement.Commit(error);
        Abandon();
        return done;
    }
    // The copy's errno is kept unless close fails after a good copy, so the message names the
    // first failure.
    bool done = CopyInto(workPath, stream);
    int code = errno;
    if (close(stream) != 0 && done)
    {
        code = errno;
        done = false;
    }
    stream = -1;
    if (!done)
    {
        error = "cannot write " + path + ": " + Reason(code);
    }
    // Removes the work file and its folder whether or not the copy succeeded.
    Abandon();
    return done;
}

void COutputFile::Abandon()
{
    // Each undo is done only when its field is set and all fields are cleared afterwards, so a
    // second call finds nothing of its own to remove.
    replacement.Abandon();
    if (!workFolder.empty() && !workPath.empty())
    {
        std::remove(workPath.c_str());
    }
    if (!workFolder.empty())
    {
        rmdir(workFolder.c_str());
    }
    if (stream >= 0)
    {
        close(stream);
    }
    stream = -1;
    path.clear();
    workPath.clear();
    workFolder.clear();
}

bool WriteOutput(COutputFile& output, const std::function<bool(const std::string&)>& write, std::string& error)
{
    // Zeroed so a writer that fails without setting errno gets "write failed" instead of a stale
    // reason.
    errno = 0;
    if (!write(output.GetWorkPath()))
    {
        error = "cannot write " + output.GetPath() + ": " + (errno != 0 ? std::strerror(errno) : "write failed");
        output.Abandon();
        return false;
    }
    return output.Commit(error);
}

bool WriteEditorPicture(COutputFile& output, const OpenGLDriver::CImage& picture, std::string& error)
{
    return WriteOutput(
        output, [&picture](const std::string& temporary) { return OpenGLDriver::SavePNG(picture, temporary); }, error);
}

bool IsSameFile(const std::string& input, const std::string& output)
{
    struct stat a, b;
    // The same device and inode catch a second name of an existing file; otherwise real paths are
    // compared, which also covers an output that does not exist yet.
    if (stat(input.c_str(), &a) == 0 && stat(output.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino)
    {
        return true;
    }
    return RealPath(input) == RealPath(output);
}

}  // namespace HostTool
}  // namespace Platform
