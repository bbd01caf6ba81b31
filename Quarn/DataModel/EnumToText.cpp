/*
 * Maps a rounded number to one of a list of texts split from a ";"-separated string, offset by a
 * first value. A value outside the list yields the out-of-bounds text, handed out as a new array
 * that the caller receives through the reference.
 */
#include "Quarn/DataModel/EnumToText.h"

#include <cmath>
#include <cstring>

namespace Quarn {
namespace DataModel {
namespace Objects {

const char* const CEnumToText::kOutOfBounds = "Out Of Bounds";

CEnumToText::CEnumToText(const char* list, int first) : firstValue(first)
{
    SetTexts(list, first);
}

CEnumToText::CEnumToText(const CEnumToText& other) : texts(other.texts), firstValue(other.firstValue) {}

CEnumToText& CEnumToText::operator=(const CEnumToText& other)
{
    texts = other.texts;
    firstValue = other.firstValue;
    return *this;
}

CEnumToText::~CEnumToText() {}

void CEnumToText::SetTexts(const char* list, int first)
{
    firstValue = first;
    // A null or empty list empties the texts, so every value reads out of bounds; firstValue is
    // still updated.
    if (list == nullptr || *list == '\0')
    {
        texts.SetSize(0);
        return;
    }
    // The count is separators plus one: "Off;On" gives 2, "A;" gives 2 with an empty last text,
    // and ";;" gives 3 empty texts.
    int count = 1;
    for (const char* p = list; *p != '\0'; ++p)
        if (*p == ';')
            ++count;
    texts.SetSize(count);
    const char* start = list;
    for (int i = 0; i < count; ++i)
    {
        const char* end = std::strchr(start, ';');
        // The last text has no separator and runs to the end. For "Off;On", the first pass takes
        // length 3 and the second takes length 2.
        const int length = end != nullptr ? int(end - start) : int(std::strlen(start));
        // Each slot is emptied before Append, so it holds only its own piece.
        texts[i].Empty();
        texts[i].Append(start, length);
        start = end != nullptr ? end + 1 : start + length;
    }
}

int CEnumToText::GetTextsCount() const
{
    return texts.GetSize();
}

const char* CEnumToText::GetText(int index) const
{
    // With "Off;On", index 2 or -1 yields null.
    if (index < 0 || index >= texts.GetSize())
        return nullptr;
    return texts[index].GetCString();
}

int CEnumToText::GetFirstValue() const
{
    return firstValue;
}

void CEnumToText::ValueToText(float value, char*& text) const
{
    // Rounds half up by truncating value + 0.5 toward zero, so -0.6 still reads the first text.
    // Worked in double so that values far outside the list never overflow an integer.
    const double rounded = std::trunc(double(value) + 0.5);
    // For value 2.4 and firstValue 1, trunc(2.9) = 2 gives index 1, the second text; isfinite
    // rejects NaN and infinite values.
    const double index = rounded - double(firstValue);
    if (std::isfinite(index) && index >= 0.0 && index < double(texts.GetSize()))
    {
        text = texts[int(index)].Duplicate();
        return;
    }
    // Copies the terminator along with the text.
    const size_t length = std::strlen(kOutOfBounds);
    text = new char[length + 1];
    std::memcpy(text, kOutOfBounds, length + 1);
}

IParamValueToText* CEnumToText::Clone() const
{
    return new CEnumToText(*this);
}

}  // namespace Objects
}  // namespace DataModel
}  // namespace Quarn
