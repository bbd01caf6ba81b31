/*
 * Answers the host's questions about one parameter's control from the parameter's description. The
 * host's long maps to and from the description's float range through RangeValueToLong and
 * LongToRangeValue, using the description's minimum and maximum. The parameter's kind picks the
 * step count and whether the control is continuous. Names and value texts come from the
 * description's name and its value-to-text conversion, and a new control starts at its default.
 */
#include "QuarnExt/RTASPlugin/RTASPluginControl.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "HostPluginLibrary/Utilities/PascalString.h"

namespace QuarnExt {
namespace RTASPlugin {

using namespace Quarn::DataModel::Objects;

CRTASPluginControl::CRTASPluginControl(const IConstParamInfo* info_, int32_t controlIndex_, bool isOutput_)
    : info(info_), controlIndex(controlIndex_), isOutput(isOutput_)
{
    SetValue(GetDefaultValue());
}

int32_t CRTASPluginControl::GetDefaultValue() const
{
    return RangeValueToLong(double(info->GetDefault()), GetMin(), GetMax());
}

int32_t CRTASPluginControl::GetNumSteps() const
{
    switch (info->GetType())
    {
    case eParamTypeBoolean:
    case eParamTypeTrigger:
        return 2;
    case eParamTypeInteger:
    {
        // The difference in single precision, truncated; a range beyond the long counts as the
        // most steps a long holds.
        const float span = std::fabs(info->GetMax() - info->GetMin());
        // Example: an integer parameter from 0 to 10 has a span of 10 and so 11 steps; one from
        // -1.5 to 2 has a span of 3.5, truncated to 3, giving 4 steps.
        return span < 2147483647.0f ? int32_t(span) + 1 : INT32_MAX;
    }
    default:
        // Every kind other than the three above counts as continuous in IsContinuous, and reports
        // -1 here.
        return -1;
    }
}

int32_t CRTASPluginControl::TextToValue(const char* text) const
{
    const double number = text != nullptr ? std::strtod(text, nullptr) : 0.0;
    return RangeValueToLong(number, GetMin(), GetMax());
}

void CRTASPluginControl::GetName(char* out, int32_t maxLength, uint32_t /*resourceType*/) const
{
    std::string name = isOutput ? "OUT:" : "";
    if (info->GetName() != nullptr)
        name += info->GetName();
    FitNameToLength(reinterpret_cast<unsigned char*>(out), name.c_str(), maxLength);
}

int32_t CRTASPluginControl::IsContinuous() const
{
    const int type = info->GetType();
    return type == eParamTypeBoolean || type == eParamTypeInteger || type == eParamTypeTrigger ? 0 : 1;
}

void CRTASPluginControl::ValueToText(char* out, int32_t maxLength, int32_t value) const
{
    if (out == nullptr || maxLength < 0)
        return;
    char* text = nullptr;
    info->GetValueToText().ValueToText(float(LongToRangeValue(value, GetMin(), GetMax())), text);
    // Whatever text the conversion leaves in text is owned here and freed with delete[] on the way
    // out.
    const std::unique_ptr<char[]> owned(text);
    const size_t length = text != nullptr ? std::strlen(text) : 0;
    const size_t count = length < size_t(maxLength) ? length : size_t(maxLength);
    if (count > 0)
        std::memcpy(out, text, count);
    // out must hold maxLength + 1 bytes. With maxLength 4 and the text "12.5 dB", the four bytes
    // "12.5" are copied and the terminator goes to out[4].
    out[count] = 0;
}

}  // namespace RTASPlugin
}  // namespace QuarnExt
