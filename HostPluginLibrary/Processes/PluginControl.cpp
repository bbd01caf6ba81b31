#include "HostPluginLibrary/Processes/PluginControl.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "HostPluginLibrary/Utilities/PascalString.h"

namespace {

constexpr double kLongSpan = 4294967295.0;  // from the lowest long to the highest
constexpr double kLongOffset = 2147483648.0;

// A double that is already whole, or NaN, as a long; NaN stands for the start of the range.
int32_t WholeToLong(double whole)
{
    if (std::isnan(whole) || whole <= static_cast<double>(INT32_MIN))
        return INT32_MIN;
    if (whole >= static_cast<double>(INT32_MAX))
        return INT32_MAX;
    return static_cast<int32_t>(whole);
}

}  // namespace

double LongToRangeValue(int32_t value, double minimum, double maximum)
{
    return minimum + (maximum - minimum) * ((static_cast<double>(value) + kLongOffset) / kLongSpan);
}

int32_t RangeValueToLong(double value, double minimum, double maximum)
{
    const double low = maximum > minimum ? minimum : maximum;
    const double high = maximum > minimum ? maximum : minimum;
    if (value < low)
        value = low;
    if (value > high)
        value = high;
    // An empty range gives 0 / 0 and a NaN value stays NaN: both read as the start of the range.
    const double n = (value - minimum) / (maximum - minimum);
    return WholeToLong(std::floor(n * kLongSpan - kLongOffset + 0.5));
}

int32_t LongToRangeInteger(int32_t value, int32_t minimum, int32_t maximum)
{
    const double min = minimum;
    const double max = maximum;
    return WholeToLong(std::floor(min + (max - min) * ((static_cast<double>(value) + kLongOffset) / kLongSpan) + 0.5));
}

int32_t RangeIntegerToLong(int32_t step, int32_t minimum, int32_t maximum)
{
    if (step > maximum)
        step = maximum;
    if (step < minimum)
        step = minimum;
    // A one-step control has no span to spread over: its only step is the start of the range.
    if (minimum == maximum)
        return INT32_MIN;
    // The differences are taken in double so that the full long range cannot overflow.
    const double n = (static_cast<double>(step) - minimum) / (static_cast<double>(maximum) - minimum);
    return WholeToLong(std::trunc(n * kLongSpan - kLongOffset));
}

CPluginControl_Discrete::CPluginControl_Discrete(uint32_t id_, const char* name_, int32_t minimum_, int32_t maximum_,
                                                 int32_t defaultStep_, bool automatable_)
    : id(id_),
      name(name_ != nullptr ? name_ : ""),
      minimum(minimum_),
      maximum(maximum_),
      defaultStep(defaultStep_),
      automatable(automatable_ ? 1 : 0)
{
    SetValue(StepToValue(defaultStep));
}

int32_t CPluginControl_Discrete::GetDefaultValue() const
{
    return StepToValue(defaultStep);
}

void CPluginControl_Discrete::SetDefaultValue(int32_t value)
{
    defaultStep = ValueToStep(value);
}

int32_t CPluginControl_Discrete::GetNumSteps() const
{
    // A control over the whole long range has 2^32 steps, more than a long counts.
    const int64_t steps = static_cast<int64_t>(maximum) - minimum + 1;
    return steps > INT32_MAX ? INT32_MAX : static_cast<int32_t>(steps);
}

int32_t CPluginControl_Discrete::TextToValue(const char* text) const
{
    // The number at the start of the text as atol reads it, but a number beyond the long range
    // saturates instead of being undefined.
    long long number = 0;
    if (text != nullptr)
        number = std::strtoll(text, nullptr, 10);
    const int32_t step = number > INT32_MAX ? INT32_MAX : number < INT32_MIN ? INT32_MIN : static_cast<int32_t>(number);
    return StepToValue(step);
}

bool CPluginControl_Discrete::IsValidCharacter(char c) const
{
    if (c >= '0' && c <= '9')
        return true;
    switch (c)
    {
    case '.':
    case '-':
    case '+':
    case ':':
    case '|':
    case 8:   // backspace
    case 28:  // left arrow
    case 29:  // right arrow
        return true;
    default:
        return false;
    }
}

void CPluginControl_Discrete::GetName(char* out, int32_t maxLength, uint32_t /*resourceType*/) const
{
    FitNameToLength(reinterpret_cast<unsigned char*>(out), name.c_str(), maxLength);
}

void CPluginControl_Discrete::CopyLimited(char* out, int32_t maxLength, const char* text)
{
    if (out == nullptr || maxLength < 0)
        return;
    const size_t length = std::strlen(text);
    const size_t count = length < static_cast<size_t>(maxLength) ? length : static_cast<size_t>(maxLength);
    std::memcpy(out, text, count);
    out[count] = 0;
}

void CPluginControl_Discrete::ValueToText(char* out, int32_t maxLength, int32_t value) const
{
    char text[16];
    const int length = std::snprintf(text, sizeof(text), "%d", static_cast<int>(ValueToStep(value)));
    CopyLimited(out, maxLength, length > maxLength ? "*" : text);
}

CPluginControl_OnOff::CPluginControl_OnOff(uint32_t id_, const char* name_, int32_t defaultStep_, bool automatable_,
                                           const char* onText_, const char* offText_)
    : CPluginControl_Discrete(id_, name_, 0, 1, defaultStep_, automatable_)
{
    if (onText_ == nullptr || offText_ == nullptr)
    {
        onText_ = "On";
        offText_ = "Off";
    }
    std::snprintf(onText, sizeof(onText), "%s", onText_);
    std::snprintf(offText, sizeof(offText), "%s", offText_);
}

namespace {

bool EqualIgnoringCase(const char* a, const char* b)
{
    for (; *a != 0 && *b != 0; ++a, ++b)
    {
        if (std::toupper(static_cast<unsigned char>(*a)) != std::toupper(static_cast<unsigned char>(*b)))
            return false;
    }
    return *a == 0 && *b == 0;
}

}  // namespace

int32_t CPluginControl_OnOff::TextToValue(const char* text) const
{
    // The off text, any other text and no text all give step 0.
    return StepToValue(text != nullptr && EqualIgnoringCase(text, onText) ? 1 : 0);
}

bool CPluginControl_OnOff::IsValidCharacter(char c) const
{
    return c == 'n' || c == 'o' || c == 'O' || CPluginControl_Discrete::IsValidCharacter(c);
}

void CPluginControl_OnOff::ValueToText(char* out, int32_t maxLength, int32_t value) const
{
    const bool on = ValueToStep(value) == 1;
    if (maxLength <= 1)
        CopyLimited(out, maxLength, on ? "1" : "0");
    else
        CopyLimited(out, maxLength, on ? onText : offText);
}
