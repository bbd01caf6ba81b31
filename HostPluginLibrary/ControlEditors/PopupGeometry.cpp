/*
 * Geometry helpers for pop-up menus. FitRectInto slides a rectangle into an area one axis at a
 * time. SPopupGeometry derives the arrows and the visible rectangle from how far the content
 * extends past the menu, turns a mouse in an arrow band into a scroll step, and draws the arrows.
 * RecomputeArrows must run after the content or the menu changes and before ScrollSteps or
 * DrawArrows, which both read its results. CreatePopupMenu stores the owner as item 0's reference
 * value, which PopupMenuProc reads back; CSystemFontScope swaps the system font for as long as it
 * lives.
 */
#include "HostPluginLibrary/ControlEditors/PopupGeometry.h"

#include <algorithm>

#include "HostPluginLibrary/Utilities/DAEError.h"

namespace {

// Fits one axis; false when the fitting must stop.
bool FitAxis(int16_t& start, int16_t& end, int16_t areaStart, int16_t areaEnd, bool bothSides)
{
    if (bothSides ? (start < areaStart && end > areaEnd) : (areaEnd - areaStart < end - start))
    {
        return false;
    }
    // Shifts keep the length: 5..55 in 10..100 becomes 10..60, and 80..130 becomes 50..100.
    if (start < areaStart)
    {
        end = static_cast<int16_t>(end + (areaStart - start));
        start = areaStart;
    }
    else if (end > areaEnd)
    {
        int16_t excess = static_cast<int16_t>(end - areaEnd);
        start = static_cast<int16_t>(start - excess);
        end = areaEnd;
    }
    return true;
}

}  // namespace

void FitRectInto(Rect* rect, const Rect& area, int16_t axes, bool bothSides)
{
    if (!rect)
    {
        return;
    }
    // A horizontal axis that stops the fitting also skips the vertical one.
    if ((axes & 1) && !FitAxis(rect->left, rect->right, area.left, area.right, bothSides))
    {
        return;
    }
    if (axes & 2)
    {
        FitAxis(rect->top, rect->bottom, area.top, area.bottom, bothSides);
    }
}

void SPopupGeometry::RecomputeArrows()
{
    arrows = 0;
    visible = menu;
    // Each side where the content extends past the menu sets its flag and gives up 12 pixels: a
    // content top of -30 with a menu top of 0 sets kTop and makes visible.top 12.
    if (content.top < menu.top)
    {
        arrows |= kTop;
        visible.top = static_cast<int16_t>(visible.top + kArrowBand);
    }
    if (content.bottom > menu.bottom)
    {
        arrows |= kBottom;
        visible.bottom = static_cast<int16_t>(visible.bottom - kArrowBand);
    }
    if (content.left < menu.left)
    {
        arrows |= kLeft;
        visible.left = static_cast<int16_t>(visible.left + kArrowBand);
    }
    if (content.right > menu.right)
    {
        arrows |= kRight;
        visible.right = static_cast<int16_t>(visible.right - kArrowBand);
    }
}

bool SPopupGeometry::ScrollSteps(Point mouse, int16_t* dh, int16_t* dv) const
{
    // The content moves towards the mouse by what still sticks out on that side, 16 at most.
    auto step = [](int sticksOut) { return std::clamp(sticksOut, 0, 16); };
    int v = 0, h = 0;
    // With 40 pixels hidden above, the step is 16; with 5 hidden, it is 5. A side without an arrow
    // has nothing hidden, so it gives 0 there.
    if (mouse.v < visible.top)
    {
        v = step(menu.top - content.top);
    }
    else if (mouse.v >= visible.bottom)
    {
        v = -step(content.bottom - menu.bottom);
    }
    if (mouse.h < visible.left)
    {
        h = step(menu.left - content.left);
    }
    else if (mouse.h >= visible.right)
    {
        h = -step(content.right - menu.right);
    }
    *dh = static_cast<int16_t>(h);
    *dv = static_cast<int16_t>(v);
    return h != 0 || v != 0;
}

