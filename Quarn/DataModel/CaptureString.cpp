/*
 * An observable text: the read-only class hands out its stored text, description and events, and
 * the writable class changes them. SetValue ignores a text equal to the current one, then stores
 * it through the virtual StoreValue before notifying, so listeners read the stored form. Capture
 * begin and end fire only when the flag changes.
 */
#include "Quarn/DataModel/CaptureString.h"

namespace Quarn {
namespace DataModel {
namespace Objects {

CConstCaptureString::CConstCaptureString() : description("", "", ""), captured(false) {}

CConstCaptureString::~CConstCaptureString() {}

Core::IEventProvider& CConstCaptureString::GetValueChangedEvent() const
{
    return valueChanged;
}

const char* CConstCaptureString::GetValue() const
{
    return value.GetCString();
}

const IConstStringInfo& CConstCaptureString::GetInfo() const
{
    return description;
}

IConstStringInfo& CConstCaptureString::GetInfo()
{
    return description;
}

Core::IEventProvider& CConstCaptureString::GetCaptureBeginEvent() const
{
    return captureBegin;
}

Core::IEventProvider& CConstCaptureString::GetCaptureEndEvent() const
{
    return captureEnd;
}

bool CConstCaptureString::IsCaptured() const
{
    return captured;
}

CCaptureString::CCaptureString() {}

CCaptureString::~CCaptureString() {}

void CCaptureString::SetValue(const char* text)
{
    // A null text compares as the empty text.
    if (value == text)
        return;
    StoreValue(text);
    valueChanged.Notify();
}

void CCaptureString::BeginCapture()
{
    // A second BeginCapture without an EndCapture between them fires nothing, so begins and ends
    // reach listeners in alternation.
    if (captured)
        return;
    captured = true;
    captureBegin.Notify();
}

void CCaptureString::EndCapture()
{
    if (!captured)
        return;
    captured = false;
    captureEnd.Notify();
}

void CCaptureString::StoreValue(const char* text)
{
    value = text;
}

}  // namespace Objects
}  // namespace DataModel
}  // namespace Quarn
