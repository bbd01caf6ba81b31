/*
 * Declares the pop-up editor. Content size, pop-up placement and scrolling are virtual hooks a
 * subclass can override, and MenuMessage answers the menu's messages. The editor owns its dialog
 * through a unique_ptr and keeps raw handles to the menu and region, which the destructor frees.
 * The innerEditors pointers refer to views held inside the dialog.
 */
#pragma once

#include <memory>

#include "HostPluginLibrary/ControlEditors/ControlEditor.h"
#include "HostPluginLibrary/ControlEditors/PopupGeometry.h"

class CDialogView;

// A pop-up panel: a small dialog of further editors shown as a custom menu; while it is open its
// editors all edit the pop-up's own control.
class CViewPopupControlEditor : public CControlEditor
{
public:
    ~CViewPopupControlEditor() override;

    virtual void GetContentSize(Point* size);
    virtual void GetPopupRect(Rect* out, Point click, int16_t* arrows);
    virtual bool ScrollCheck(Point mouse);
    virtual void ScrollMenu(int16_t dh, int16_t dv);

    void Open() override;
    void OpenRoot() override;
    void TrackClick(const EventRecord* event, bool marked) override;
    void ReadDescription(CDescriptionReader& reader) override;

    void MenuMessage(int16_t message, MenuRef menu, Rect* menuRect, Point hit, int16_t* whichItem);
    CDialogView* GetDialog() const { return dialog.get(); }
    // Any index outside 0 to 3 gives null rather than reading past the array.
    CControlEditor* GetInnerEditor(int i) const { return i >= 0 && i < 4 ? innerEditors[i] : nullptr; }
    const SPopupGeometry& GetGeometry() const { return geometry; }

    static constexpr MenuID kMenuID = 1000;

private:
    void PlaceMenu(Point click, Rect* menuRect);

    // The font and size TrackClick installs while the menu is shown.
    int16_t font = 3;
    int16_t size = 9;
    SPopupGeometry geometry;
    int16_t dialogResID = 0;
    uint32_t innerIDs[4] = {kNoID, kNoID, kNoID, kNoID};
    CControlEditor* innerEditors[4] = {nullptr, nullptr, nullptr, nullptr};
    RgnHandle menuRegion = nullptr;
    std::unique_ptr<CDialogView> dialog;
    MenuRef menu = nullptr;
};
