#pragma once

#include "Quarn/Core/CharString.h"
#include "Quarn/Core/DynamicVector.h"
#include "Quarn/DataModel/ParamValueToText.h"

namespace Quarn {
namespace DataModel {
namespace Objects {

// One text per integer value, for switches and enumerations ("Off;On").
class CEnumToText : public virtual IParamValueToText
{
public:
    static const char* const kOutOfBounds;  // "Out Of Bounds"

    // list: texts separated by ";"; firstValue: the value that shows the first text.
    CEnumToText(const char* list = "", int firstValue = 0);
    CEnumToText(const CEnumToText& other);
    CEnumToText& operator=(const CEnumToText& other);
    ~CEnumToText() override;

    void SetTexts(const char* list, int firstValue);

    int GetTextsCount() const;
    // The text of index, or null outside the list.
    const char* GetText(int index) const;
    int GetFirstValue() const;

    // The text at round-half-up(value) - firstValue, or "Out Of Bounds".
    void ValueToText(float value, char*& text) const override;
    IParamValueToText* Clone() const override;

private:
    typedef Core::TDynamicVector<Core::CCharString, Core::CStepGrowthStrategy, Core::TEqualOperatorCopier> CTexts;
    CTexts texts;
    int firstValue;
};

}  // namespace Objects
}  // namespace DataModel
}  // namespace Quarn
