/*
 * Implements the control model that editors show. The base view keeps the value, steps, default,
 * name and highlight in its own fields, and links its attached editors in a singly linked list
 * through each editor's nextEditor. The process view forwards reads, writes and text conversion to
 * its bound process's control at its index. When it is unbound, or when the process returns a
 * nonzero status, it falls back to the base fields. The scroll view maps its value onto an item
 * list's scroll offset. Highlight changes redraw every attached editor, and the destructor
 * detaches all of them.
 */
#include "HostPluginLibrary/ControlEditors/ControlView.h"

#include <cmath>
#include <cstring>

#include "HostPluginLibrary/ControlEditors/ControlEditor.h"
#include "HostPluginLibrary/Utilities/DAEError.h"
#include "HostPluginLibrary/Views/ItemListView.h"
#include "HostPluginLibrary/Processes/PluginControl.h"
#include "HostPluginLibrary/Processes/Process.h"
#include "HostPluginLibrary/EntryPoints/ProcessGroupInterface.h"
#include "HostPluginLibrary/Views/ViewDescription.h"

CControlView::~CControlView()
{
    // Editors outliving their control view must not reach it any more.
    while (editors)
    {
        // DetachEditor unlinks the head and clears its controlView, so each pass shortens the list
        // by one until it is empty.
        DetachEditor(editors);
    }
}

void CControlView::GetName(unsigned char* out) const
{
    // Writes a length-prefixed string. ReadDescription caps the name at 63 characters, so out
    // needs room for 64 bytes.
    if (out)
    {
        out[0] = static_cast<unsigned char>(name.size());
        std::memcpy(out + 1, name.data(), name.size());
    }
}

void CControlView::GetValueText(int32_t forValue, unsigned char* out, int32_t maxLength) const
{
    if (!out)
    {
        return;
    }
    Str255 text;
    // Only the upper 16 bits are shown: 0x00030000 gives "3", and INT32_MIN gives "-32768".
    NumToString(forValue >> 16, text);
    // A negative maxLength means no limit. Otherwise the length byte is cut, so "-32768" with
    // maxLength 3 becomes "-32"; only text[0] + 1 bytes are copied.
    if (maxLength >= 0 && text[0] > maxLength)
    {
        text[0] = static_cast<unsigned char>(maxLength > 255 ? 255 : maxLength);
    }
    std::memcpy(out, text, text[0] + 1u);
}

int32_t CControlView::ValueFromText(int32_t* out, const char*)
{
    // The base view parses no text: it yields 0 and returns status 0.
    if (out)
    {
        *out = 0;
    }
    return 0;
}

void CControlView::AcceptsCharacter(int16_t, bool* ok) const
{
    // The base view accepts no typed character.
    if (ok)
    {
        *ok = false;
    }
}

void CControlView::SetControlHighlight(bool on)
{
    // Editors are redrawn only when the state really changes.
    if (on != highlightOn)
    {
        highlightOn = on;
        for (CControlEditor* editor = editors; editor; editor = editor->nextEditor)
        {
            editor->Update(nullptr);
        }
    }
}

void CControlView::SetControlHighlightInfo(int16_t colour, int16_t extra, const char* text)
{
    // Only a change of colour or extra redraws the editors; a new text alone is stored silently.
    // The 255 cap keeps the text within a 256-byte buffer.
    bool changed = colour != highlightColour || extra != highlightExtra;
    highlightColour = colour;
    highlightExtra = extra;
    highlightText = text ? std::string(text).substr(0, 255) : std::string();
    if (changed)
    {
        for (CControlEditor* editor = editors; editor; editor = editor->nextEditor)
        {
            editor->Update(nullptr);
        }
    }
}

void CControlView::GetControlHighlight(int16_t* colour, int16_t* extra, char* text) const
{
    if (colour)
    {
        *colour = highlightColour;
    }
    if (extra)
    {
        *extra = highlightExtra;
    }
    if (text)
    {
        // Copies the terminator too, so the caller's buffer must hold up to 256 bytes.
        std::memcpy(text, highlightText.c_str(), highlightText.size() + 1);
    }
}

