/*
 * Tests a text drawer that subscribes to a text value and sizes itself to the text's extent in its
 * font. On each change of the text it redraws its old rectangle and reports a new size. Further
 * checks: setters redraw the whole rectangle only on real changes, the background is filled unless
 * transparent, and a construction failing at any allocation leaves no listener. A snapshot covers
 * aligned and clipped labels.
 */
#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <string>

#include "GraphicsTestUtilities.h"
#include "Quarn/Audio/DSP/AllocationCounter.h"
#include "Quarn/Graphics/Font.h"
#include "Quarn/Graphics/TextDrawer.h"

using namespace Quarn::Graphics;
using Quarn::Core::C2DPoint;
using Quarn::Core::C2DRectangle;
using Quarn::Core::C2DSize;
namespace Align = Quarn::Core::Align;

namespace {

// A text value the tests can change: Set stores the text and notifies the changed event, which is
// how a drawer learns of new text, and GetListenerCount shows whether a drawer is still
// subscribed.
class CText : public Quarn::Core::TIConstValue<const char*>
{
public:
    explicit CText(const char* text) : text(text) {}
    Quarn::Core::IEventProvider& GetValueChangedEvent() const override { return changed; }
    const char* GetValue() const override { return text.c_str(); }
    void Set(const char* value)
    {
        text = value;
        changed.Notify();
    }
    int GetListenerCount() const { return changed.GetListenerCount(); }

private:
    std::string text;
    // Mutable because the const GetValueChangedEvent hands out a non-const reference to it.
    mutable Quarn::Core::CEventProvider changed;
};

// The size a drawer with default settings is expected to take for the given text.
C2DSize ExtentInDefaultFont(const char* text)
{
    return GetTextExtent(text, CTextFormat(), 0, CFont::GetDefaultFont(), nullptr);
}

}  // namespace

TEST(TextDrawer, SizesItselfToItsText)
{
    CText text("Gain");
    {
        CTextDrawer drawer(text);
        // Constructing the drawer adds one listener to the text; once the drawer is destroyed the
        // count is back to 0.
        EXPECT_EQ(1, text.GetListenerCount());
        EXPECT_EQ(ExtentInDefaultFont("Gain"), drawer.GetSize());
        EXPECT_GT(drawer.GetSize().width, 0);
        GraphicsTest::CRedrawRecorder redraws(drawer);
        GraphicsTest::CEventCount sized(drawer.GetSizeChangedEvent());
        const C2DSize old = drawer.GetSize();
        text.Set("Gain and level");
        ASSERT_EQ(1u, redraws.rectangles.size());
        // The one redraw covers the rectangle the old, shorter text took, at the origin.
        EXPECT_EQ(C2DRectangle(C2DPoint(0, 0), old), redraws.rectangles[0]);
        EXPECT_EQ(ExtentInDefaultFont("Gain and level"), drawer.GetSize());
        EXPECT_EQ(1, sized.count);

        // Width fixed, height follows.
        drawer.SetAutoSize(false, true);
        drawer.SetSize(C2DSize(30, 4));
        text.Set("A much longer text than before");
        // The width stays at the set 30 while the height follows the one-line height, taken here
        // from "x".
        EXPECT_EQ(C2DSize(30, ExtentInDefaultFont("x").height), drawer.GetSize());
        // Multi-line text measures nothing here.
        drawer.SetAutoSizeBoth(true);
        drawer.SetTextFormat(CTextFormat(CTextFormat::eWordBreak));
        EXPECT_EQ(C2DSize(0, 0), drawer.GetSize());
    }
    EXPECT_EQ(0, text.GetListenerCount());
}

// A drawer whose construction runs out of memory at any of its allocations (its font, its measure)
// leaves no listener on its text, and frees its font with its acquisition.
TEST(TextDrawer, AConstructionThatRunsOutOfMemoryLeavesNothingBehind)
{
    CText text("Gain");
    EXPECT_TRUE(Quarn::Testing::FailEachAllocationInTurn([&](size_t nth, auto failing) {
        std::unique_ptr<CTextDrawer> drawer;
        // Only the construction runs under the failing allocation; a drawer that was not built
        // must leave the listener count at 0.
        failing([&] { drawer.reset(new CTextDrawer(text)); });
        EXPECT_EQ(drawer != nullptr ? 1 : 0, text.GetListenerCount()) << nth;
        drawer.reset();
        text.Set("Gain");  // nothing left to call
    }));
}

