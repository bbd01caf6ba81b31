/*
 * Keeps a group's children in order and lays them out as a row, a column or a stack. Each child's
 * entry sits in the children list, and the positions map points from the child to its list slot;
 * insertCursor marks where AddChild puts the next child, and both structures change together
 * through Insert and Erase. ComputeContentSize measures the children, and Place then sizes ratio
 * children, spreads the free space over flex children in rows and columns, and positions everyone
 * through PlaceLine or PlaceStack. Changes to a child's options reach Relayout through
 * relayoutCommand, and placement walks snapshots that it rechecks with Holds, because laying out
 * may change the list.
 */
#include "Quarn/Layout/GroupLayoutCell.h"

#include <algorithm>
#include <vector>

#include "Quarn/Layout/LayoutArithmetic.h"

namespace Quarn {
namespace Layout {

using Private::ContentShift;
using Private::Diff;
using Private::IsLaidOut;
using Private::Half;
using Private::Sum;
using Private::Trunc;
using Private::Twice;

namespace {

// Where a child goes across: 0 at the start after the margin, 1 centred (margins ignored), 2 at
// the end before the margin; anything else at 0.
int Aligned(int align, int origin, int extent, int childExtent, int margin)
{
    // Example: origin 10, extent 100, child 40, margin 5 give 15 for align 0, 40 for align 1 and
    // 65 for align 2.
    switch (align)
    {
    case 0:
        return Sum(origin, margin);
    case 1:
        return Sum(origin, Half(Diff(extent, childExtent)));
    case 2:
        return Diff(Diff(Sum(origin, extent), childExtent), margin);
    default:
        return 0;
    }
}

}  // namespace

// The cursor starts at the end, so children added without SetInsertAfter are appended.
CGroupLayoutCell::CGroupLayoutCell(int fixedWidth, int fixedHeight, int hMargin, int vMargin, int spacing,
                                   int layoutType)
    : CBaseGroupLayoutCell(hMargin, vMargin), insertCursor(children.end()), spacing(spacing), layoutType(layoutType)
{
    fixedSize = Core::C2DSize(fixedWidth, fixedHeight);
}

CGroupLayoutCell::~CGroupLayoutCell()
{
    // Automatic updates are switched off, and the list, map and cursor are emptied before any
    // entry is released, so nothing reached during the releases finds the old entries.
    autoUpdate = false;
    CEntries doomed;
    doomed.swap(children);
    positions.clear();
    insertCursor = children.end();
    for (CEntry* entry : doomed)
        ReleaseEntry(entry, true);
}

CGroupLayoutCell::CEntries::iterator CGroupLayoutCell::Find(ILayoutCell* child)
{
    const auto found = positions.find(child);
    // An unknown child yields children.end(), which callers test for.
    return found != positions.end() ? found->second : children.end();
}

bool CGroupLayoutCell::Holds(const ILayoutCell* child, const CEntry* entry) const
{
    const auto found = positions.find(child);
    // True only while the child is still filed and its slot still holds this very entry, so a
    // child removed, or removed and added again with a new entry, fails the test.
    return found != positions.end() && *found->second == entry;
}

std::vector<std::pair<CGroupLayoutCell::CEntry*, ILayoutCell*>> CGroupLayoutCell::Snapshot() const
{
    // Each entry is paired with its child at snapshot time, so a later Holds can check that both
    // still match.
    std::vector<std::pair<CEntry*, ILayoutCell*>> entries;
    entries.reserve(children.size());
    for (CEntry* entry : children)
        entries.emplace_back(entry, entry->child);
    return entries;
}

CGroupLayoutCell::CEntries::iterator CGroupLayoutCell::Insert(CEntries::iterator before,
                                                              std::unique_ptr<CEntry>& entry)
{
    // Once both are filed, the list takes the entry from the caller's pointer; if filing in the
    // map throws, the list is undone and the caller still owns the entry.
    const auto it = children.insert(before, entry.get());
    // Filed in both or in neither: an entry listed without its position would outlive its child
    // when the caller, still owning it, lets it go.
    try
    {
        positions[entry->child] = it;
    }
    catch (...)
    {
        children.erase(it);
        throw;
    }
    entry.release();
    return it;
}

void CGroupLayoutCell::Erase(CEntries::iterator it)
{
    // The map is erased first, because its key is read through the list slot that goes next.
    positions.erase((*it)->child);
    children.erase(it);
}

ILayoutOptions* CGroupLayoutCell::AddChild(ILayoutCell* child, const CLayoutOptions& options, bool owned)
{
    // A null child and the group itself are refused with null.
    if (child == nullptr || child == static_cast<ILayoutCell*>(this))
        return nullptr;
    // A cell lives in one group at a time: one that moves leaves its old place first.
    if (child->HasParent())
        child->DetachFromParent();
    // An owned child is ours from here: deleted, with its entry, when filing it runs out of memory.
    std::unique_ptr<ILayoutCell> taken(owned ? child : nullptr);
    std::unique_ptr<CEntry> made(new CEntry{child, options, owned});
    CEntry* entry = made.get();
    insertCursor = Insert(insertCursor, made);
    // The child is now filed, so the entry's owned flag decides its deletion from here.
    taken.release();
    child->SetParent(this);
    // Relayout may run other code; the entry is then checked again and may be gone, giving null.
    Relayout();
    // The list may have changed while the tree was laid out: find the new entry again.
    if (!Holds(child, entry))
        return nullptr;
    const auto it = Find(child);
    // From here, any change to this child's options relays the group out.
    entry->options.GetChangedEvent().AddListener(relayoutCommand);
    // The cursor moves past the new child, so adding B and then C after A gives A B C.
    insertCursor = std::next(it);
    return &entry->options;
}

void CGroupLayoutCell::RemoveChild(ILayoutCell* child, bool deleteIfOwned)
{
    auto it = Find(child);
    // An unknown child changes nothing but the cursor, which is reset to the end as on every
    // removal.
    if (it == children.end())
    {
        insertCursor = children.end();
        return;
    }
    CEntry* entry = *it;
    Erase(it);
    insertCursor = children.end();
    ReleaseEntry(entry, deleteIfOwned);
    Relayout();
    // Reset again because the relayout may run code that moves the cursor.
    insertCursor = children.end();
}

void CGroupLayoutCell::Unlink(ILayoutCell* child)
{
    // Like RemoveChild, but the child is never deleted and no layout runs.
    auto it = Find(child);
    if (it == children.end())
        return;
    CEntry* entry = *it;
    Erase(it);
    insertCursor = children.end();
    ReleaseEntry(entry, false);
}

void CGroupLayoutCell::SetInsertAfter(ILayoutCell* child)
{
    if (GetInsertAfter() == child)
        return;
    // Null puts the next child first; a child not in the group sends the cursor to the end, so the
    // next child is appended.
    if (child == nullptr)
    {
        insertCursor = children.begin();
        return;
    }
    auto it = Find(child);
    insertCursor = it == children.end() ? it : std::next(it);
}

ILayoutCell* CGroupLayoutCell::GetInsertAfter()
{
    // Null when the cursor is at the front, including in an empty group.
    if (children.empty() || insertCursor == children.begin())
        return nullptr;
    return (*std::prev(insertCursor))->child;
}

void CGroupLayoutCell::RemoveAllChildren()
{
    CEntries doomed;
    doomed.swap(children);
    positions.clear();
    insertCursor = children.end();
    for (CEntry* entry : doomed)
    {
        // Each child empties its own children before its entry is released, deleting owned cells;
        // a single relayout follows at the end.
        entry->child->RemoveAllChildren();
        ReleaseEntry(entry, true);
    }
    Relayout();
}

void CGroupLayoutCell::SetAutoUpdate(bool value)
{
    // Switched off, nothing lays out: the children are walked as they are, which allocates
    // nothing, since a skin's teardown switches every cell off first.
    if (!value)
    {
        // Switching off walks the live list in place, while switching on (below) walks a copy.
        for (CEntry* entry : children)
            entry->child->SetAutoUpdate(false);
        CLayoutCell::SetAutoUpdate(false);
        return;
    }
    // A copy: an automatic layout may run while the children are switched on.
    std::vector<ILayoutCell*> cells;
    for (CEntry* entry : children)
        cells.push_back(entry->child);
    for (ILayoutCell* cell : cells)
        cell->SetAutoUpdate(value);
    CLayoutCell::SetAutoUpdate(value);
}

void CGroupLayoutCell::Measure(bool update, const CEntry& entry, int& w, int& h)
{
    if (update)
        entry.child->UpdateSize();
    const Core::C2DSize s = entry.child->GetSize();
    // A child sized by ratio counts as 0 when updating, because Place sets its size from the
    // group's, so it must not grow the content it is sized from.
    w = update && entry.options.GetWidthRatio() >= 0.0f ? 0 : s.width;
    h = update && entry.options.GetHeightRatio() >= 0.0f ? 0 : s.height;
}

void CGroupLayoutCell::ComputeContentSize(bool update)
{
    const int mh = hMargin, mv = vMargin;
    if (layoutType == eLayoutRow || layoutType == eLayoutColumn)
    {
        const bool row = layoutType == eLayoutRow;
        const int mainMargin = row ? mh : mv;
        const int crossMargin = row ? mv : mh;
        if (children.empty())
        {
            // An empty row or column is two margins long and 0 across; an empty stack below
            // measures 0 by 0.
            contentSize = row ? Core::C2DSize(Twice(mh), 0) : Core::C2DSize(0, Twice(mv));
            return;
        }
        // Example row with margin 5, spacing 2 and children 10 and 20 wide: along goes 5, 17, 39,
        // loses the last spacing to 37, and ends at 42 with the closing margin.
        int along = mainMargin, across = 0, n = 0;
        for (CEntry* entry : children)
        {
            if (!IsLaidOut(entry->child))
                continue;
            ++n;
            int w = 0, h = 0;
            Measure(update, *entry, w, h);
            const int mainExtent = row ? w : h;
            const int crossExtent = row ? h : w;
            const bool mainSet = row ? entry->options.IsHPositionSet() : entry->options.IsVPositionSet();
            const bool crossSet = row ? entry->options.IsVPositionSet() : entry->options.IsHPositionSet();
            const int mainPos = row ? entry->options.GetHPosition() : entry->options.GetVPosition();
            const int crossPos = row ? entry->options.GetVPosition() : entry->options.GetHPosition();
            // An absolute child restarts the running extent.
            along = mainSet ? Sum(mainPos, mainExtent) : Sum(along, mainExtent);
            along = Sum(along, spacing);
            // A child placed across at a set position reaches its position plus one margin plus
            // its extent; any other child needs its extent plus both margins.
            const int c = crossSet ? Sum(Sum(crossPos, crossMargin), crossExtent) : Sum(crossExtent, Twice(crossMargin));
            across = std::max(across, c);
        }
        // Only the spacing after the last laid-out child is removed; with none laid out, the
        // extent is just the two margins.
        if (n > 0)
            along = Diff(along, spacing);
        along = Sum(along, mainMargin);
        contentSize = row ? Core::C2DSize(along, across) : Core::C2DSize(across, along);
        return;
    }
    // A stack (or an unknown type, measured the same way).
    int width = 0, height = 0;
    bool any = false;
    for (CEntry* entry : children)
    {
        if (!IsLaidOut(entry->child))
            continue;
        int w = 0, h = 0;
        Measure(update, *entry, w, h);
        // A stack's content is the largest child extent on each axis, using the same margin rules
        // as the cross axis of a line.
        const int cw = entry->options.IsHPositionSet() ? Sum(Sum(entry->options.GetHPosition(), mh), w) : Sum(w, Twice(mh));
        const int ch = entry->options.IsVPositionSet() ? Sum(Sum(entry->options.GetVPosition(), mv), h) : Sum(h, Twice(mv));
        width = any ? std::max(width, cw) : cw;
        height = any ? std::max(height, ch) : ch;
        any = true;
    }
    contentSize = Core::C2DSize(width, height);
}

void CGroupLayoutCell::Distribute(float flexSum)
{
    const bool row = layoutType == eLayoutRow;
    const int extent = row ? size.width : size.height;
    const int content = row ? contentSize.width : contentSize.height;
    // Nothing to spread when the content already fills the extent.
    if (extent == content)
        return;
    // A negative difference shrinks the flex children. Example: extent 100, content 90 and three
    // flex-1 children give a unit of 3.33, and the shares round to 3, 4 and 3 through the carry,
    // adding up to exactly 10.
    const float unit = static_cast<float>(Diff(extent, content)) / flexSum;
    float carry = 0.0f;
    bool changed = false;
    for (CEntry* entry : children)
    {
        const float flex = entry->options.GetFlex();
        if (!IsLaidOut(entry->child) || flex == 0.0f)
            continue;
        // Each share is rounded half away from zero; what the rounding took or gave is carried
        // to the next child.
        const float d = unit * flex + carry;
        const int k = d >= 0.0f ? Trunc(static_cast<double>(d) + 0.5) : Trunc(static_cast<double>(d) - 0.5);
        carry = d - static_cast<float>(k);
        const Core::C2DSize old = entry->child->GetSize();
        const Core::C2DSize now = row ? Core::C2DSize(Sum(old.width, k), old.height) : Core::C2DSize(old.width, Sum(old.height, k));
        if (now != old)
        {
            entry->child->SetSize(now);
            changed = true;
        }
    }
    if (changed)
        ComputeContentSize(false);
}

void CGroupLayoutCell::Place(const Core::C2DPoint& at)
{
    position = at;
    if (!children.empty())
    {
        bool changed = false;
        float flexSum = 0.0f;
        // Ratios apply to the size inside both margins: width 100, margin 10 and ratio 0.5 give a
        // child 40 wide.
        const int innerWidth = Diff(size.width, Twice(hMargin));
        const int innerHeight = Diff(size.height, Twice(vMargin));
        for (CEntry* entry : children)
        {
            if (!IsLaidOut(entry->child))
                continue;
            const Core::C2DSize old = entry->child->GetSize();
            Core::C2DSize now = old;
            // The flex total covers only laid-out children, which are the same ones Distribute
            // walks.
            flexSum += entry->options.GetFlex();
            if (entry->options.GetWidthRatio() >= 0.0f)
                now.width = Trunc(static_cast<float>(innerWidth) * entry->options.GetWidthRatio());
            if (entry->options.GetHeightRatio() >= 0.0f)
                now.height = Trunc(static_cast<float>(innerHeight) * entry->options.GetHeightRatio());
            if (now != old)
            {
                entry->child->SetSize(now);
                changed = true;
            }
        }
        if (changed)
            ComputeContentSize(false);
        // Stacks ignore flex.
        if (flexSum != 0.0f && layoutType != eLayoutStack)
            Distribute(flexSum);
    }
    if (layoutType == eLayoutRow)
        PlaceLine(true);
    else if (layoutType == eLayoutColumn)
        PlaceLine(false);
    else
        PlaceStack();
}

void CGroupLayoutCell::PlaceLine(bool row)
{
    const int mainMargin = row ? hMargin : vMargin;
    const int crossMargin = row ? vMargin : hMargin;
    const int mainOrigin = row ? position.x : position.y;
    const int crossOrigin = row ? position.y : position.x;
    const int mainExtent = row ? size.width : size.height;
    const int crossExtent = row ? size.height : size.width;
    // The first child starts after the margin, shifted by the group's internal alignment of the
    // content within the extent.
    int along = Sum(Sum(mainOrigin, mainMargin),
                    ContentShift(row ? internalHAlign : internalVAlign, mainExtent, row ? contentSize.width : contentSize.height));
    // A copy: a child's placement may change the list (a widget's listener removing a cell).
    for (const auto& taken : Snapshot())
    {
        CEntry* entry = taken.first;
        // Entries removed or replaced during earlier placements are skipped.
        if (!Holds(taken.second, entry))
            continue;
        ILayoutCell* child = entry->child;
        if (!IsLaidOut(child))
        {
            // A child that is not laid out is still placed, at 0,0.
            child->Place(Core::C2DPoint(0, 0));
            continue;
        }
        const Core::C2DSize s = child->GetSize();
        const int childMain = row ? s.width : s.height;
        const int childCross = row ? s.height : s.width;
        const CLayoutOptions& o = entry->options;
        const bool mainSet = row ? o.IsHPositionSet() : o.IsVPositionSet();
        const bool crossSet = row ? o.IsVPositionSet() : o.IsHPositionSet();
        const int mainPos = row ? o.GetHPosition() : o.GetVPosition();
        const int crossPos = row ? o.GetVPosition() : o.GetHPosition();
        // A set position counts from the group's origin without the margin, and the children that
        // follow continue from that child's end.
        const int p = mainSet ? Sum(mainOrigin, mainPos) : along;
        const int q = crossSet ? Sum(crossOrigin, crossPos)
                               : Aligned(row ? o.GetVAlign() : o.GetHAlign(), crossOrigin, crossExtent, childCross, crossMargin);
        child->Place(row ? Core::C2DPoint(p, q) : Core::C2DPoint(q, p));
        along = Sum(Sum(p, childMain), spacing);
    }
}

void CGroupLayoutCell::PlaceStack()
{
    for (const auto& taken : Snapshot())
    {
        CEntry* entry = taken.first;
        if (!Holds(taken.second, entry))
            continue;
        ILayoutCell* child = entry->child;
        const Core::C2DSize s = child->GetSize();
        const CLayoutOptions& o = entry->options;
        // Unlike lines, a stack places every child by its own alignment or set position, whether
        // or not it is laid out.
        const int x = o.IsHPositionSet() ? Sum(position.x, o.GetHPosition())
                                         : Aligned(o.GetHAlign(), position.x, size.width, s.width, hMargin);
        const int y = o.IsVPositionSet() ? Sum(position.y, o.GetVPosition())
                                         : Aligned(o.GetVAlign(), position.y, size.height, s.height, vMargin);
        child->Place(Core::C2DPoint(x, y));
    }
}

}  // namespace Layout
}  // namespace Quarn
