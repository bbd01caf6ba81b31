#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <vector>

#include "Quarn/Audio/DSP/AllocationCounter.h"
#include "Quarn/Core/LoadAccount.h"
#include "Quarn/Graphics/Bitmap.h"
#include "Quarn/Graphics/DrawFrame.h"
#include "Quarn/Graphics/GraphicsTestUtilities.h"
#include "Quarn/GUI/LightWidgetTestSupport.h"
#include "Quarn/GUI/OSX/OSXGUIUtils.h"
#include "Quarn/GUI/OSX/Tooltip.h"

namespace {

using namespace Quarn;
using namespace Quarn::GUI;
using Core::C2DPoint;
using Core::C2DRectangle;
using Core::C2DSize;
using LightWidgetTest::CTestLightWidget;

struct CRectangles : Core::TIArgCommand<const C2DRectangle&>
{
    explicit CRectangles(CLightWidget& widget) : event(widget.GetInvalidatedRectangleEvent())
    {
        event.AddListener(this);
    }
    ~CRectangles() override { event.RemoveListener(this); }
    void Execute(const C2DRectangle& r) override { rectangles.push_back(r); }
    std::vector<C2DRectangle> Take()
    {
        std::vector<C2DRectangle> taken;
        taken.swap(rectangles);
        return taken;
    }
    Core::TIArgEventProvider<const C2DRectangle&>& event;
    std::vector<C2DRectangle> rectangles;
};

TEST(LightWidget, ChildrenKeepOneEntryEachAndTheirOwnedFlag)
{
    int deletions = 0;
    CTestLightWidget parent("p", C2DRectangle(0, 0, 100, 100), nullptr);
    auto* a = new CTestLightWidget("a", C2DRectangle(0, 0, 10, 10), nullptr, false, {}, &deletions);
    auto* b = new CTestLightWidget("b", C2DRectangle(0, 0, 10, 10), nullptr, false, {}, &deletions);
    parent.AddChild(a, false);
    parent.AddChild(a, true);
    parent.AddChild(b, true);
    std::unique_ptr<Containers::IIterator<ILightWidget>> it(parent.NewChildIterator());
    EXPECT_EQ(a, it->First());
    EXPECT_EQ(b, it->Next());
    EXPECT_EQ(nullptr, it->Next());
    EXPECT_EQ(&parent, a->GetParent());

    // Brought to the front: last, still owned.
    a->BringToFront();
    it.reset(parent.NewChildIterator());
    EXPECT_EQ(a, it->Last());
    EXPECT_TRUE(parent.RemoveChild(a));
    EXPECT_EQ(nullptr, a->GetParent());
    EXPECT_FALSE(parent.RemoveChild(a));
    EXPECT_EQ(0, deletions);

    // A widget never holds itself or an ancestor.
    parent.AddChild(&parent, false);
    b->AddChild(&parent, false);
    EXPECT_EQ(nullptr, parent.GetParent());
    it.reset(b->NewChildIterator());
    EXPECT_EQ(nullptr, it->First());

    // Owned children go with the parent's RemoveAllChildren; others stay alive and parentless.
    parent.AddChild(a, false);
    parent.RemoveAllChildren();
    EXPECT_EQ(1, deletions);
    EXPECT_EQ(nullptr, a->GetParent());
    delete a;
    EXPECT_EQ(2, deletions);

    // A child deleted while still in the tree leaves its parent's list.
    auto* c = new CTestLightWidget("c", C2DRectangle(0, 0, 10, 10), nullptr);
    parent.AddChild(c, false);
    delete c;
    it.reset(parent.NewChildIterator());
    EXPECT_EQ(nullptr, it->First());
}

// Memory running out anywhere while a child is added: the child is filed whole, or is still the
// caller's with no list of the parent pointing at it (the caller then deletes it).
TEST(LightWidget, AChildAddedWhileMemoryRunsOutIsFiledWholeOrLeftToTheCaller)
{
    EXPECT_TRUE(Quarn::Testing::FailEachAllocationInTurn([&](size_t nth, auto failing) {
        int deletions = 0;
        CTestLightWidget parent("p", C2DRectangle(0, 0, 100, 100), nullptr);
        parent.AddChild(new CTestLightWidget("a", C2DRectangle(0, 0, 10, 10), nullptr), true);
        std::unique_ptr<CTestLightWidget> child(
            new CTestLightWidget("b", C2DRectangle(20, 0, 10, 10), nullptr, false, {}, &deletions));
        failing([&] {
            parent.AddChild(child.get(), true);
            child.release();
        });
        std::unique_ptr<Containers::IIterator<ILightWidget>> it(parent.NewChildIterator());
        it->First();
        ILightWidget* second = it->Next();
        if (child != nullptr)
        {
            EXPECT_EQ(nullptr, second) << nth;
            EXPECT_EQ(nullptr, child->GetParent()) << nth;
            child.reset();
            EXPECT_EQ(1, deletions) << nth;
        }
        else
        {
            EXPECT_NE(nullptr, second) << nth;
            parent.RemoveAllChildren();
            EXPECT_EQ(1, deletions) << nth;
        }
    }));
}

TEST(LightWidget, GeometryInTheHostAndWithoutOne)
{
    CTestLightWidget top("top", C2DRectangle(10, 10, 60, 60), nullptr);
    auto* inner = new CTestLightWidget("inner", C2DRectangle(40, 40, 50, 50), nullptr);
    top.AddChild(inner, true);
    EXPECT_EQ(C2DRectangle(50, 50, 20, 20), GetLightWidgetVisibleRectangle(inner));
    EXPECT_EQ(C2DPoint(50, 50), inner->GetAbsolutePosition());
    C2DPoint p(3, 4);
    LightWidgetToScreen(inner, p);
    EXPECT_EQ(C2DPoint(3, 4), p);
    EXPECT_EQ(C2DPoint(0, 0), inner->GetScreenPosition());
    EXPECT_EQ(nullptr, inner->GetHostWidget());
    EXPECT_EQ(nullptr, inner->GetNativeWindow());
}

TEST(LightWidget, StateFollowsEnableMouseAndFocus)
{
    CTestLightWidget w("w", C2DRectangle(0, 0, 10, 10), nullptr);
    LightWidgetTest::CMouse at(1, 1);
    EXPECT_EQ(IWidgetBase::eStateNormal, w.GetStateValue().GetValue());
    w.SetEnabled(false);
    w.GetMouseTarget()->OnMouseEnter(at);
    EXPECT_EQ(IWidgetBase::eStateDisabled, w.GetStateValue().GetValue());
    w.SetEnabled(true);
    EXPECT_EQ(IWidgetBase::eStateMouseOver, w.GetStateValue().GetValue());
    Private::CDummyEvent leave;
    w.GetMouseTarget()->OnMouseLeave(leave);
    EXPECT_EQ(IWidgetBase::eStateNormal, w.GetStateValue().GetValue());
    EXPECT_FALSE(w.IsMouseOver());
}

TEST(LightWidget, OpacityAndCacheDrawThroughABitmap)
{
    CTestLightWidget w("w", C2DRectangle(0, 0, 20, 10), nullptr, false, Graphics::CColor(200, 0, 0));
    auto* child = new CTestLightWidget("c", C2DRectangle(5, 0, 5, 5), nullptr, false, Graphics::CColor(0, 0, 200));
    w.AddChild(child, true);
    Graphics::CDIBBitmap target(C2DSize(20, 10), 32);
    std::unique_ptr<Graphics::IDrawSurface> surface(target.GetDrawSurface(0));
    Graphics::I2DGraphics& all = *w.GetRecursiveGraphics();

    w.SetOpacity(0.5f);
    EXPECT_TRUE(w.IsTransparent());
    all.Draw(*surface, nullptr);
    // (int)(0.5 x 255 + 0.5) = 128 of the red over transparent black.
    EXPECT_NEAR(100, int((GraphicsTest::Pixel32(target, 1, 8) >> 16) & 0xff), 2);
    EXPECT_NEAR(100, int(GraphicsTest::Pixel32(target, 6, 1) & 0xff), 2);
    all.Draw(*surface, nullptr);
    EXPECT_EQ(2, w.drawer.draws);  // no cache: the temporary bitmap is drawn every time

    w.SetOpacity(1.0f);
    w.SetCacheDrawing(false);
    w.SetCacheDrawing(true);
    all.Draw(*surface, nullptr);
    all.Draw(*surface, nullptr);
    EXPECT_EQ(3, w.drawer.draws);
    EXPECT_EQ(3, child->drawer.draws);
    EXPECT_EQ(0xffc80000u, GraphicsTest::Pixel32(target, 1, 8));

    // A change of the child (the widget has no host) still makes the cache stale.
    child->drawer.Changed();
    Graphics::CSimple2DRegion corner(C2DRectangle(0, 0, 4, 4));
    all.Draw(*surface, &corner);
    EXPECT_EQ(4, w.drawer.draws);
    EXPECT_EQ(C2DRectangle(0, 0, 20, 10), w.drawer.regions.back());  // the cache is always whole
    all.Draw(*surface, &corner);
    EXPECT_EQ(4, w.drawer.draws);
    // So does a move of the child.
    child->MoveBy(C2DPoint(1, 1));
    all.Draw(*surface, &corner);
    EXPECT_EQ(5, w.drawer.draws);

    // Zero-sized widgets draw nothing and make no bitmap.
    w.SetSize(C2DSize(-5, 0));
    all.Draw(*surface, nullptr);
    EXPECT_EQ(C2DSize(0, 0), w.GetSize());
    w.SetCacheDrawing(false);
    all.Draw(*surface, nullptr);
}

// Draws the widget on a fresh bitmap of its size and returns its pixels.
std::vector<uint32_t> Picture(CLightWidget& widget)
{
    const C2DSize size = widget.GetSize();
    Graphics::CDIBBitmap target(size, 32);
    {
        std::unique_ptr<Graphics::IDrawSurface> surface(target.GetDrawSurface(0));
        widget.GetRecursiveGraphics()->Draw(*surface, nullptr);
    }
    std::vector<uint32_t> pixels;
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x)
            pixels.push_back(GraphicsTest::Pixel32(target, x, y));
    return pixels;
}

