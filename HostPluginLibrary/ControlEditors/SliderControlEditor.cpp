/*
 * Draws a slider as a groove with a thumb subview and turns drags on the thumb into value changes.
 * GetRect decides the geometry: the longer side picks the axis, three quarters of the shorter side
 * is the thumb's length, and what remains of the longer side is the travel. GetThumbRect maps the
 * current value onto that travel, and Refresh, GetHotSpot and TrackClick all work from it.
 * OpenRoot creates the thumb subview once; until then Refresh does nothing and TrackClick passes
 * clicks to the base editor.
 */
#include "HostPluginLibrary/ControlEditors/SliderControlEditor.h"

#include "HostPluginLibrary/Utilities/DAEError.h"
#include "HostPluginLibrary/Processes/PluginControl.h"
#include "HostPluginLibrary/Views/ViewDescription.h"

namespace {

// Matches the Command key bit of an event's modifiers.
const uint16_t kCommandKey = 1 << 8;

}  // namespace

void CSliderControlEditor::ReadDescription(CDescriptionReader& reader)
{
    CControlEditor::ReadDescription(reader);
    // The group is optional; when present it may hold only the single reverse keyword, and
    // anything else fails ThrowIfFalse.
    const SParseNode* node = reader.NextGroup();
    if (node)
    {
        ThrowIfFalse(IsKeyword(node, kKeyReverse) && node->next == nullptr);
        reverse = true;
    }
}

bool CSliderControlEditor::IsVertical() const
{
    Rect b = GetRect();
    // A square slider counts as horizontal.
    return b.bottom - b.top > b.right - b.left;
}

int32_t CSliderControlEditor::ThumbLength() const
{
    Rect b = GetRect();
    int32_t breadth = IsVertical() ? b.right - b.left : b.bottom - b.top;
    // Example: a horizontal 100 by 16 slider has a 12 pixel thumb and, from GetTravel, 88 pixels
    // of travel.
    return breadth * 3 / 4;
}

int32_t CSliderControlEditor::GetTravel() const
{
    Rect b = GetRect();
    int32_t length = IsVertical() ? b.bottom - b.top : b.right - b.left;
    return length - ThumbLength();
}

void CSliderControlEditor::GetThumbRect(Rect* out) const
{
    if (!out)
    {
        return;
    }
    int64_t value = GetValue();
    // Skipping the offset at the very top keeps value >> 17 at most 16383, so pos never passes
    // travel; without it 0x7FFFFFFF would give 16384.
    if (value < 0x7FFF8000)
    {
        value += 0x8000;
    }
    int64_t travel = GetTravel();
    // Worked values: the lowest value gives (value >> 17) + 0x4000 = 0 and pos 0, zero gives 16384
    // and about half the travel, and the highest gives 32767 and the full travel.
    int64_t pos = travel * ((value >> 17) + 0x4000) / 0x7FFF;
    if (reverse)
    {
        pos = travel - pos;
    }
    Rect b = GetRect();
    int16_t length = static_cast<int16_t>(ThumbLength());
    // Vertically pos is measured up from the bottom, so higher values sit higher; horizontally it
    // runs from the left.
    if (IsVertical())
    {
        int16_t bottom = static_cast<int16_t>(b.bottom - pos);
        *out = Rect{static_cast<int16_t>(bottom - length), b.left, bottom, b.right};
    }
    else
    {
        int16_t left = static_cast<int16_t>(b.left + pos);
        *out = Rect{b.top, left, b.bottom, static_cast<int16_t>(left + length)};
    }
}

Point CSliderControlEditor::GetHotSpot() const
{
    Rect r;
    GetThumbRect(&r);
    return Point{static_cast<int16_t>((r.top + r.bottom) / 2), static_cast<int16_t>((r.left + r.right) / 2)};
}

void CSliderControlEditor::OpenRoot()
{
    if (!thumb)
    {
        auto* made = new CCustomView();
        Rect r;
        GetThumbRect(&r);
        made->SetBounds(&r);
        made->SetEnabled(false);
        made->SetDraggable(false);
        made->SetID(FourCharCode("Knob"));
        made->SetAppearance(true, 0, IsVertical() ? 1 : 2);
        made->Open();
        AddSubview(made, true);
        thumb = made;
    }
    CControlEditor::OpenRoot();
}

