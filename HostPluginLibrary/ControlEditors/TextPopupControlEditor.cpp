/*
 * Shows the current step's value text as a button and, on a click, pops up a menu of every step's
 * text, drawn by a custom menu definition created for this editor. TrackClick inserts the menu and
 * runs PopUpMenuSelect, and during that call MenuMessage answers the menu procedure. The size
 * message measures items and stores itemHeight; the pop-up message places geometry so the current
 * item lies under the mouse; the find-item and hilite messages scroll and redraw through geometry.
 * ItemRect takes every item's position from geometry.content, so scrolling only has to move that
 * rect. DrawContents records lastStep, which lets Refresh redraw only when the step has changed.
 */
#include "HostPluginLibrary/ControlEditors/TextPopupControlEditor.h"

#include <algorithm>

#include "HostPluginLibrary/Utilities/DAEError.h"

namespace {

const RGBColor kMenuBack = {0xF5F5, 0xF7F7, 0xFBFB};
const RGBColor kBlack = {0, 0, 0};

}  // namespace

CTextPopupControlEditor::~CTextPopupControlEditor()
{
    if (menu)
    {
        DisposeMenu(menu);
    }
    DisposeRgn(menuRegion);
}

void CTextPopupControlEditor::Open()
{
    CControlEditor::Open();
    // The region and the menu are made only on the first Open.
    if (!menuRegion)
    {
        menuRegion = NewRgn();
        ThrowIfNull(menuRegion);
    }
    if (!menu)
    {
        menu = CreatePopupMenu(PopupMenuDefinition<CTextPopupControlEditor>(), kMenuID, this);
    }
}

Rect CTextPopupControlEditor::GetTextRect() const
{
    // Example: bounds (0,0,20,80) give a text rect of (1,1,18,79).
    Rect r = GetRect();
    InsetRect(&r, 1, 1);
    r.bottom = static_cast<int16_t>(r.bottom - 1);
    return r;
}

RGBColor CTextPopupControlEditor::GetTextColor() const
{
    RGBColor colour;
    GetForeColor(&colour);
    return colour;
}

void CTextPopupControlEditor::ItemText(int16_t item, Str255 out) const
{
    out[0] = 0;
    CControlView* view = GetControlView();
    if (!view)
    {
        NumToString(GetValue() >> 16, out);
        return;
    }
    Rect r = GetTextRect();
    // Items are 1-based and steps 0-based.
    int32_t value = StepValue(item - 1);
    int32_t maxLength = 255;
    view->GetValueText(value, out, maxLength);
    // The limit is the text rect's width less 6 pixels, measured in the current port font; the
    // loop stops once maxLength reaches 1 even if the text is still too wide.
    while (StringWidth(out) > r.right - r.left - 6 && maxLength > 1)
    {
        --maxLength;
        view->GetValueText(value, out, maxLength);
    }
}

void CTextPopupControlEditor::GetItemSize(int16_t item, int16_t* width, int16_t* height)
{
    FontInfo info;
    // The font metrics are read before switching to bold, the width is measured in bold with 14
    // pixels added, and the face is then set back to the editor's face.
    GetFontInfo(&info);
    Str255 text;
    ItemText(item, text);
    TextFace(bold);
    if (width)
    {
        *width = static_cast<int16_t>(StringWidth(text) + 14);
    }
    TextFace(face);
    if (height)
    {
        *height = static_cast<int16_t>(info.ascent + info.descent + 4);
    }
}

void CTextPopupControlEditor::GetMenuSize(Point* out)
{
    int32_t count = GetNumSteps();
    int16_t widest = 0;
    for (int16_t item = 1; item <= count; ++item)
    {
        int16_t width = 0;
        // Each call also stores the item height in itemHeight, which ItemRect, GetPopupRect and
        // the find-item message rely on.
        GetItemSize(item, &width, &itemHeight);
        widest = std::max(widest, width);
    }
    // With no steps the height is still measured, though the menu size comes out zero tall and
    // zero wide.
    if (count < 1)
    {
        GetItemSize(1, nullptr, &itemHeight);
    }
    if (out)
    {
        *out = Point{static_cast<int16_t>(itemHeight * count), widest};
    }
}

void CTextPopupControlEditor::GetPopupRect(Rect* out, Point click, int16_t* arrows)
{
    Point size;
    GetMenuSize(&size);
    // Places the current item under the click: with click.v 100, itemHeight 15 and step index 2,
    // top is 100 - 10 - 30 = 60, so item 3 spans 90 to 105.
    int16_t top = static_cast<int16_t>(click.v - (2 * itemHeight) / 3 - GetStepIndex() * itemHeight);
    int16_t left = static_cast<int16_t>(click.h + 10);
    if (out)
    {
        *out = Rect{top, left, static_cast<int16_t>(top + size.v), static_cast<int16_t>(left + size.h + 2)};
    }
    if (arrows)
    {
        *arrows = SPopupGeometry::kTop | SPopupGeometry::kBottom;
    }
}

