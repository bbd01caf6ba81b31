/*
 * Converts bytes to base64 text and back. Encoding packs each group of three input bytes into 24
 * bits and emits four characters, padding a short last group with "=". Decoding makes two passes.
 * The first pass checks the whole text and counts the output bytes. Only then does the second pass
 * allocate exactly that many bytes and unpack them, so invalid text allocates nothing.
 */
#include "Quarn/Serialization/Base64.h"

#include <cstring>

namespace Quarn {
namespace Serialization {

namespace {

const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=";
// This is the position of "=" in the alphabet. SixBits returns it so that padding can be told
// apart from the 64 data values.
const int padding = 64;
const int invalid = -1;

int SixBits(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    if (c == '=')
        return padding;
    return invalid;
}

}  // namespace

char* Base64Encode(const void* data, int size)
{
    if (data == nullptr || size < 0)
        size = 0;
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    // Each started group of three bytes takes four characters, so a size of 4 gives (4+2)/3*4 = 8.
    const int length = (size + 2) / 3 * 4;
    char* text = new char[length + 1];
    char* out = text;
    for (int i = 0; i < size; i += 3)
    {
        // A short last group has its missing bytes read as zero and their characters replaced by
        // padding. One byte gives two characters plus "==", and two bytes give three plus "=".
        const int count = size - i < 3 ? size - i : 3;
        const unsigned int group = (static_cast<unsigned int>(bytes[i]) << 16) |
                                   (count > 1 ? static_cast<unsigned int>(bytes[i + 1]) << 8 : 0u) |
                                   (count > 2 ? static_cast<unsigned int>(bytes[i + 2]) : 0u);
        *out++ = alphabet[(group >> 18) & 63];
        *out++ = alphabet[(group >> 12) & 63];
        *out++ = count > 1 ? alphabet[(group >> 6) & 63] : alphabet[padding];
        *out++ = count > 2 ? alphabet[group & 63] : alphabet[padding];
    }
    *out = '\0';
    return text;
}

char* Base64Decode(const char* text, int& size)
{
    if (text == nullptr)
        return nullptr;
    const size_t length = strlen(text);
    // The limit keeps the decoded byte count within int range before it is summed into total.
    if (length % 4 != 0 || length / 4 * 3 > static_cast<size_t>(0x7fffffff))
        return nullptr;

    int total = 0;
    for (size_t i = 0; i < length; i += 4)
    {
        int values[4];
        for (int k = 0; k < 4; ++k)
        {
            values[k] = SixBits(text[i + k]);
            if (values[k] == invalid)
                return nullptr;
        }
        // "=" may only stand in the last one or two places of a group.
        if (values[0] == padding || values[1] == padding || (values[2] == padding && values[3] != padding))
            return nullptr;
        // Each "=" in the group removes one byte from the three.
        total += 3 - (values[3] == padding ? 1 : 0) - (values[2] == padding ? 1 : 0);
    }

    // An empty text gives total 0 and a zero-length array, which is still returned as a non-null
    // pointer.
    char* bytes = new char[total];
    char* out = bytes;
    for (size_t i = 0; i < length; i += 4)
    {
        // The characters were all checked in the first pass, so this pass decodes them without
        // checking again.
        const int a = SixBits(text[i]);
        const int b = SixBits(text[i + 1]);
        const int c = SixBits(text[i + 2]);
        const int d = SixBits(text[i + 3]);
        *out++ = static_cast<char>((a << 2) | (b >> 4));
        if (c != padding)
            *out++ = static_cast<char>(((b & 15) << 4) | (c >> 2));
        if (d != padding)
            *out++ = static_cast<char>(((c & 3) << 6) | d);
    }
    size = total;
    return bytes;
}

}  // namespace Serialization
}  // namespace Quarn
