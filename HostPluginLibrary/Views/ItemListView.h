#pragma once

#include <vector>

#include "HostPluginLibrary/Views/CustomView.h"
#include "HostPluginLibrary/Views/ViewDescription.h"

class CScrollControlView;

// Reads a 'DITL' resource (big-endian, as the resource file holds it) into items whose data
// point into the resource. false for a resource that is cut short or holds more than
// kMaxDialogItems items; nothing is read past its end.
bool ParseDialogItems(const uint8_t* data, size_t size, std::vector<SDialogItem>& items);
constexpr size_t kMaxDialogItems = 1024;

// A new, configured view for a dialog item whose text is a valid description; null with ok false
// otherwise (also when the class failed to read its arguments: no exception leaves).
CCustomView* CreateViewFromItem(const SDialogItem* item, bool* ok);

// A view built from a dialog item list: every item becomes a view, an item inside the rectangle
// of an earlier one becomes its subview. Item lists may hold item lists (through descriptions)
// only kMaxItemListNesting deep, so that a list that names itself is refused, not followed.
class CItemListView : public CCustomView
{
public:
    virtual void Scroll(int16_t dh, int16_t dv);
    virtual void GetContentBounds(Rect* out) const;

    void OpenRoot() override;
    void Attach() override;
    void Detach() override;
    void Draw(const Rect* area) override;
    void ReadDescription(CDescriptionReader& reader) override;

    int16_t GetItemListID() const { return itemListID; }
    void SetItemListID(int16_t id) { itemListID = id; }

    static constexpr int kMaxItemListNesting = 8;

private:
    CPlugInView* MakeItemView(const SDialogItem& item);

    int16_t itemListID = -1;
    uint32_t scrollIDs[2] = {kNoID, kNoID};
    CScrollControlView* scrollViews[2] = {nullptr, nullptr};
};

// The root of a process's classic window, made from the bundle's 'DLOG' resource.
class CDialogView : public CItemListView
{
public:
    ~CDialogView() override;

    virtual int16_t GetDialogResID() const { return dialogResID; }
    virtual void SetDialogResID(int16_t id) { dialogResID = id; }
    virtual int16_t GetPatternResID() const { return patternResID; }
    virtual void SetPatternResID(int16_t id) { patternResID = id; }

    void OpenRoot() override;
    void SetPort(GrafPtr port) override;
    PixPatHandle GetBackPattern() const override { return backPattern; }

private:
    int16_t dialogResID = 1;
    int16_t patternResID = 1000;
    PixPatHandle backPattern = nullptr;
    bool patternLoaded = false;
};
