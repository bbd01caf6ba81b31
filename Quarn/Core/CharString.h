#pragma once

#include <cstddef>

#include "Quarn/Core/DynamicVector.h"

namespace Quarn {
namespace Core {

// The framework's string: a growable, NUL-terminated byte string. The size counts the
// terminating NUL; a size of 0 or 1 reads as the empty string, so GetCString never returns
// null. Capacity grows by half (multiples of 4) and is given back only when an operation is
// passed its shrink flag.
class CCharString : public TDynamicVector<char, CExpGrowthStrategy, TMemoryCopier>
{
    typedef TDynamicVector<char, CExpGrowthStrategy, TMemoryCopier> Base;

public:
    CCharString();
    CCharString(const char* text);
    CCharString(const CCharString& other);
    // attach true adopts text (made with array new); false copies it.
    CCharString(char* text, bool attach);
    ~CCharString() override;

    // Ownership of the buffer.
    void Attach(char* text);
    char* Detach();
    char* Duplicate() const;

    // Reading.
    const char* GetCString() const;
    int GetLength() const;
    bool IsEmpty() const { return GetLength() == 0; }
    const char* GetCharPointer(int index) const;

    // Assignment.
    CCharString& operator=(const char* text);
    CCharString& operator=(const CCharString& other);
    void Assign(const char* text, bool shrink = false);
    void Assign(const CCharString& other, bool shrink = false);

    // Appending and editing.
    void Append(const char* text, bool shrink = false);
    void Append(const char* data, int count, bool shrink = false);
    void Append(const CCharString& other, bool shrink = false);
    void Insert(const char* text, int position);
    int Replace(const char* pattern, const char* replacement);
    void MakeLower();
    void Truncate(int length, bool shrink = false);
    void Empty(bool shrink = false);
    void Reserve(int length, bool shrink = false);
    // printf-style formatting; the buffer grows to whatever the result needs.
    void Format(const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 2, 3)))
#endif
        ;

    // Substrings.
    void AssignLeft(const CCharString& source, int count, bool shrink = false);
    void AssignSubString(const CCharString& source, int first, int last, bool shrink = false);
    void GetSubString(int first, int last, CCharString& out) const;

    // Searches; -1 means absent.
    int Find(const char* pattern, int start = 0) const;
    int Find(char c, int start = 0) const;
    int ReverseFind(char c, int start = -1) const;
    int Count(const char* pattern) const;

    // Comparison by strcmp of the texts as read.
    bool operator==(const CCharString& other) const;
    bool operator==(const char* text) const;
    bool operator!=(const CCharString& other) const;
    bool operator!=(const char* text) const;
    bool operator<(const CCharString& other) const;

    // strtod of the text; true when at least one character was consumed.
    bool ToDouble(double& value) const;

private:
    static const char* const emptyText;

    void CopyText(const char* text, size_t length, bool shrink);
    bool PointsIntoBuffer(const char* text) const;
};

inline bool operator==(const char* text, const CCharString& string)
{
    return string == text;
}
inline bool operator!=(const char* text, const CCharString& string)
{
    return string != text;
}

// Integer to decimal text (classic locale, no grouping); out is left unchanged on failure.
void ValueToString(const int& value, CCharString& out, bool shrink = false);
// Float widened to double, 11 significant digits in the general notation, classic locale
// (1.0f / 3 gives "0.33333334327").
void ValueToString(const float& value, CCharString& out, bool shrink = false);

// Hash of a string key: h = 5h + c over the bytes taken as signed 8-bit values, modulo 2^32.
class CCharStringHash
{
public:
    size_t operator()(const CCharString& key) const;
    static uint32_t Hash(const char* text);
};

class CCharStringEquals
{
public:
    bool operator()(const CCharString& a, const CCharString& b) const { return a == b; }
};

}  // namespace Core
}  // namespace Quarn