// A widget's own bitmap (cached or translucent) is paid from its load's account before it is
// made and given back when it goes. One the account cannot pay, by the bitmaps' own limit or by
// the load's memory as a whole, is not made: the widget draws the same picture without it, and
// the account is not spent for it (the skin goes on).
TEST(LightWidget, ABitmapIsPaidFromTheAccountOrNotMade)
{
    const size_t bytes = 20 * 10 * 4;
    struct SCase
    {
        const char* name;
        bool cached;
        float opacity;
        size_t bitmapLimit;  // eBitmapBytes
        size_t memoryTaken;  // of the memory sum, by other kinds, before the widget draws
        bool made;
    };
    const SCase cases[] = {
        {"cached, paid", true, 1.0f, bytes, 0, true},
        {"translucent, paid", false, 0.5f, bytes, 0, true},
        {"cached, past the bitmaps' limit", true, 1.0f, bytes - 1, 0, false},
        {"translucent, past the bitmaps' limit", false, 0.5f, bytes - 1, 0, false},
        {"cached, past the memory sum", true, 1.0f, bytes, 4096 - bytes + 1, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The picture the widget draws with a bitmap nothing charges.
        CTestLightWidget free("free", C2DRectangle(0, 0, 20, 10), nullptr, false, Graphics::CColor(200, 0, 0));
        free.SetCacheDrawing(c.cached);
        free.SetOpacity(c.opacity);
        const std::vector<uint32_t> expected = Picture(free);

        auto account = std::make_shared<Core::CLoadAccount>();
        account->SetLimit(Core::CLoadAccount::eMemory, 4096);
        account->SetLimit(Core::CLoadAccount::eBitmapBytes, c.bitmapLimit);
        ASSERT_TRUE(account->Take(Core::CLoadAccount::eImageBytes, c.memoryTaken));
        const size_t memory = account->GetUsed(Core::CLoadAccount::eMemory);
        auto* w = new CTestLightWidget("w", C2DRectangle(0, 0, 20, 10), nullptr, false, Graphics::CColor(200, 0, 0));
        w->SetBitmapAccount(account);
        w->SetCacheDrawing(c.cached);
        w->SetOpacity(c.opacity);
        EXPECT_EQ(expected, Picture(*w));
        EXPECT_EQ(c.made ? bytes : 0u, account->GetUsed(Core::CLoadAccount::eBitmapBytes));
        EXPECT_EQ(memory + (c.made ? bytes : 0u), account->GetUsed(Core::CLoadAccount::eMemory));
        EXPECT_FALSE(account->IsSpent());
        // A cache that is made saves the drawer its next draw; without one it draws each time.
        EXPECT_EQ(expected, Picture(*w));
        EXPECT_EQ(c.cached && c.made ? 1 : 2, w->drawer.draws);

        // A new size is a new bitmap, charged at its size in place of the old one: half the size
        // is paid where the whole was not.
        w->SetSize(C2DSize(10, 10));
        Picture(*w);
        EXPECT_EQ(bytes / 2, account->GetUsed(Core::CLoadAccount::eBitmapBytes));
        // Given back when the bitmap goes, and when the widget goes with it.
        if (c.cached)
        {
            w->SetCacheDrawing(false);
            EXPECT_EQ(0u, account->GetUsed(Core::CLoadAccount::eBitmapBytes));
            w->SetCacheDrawing(true);
            Picture(*w);
        }
        delete w;
        EXPECT_EQ(0u, account->GetUsed(Core::CLoadAccount::eBitmapBytes));
        EXPECT_EQ(memory, account->GetUsed(Core::CLoadAccount::eMemory));
    }

    // Nor is a bitmap made that the open frame could not draw: the frame stops, and would only
    // have thrown it away.
    auto account = std::make_shared<Core::CLoadAccount>();
    CTestLightWidget w("w", C2DRectangle(0, 0, 20, 10), nullptr);
    w.SetBitmapAccount(account);
    w.SetCacheDrawing(true);
    {
        Graphics::CDrawFrame frame(Graphics::CDrawFrame::kCallWeight + 20 * 10 - 1);
        Picture(w);
        EXPECT_TRUE(frame.IsStopped());
    }
    EXPECT_EQ(0u, account->GetUsed(Core::CLoadAccount::eBitmapBytes));
    {
        Graphics::CDrawFrame frame(Graphics::CDrawFrame::kDefaultBudget);
        Picture(w);
        EXPECT_FALSE(frame.IsStopped());
    }
    EXPECT_EQ(bytes, account->GetUsed(Core::CLoadAccount::eBitmapBytes));
}

class LightWidgetHost : public LightWidgetTest::CHostFixture
{};

TEST_F(LightWidgetHost, InvalidationClimbsClippedAndMinusOpaqueSiblingsAbove)
{
    CTestLightWidget* panel = Add(root, "panel", C2DRectangle(10, 10, 100, 50));
    CTestLightWidget* a = Add(panel, "a", C2DRectangle(80, 5, 40, 20));
    CTestLightWidget* cover = Add(panel, "cover", C2DRectangle(70, 0, 50, 15));
    CRectangles atRoot(*root), atPanel(*panel);

    // Clipped to the panel, then minus the opaque sibling above, which spans it vertically.
    a->Invalidate();
    EXPECT_EQ(std::vector<C2DRectangle>{C2DRectangle(80, 15, 20, 10)}, atPanel.Take());
    EXPECT_EQ(std::vector<C2DRectangle>{C2DRectangle(90, 25, 20, 10)}, atRoot.Take());

    // Transparent or hidden siblings hide nothing.
    cover->drawer.transparent = true;
    a->Invalidate();
    EXPECT_EQ(std::vector<C2DRectangle>{C2DRectangle(80, 5, 20, 20)}, atPanel.Take());
    cover->drawer.transparent = false;
    cover->SetVisible(false);
    atPanel.Take();
    a->Invalidate();
    EXPECT_EQ(std::vector<C2DRectangle>{C2DRectangle(80, 5, 20, 20)}, atPanel.Take());

    // Empty rectangles and widgets without a host reach nothing; a shown root reaches its host.
    a->InvalidateRectangle(C2DRectangle(0, 0, 0, 5));
    a->InvalidateRectangle(C2DRectangle(0, 0, -3, 5));
    EXPECT_TRUE(atPanel.Take().empty());
    atRoot.Take();
    id view = static_cast<id>(adapter->GetNativeHandle());
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.01, false);
    ObjCSend(view, "display");
    root->InvalidateRectangle(C2DRectangle(1, 2, 3, 4));
    EXPECT_EQ(std::vector<C2DRectangle>{C2DRectangle(1, 2, 3, 4)}, atRoot.Take());
    EXPECT_EQ(C2DRectangle(1, 2, 3, 4), OSXGUIUtils::FromNSRectInView(view, NSView_dirtyRect(view)));
    CTestLightWidget loose("loose", C2DRectangle(0, 0, 10, 10), nullptr);
    CRectangles atLoose(loose);
    loose.Invalidate();
    EXPECT_TRUE(atLoose.Take().empty());
}

