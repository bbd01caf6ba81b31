#include "Quarn/CoreUtilities/StringUtilities.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>

namespace Quarn {
namespace CoreUtilities {

char* CopyText(const char* text)
{
    if (text == nullptr)
        return nullptr;
    const size_t length = std::strlen(text);
    char* copy = new char[length + 1];
    std::memcpy(copy, text, length + 1);
    return copy;
}

int SafeStrlen(const char* text)
{
    return text != nullptr ? int(std::strlen(text)) : 0;
}

bool StringsEqual(const char* a, const char* b)
{
    if (a != nullptr && b != nullptr)
        return std::strcmp(a, b) == 0;
    return a == nullptr && b == nullptr;
}

bool HasWildcard(const char* text)
{
    return text != nullptr && std::strchr(text, '*') != nullptr;
}

int FindChar(const char* text, char c, int start)
{
    if (text == nullptr)
        return -1;
    const int length = int(std::strlen(text));
    if (start < 0)
        start = 0;
    if (start > length)
        return -1;
    for (int i = start; i <= length; ++i)
        if (text[i] == c)
            return i;
    return -1;
}

int ReverseFindChar(const char* text, char c, int start)
{
    if (text == nullptr)
        return -1;
    const int length = int(std::strlen(text));
    if (start <= 0 || start > length)
        start = length;
    for (int i = start; i >= 0; --i)
        if (text[i] == c)
            return i;
    return -1;
}

int FindFirstOf(const char* text, const char* set, int start)
{
    if (start < 0)
        start = 0;
    if (start >= SafeStrlen(text))
        return -1;
    return int(std::strcspn(text + start, set != nullptr ? set : ""));
}

namespace {
// The C locale, whatever the process or a host set: number texts always use a full stop, and
// reading them never switches the process-wide locale (other threads may be formatting).
locale_t ClassicLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}
}  // namespace

int ParseDouble(const char* text, double& value)
{
    if (text == nullptr)
        return 0;
    char* end = nullptr;
    const locale_t locale = ClassicLocale();
    value = locale != static_cast<locale_t>(nullptr) ? strtod_l(text, &end, locale) : std::strtod(text, &end);
    return int(end - text);
}

int FormatDouble(char* buffer, size_t size, const char* format, double value)
{
    const locale_t classic = ClassicLocale();
    const locale_t previous = classic != static_cast<locale_t>(nullptr) ? uselocale(classic) : static_cast<locale_t>(nullptr);
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#endif
    const int written = std::snprintf(buffer, size, format, value);
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
    if (previous != static_cast<locale_t>(nullptr))
        uselocale(previous);
    return written;
}

int ParseInt(const char* text, int& value, int base)
{
    if (text == nullptr)
        return 0;
    char* end = nullptr;
    const long parsed = std::strtol(text, &end, base);
    // A long is wider than int here: out-of-range numbers stop at the int limits, as strtol
    // of a 32-bit long would, instead of wrapping.
    if (parsed > INT_MAX)
        value = INT_MAX;
    else if (parsed < INT_MIN)
        value = INT_MIN;
    else
        value = int(parsed);
    return int(end - text);
}

namespace {
inline char Fold(char c, bool caseSensitive)
{
    return (!caseSensitive && c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}
}  // namespace

// Matching character by character first, so that a '*' in the text is taken by a '*' of the
// pattern as a plain character; a pattern '*' otherwise matches any run of characters. On a
// mismatch after a '*' the match restarts one text character further behind the last '*',
// which finds every match (with '*' as the only wildcard, resuming at the last '*' suffices).
bool MatchWildcard(const char* text, const char* pattern, bool caseSensitive, char terminator)
{
    if (text == nullptr)
        text = "";
    if (pattern == nullptr)
        pattern = "";
    auto ends = [terminator](char c) { return c == '\0' || c == terminator; };

    int i = 0;
    int j = 0;
    int star = -1;   // pattern position after the last '*' met
    int resume = 0;  // text position that '*' is to absorb next on a mismatch
    while (!ends(text[i]))
    {
        if (!ends(pattern[j]) && Fold(text[i], caseSensitive) == Fold(pattern[j], caseSensitive))
        {
            ++i;
            ++j;
        }
        else if (!ends(pattern[j]) && pattern[j] == '*')
        {
            star = ++j;
            resume = i;
        }
        else if (star >= 0)
        {
            j = star;
            i = ++resume;
        }
        else
            return false;
    }
    while (!ends(pattern[j]) && pattern[j] == '*')
        ++j;
    return ends(pattern[j]);
}

}  // namespace CoreUtilities
}  // namespace Quarn
