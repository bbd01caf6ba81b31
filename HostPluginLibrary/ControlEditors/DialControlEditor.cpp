/*
 * Draws and tracks a round dial. ComputePoints turns a value into an indicator line that runs from
 * a quarter of the radius out to the edge of the box inset by 8. DrawContents paints the grey
 * face, a 2-pixel frame and the line. Refresh moves the line by redrawing the old one in grey and
 * then drawing the new one. TrackClick converts mouse angles into values through ValueAtPoint
 * while the button is held. The last drawn endpoints are cached in innerPoint and outerPoint,
 * which Refresh compares, Offset shifts and GetHotSpot reports.
 */
#include "HostPluginLibrary/ControlEditors/DialControlEditor.h"

#include <cmath>

#include "HostPluginLibrary/Utilities/DAEError.h"
#include "HostPluginLibrary/Views/ViewDescription.h"

namespace {

const RGBColor kGrey = {0xAAAA, 0xAAAA, 0xAAAA};

bool SamePoint(Point a, Point b)
{
    return a.h == b.h && a.v == b.v;
}

}  // namespace

void CDialControlEditor::ReadDescription(CDescriptionReader& reader)
{
    CControlEditor::ReadDescription(reader);
    // Only the cyclical and reverse keywords are allowed; any other node fails ThrowIfFalse. An
    // empty group leaves both flags false.
    for (const SParseNode* node = reader.NextGroup(); node; node = node->next)
    {
        if (IsKeyword(node, kKeyCyclical))
        {
            cyclical = true;
        }
        else if (IsKeyword(node, kKeyReverse))
        {
            reverse = true;
        }
        else
        {
            ThrowIfFalse(false);
        }
    }
}

void CDialControlEditor::ComputePoints(int32_t value, Point* inner, Point* outer) const
{
    Rect box = GetRect();
    InsetRect(&box, 8, 8);
    double ch = (box.left + box.right) / 2.0;
    double cv = (box.top + box.bottom) / 2.0;
    double w = (box.right - box.left) / 2.0;
    double h = (box.bottom - box.top) / 2.0;
    // The full long range maps to about ±180 degrees, and a non-cyclical dial scales this to ±144.
    // Subtracting a quarter turn puts 0 straight up. Example: a 116-pixel box insets to 8..108,
    // giving centre 58 and radius 50; value 0 gives an outer point at v 8, h 58 and an inner point
    // at v 46, h 58.
    double angle = value / 2147483647.0 * 3.1415926538;
    if (!cyclical)
    {
        angle *= 0.8;
    }
    if (reverse)
    {
        angle = -angle;
    }
    double theta = angle - 1.5707963269;
    double dx = w * std::cos(theta);
    double dy = h * std::sin(theta);
    *outer = Point{static_cast<int16_t>(std::lround(cv + dy)), static_cast<int16_t>(std::lround(ch + dx))};
    *inner = Point{static_cast<int16_t>(std::lround(cv + 0.25 * dy)), static_cast<int16_t>(std::lround(ch + 0.25 * dx))};
}

void CDialControlEditor::EraseIndicator(Point inner, Point outer)
{
    RGBForeColor(&kGrey);
    RGBBackColor(&kGrey);
    ::MoveTo(inner.h, inner.v);
    LineTo(outer.h, outer.v);
}

void CDialControlEditor::DrawIndicator(Point inner, Point outer)
{
    RGBColor colour;
    GetForeColor(&colour);
    RGBForeColor(&colour);
    ::MoveTo(inner.h, inner.v);
    LineTo(outer.h, outer.v);
}

void CDialControlEditor::Refresh()
{
    Point inner, outer;
    ComputePoints(GetValue(), &inner, &outer);
    // When both points are unchanged, nothing is drawn.
    if (SamePoint(inner, innerPoint) && SamePoint(outer, outerPoint))
    {
        return;
    }
    Point oldInner = innerPoint, oldOuter = outerPoint;
    // The cache is updated even without a port, so the next comparison is made against the current
    // value.
    innerPoint = inner;
    outerPoint = outer;
    if (GetPort())
    {
        CViewFocus focus(*this, nullptr);
        RGBColor savedFore, savedBack;
        ::GetForeColor(&savedFore);
        ::GetBackColor(&savedBack);
        // The old line is overdrawn in the face's grey before the new one is drawn.
        EraseIndicator(oldInner, oldOuter);
        DrawIndicator(inner, outer);
        RGBForeColor(&savedFore);
        RGBBackColor(&savedBack);
    }
}

