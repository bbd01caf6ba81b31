#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

#include "Quarn/Audio/DSP/AllocationCounter.h"
#include "Quarn/Layout/LayoutTestSupport.h"

namespace {

using namespace Quarn;
using namespace Quarn::Layout;
using Core::C2DPoint;
using Core::C2DSize;
using LayoutTest::CLeaf;
using LayoutTest::Options;

struct CCount : Core::ICommand
{
    void Execute() override { ++count; }
    int count = 0;
};

// A group whose leaves the test keeps pointers to; the group owns them.
struct CGroup
{
    CGroup(int hMargin, int vMargin, int spacing, int type) : cell(0, 0, hMargin, vMargin, spacing, type) {}
    CLeaf* Add(int w, int h, const CLayoutOptions& options = CLayoutOptions(), ILayoutOptions** copy = nullptr)
    {
        CLeaf* leaf = new CLeaf(w, h);
        ILayoutOptions* o = cell.AddChild(leaf, options, true);
        if (copy != nullptr)
            *copy = o;
        leaves.push_back(leaf);
        return leaf;
    }
    CGroupLayoutCell cell;
    std::vector<CLeaf*> leaves;
};

TEST(GroupLayoutCell, MeasuresRowsColumnsAndStacks)
{
    struct CCase
    {
        int type;
        std::vector<C2DSize> children;
        std::vector<bool> shown;
        C2DSize expected;
    };
    // Margins 5 (h) and 2 (v), spacing 3.
    const CCase cases[] = {
        {eLayoutRow, {{10, 4}, {20, 6}}, {true, true}, {5 + 10 + 3 + 20 + 5, 6 + 4}},
        {eLayoutRow, {}, {}, {10, 0}},
        {eLayoutRow, {{10, 4}, {20, 6}}, {false, true}, {5 + 20 + 5, 6 + 4}},
        {eLayoutRow, {{10, 4}}, {false}, {10, 0}},
        {eLayoutColumn, {{10, 4}, {20, 6}}, {true, true}, {20 + 10, 2 + 4 + 3 + 6 + 2}},
        {eLayoutColumn, {}, {}, {0, 4}},
        {eLayoutStack, {{10, 4}, {20, 3}}, {true, true}, {20 + 10, 4 + 4}},
        {eLayoutStack, {}, {}, {0, 0}},
        {eLayoutStack, {{10, 4}}, {false}, {0, 0}},
    };
    for (const CCase& c : cases)
    {
        CGroup g(5, 2, 3, c.type);
        for (size_t i = 0; i < c.children.size(); ++i)
            g.Add(c.children[i].width, c.children[i].height)->SetDisplay(c.shown[i]);
        g.cell.Layout(C2DPoint(0, 0));
        EXPECT_EQ(c.expected, g.cell.GetSize()) << "type " << c.type << " with " << c.children.size();
    }
}

TEST(GroupLayoutCell, FlexSharesCarryTheirRoundingAndAlwaysAddUp)
{
    // The worked cases: free space 9 and 10 over three equal shares.
    for (int content : {91, 90})
    {
        CGroup g(0, 0, 0, eLayoutRow);
        const int first = content - 60;
        g.Add(first, 5, Options(1));
        g.Add(30, 5, Options(1));
        g.Add(30, 5, Options(1));
        g.cell.SetAutoWidth(false);
        g.cell.SetFixedSize(C2DSize(100, 20));
        g.cell.Layout(C2DPoint(0, 0));
        std::vector<int> grown;
        for (size_t i = 0; i < 3; ++i)
            grown.push_back(g.leaves[i]->GetSize().width - (i == 0 ? first : 30));
        EXPECT_EQ(content == 91 ? (std::vector<int>{3, 3, 3}) : (std::vector<int>{3, 4, 3}), grown);
    }

    // Whatever the shares and the free space (also negative), the sizes fill the row exactly.
    const std::vector<std::vector<float>> flexes = {{1, 2, 3}, {0.5f, 0.25f, 0.25f}, {1, 0, 7}, {0.1f, 0.2f, 0.3f, 0.4f},
                                                    {3, 3, 3, 3, 3, 3, 3}};
    for (const std::vector<float>& f : flexes)
        for (int width : {0, 17, 100, 331, 1000})
        {
            CGroup g(4, 1, 2, eLayoutRow);
            for (size_t i = 0; i < f.size(); ++i)
                g.Add(10 + int(i) * 7, 5, Options(f[i]));
            g.cell.SetAutoWidth(false);
            g.cell.SetFixedSize(C2DSize(width, 20));
            g.cell.Layout(C2DPoint(0, 0));
            int total = 4 + 4 + 2 * int(f.size() - 1);
            for (CLeaf* leaf : g.leaves)
                total += leaf->GetSize().width;
            EXPECT_EQ(width, total) << f.size() << " shares in " << width;
            // Placed one after another without gaps or overlaps.
            EXPECT_EQ(width - 4, g.leaves.back()->GetPosition().x + g.leaves.back()->GetSize().width);
        }

    // A column shares the height the same way; a stack ignores flex.
    CGroup column(0, 0, 0, eLayoutColumn);
    column.Add(5, 10, Options(1));
    column.Add(5, 10, Options(2));
    column.cell.SetAutoHeight(false);
    column.cell.SetFixedSize(C2DSize(0, 50));
    column.cell.Layout(C2DPoint(0, 0));
    EXPECT_EQ(20, column.leaves[0]->GetSize().height);
    EXPECT_EQ(30, column.leaves[1]->GetSize().height);
    CGroup stack(0, 0, 0, eLayoutStack);
    stack.Add(5, 10, Options(1));
    stack.cell.SetAutoSize(false);
    stack.cell.SetFixedSize(C2DSize(50, 50));
    stack.cell.Layout(C2DPoint(0, 0));
    EXPECT_EQ(C2DSize(5, 10), stack.leaves[0]->GetSize());
}

TEST(GroupLayoutCell, RatiosAlignmentAndAbsolutePositions)
{
    CGroup g(5, 3, 2, eLayoutRow);
    CLayoutOptions half;
    half.SetWidthRatio(0.5f);
    CLeaf* ratio = g.Add(7, 10, half);
    CLayoutOptions center, bottom, odd, absolute;
    bottom.SetVAlign(2);
    odd.SetVAlign(7);
    absolute.SetHPosition(80);
    CLeaf* c = g.Add(10, 10, center);
    CLeaf* b = g.Add(10, 10, bottom);
    CLeaf* o = g.Add(10, 10, odd);
    CLeaf* a = g.Add(6, 10, absolute);
    CLeaf* after = g.Add(4, 4);
    g.cell.Layout(C2DPoint(0, 0));
    // The ratio child counts 0 in the measurement.
    EXPECT_EQ(80 + 6 + 2 + 4 + 5, g.cell.GetContentSize().width);

    g.cell.SetAutoSize(false);
    g.cell.SetFixedSize(C2DSize(110, 25));
    g.cell.Layout(C2DPoint(100, 200));
    EXPECT_EQ(C2DSize(50, 10), ratio->GetSize());
    EXPECT_EQ(C2DPoint(105, 200 + 7), ratio->GetPosition());        // centred across, margins ignored
    EXPECT_EQ(C2DPoint(157, 207), c->GetPosition());
    EXPECT_EQ(C2DPoint(169, 200 + 25 - 10 - 3), b->GetPosition());  // bottom, before the margin
    EXPECT_EQ(C2DPoint(181, 0), o->GetPosition());                  // unknown alignment: absolute 0
    EXPECT_EQ(C2DPoint(180, 207), a->GetPosition());                // absolute offset from the cell
    EXPECT_EQ(C2DPoint(188, 210), after->GetPosition());            // and the next one follows it

    // Hidden: at (0, 0) in a row, where it would be in a stack.
    after->SetDisplay(false);
    g.cell.Layout(C2DPoint(100, 200));
    EXPECT_EQ(C2DPoint(0, 0), after->GetPosition());
    CGroup stack(2, 2, 0, eLayoutStack);
    CLeaf* hidden = stack.Add(10, 10);
    hidden->SetSize(C2DSize(10, 10));  // hidden cells are not measured: they keep their size
    hidden->SetDisplay(false);
    stack.cell.SetAutoSize(false);
    stack.cell.SetFixedSize(C2DSize(30, 30));
    stack.cell.Layout(C2DPoint(1, 1));
    EXPECT_EQ(C2DPoint(11, 11), hidden->GetPosition());
}

TEST(GroupLayoutCell, InternalAlignmentMovesTheContentBlock)
{
    for (int align : {0, 1, 2})
    {
        CGroup g(2, 0, 0, eLayoutColumn);
        CLeaf* leaf = g.Add(10, 10);
        g.cell.SetAutoSize(false);
        g.cell.SetFixedSize(C2DSize(30, 44));
        g.cell.SetInternalAlign(std::make_pair(0, align));
        g.cell.Layout(C2DPoint(0, 0));
        EXPECT_EQ(align == 0 ? 0 : align == 1 ? 17 : 34, leaf->GetPosition().y);
    }
}

TEST(GroupLayoutCell, NothingMovesWhileAutomaticUpdatingIsOff)
{
    CGroup outer(0, 0, 0, eLayoutColumn);
    CGroupLayoutCell* inner = new CGroupLayoutCell(0, 0, 0, 0, 0, eLayoutRow);
    outer.cell.AddChild(inner, CLayoutOptions(), true);
    CLeaf* leaf = new CLeaf(10, 10);
    ILayoutOptions* options = inner->AddChild(leaf, CLayoutOptions(), true);
    CLeaf* below = outer.Add(10, 10);
    outer.cell.Layout(C2DPoint(0, 0));
    EXPECT_EQ(C2DPoint(0, 10), below->GetPosition());

    options->SetHPosition(5);
    inner->SetHMargin(3);
    leaf->SetDisplay(false);
    EXPECT_EQ(C2DPoint(0, 10), below->GetPosition());
    EXPECT_EQ(C2DPoint(0, 0), leaf->GetPosition());
    leaf->SetDisplay(true);

    // Switched on, the whole tree is laid out; from then on changes re-lay out what they touch.
    outer.cell.SetAutoUpdate(true);
    EXPECT_EQ(C2DPoint(5, 0), leaf->GetPosition());
    EXPECT_EQ(C2DSize(18, 10), inner->GetSize());
    leaf->natural = C2DSize(10, 30);
    leaf->Relayout();
    EXPECT_EQ(C2DPoint(4, 30), below->GetPosition());
    // A change that keeps the inner size re-places the inner group only.
    const int placed = below->placements;
    inner->SetInternalHAlign(1);
    EXPECT_EQ(placed, below->placements);

    // Switched off again, a deep change waits for an update of the root, which measures it.
    outer.cell.SetAutoUpdate(false);
    leaf->natural = C2DSize(10, 5);
    leaf->Relayout();
    EXPECT_EQ(C2DPoint(4, 30), below->GetPosition());
    outer.cell.Update();
    EXPECT_EQ(C2DPoint(4, 5), below->GetPosition());

    // A cell without parent is placed again where it was; hiding a grandparent hides the leaf.
    EXPECT_TRUE(leaf->IsDisplayed());
    outer.cell.SetDisplay(false);
    EXPECT_FALSE(leaf->IsDisplayed());
    EXPECT_TRUE(leaf->GetDisplay());
}

TEST(GroupLayoutCell, OptionsNotifyRealChangesOnly)
{
    CLayoutOptions o;
    CCount changes;
    o.GetChangedEvent().AddListener(changes);
    o.SetHPosition(0);  // a fresh offset is put in force even at 0
    o.SetHPosition(0);
    o.SetFlex(0.0f);
    o.SetFlex(NAN);
    o.SetWidthRatio(NAN);
    o.SetHAlign(1);
    o.SetVAlign(2);
    EXPECT_EQ(2, changes.count);
    EXPECT_TRUE(o.IsHPositionSet());
    EXPECT_FALSE(o.IsVPositionSet());
    CLayoutOptions copy(o);
    EXPECT_EQ(2, copy.GetVAlign());
    EXPECT_TRUE(copy.IsHPositionSet());
    o.GetChangedEvent().RemoveListener(&changes);
}

TEST(GroupLayoutCell, ChildrenComeAndGo)
{
    int deletions = 0;
    CGroupLayoutCell outer(0, 0, 0, 0, 0, eLayoutRow);
    CGroupLayoutCell* inner = new CGroupLayoutCell(0, 0, 0, 0, 0, eLayoutRow);
    outer.AddChild(inner, CLayoutOptions(), true);
    CLeaf kept(1, 1, &deletions);
    inner->AddChild(new CLeaf(1, 1, &deletions), CLayoutOptions(), true);
    inner->AddChild(&kept, CLayoutOptions(), false);
    EXPECT_EQ(nullptr, outer.AddChild(nullptr, CLayoutOptions(), true));

    // The insert position: after a given child, or first.
    CLeaf a(1, 1), b(2, 2), c(3, 3);
    CGroupLayoutCell list(0, 0, 0, 0, 0, eLayoutRow);
    list.AddChild(&a, CLayoutOptions(), false);
    list.AddChild(&c, CLayoutOptions(), false);
    list.SetInsertAfter(&a);
    EXPECT_EQ(&a, list.GetInsertAfter());
    list.AddChild(&b, CLayoutOptions(), false);
    EXPECT_EQ(&b, list.GetInsertAfter());
    list.SetInsertAfter(nullptr);
    EXPECT_EQ(nullptr, list.GetInsertAfter());
    list.Layout(C2DPoint(0, 0));
    EXPECT_EQ((std::vector<int>{0, 1, 3}), (std::vector<int>{a.GetPosition().x, b.GetPosition().x, c.GetPosition().x}));
    list.RemoveChild(&outer, true);  // not a child: nothing happens

    // A cell that goes while in a group leaves it; one added elsewhere moves.
    {
        CLeaf brief(4, 4);
        list.AddChild(&brief, CLayoutOptions(), false);
    }
    outer.AddChild(&c, CLayoutOptions(), false);
    EXPECT_TRUE(c.HasParent());
    list.Layout(C2DPoint(0, 0));
    EXPECT_EQ(3, list.GetSize().width);

    // Emptying the outer group empties the inner one too.
    outer.RemoveAllChildren();
    EXPECT_EQ(1, deletions);
    EXPECT_FALSE(kept.HasParent());
    EXPECT_FALSE(c.HasParent());
}

// Memory running out anywhere while an owned child is filed: the group is left as it was and the
// child deleted once, or the child is filed whole; the group then lays out and goes cleanly.
TEST(GroupLayoutCell, AChildFiledWhileMemoryRunsOutIsFiledWholeOrDeletedOnce)
{
    EXPECT_TRUE(Quarn::Testing::FailEachAllocationInTurn([&](size_t nth, auto failing) {
        int deletions = 0;
        CLeaf before(1, 1);
        CGroupLayoutCell group(0, 0, 0, 0, 0, eLayoutRow);
        group.AddChild(&before, CLayoutOptions(), false);
        CLeaf* child = new CLeaf(2, 2, &deletions);
        const Quarn::Testing::CFailedRun run = failing([&] { group.AddChild(child, CLayoutOptions(), true); });
        EXPECT_EQ(run.threw, run.reached) << nth;
        // Whole or not at all: a child the group lays out is alive, one it does not is gone.
        group.Layout(C2DPoint(0, 0));
        const bool held = group.GetSize().width == 3;
        EXPECT_TRUE(held || group.GetSize().width == 1) << nth;
        EXPECT_EQ(held ? 0 : 1, deletions) << nth;
        group.RemoveAllChildren();
        EXPECT_EQ(1, deletions) << nth;
    }));
}

TEST(GroupLayoutCell, ZeroNegativeAndHugeSizesStaySafe)
{
    struct CCase
    {
        int margin;
        int width;
        float flex;
        float ratio;
        int cellWidth;
    };
    const CCase cases[] = {
        {0, 0, 1, -1, 0},
        {-20, -5, 1, 0.5f, -100},
        {INT_MAX / 2, INT_MAX, 1, -1, INT_MAX},
        {INT_MIN / 2, INT_MIN, 1e-30f, 1e30f, INT_MIN},
        {3, INT_MAX - 1, 1e30f, 2, 1},
    };
    for (const CCase& c : cases)
        for (int type : {eLayoutRow, eLayoutColumn, eLayoutStack})
        {
            CGroup g(c.margin, c.margin, c.margin, type);
            CLayoutOptions o = Options(c.flex);
            o.SetWidthRatio(c.ratio);
            o.SetHPosition(c.width);
            g.Add(c.width, c.width, Options(c.flex));
            g.Add(c.width, c.width, o);
            g.Add(c.width, 0, Options(c.flex));
            g.cell.Layout(C2DPoint(c.width, c.width));
            g.cell.SetAutoSize(false);
            g.cell.SetFixedSize(C2DSize(c.cellWidth, c.cellWidth));
            g.cell.Layout(C2DPoint(c.margin, c.width));
            g.cell.SetAutoUpdate(true);
        }
}

}  // namespace
