/*
 * Tests a table cell that lays its cells out in rows, with each column as wide as its widest shown
 * cell. Each row is as tall as its cells unless it has a height ratio or a fixed height. Cells go
 * into the current row, and row and cell cursors choose where the next row or cell goes. Other
 * checks cover removal, owned cells being deleted with the table, and extreme values.
 */
#include <gtest/gtest.h>

#include <climits>
#include <utility>

#include "Quarn/Layout/LayoutTestSupport.h"
#include "Quarn/Layout/TableLayoutCell.h"

namespace {

using namespace Quarn;
using namespace Quarn::Layout;
using Core::C2DPoint;
using Core::C2DSize;
using LayoutTest::CLeaf;

// Neither a height ratio nor a fixed height, so the row is measured from its cells, unlike the
// (0.5, -1) and (-1, 7) rows below.
const std::pair<float, int> plainRow(-1.0f, -1);

TEST(TableLayoutCell, ColumnsAreAsWideAsTheirWidestCell)
{
    CTableLayoutCell table(0, 0, 2, 2, 4, 4);
    CLeaf a(10, 5), b(20, 5), c(30, 8);
    // With no row to put it in, the cell is refused and null comes back.
    EXPECT_EQ(nullptr, table.AddCell(&a, CLayoutOptions(), false));  // no row yet
    ITableLayoutRow* first = table.AddRow(plainRow);
    table.AddCell(&a, CLayoutOptions(), false);
    table.AddCell(&b, CLayoutOptions(), false);
    ITableLayoutRow* second = table.AddRow(plainRow);
    table.AddCell(&c, CLayoutOptions(), false);
    table.Layout(C2DPoint(0, 0));
    // Width 58 is 2 + 30 + 4 + 20 + 2, the two columns with 2 at each side and one gap of 4;
    // height 21 is 2 + 5 + 4 + 8 + 2.
    EXPECT_EQ(C2DSize(30 + 20 + 4 + 4, 5 + 8 + 4 + 4), table.GetSize());
    EXPECT_EQ(C2DPoint(2 + 10, 2), a.GetPosition());  // centred in its 30-wide column
    EXPECT_EQ(C2DPoint(2 + 30 + 4, 2), b.GetPosition());
    EXPECT_EQ(C2DPoint(2, 2 + 5 + 4), c.GetPosition());

    // Removing the widest row narrows the table and drops one spacing.
    second->Remove();
    table.Layout(C2DPoint(0, 0));
    // Only a's row is left: 2 + 10 + 4 + 20 + 2 across and 2 + 5 + 2 down.
    EXPECT_EQ(C2DSize(10 + 20 + 4 + 4, 5 + 4), table.GetSize());
    EXPECT_FALSE(c.HasParent());

    // A table whose rows hold no cells keeps its previous measure.
    table.RemoveRow(first);
    table.AddRow(plainRow);
    table.Layout(C2DPoint(0, 0));
    EXPECT_EQ(C2DSize(10 + 20 + 4 + 4, 5 + 4), table.GetSize());
    EXPECT_EQ(0, table.GetColumnCount());
}

TEST(TableLayoutCell, HiddenCellsGiveTheirColumnToTheNext)
{
    CTableLayoutCell table(0, 0, 0, 0, 1, 1);
    CLeaf hidden(50, 5), shown(10, 5), other(12, 5);
    table.AddRow(plainRow);
    table.AddCell(&hidden, CLayoutOptions(), false);
    table.AddCell(&shown, CLayoutOptions(), false);
    table.AddRow(plainRow);
    table.AddCell(&other, CLayoutOptions(), false);
    hidden.SetDisplay(false);
    table.Layout(C2DPoint(0, 0));
    // The hidden cell is not placed and stays at the origin. Shown takes the first column, which
    // other makes 12 wide, so it is centred at (12 - 10) / 2 = 1.
    EXPECT_EQ(C2DPoint(0, 0), hidden.GetPosition());
    EXPECT_EQ(C2DPoint(1, 0), shown.GetPosition());  // first column, 12 wide
    EXPECT_EQ(12 + 1, table.GetSize().width);  // two columns counted, the second empty
}

TEST(TableLayoutCell, RowHeightRatiosAndCellAlignment)
{
    CTableLayoutCell table(0, 0, 0, 5, 0, 0);
    CLeaf tall(10, 30), right(10, 10), filler(30, 10);
    table.AddRow(std::make_pair(0.5f, -1));
    CLayoutOptions alignRight;
    alignRight.SetHAlign(2);
    alignRight.SetVAlign(0);
    table.AddCell(&tall, CLayoutOptions(), false);
    table.Layout(C2DPoint(0, 0));
    EXPECT_EQ(10, table.GetSize().height);  // the ratio row counts 0 when measured
    table.AddRow(plainRow);
    table.AddCell(&right, alignRight, false);
    // A fixed height of 7 below the filler's 10 centres it at (7 - 10) / 2, which rounds to -1, so
    // it overhangs its row.
    table.AddRow(std::make_pair(-1.0f, 7));
    table.AddCell(&filler, CLayoutOptions(), false);
    table.SetAutoHeight(false);
    table.SetFixedSize(C2DSize(0, 110));
    table.Layout(C2DPoint(-23, 0));
    // 50 per cent of 110 - 2 x 5; the 10-wide cell at the right of the 30-wide column.
    EXPECT_EQ(C2DPoint(-23 + 10, 5 + 10), tall.GetPosition());
    // Right-aligned in the 30-wide column and top-aligned in its row, which starts after the 5
    // margin and the 50 of the ratio row.
    EXPECT_EQ(C2DPoint(-23 + 30 - 10, 5 + 50), right.GetPosition());
    EXPECT_EQ(C2DPoint(-23, 5 + 50 + 10 + (7 - 10) / 2), filler.GetPosition());
}

TEST(TableLayoutCell, CursorsDecideWhereRowsAndCellsGo)
{
    CTableLayoutCell table(0, 0, 0, 0, 0, 0);
    CLeaf a(1, 1), b(2, 1), c(4, 1);
    ITableLayoutRow* second = table.AddRow(plainRow);
    table.AddCell(&b, CLayoutOptions(), false);
    table.SetRowInsertAfter(nullptr);
    ITableLayoutRow* first = table.AddRow(plainRow);
    // With the row cursor cleared, the new row goes first and becomes the cursor.
    EXPECT_EQ(first, table.GetRowInsertAfter());
    table.AddCell(&a, CLayoutOptions(), false);
    table.SetCellInsertAfter(&b);
    // Putting the cell cursor on b also moves the row cursor to b's row.
    EXPECT_EQ(second, table.GetRowInsertAfter());
    table.SetCellInsertAfter(nullptr);
    table.AddCell(&c, CLayoutOptions(), false);
    EXPECT_EQ(&c, table.GetCellInsertAfter());
    table.Layout(C2DPoint(0, 0));
    // Rows are now (a) and (c, b): column 0 is 4 wide from c, column 1 is 2 wide from b.
    EXPECT_EQ(C2DPoint(1, 0), a.GetPosition());  // centred in the 4-wide first column
    EXPECT_EQ(C2DPoint(0, 1), c.GetPosition());
    EXPECT_EQ(C2DPoint(4, 1), b.GetPosition());
    table.RemoveCell(&c, true);
    table.RemoveCell(&c, true);
    EXPECT_EQ(1, table.GetColumnCount());
    table.RemoveRow(nullptr);

    // Owned cells go with their rows and with the table.
    int deletions = 0;
    table.AddCell(new CLeaf(1, 1, &deletions), CLayoutOptions(), true);
    {
        CTableLayoutCell doomed(0, 0, 0, 0, 0, 0);
        doomed.AddRow(plainRow);
        doomed.AddCell(new CLeaf(1, 1, &deletions), CLayoutOptions(), true);
        doomed.AddCell(&a, CLayoutOptions(), false);
        // Destroying this table deletes its owned leaf and detaches a, which it only borrowed.
        doomed.SetAutoUpdate(true);
    }
    EXPECT_EQ(1, deletions);
    EXPECT_FALSE(a.HasParent());
    table.RemoveAllChildren();
    // Emptying the table deletes the owned leaf added earlier, detaches b and drops every row.
    EXPECT_EQ(2, deletions);
    EXPECT_FALSE(b.HasParent());
    EXPECT_EQ(0, table.GetRowCount());
}

TEST(TableLayoutCell, ZeroNegativeAndHugeSizesStaySafe)
{
    // No result is checked: each value goes into every table argument, a cell size and a fixed row
    // height, and layout must only complete.
    for (int v : {0, -40, INT_MAX, INT_MIN})
    {
        CTableLayoutCell table(v, v, v, v, v, v);
        CLeaf a(v, v), b(v, 3);
        CLayoutOptions ratio;
        ratio.SetWidthRatio(3e9f);
        ratio.SetHeightRatio(0.5f);
        table.AddRow(std::make_pair(1e20f, -1));
        table.AddCell(&a, ratio, false);
        table.AddRow(std::make_pair(-1.0f, v));
        table.AddCell(&b, CLayoutOptions(), false);
        table.SetAutoUpdate(true);
        table.SetAutoSize(false);
        table.SetFixedSize(C2DSize(v, v));
        table.Layout(C2DPoint(v, v));
    }
}

}  // namespace
