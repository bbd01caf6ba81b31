#pragma once

#include "Quarn/DataModel/CaptureString.h"
#include "Quarn/DataModel/EnumToText.h"
#include "Quarn/DataModel/ParamInfo.h"

namespace Quarn {
namespace DataModel {
namespace Objects {

// The list of enumeration texts of a parameter ("Off;On") as an observable string: every
// stored list is rebuilt into the conversion and installed on the description.
class CParamTextEnumValueBuilderString : public CCaptureString
{
public:
    // Installs nothing until the first text is stored. The description must stop using the
    // lent conversion (be destroyed or given another) no later than the builder goes.
    explicit CParamTextEnumValueBuilderString(IParamInfo* paramInfo);
    ~CParamTextEnumValueBuilderString() override;

    const CEnumToText& GetEnumToText() const { return enumToText; }

protected:
    void StoreValue(const char* text) override;

private:
    CEnumToText enumToText;
    IParamInfo* paramInfo;
};

}  // namespace Objects
}  // namespace DataModel
}  // namespace Quarn
