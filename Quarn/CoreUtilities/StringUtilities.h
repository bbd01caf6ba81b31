#pragma once

#include <cstddef>

namespace Quarn {
namespace CoreUtilities {

// Utilities on plain NUL-terminated texts; a null text is accepted everywhere.

// A new[] copy of text that the caller frees with delete[]; null for null.
char* CopyText(const char* text);
// strlen; 0 for null.
int SafeStrlen(const char* text);
// Equal texts, or both null.
bool StringsEqual(const char* a, const char* b);
// text contains '*'.
bool HasWildcard(const char* text);
// Forwards from start through the terminator; -1 when absent.
int FindChar(const char* text, char c, int start);
// Backwards from start; a start of 0 or less, or past the end, scans the whole text.
int ReverseFindChar(const char* text, char c, int start);
// Length of the run from start of characters not in set; -1 when start is at or past the end.
int FindFirstOf(const char* text, const char* set, int start);
// Characters consumed by strtod / strtol, whose result is stored (0 when no number starts the
// text); 0 with value untouched for null text. ParseInt keeps to the int range. ParseDouble reads
// in the classic locale, whatever the process's locale.
int ParseDouble(const char* text, double& value);
int ParseInt(const char* text, int& value, int base);
// snprintf of one double in the classic locale, whatever the process's, switched for this thread
// only; format must take one double at most. The count snprintf returns.
int FormatDouble(char* buffer, size_t size, const char* format, double value);
// '*' matches any run of characters; the pattern must match the whole text. A text or pattern
// ends at NUL or at terminator. Without caseSensitive, ASCII A-Z fold onto a-z.
bool MatchWildcard(const char* text, const char* pattern, bool caseSensitive = true, char terminator = '\0');

}  // namespace CoreUtilities
}  // namespace Quarn
