#pragma once

#include <list>
#include <utility>
#include <vector>

#include "Quarn/Layout/BaseGroupLayoutCell.h"

namespace Quarn {
namespace Layout {

class ITableLayoutRow
{
public:
    // Asks the row's table to remove the row.
    virtual void Remove() = 0;
    virtual ~ITableLayoutRow() {}
};

// Cells in rows and aligned columns: a column is as wide as its widest cell, a row as high as
// its highest cell unless it has a fixed height or a share of the table's height. The generic
// child operations act on the current row.
class CTableLayoutCell : public CBaseGroupLayoutCell
{
public:
    CTableLayoutCell(int fixedWidth, int fixedHeight, int hMargin, int vMargin, int hSpacing, int vSpacing);
    ~CTableLayoutCell() override;

    // {height ratio (negative: none), fixed height (negative: none)}; the new row becomes the
    // current row.
    ITableLayoutRow* AddRow(const std::pair<float, int>& rowOptions);
    virtual void RemoveRow(ITableLayoutRow* row);
    virtual void SetRowInsertAfter(ITableLayoutRow* row);
    virtual ITableLayoutRow* GetRowInsertAfter();
    // Null without a current row.
    virtual ILayoutOptions* AddCell(ILayoutCell* child, const CLayoutOptions& options, bool owned);
    virtual void RemoveCell(ILayoutCell* child, bool deleteIfOwned);
    virtual void SetCellInsertAfter(ILayoutCell* child);
    virtual ILayoutCell* GetCellInsertAfter();

    ILayoutOptions* AddChild(ILayoutCell* child, const CLayoutOptions& options, bool owned) override
    {
        return AddCell(child, options, owned);
    }
    void RemoveChild(ILayoutCell* child, bool deleteIfOwned) override { RemoveCell(child, deleteIfOwned); }
    void SetInsertAfter(ILayoutCell* child) override { SetCellInsertAfter(child); }
    ILayoutCell* GetInsertAfter() override { return GetCellInsertAfter(); }
    void RemoveAllChildren() override;
    void Place(const Core::C2DPoint& position) override;
    void SetAutoUpdate(bool autoUpdate) override;
    void ComputeContentSize(bool updateChildren) override;

    int GetColumnCount() const { return columnCount; }
    int GetRowCount() const { return rowCount; }

private:
    typedef CChildEntry CEntry;
    typedef std::list<CEntry*> CEntries;

    class CRow : public ITableLayoutRow
    {
    public:
        CRow(CTableLayoutCell& table, float heightRatio, int fixedHeight)
            : heightRatio(heightRatio), fixedHeight(fixedHeight), cellCount(0), table(table)
        {}
        ~CRow() override;

        void Remove() override { table.RemoveRow(this); }

        CEntries entries;
        float heightRatio;
        int fixedHeight;
        int cellCount;
        CTableLayoutCell& table;
    };
    typedef std::list<CRow*> CRows;

    CRow* CurrentRow();
    void CursorToLastRowEnd();
    void UpdateColumnCount();
    std::vector<CEntry*> AllEntries() const;

    int hSpacing;
    int vSpacing;
    int columnCount;
    int rowCount;
    std::vector<int> columnWidths;
    std::vector<int> rowHeights;
    CRows rows;
    CEntries::iterator cellCursor;
    CRows::iterator rowCursor;
};

}  // namespace Layout
}  // namespace Quarn
