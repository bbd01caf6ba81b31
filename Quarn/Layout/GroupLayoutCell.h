#pragma once

#include <list>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Quarn/Layout/BaseGroupLayoutCell.h"

namespace Quarn {
namespace Layout {

enum ELayoutType
{
    eLayoutRow = 0,
    eLayoutColumn = 1,
    eLayoutStack = 2,
};

// Lays its children out in a row, a column or a stack of layers; free space along a row or
// column goes to the children by their flex, with the rounding carried from one to the next so
// that the shares add up exactly.
class CGroupLayoutCell : public CBaseGroupLayoutCell
{
public:
    CGroupLayoutCell(int fixedWidth, int fixedHeight, int hMargin, int vMargin, int spacing, int layoutType);
    // Deletes the owned children (without emptying them first).
    ~CGroupLayoutCell() override;

    void SetSpacing(int value) { SetAndRelayout(spacing, value); }
    int GetSpacing() const { return spacing; }
    void SetLayoutType(int value) { SetAndRelayout(layoutType, value); }
    int GetLayoutType() const { return layoutType; }

    void RemoveAllChildren() override;
    void Place(const Core::C2DPoint& position) override;
    void SetAutoUpdate(bool autoUpdate) override;
    void ComputeContentSize(bool updateChildren) override;
    ILayoutOptions* AddChild(ILayoutCell* child, const CLayoutOptions& options, bool owned) override;
    void RemoveChild(ILayoutCell* child, bool deleteIfOwned) override;
    void SetInsertAfter(ILayoutCell* child) override;
    ILayoutCell* GetInsertAfter() override;

protected:
    // Lets a child go without laying anything out (the group is being destroyed).
    void Unlink(ILayoutCell* child);

private:
    typedef CChildEntry CEntry;
    typedef std::list<CEntry*> CEntries;

    CEntries::iterator Find(ILayoutCell* child);
    // Whether the entry, made for the child, is still in the list (a child's placement may have
    // changed it). Neither is dereferenced: the entry may be gone.
    bool Holds(const ILayoutCell* child, const CEntry* entry) const;
    // The entries with their children, as they are now.
    std::vector<std::pair<CEntry*, ILayoutCell*>> Snapshot() const;
    // Files the entry (the list has it from then on) before the child's place.
    CEntries::iterator Insert(CEntries::iterator before, std::unique_ptr<CEntry>& entry);
    void Erase(CEntries::iterator it);
    void Measure(bool update, const CEntry& entry, int& w, int& h);
    void PlaceLine(bool horizontal);
    void PlaceStack();
    void Distribute(float flexSum);

    CEntries children;
    // Where each child sits in the list: a group may hold tens of thousands of children, and a
    // walk of the list for each of them would cost their square.
    std::unordered_map<const ILayoutCell*, CEntries::iterator> positions;
    CEntries::iterator insertCursor;
    int spacing;
    int layoutType;
};

}  // namespace Layout
}  // namespace Quarn
