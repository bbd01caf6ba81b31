#pragma once

namespace Quarn {
namespace System {

// *path becomes a new[] copy of the user's preferences folder (the caller frees it with
// delete[]), or null when the system names no Library folder.
void GetUserPreferencesFolder(char** path);

// Opens a file or web address with the user's preferred application; true when the opener
// reported success. The target reaches the opener as one argument, never through a shell.
bool OpenDocument(const char* target);

}  // namespace System
}  // namespace Quarn
