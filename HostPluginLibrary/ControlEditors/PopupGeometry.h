#pragma once

#include "Platform/QuickDraw/Menus.h"
#include "Platform/QuickDraw/QuickDraw.h"

// The rectangles of an open pop-up menu: the menu itself, the visible part (the menu less a
// 12-pixel band at each edge that shows a scroll arrow) and the content at its scroll offset.
// Arrow flags: bit 1 top, bit 0 bottom, bit 3 left, bit 2 right.
struct SPopupGeometry
{
    Rect content = {0, 0, 0, 0};
    Rect visible = {0, 0, 0, 0};
    Rect menu = {0, 0, 0, 0};
    int16_t arrows = 0;

    static constexpr int16_t kArrowBand = 12;
    static constexpr int16_t kTop = 2;
    static constexpr int16_t kBottom = 1;
    static constexpr int16_t kLeft = 8;
    static constexpr int16_t kRight = 4;

    // Arrows where the content sticks out of the menu, and the visible rectangle they leave.
    void RecomputeArrows();
    // The scroll steps (at most 16 pixels) for a mouse outside the visible rectangle; false when
    // neither moves.
    bool ScrollSteps(Point mouse, int16_t* dh, int16_t* dv) const;
    // Erases each arrow's band and fills its triangle, tip 3 pixels inside the menu's edge.
    void DrawArrows(const RGBColor* bandColour) const;
};

// Moves the rectangle into the area along the axes given (bit 0 horizontal, bit 1 vertical).
// With bothSides, an axis on which the rectangle sticks out on both sides is left as it is (and,
// for the horizontal one, the vertical one too); otherwise an axis on which the area is shorter
// stops the fitting.
void FitRectInto(Rect* rect, const Rect& area, int16_t axes, bool bothSides);

// A custom menu of that id drawn by the procedure, with the owner as its reference value;
// CDAEError -7053 when it cannot be made.
MenuRef CreatePopupMenu(MenuDefUPP definition, MenuID id, void* owner);

// Switches the menus' system font to a pop-up's for the time its menu is shown.
class CSystemFontScope
{
public:
    CSystemFontScope(int16_t family, int16_t size);
    ~CSystemFontScope();
    CSystemFontScope(const CSystemFontScope&) = delete;
    CSystemFontScope& operator=(const CSystemFontScope&) = delete;

private:
    int16_t family;
    int16_t size;
    bool changed = false;
};

// The menu procedure of a pop-up editor class: forwards each message to the editor stored as the
// menu's reference value. Nothing may leave a menu procedure into the Menu Manager.
template <class TEditor>
void PopupMenuProc(int16_t message, MenuRef menu, Rect* menuRect, Point hit, int16_t* whichItem)
{
    uintptr_t reference = 0;
    GetMenuItemRefCon(menu, 0, &reference);
    auto* editor = reinterpret_cast<TEditor*>(reference);
    if (!editor)
    {
        return;
    }
    try
    {
        editor->MenuMessage(message, menu, menuRect, hit, whichItem);
    }
    catch (...)
    {
    }
}

// One menu definition per pop-up class, made on first use.
template <class TEditor>
MenuDefUPP PopupMenuDefinition()
{
    static MenuDefUPP definition = NewMenuDefUPP(&PopupMenuProc<TEditor>);
    return definition;
}
