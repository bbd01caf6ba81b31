#pragma once

// Conversions between the encodings the system names and the UTF-8 that strings keep.

#include <cstddef>
#include <string>

#include "Platform/CoreFoundation/CoreFoundation.h"

namespace Platform {

// Appends the UTF-8 form of the bytes; false for an unknown encoding, non-ASCII bytes in ASCII
// or malformed UTF-8.
bool DecodeText(const char* bytes, size_t length, CFStringEncoding encoding, std::string& utf8);
// The bytes of the UTF-8 text in the encoding; false when a character has no form there.
bool EncodeText(const std::string& utf8, CFStringEncoding encoding, std::string& bytes);

}  // namespace Platform
