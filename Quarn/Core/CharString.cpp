/*
 * Implements the framework's growable NUL-terminated string on top of a dynamic vector whose size
 * counts the terminator, so every length is size minus one and an unallocated string reads as the
 * shared empty text. Edits that take a caller's pointer (CopyText, Append, Insert, Replace) first
 * copy any text lying inside the string's own buffer, or build a new buffer before freeing the old
 * one, because resizing may move or free the memory that text points into. Searches are built on
 * strstr and plain loops, number conversions go through a classic-locale stream, and a small
 * multiplicative hash keys strings for hashed containers.
 */
#include "Quarn/Core/CharString.h"

#include <cctype>
#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <locale>
#include <sstream>
#include <string>

namespace Quarn {
namespace Core {

// Every empty string reads as this one text, so GetCString never hands out null.
const char* const CCharString::emptyText = "";

CCharString::CCharString() {}

CCharString::CCharString(const char* text)
{
    if (text != nullptr)
        CopyText(text, std::strlen(text), false);
}

CCharString::CCharString(const CCharString& other) : Base()
{
    const char* text = other.GetCString();
    CopyText(text, std::strlen(text), false);
}

CCharString::CCharString(char* text, bool attach)
{
    if (attach)
        Attach(text);
    else if (text != nullptr)
        CopyText(text, std::strlen(text), false);
}

CCharString::~CCharString() {}

void CCharString::Attach(char* text)
{
    // Releasing first would free the very text about to be adopted, so adopting the current buffer
    // only recomputes size and capacity.
    if (text == data && text != nullptr)
    {
        // Adopting our own buffer again: only the size and capacity follow the text.
        size = capacity = int(std::strlen(text)) + 1;
        return;
    }
    Release();
    if (text == nullptr)
        return;
    data = text;
    size = capacity = int(std::strlen(text)) + 1;
}

// The caller takes the buffer, which may be null, and frees it with delete[]; the string is left
// reading as empty.
char* CCharString::Detach()
{
    char* buffer = data;
    data = nullptr;
    size = 0;
    capacity = 0;
    return buffer;
}

char* CCharString::Duplicate() const
{
    const int length = GetLength();
    // Always allocates, even for an empty string, so the caller gets a one-byte "" rather than
    // null.
    char* copy = new char[size_t(length) + 1];
    std::memcpy(copy, GetCString(), size_t(length));
    copy[length] = '\0';
    return copy;
}

const char* CCharString::GetCString() const
{
    // Size 1 is a lone terminator and size 0 has no buffer at all; both read as the shared empty
    // text.
    return size >= 2 ? data : emptyText;
}

int CCharString::GetLength() const
{
    return size > 0 ? size - 1 : 0;
}

const char* CCharString::GetCharPointer(int index) const
{
    // The index may equal the length and then points at the terminator: for "abc", 3 is valid and
    // 4 gives null.
    if (index < 0 || index > GetLength())
        return nullptr;
    return GetCString() + index;
}

CCharString& CCharString::operator=(const char* text)
{
    Assign(text, true);
    return *this;
}

CCharString& CCharString::operator=(const CCharString& other)
{
    Assign(other, true);
    return *this;
}

void CCharString::Assign(const char* text, bool shrink)
{
    // A null text empties the string and always shrinks, whatever flag was passed.
    if (text == nullptr)
    {
        SetSize(0, true);
        return;
    }
    CopyText(text, std::strlen(text), shrink);
}

void CCharString::Assign(const CCharString& other, bool shrink)
{
    if (&other == this)
        return;
    const char* text = other.GetCString();
    CopyText(text, std::strlen(text), shrink);
}

// Replaces the content by length bytes of text and a terminator. The no-copy resize may
// free the old buffer, so a text inside it is saved first.
void CCharString::CopyText(const char* text, size_t length, bool shrink)
{
    if (PointsIntoBuffer(text))
    {
        const std::string saved(text, length);
        CopyText(saved.c_str(), length, shrink);
        return;
    }
    // The qualified call is the no-copy resize, so old content is not kept; this is why an aliased
    // text was saved above.
    TNCDynamicVector::SetSize(int(length) + 1, shrink);
    std::memcpy(data, text, length);
    data[length] = '\0';
}

bool CCharString::PointsIntoBuffer(const char* text) const
{
    if (text == nullptr || data == nullptr)
        return false;
    // std::less gives a total order even between pointers into unrelated arrays, where a raw <
    // comparison is unspecified; the whole capacity counts, not just the used size.
    const std::less_equal<const char*> le;
    const std::less<const char*> lt;
    return le(data, text) && lt(text, data + capacity);
}

void CCharString::Append(const char* text, bool shrink)
{
    if (text == nullptr || text[0] == '\0')
        return;
    Append(text, int(std::strlen(text)), shrink);
}

void CCharString::Append(const char* text, int count, bool shrink)
{
    // A negative count acts as zero, which still gives an empty string a buffer and a terminator.
    if (count < 0)
        count = 0;
    if (count > 0 && text == nullptr)
        return;
    if (PointsIntoBuffer(text))
    {
        // Growing may move the buffer the text lives in.
        const std::string saved(text, size_t(count));
        Append(saved.data(), count, shrink);
        return;
    }
    const int length = GetLength();
    // For "abc" plus "de": length 3, size set to 6, bytes copied at 3 and the terminator at 5.
    SetSize(length + count + 1, shrink);
    if (count > 0)
        std::memcpy(data + length, text, size_t(count));
    data[length + count] = '\0';
}

void CCharString::Append(const CCharString& other, bool shrink)
{
    // Copied first: other may be this string.
    const std::string text(other.GetCString(), size_t(other.GetLength()));
    Append(text.data(), int(text.size()), shrink);
}

void CCharString::Insert(const char* text, int position)
{
    const int length = GetLength();
    if (text == nullptr || position < 0 || position > length)
        return;
    const std::string inserted(text);  // may point into our own buffer
    if (inserted.empty())
        return;
    const int count = int(inserted.size());
    SetSize(length + count + 1, false);
    // memmove because the tail moves right over itself: "abef" with "cd" at 2 shifts "ef" to 4,
    // writes "cd" at 2 and the terminator at 6.
    std::memmove(data + position + count, data + position, size_t(length - position));
    std::memcpy(data + position, inserted.data(), size_t(count));
    data[length + count] = '\0';
}

int CCharString::Replace(const char* pattern, const char* replacement)
{
    // An empty pattern would match at every position without advancing, so it replaces nothing.
    if (pattern == nullptr || pattern[0] == '\0' || data == nullptr || size < 2)
        return 0;
    if (replacement == nullptr)
        replacement = emptyText;
    // Pattern and replacement may point into our own buffer: it stays untouched until the
    // new text is complete.
    const size_t patternLength = std::strlen(pattern);
    const size_t replacementLength = std::strlen(replacement);
    const char* text = data;

    // Matches are counted without overlap, each search resuming past the last match: "aaa" holds
    // one "aa".
    int count = 0;
    for (const char* found = std::strstr(text, pattern); found != nullptr;
         found = std::strstr(found + patternLength, pattern))
        ++count;
    if (count == 0)
        return 0;

    // Computed in 64 bits so that many matches times the length difference cannot overflow:
    // "a-b-c" with "-" to "--" gives 5 + 1 * 2 = 7.
    const int64_t newLength = int64_t(GetLength()) + (int64_t(replacementLength) - int64_t(patternLength)) * count;
    if (newLength == 0)
    {
        SetSize(0, true);
        return count;
    }

    // The buffer is sized exactly, and the second pass finds the same matches as the counting
    // pass.
    char* buffer = new char[size_t(newLength) + 1];
    char* out = buffer;
    const char* from = text;
    for (const char* found = std::strstr(from, pattern); found != nullptr; found = std::strstr(from, pattern))
    {
        std::memcpy(out, from, size_t(found - from));
        out += found - from;
        std::memcpy(out, replacement, replacementLength);
        out += replacementLength;
        from = found + patternLength;
    }
    std::strcpy(out, from);

    // The old buffer is freed only now, so a pattern or replacement pointing into it stayed
    // readable throughout.
    delete[] data;
    data = buffer;
    size = capacity = int(newLength) + 1;
    return count;
}

void CCharString::MakeLower()
{
    const int length = GetLength();
    for (int i = 0; i < length; ++i)
        data[i] = char(std::tolower(static_cast<unsigned char>(data[i])));
}

void CCharString::Truncate(int length, bool shrink)
{
    if (length < 0)
        length = 0;
    // Only cuts: a length at or beyond the current text changes nothing.
    if (GetLength() <= length)
        return;
    data[length] = '\0';
    SetSize(length + 1, shrink);
}

void CCharString::Empty(bool shrink)
{
    SetSize(0, shrink);
}

void CCharString::Reserve(int length, bool shrink)
{
    if (length < 0)
        length = 0;
    const int oldSize = size;
    // Never below the current text, so reserving never cuts it.
    const int needed = length + 1 > oldSize ? length + 1 : oldSize;
    SetSize(needed, shrink);
    // The first resize secures the room; this one restores the old size, so the text is kept while
    // the capacity stays. For "ab" with Reserve(10): size 11, then back to 3.
    SetSize(oldSize > 0 ? oldSize : 1, false);
    // A string without a buffer gets a terminator so it reads as an allocated empty one.
    if (oldSize <= 0)
        data[0] = '\0';
}

void CCharString::Format(const char* format, ...)
{
    if (format == nullptr)
    {
        SetSize(0, false);
        return;
    }
    // Bounded formatting into a separate buffer, never past its end, whatever room the caller
    // reserved; an argument may also point into our own text. The result then replaces the
    // content, growing the buffer only when the text does not fit the reserved room.
    va_list arguments;
    va_start(arguments, format);
    va_list retry;
    va_copy(retry, arguments);
    char local[256];
    const int needed = std::vsnprintf(local, sizeof(local), format, arguments);
    va_end(arguments);
    // A negative result is a formatting error and leaves the string empty.
    if (needed < 0)
    {
        va_end(retry);
        SetSize(0, false);
        return;
    }
    const char* text = local;
    std::unique_ptr<char[]> large;
    // A result of 256 characters or more was cut off in the local buffer, so it is formatted again
    // from the copied argument list, which the first pass could not reuse.
    if (size_t(needed) >= sizeof(local))
    {
        large.reset(new char[size_t(needed) + 1]);
        std::vsnprintf(large.get(), size_t(needed) + 1, format, retry);
        text = large.get();
    }
    va_end(retry);
    // The stored length comes from strlen, so output holding an embedded NUL stops there.
    const size_t length = std::strlen(text);
    TNCDynamicVector::SetSize(int(length) + 1, false);
    std::memcpy(data, text, length + 1);
}

void CCharString::AssignLeft(const CCharString& source, int count, bool shrink)
{
    if (count <= 0)
    {
        SetSize(0, true);
        return;
    }
    const int length = source.GetLength();
    // The count is clamped to the source: "hello" with 3 gives "hel", with 10 gives "hello";
    // source may be this string, since CopyText saves aliased text.
    CopyText(source.GetCString(), size_t(count < length ? count : length), shrink);
}

void CCharString::AssignSubString(const CCharString& source, int first, int last, bool shrink)
{
    const int length = source.GetLength();
    // first and last are inclusive indexes: "hello" from 1 to 3 gives "ell"; a first past the end
    // empties with shrink, a last past the end is clamped.
    if (first < 0)
        first = 0;
    if (first >= length)
    {
        SetSize(0, true);
        return;
    }
    if (last > length - 1)
        last = length - 1;
    if (last < first)
    {
        SetSize(0, shrink);
        return;
    }
    CopyText(source.GetCString() + first, size_t(last - first + 1), shrink);
}

void CCharString::GetSubString(int first, int last, CCharString& out) const
{
    // The output is always shrunk to the substring.
    out.AssignSubString(*this, first, last, true);
}

int CCharString::Find(const char* pattern, int start) const
{
    const int length = GetLength();
    if (start < 0)
        start = 0;
    // A start at or past the end finds nothing, even for an empty pattern, which otherwise matches
    // at start.
    if (pattern == nullptr || start >= length)
        return -1;
    const char* text = GetCString();
    const char* found = std::strstr(text + start, pattern);
    return found != nullptr ? int(found - text) : -1;
}

int CCharString::Find(char c, int start) const
{
    const int length = GetLength();
    if (start < 0)
        start = 0;
    if (start > length)
        return -1;
    const char* text = GetCString();
    // The loop includes the terminator, so searching for '\0' returns the length.
    for (int i = start; i <= length; ++i)
        if (text[i] == c)
            return i;
    return -1;
}

int CCharString::ReverseFind(char c, int start) const
{
    const int length = GetLength();
    // A start out of range, including the default -1, searches back from the terminator.
    if (start < 0 || start > length)
        start = length;
    const char* text = GetCString();
    for (int i = start; i >= 0; --i)
        if (text[i] == c)
            return i;
    return -1;
}

int CCharString::Count(const char* pattern) const
{
    if (pattern == nullptr || pattern[0] == '\0')
        return 0;
    const size_t patternLength = std::strlen(pattern);
    int count = 0;
    for (const char* found = std::strstr(GetCString(), pattern); found != nullptr;
         found = std::strstr(found + patternLength, pattern))
        ++count;
    return count;
}

bool CCharString::operator==(const CCharString& other) const
{
    // Comparing the read texts makes a buffer-less string equal to "", and a null char pointer
    // counts as "".
    return std::strcmp(GetCString(), other.GetCString()) == 0;
}

bool CCharString::operator==(const char* text) const
{
    return std::strcmp(GetCString(), text != nullptr ? text : emptyText) == 0;
}

bool CCharString::operator!=(const CCharString& other) const
{
    return !(*this == other);
}

bool CCharString::operator!=(const char* text) const
{
    return !(*this == text);
}

bool CCharString::operator<(const CCharString& other) const
{
    return std::strcmp(GetCString(), other.GetCString()) < 0;
}

bool CCharString::ToDouble(double& value) const
{
    const char* text = GetCString();
    char* end = nullptr;
    // strtod follows the C locale's decimal point and stops at the first unparsable character, so
    // "3.5px" gives 3.5 and true.
    value = std::strtod(text, &end);
    if (end == text)
    {
        value = 0;
        return false;
    }
    return true;
}

void ValueToString(const int& value, CCharString& out, bool shrink)
{
    std::ostringstream stream;
    // The classic locale keeps digit grouping and locale-specific characters out of the text.
    stream.imbue(std::locale::classic());
    stream.precision(14);
    stream << value;
    if (!stream.fail())
        out.Assign(stream.str().c_str(), shrink);
}

void ValueToString(const float& value, CCharString& out, bool shrink)
{
    std::ostringstream stream;
    stream.imbue(std::locale::classic());
    stream.precision(11);
    stream << double(value);
    if (!stream.fail())
        out.Assign(stream.str().c_str(), shrink);
}

uint32_t CCharStringHash::Hash(const char* text)
{
    uint32_t h = 0;
    if (text == nullptr)
        return h;
    for (; *text != '\0'; ++text)
        h = 5 * h + uint32_t(int32_t(static_cast<signed char>(*text)));
    return h;
}

size_t CCharStringHash::operator()(const CCharString& key) const
{
    // Hashes the text as read, so an unallocated string and "" both hash to 0.
    return Hash(key.GetCString());
}

}  // namespace Core
}  // namespace Quarn
