/*
 * Lets the user type a control's value into a TextEdit record and step it with the arrow keys.
 * CTextEditEditor owns the record: it exists only between BeginEdit and EndEdit, and each drawing
 * call needs a port and sets black on white inside a focus. Its typed flag records whether the
 * record holds user input that EndEdit should parse. CTextControlEditor finds its 'text' subview
 * on Attach, creates the record over that view's text area in BeginEdit, and keeps both the view
 * and the record showing the current value in Refresh.
 */
#include "HostPluginLibrary/ControlEditors/TextControlEditor.h"

#include <algorithm>
#include <string>

#include "HostPluginLibrary/Utilities/DAEError.h"
#include "HostPluginLibrary/Views/StaticTextView.h"
#include "HostPluginLibrary/Views/ViewDescription.h"

namespace {

const RGBColor kBlack = {0, 0, 0};
const RGBColor kWhite = {0xFFFF, 0xFFFF, 0xFFFF};
// Matches the Shift key bit of an event's modifiers; a shift-click extends the TextEdit selection.
const uint16_t kShiftKey = 1 << 9;

}  // namespace

CTextEditEditor::~CTextEditEditor()
{
    // The record may still be open if the editor goes away mid-edit.
    if (record)
    {
        TEDispose(record);
    }
}

void CTextEditEditor::ReadDescription(CDescriptionReader& reader)
{
    CCustomView::ReadDescription(reader);
    // A group is required; each of its nodes is either the reverse keyword or a four-character
    // control id, in any order, and a later id replaces an earlier one.
    const SParseNode* node = reader.NextGroup();
    ThrowIfNull(node);
    for (; node; node = node->next)
    {
        if (IsKeyword(node, kKeyReverse))
        {
            reverse = true;
        }
        else
        {
            SetControlID(static_cast<uint32_t>(Expect(node, kNodeFourChar)->value));
        }
    }
}

void CTextEditEditor::RedrawRecord()
{
    if (!record || !GetPort())
    {
        return;
    }
    CViewFocus focus(*this, nullptr);
    RGBForeColor(&kBlack);
    RGBBackColor(&kWhite);
    Rect area = GetRect();
    TEUpdate(&area, record);
}

void CTextEditEditor::HandleKey(int16_t charCode, bool* handled)
{
    bool dummy = false;
    bool& result = handled ? *handled : dummy;
    result = false;
    CControlView* view = GetControlView();
    if (!record || !view)
    {
        return;
    }
    bool accepted = false;
    // Characters the control view accepts go into the record; anything else is checked for the
    // arrow keys.
    view->AcceptsCharacter(charCode, &accepted);
    if (accepted)
    {
        if (GetPort())
        {
            CViewFocus focus(*this, nullptr);
            RGBForeColor(&kBlack);
            RGBBackColor(&kWhite);
            TEKey(charCode, record);
        }
        else
        {
            TEKey(charCode, record);
        }
        typed = true;
        RedrawRecord();
        result = true;
        return;
    }
    // Character codes 30 and 31 are the up and down arrows; up steps forward unless reverse is
    // set, and a step past either end is ignored.
    if (charCode == 30 || charCode == 31)
    {
        int32_t direction = charCode == 30 ? 1 : -1;
        if (reverse)
        {
            direction = -direction;
        }
        int32_t step = GetStepIndex() + direction;
        if (step >= 0 && step < GetNumSteps())
        {
            SetStepIndex(step);
        }
        // Stepping discards any typing, so a later EndEdit keeps the stepped value.
        typed = false;
        result = true;
    }
}

void CTextEditEditor::EndEdit(bool accept)
{
    CStaticTextView* textView = GetTextView();
    if (record && GetPort())
    {
        CControlView* view = GetControlView();
        bool set = false;
        // Only typed text is parsed, at most kMaxTypedLength bytes of it; ValueFromText returning
        // 0 means it parsed.
        if (typed && accept && view)
        {
            Handle text = TEGetText(record);
            std::string typedText;
            if (text)
            {
                typedText.assign(*text, static_cast<size_t>(std::min<Size>(GetHandleSize(text), kMaxTypedLength)));
            }
            int32_t value = 0;
            if (view->ValueFromText(&value, typedText.c_str()) == 0)
            {
                SetValue(value);
                set = true;
            }
        }
        // Rejected, unparsed or untyped text is replaced by the current value's text.
        if (!set)
        {
            Refresh();
        }
    }
    // The record is disposed even without a port, so IsEditing turns false after any EndEdit.
    if (record)
    {
        TEDispose(record);
        record = nullptr;
    }
    typed = false;
    if (textView)
    {
        textView->SetHighlight(false);
    }
}