void CControlView::ReadDescription(CDescriptionReader& reader)
{
    CCustomView::ReadDescription(reader);
    // The group is: a string name, an integer step count, an integer initial value and an optional
    // integer default. A fifth node fails ThrowIfFalse.
    const SParseNode* node = Expect(reader.NextGroup(), kNodeString);
    name = StringOf(node).substr(0, 63);
    const SParseNode* stepCount = Expect(node->next, kNodeInteger);
    const SParseNode* initial = Expect(stepCount->next, kNodeInteger);
    steps = stepCount->value;
    // SetValue is virtual, so a subclass's version runs here.
    SetValue(initial->value);
    if (const SParseNode* byDefault = initial->next)
    {
        defaultValue = Expect(byDefault, kNodeInteger)->value;
        ThrowIfFalse(byDefault->next == nullptr);
    }
}

void CControlView::RefreshEditors()
{
    for (CControlEditor* editor = editors; editor; editor = editor->nextEditor)
    {
        editor->Refresh();
    }
}

void CControlView::AttachEditor(CControlEditor* editor)
{
    if (!editor)
    {
        return;
    }
    // SetControlView runs before the list is touched, so when it throws for an editor bound
    // elsewhere, the list stays unchanged. Clearing nextEditor keeps a stale link from dragging
    // other editors into the list.
    editor->SetControlView(this);
    editor->nextEditor = nullptr;
    CControlEditor** tail = &editors;
    while (*tail)
    {
        // Appending at the tail keeps the editors in attach order for refreshes and updates.
        tail = &(*tail)->nextEditor;
    }
    *tail = editor;
    editor->Refresh();
}

void CControlView::DetachEditor(CControlEditor* editor)
{
    // Walking the link pointers unlinks the head without a special case. An editor that is not in
    // the list is ignored.
    for (CControlEditor** link = &editors; *link; link = &(*link)->nextEditor)
    {
        if (*link == editor)
        {
            *link = editor->nextEditor;
            editor->nextEditor = nullptr;
            editor->controlView = nullptr;
            return;
        }
    }
}

int32_t CControlView::StepToValue(int32_t step, int32_t numSteps)
{
    // With fewer than 2 steps, every step maps to INT32_MIN.
    if (numSteps < 2)
    {
        return INT32_MIN;
    }
    // With 5 steps, step 2 gives exactly 0. The other steps go through RangeIntegerToLong over
    // 0..4.
    if (numSteps % 2 == 1 && step == numSteps / 2)
    {
        return 0;
    }
    return RangeIntegerToLong(step, 0, numSteps - 1);
}

int32_t CControlView::ValueToStep(int32_t forValue, int32_t numSteps)
{
    if (numSteps < 2)
    {
        return 0;
    }
    // The inverse mapping: for an odd count, 0 returns to the middle step, so 0 with 5 steps gives
    // 2.
    if (numSteps % 2 == 1 && forValue == 0)
    {
        return numSteps / 2;
    }
    return LongToRangeInteger(forValue, 0, numSteps - 1);
}

int32_t CProcessControlView::GetNumSteps() const
{
    int32_t steps = 1;
    // A nonzero status from the process falls back to the base field.
    if (!process || process->GetControlNumSteps(index, &steps) != 0)
    {
        return CControlView::GetNumSteps();
    }
    return steps;
}

int32_t CProcessControlView::GetDefaultValue() const
{
    int32_t result = 0;
    if (!process || process->GetControlDefaultValue(index, &result) != 0)
    {
        return CControlView::GetDefaultValue();
    }
    return result;
}

int32_t CProcessControlView::GetValue() const
{
    int32_t result = 0;
    if (!process || process->GetControlValue(index, &result) != 0)
    {
        return CControlView::GetValue();
    }
    return result;
}

void CProcessControlView::SetValue(int32_t newValue)
{
    // The local copy is what an unbound view or a failing read returns afterwards.
    CControlView::SetValue(newValue);
    if (process)
    {
        process->PostControlValue(index, newValue);
    }
}

void CProcessControlView::GetValueText(int32_t forValue, unsigned char* out, int32_t maxLength) const
{
    if (!process)
    {
        CControlView::GetValueText(forValue, out, maxLength);
        return;
    }
    if (out)
    {
        // The text is emptied first so that it stays empty if the process writes nothing. The
        // length is capped at 255.
        out[0] = 0;
        process->GetControlValueText(index, forValue, out, maxLength > 255 ? 255 : maxLength);
    }
}

