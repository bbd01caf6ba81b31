#include "Quarn/DataModel/ParamTextEnumValueBuilderString.h"

namespace Quarn {
namespace DataModel {
namespace Objects {

CParamTextEnumValueBuilderString::CParamTextEnumValueBuilderString(IParamInfo* paramInfo)
    : enumToText("", 0), paramInfo(paramInfo)
{}

CParamTextEnumValueBuilderString::~CParamTextEnumValueBuilderString() {}

void CParamTextEnumValueBuilderString::StoreValue(const char* text)
{
    CCaptureString::StoreValue(text);
    if (paramInfo == nullptr)
        return;
    // The first text belongs to the minimum, rounded half up for a fractional minimum.
    const float shifted = paramInfo->GetMin() + 0.5f;
    // A minimum beyond the int range (or NaN) would make the conversion undefined.
    int first = 0;
    if (shifted >= 2147483520.0f)
        first = 2147483520;
    else if (shifted <= -2147483520.0f)
        first = -2147483520;
    else if (shifted == shifted)
        first = static_cast<int>(shifted);
    enumToText.SetTexts(GetValue(), first);
    // Lent, not owned: the description shows the list this string holds now.
    paramInfo->SetValueToText(&enumToText, false);
}

}  // namespace Objects
}  // namespace DataModel
}  // namespace Quarn
