#include "Platform/Host/Tool/ToolFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace Platform {
namespace HostTool {
namespace {

// Symbolic links followed before giving up, as the system does.
const int kMaxLinkHops = 40;

std::string FolderOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

// The real path of a file that may not exist yet: its folder's real path and its own name.
std::string RealPath(const std::string& path)
{
    char resolved[PATH_MAX];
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
    return (result == "/" ? result : result + "/") + name;
}

// The path that the path's symbolic links lead to, also when the last of them leads nowhere yet
// (writing through it makes that file); the path itself when it is no link. Empty with errno set
// when the links loop.
std::string FollowLinks(const std::string& path)
{
    std::string current = path;
    for (int hop = 0; hop <= kMaxLinkHops; ++hop)
    {
        struct stat info;
        char link[PATH_MAX];
        ssize_t length = -1;
        if (lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode) ||
            (length = readlink(current.c_str(), link, sizeof link)) <= 0 || static_cast<size_t>(length) >= sizeof link)
        {
            return current;
        }
        std::string next(link, static_cast<size_t>(length));
        current = next[0] == '/' ? next : FolderOf(current) + "/" + next;
    }
    errno = ELOOP;
    return std::string();
}

std::string Reason(int code)
{
    return std::strerror(code);
}

// What a file that is neither regular nor written in place is called in the refusal.
const char* RefusedKind(mode_t mode)
{
    return S_ISDIR(mode) ? "a folder" : S_ISSOCK(mode) ? "a socket" : S_ISBLK(mode) ? "a block device" : "not a file";
}

bool WriteAll(int descriptor, const char* data, size_t size)
{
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
        if (read <= 0 || !WriteAll(descriptor, buffer, static_cast<size_t>(read)))
        {
            copied = read == 0;
            break;
        }
    }
    int code = errno;
    close(source);
    errno = code;
    return copied;
}

}  // namespace

bool ReadSmallFile(const std::string& path, size_t limit, std::string& content, std::string& error)
{
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
    {
        error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    if (!S_ISREG(info.st_mode))
    {
        error = "cannot read " + path + ": not a regular file";
        return false;
    }
    if (static_cast<unsigned long long>(info.st_size) > limit)
    {
        error = path + " is larger than " + std::to_string(limit) + " bytes";
        return false;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file)
    {
        error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    std::string data;
    char buffer[65536];
    while (file.read(buffer, sizeof buffer) || file.gcount() > 0)
    {
        data.append(buffer, static_cast<size_t>(file.gcount()));
        if (data.size() > limit)
        {
            error = path + " is larger than " + std::to_string(limit) + " bytes";
            return false;
        }
    }
    if (file.bad())
    {
        error = "cannot read " + path;
        return false;
    }
    content.swap(data);
    return true;
}

std::string PartialPath(const std::string& path)
{
    std::string target = FollowLinks(path);
    return (target.empty() ? path : target) + ".partial";
}

COutputFile::~COutputFile()
{
    Abandon();
}

bool COutputFile::Open(const std::string& named, std::string& error)
{
    Abandon();
    const std::string refusal = "cannot write " + named + ": ";
    struct stat info;
    if (stat(named.c_str(), &info) != 0)
    {
        if (errno != ENOENT)
        {
            error = refusal + Reason(errno);
            return false;
        }
    }
    else if (!S_ISREG(info.st_mode))
    {
        if (!S_ISCHR(info.st_mode) && !S_ISFIFO(info.st_mode))
        {
            error = refusal + "it is " + RefusedKind(info.st_mode) + "; only files, character devices and FIFOs are written";
            return false;
        }
        // Without O_NONBLOCK a FIFO that no one reads would hold the run forever.
        int descriptor = open(named.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (descriptor < 0)
        {
            error = refusal + (errno == ENXIO && S_ISFIFO(info.st_mode) ? std::string("no one reads the FIFO") : Reason(errno));
            return false;
        }
        struct stat opened;
        const char* temporary = std::getenv("TMPDIR");
        std::string folder = std::string(temporary && *temporary ? temporary : "/tmp") + "/quarnhost-XXXXXX";
        errno = 0;
        if (fstat(descriptor, &opened) != 0 || opened.st_ino != info.st_ino || opened.st_dev != info.st_dev ||
            fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK) != 0 || !mkdtemp(&folder[0]))
        {
            error = refusal + (errno != 0 ? Reason(errno) : "it changed while it was opened");
            close(descriptor);
            return false;
        }
        path = named;
        stream = descriptor;
        workFolder = folder;
        workPath = workFolder + "/output";
        return true;
    }
    // A regular file, a new one or the target of links.
    std::string followed = FollowLinks(named);
    if (followed.empty())
    {
        error = refusal + Reason(errno);
        return false;
    }
    // A file at the partial path is a leftover of an earlier run: it is made anew, never written
    // through (it may be a link or share its data with another name).
    const std::string partial = followed + ".partial";
    struct stat leftover;
    if (lstat(partial.c_str(), &leftover) == 0 && (!S_ISREG(leftover.st_mode) || unlink(partial.c_str()) != 0))
    {
        error = refusal + partial + " is in the way" + (S_ISREG(leftover.st_mode) ? ": " + Reason(errno) : " (not a regular file)");
        return false;
    }
    int descriptor = open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (descriptor < 0)
    {
        error = refusal + Reason(errno);
        return false;
    }
    close(descriptor);
    path = named;
    target = followed;
    workPath = partial;
    return true;
}

bool COutputFile::Commit(std::string& error)
{
    if (workPath.empty())
    {
        error = "the output is not open";
        return false;
    }
    const bool renamed = stream < 0 && std::rename(workPath.c_str(), target.c_str()) == 0;
    bool done = renamed || (stream >= 0 && CopyInto(workPath, stream));
    int code = errno;
    if (stream >= 0 && close(stream) != 0 && done)
    {
        code = errno;
        done = false;
    }
    stream = -1;
    if (!done)
    {
        error = "cannot write " + path + ": " + Reason(code);
    }
    if (renamed)
    {
        workPath.clear();
    }
    Abandon();
    return done;
}

void COutputFile::Abandon()
{
    if (!workPath.empty())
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
    target.clear();
    workPath.clear();
    workFolder.clear();
}

bool WriteOutput(COutputFile& output, const std::function<bool(const std::string&)>& write, std::string& error)
{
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
    if (stat(input.c_str(), &a) == 0 && stat(output.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino)
    {
        return true;
    }
    return RealPath(input) == RealPath(output);
}

}  // namespace HostTool
}  // namespace Platform
