#pragma once

// What hosts and tests tell the bundle stand-in: which bundle answers an identifier, and which
// path is the main bundle (the host application).

#include "Platform/CoreFoundation/CoreFoundation.h"

namespace Platform {

// Makes the bundle at the path (a shared library or a bundle folder) the answer of
// CFBundleGetBundleWithIdentifier for the identifier, replacing an earlier registration; the
// registry holds one reference. False (and nothing registered) when the path names nothing.
bool RegisterBundleIdentifier(const char* identifier, const char* path);
void UnregisterBundleIdentifier(const char* identifier);
void ClearBundleIdentifiers();

// The path CFBundleGetMainBundle answers; null returns to the default, the running executable.
void SetMainBundlePath(const char* path);

}  // namespace Platform
