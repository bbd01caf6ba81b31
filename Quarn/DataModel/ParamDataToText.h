#pragma once

#include "Quarn/DataModel/ParamInfo.h"
#include "Quarn/DataModel/ParamValueToText.h"

namespace Quarn {
namespace DataModel {
namespace Objects {

// A number conversion that also knows the description of its parameter, so that its template
// can show "{unit}", "{name}", "{comment}", "{min}", "{max}", "{default}" and
// "{text_value}" (the description's own text of the value) besides "{value}".
class CParamDataToText : public CParamValueToText
{
public:
    CParamDataToText(const char* format = "%.2f", bool valueSuffix = false, const char* content = "{value}");
    // A full copy, description included (Clone is the one that leaves the description empty).
    CParamDataToText(const CParamDataToText& other);
    ~CParamDataToText() override;

    // Takes a copy of the description and fires the changed event, on every call.
    void SetParamInfo(const IConstParamInfo& info);
    const IConstParamInfo& GetParamInfo() const;

    // Same number settings and template; the description starts empty until the owner sets it.
    IParamValueToText* Clone() const override;

protected:
    bool ReplacePlaceholder(const char* placeholder, int length, float value, Core::CCharString& out) const override;

private:
    CParamInfo info;
};

}  // namespace Objects
}  // namespace DataModel
}  // namespace Quarn