void CDialControlEditor::Offset(int16_t dh, int16_t dv)
{
    CControlEditor::Offset(dh, dv);
    // The cached points move with the view, so Refresh erases the line where it now is.
    innerPoint = Point{static_cast<int16_t>(innerPoint.v + dv), static_cast<int16_t>(innerPoint.h + dh)};
    outerPoint = Point{static_cast<int16_t>(outerPoint.v + dv), static_cast<int16_t>(outerPoint.h + dh)};
}

void CDialControlEditor::DrawContents(const Rect* area)
{
    EraseBackground(area);
    RGBColor savedFore, savedBack;
    ::GetForeColor(&savedFore);
    ::GetBackColor(&savedBack);
    Rect oval = GetRect();
    InsetRect(&oval, 4, 4);
    {
        CBackgroundScope background(*this, &kGrey);
        EraseOval(&oval);
    }
    RGBColor colour;
    GetForeColor(&colour);
    RGBForeColor(&colour);
    PenSize(2, 2);
    FrameOval(&oval);
    PenSize(1, 1);
    // The cache is rebuilt from the current value so that a later Refresh erases the line drawn
    // here.
    ComputePoints(GetValue(), &innerPoint, &outerPoint);
    ::MoveTo(innerPoint.h, innerPoint.v);
    LineTo(outerPoint.h, outerPoint.v);
    RGBForeColor(&savedFore);
    RGBBackColor(&savedBack);
}

int32_t CDialControlEditor::ValueAtPoint(Point mouse, int32_t current) const
{
    Rect bounds = GetRect();
    int16_t degrees = 0;
    // PtToAngle gives 0 at the top, growing clockwise; the angle is folded into -179..180. A
    // non-cyclical dial stretches it by 10/8, so its 288-degree sweep covers the full range.
    PtToAngle(&bounds, mouse, &degrees);
    int32_t a = degrees > 180 ? degrees - 360 : degrees;
    if (reverse)
    {
        a = -a;
    }
    if (!cyclical)
    {
        a = a * 10 / 8;
    }
    // coarse is in upper-half units: 90 degrees gives 16384, and the ends clamp to 0x7FFF and
    // -32768.
    int32_t coarse = a >= 180 ? 0x7FFF : (a < -180 ? -32768 : a * 65536 / 360);
    // Moving within the same coarse step keeps the current value, including its lower bits.
    if (coarse == (current >> 16))
    {
        return current;
    }
    // 16384 becomes 0x40008000; a negative coarse value, such as -16384, becomes 0xC0000000.
    int64_t exact = coarse > 0 ? static_cast<int64_t>(coarse) * 65536 + (2 * coarse) % 65536 : static_cast<int64_t>(coarse) * 65536;
    return static_cast<int32_t>(exact);
}

void CDialControlEditor::TrackClick(const EventRecord* event, bool marked)
{
    if (!event)
    {
        return;
    }
    Point previous = event->where;
    if (!marked)
    {
        // Shifting the previous point makes the first pass see a moved mouse.
        previous.h = static_cast<int16_t>(previous.h - 1);  // an ordinary click sets the value at once
    }
    SetHighlight(true);
    Rect bounds = GetRect();
    Rect visible;
    GetVisibleRect(&visible);
    while (StillDown())
    {
        Point mouse;
        GetMouse(&mouse);
        // During a marked track, a mouse inside the bounds but outside the visible part ends
        // tracking.
        if (marked && PtInRect(mouse, &bounds) && !PtInRect(mouse, &visible))
        {
            break;
        }
        // The host gets its round before each comparison, whether or not the mouse moved.
        IdleRound();
        if (!SamePoint(mouse, previous))
        {
            int32_t current = GetValue();
            int32_t value = ValueAtPoint(mouse, current);
            if (value != current)
            {
                SetValue(value);
            }
            previous = mouse;
        }
    }
    SetHighlight(false);
}