Rect CTextPopupControlEditor::ItemRect(int16_t item) const
{
    int16_t top = static_cast<int16_t>(geometry.content.top + (item - 1) * itemHeight);
    return Rect{top, geometry.content.left, static_cast<int16_t>(top + itemHeight), geometry.content.right};
}

void CTextPopupControlEditor::DrawItem(int16_t item, const Rect* rect, bool button)
{
    if (!rect)
    {
        return;
    }
    Str255 text;
    ItemText(item, text);
    FontInfo info;
    GetFontInfo(&info);
    int16_t width = StringWidth(text);
    if (button)
    {
        // The button text is centred in the rect after a 3 pixel left margin, with its baseline
        // centred vertically using ascent and descent.
        int16_t h = static_cast<int16_t>(rect->left + 3 + (rect->right - rect->left - 3 - width) / 2);
        int16_t v = static_cast<int16_t>(rect->top + (rect->bottom - rect->top + info.ascent - info.descent) / 2);
        ::MoveTo(h, v);
        DrawString(text);
        return;
    }
    // A menu item is erased in the back colour, then drawn 7 pixels in from the left with its
    // baseline 2 pixels plus the ascent below the top.
    EraseRect(rect);
    int16_t v = static_cast<int16_t>(rect->top + 2 + info.ascent);
    ::MoveTo(static_cast<int16_t>(rect->left + 7), v);
    DrawString(text);
    if (item == GetStepIndex() + 1)
    {
        // The current item twice, one pixel apart, so that it stands out.
        ::MoveTo(static_cast<int16_t>(rect->left + 8), v);
        DrawString(text);
    }
}

void CTextPopupControlEditor::DrawItemHighlighted(int16_t item, const Rect* rect)
{
    RGBColor fore, back;
    ::GetForeColor(&fore);
    ::GetBackColor(&back);
    // Swapping the fore and back colours draws the item inverted; both are restored afterwards.
    RGBForeColor(&back);
    RGBBackColor(&fore);
    DrawItem(item, rect, false);
    RGBForeColor(&fore);
    RGBBackColor(&back);
}

void CTextPopupControlEditor::DrawMenu()
{
    geometry.DrawArrows(&kMenuBack);
    // Clip and colours are saved and then restored around the drawing.
    RgnHandle savedClip = NewRgn();
    if (savedClip)
    {
        GetClip(savedClip);
    }
    RGBColor savedFore, savedBack;
    ::GetForeColor(&savedFore);
    ::GetBackColor(&savedBack);
    RGBBackColor(&kMenuBack);
    RGBForeColor(&kBlack);
    ClipRect(&geometry.visible);
    int32_t count = GetNumSteps();
    for (int16_t item = 1; item <= count; ++item)
    {
        Rect r = ItemRect(item);
        // Only items touching the visible part are drawn.
        if (SectRect(&r, &geometry.visible, nullptr))
        {
            DrawItem(item, &r, false);
        }
    }
    RGBForeColor(&savedFore);
    RGBBackColor(&savedBack);
    if (savedClip)
    {
        SetClip(savedClip);
        DisposeRgn(savedClip);
    }
}

