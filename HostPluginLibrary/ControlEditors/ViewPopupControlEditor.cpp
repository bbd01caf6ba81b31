/*
 * Shows a small dialog of inner control editors as a custom pop-up menu for this editor's control.
 * ReadDescription supplies the dialog resource ID and up to four inner view IDs. OpenRoot builds
 * the dialog once and looks up the inner editors, and Open makes the scroll region and the menu.
 * TrackClick attaches the inner editors to this editor's control view, runs the menu, then
 * detaches them again. While the menu is up, MenuMessage sizes it from the dialog, places it at
 * the click, draws the dialog into the menu's port and forwards clicks to the dialog, scrolling
 * when needed. The geometry member carries the content, visible and menu rectangles from one
 * message to the next.
 */
#include "HostPluginLibrary/ControlEditors/ViewPopupControlEditor.h"

#include "HostPluginLibrary/Utilities/DAEError.h"
#include "HostPluginLibrary/Views/ItemListView.h"
#include "HostPluginLibrary/Views/ViewDescription.h"

// The menu is released only if Open made one; the scroll region is disposed in every case.
CViewPopupControlEditor::~CViewPopupControlEditor()
{
    if (menu)
    {
        DisposeMenu(menu);
    }
    DisposeRgn(menuRegion);
}

void CViewPopupControlEditor::ReadDescription(CDescriptionReader& reader)
{
    CControlEditor::ReadDescription(reader);
    // The group must open with an integer node, which holds the dialog's resource ID. Each node
    // after it in the same group must be a four-character view ID.
    const SParseNode* node = Expect(reader.NextGroup(), kNodeInteger);
    dialogResID = static_cast<int16_t>(node->value);
    int count = 0;
    for (node = node->next; node; node = node->next)
    {
        // Only four IDs fit, so a fifth one throws before anything is written past innerIDs. Slots
        // that are not filled keep kNoID.
        ThrowIfFalse(count < 4);
        innerIDs[count++] = static_cast<uint32_t>(Expect(node, kNodeFourChar)->value);
    }
}

void CViewPopupControlEditor::OpenRoot()
{
    // The dialog is built on the first call only; later calls go straight to the base class.
    if (!dialog)
    {
        dialog.reset(new CDialogView());
        dialog->SetDialogResID(dialogResID);
        dialog->Open();
        for (int i = 0; i < 4; ++i)
        {
            // A missing view, or a view that is not a control editor, leaves a null slot, and
            // every later loop skips null slots.
            innerEditors[i] = dynamic_cast<CControlEditor*>(dialog->FindView(innerIDs[i]));
            // The inner editors edit the pop-up's control, lent to them while the menu is open.
            if (innerEditors[i] && innerEditors[i]->GetControlView())
            {
                // Outside TrackClick the inner editors stay unattached, because TrackClick only
                // attaches an editor whose control view is null.
                innerEditors[i]->GetControlView()->DetachEditor(innerEditors[i]);
            }
        }
    }
    CControlEditor::OpenRoot();
}

void CViewPopupControlEditor::Open()
{
    CControlEditor::Open();
    // The region and the menu are made once and kept across repeated Open calls until the
    // destructor runs.
    if (!menuRegion)
    {
        menuRegion = NewRgn();
        ThrowIfNull(menuRegion);
    }
    if (!menu)
    {
        // The menu is created under kMenuID with this editor as its owner, so TrackClick can later
        // remove it by that ID.
        menu = CreatePopupMenu(PopupMenuDefinition<CViewPopupControlEditor>(), kMenuID, this);
    }
}

// The size is returned as Point{v = height, h = width}, and is 0 by 0 when there is no dialog. For
// example, a dialog rect with top 10, left 20, bottom 110 and right 220 gives v = 100 and h = 200,
// which kMenuSizeMsg turns into the menu's height and width.
void CViewPopupControlEditor::GetContentSize(Point* out)
{
    Rect bounds = dialog ? dialog->GetRect() : Rect{0, 0, 0, 0};
    if (out)
    {
        *out = Point{static_cast<int16_t>(bounds.bottom - bounds.top), static_cast<int16_t>(bounds.right - bounds.left)};
    }
}

