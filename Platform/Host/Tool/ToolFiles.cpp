#include "Platform/Host/Tool/ToolFiles.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace Platform {
namespace HostTool {
namespace {

// The real path of a file that may not exist yet: its folder's real path and its own name.
std::string RealPath(const std::string& path)
{
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved))
    {
        return resolved;
    }
    size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (!realpath(folder.c_str(), resolved))
    {
        return path;
    }
    std::string result = resolved;
    return (result == "/" ? result : result + "/") + name;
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
    return path + ".partial";
}

bool WriteThroughPartial(const std::string& path, const std::function<bool(const std::string&)>& write,
                         std::string& error)
{
    const std::string temporary = PartialPath(path);
    errno = 0;
    if (!write(temporary))
    {
        error = "cannot write " + temporary + ": " + (errno != 0 ? std::strerror(errno) : "write failed");
        std::remove(temporary.c_str());
        return false;
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0)
    {
        error = "cannot write " + path + ": " + std::strerror(errno);
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

bool WriteEditorPicture(const std::string& path, const OpenGLDriver::CImage& picture, std::string& error)
{
    return WriteThroughPartial(
        path, [&picture](const std::string& temporary) { return OpenGLDriver::SavePNG(picture, temporary); }, error);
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