TEST_F(LightWidgetHost, TheHostRepaintsOnceForManyInvalidations)
{
    CTestLightWidget* a = Add(root, "a", C2DRectangle(10, 10, 30, 30));
    adapter->SetDeferredDisplay(true);
    id view = static_cast<id>(adapter->GetNativeHandle());
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.01, false);
    ObjCSend(view, "display");
    for (int i = 0; i < 5; ++i)
        a->InvalidateRectangle(C2DRectangle(i, i, 5, 5));
    // One display is posted for all of them, covering what they marked.
    EXPECT_TRUE(adapter->IsDisplayPending());
    EXPECT_EQ(C2DRectangle(10, 10, 9, 9), OSXGUIUtils::FromNSRectInView(view, NSView_dirtyRect(view)));
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.05, false);
    EXPECT_FALSE(adapter->IsDisplayPending());
    EXPECT_EQ(NO, ObjCSend<BOOL>(view, "needsDisplay"));
}

TEST_F(LightWidgetHost, CachedTreeRedrawsOnlyWhatChanged)
{
    CTestLightWidget* left = Add(root, "left", C2DRectangle(10, 10, 40, 40));
    CTestLightWidget* right = Add(root, "right", C2DRectangle(100, 10, 40, 40));
    left->SetCacheDrawing(true);
    right->SetCacheDrawing(true);
    WidgetTest::Snapshot(window);
    const int l = left->drawer.draws, r = right->drawer.draws;
    right->drawer.Changed();
    WidgetTest::Snapshot(window);
    EXPECT_EQ(l, left->drawer.draws);
    EXPECT_EQ(r + 1, right->drawer.draws);
}

