/*
 * Implements the string viewer and the string control. A viewer holds a non-owning pointer to one
 * capture string, listens to its value changes through valueListener and re-fires them as its own
 * valueChanged. SetString is the one rebinding path: it detaches, swaps the pointer, attaches
 * again, and fires only if the text differs. The control adds a writable target kept alongside the
 * viewed pointer. Its edits set the shared editing flag, fire the viewer's capture events and then
 * begin or end the target's capture, and the writable interface forwards to these methods.
 */
#include "Quarn/DataModel/StringControl.h"

#include "Quarn/Core/CharString.h"

namespace Quarn {
namespace DataModel {
namespace Controls {

using Objects::IConstStringInfo;

CBaseStringViewer::CBaseStringViewer(TIConstCaptureObject<const char*, IConstStringInfo>& newString)
    : editing(false), string(&newString), valueListener(this, &CBaseStringViewer::OnValueChanged)
{
    // Here string already points at newString, so the text comparison finds no difference and
    // construction fires no valueChanged.
    SetString(newString);
}

CBaseStringViewer::~CBaseStringViewer()
{
    string->GetValueChangedEvent().RemoveListener(&valueListener);
}

Core::IEventProvider& CBaseStringViewer::GetValueChangedEvent() const
{
    return valueChanged;
}

const char* CBaseStringViewer::GetValue() const
{
    return string->GetValue();
}

const IConstStringInfo& CBaseStringViewer::GetInfo() const
{
    // Reads through a const reference so that the string's const GetInfo overload is chosen.
    const TIConstCaptureObject<const char*, IConstStringInfo>& viewed = *string;
    return viewed.GetInfo();
}

IConstStringInfo& CBaseStringViewer::GetInfo()
{
    return string->GetInfo();
}

Core::IEventProvider& CBaseStringViewer::GetCaptureBeginEvent() const
{
    return captureBegin;
}

Core::IEventProvider& CBaseStringViewer::GetCaptureEndEvent() const
{
    return captureEnd;
}

bool CBaseStringViewer::IsCaptured() const
{
    return editing;
}

void CBaseStringViewer::SetString(TIConstCaptureObject<const char*, IConstStringInfo>& newString)
{
    string->GetValueChangedEvent().RemoveListener(&valueListener);
    // A copy: the old text may go with the old string.
    const Core::CCharString oldText(string->GetValue());
    string = &newString;
    string->GetValueChangedEvent().AddListener(&valueListener);
    // A null text compares as the empty text.
    if (oldText != string->GetValue())
        valueChanged.Notify();
}

void CBaseStringViewer::OnValueChanged()
{
    valueChanged.Notify();
}

CStringControl::CStringControl(TICaptureObject<const char*, IConstStringInfo>& newString)
    : CBaseStringViewer(newString), target(&newString)
{}

CStringControl::~CStringControl() {}

CStringViewer::CStringViewer(TIConstCaptureObject<const char*, IConstStringInfo>& newString)
    : CBaseStringViewer(newString)
{}

CStringViewer::~CStringViewer() {}

void CStringViewer::Connect(TIConstCaptureObject<const char*, IConstStringInfo>& newString)
{
    SetString(newString);
}

void CStringControl::SetText(const char* text)
{
    target->SetValue(text);
}

void CStringControl::BeginEdit()
{
    if (editing)
        return;
    // The flag is set before notifying, so listeners of captureBegin already see IsCaptured return
    // true.
    editing = true;
    captureBegin.Notify();
    target->BeginCapture();
}

void CStringControl::EndEdit()
{
    if (!editing)
        return;
    editing = false;
    captureEnd.Notify();
    target->EndCapture();
}

void CStringControl::Connect(TICaptureObject<const char*, IConstStringInfo>& newString)
{
    target = &newString;
    SetString(newString);
}

void CStringControl::SetValue(const char* text)
{
    SetText(text);
}

void CStringControl::BeginCapture()
{
    BeginEdit();
}

void CStringControl::EndCapture()
{
    EndEdit();
}

}  // namespace Controls
}  // namespace DataModel
}  // namespace Quarn
