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
    bool full = false;
    // Appends what fits of part, cut back to the start of a UTF-8 character; the join is full
    // once a part does not fit whole.
    const auto append = [&text, &full](const char* part) {
        if (part == nullptr || full)
            return;
        const size_t room = size_t(kMaxJoinedLength - text.GetLength());
        size_t length = strnlen(part, room + 1);
        if (length > room)
        {
            full = true;
            length = room;
            while (length > 0 && (static_cast<unsigned char>(part[length]) & 0xC0) == 0x80)
                --length;
        }
        text.Append(part, int(length));
    };
    for (const CItem& item : sources)
    {
        if (full)
            break;
        if (!firstText)
            append(separator.GetCString());
        append(item.source->GetValue());
        firstText = false;
    }
    // Every target, a changed source among them: the string notifies only when its text differs.
    for (CTarget& entry : targets)
        entry.target->SetValue(text.GetCString());
}

}  // namespace Objects
}  // namespace DataModel
}  // namespace Quarn
