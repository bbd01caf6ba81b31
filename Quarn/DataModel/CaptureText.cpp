/*
 * Holds a writable text that notifies on every write, and a capture flag whose begin and end
 * events fire only when the flag actually changes.
 */
#include "Quarn/DataModel/CaptureText.h"

namespace Quarn {
namespace DataModel {

CCaptureText::CCaptureText(const char* text) : text(text), captured(false) {}

CCaptureText::~CCaptureText() {}

Core::IEventProvider& CCaptureText::GetValueChangedEvent() const
{
    return valueChanged;
}

const char* CCaptureText::GetValue() const
{
    return text.GetCString();
}

void CCaptureText::SetValue(const char* newText)
{
    // No comparison: listeners of a plain text hear every write.
    text.Assign(newText, true);
    valueChanged.Notify();
}

Core::IEventProvider& CCaptureText::GetCaptureBeginEvent() const
{
    return captureBegin;
}

Core::IEventProvider& CCaptureText::GetCaptureEndEvent() const
{
    return captureEnd;
}

bool CCaptureText::IsCaptured() const
{
    return captured;
}

void CCaptureText::BeginCapture()
{
    // A repeated begin fires nothing, so a single EndCapture ends the capture however many begins
    // came before.
    if (captured)
        return;
    captured = true;
    captureBegin.Notify();
}

void CCaptureText::EndCapture()
{
    if (!captured)
        return;
    captured = false;
    captureEnd.Notify();
}

}  // namespace DataModel
}  // namespace Quarn
