#include "Platform/Folders/PreferencesFolder.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace Quarn {
namespace System {

namespace {

// The base directory rules ignore relative values: they would name a different folder from
// every working directory.
bool IsAbsolute(const char* path)
{
    return path != nullptr && path[0] == '/';
}

// Makes folder and the folders above it that are missing, owner only, as the base directory
// rules ask of a configuration home that is not there yet (a new account, a container). Only
// mkdir is used: a name that exists, whatever it is, is left as it is (never followed beyond
// what mkdir itself resolves, never chmod-ed), and a folder that cannot be made is left for
// the first write below it to report.
void MakeMissingFolders(std::string folder)
{
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    // Upward to the deepest level that exists (or could be made), then down again.
    std::vector<size_t> toMake;
    size_t length = folder.size();
    for (;;)
    {
        if (mkdir(folder.substr(0, length).c_str(), 0700) == 0 || errno == EEXIST)
            break;
        if (errno != ENOENT)
            return;
        toMake.push_back(length);
        length = folder.rfind('/', length - 1);
        while (length != std::string::npos && length > 0 && folder[length - 1] == '/')
            --length;
        if (length == std::string::npos || length == 0)
            return;
    }
    for (auto level = toMake.rbegin(); level != toMake.rend(); ++level)
    {
        if (mkdir(folder.substr(0, *level).c_str(), 0700) != 0 && errno != EEXIST)
            return;
    }
}

}  // namespace

bool GetUserLibraryFolder(std::string& folder)
{
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    if (IsAbsolute(configHome))
    {
        folder = configHome;
        return true;
    }
    const char* home = std::getenv("HOME");
    if (IsAbsolute(home))
    {
        folder = home;
        if (folder.back() != '/')
            folder += '/';
        folder += ".config";
        return true;
    }
    return false;
}

void GetUserPreferencesFolder(char*& out)
{
    out = nullptr;
    std::string folder;
    if (!GetUserLibraryFolder(folder))
        return;
    if (folder.back() != '/')
        folder += '/';
    folder += "Preferences";
    // Callers make their own folders inside it and take it to exist, but a new account (or a
    // container) has no configuration home yet.
    MakeMissingFolders(folder);
    out = new char[folder.size() + 1];
    std::memcpy(out, folder.c_str(), folder.size() + 1);
}

}  // namespace System
}  // namespace Quarn
