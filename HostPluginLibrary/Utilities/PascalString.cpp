/*
 * Pascal-string helpers: copying, bounded appending, comparing, zero-padded number formatting and
 * choosing a width variant of a line-feed-separated name, each tolerating null pointers and
 * keeping results within 255 characters.
 */
#include "HostPluginLibrary/Utilities/PascalString.h"

#include <algorithm>
#include <cstring>

#include "Platform/Carbon/Carbon.h"

namespace {

const int32_t maxPascalLength = 255;

}  // namespace

void CopyPString63(const unsigned char* source, unsigned char* destination)
{
    if (!destination)
    {
        return;
    }
    // At most 63 characters, so with the length byte the destination needs 64 bytes; a null source
    // gives an empty string.
    int length = source ? std::min<int>(source[0], 63) : 0;
    if (length > 0)
    {
        std::memmove(destination + 1, source + 1, length);
    }
    destination[0] = static_cast<unsigned char>(length);
}

void CopyPString(const unsigned char* source, unsigned char* destination)
{
    if (!destination)
    {
        return;
    }
    if (!source)
    {
        destination[0] = 0;
        return;
    }
    // Copies the length byte plus source[0] characters, at most 256 bytes; memmove allows source
    // and destination to overlap.
    std::memmove(destination, source, source[0] + 1);
}

void AppendPString(int32_t maxLength, const unsigned char* source, unsigned char* destination)
{
    if (!source || !destination)
    {
        return;
    }
    int32_t limit = std::min(maxLength, maxPascalLength);
    int32_t have = destination[0];
    // A full destination, or a maxLength of 0 or less, appends nothing. Example: limit 10, have 8,
    // a 5-character source gives count 2 and length 10.
    if (have >= limit)
    {
        return;
    }
    int32_t count = std::min<int32_t>(source[0], limit - have);
    std::memmove(destination + 1 + have, source + 1, count);
    destination[0] = static_cast<unsigned char>(have + count);
}

bool EqualPStrings(const unsigned char* a, const unsigned char* b)
{
    if (!a || !b)
    {
        return !a && !b;
    }
    // The lengths are compared first, so memcmp reads only characters both strings hold.
    return a[0] == b[0] && std::memcmp(a + 1, b + 1, a[0]) == 0;
}

void AppendPaddedNumber(int32_t number, unsigned char* destination, int32_t width)
{
    Str255 text;
    NumToString(number, text);
    static const unsigned char pad[] = {1, '0'};
    // Example: 7 with width 3 gives text length 1, two '0' pads, then "7", i.e. "007"; a number
    // wider than width is not cut.
    for (int32_t i = text[0]; i < width; ++i)
    {
        AppendPString(maxPascalLength, pad, destination);
    }
    AppendPString(maxPascalLength, text, destination);
}

void FitNameToLength(unsigned char* out, const char* name, int32_t maxLength)
{
    if (!out)
    {
        return;
    }
    out[0] = 0;
    if (!name)
    {
        return;
    }
    const char* variant = name;
    size_t length = std::strcspn(variant, "\n");
    // Moves on while the current variant is longer than maxLength and another follows; the last
    // variant is kept even if too long. Example: "Volume\nVol" with maxLength 4 picks "Vol".
    while (variant[length] == '\n' && static_cast<int64_t>(length) > maxLength)
    {
        variant += length + 1;
        length = std::strcspn(variant, "\n");
    }
    int32_t limit = std::min(maxLength, maxPascalLength);
    // Clamps to 0 for a negative maxLength and to 255 at most.
    int32_t count = std::max<int32_t>(0, std::min<int32_t>(static_cast<int32_t>(std::min<size_t>(length, 255)), limit));
    std::memcpy(out + 1, variant, count);
    out[0] = static_cast<unsigned char>(count);
}
