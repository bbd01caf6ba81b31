#pragma once

#include <string>

namespace Quarn {
namespace System {

// The user's Library folder is the XDG configuration home ($XDG_CONFIG_HOME when it holds an
// absolute path, else $HOME/.config); out becomes a new[] copy of that folder followed by
// "/Preferences", which the caller frees with delete[]. out is null when neither variable names
// a folder. The folder and any missing folder above it are made first (owner only); folders that
// exist are left as they are. The environment is read on every call, so tests point it at a
// folder of their own.
void GetUserPreferencesFolder(char*& out);

// The user's Library folder alone (the Cocoa stand-in's user-domain Library directory); false
// when the environment names none.
bool GetUserLibraryFolder(std::string& folder);

}  // namespace System
}  // namespace Quarn