void CTextPopupControlEditor::PlaceMenu(Point click, Rect* menuRect)
{
    int16_t arrows = 0;
    GetPopupRect(&geometry.content, click, &arrows);
    // The screen rect is taken from the desktop region unless SetScreenRect has set one, and the
    // menu is kept 5 pixels inside it.
    if (EmptyRect(&screen))
    {
        GetRegionBounds(GetGrayRgn(), &screen);
    }
    Rect area = screen;
    InsetRect(&area, 5, 5);
    // The flags name the axes to fit: bit 0 horizontal, bit 1 vertical.
    FitRectInto(&geometry.content, area, static_cast<int16_t>(arrows & 3), false);
    Rect& m = geometry.menu;
    Rect& c = geometry.content;
    // If the content misses the area altogether, the menu becomes the content fitted on both axes
    // instead.
    if (!SectRect(&c, &area, &m))
    {
        m = c;
        FitRectInto(&m, area, 3, false);
    }
    // Near the bottom the content moves up: with area 5 to 763 and menu top 700, distance is 63
    // and 4 * 63 < 763, so a 150 pixel tall content moves up by min(189, 150) = 150, and the menu
    // top moves with it.
    int distance = area.bottom - m.top;
    if (4 * distance < area.bottom && c.bottom - c.top > distance)
    {
        int16_t shift = static_cast<int16_t>(std::min((area.bottom - area.top) / 4, c.bottom - c.top));
        OffsetRect(&c, 0, static_cast<int16_t>(-shift));
        m.top = static_cast<int16_t>(m.top - shift);
    }
    int16_t contentWidth = static_cast<int16_t>(c.right - c.left);
    // When the menu is narrower than the content, it is widened to the content's width toward
    // whichever side still has room in the area, then clipped to the area again.
    if (contentWidth >= m.right - m.left)
    {
        if (m.left > area.left)
        {
            m.left = static_cast<int16_t>(m.right - contentWidth);
        }
        else if (m.right < area.right)
        {
            m.right = static_cast<int16_t>(m.left + contentWidth);
        }
    }
    SectRect(&m, &area, &m);
    // Arrows are recomputed only once the menu and content rects are final.
    geometry.RecomputeArrows();
    if (menuRect)
    {
        *menuRect = m;
    }
}

bool CTextPopupControlEditor::ScrollCheck(Point mouse)
{
    // The sensitive zone is the menu stretched to the screen edges in the directions that have
    // arrows, so the mouse keeps scrolling beyond the menu; the top edge stretches only when the
    // menu is at least as tall as it is wide.
    Rect sensitive = geometry.menu;
    Rect gray;
    GetRegionBounds(GetGrayRgn(), &gray);
    const Rect& m = geometry.menu;
    if (m.bottom - m.top >= m.right - m.left && (geometry.arrows & SPopupGeometry::kTop))
    {
        sensitive.top = gray.top;
    }
    if (geometry.arrows & SPopupGeometry::kBottom)
    {
        sensitive.bottom = gray.bottom;
    }
    else if (geometry.arrows & SPopupGeometry::kLeft)
    {
        sensitive.left = gray.left;
    }
    if (geometry.arrows & SPopupGeometry::kRight)
    {
        sensitive.right = gray.right;
    }
    if (!PtInRect(mouse, &sensitive))
    {
        return false;
    }
    int16_t dh = 0, dv = 0;
    // There is no scroll when ScrollSteps gives no step for this point.
    if (!geometry.ScrollSteps(mouse, &dh, &dv))
    {
        return false;
    }
    // Close to the menu the scrolling pauses between steps; further out it runs at full speed.
    const Rect& v = geometry.visible;
    bool pause = (mouse.v >= v.top || v.top - mouse.v <= 12) && (mouse.v < v.bottom || mouse.v - v.bottom < 12) &&
                 (mouse.h >= v.left || v.left - mouse.h <= 12) && (mouse.h < v.right || mouse.h - v.right < 12);
    ScrollMenu(dh, dv, pause);
    return true;
}

void CTextPopupControlEditor::ScrollMenu(int16_t dh, int16_t dv, bool pause)
{
    // The visible pixels and the content move by the same amount, keeping ItemRect in step with
    // what is on screen before the redraw.
    ScrollRect(&geometry.visible, dh, dv, menuRegion);
    OffsetRect(&geometry.content, dh, dv);
    geometry.RecomputeArrows();
    DrawMenu();
    if (pause)
    {
        unsigned long finalTicks = 0;
        // Delay counts ticks of 1/60 second, so each paused step waits about a sixth of a second.
        Delay(10, &finalTicks);
    }
}

