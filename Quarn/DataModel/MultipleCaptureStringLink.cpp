#include "Quarn/DataModel/MultipleCaptureStringLink.h"

#include <cstring>

namespace Quarn {
namespace DataModel {
namespace Objects {

CMultipleCaptureStringLink::CMultipleCaptureStringLink() {}

CMultipleCaptureStringLink::~CMultipleCaptureStringLink() {}

void CMultipleCaptureStringLink::SetSeparator(const char* text)
{
    if (text == nullptr)
        text = "";
    if (std::strcmp(text, separator.GetCString()) != 0)
        separator = text;
    if (IsEnabled() && !triggerOnModification)
        RunUpdate(nullptr);
}

void CMultipleCaptureStringLink::Update(IConstCaptureStringObject*)
{
    // With nothing to join the targets keep their texts.
    if (sources.empty())
        return;
    Core::CCharString text;
    bool firstText = true;
    for (const CItem& item : sources)
    {
        if (!firstText)
            text.Append(separator);
        text.Append(item.source->GetValue());
        firstText = false;
    }
    // Every target, a changed source among them: the string notifies only when its text differs.
    for (CTarget& entry : targets)
        entry.target->SetValue(text.GetCString());
}

}  // namespace Objects
}  // namespace DataModel
}  // namespace Quarn
