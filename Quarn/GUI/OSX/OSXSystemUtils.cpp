#include "Quarn/GUI/OSX/OSXSystemUtils.h"

#include <string>
#include <vector>

#include "Platform/AppKit/Process.h"

namespace Quarn {
namespace System {

bool OpenDocument(const char* target)
{
    if (target == nullptr || target[0] == '\0')
        return false;
    // Callers may hand over a target already wrapped in double quotes for a command line; the
    // quotes are not part of the path or address.
    std::string argument(target);
    if (argument.size() >= 2 && argument.front() == '"' && argument.back() == '"')
        argument = argument.substr(1, argument.size() - 2);
    // A relative path that starts with a dash would reach the opener as one of its options.
    if (argument.empty())
        return false;
    if (argument.front() == '-')
        argument = "./" + argument;
    return PlatformSpawnAndWait({"xdg-open", argument}) == 0;
}

}  // namespace System
}  // namespace Quarn
