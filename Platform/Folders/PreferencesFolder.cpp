#include "Platform/Folders/PreferencesFolder.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace Quarn {
namespace System {

namespace {

// The base directory rules ignore relative values: they would name a different folder from
// every working directory.
bool IsAbsolute(const char* path)
{
    return path != nullptr && path[0] == '/';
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
    out = new char[folder.size() + 1];
    std::memcpy(out, folder.c_str(), folder.size() + 1);
}

}  // namespace System
}  // namespace Quarn
