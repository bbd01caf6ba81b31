#include "Quarn/DataModel/CaptureParamToStringLink.h"

#include <memory>

namespace Quarn {
namespace DataModel {
namespace Objects {

CCaptureParamToStringLink::CCaptureParamToStringLink(IConstCaptureParam* source, ICaptureStringObject* target)
    : TBaseCaptureObjectLink<IConstCaptureParam, ICaptureStringObject>(source, target),
      formatter("%.1f", false, "{text_value} {unit}"),
      formatterListener(this, &CCaptureParamToStringLink::OnFormatterChanged)
{
    // The base could not reach this class's OnSourceChanged while it was being built: a source
    // given here is described now, before the listener joins, so construction writes nothing.
    if (source != nullptr)
        formatter.SetParamInfo(source->GetInfo());
    formatter.GetChangedEvent().AddListener(&formatterListener);
}

CCaptureParamToStringLink::~CCaptureParamToStringLink()
{
    formatter.GetChangedEvent().RemoveListener(&formatterListener);
}

void CCaptureParamToStringLink::OnSourceChanged()
{
    if (source != nullptr)
        formatter.SetParamInfo(source->GetInfo());
    else
        formatter.SetParamInfo(CParamInfo());
}

void CCaptureParamToStringLink::OnFormatterChanged()
{
    if (!triggerOnModification)
        Update();
}

void CCaptureParamToStringLink::Update()
{
    if (source == nullptr || target == nullptr)
        return;
    char* text = nullptr;
    formatter.ValueToText(source->GetValue(), text);
    const std::unique_ptr<char[]> owned(text);
    target->SetValue(text);
}

}  // namespace Objects
}  // namespace DataModel
}  // namespace Quarn
