/*
 * Converts between byte strings in MacRoman, ASCII or UTF-8 and the UTF-8 held by strings.
 * Decoding appends to the output: MacRoman's high half is translated through a 128-entry table,
 * and UTF-8 is checked for well-formed sequences. Encoding walks the UTF-8 one code point at a
 * time with NextUTF8 and looks up each non-ASCII code point in the same table. Any other encoding
 * fails in both directions.
 */
#include "Platform/CoreFoundation/TextEncoding.h"

#include <cstdint>

namespace Platform {
namespace {

// Unicode code points of the MacRoman bytes 0x80 to 0xFF.
const uint16_t macRomanHigh[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5, 0x00E7,
    0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3, 0x00F2, 0x00F4, 0x00F6, 0x00F5,
    0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6, 0x00DF, 0x00AE, 0x00A9,
    0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8, 0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211,
    0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248,
    0x2206, 0x00AB, 0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D,
    0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02, 0x2021, 0x00B7,
    0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1, 0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4,
    0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC, 0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD,
    0x02DB, 0x02C7};

// Writes one code point as 1 to 4 UTF-8 bytes, choosing the length from its size; 0xE9, for
// example, becomes 0xC3 0xA9 (the top bits 3 after 0xC0, the low six bits 0x29 after 0x80).
void AppendUTF8(uint32_t c, std::string& out)
{
    if (c < 0x80)
    {
        out += static_cast<char>(c);
    }
    else if (c < 0x800)
    {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    else if (c < 0x10000)
    {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    else
    {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Reads one code point at i; false for malformed UTF-8.
bool NextUTF8(const std::string& text, size_t& i, uint32_t& c)
{
    unsigned char b = static_cast<unsigned char>(text[i]);
    // The lead byte's high bits give the count of continuation bytes: 110xxxxx means one, 1110xxxx
    // two and 11110xxx three; a lone continuation byte or any other pattern is malformed.
    int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
    // For a multi-byte sequence, every continuation byte must lie before the end of the text; a
    // single byte only needs i to be in range.
    if (extra < 0 || i + extra >= text.size() + (extra == 0 ? 1 : 0))
    {
        return false;
    }
    // Keeps the lead byte's payload bits: for 0xC3 with one extra byte the mask is 0x1F, leaving
    // 3, and the continuation byte 0xA9 then adds its low six bits for 3 << 6 | 0x29 = 0xE9.
    c = extra == 0 ? b : (b & (0x3F >> extra));
    for (int k = 1; k <= extra; ++k)
    {
        unsigned char next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80)
        {
            return false;
        }
        c = (c << 6) | (next & 0x3F);
    }
    // On success i moves past the whole sequence; on failure it is left at the lead byte.
    i += extra + 1;
    return true;
}

}  // namespace

bool DecodeText(const char* bytes, size_t length, CFStringEncoding encoding, std::string& utf8)
{
    switch (encoding)
    {
    case kCFStringEncodingMacRoman:
        for (size_t i = 0; i < length; ++i)
        {
            unsigned char b = static_cast<unsigned char>(bytes[i]);
            // Bytes below 0x80 are ASCII and pass through, while the rest index the table from
            // 0x80; every byte maps, so this case cannot fail.
            AppendUTF8(b < 0x80 ? b : macRomanHigh[b - 0x80], utf8);
        }
        return true;
    case kCFStringEncodingASCII:
        for (size_t i = 0; i < length; ++i)
        {
            if (static_cast<unsigned char>(bytes[i]) >= 0x80)
            {
                return false;
            }
        }
        // Appends only after the whole input is checked, so a failure leaves utf8 untouched.
        utf8.append(bytes, length);
        return true;
    case kCFStringEncodingUTF8:
    {
        std::string text(bytes, length);
        uint32_t c;
        for (size_t i = 0; i < text.size();)
        {
            if (!NextUTF8(text, i, c))
            {
                return false;
            }
        }
        // The input is only validated; its bytes are appended unchanged.
        utf8 += text;
        return true;
    }
    default:
        return false;
    }
}

bool EncodeText(const std::string& utf8, CFStringEncoding encoding, std::string& bytes)
{
    if (encoding == kCFStringEncodingUTF8)
    {
        // UTF-8 output is a plain copy, made without validating.
        bytes = utf8;
        return true;
    }
    if (encoding != kCFStringEncodingMacRoman && encoding != kCFStringEncodingASCII)
    {
        return false;
    }
    // Unlike DecodeText, this replaces the output rather than appending to it; on failure, bytes
    // holds what was encoded before the bad character.
    bytes.clear();
    uint32_t c;
    for (size_t i = 0; i < utf8.size();)
    {
        if (!NextUTF8(utf8, i, c))
        {
            return false;
        }
        if (c < 0x80)
        {
            bytes += static_cast<char>(c);
            continue;
        }
        if (encoding == kCFStringEncodingASCII)
        {
            return false;
        }
        int found = -1;
        // A linear search that stops at the first matching entry; that entry's index plus 0x80 is
        // the MacRoman byte.
        for (int k = 0; k < 128 && found < 0; ++k)
        {
            found = macRomanHigh[k] == c ? k : -1;
        }
        if (found < 0)
        {
            return false;
        }
        bytes += static_cast<char>(0x80 + found);
    }
    return true;
}

}  // namespace Platform
