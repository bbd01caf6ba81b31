#pragma once

#include "Quarn/Core/Command.h"
#include "Quarn/DataModel/BaseCaptureObjectLink.h"
#include "Quarn/DataModel/CaptureParam.h"
#include "Quarn/DataModel/CaptureString.h"
#include "Quarn/DataModel/ParamDataToText.h"

namespace Quarn {
namespace DataModel {
namespace Objects {

// Writes the text of a parameter's value into a string (skin element PARAM_TO_STRING_LINK),
// "{text_value} {unit}" unless the skin sets another content. While the parameter is
// captured, the string is captured.
class CCaptureParamToStringLink : public TBaseCaptureObjectLink<IConstCaptureParam, ICaptureStringObject>
{
public:
    CCaptureParamToStringLink(IConstCaptureParam* source = nullptr, ICaptureStringObject* target = nullptr);
    ~CCaptureParamToStringLink() override;

    void Update() override;

    // The text settings of the link; every change rewrites the target at once (enabled or not)
    // unless trigger-on-modification is set.
    CParamDataToText& GetFormatter() { return formatter; }
    const CParamDataToText& GetFormatter() const { return formatter; }

protected:
    // The formatter takes a copy of the new source's description.
    void OnSourceChanged() override;

private:
    void OnFormatterChanged();

    CParamDataToText formatter;
    Core::TCommand<CCaptureParamToStringLink> formatterListener;
};

}  // namespace Objects
}  // namespace DataModel
}  // namespace Quarn
