/*
 * Creates, measures, converts and compares strings whose text is held as UTF-8. Creation decodes
 * the incoming bytes through DecodeText and wraps the result with NewString, while reading text
 * out in another encoding goes back through EncodeText. Constant strings are interned in a
 * process-wide map, so each distinct text yields one object.
 */
#include <cstring>
#include <map>
#include <mutex>

#include "Platform/CoreFoundation/Object.h"
#include "Platform/CoreFoundation/TextEncoding.h"

extern "C" {

CFStringRef CFStringCreateWithCString(CFAllocatorRef, const char* text, CFStringEncoding encoding)
{
    if (!text)
    {
        return nullptr;
    }
    std::string utf8;
    if (!Platform::DecodeText(text, std::strlen(text), encoding, utf8))
    {
        return nullptr;
    }
    return Platform::NewString(std::move(utf8));
}

CFStringRef CFStringCreateWithPascalString(CFAllocatorRef, const unsigned char* text, CFStringEncoding encoding)
{
    if (!text)
    {
        return nullptr;
    }
    std::string utf8;
    // A Pascal string's first byte is its length, so at most 255 bytes after it are decoded.
    if (!Platform::DecodeText(reinterpret_cast<const char*>(text + 1), text[0], encoding, utf8))
    {
        return nullptr;
    }
    return Platform::NewString(std::move(utf8));
}

CFIndex CFStringGetLength(CFStringRef string)
{
    // Characters, not bytes: UTF-8 continuation bytes do not count.
    CFIndex length = 0;
    for (unsigned char c : Platform::TextOf(string))
    {
        // For "é" stored as the two bytes 0xC3 0xA9, only the first byte counts, giving a length
        // of 1.
        length += (c & 0xC0) != 0x80 ? 1 : 0;
    }
    return length;
}

Boolean CFStringGetCString(CFStringRef string, char* buffer, CFIndex bufferSize, CFStringEncoding encoding)
{
    if (!buffer || bufferSize <= 0)
    {
        return false;
    }
    // The buffer is emptied first, so every later failure leaves the caller an empty string.
    buffer[0] = 0;
    if (!string)
    {
        return false;
    }
    std::string encoded;
    // The encoded bytes plus a terminating zero must fit: 5 encoded bytes need a bufferSize of at
    // least 6.
    if (!Platform::EncodeText(string->text, encoding, encoded) || static_cast<CFIndex>(encoded.size()) >= bufferSize)
    {
        return false;
    }
    std::memcpy(buffer, encoded.c_str(), encoded.size() + 1);
    return true;
}

const char* CFStringGetCStringPtr(CFStringRef string, CFStringEncoding)
{
    // Hands back the stored UTF-8 text whatever encoding is asked for.
    return string ? string->text.c_str() : nullptr;
}

CFComparisonResult CFStringCompare(CFStringRef a, CFStringRef b, CFOptionFlags options)
{
    const std::string& x = Platform::TextOf(a);
    const std::string& y = Platform::TextOf(b);
    size_t n = std::min(x.size(), y.size());
    for (size_t i = 0; i < n; ++i)
    {
        unsigned char cx = static_cast<unsigned char>(x[i]);
        unsigned char cy = static_cast<unsigned char>(y[i]);
        // Only ASCII A to Z fold to lower case; other bytes, including those of non-ASCII
        // characters, compare as they are.
        if (options & kCFCompareCaseInsensitive)
        {
            cx = (cx >= 'A' && cx <= 'Z') ? cx + 32 : cx;
            cy = (cy >= 'A' && cy <= 'Z') ? cy + 32 : cy;
        }
        if (cx != cy)
        {
            return cx < cy ? kCFCompareLessThan : kCFCompareGreaterThan;
        }
    }
    if (x.size() == y.size())
    {
        return kCFCompareEqualTo;
    }
    // When both are equal up to the shorter length, the shorter one sorts first: "ab" is less than
    // "abc".
    return x.size() < y.size() ? kCFCompareLessThan : kCFCompareGreaterThan;
}

}  // extern "C"

namespace Platform {

CFStringRef MakeConstantString(const char* text)
{
    static std::mutex lock;
    // Never destroyed: constant strings may be used during static destruction.
    static auto* strings = new std::map<std::string, QCFString*>();
    std::lock_guard<std::mutex> guard(lock);
    // A null text is interned as the empty string.
    std::string key = text ? text : "";
    auto found = strings->find(key);
    if (found != strings->end())
    {
        return found->second;
    }
    // The string stays in the map for the life of the process, so later requests for the same text
    // return this same pointer.
    QCFString* string = new QCFString(key, true);
    strings->emplace(key, string);
    return string;
}

}  // namespace Platform
