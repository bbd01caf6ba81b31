/*
 * Lays out cells in rows and columns: each row holds entries pairing a child with its options and
 * owned flag, and a row cursor plus a cell cursor decide where AddRow and AddCell insert.
 * ComputeContentSize measures each column as its widest laid-out cell and each row by its cells,
 * fixed height or ratio, then adds spacing and margins. Place resolves height ratios and cell size
 * ratios from the table's current size, measures again without updating children, and puts each
 * cell inside its column-and-row box. Place walks copies of the rows and entries and rechecks
 * membership, because a child's placement may change the table.
 */
#include "Quarn/Layout/TableLayoutCell.h"

#include <algorithm>

#include "Quarn/Layout/LayoutArithmetic.h"

namespace Quarn {
namespace Layout {

using Private::ContentShift;
using Private::Diff;
using Private::IsLaidOut;
using Private::Saturate;
using Private::Half;
using Private::Sum;
using Private::Trunc;
using Private::Twice;

namespace {

// Inside its box a cell is aligned without margins.
int InBox(int align, int start, int box, int extent)
{
    // Example: align 1, start 10, box 50, extent 20 gives 10 + 15 = 25. Values other than 0, 1 and
    // 2 give absolute 0, not start.
    switch (align)
    {
    case 0:
        return start;
    case 1:
        return Sum(start, Half(Diff(box, extent)));
    case 2:
        return Diff(Sum(start, box), extent);
    default:
        return 0;
    }
}

}  // namespace

// Each entry is released with deletion on, so owned children are deleted and the others are only
// unparented.
CTableLayoutCell::CRow::~CRow()
{
    for (CEntry* entry : entries)
        table.ReleaseEntry(entry, true);
}

CTableLayoutCell::CTableLayoutCell(int fixedWidth, int fixedHeight, int hMargin, int vMargin, int hSpacing,
                                   int vSpacing)
    : CBaseGroupLayoutCell(hMargin, vMargin), hSpacing(hSpacing), vSpacing(vSpacing), columnCount(0), rowCount(0),
      rowCursor(rows.end())
{
    fixedSize = Core::C2DSize(fixedWidth, fixedHeight);
}

CTableLayoutCell::~CTableLayoutCell()
{
    // With automatic updating off, any Relayout reached during teardown only marks cells dirty.
    autoUpdate = false;
    for (CEntry* entry : AllEntries())
        entry->child->SetAutoUpdate(false);
    // The rows are moved out first, so code reached while they are deleted sees an empty table;
    // the cursor is reset because its old iterator now belongs to the moved-out list.
    CRows doomed;
    doomed.swap(rows);
    rowCursor = rows.end();
    for (CRow* row : doomed)
        delete row;
}

std::vector<CTableLayoutCell::CEntry*> CTableLayoutCell::AllEntries() const
{
    std::vector<CEntry*> all;
    for (CRow* row : rows)
        all.insert(all.end(), row->entries.begin(), row->entries.end());
    return all;
}

CTableLayoutCell::CRow* CTableLayoutCell::CurrentRow()
{
    // The current row is the one just before the insertion point; when the cursor is at the start,
    // including on an empty table, there is none.
    return rowCursor == rows.begin() ? nullptr : *std::prev(rowCursor);
}

void CTableLayoutCell::CursorToLastRowEnd()
{
    rowCursor = rows.end();
    // Without rows, the cell cursor is left as it is.
    if (CRow* row = CurrentRow())
        cellCursor = row->entries.end();
}

void CTableLayoutCell::UpdateColumnCount()
{
    columnCount = 0;
    for (CRow* row : rows)
        columnCount = std::max(columnCount, row->cellCount);
}

// Inserting before rowCursor leaves the cursor just past the new row, which thereby becomes the
// current row, with an empty cell cursor at its end.
ITableLayoutRow* CTableLayoutCell::AddRow(const std::pair<float, int>& rowOptions)
{
    CRow* row = new CRow(*this, rowOptions.first, rowOptions.second);
    rows.insert(rowCursor, row);
    cellCursor = row->entries.end();
    ++rowCount;
    Relayout();
    return row;
}

void CTableLayoutCell::RemoveRow(ITableLayoutRow* row)
{
    auto it = std::find_if(rows.begin(), rows.end(), [row](CRow* r) { return static_cast<ITableLayoutRow*>(r) == row; });
    if (row != nullptr && it != rows.end())
    {
        CRow* doomed = *it;
        rows.erase(it);
        --rowCount;
        // The column count is only rescanned when the removed row may have been the widest.
        if (doomed->cellCount >= columnCount)
            UpdateColumnCount();
        delete doomed;
        CursorToLastRowEnd();
        Relayout();
    }
    // Also reached for a null row or one from another table: the cursors then still move to the
    // end of the last row.
    CursorToLastRowEnd();
}

void CTableLayoutCell::SetRowInsertAfter(ITableLayoutRow* row)
{
    if (row == GetRowInsertAfter())
        return;
    auto it = std::find_if(rows.begin(), rows.end(), [row](CRow* r) { return static_cast<ITableLayoutRow*>(r) == row; });
    // A null or unknown row puts the cursor at the front: there is then no current row, AddCell
    // answers null, and the next AddRow goes first.
    rowCursor = row == nullptr || it == rows.end() ? rows.begin() : std::next(it);
    if (CRow* current = CurrentRow())
        cellCursor = current->entries.end();
}

ITableLayoutRow* CTableLayoutCell::GetRowInsertAfter()
{
    return CurrentRow();
}

ILayoutOptions* CTableLayoutCell::AddCell(ILayoutCell* child, const CLayoutOptions& options, bool owned)
{
    CRow* row = CurrentRow();
    // Cells are only counted, never checked for duplicates: a child already here is detached below
    // and re-added.
    if (child == nullptr || row == nullptr || child == static_cast<ILayoutCell*>(this))
        return nullptr;
    if (child->HasParent())
    {
        child->DetachFromParent();
        // Leaving may have changed this very table's rows.
        row = CurrentRow();
        if (row == nullptr)
            return nullptr;
    }
    CEntry* entry = new CEntry{child, options, owned};
    auto it = row->entries.insert(cellCursor, entry);
    child->SetParent(this);
    row->cellCount += 1;
    columnCount = std::max(columnCount, row->cellCount);
    // The cursor moves past the new cell, so repeated calls add cells in call order.
    cellCursor = std::next(it);
    Relayout();
    // Relayout may run child code that removes the row or the entry (freeing it); the listener is
    // only added once both are still present.
    if (std::find(rows.begin(), rows.end(), row) == rows.end())
        return nullptr;
    if (std::find(row->entries.begin(), row->entries.end(), entry) == row->entries.end())
        return nullptr;
    entry->options.GetChangedEvent().AddListener(relayoutCommand);
    return &entry->options;
}

void CTableLayoutCell::RemoveCell(ILayoutCell* child, bool deleteIfOwned)
{
    for (CRow* row : rows)
    {
        auto it = std::find_if(row->entries.begin(), row->entries.end(),
                               [child](const CEntry* e) { return e->child == child; });
        if (it == row->entries.end())
            continue;
        CEntry* entry = *it;
        // Worked out before the erase, since the erased iterator may be the cell cursor, which is
        // then moved to the row's end.
        const bool current = row == CurrentRow();
        row->entries.erase(it);
        ReleaseEntry(entry, deleteIfOwned);
        row->cellCount -= 1;
        UpdateColumnCount();
        if (current)
            cellCursor = row->entries.end();
        Relayout();
        return;
    }
}

void CTableLayoutCell::SetCellInsertAfter(ILayoutCell* child)
{
    if (GetCellInsertAfter() == child)
        return;
    // Null means insert at the front of the current row.
    if (child == nullptr)
    {
        if (CRow* row = CurrentRow())
            cellCursor = row->entries.begin();
        return;
    }
    for (auto r = rows.begin(); r != rows.end(); ++r)
    {
        CEntries& entries = (*r)->entries;
        auto it = std::find_if(entries.begin(), entries.end(), [child](const CEntry* e) { return e->child == child; });
        if (it != entries.end())
        {
            rowCursor = std::next(r);
            cellCursor = std::next(it);
            return;
        }
    }
    // An unknown child moves the cursors to the end of the last row.
    CursorToLastRowEnd();
}

ILayoutCell* CTableLayoutCell::GetCellInsertAfter()
{
    CRow* row = CurrentRow();
    if (row == nullptr || cellCursor == row->entries.begin())
        return nullptr;
    return (*std::prev(cellCursor))->child;
}

void CTableLayoutCell::RemoveAllChildren()
{
    CRows doomed;
    doomed.swap(rows);
    rowCursor = rows.end();
    for (CRow* row : doomed)
        delete row;
    columnCount = 0;
    rowCount = 0;
    columnWidths.clear();
    rowHeights.clear();
    Relayout();
}

void CTableLayoutCell::SetAutoUpdate(bool value)
{
    CLayoutCell::SetAutoUpdate(value);
    for (CEntry* entry : AllEntries())
        entry->child->SetAutoUpdate(value);
}

void CTableLayoutCell::ComputeContentSize(bool update)
{
    if (columnCount == 0)
        return;
    columnWidths.assign(columnCount, 0);
    // Resize keeps earlier values, so ratio rows keep the heights Place gave them during the
    // non-updating pass.
    rowHeights.resize(rowCount, 0);
    int j = 0;
    for (CRow* row : rows)
    {
        const bool fixed = row->fixedHeight >= 0;
        const bool ratio = row->heightRatio >= 0.0f;
        if (!fixed && !ratio)
            rowHeights[j] = 0;
        int k = 0;
        for (CEntry* entry : row->entries)
        {
            // Only laid-out cells take a column, so a hidden cell's later neighbours shift one
            // column left.
            if (!IsLaidOut(entry->child) || k >= columnCount)
                continue;
            if (update)
                entry->child->UpdateSize();
            const Core::C2DSize s = entry->child->GetSize();
            // While updating, ratio-sized cells count as 0, since their size follows from the
            // table's; in the pass from Place their assigned sizes count.
            const int w = update && entry->options.GetWidthRatio() >= 0.0f ? 0 : s.width;
            const int h = update && entry->options.GetHeightRatio() >= 0.0f ? 0 : s.height;
            columnWidths[k] = std::max(columnWidths[k], w);
            if (!fixed && !ratio)
                rowHeights[j] = std::max(rowHeights[j], h);
            ++k;
        }
        if (fixed)
            rowHeights[j] = row->fixedHeight;
        else if (ratio && update)
            rowHeights[j] = 0;
        ++j;
    }
    // Example: 3 columns, hSpacing 4, hMargin 5 give 2 × 4 + 10 = 18 before the column widths are
    // added.
    int width = Sum(Saturate(static_cast<long long>(columnCount - 1) * hSpacing), Twice(hMargin));
    for (int w : columnWidths)
        width = Sum(width, w);
    int height = Sum(Saturate(static_cast<long long>(rowCount - 1) * vSpacing), Twice(vMargin));
    j = 0;
    for (CRow* row : rows)
    {
        // Ratio rows only add their height in the non-updating pass, and only when the ratio is
        // not zero.
        if (row->fixedHeight >= 0)
            height = Sum(height, row->fixedHeight);
        else if (row->heightRatio < 0.0f)
            height = Sum(height, rowHeights[j]);
        else if (!update && row->heightRatio != 0.0f)
            height = Sum(height, rowHeights[j]);
        ++j;
    }
    contentSize = Core::C2DSize(width, height);
}

void CTableLayoutCell::Place(const Core::C2DPoint& at)
{
    position = at;
    // Nothing measured yet (or since the table changed its shape): nothing to place by.
    if (static_cast<int>(columnWidths.size()) != columnCount || static_cast<int>(rowHeights.size()) != rowCount)
        return;
    bool changed = false;
    const int innerWidth = Diff(size.width, Twice(hMargin));
    const int innerHeight = Diff(size.height, Twice(vMargin));
    int j = 0;
    for (CRow* row : rows)
    {
        if (row->heightRatio >= 0.0f && row->fixedHeight < 0)
        {
            // Example: inner height 200 and ratio 0.25 give a row height of 50.
            rowHeights[j] = Trunc(static_cast<float>(innerHeight) * row->heightRatio);
            changed = true;
        }
        for (CEntry* entry : row->entries)
        {
            if (!IsLaidOut(entry->child))
                continue;
            const Core::C2DSize old = entry->child->GetSize();
            Core::C2DSize now = old;
            // A width ratio is a share of the table's inner width, not of the column.
            if (entry->options.GetWidthRatio() >= 0.0f)
                now.width = Trunc(static_cast<float>(innerWidth) * entry->options.GetWidthRatio());
            if (entry->options.GetHeightRatio() >= 0.0f)
                now.height = Trunc(static_cast<float>(rowHeights[j]) * entry->options.GetHeightRatio());
            if (now != old)
            {
                entry->child->SetSize(now);
                changed = true;
            }
        }
        ++j;
    }
    if (changed)
        ComputeContentSize(false);
    // Setting child sizes may have run code that reshaped the table.
    if (static_cast<int>(columnWidths.size()) != columnCount || static_cast<int>(rowHeights.size()) != rowCount)
        return;
    // Example: height 300, content 200, centred (1) shifts the rows down by 50 after the margin.
    int y = Sum(Sum(at.y, vMargin), ContentShift(internalVAlign, size.height, contentSize.height));
    const int x0 = Sum(Sum(at.x, hMargin), ContentShift(internalHAlign, size.width, contentSize.width));
    j = 0;
    // Copies: a cell's placement may reach code that changes the table.
    const CRows allRows = rows;
    for (CRow* row : allRows)
    {
        // Stops at a row removed meanwhile or when the heights no longer cover it.
        if (std::find(rows.begin(), rows.end(), row) == rows.end() || j >= static_cast<int>(rowHeights.size()))
            break;
        int x = x0, k = 0;
        const CEntries entries = row->entries;
        for (CEntry* entry : entries)
        {
            if (std::find(row->entries.begin(), row->entries.end(), entry) == row->entries.end())
                continue;
            ILayoutCell* child = entry->child;
            if (!IsLaidOut(child))
            {
                // A hidden cell is placed at the origin and takes no column.
                child->Place(Core::C2DPoint(0, 0));
                continue;
            }
            if (k >= static_cast<int>(columnWidths.size()))
                break;
            const Core::C2DSize box(columnWidths[k], rowHeights[j]);
            const Core::C2DSize s = child->GetSize();
            child->Place(Core::C2DPoint(InBox(entry->options.GetHAlign(), x, box.width, s.width),
                                        InBox(entry->options.GetVAlign(), y, box.height, s.height)));
            // Each laid-out cell advances x by its full column width plus spacing, whatever its
            // own width.
            x = Sum(Sum(x, box.width), hSpacing);
            ++k;
        }
        y = Sum(Sum(y, rowHeights[j]), vSpacing);
        ++j;
    }
}

}  // namespace Layout
}  // namespace Quarn
