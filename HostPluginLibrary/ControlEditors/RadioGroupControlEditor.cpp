/*
 * A radio group whose subviews are its buttons in sibling order. The step index picks the
 * highlighted subview, and a click selects the step of the subview under the mouse. With
 * EnableHighlight, the group frames itself in the host's highlight colour. selected caches the
 * highlighted subview, so Refresh changes only the two subviews involved.
 */
#include "HostPluginLibrary/ControlEditors/RadioGroupControlEditor.h"

#include "HostPluginLibrary/Utilities/DAEError.h"
#include "HostPluginLibrary/Views/ViewDescription.h"

void CRadioGroupControlEditor::ReadDescription(CDescriptionReader& reader)
{
    CControlEditor::ReadDescription(reader);
    for (const SParseNode* node = reader.NextGroup(); node; node = node->next)
    {
        // Every option must be a string node; strings other than EnableHighlight are ignored.
        Expect(node, kNodeString);
        if (StringOf(node) == "EnableHighlight")
        {
            frameFlag = true;
        }
    }
}

CPlugInView* CRadioGroupControlEditor::SubviewAt(int32_t index) const
{
    CPlugInView* sub = GetFirstSubview();
    for (int32_t i = 0; sub && i < index; ++i)
    {
        sub = sub->GetNextSibling();
    }
    // A negative index, or one past the last sibling, gives null.
    return index >= 0 ? sub : nullptr;
}

void CRadioGroupControlEditor::Refresh()
{
    CPlugInView* now = SubviewAt(GetStepIndex());
    if (now == selected)
    {
        return;
    }
    // The old button is unhighlighted before the new one is highlighted; a null side is skipped.
    if (selected)
    {
        selected->SetHighlight(false);
    }
    selected = now;
    if (selected)
    {
        selected->SetHighlight(true);
    }
}

Point CRadioGroupControlEditor::GetHotSpot() const
{
    if (!selected)
    {
        // Without a selected button, the editor's own hot spot is used.
        return CControlEditor::GetHotSpot();
    }
    Rect r = selected->GetRect();
    return Point{static_cast<int16_t>((r.top + r.bottom) / 2), static_cast<int16_t>((r.left + r.right) / 2)};
}

void CRadioGroupControlEditor::DrawContents(const Rect* area)
{
    EraseBackground(area);
    if (!frameFlag)
    {
        return;
    }
    Rect bounds = GetRect();
    if (IsControlHighlighted())
    {
        int16_t colour = 0, extra = 0;
        char text[256];
        GetControlHighlight(&colour, &extra, text);
        // Codes 0, 1 and 3 pick their own colours, and any other code gives green.
        RGBColor frame = colour == 0 ? RGBColor{0xFFFF, 0x0000, 0x0000}
                         : colour == 1 ? RGBColor{0x0000, 0x0000, 0xAAAA}
                         : colour == 3 ? RGBColor{0xFFFF, 0xCCCC, 0x0000}
                                       : RGBColor{0x0000, 0xDDDD, 0x0000};
        RGBColor saved;
        ::GetForeColor(&saved);
        RGBForeColor(&frame);
        PenSize(1, 1);
        FrameRect(&bounds);
        RGBForeColor(&saved);
        // framed makes the next unhighlighted draw invalidate the frame once.
        framed = true;
    }
    else if (framed)
    {
        // The frame goes with the next update of the window.
        framed = false;
        InvalWindowRect(GetWindowFromPort(GetPort()), &bounds);
    }
}

void CRadioGroupControlEditor::TrackClick(const EventRecord* event, bool marked)
{
    if (!event)
    {
        return;
    }
    Rect visible;
    GetVisibleRect(&visible);
    Point mouse = event->where;
    for (;;)
    {
        if (!PtInRect(mouse, &visible))
        {
            break;
        }
        int32_t index = 0;
        CPlugInView* under = GetFirstSubview();
        while (under)
        {
            Rect r = under->GetRect();
            if (PtInRect(mouse, &r))
            {
                break;
            }
            under = under->GetNextSibling();
            ++index;
        }
        // The mouse over a gap, or over a subview at or past the step count, ends the click.
        if (!under || index >= GetNumSteps())
        {
            break;
        }
        if (under != selected)
        {
            SetStepIndex(index);
            // An unmarked click selects once, yields to the host and stops; a marked one keeps
            // following the mouse while the button is held.
            if (!marked)
            {
                YieldToHost();
            }
        }
        if (!marked || !StillDown())
        {
            break;
        }
        YieldToHost();
        GetMouse(&mouse);
    }
}
