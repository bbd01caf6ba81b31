#include "Quarn/Core/FilePath.h"

#include <cerrno>
#include <cstring>
#include <string>

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace Quarn {
namespace Core {

namespace {

char* NewText(const std::string& text)
{
    char* result = new char[text.size() + 1];
    memcpy(result, text.c_str(), text.size() + 1);
    return result;
}

std::string NormalizedText(const char* text)
{
    std::string result;
    if (text == nullptr)
        return result;
    for (const char* p = text; *p != '\0'; ++p)
    {
        const char c = (*p == '\\') ? '/' : *p;
        if (c == '/' && !result.empty() && result.back() == '/')
            continue;
        result += c;
    }
    return result;
}

// Index where the last path component starts.
size_t FileNameStart(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

// Index of the '.' that starts the extension of the last component, or npos.
size_t ExtensionStart(const std::string& path)
{
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot < FileNameStart(path))
        return std::string::npos;
    return dot;
}

}  // namespace

CFilePath::CFilePath(const char* text) : CCharString(text) {}

CFilePath& CFilePath::operator=(const char* text)
{
    CCharString::operator=(text);
    return *this;
}

void CFilePath::AppendComponent(const char* name)
{
    const int length = GetLength();
    if (length > 0 && GetCString()[length - 1] != '/')
        Append("/");
    Append(name);
}

void CFilePath::InsertBeforeExtension(const char* text)
{
    // Only the last component's dot counts: "dir.old/file" has no extension to insert before.
    const size_t dot = ExtensionStart(GetCString());
    if (dot != std::string::npos)
        Insert(text, static_cast<int>(dot));
}

void CFilePath::Normalize()
{
    const std::string normalized = NormalizedText(GetCString());
    if (normalized != GetCString())
        Assign(normalized.c_str());
}

char* CFilePath::GetFileName() const
{
    const std::string path = GetCString();
    return NewText(path.substr(FileNameStart(path)));
}

char* CFilePath::GetFolder() const
{
    const std::string path = GetCString();
    return NewText(path.substr(0, FileNameStart(path)));
}

char* CFilePath::GetExtension() const
{
    const std::string path = GetCString();
    const size_t dot = ExtensionStart(path);
    return NewText(dot == std::string::npos ? std::string() : path.substr(dot));
}

char* CFilePath::GetFileNameWithoutExtension() const
{
    const std::string path = GetCString();
    const size_t start = FileNameStart(path);
    const size_t dot = ExtensionStart(path);
    return NewText(path.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
}

bool CFilePath::MakeRelative(const char* baseFolder)
{
    Normalize();
    std::string prefix = baseFolder != nullptr ? baseFolder : "";
    prefix += '/';
    prefix = NormalizedText(prefix.c_str());

    // Letter case is compared exactly: on this platform /Data and /data are different
    // folders, and a path made relative to the wrong one would later be resolved to a
    // different file by MakeAbsolute.
    const std::string path = GetCString();
    if (path.compare(0, prefix.size(), prefix) != 0)
        return false;
    Assign(path.substr(prefix.size()).c_str());
    return true;
}

bool CFilePath::MakeAbsolute(const char* baseFolder)
{
    const std::string path = GetCString();
    if (!path.empty() && path[0] == '/')
        return false;
    Assign(NormalizedText(baseFolder).c_str());
    AppendComponent(path.c_str());
    return true;
}

bool CFilePath::CreateFolder(const char* path)
{
    if (path == nullptr)
        return false;
    if (mkdir(path, 0700) == 0)
        return true;
    if (errno != EEXIST)
        return false;
    // A file of that name is not a folder the caller can put files into.
    struct stat info;
    return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

bool CFilePath::FileExists(const char* path)
{
    return path != nullptr && access(path, F_OK) == 0;
}

}  // namespace Core
}  // namespace Quarn
