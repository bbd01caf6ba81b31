/*
 * Checks layout cells that drive widgets: CWidgetLayoutCell places, sizes and shows a native
 * CTestWidget, and CLightWidgetLayoutCell does the same for a tree of light widgets under the
 * fixture's root. Cells are joined with AddChild, which takes CLayoutOptions for alignment, flex,
 * width ratio or absolute position. Layout, Update or auto-update then write the results back to
 * the widgets. The light-widget tests also compare window snapshots with stored images, so a
 * change in geometry or drawing shows there as well as in the checked rectangles.
 */
#include <gtest/gtest.h>

#include <memory>

#include "Quarn/Graphics/ColorDrawer.h"
#include "Quarn/Graphics/GraphicsTestUtilities.h"
#include "Quarn/GUI/GraphicsLightWidget.h"
#include "Quarn/GUI/LightWidgetLayoutCell.h"
#include "Quarn/GUI/LightWidgetTestSupport.h"
#include "Quarn/GUI/TextLightWidget.h"
#include "Quarn/GUI/WidgetLayoutCell.h"

namespace {

using namespace Quarn;
using namespace Quarn::GUI;
using Core::C2DPoint;
using Core::C2DRectangle;
using Core::C2DSize;
using Layout::CLayoutOptions;
using LightWidgets::CGraphicsLightWidget;
using WidgetTest::CTestWidget;

// Uses the content view, light root and window that CHostFixture provides.
class WidgetLayoutCell : public LightWidgetTest::CHostFixture
{
protected:
    // A light widget filled with a colour, as a child of parent, with its cell in parentCell.
    CGraphicsLightWidget* Box(ILightWidget* parent, Layout::IGroupLayoutCell& parentCell, const Graphics::CColor& color,
                              const C2DSize& size, const CLayoutOptions& options,
                              Layout::ILayoutOptions** copy = nullptr, CLightWidgetLayoutCell** made = nullptr)
    {
        // The colour drawer is given to the widget, the widget to parent, and a cell with zero
        // margins and spacing in stack layout to parentCell. The options object AddChild returns
        // and the new cell are passed out only when copy or made is non-null.
        auto* w = new CGraphicsLightWidget(new Graphics::CColorDrawer(color, true), true);
        w->SetSize(size);
        parent->AddChild(w, true);
        auto* cell = new CLightWidgetLayoutCell(w, 0, 0, 0, Layout::eLayoutStack);
        Layout::ILayoutOptions* o = parentCell.AddChild(cell, options, true);
        if (copy != nullptr)
            *copy = o;
        if (made != nullptr)
            *made = cell;
        return w;
    }
};

TEST_F(WidgetLayoutCell, NativeWidgetKeepsItsFirstSizeAndFollowsItsCell)
{
    CTestWidget origin(false);
    origin.SetPosition(C2DPoint(30, 20));
    origin.SetSize(C2DSize(10, 10));
    ASSERT_TRUE(origin.CreateIn(content));
    CTestWidget widget(false);
    widget.SetSize(C2DSize(120, 40));
    ASSERT_TRUE(widget.CreateIn(content));

    // The outer cell adds 5 pixels on every side of the 120 by 40 widget: 130 by 50.
    Layout::CGroupLayoutCell outer(0, 0, 5, 5, 0, Layout::eLayoutColumn);
    auto* cell = new CWidgetLayoutCell(&widget, 0, 0, 0, Layout::eLayoutRow);
    // Positions are set relative to the origin widget, so the widget's cell at 5, 5 inside outer
    // lands at 30 + 5, 20 + 5.
    cell->SetOriginWidget(&origin);
    CLayoutOptions left;
    left.SetHAlign(0);
    outer.AddChild(cell, left, true);
    outer.Layout(C2DPoint(0, 0));
    EXPECT_EQ(C2DSize(130, 50), outer.GetSize());
    EXPECT_EQ(C2DPoint(35, 25), widget.GetPosition());

    // Resized by itself, the widget is given its first size back at the next layout.
    widget.SetSize(C2DSize(50, 50));
    outer.Layout(C2DPoint(0, 0));
    EXPECT_EQ(C2DSize(120, 40), widget.GetSize());

    // Shown only when the cell is displayed and the widget wants to be.
    outer.SetDisplay(false);
    // SetWidgetVisible only records the wish; while the cell is not displayed the widget stays
    // hidden.
    cell->SetWidgetVisible(true);
    EXPECT_FALSE(widget.IsVisible());
    outer.SetDisplay(true);
    // The display change takes effect on the widget only through this layout.
    outer.Layout(C2DPoint(0, 0));
    EXPECT_TRUE(widget.IsVisible());
    cell->SetWidgetVisible(false);
    outer.Layout(C2DPoint(0, 0));
    EXPECT_FALSE(widget.IsVisible());

    // A negative size reaches no view.
    cell->SetFixedSize(C2DSize(-30, 7));
    // The width -30 is clamped to 0, while the height 7 passes through unchanged.
    outer.Layout(C2DPoint(0, 0));
    EXPECT_EQ(C2DSize(0, 7), widget.GetSize());
}

TEST_F(WidgetLayoutCell, ChildCellsOfANativeWidgetAreLaidOutInsideIt)
{
    CTestWidget widget(false);
    widget.SetSize(C2DSize(100, 60));
    ASSERT_TRUE(widget.CreateIn(content));
    CWidgetLayoutCell cell(&widget, 4, 2, 0, Layout::eLayoutRow);
    CTestWidget child(false);
    child.SetSize(C2DSize(30, 20));
    ASSERT_TRUE(child.Create(&widget));
    CLayoutOptions flex;
    flex.SetFlex(1.0f);
    cell.AddChild(new CWidgetLayoutCell(&child, 0, 0, 0, Layout::eLayoutRow), flex, true);
    // With margins 4 and 2, the child is 100 - 2 * 4 = 92 wide at x 4 and sits (60 - 20) / 2 = 20
    // down.
    cell.Layout(C2DPoint(0, 0));
    // The child fills the widget's width between the margins, centred in its height.
    EXPECT_EQ(C2DRectangle(4, 20, 92, 20), C2DRectangle(child.GetPosition(), child.GetSize()));
    // The cell keeps the native widget's own 100 by 60 size and does not grow from its children.
    EXPECT_EQ(C2DSize(100, 60), cell.GetSize());
}

TEST_F(WidgetLayoutCell, LaysOutATreeOfLightWidgets)
{
    // Margins of 6 pixels, as the panel at 6, 6 and the bar's x show.
    CLightWidgetLayoutCell rootCell(root, 6, 6, 4, Layout::eLayoutColumn);
    CLayoutOptions left;
    left.SetHAlign(0);

    // A panel with three boxes sharing its width 1 : 2 : 1.
    CLightWidgetLayoutCell* panelCell = nullptr;
    CGraphicsLightWidget* panel =
        Box(root, rootCell, Graphics::CColor(90, 90, 110), C2DSize(188, 40), left, nullptr, &panelCell);
    // The panel's inside is 188 - 2 * 4 = 180 wide. Less two spacings of 3 this leaves 174, which
    // becomes 30 for the three 10-pixel boxes plus 144 to share out.
    panelCell->SetHMargin(4);
    panelCell->SetVMargin(4);
    panelCell->SetLayoutType(Layout::eLayoutRow);
    panelCell->SetSpacing(3);
    CGraphicsLightWidget* boxes[3];
    CLightWidgetLayoutCell* boxCells[3];
    const Graphics::CColor colors[3] = {{220, 60, 60}, {60, 200, 90}, {70, 90, 230}};
    for (int i = 0; i < 3; ++i)
    {
        CLayoutOptions o;
        // Flex shares the spare width on top of each box's own 10: 144 splits 36 : 72 : 36, giving
        // widths 46, 82 and 46 at x 4, 4 + 46 + 3 = 53 and 53 + 82 + 3 = 138.
        o.SetFlex(i == 1 ? 2.0f : 1.0f);
        o.SetVAlign(0);
        boxes[i] = Box(panel, *panelCell, colors[i], C2DSize(10, 32), o, nullptr, &boxCells[i]);
    }

    // A text, and a bar half as wide as the root's inside.
    auto* text = new LightWidgets::CTextLightWidget(false);
    text->GetText().SetValue("Trilune");
    root->AddChild(text, true);
    rootCell.AddChild(new CLightWidgetLayoutCell(text, 0, 0, 0, Layout::eLayoutStack), left, true);
    CLayoutOptions half;
    // Half of the root's 200 - 2 * 6 = 188 inside gives 94, and HAlign 2 pushes it to the right
    // margin.
    half.SetWidthRatio(0.5f);
    half.SetHAlign(2);
    CGraphicsLightWidget* bar = Box(root, rootCell, Graphics::CColor(230, 200, 40), C2DSize(10, 12), half);

    rootCell.SetAutoUpdate(true);
    EXPECT_EQ(C2DSize(200, 150), root->GetSize());
    EXPECT_EQ(C2DRectangle(6, 6, 188, 40), C2DRectangle(panel->GetPosition(), panel->GetSize()));
    EXPECT_EQ(C2DRectangle(4, 4, 46, 32), C2DRectangle(boxes[0]->GetPosition(), boxes[0]->GetSize()));
    EXPECT_EQ(C2DRectangle(53, 4, 82, 32), C2DRectangle(boxes[1]->GetPosition(), boxes[1]->GetSize()));
    EXPECT_EQ(C2DRectangle(138, 4, 46, 32), C2DRectangle(boxes[2]->GetPosition(), boxes[2]->GetSize()));
    EXPECT_EQ(C2DSize(94, 12), bar->GetSize());
    EXPECT_EQ(200 - 6 - 94, bar->GetPosition().x);
    // The absolute position adds the panel's 6, 6 to the box's 53, 4 inside it.
    EXPECT_EQ(C2DPoint(6 + 53, 6 + 4), boxes[1]->GetAbsolutePosition());
    auto pixels = WidgetTest::Snapshot(window);
    ASSERT_NE(nullptr, pixels);
    EXPECT_TRUE(GraphicsTest::MatchesSnapshot(*pixels, "light-widgets-laid-out"));

    // Hiding the middle box hands its share to the others at once and hides the widget.
    boxCells[1]->SetDisplay(false);
    EXPECT_FALSE(boxes[1]->IsVisible());
    // Without the middle box: 180 - 3 = 177, less 20, leaves 157 to split 1 : 1. That gives widths
    // 89 and 88, the second box at 4 + 89 + 3 = 96.
    EXPECT_EQ(C2DRectangle(4, 4, 89, 32), C2DRectangle(boxes[0]->GetPosition(), boxes[0]->GetSize()));
    EXPECT_EQ(C2DRectangle(96, 4, 88, 32), C2DRectangle(boxes[2]->GetPosition(), boxes[2]->GetSize()));
    pixels = WidgetTest::Snapshot(window);
    ASSERT_NE(nullptr, pixels);
    EXPECT_TRUE(GraphicsTest::MatchesSnapshot(*pixels, "light-widgets-one-hidden"));

    // With automatic updating off, nothing moves until the tree is updated.
    rootCell.SetAutoUpdate(false);
    boxCells[1]->SetDisplay(true);
    // With auto-update off, SetDisplay only marks the cell: the box stays hidden and box 0 keeps
    // 89 until Update lays the tree out again.
    EXPECT_FALSE(boxes[1]->IsVisible());
    EXPECT_EQ(89, boxes[0]->GetSize().width);
    rootCell.Update();
    EXPECT_TRUE(boxes[1]->IsVisible());
    EXPECT_EQ(46, boxes[0]->GetSize().width);
    rootCell.RemoveAllChildren();
}

TEST_F(WidgetLayoutCell, TranslucentLayersDrawOverCachedOnes)
{
    // Stack layout with 10-pixel margins: every child is placed on its own, and children can
    // overlap.
    CLightWidgetLayoutCell rootCell(root, 10, 10, 0, Layout::eLayoutStack);
    CLayoutOptions topLeft, centred, absolute;
    topLeft.SetHAlign(0);
    topLeft.SetVAlign(0);
    // Absolute positions put corner at 100, 60 whatever the margins and alignment.
    absolute.SetHPosition(100);
    absolute.SetVPosition(60);
    CGraphicsLightWidget* back = Box(root, rootCell, Graphics::CColor(60, 200, 90), C2DSize(120, 80), topLeft);
    // Default options centre front: 50, 45 are (200 - 100) / 2 and (150 - 60) / 2 in the 200 by
    // 150 root.
    CGraphicsLightWidget* front = Box(root, rootCell, Graphics::CColor(220, 60, 60), C2DSize(100, 60), centred);
    CGraphicsLightWidget* corner = Box(root, rootCell, Graphics::CColor(70, 90, 230), C2DSize(40, 40), absolute);
    // back is cached and opaque, front is translucent and uncached, and corner is both cached and
    // translucent; the snapshot checks how they blend in that order.
    back->SetCacheDrawing(true);
    front->SetOpacity(0.5f);
    corner->SetCacheDrawing(true);
    corner->SetOpacity(0.75f);
    rootCell.SetAutoUpdate(true);
    EXPECT_EQ(C2DPoint(10, 10), back->GetPosition());
    EXPECT_EQ(C2DPoint(50, 45), front->GetPosition());
    EXPECT_EQ(C2DPoint(100, 60), corner->GetPosition());
    auto pixels = WidgetTest::Snapshot(window);
    ASSERT_NE(nullptr, pixels);
    EXPECT_TRUE(GraphicsTest::MatchesSnapshot(*pixels, "light-widgets-translucent-layers"));
    rootCell.RemoveAllChildren();
}

}  // namespace