void SPopupGeometry::DrawArrows(const RGBColor* bandColour) const
{
    RGBColor savedBack;
    ::GetBackColor(&savedBack);
    if (bandColour)
    {
        RGBBackColor(bandColour);
    }
    Pattern black;
    GetQDGlobalsBlack(&black);
    auto triangle = [&black](Point a, Point b, Point c) {
        PolyHandle polygon = OpenPoly();
        ::MoveTo(a.h, a.v);
        LineTo(b.h, b.v);
        LineTo(c.h, c.v);
        LineTo(a.h, a.v);
        ClosePoly();
        FillPoly(polygon, &black);
        KillPoly(polygon);
    };
    // Points are built as v then h, so at() takes h first for readability.
    auto at = [](int h, int v) { return Point{static_cast<int16_t>(v), static_cast<int16_t>(h)}; };
    int midH = (menu.left + menu.right) / 2;
    int midV = (menu.top + menu.bottom) / 2;
    if (arrows & kTop)
    {
        Rect band = {menu.top, menu.left, static_cast<int16_t>(menu.top + kArrowBand), menu.right};
        EraseRect(&band);
        // Each triangle is 12 pixels wide, with its tip 3 pixels and its base 9 pixels inside the
        // edge.
        triangle(at(midH, menu.top + 3), at(midH - 6, menu.top + 9), at(midH + 6, menu.top + 9));
    }
    if (arrows & kBottom)
    {
        Rect band = {static_cast<int16_t>(menu.bottom - kArrowBand), menu.left, menu.bottom, menu.right};
        EraseRect(&band);
        triangle(at(midH, menu.bottom - 3), at(midH - 6, menu.bottom - 9), at(midH + 6, menu.bottom - 9));
    }
    if (arrows & kLeft)
    {
        Rect band = {menu.top, menu.left, menu.bottom, static_cast<int16_t>(menu.left + kArrowBand)};
        EraseRect(&band);
        triangle(at(menu.left + 3, midV), at(menu.left + 9, midV - 6), at(menu.left + 9, midV + 6));
    }
    if (arrows & kRight)
    {
        Rect band = {menu.top, static_cast<int16_t>(menu.right - kArrowBand), menu.bottom, menu.right};
        EraseRect(&band);
        triangle(at(menu.right - 3, midV), at(menu.right - 9, midV - 6), at(menu.right - 9, midV + 6));
    }
    RGBBackColor(&savedBack);
}

MenuRef CreatePopupMenu(MenuDefUPP definition, MenuID id, void* owner)
{
    MenuDefSpec menuDefinition = {kMenuDefProcPtr, definition};
    MenuRef menu = nullptr;
    if (CreateCustomMenu(&menuDefinition, id, 0, &menu) != noErr)
    {
        // A failing status nulls the menu so that ThrowIfNull reports it.
        menu = nullptr;
    }
    ThrowIfNull(menu);
    // PopupMenuProc casts this back to its editor class, so owner must be of the class whose
    // definition was passed in.
    SetMenuItemRefCon(menu, 0, reinterpret_cast<uintptr_t>(owner));
    return menu;
}

CSystemFontScope::CSystemFontScope(int16_t newFamily, int16_t newSize)
    : family(LMGetSysFontFam()), size(LMGetSysFontSize())
{
    // The current font is saved either way, but it is switched, and later restored, only when it
    // differs. Both steps also reset LastSPExtra to -1.
    changed = newFamily != family || newSize != size;
    if (changed)
    {
        LMSetSysFontFam(newFamily);
        LMSetSysFontSize(newSize);
        LMSetLastSPExtra(-1);
    }
}

CSystemFontScope::~CSystemFontScope()
{
    if (changed)
    {
        LMSetSysFontFam(family);
        LMSetSysFontSize(size);
        LMSetLastSPExtra(-1);
    }
}
