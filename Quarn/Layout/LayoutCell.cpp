#include "Quarn/Layout/LayoutCell.h"

#include "Quarn/Layout/BaseGroupLayoutCell.h"

namespace Quarn {
namespace Layout {

CLayoutCell::CLayoutCell() : parent(nullptr), autoUpdate(false), display(true), displayChanged(false)
{
    SetDirty();
}

CLayoutCell::~CLayoutCell()
{
    if (parent != nullptr)
        DetachFromParent();
}

void CLayoutCell::SetSize(const Core::C2DSize& value)
{
    if (value == size)
        return;
    size = value;
    SetDirty();
    sizeChanged.Notify();
}

void CLayoutCell::Layout(const Core::C2DPoint& at)
{
    UpdateSize();
    Place(at);
}

void CLayoutCell::DetachFromParent()
{
    if (parent == nullptr)
        return;
    IGroupLayoutCell* group = parent;
    group->RemoveChild(this, false);
    parent = nullptr;
}

void CLayoutCell::SetDisplay(bool value)
{
    if (value == display)
        return;
    display = value;
    displayChanged = true;
    Relayout();
}

bool CLayoutCell::IsDisplayed()
{
    return display && (parent == nullptr || parent->IsDisplayed());
}

void CLayoutCell::SetAutoUpdate(bool value)
{
    autoUpdate = value;
    if (value && IsDirty())
        Relayout();
}

void CLayoutCell::Relayout()
{
    SetDirty();
    if (!autoUpdate)
    {
        // A later Update or Layout of any ancestor must measure this cell again: ancestors that
        // are not dirty would not look at their children.
        for (IGroupLayoutCell* p = parent; p != nullptr;)
        {
            CLayoutCell* cell = dynamic_cast<CLayoutCell*>(p);
            if (cell == nullptr)
                break;
            cell->SetDirty();
            p = cell->parent;
        }
        return;
    }
    const Core::C2DSize old = GetSize();
    UpdateSize();
    // Only when the cell's size changed (or it appeared or vanished) does its parent have to
    // move things around; otherwise the cell re-places its own content where it is.
    if (parent != nullptr && (displayChanged || GetSize() != old))
        parent->Relayout();
    else
        Place(position);
    displayChanged = false;
}

// Options.

CLayoutOptions::CLayoutOptions()
    : hAlign(1), vAlign(1), hPosition(0), vPosition(0), hPositionSet(false), vPositionSet(false), widthRatio(-1.0f),
      heightRatio(-1.0f), flex(0.0f)
{}

CLayoutOptions::CLayoutOptions(const CLayoutOptions& other)
    : ILayoutOptions(), hAlign(other.hAlign), vAlign(other.vAlign), hPosition(other.hPosition),
      vPosition(other.vPosition), hPositionSet(other.hPositionSet), vPositionSet(other.vPositionSet),
      widthRatio(other.widthRatio), heightRatio(other.heightRatio), flex(other.flex)
{}

void CLayoutOptions::SetInt(int& field, int value)
{
    if (field == value)
        return;
    field = value;
    changed.Notify();
}

void CLayoutOptions::SetFloat(float& field, float value)
{
    // A NaN on either side is never a change.
    if (!(value < field || value > field))
        return;
    field = value;
    changed.Notify();
}

void CLayoutOptions::SetOffset(int& field, bool& set, int value)
{
    if (value == field && set)
        return;
    field = value;
    set = true;
    changed.Notify();
}

// Groups.

CBaseGroupLayoutCell::CBaseGroupLayoutCell(int hMargin, int vMargin)
    : relayoutCommand(this, &CBaseGroupLayoutCell::OnOptionsChanged), hMargin(hMargin), vMargin(vMargin),
      internalHAlign(0), internalVAlign(0), autoWidth(true), autoHeight(true)
{}

void CBaseGroupLayoutCell::UpdateSize()
{
    if (!IsDirty())
        return;
    ComputeContentSize(true);
    Core::C2DSize s = contentSize;
    if (!autoWidth)
        s.width = fixedSize.width;
    if (!autoHeight)
        s.height = fixedSize.height;
    SetSize(s);
    ResetDirty();
}

void CBaseGroupLayoutCell::ReleaseEntry(CChildEntry* entry, bool deleteOwned)
{
    entry->options.GetChangedEvent().RemoveListener(&relayoutCommand);
    // Unparented first: a deleted child must not try to leave the group itself.
    entry->child->SetParent(nullptr);
    if (entry->owned && deleteOwned)
        delete entry->child;
    delete entry;
}

void CBaseGroupLayoutCell::SetInternalAlign(const std::pair<int, int>& align)
{
    if (align.first == internalHAlign && align.second == internalVAlign)
        return;
    internalHAlign = align.first;
    internalVAlign = align.second;
    Relayout();
}

void CBaseGroupLayoutCell::SetAutoSize(bool value)
{
    if (value == autoWidth && value == autoHeight)
        return;
    autoWidth = value;
    autoHeight = value;
    Relayout();
}

}  // namespace Layout
}  // namespace Quarn