void CTextPopupControlEditor::MenuMessage(int16_t message, MenuRef menuRef, Rect* menuRect, Point hit,
                                          int16_t* whichItem)
{
    switch (message)
    {
    case kMenuDrawMsg:
    {
        if (!menuRect)
        {
            return;
        }
        // The obscuring rect is the menu rect grown by one pixel above and left and two below and
        // right; TrackClick clears it after the menu closes.
        Rect grown = {static_cast<int16_t>(menuRect->top - 1), static_cast<int16_t>(menuRect->left - 1),
                      static_cast<int16_t>(menuRect->bottom + 2), static_cast<int16_t>(menuRect->right + 2)};
        GrafPtr current = nullptr;
        ::GetPort(&current);
        SetObscuringRect(current, &grown);
        DrawMenu();
        break;
    }
    case kMenuSizeMsg:
    {
        Point menuSize;
        GetMenuSize(&menuSize);
        SetMenuWidth(menuRef, menuSize.h);
        SetMenuHeight(menuRef, menuSize.v);
        break;
    }
    case kMenuPopUpMsg:
        PlaceMenu(Point{hit.h, hit.v}, menuRect);
        break;
    case kMenuThemeSavvyMsg:
        if (whichItem)
        {
            *whichItem = 0x7473;
        }
        break;
    case kMenuFindItemMsg:
    {
        // Scrolling first makes the hit test use the content's new position.
        ScrollCheck(hit);
        int16_t item = 0;
        if (PtInRect(hit, &geometry.visible) && itemHeight > 0)
        {
            // With content.top 60 and itemHeight 15, a hit at v 100 gives 40 / 15 + 1 = item 3;
            // rows outside 1..GetNumSteps give 0, which means no item.
            item = static_cast<int16_t>((hit.v - geometry.content.top) / itemHeight + 1);
            if (item < 1 || item > GetNumSteps())
            {
                item = 0;
            }
        }
        if (whichItem)
        {
            *whichItem = item;
        }
        break;
    }
    case kMenuHiliteItemMsg:
    {
        if (!whichItem)
        {
            return;
        }
        // For this message whichItem points at a HiliteMenuItemData, not a plain item number.
        const auto* data = reinterpret_cast<const HiliteMenuItemData*>(whichItem);
        RgnHandle savedClip = NewRgn();
        if (savedClip)
        {
            GetClip(savedClip);
        }
        ClipRect(&geometry.visible);
        RGBColor savedFore, savedBack;
        ::GetForeColor(&savedFore);
        ::GetBackColor(&savedBack);
        RGBBackColor(&kMenuBack);
        RGBForeColor(&kBlack);
        // Item 0 means none; the previous item is redrawn plain and the new one inverted.
        if (data->previousItem)
        {
            Rect r = ItemRect(static_cast<int16_t>(data->previousItem));
            DrawItem(static_cast<int16_t>(data->previousItem), &r, false);
        }
        if (data->newItem)
        {
            Rect r = ItemRect(static_cast<int16_t>(data->newItem));
            DrawItemHighlighted(static_cast<int16_t>(data->newItem), &r);
        }
        RGBForeColor(&savedFore);
        RGBBackColor(&savedBack);
        if (savedClip)
        {
            SetClip(savedClip);
            DisposeRgn(savedClip);
        }
        break;
    }
    default:
        break;
    }
}

void CTextPopupControlEditor::DrawContents(const Rect* area)
{
    EraseBackground(area);
    Rect r = GetTextRect();
    RGBColor saved;
    ::GetForeColor(&saved);
    RGBColor colour = GetTextColor();
    RGBForeColor(&colour);
    // The port font is set before DrawItem, since ItemText measures the shortened text in it.
    TextFont(font);
    TextSize(size);
    TextFace(face);
    // lastStep records the step shown, so Refresh redraws only after a change.
    lastStep = static_cast<int16_t>(GetStepIndex());
    DrawItem(static_cast<int16_t>(lastStep + 1), &r, true);
    RGBForeColor(&saved);
}

void CTextPopupControlEditor::Refresh()
{
    if (GetStepIndex() != lastStep)
    {
        Update(nullptr);
    }
}

void CTextPopupControlEditor::TrackClick(const EventRecord* event, bool marked)
{
    // A marked click, or one before Open has made the menu, does nothing.
    if (!event || marked || !menu || !GetPort())
    {
        return;
    }
    SetHighlight(true);
    // hierMenu inserts the menu into the hierarchical list, outside the menu bar, for
    // PopUpMenuSelect.
    InsertMenu(menu, hierMenu);
    int32_t chosen = 0;
    int16_t current = static_cast<int16_t>(GetStepIndex() + 1);
    {
        // The pop-up uses the editor's font and size while it is open; the focus is held only long
        // enough to convert the editor's top-left corner to global coordinates.
        CSystemFontScope font(this->font, size);
        Point topLeft;
        {
            CViewFocus focus(*this, nullptr);
            Rect bounds = GetRect();
            topLeft = Point{bounds.top, bounds.left};
            LocalToGlobal(&topLeft);
        }
        chosen = PopUpMenuSelect(menu, topLeft.v, topLeft.h, current);
    }
    DeleteMenu(kMenuID);
    int16_t item = static_cast<int16_t>(chosen & 0xFFFF);
    // The result holds the menu id in its high word and the item in its low word; only a different
    // item from this menu changes the step.
    if ((chosen >> 16) == kMenuID && item > 0 && item != current)
    {
        SetStepIndex(item - 1);
    }
    SetHighlight(false);
    SetObscuringRect(nullptr, nullptr);
}
