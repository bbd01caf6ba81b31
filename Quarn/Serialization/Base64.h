#pragma once

namespace Quarn {
namespace Serialization {

// Standard base64 (RFC 4648) without line breaks. Returns a new[] NUL-terminated text.
char* Base64Encode(const void* data, int size);

// Returns new[] bytes and sets size, or null (size untouched) when the text is null or is
// not base64: a length that is not a multiple of 4, a character outside the alphabet, or
// padding anywhere but at the end of a group of four. Padding may end any group, so texts
// encoded piecewise and joined decode as a whole.
char* Base64Decode(const char* text, int& size);

}  // namespace Serialization
}  // namespace Quarn