int32_t CProcessControlView::ValueFromText(int32_t* out, const char* text)
{
    if (!process)
    {
        return CControlView::ValueFromText(out, text);
    }
    try
    {
        // Errors thrown as CDAEError become the returned status; other exceptions propagate.
        return process->ControlTextToValue(index, out, text);
    }
    catch (const CDAEError& error)
    {
        return error.code;
    }
}

void CProcessControlView::AcceptsCharacter(int16_t character, bool* ok) const
{
    if (!process)
    {
        CControlView::AcceptsCharacter(character, ok);
        return;
    }
    // The status of the call is not checked. Because valid starts at 0, a process that leaves it
    // untouched rejects the character.
    uint8_t valid = 0;
    process->IsControlCharValid(index, character, &valid);
    if (ok)
    {
        *ok = valid != 0;
    }
}

void CProcessControlView::GetControlIndex(int32_t* out) const
{
    // An unbound view reports index 0.
    if (out)
    {
        *out = process ? index : 0;
    }
}

void CProcessControlView::Idle(int32_t idleValue)
{
    if (process)
    {
        // The process is serviced, then the host callback, then the base idle, in that order.
        process->ServiceControlTokens();
        if (HostComponentCallProc callback = CProcessGroupInterface::GetHostCallback())
        {
            callback(16, nullptr, nullptr);
        }
    }
    CControlView::Idle(idleValue);
}

void CProcessControlView::Bind(CProcess* newProcess, int32_t newIndex, bool refresh)
{
    process = newProcess;
    index = newIndex;
    if (process)
    {
        int32_t current = 0;
        if (process->GetControlValue(index, &current) == 0)
        {
            // The process's current value is mirrored into the base field without posting it back,
            // so an unbind or a failing read later falls back to it.
            CControlView::SetValue(current);
        }
    }
    if (refresh)
    {
        RefreshEditors();
    }
}

bool CScrollControlView::Measure(int32_t* targetLength, int32_t* contentLength, int32_t* offset) const
{
    if (!target)
    {
        return false;
    }
    Rect bounds = target->GetRect();
    Rect content;
    target->GetContentBounds(&content);
    // Axis 1 is horizontal; any other axis is measured vertically. The offset is how far the
    // content is scrolled past the target's start: a target top of 100 with a content top of 40
    // gives 60.
    bool horizontal = axis == 1;
    *targetLength = horizontal ? bounds.right - bounds.left : bounds.bottom - bounds.top;
    *contentLength = horizontal ? content.right - content.left : content.bottom - content.top;
    *offset = horizontal ? bounds.left - content.left : bounds.top - content.top;
    return true;
}

void CScrollControlView::Bind(CItemListView* newTarget, int16_t newAxis)
{
    target = newTarget;
    axis = newAxis;
    int32_t targetLength = 0, contentLength = 0, offset = 0;
    if (!Measure(&targetLength, &contentLength, &offset))
    {
        return;
    }
    // Content that starts after the target's start fails here.
    ThrowIfFalse(offset >= 0);
    if (contentLength > targetLength && targetLength > 0)
    {
        // The page count rounds up: content 250 over a target of 100 gives 3 pages.
        pageCount = (contentLength + targetLength - 1) / targetLength;
        CControlView::SetValue(RangeValueToLong(offset, 0, contentLength - targetLength));
    }
    else
    {
        pageCount = 1;
        // Content that fits gives one page and the lowest value.
        CControlView::SetValue(INT32_MIN);
    }
}

void CScrollControlView::SetValue(int32_t newValue)
{
    int32_t targetLength = 0, contentLength = 0, offset = 0;
    if (Measure(&targetLength, &contentLength, &offset) && contentLength > targetLength)
    {
        int32_t wanted =
            static_cast<int32_t>(std::lround(LongToRangeValue(newValue, 0, contentLength - targetLength)));
        // With offset 60 and a wanted offset of 100, delta is -40, so a vertical list is scrolled
        // by (0, -40). The value is stored even when nothing can scroll.
        int32_t delta = offset - wanted;
        if (delta != 0)
        {
            target->Scroll(static_cast<int16_t>(axis == 1 ? delta : 0), static_cast<int16_t>(axis == 1 ? 0 : delta));
        }
    }
    CControlView::SetValue(newValue);
}