// Shifts the dialog's rect so that the hot spot of the first non-null inner editor lands on the
// click. With no inner editor, the hot spot is the dialog's top-left corner, so that corner goes
// to the click.
void CViewPopupControlEditor::GetPopupRect(Rect* out, Point click, int16_t* arrows)
{
    Rect bounds = dialog ? dialog->GetRect() : Rect{0, 0, 0, 0};
    // The first inner editor's hot spot lies under the click.
    Point hot = {bounds.top, bounds.left};
    for (CControlEditor* inner : innerEditors)
    {
        if (inner)
        {
            hot = inner->GetHotSpot();
            break;
        }
    }
    if (out)
    {
        *out = bounds;
        // For example, hot spot (v 20, h 30) and click (v 200, h 300) move the rect 270 right and
        // 180 down.
        OffsetRect(out, static_cast<int16_t>(click.h - hot.h), static_cast<int16_t>(click.v - hot.v));
    }
    if (arrows)
    {
        *arrows = SPopupGeometry::kTop | SPopupGeometry::kBottom;
    }
}

// Picks the screen for the menu. The first device fills the empty area, and a later device
// replaces it only if it contains the click, so with no screen under the click the first device is
// used.
void CViewPopupControlEditor::PlaceMenu(Point click, Rect* menuRect)
{
    int16_t arrows = 0;
    GetPopupRect(&geometry.content, click, &arrows);
    Rect area = {0, 0, 0, 0};
    for (GDHandle device = GetDeviceList(); device; device = GetNextDevice(device))
    {
        Rect deviceRect = GetDeviceRect(device);
        if (PtInRect(click, &deviceRect) || EmptyRect(&area))
        {
            area = deviceRect;
        }
    }
    // Leaves a 5-pixel margin inside the screen's edges.
    InsetRect(&area, 5, 5);
    FitRectInto(&geometry.content, area, 3, true);
    // The menu rect is the part of the content that lies inside the inset area, so the menu never
    // reaches past that area.
    SectRect(&geometry.content, &area, &geometry.menu);
    geometry.RecomputeArrows();
    if (menuRect)
    {
        *menuRect = geometry.menu;
    }
}

// Returns false when the mouse is outside the menu or ScrollSteps gives no step. Otherwise it
// scrolls by the step and returns true.
bool CViewPopupControlEditor::ScrollCheck(Point mouse)
{
    int16_t dh = 0, dv = 0;
    if (!PtInRect(mouse, &geometry.menu) || !geometry.ScrollSteps(mouse, &dh, &dv))
    {
        return false;
    }
    ScrollMenu(dh, dv);
    return true;
}

// Moves the visible pixels and shifts the content rect and the dialog by the same amount, so the
// dialog's views stay lined up with what is shown. The strip that scrolling uncovers is collected
// in menuRegion.
void CViewPopupControlEditor::ScrollMenu(int16_t dh, int16_t dv)
{
    ScrollRect(&geometry.visible, dh, dv, menuRegion);
    OffsetRect(&geometry.content, dh, dv);
    if (dialog)
    {
        dialog->Offset(dh, dv);
    }
    int16_t before = geometry.arrows;
    geometry.RecomputeArrows();
    if (dialog)
    {
        dialog->SetLimitRect(&geometry.visible);
        Rect uncovered;
        GetRegionBounds(menuRegion, &uncovered);
        // If the set of arrows changed, the whole dialog is redrawn. Otherwise only the uncovered
        // strip is redrawn.
        dialog->Update(before != geometry.arrows ? nullptr : &uncovered);
    }
    geometry.DrawArrows(nullptr);
    unsigned long finalTicks = 0;
    // A wait of 4 ticks paces the repeated scroll steps while the mouse stays in the scroll zone.
    Delay(4, &finalTicks);
}