TEST(TextDrawer, SettersRedrawTheWholeRectangleOnChange)
{
    CText text("x");
    CTextDrawer drawer(text);
    drawer.SetAutoSizeBoth(false);
    drawer.SetSize(C2DSize(20, 10));
    GraphicsTest::CRedrawRecorder redraws(drawer);
    // Setting values the drawer already has (black text and background, not transparent) must not
    // redraw.
    drawer.SetTextColor(CColor(0, 0, 0));
    drawer.SetBackgroundColor(CColor(0, 0, 0));
    drawer.SetTransparent(false);
    EXPECT_TRUE(redraws.rectangles.empty());
    drawer.SetTextColor(CColor(1, 0, 0));
    drawer.SetBackgroundColor(CColor(0, 1, 0));
    drawer.SetTransparent(true);
    drawer.SetTextFormat(drawer.GetTextFormat());  // redraws even when unchanged
    drawer.SetFont(*drawer.GetFont());
    // The three changed values plus the unchanged format and font give five redraws, each the full
    // 20 x 10 rectangle since auto size is off.
    EXPECT_EQ(5u, redraws.rectangles.size());
    for (const C2DRectangle& r : redraws.rectangles)
        EXPECT_EQ(C2DRectangle(0, 0, 20, 10), r);
    EXPECT_EQ(C2DSize(20, 10), drawer.GetSize());
    EXPECT_TRUE(drawer.HitTest(C2DPoint(19, 9)));
    EXPECT_TRUE(drawer.IsTransparent());
}

TEST(TextDrawer, BackgroundIsFilledUnlessTransparent)
{
    CText text("");
    CTextDrawer drawer(text);
    EXPECT_EQ(0, drawer.GetSize().width);
    drawer.SetAutoSizeBoth(false);
    drawer.SetSize(C2DSize(6, 4));
    CDIBBitmap bitmap(C2DSize(8, 8), 32);
    std::unique_ptr<IDrawSurface> surface(bitmap.GetDrawSurface(0));
    drawer.Draw(*surface, nullptr);  // empty text, black background
    // (5, 3) is the last pixel inside the 6 x 4 background; (6, 3), just outside, stays untouched.
    EXPECT_EQ(0xFF000000u, GraphicsTest::Pixel32(bitmap, 5, 3));
    EXPECT_EQ(0u, GraphicsTest::Pixel32(bitmap, 6, 3));
    CDIBBitmap clear(C2DSize(8, 8), 32);
    std::unique_ptr<IDrawSurface> clearSurface(clear.GetDrawSurface(0));
    drawer.SetTransparent(true);
    drawer.Draw(*clearSurface, nullptr);
    // A transparent drawer leaves the fresh bitmap's pixels as they were.
    EXPECT_EQ(0u, GraphicsTest::Pixel32(clear, 5, 3));
    drawer.SetSize(C2DSize(0, 0));
    drawer.Draw(*clearSurface, nullptr);
}

TEST(TextDrawer, SnapshotOfAlignedAndClippedText)
{
    CDIBBitmap bitmap(C2DSize(96, 64), 32);
    std::unique_ptr<IDrawSurface> surface(bitmap.GetDrawSurface(0));
    CFontDescription description;
    description.SetFaceName("DejaVu Sans");
    description.SetHeight(13);
    CFont font(description);
    struct
    {
        const char* text;
        Align::EVAlign v;
        Align::EHAlign h;
        C2DRectangle place;
        CColor background;
    } labels[] = {
        {"Left", Align::eTop, Align::eLeft, {2, 2, 60, 18}, {250, 230, 200}},
        {"Right", Align::eBottom, Align::eRight, {34, 22, 60, 18}, {200, 230, 250}},
        {"Clipped label", Align::eVCenter, Align::eHCenter, {2, 44, 40, 18}, {220, 250, 210}},
    };
    // Each label is translated to its place and clipped to its size on the shared surface;
    // SaveState and RestoreState keep one label's translation and clip out of the next.
    for (const auto& l : labels)
    {
        CText text(l.text);
        CTextDrawer drawer(text);
        drawer.SetFont(font);
        drawer.SetAutoSizeBoth(false);
        drawer.SetSize(l.place.size);
        drawer.SetTextFormat(CTextFormat(CTextFormat::eSingleLine, l.v, l.h));
        drawer.SetBackgroundColor(l.background);
        drawer.SetTextColor(CColor(30, 30, 60));
        surface->SaveState();
        surface->Translate(l.place.position);
        surface->ClipToRectangle(C2DRectangle(C2DPoint(0, 0), l.place.size));
        drawer.Draw(*surface, nullptr);
        surface->RestoreState();
    }
    // The picture is compared with the stored snapshot named text-drawer.
    EXPECT_TRUE(GraphicsTest::MatchesSnapshot(bitmap, "text-drawer"));
}