TEST_F(LightWidgetHost, AutoFocusAndFocusFollowTheInputManager)
{
    CTestLightWidget* a = Add(root, "a", C2DRectangle(10, 10, 30, 30));
    LightWidgetTest::CMouse at(15, 15);
    Router().OnMouseEnter(at);
    EXPECT_TRUE(a->IsMouseOver());
    EXPECT_FALSE(a->HasFocus());
    a->SetAutoFocus(true);
    EXPECT_TRUE(a->HasFocus());
    EXPECT_EQ(IWidgetBase::eStateMouseOver, a->GetStateValue().GetValue());
    a->SetFocus(false);
    EXPECT_FALSE(a->HasFocus());
    EXPECT_EQ(nullptr, adapter->GetInputManager().GetFocus());
}

TEST_F(LightWidgetHost, NativeWidgetsAndTooltipsFindTheHostOfALightWidget)
{
    CTestLightWidget* panel = Add(root, "panel", C2DRectangle(20, 10, 100, 80));
    CTestLightWidget* knob = Add(panel, "knob", C2DRectangle(10, 10, 30, 20));
    knob->drawer.hitArea = C2DRectangle(0, 0, 15, 20);

    // A native widget given a position in the light widget is placed in the host's view.
    WidgetTest::CTestWidget native(false);
    native.SetPosition(C2DPoint(5, 5));
    native.SetSize(C2DSize(10, 10));
    ASSERT_TRUE(native.CreateInLightWidget(*panel));
    EXPECT_EQ(adapter.get(), native.GetParent());
    EXPECT_EQ(C2DPoint(25, 15), native.GetPosition());
    CTestLightWidget loose("loose", C2DRectangle(0, 0, 10, 10), nullptr);
    WidgetTest::CTestWidget orphan(false);
    EXPECT_FALSE(orphan.CreateInLightWidget(loose));
    EXPECT_FALSE(orphan.IsCreated());

    // The tooltip covers the light widget's place in the host and asks its hit test.
    Widgets::CTooltip tip;
    tip.SetText("Gain");
    EXPECT_FALSE(tip.AttachToLightWidget(&loose));
    id view = static_cast<id>(adapter->GetNativeHandle());
    EXPECT_TRUE(AppKitDriver::ToolTipRects(view).empty());
    ASSERT_TRUE(tip.AttachToLightWidget(knob));
    const std::vector<NSRect> rects = AppKitDriver::ToolTipRects(view);
    ASSERT_EQ(1u, rects.size());
    EXPECT_EQ(C2DRectangle(30, 20, 30, 20), OSXGUIUtils::FromNSRectInView(view, rects[0]));
    auto at = [view](int x, int y) {
        return AppKitDriver::ToolTipAt(view, OSXGUIUtils::ToNSPointInView(view, C2DPoint(x, y)));
    };
    EXPECT_EQ("Gain", at(35, 25));
    EXPECT_EQ("", at(50, 25));  // the knob's hit test refuses its right half
    EXPECT_EQ("", at(100, 80));
    EXPECT_TRUE(tip.AttachToWidget(adapter.get()));
    EXPECT_EQ(1u, AppKitDriver::ToolTipRects(view).size());
}

}  // namespace
