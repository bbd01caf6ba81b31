#pragma once

#include <list>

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
    void Measure(bool update, const CEntry& entry, int& w, int& h);
    void PlaceLine(bool horizontal);
    void PlaceStack();
    void Distribute(float flexSum);

    CEntries children;
    CEntries::iterator insertCursor;
    int spacing;
    int layoutType;
};

}  // namespace Layout
}  // namespace Quarn