void CTextEditEditor::Activate()
{
    CControlEditor::Activate();
    RedrawRecord();
}

void CTextEditEditor::Deactivate()
{
    CControlEditor::Deactivate();
    RedrawRecord();
}

void CTextEditEditor::Idle(int32_t value)
{
    if (record && GetPort())
    {
        CViewFocus focus(*this, nullptr);
        TEIdle(record);
    }
    CControlEditor::Idle(value);
}

void CTextEditEditor::TrackClick(const EventRecord* event, bool)
{
    if (!event)
    {
        return;
    }
    // While editing, clicks place the insertion point or selection; otherwise a click on an active
    // editor starts editing.
    if (record)
    {
        if (GetPort())
        {
            CViewFocus focus(*this, nullptr);
            TEClick(event->where, (event->modifiers & kShiftKey) != 0, record);
        }
    }
    else if (IsActive())
    {
        BeginEdit();
    }
}

Rect CTextControlEditor::TextRect() const
{
    // The editor's own rect is only the fallback when there is no text view.
    Rect r = textView ? textView->GetRect() : GetRect();
    if (textView)
    {
        textView->GetTextRect(&r);
    }
    return r;
}

void CTextControlEditor::BeginEdit()
{
    if (record || !textView || !GetPort())
    {
        return;
    }
    CViewFocus focus(*this, nullptr);
    Rect r = TextRect();
    // The record takes the text view's font so the edited text matches what was shown.
    TextFont(textView->GetFont());
    TextSize(textView->GetSize());
    TextFace(textView->GetFace());
    RGBForeColor(&kBlack);
    RGBBackColor(&kWhite);
    // The record's destination and view rects are both the text area; its text is right-aligned
    // and all selected, so the first key typed replaces it.
    record = TENew(&r, &r);
    ThrowIfNull(record);
    TESetAlignment(teFlushRight, record);
    textView->SetHighlight(true);
    const std::string& text = textView->GetText();
    TESetText(text.data(), static_cast<long>(text.size()), record);
    TESetSelect(0, 32767, record);
    TEUpdate(&r, record);
    TEActivate(record);
    // A fresh record holds the shown text, not input.
    typed = false;
}

void CTextControlEditor::Attach()
{
    // The text view is stretched to cover the editor's bounds before the base Attach runs.
    textView = dynamic_cast<CStaticTextView*>(FindView(FourCharCode("text")));
    if (textView)
    {
        Rect bounds = GetRect();
        textView->SetBounds(&bounds);
    }
    CTextEditEditor::Attach();
}

void CTextControlEditor::Refresh()
{
    if (!textView)
    {
        return;
    }
    Str255 text;
    if (CControlView* view = GetControlView())
    {
        view->GetValueText(view->GetValue(), text, 255);
    }
    else
    {
        // Without a control view the upper 16 bits of the value are shown as a number; for example
        // 0x00050000 shows 5.
        NumToString(GetValue() >> 16, text);
    }
    textView->SetText(text);
    if (record)
    {
        // Str255 is a Pascal string: byte 0 is the length and the characters follow.
        TESetText(text + 1, text[0], record);
        RedrawRecord();
    }
}

void CTextControlEditor::Draw(const Rect* area)
{
    if (!area)
    {
        return;
    }
    // The subviews first: the editing record is drawn over the text view.
    for (CPlugInView* sub = GetFirstSubview(); sub; sub = sub->GetNextSibling())
    {
        Rect bounds = sub->GetRect();
        Rect part;
        if (SectRect(&bounds, area, &part))
        {
            sub->Draw(&part);
        }
    }
    DrawContents(area);
}

void CTextControlEditor::DrawContents(const Rect*)
{
    // The record is drawn only while the editor is active.
    if (record && IsActive())
    {
        Rect r = TextRect();
        TEUpdate(&r, record);
    }
}
