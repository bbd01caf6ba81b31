#pragma once

// The user's preferences folder is GetUserPreferencesFolder of Platform/Folders.

namespace Quarn {
namespace System {

// Opens a file or web address with the user's preferred application; true when the opener
// reported success. The target reaches the opener as one argument, never through a shell.
bool OpenDocument(const char* target);

}  // namespace System
}  // namespace Quarn
