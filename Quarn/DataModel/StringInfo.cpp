/*
 * Implements the string description. Name and comment are kept by the CObjectInfo base and the
 * default text by a CCharString. Full assignments go through AssignString, which copies all three
 * and then fires once. SetText fires even when the text is unchanged.
 */
#include "Quarn/DataModel/StringInfo.h"

namespace Quarn {
namespace DataModel {
namespace Objects {

CStringInfo::CStringInfo(const char* name, const char* comment, const char* text)
    : CObjectInfo(name, comment), defaultText(text)
{}

CStringInfo::CStringInfo(const CStringInfo& other) : CObjectInfo(other), defaultText(other.defaultText) {}

// Starts from empty texts and copies the other's texts. Unlike assignment, this path calls no
// NotifyChanged.
CStringInfo::CStringInfo(const IConstStringInfo& other) : CObjectInfo("", "")
{
    AssignTexts(other);
    defaultText = other.GetDefault();
}

CStringInfo::~CStringInfo() {}

CStringInfo& CStringInfo::operator=(const IConstStringInfo& other)
{
    AssignString(other);
    return *this;
}

CStringInfo& CStringInfo::operator=(const CStringInfo& other)
{
    AssignString(other);
    return *this;
}

CStringInfo& CStringInfo::operator=(const IConstObjectInfo& other)
{
    CopyFrom(other);
    return *this;
}

const char* CStringInfo::GetDefault() const
{
    return defaultText.GetCString();
}

void CStringInfo::SetText(const char* text)
{
    defaultText = text;
    NotifyChanged();
}

void CStringInfo::AssignString(const IConstStringInfo& other)
{
    AssignTexts(other);
    defaultText = other.GetDefault();
    NotifyChanged();
}

}  // namespace Objects
}  // namespace DataModel
}  // namespace Quarn