void CSliderControlEditor::Refresh()
{
    if (!thumb)
    {
        return;
    }
    Rect r;
    GetThumbRect(&r);
    Rect now = thumb->GetRect();
    // Only a change of position moves the thumb, since the value never changes its size.
    if (r.left != now.left || r.top != now.top)
    {
        thumb->MoveAndRedraw(static_cast<int16_t>(r.left - now.left), static_cast<int16_t>(r.top - now.top));
    }
}

void CSliderControlEditor::EraseBackground(const Rect* area)
{
    // Inside a dialog the slider lies on its parent's background; only a root paints one.
    if (GetParent() || !area)
    {
        return;
    }
    const RGBColor grey = {0x8888, 0x8888, 0x8888};
    CBackgroundScope background(*this, &grey);
    EraseRect(area);
}

void CSliderControlEditor::DrawContents(const Rect* area)
{
    EraseBackground(area);
    Rect b = GetRect();
    int w = (b.right - b.left) / 2;
    int h = (b.bottom - b.top) / 2;
    int x0, x1, y0, y1;
    // The groove is a narrow channel centred across the slider and inset from its ends, drawn dark
    // on its top and left edges and light on its bottom and right.
    if (IsVertical())
    {
        x0 = b.left + w - 1;
        x1 = b.left + w + 1;
        y0 = b.top + 2;
        y1 = b.bottom - 3;
    }
    else
    {
        x0 = b.left + 2;
        x1 = b.right - 2;
        y0 = b.top + h - 1;
        y1 = b.top + h;
    }
    const RGBColor dark = {0x3333, 0x3333, 0x3333};
    const RGBColor light = {0x9999, 0x9999, 0x9999};
    const RGBColor black = {0, 0, 0};
    RGBForeColor(&dark);
    ::MoveTo(static_cast<int16_t>(x0), static_cast<int16_t>(y1));
    LineTo(static_cast<int16_t>(x0), static_cast<int16_t>(y0));
    LineTo(static_cast<int16_t>(x1 - 1), static_cast<int16_t>(y0));
    RGBForeColor(&light);
    ::MoveTo(static_cast<int16_t>(x1), static_cast<int16_t>(y0));
    LineTo(static_cast<int16_t>(x1), static_cast<int16_t>(y1));
    LineTo(static_cast<int16_t>(x0 + 1), static_cast<int16_t>(y1));
    // Leaves the pen black for whatever draws next.
    RGBForeColor(&black);
}

void CSliderControlEditor::TrackClick(const EventRecord* event, bool marked)
{
    if (!event)
    {
        return;
    }
    Rect thumbRect;
    GetThumbRect(&thumbRect);
    // Clicks off the thumb, or before OpenRoot has made it, go to the base editor.
    if (!thumb || !PtInRect(event->where, &thumbRect))
    {
        CControlEditor::TrackClick(event, marked);
        return;
    }
    int32_t travel = GetTravel();
    // With Command held the drag scale grows by FineFactor, so with the default of 6 each pixel
    // moves the value a sixth as much.
    if (event->modifiers & kCommandKey)
    {
        travel *= FineFactor();
    }
    // A slider no longer than its thumb has nothing to drag along.
    if (travel <= 0)
    {
        return;
    }
    // The drag works on positions 0..travel: start is the current value on that scale, and each
    // mouse offset is added to start rather than to the last position, so the thumb stays tied to
    // where the click began.
    int32_t start = LongToRangeInteger(GetValue(), 0, travel);
    Point click = event->where;
    Rect bounds = GetRect();
    Rect visible;
    GetVisibleRect(&visible);
    thumb->SetHighlight(true);
    while (StillDown())
    {
        Point mouse;
        GetMouse(&mouse);
        // With marked set, leaving the visible part while still inside the bounds ends the drag.
        if (marked && PtInRect(mouse, &bounds) && !PtInRect(mouse, &visible))
        {
            break;
        }
        // Dragging up or right is positive; reverse flips it to match GetThumbRect.
        int32_t offset = IsVertical() ? click.v - mouse.v : mouse.h - click.h;
        if (reverse)
        {
            offset = -offset;
        }
        int32_t position = start + offset;
        position = position < 0 ? 0 : (position > travel ? travel : position);
        int32_t value = RangeIntegerToLong(position, 0, travel);
        // Only a real change is sent and followed by YieldToHost; otherwise the loop idles.
        if (value != GetValue())
        {
            SetValue(value);
            YieldToHost();
        }
        else
        {
            IdleRound();
        }
        Refresh();
    }
    thumb->SetHighlight(false);
}
