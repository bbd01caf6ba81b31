/*
 * Formats a float as display text. ExpandContent walks the template, copying literal text, turning
 * "{{" into "{" and asking the virtual ReplacePlaceholder about each "{...}". The base class knows
 * only "{value}", which PrintNumber renders. PrintNumber rounds to significant digits, picks an SI
 * prefix, and checks the format with IsSafeNumberFormat, falling back to "%.2f". It then prints
 * through FormatDouble and replaces a negative zero result with the plain zero text. Setters fire
 * the changed event only on a real change.
 */
#include "Quarn/DataModel/ParamValueToText.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Quarn/CoreUtilities/StringUtilities.h"

namespace Quarn {
namespace DataModel {
namespace Objects {

const char* const CParamValueToText::kFallbackFormat = "%.2f";

namespace {

// Widths and precisions above this could not fit the number buffer anyway.
const int kMaxFormatNumber = CParamValueToText::kNumberBufferSize - 1;

// Reads the digits at p; false when the number exceeds kMaxFormatNumber.
bool SkipFormatNumber(const char*& p)
{
    // Accumulates the digits and fails as soon as the value passes 511: "%.60f" passes, "%.600f"
    // fails at its third digit.
    long number = 0;
    while (*p >= '0' && *p <= '9')
    {
        number = number * 10 + (*p - '0');
        if (number > kMaxFormatNumber)
            return false;
        ++p;
    }
    return true;
}

// d counts groups of three decimal digits: 1 is thousands ("k"), -1 is thousandths ("m"). 0, and
// anything past the table, gives null and no scaling.
const char* PrefixOf(int d)
{
    static const char micro[] = {CParamValueToText::kMicroSign, '\0'};
    switch (d)
    {
    case 1: return "k";
    case 2: return "M";
    case 3: return "G";
    case 4: return "T";
    case -1: return "m";
    case -2: return micro;
    case -3: return "n";
    default: return nullptr;
    }
}

}  // namespace

CParamValueToText::CParamValueToText(const char* format, bool valueSuffix, const char* content)
    : content(content), format(format), valueSuffix(valueSuffix), significantDigits(-1)
{}

CParamValueToText::CParamValueToText(const CParamValueToText& other)
    : IParamValueToText(), content(other.content), format(other.format), valueSuffix(other.valueSuffix),
      significantDigits(other.significantDigits)
{}

CParamValueToText::~CParamValueToText() {}

void CParamValueToText::SetContent(const char* text)
{
    if (content == text)
        return;
    content = text;
    NotifyChanged();
}

void CParamValueToText::SetValueFormat(const char* text)
{
    if (format == text)
        return;
    format = text;
    NotifyChanged();
}

void CParamValueToText::SetValueSuffix(bool suffix)
{
    if (valueSuffix == suffix)
        return;
    valueSuffix = suffix;
    NotifyChanged();
}

void CParamValueToText::SetSignificantDigits(int digits)
{
    if (significantDigits == digits)
        return;
    significantDigits = digits;
    NotifyChanged();
}

bool CParamValueToText::SetSkinValueFormat(const char* part, const char* skinPath, Core::IMessageLog* log)
{
    // ".1" is valid and becomes "%.1f"; "1x", an empty part and a null part are rejected.
    const bool valid = part != nullptr && *part != '\0' && part[std::strspn(part, ".+- 0123456789")] == '\0';
    if (!valid)
    {
        if (log != nullptr)
        {
            Core::CCharString message(skinPath);
            message.Append(", '");
            message.Append(part);
            message.Append("' : Invalid value format. Using default.");
            log->AddMessage(Core::IMessageLog::eWarning, message.GetCString());
        }
        return false;
    }
    // SetValueFormat fires only when the built format differs from the current one.
    Core::CCharString numberFormat("%");
    numberFormat.Append(part);
    numberFormat.Append("f");
    SetValueFormat(numberFormat.GetCString());
    return true;
}

const char* CParamValueToText::GetContent() const
{
    return content.GetCString();
}

const char* CParamValueToText::GetValueFormat() const
{
    return format.GetCString();
}

bool CParamValueToText::GetValueSuffix() const
{
    return valueSuffix;
}

int CParamValueToText::GetSignificantDigits() const
{
    return significantDigits;
}

Core::IEventProvider& CParamValueToText::GetChangedEvent() const
{
    return changed;
}

void CParamValueToText::NotifyChanged()
{
    changed.Notify();
}

void CParamValueToText::ValueToText(float value, char*& text) const
{
    // Built in a local string and duplicated, so the caller owns a new[] text.
    Core::CCharString out;
    ExpandContent(value, out);
    text = out.Duplicate();
}

IParamValueToText* CParamValueToText::Clone() const
{
    // Goes through the copy constructor, so the clone has its own empty changed event.
    return new CParamValueToText(*this);
}

bool CParamValueToText::IsSafeNumberFormat(const char* text)
{
    if (text == nullptr)
        return true;
    // "%%" is skipped as literal text, and a second real conversion fails: "%.1f %%" is accepted,
    // "%f %f" is not.
    int conversions = 0;
    for (const char* p = text; *p != '\0'; ++p)
    {
        if (*p != '%')
            continue;
        ++p;
        if (*p == '%')
            continue;
        if (conversions > 0)
            return false;
        // '*' is neither a flag nor a digit, so "%*f", which would read an extra argument, fails
        // at the conversion letter check.
        while (*p != '\0' && std::strchr("-+ #0'", *p) != nullptr)
            ++p;
        if (!SkipFormatNumber(p))
            return false;
        if (*p == '.')
        {
            ++p;
            if (!SkipFormatNumber(p))
                return false;
        }
        // A single 'l' is allowed ("%lf"); 'L' is not among the conversion letters, so "%Lf"
        // fails.
        if (*p == 'l')
            ++p;
        // Only floating-point conversions pass: "%d", "%s" and a trailing lone "%" are rejected.
        if (*p == '\0' || std::strchr("fFeEgGaA", *p) == nullptr)
            return false;
        ++conversions;
    }
    return true;
}

void CParamValueToText::PrintNumber(float value, Core::CCharString& out) const
{
    float x = value;

    if (significantDigits > 0 && x != 0.0f && std::isfinite(x))
    {
        // The exponent is truncated toward zero, so values below 0.1 keep fewer digits.
        const double magnitude = std::fabs(double(x));
        // With 2 digits and 1234.5, e = int(3.09 + 1) = 4 and p = 0.01, so scaled = 12 and rounded
        // = 1200. With 0.05, e = int(-0.30) = 0 and p = 100, so one digit remains.
        const int e = int(std::log10(magnitude) + 1.0);
        const double p = std::pow(10.0, double(significantDigits) - double(e));
        const double scaled = std::floor(magnitude * p + 0.5);
        const double rounded = scaled / p;
        // More digits than a double holds change nothing; a result past the float range would
        // not be a rounding of the value.
        if (std::isfinite(scaled) && p > 0.0 && std::isfinite(rounded) && rounded <= FLT_MAX)
            x = float(x < 0.0f ? -rounded : rounded);
    }

    const char* prefix = nullptr;
    if (valueSuffix && x > 0.0f && std::isfinite(x))
    {
        // For 2500, int(3.39) / 3 = 1, giving "k" and 2.5. For 0.002, int(-2.69) / 3 = 0, so there
        // is no prefix. Negative values are never scaled.
        const int d = int(std::log10(x)) / 3;
        prefix = PrefixOf(d);
        if (prefix != nullptr)
            x = x * std::pow(10.0f, float(-3 * d));
    }

    const char* numberFormat = format.GetCString();
    if (!IsSafeNumberFormat(numberFormat))
        numberFormat = kFallbackFormat;
    char buffer[kNumberBufferSize];
    // The format was checked above: it reads one double at most. A full stop whatever the
    // process's locale, as the typed texts are read.
    int written = CoreUtilities::FormatDouble(buffer, sizeof(buffer), numberFormat, double(x));
    // A number that prints as zero reads as zero: -0, or a small negative value rounded away,
    // must not show as "-0" or "-0.0".
    if (written > 0 && std::signbit(x) && std::isfinite(x))
    {
        // With "%.2f", -0.004 prints "-0.00"; its magnitude prints "0.00", which equals the zero
        // text, so "0.00" replaces the buffer.
        char magnitude[kNumberBufferSize];
        char zero[kNumberBufferSize];
        if (CoreUtilities::FormatDouble(magnitude, sizeof(magnitude), numberFormat, -double(x)) >= 0 &&
            CoreUtilities::FormatDouble(zero, sizeof(zero), numberFormat, 0.0) >= 0 &&
            std::strcmp(magnitude, zero) == 0)
            std::memcpy(buffer, zero, sizeof(buffer));
    }
    // A failed print leaves the number empty, but a chosen prefix is still appended.
    if (written < 0)
        buffer[0] = '\0';
    out.Append(buffer);
    if (prefix != nullptr)
        out.Append(prefix);
}

void CParamValueToText::ExpandContent(float value, Core::CCharString& out) const
{
    const char* text = content.GetCString();
    const char* position = text;
    for (;;)
    {
        // With "{value} {unit}", the base class appends the number and copies " {unit}" literally,
        // because the placeholder is unknown.
        const char* open = std::strchr(position, '{');
        if (open == nullptr)
        {
            out.Append(position);
            return;
        }
        out.Append(position, int(open - position));
        // Only an opening brace doubles: "{{value}" yields the literal "{value}", while "}}" is
        // copied as two braces.
        if (open[1] == '{')
        {
            out.Append("{");
            position = open + 2;
            continue;
        }
        const char* close = std::strchr(open + 1, '}');
        // An unclosed brace copies the rest of the template verbatim.
        if (close == nullptr)
        {
            out.Append(open);
            return;
        }
        const int length = int(close - open) + 1;
        if (!ReplacePlaceholder(open, length, value, out))
            out.Append(open, length);
        // Checked after each placeholder, so the text can pass the limit by its last literal run
        // and replacement. No further placeholder is expanded and the rest of the template is
        // dropped.
        if (out.GetLength() >= kMaxTextLength)
            return;
        position = close + 1;
    }
}

bool CParamValueToText::ReplacePlaceholder(const char* placeholder, int length, float value,
                                           Core::CCharString& out) const
{
    static const char valueName[] = "{value}";
    // An exact byte match: "{Value}" and "{ value}" are unknown here and are copied literally
    // unless a subclass knows them.
    if (length == int(sizeof(valueName) - 1) && std::memcmp(placeholder, valueName, length) == 0)
    {
        PrintNumber(value, out);
        return true;
    }
    return false;
}

}  // namespace Objects
}  // namespace DataModel
}  // namespace Quarn
