#pragma once

// The resources of the stand-in resource files. A resource file belongs to a key, the path of
// its bundle; what a test adds under a key is what the file holds when it is open.

#include <cstddef>

#include "Platform/Carbon/Carbon.h"

namespace Platform {

// Adds (or replaces) the resource of that type and id; name is a C string, may be empty.
void AddResource(const char* key, ResType type, ResID id, const char* name, const void* data, size_t size);
// Removes every resource added under the key (null: under every key).
void ClearResources(const char* key);

// Opens the file of the key and makes it current: its positive reference number, or -1.
int16_t OpenResourceFile(const char* key);
// Closes the file (releasing its loaded resources); the current file falls back to the one
// opened before it. Closing file 0 or an unknown number does nothing.
void CloseResourceFile(int16_t refNum);
// Open files, file 0 not counted.
int CountOpenResourceFiles();

}  // namespace Platform
