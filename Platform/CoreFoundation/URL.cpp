/*
 * Builds file URLs that hold an absolute POSIX path without trailing slashes, plus a directory
 * flag. Parent, child and last-component URLs are derived by string work on that path; only
 * GetFSRef touches the file system.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "Platform/CoreFoundation/Object.h"

namespace Platform {
namespace {

std::string Normalise(std::string path)
{
    // A relative path is prefixed with the working directory; if getcwd fails, the path stays
    // relative.
    if (!path.empty() && path[0] != '/')
    {
        char folder[4096];
        if (getcwd(folder, sizeof folder))
        {
            path = std::string(folder) + "/" + path;
        }
    }
    // Trailing slashes are removed, but a lone "/" stays: "/tmp/a/" becomes "/tmp/a".
    while (path.size() > 1 && path.back() == '/')
    {
        path.pop_back();
    }
    return path;
}

}  // namespace

CFURLRef NewFileURL(const std::string& path, bool isDirectory)
{
    if (path.empty())
    {
        return nullptr;
    }
    return new QCFURL(Normalise(path), isDirectory);
}

}  // namespace Platform

extern "C" {

CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef, CFStringRef path, CFURLPathStyle style, Boolean isDirectory)
{
    if (!path || style != kCFURLPOSIXPathStyle)
    {
        return nullptr;
    }
    return Platform::NewFileURL(path->text, isDirectory);
}

CFURLRef CFURLCreateFromFileSystemRepresentation(CFAllocatorRef, const uint8_t* path, CFIndex length, Boolean isDirectory)
{
    if (!path || length <= 0)
    {
        return nullptr;
    }
    return Platform::NewFileURL(std::string(reinterpret_cast<const char*>(path), length), isDirectory);
}

CFURLRef CFURLCreateCopyDeletingLastPathComponent(CFAllocatorRef, CFURLRef url)
{
    if (!url)
    {
        return nullptr;
    }
    size_t slash = url->path.rfind('/');
    // "/a/b" gives "/a", while "/a" and "/" both give "/"; the parent is always marked as a
    // directory.
    std::string parent = slash == 0 || slash == std::string::npos ? "/" : url->path.substr(0, slash);
    return Platform::NewFileURL(parent, true);
}

CFURLRef CFURLCreateCopyAppendingPathComponent(CFAllocatorRef, CFURLRef url, CFStringRef component, Boolean isDirectory)
{
    if (!url || !component)
    {
        return nullptr;
    }
    // Avoids a doubled slash when appending to the root.
    std::string path = url->path == "/" ? "/" : url->path + "/";
    return Platform::NewFileURL(path + component->text, isDirectory);
}

CFStringRef CFURLCopyFileSystemPath(CFURLRef url, CFURLPathStyle style)
{
    if (!url || style != kCFURLPOSIXPathStyle)
    {
        return nullptr;
    }
    return Platform::NewString(url->path);
}

CFStringRef CFURLCopyLastPathComponent(CFURLRef url)
{
    if (!url)
    {
        return nullptr;
    }
    size_t slash = url->path.rfind('/');
    // Returns everything after the last slash, or "/" for the root itself.
    return Platform::NewString(url->path == "/" ? "/" : url->path.substr(slash + 1));
}

Boolean CFURLGetFileSystemRepresentation(CFURLRef url, Boolean, uint8_t* buffer, CFIndex maxLength)
{
    // The path and its terminating zero must fit within maxLength.
    if (!url || !buffer || static_cast<CFIndex>(url->path.size()) >= maxLength)
    {
        return false;
    }
    std::memcpy(buffer, url->path.c_str(), url->path.size() + 1);
    return true;
}

Boolean CFURLHasDirectoryPath(CFURLRef url)
{
    return url && url->isDirectory;
}

Boolean CFURLGetFSRef(CFURLRef url, FSRef* ref)
{
    struct stat info;
    // Succeeds only when the path exists; with a null ref the existence check still runs and a
    // true result is returned.
    if (!url || url->path.size() >= sizeof ref->path || stat(url->path.c_str(), &info) != 0)
    {
        return false;
    }
    if (ref)
    {
        std::memcpy(ref->path, url->path.c_str(), url->path.size() + 1);
    }
    return true;
}

}  // extern "C"
