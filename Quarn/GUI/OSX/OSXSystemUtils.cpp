#include "Quarn/GUI/OSX/OSXSystemUtils.h"

#include <cstring>
#include <string>
#include <vector>

#include "Platform/AppKit/AppKit.h"
#include "Platform/AppKit/Process.h"
#include "Quarn/Core/FilePath.h"
#include "Quarn/GUI/OSX/AutoreleasePool.h"

namespace Quarn {
namespace System {

void GetUserPreferencesFolder(char** path)
{
    if (path == nullptr)
        return;
    *path = nullptr;
    GUI::CAutoreleasePool pool;
    id folders = NSSearchPathForDirectoriesInDomains(NSLibraryDirectory, NSUserDomainMask, YES);
    if (ObjCSend<NSUInteger>(folders, "count") == 0)
        return;
    Core::CFilePath folder(ObjCSend<const char*>(ObjCSend<id>(folders, "objectAtIndex:", NSUInteger(0)), "UTF8String"));
    folder.AppendComponent("Preferences");
    const size_t length = strlen(folder.GetCString());
    *path = new char[length + 1];
    memcpy(*path, folder.GetCString(), length + 1);
}

bool OpenDocument(const char* target)
{
    if (target == nullptr || target[0] == '\0')
        return false;
    // Callers may hand over a target already wrapped in double quotes for a command line; the
    // quotes are not part of the path or address.
    std::string argument(target);
    if (argument.size() >= 2 && argument.front() == '"' && argument.back() == '"')
        argument = argument.substr(1, argument.size() - 2);
    return PlatformSpawnAndWait({"xdg-open", argument}) == 0;
}

}  // namespace System
}  // namespace Quarn