void CViewPopupControlEditor::MenuMessage(int16_t message, MenuRef menuRef, Rect* menuRect, Point hit,
                                          int16_t* whichItem)
{
    switch (message)
    {
    case kMenuDrawMsg:
    {
        // Draws nothing until a menu rect and a dialog exist.
        if (!menuRect || !dialog)
        {
            return;
        }
        GrafPtr current = nullptr;
        ::GetPort(&current);
        // The dialog draws into whatever port the menu is being drawn in, and is moved so that its
        // rect matches geometry.content.
        dialog->SetPort(current);
        Rect place = dialog->GetRect();
        dialog->Offset(static_cast<int16_t>(geometry.content.left - place.left),
                       static_cast<int16_t>(geometry.content.top - place.top));
        SetObscuringRect(current, menuRect);
        // Clips the dialog's drawing to the visible part of the menu.
        dialog->SetLimitRect(&geometry.visible);
        dialog->Update(nullptr);
        geometry.DrawArrows(nullptr);
        break;
    }
    case kMenuSizeMsg:
    {
        // The menu takes the dialog's size, so a call before OpenRoot makes a 0 by 0 menu.
        Point contentSize;
        GetContentSize(&contentSize);
        SetMenuWidth(menuRef, contentSize.h);
        SetMenuHeight(menuRef, contentSize.v);
        break;
    }
    case kMenuPopUpMsg:
        // Returns the placed menu rect through menuRect.
        PlaceMenu(Point{hit.h, hit.v}, menuRect);
        break;
    case kMenuFindItemMsg:
    {
        // Each tracking call scrolls first, so the click is forwarded at the content's new
        // position.
        ScrollCheck(hit);
        if (dialog && dialog->GetPort())
        {
            // The click is passed on as a mouseDown at the hit point, with kMarkedClick as the
            // event's message.
            EventRecord event = {mouseDown, kMarkedClick, TickCount(), hit, 0x0080};
            RGBColor saved;
            ::GetForeColor(&saved);
            const RGBColor fore = {0x0000, 0x0000, 0x2222};
            // Sets a fixed foreground colour only while the dialog handles the click, then
            // restores the saved one.
            RGBForeColor(&fore);
            dialog->DoMouseDown(&event);
            RGBForeColor(&saved);
        }
        // Always reports item 0, so the menu never returns a chosen item; any change comes from
        // the inner editors acting on the control.
        if (whichItem)
        {
            *whichItem = 0;
        }
        if (CControlView* view = GetControlView())
        {
            // The control view gets an idle call after each forwarded click.
            view->Idle(0);
        }
        break;
    }
    default:
        break;
    }
}

void CViewPopupControlEditor::TrackClick(const EventRecord* event, bool marked)
{
    // Returns without showing anything for a null or marked event, or when the menu, the dialog or
    // the port is missing.
    if (!event || marked || !menu || !dialog || !GetPort())
    {
        return;
    }
    // The menu is inserted as a hierarchical menu for the duration of PopUpMenuSelect, and
    // DeleteMenu(kMenuID) removes it at the end.
    InsertMenu(menu, hierMenu);
    CControlView* view = GetControlView();
    if (view)
    {
        for (CControlEditor* inner : innerEditors)
        {
            // Attaches only the editors that are free. An inner editor already bound to another
            // control is left as it is.
            if (inner && !inner->GetControlView())
            {
                view->AttachEditor(inner);
            }
        }
    }
    {
        // The menu runs in the font and size held by this editor; the scope ends after the detach
        // loop.
        CSystemFontScope systemFont(font, size);
        Point topLeft;
        {
            // The focus is needed so that LocalToGlobal turns this editor's top-left into global
            // coordinates.
            CViewFocus focus(*this, nullptr);
            Rect bounds = GetRect();
            topLeft = Point{bounds.top, bounds.left};
            LocalToGlobal(&topLeft);
        }
        PopUpMenuSelect(menu, topLeft.v, topLeft.h, 0);
        if (view)
        {
            for (CControlEditor* inner : innerEditors)
            {
                // Detaches only the editors attached to this view, leaving the rest untouched.
                if (inner && inner->GetControlView() == view)
                {
                    view->DetachEditor(inner);
                }
            }
        }
    }
    DeleteMenu(kMenuID);
    // Clears the menu's port and the obscuring rect set while drawing, so that no later update of
    // the dialog draws into the closed menu's port.
    dialog->SetPort(nullptr);
    SetObscuringRect(nullptr, nullptr);
}
