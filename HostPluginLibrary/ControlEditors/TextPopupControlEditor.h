#pragma once

#include "HostPluginLibrary/ControlEditors/ControlEditor.h"
#include "HostPluginLibrary/ControlEditors/PopupGeometry.h"
#include "Platform/QuickDraw/Menus.h"

// A button showing the control's value text that pops up the value texts of all steps, drawn
// by the library's own menu procedure; choosing one sets that step.
class CTextPopupControlEditor : public CControlEditor
{
public:
    ~CTextPopupControlEditor() override;

    virtual Rect GetTextRect() const;
    virtual RGBColor GetTextColor() const;
    virtual void DrawItem(int16_t item, const Rect* rect, bool button);
    virtual void GetMenuSize(Point* size);
    virtual void GetPopupRect(Rect* out, Point click, int16_t* arrows);
    virtual void DrawItemHighlighted(int16_t item, const Rect* rect);
    virtual void GetItemSize(int16_t item, int16_t* width, int16_t* height);
    virtual bool ScrollCheck(Point mouse);
    virtual void ScrollMenu(int16_t dh, int16_t dv, bool pause);

    void Open() override;
    void DrawContents(const Rect* area) override;
    void TrackClick(const EventRecord* event, bool marked) override;
    void Refresh() override;
    // Text pop-ups read no group of their own after the control id.

    // The menu procedure's messages for this editor.
    void MenuMessage(int16_t message, MenuRef menu, Rect* menuRect, Point hit, int16_t* whichItem);
    // The value text of a step (1-based item), shortened until it fits the button.
    void ItemText(int16_t item, Str255 out) const;
    const SPopupGeometry& GetGeometry() const { return geometry; }
    void SetScreenRect(const Rect& rect) { screen = rect; }

    static constexpr MenuID kMenuID = 1000;

private:
    Rect ItemRect(int16_t item) const;
    void DrawMenu();
    void PlaceMenu(Point click, Rect* menuRect);

    int16_t lastStep = -1;
    int16_t font = 3;
    int16_t size = 9;
    int16_t face = normal;
    int16_t itemHeight = 0;
    SPopupGeometry geometry;
    Rect screen = {0, 0, 0, 0};
    RgnHandle menuRegion = nullptr;
    MenuRef menu = nullptr;
};
