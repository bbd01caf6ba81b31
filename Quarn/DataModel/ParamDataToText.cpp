/*
 * Fills a number conversion's template placeholders from a copy of a parameter's description:
 * numbers go through the base class's printing, texts are appended as they stand, and
 * "{text_value}" comes from the description's own conversion. SetParamInfo replaces the copy and
 * fires the change event.
 */
#include "Quarn/DataModel/ParamDataToText.h"

#include <cstring>
#include <memory>

namespace Quarn {
namespace DataModel {
namespace Objects {

namespace {

// The placeholder is not null-terminated, so it matches only when its length equals the name's and
// its bytes are equal: "{val" does not match "{value}".
bool Is(const char* placeholder, int length, const char* name)
{
    return int(std::strlen(name)) == length && std::memcmp(placeholder, name, length) == 0;
}

}  // namespace

CParamDataToText::CParamDataToText(const char* format, bool valueSuffix, const char* content)
    : CParamValueToText(format, valueSuffix, content)
{}

CParamDataToText::CParamDataToText(const CParamDataToText& other) : CParamValueToText(other), info(other.info) {}

CParamDataToText::~CParamDataToText() {}

void CParamDataToText::SetParamInfo(const IConstParamInfo& source)
{
    info.CopyFrom(source);
    NotifyChanged();
}

const IConstParamInfo& CParamDataToText::GetParamInfo() const
{
    return info;
}

IParamValueToText* CParamDataToText::Clone() const
{
    CParamDataToText* clone = new CParamDataToText(GetValueFormat(), GetValueSuffix(), GetContent());
    clone->SetSignificantDigits(GetSignificantDigits());
    return clone;
}

bool CParamDataToText::ReplacePlaceholder(const char* placeholder, int length, float value,
                                          Core::CCharString& out) const
{
    // Names are tried in turn; any other placeholder appends nothing and returns false.
    if (Is(placeholder, length, "{value}"))
        PrintNumber(value, out);
    else if (Is(placeholder, length, "{min}"))
        PrintNumber(info.GetMin(), out);
    else if (Is(placeholder, length, "{max}"))
        PrintNumber(info.GetMax(), out);
    else if (Is(placeholder, length, "{default}"))
        PrintNumber(info.GetDefault(), out);
    else if (Is(placeholder, length, "{unit}"))
        out.Append(info.GetUnit());
    else if (Is(placeholder, length, "{name}"))
        out.Append(info.GetName());
    else if (Is(placeholder, length, "{comment}"))
        out.Append(info.GetComment());
    else if (Is(placeholder, length, "{text_value}"))
    {
        char* text = nullptr;
        info.GetValueToText().ValueToText(value, text);
        // The conversion's text is owned here, so it is freed after Append, even if Append throws.
        const std::unique_ptr<char[]> owned(text);
        out.Append(text);
    }
    else
        return false;
    return true;
}

}  // namespace Objects
}  // namespace DataModel
}  // namespace Quarn
