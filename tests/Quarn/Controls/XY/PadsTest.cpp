/*
 * Tests three XY controls. The scratch pad turns drags, keys, the wheel and resets into edits of
 * three parameters. The pointer read-out maps the pointer onto two parameters and never begins an
 * edit. The zoom selector turns a dragged rectangle into zoom and offset values. The tests drive
 * the window through the mouse, key and scroll helpers, or call a widget's mouse target directly,
 * and check values along with the begin and end counts each edit produces; CDialogs stands in for
 * the fine-edit dialog opener so that dialogs are only counted and their screen positions kept.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Quarn/Controls/ControlsTestSupport.h"
#include "Quarn/Controls/FineEditEntry.h"
#include "Quarn/GUI/OSX/Window.h"
#include "Quarn/Graphics/Image.h"
#include "Quarn/Controls/XY/GUIXYZoomSelector.h"
#include "Quarn/Controls/XY/ParamMouseCoordinates.h"
#include "Quarn/Controls/XY/ParamScratchPad.h"

using namespace Quarn::DataModel::GUIWidgets;
using namespace ControlsTest;

namespace {

// Counts the fine-edit dialogs the pads open, and where.
struct CDialogs
{
    static std::vector<std::string> opened;
    // Records the requested screen point as "x,y" and returns a window whose CreateNative reports
    // failure.
    static Quarn::GUI::IWindow* Open(Quarn::DataModel::Controls::IParamControl&, Quarn::GUI::ILightWidget&, const C2DPoint& at)
    {
        opened.push_back(std::to_string(at.x) + "," + std::to_string(at.y));
        return new CDialog();
    }
    struct CDialog : Quarn::GUI::CWindow
    {
        bool CreateNative(void*) override { return false; }
    };
};
// Shared by every test; the scratch pad's SetUp clears it.
std::vector<std::string> CDialogs::opened;

// A 100 x 100 scratch pad at (20, 20) on three parameters 0..1 at 0.5 whose defaults are 0.2.
class ScratchPad : public CWidgetFixture
{
protected:
    void SetUp() override
    {
        CWidgetFixture::SetUp();
        for (CParam* p : {&x, &y, &z})
            p->param.SetValue(0.5f);
        pad = Place(new CParamScratchPad(x.param, y.param, z.param), C2DPoint(20, 20));
        pad->SetSize(C2DSize(100, 100));
        pad->xControl.SetFineFactor(10);
        pad->yControl.SetFineFactor(10);
        pad->zControl.SetFineFactor(10);
        // Keeps the previous opener so that TearDown can put it back for later tests.
        opener = SetFineEditDialogOpener(&CDialogs::Open);
        CDialogs::opened.clear();
        // The pointer starts over the pad's centre, (50, 50) in the pad.
        Mouse(NSMouseMoved, 70, 70);
    }
    void TearDown() override
    {
        root->RemoveAllChildren();  // before the parameters it edits
        SetFineEditDialogOpener(opener);
        CWidgetFixture::TearDown();
    }
    // Each axis must have exactly as many ended edits as begun ones, with the count given per
    // axis.
    void ExpectCaptures(int xs, int ys, int zs)
    {
        EXPECT_EQ(xs, x.begins.count);
        EXPECT_EQ(xs, x.ends.count);
        EXPECT_EQ(ys, y.begins.count);
        EXPECT_EQ(ys, y.ends.count);
        EXPECT_EQ(zs, z.begins.count);
        EXPECT_EQ(zs, z.ends.count);
    }

    CParam x{0.0f, 1.0f, 0.2f};
    CParam y{0.0f, 1.0f, 0.2f};
    CParam z{0.0f, 1.0f, 0.2f};
    CParamScratchPad* pad = nullptr;
    FineEditDialogOpener opener = nullptr;
};

TEST_F(ScratchPad, ADragMovesXAndYInOneCaptureEachAndStopsAtTheEdges)
{
    Press(70, 70);
    Drag(90, 60);  // 20 right, 10 up over 40 pixels
    // Over a 40-pixel span, x = 0.5 + 20 / 40 = 1.0 and y = 0.5 + 10 / 40 = 0.75, with y rising
    // upwards.
    EXPECT_FLOAT_EQ(1.0f, x.param.GetValue());
    EXPECT_FLOAT_EQ(0.75f, y.param.GetValue());
    Drag(110, 60);  // beyond the range: clamped
    EXPECT_FLOAT_EQ(1.0f, x.param.GetValue());
    Drag(80, 80);  // back again: positions count from the press, not from the clamp
    // From the press the pointer is 10 right and 10 down: x = 0.5 + 10 / 40 = 0.75 and y = 0.5 −
    // 10 / 40 = 0.25.
    EXPECT_FLOAT_EQ(0.75f, x.param.GetValue());
    EXPECT_FLOAT_EQ(0.25f, y.param.GetValue());
    EXPECT_TRUE(x.param.IsCaptured());
    Release(80, 80);
    ExpectCaptures(1, 1, 0);
    EXPECT_FLOAT_EQ(0.5f, z.param.GetValue());
}

TEST_F(ScratchPad, ShiftDividesTheDragByTheFineRatioWithoutAJump)
{
    Press(70, 70);
    Drag(80, 70);
    EXPECT_FLOAT_EQ(0.75f, x.param.GetValue());
    Drag(80, 70, NSShiftKeyMask);  // Shift pressed mid-drag: no jump
    EXPECT_FLOAT_EQ(0.75f, x.param.GetValue());
    Drag(120, 70, NSShiftKeyMask);  // 40 pixels fine: a tenth of the range
    // 0.75 + (40 / 40) / 10 = 0.85, counted from where Shift went down.
    EXPECT_NEAR(0.85f, x.param.GetValue(), 1e-5);
    Drag(124, 70);  // released again: full speed from here
    // 4 pixels at full speed from (120, 70): 0.85 + 4 / 40 = 0.95.
    EXPECT_NEAR(0.95f, x.param.GetValue(), 1e-5);
    Release(124, 70);
    ExpectCaptures(1, 1, 0);
}

TEST_F(ScratchPad, ZeroPixelRangesLeaveTheirAxisAlone)
{
    pad->SetXPixelRange(0);
    EXPECT_EQ(0, pad->GetXPixelRange());
    EXPECT_EQ(40, pad->GetYPixelRange());
    Press(70, 70);
    // The drag is 20 pixels up on y, so y = 0.5 + 20 / 40 = 1.0, while x, with a span of 0, stays
    // put.
    Drag(90, 50);
    Release(90, 50);
    EXPECT_FLOAT_EQ(0.5f, x.param.GetValue());
    EXPECT_FLOAT_EQ(1.0f, y.param.GetValue());
    Key(kLeft);  // a continuous axis with no range steps by nothing
    EXPECT_FLOAT_EQ(0.5f, x.param.GetValue());
}

TEST_F(ScratchPad, PixelRangesReadBackAsSetUpToTheIntLimits)
{
    // A float holds the largest ints only rounded up past them; they read back as the limit.
    const struct
    {
        int set;
        int read;
    } cases[] = {{2147483647, 2147483647}, {2147483600, 2147483647}, {-2147483647 - 1, -2147483647 - 1}, {123, 123}};
    for (const auto& c : cases)
    {
        pad->SetXPixelRange(c.set);
        pad->SetYPixelRange(c.set);
        pad->SetZPixelRange(c.set);
        EXPECT_EQ(c.read, pad->GetXPixelRange()) << c.set;
        EXPECT_EQ(c.read, pad->GetYPixelRange()) << c.set;
        EXPECT_EQ(c.read, pad->GetZPixelRange()) << c.set;
    }
}

TEST_F(ScratchPad, OptionClickAndTheRightButtonResetAllThreeInOneCaptureEach)
{
    // Option-click sets all three to their default 0.2 with one begin and end pair each.
    Click(70, 70, NSAlternateKeyMask);
    for (CParam* p : {&x, &y, &z})
        EXPECT_FLOAT_EQ(0.2f, p->param.GetValue());
    ExpectCaptures(1, 1, 1);
    for (CParam* p : {&x, &y, &z})
        p->param.SetValue(0.9f);
    // The right button resets at once but holds all three edits open until it is released.
    Mouse(NSRightMouseDown, 70, 70);
    for (CParam* p : {&x, &y, &z})
    {
        EXPECT_FLOAT_EQ(0.2f, p->param.GetValue());
        EXPECT_TRUE(p->param.IsCaptured());
    }
    Mouse(NSRightMouseUp, 70, 70);
    ExpectCaptures(2, 2, 2);
}

TEST_F(ScratchPad, TheWheelMovesZOnePositionOrOneFortiethPerNotch)
{
    pad->zControl.SetPositionsCount(5);
    // With 5 positions the steps are 0.25 apart, so one notch moves z from 0.5 to 0.75.
    AppKitDriver::SendScroll(window, At(70, 70), 1.0f);
    EXPECT_FLOAT_EQ(0.75f, pad->zControl.GetPosition());
    pad->zControl.SetPositionsCount(-1);
    z.param.SetValue(0.5f);
    // With no position count a notch moves a fortieth of the range, 0.5 + 0.025; with Shift it
    // moves a tenth of that, adding 0.0025.
    AppKitDriver::SendScroll(window, At(70, 70), 1.0f);
    EXPECT_FLOAT_EQ(0.525f, z.param.GetValue());
    AppKitDriver::SendScroll(window, At(70, 70), 1.0f, NSShiftKeyMask);
    EXPECT_NEAR(0.5275f, z.param.GetValue(), 1e-5);
    // Shift on the wheel applies to that notch only and leaves fine mode off.
    EXPECT_FALSE(pad->zControl.IsFineMode());
    // Each notch is its own edit of z: three in all.
    ExpectCaptures(0, 0, 3);
}

TEST_F(ScratchPad, KeysStepTheAxesAndDResetsWithoutACapture)
{
    // Arrow keys step by a fortieth of the range, 0.025, the same amount as one wheel notch.
    Key(kUp);
    EXPECT_FLOAT_EQ(0.525f, y.param.GetValue());
    Key(kRight);
    EXPECT_FLOAT_EQ(0.525f, x.param.GetValue());
    Key(kPageDown);  // five steps of y, never x
    // 0.525 − 5 × 0.025 = 0.4.
    EXPECT_FLOAT_EQ(0.4f, y.param.GetValue());
    EXPECT_FLOAT_EQ(0.525f, x.param.GetValue());
    // A held '+' keeps z captured until the key comes up.
    KeyDown("+");
    EXPECT_TRUE(z.param.IsCaptured());
    KeyUp("+");
    EXPECT_FLOAT_EQ(0.525f, z.param.GetValue());
    pad->zControl.SetReverse(true);  // '+' still raises the value on a reversed axis
    Key("+");
    EXPECT_FLOAT_EQ(0.55f, z.param.GetValue());
    Key("-");
    EXPECT_FLOAT_EQ(0.525f, z.param.GetValue());
    // Total begins before 'd'; the count must not change, because 'd' resets without capturing.
    const int begins = x.begins.count + y.begins.count + z.begins.count;
    Key("d");
    for (CParam* p : {&x, &y, &z})
        EXPECT_FLOAT_EQ(0.2f, p->param.GetValue());
    EXPECT_EQ(begins, x.begins.count + y.begins.count + z.begins.count);
    EXPECT_FALSE(x.param.IsCaptured() || y.param.IsCaptured() || z.param.IsCaptured());
}

TEST_F(ScratchPad, DoubleClickAndEOpenZsDialogOnlyWhenZIsConnected)
{
    // With z disabled, neither the double-click nor 'e' opens a dialog, yet the wheel still moves
    // z by 0.025.
    pad->SetZEnabled(false);
    Click(70, 70);
    DoubleClick(70, 70);
    Key("e");
    EXPECT_TRUE(CDialogs::opened.empty());
    AppKitDriver::SendScroll(window, At(70, 70), 1.0f);  // the wheel still acts
    EXPECT_FLOAT_EQ(0.525f, z.param.GetValue());

    pad->SetZEnabled(true);
    // Once z is enabled, the double-click opens one dialog and the mouse control holds it.
    Click(70, 70);
    DoubleClick(70, 70);
    ASSERT_EQ(1u, CDialogs::opened.size());
    EXPECT_NE(nullptr, pad->GetMouseControl().GetFineEditDialog());
    // 'E' opens the second dialog at the pad's screen position plus (50, 50), the centre of the
    // 100 × 100 pad, and the keyboard control holds it.
    Key("E");
    C2DPoint centre = Quarn::GUI::GetLightWidgetScreenPosition(pad);
    ASSERT_EQ(2u, CDialogs::opened.size());
    EXPECT_EQ(std::to_string(centre.x + 50) + "," + std::to_string(centre.y + 50), CDialogs::opened[1]);
    EXPECT_NE(nullptr, pad->GetKeyboardControl().GetFineEditDialog());
}

TEST_F(ScratchPad, APadGoingMidDragEndsItsCaptures)
{
    Press(70, 70);
    Drag(75, 70);
    // Removing the pad mid-drag must end the x and y edits it began.
    root->RemoveAllChildren();
    pad = nullptr;
    EXPECT_FALSE(x.param.IsCaptured());
    EXPECT_FALSE(y.param.IsCaptured());
}

// Plain fixture: these tests place and remove their own pads.
typedef CWidgetFixture XYPad;

TEST_F(XYPad, ThePointerPositionMapsOntoBothAxesWithYUpwards)
{
    CParam x, y;
    auto* pad = Place(new CGUIParamMouseCoordinates(x.param, y.param), C2DPoint(20, 20));
    // A size of 101 × 51 gives spans of 100 and 50 pixels, so x = px / 100 and y = 1 − py / 50;
    // for example, (25, 40) maps to 0.25 and 0.2.
    pad->SetSize(C2DSize(101, 51));
    // The window never routes its left and top borders to a widget: the corners go to its mouse
    // target directly.
    struct
    {
        int px, py;
        float x, y;
    } cases[] = {{0, 0, 0.0f, 1.0f}, {100, 50, 1.0f, 0.0f}, {50, 25, 0.5f, 0.5f}, {25, 40, 0.25f, 0.2f}};
    for (const auto& c : cases)
    {
        pad->GetOwnMouseTarget()->OnMouseMove(LightWidgetTest::CMouse(c.px, c.py));
        EXPECT_FLOAT_EQ(c.x, x.param.GetValue()) << c.px << "," << c.py;
        EXPECT_FLOAT_EQ(c.y, y.param.GetValue()) << c.px << "," << c.py;
    }
    Mouse(NSMouseMoved, 30, 40);  // entering
    // (45, 30) in the window is (25, 10) in the pad: x = 0.25 and y = 1 − 10 / 50 = 0.8.
    Mouse(NSMouseMoved, 45, 30);  // moving over it
    EXPECT_FLOAT_EQ(0.25f, x.param.GetValue());
    EXPECT_FLOAT_EQ(0.8f, y.param.GetValue());
    // Leaving keeps the last position seen inside; a drag changes nothing; no captures at all.
    Mouse(NSMouseMoved, 150, 120);
    EXPECT_FLOAT_EQ(0.25f, x.param.GetValue());
    pad->GetOwnMouseTarget()->OnMouseMove(LightWidgetTest::CMouse(101, 10));  // outside: ignored
    EXPECT_FLOAT_EQ(0.25f, x.param.GetValue());
    Mouse(NSMouseMoved, 60, 30);
    // A drag after this move must keep the value the move gave.
    const float seen = x.param.GetValue();
    Press(60, 30);
    Drag(90, 60);
    EXPECT_FLOAT_EQ(seen, x.param.GetValue());
    Release(90, 60);
    EXPECT_EQ(0, x.begins.count + y.begins.count);
    root->RemoveAllChildren();
}

TEST_F(XYPad, APadOnePixelWideLeavesXAlone)
{
    CParam x(0.0f, 1.0f, 0.0f), y;
    x.param.SetValue(0.3f);
    auto* pad = Place(new CGUIParamMouseCoordinates(x.param, y.param), C2DPoint(20, 20));
    // A width of 1 leaves no pixel span on x, so x keeps 0.3, while y spans 10 pixels: 1 − 5 / 10
    // = 0.5.
    pad->SetSize(C2DSize(1, 11));
    pad->GetOwnMouseTarget()->OnMouseMove(LightWidgetTest::CMouse(0, 5));
    EXPECT_FLOAT_EQ(0.3f, x.param.GetValue());
    EXPECT_FLOAT_EQ(0.5f, y.param.GetValue());
    root->RemoveAllChildren();
}

// A zoom selector over zoom parameters 1..16 and offsets 0..1, all at their defaults 1 and 0.
class ZoomSelector : public CWidgetFixture
{
protected:
    // Places the selector, sets both zooms to 1 after placing it, then moves the pointer one pixel
    // in from its top-left corner.
    void Make(C2DPoint at, C2DSize size)
    {
        selector = Place(new CGUIXYZoomSelector(x.param, y.param, xZoom.param, xOffset.param, yZoom.param, yOffset.param), at);
        selector->SetSize(size);
        xZoom.param.SetValue(1.0f);
        yZoom.param.SetValue(1.0f);
        Mouse(NSMouseMoved, at.x + 1, at.y);
    }
    void TearDown() override
    {
        root->RemoveAllChildren();
        CWidgetFixture::TearDown();
    }
    // Each of the four zoom and offset parameters must show count begins and as many ends.
    void ExpectOneCaptureEach(int count)
    {
        for (CParam* p : {&xZoom, &yZoom, &xOffset, &yOffset})
        {
            EXPECT_EQ(count, p->begins.count);
            EXPECT_EQ(count, p->ends.count);
        }
    }

    CParam x, y;
    CParam xZoom{1.0f, 16.0f, 1.0f}, yZoom{1.0f, 16.0f, 1.0f};
    CParam xOffset, yOffset;
    CGUIXYZoomSelector* selector = nullptr;
};

TEST_F(ZoomSelector, ADraggedRectangleBecomesZoomsAndOffsetsThatCentreIt)
{
    Make(C2DPoint(0, 20), C2DSize(201, 101));
    Press(50, 45);
    Drag(149, 94);
    // The press at (50, 25) and the drag to (149, 74) in the selector include both end pixels: 149
    // − 50 + 1 = 100 wide and 74 − 25 + 1 = 50 high.
    EXPECT_EQ(C2DRectangle(50, 25, 100, 50), selector->GetSelectorGraphics().GetSelection());
    EXPECT_TRUE(xZoom.param.IsCaptured());
    auto pixels = WidgetTest::Snapshot(window);
    EXPECT_TRUE(GraphicsTest::MatchesSnapshot(*pixels, "zoom-selection", "Quarn/Controls/snapshots"));
    Release(149, 94);
    // Zoom is the widget size over the selection size: 201 / 100 = 2.01 across and 101 / 50 = 2.02
    // down.
    EXPECT_FLOAT_EQ(2.01f, xZoom.param.GetValue());
    EXPECT_FLOAT_EQ(2.02f, yZoom.param.GetValue());
    EXPECT_FLOAT_EQ(0.5f, xOffset.param.GetValue());
    EXPECT_FLOAT_EQ(0.5f, yOffset.param.GetValue());
    // Releasing clears the drawn selection.
    EXPECT_EQ(C2DSize(0, 0), selector->GetSelectorGraphics().GetSelection().size);
    ExpectOneCaptureEach(1);
    // The pointer read-out followed the drag.
    EXPECT_FLOAT_EQ(149.0f / 200, x.param.GetValue());
}

TEST_F(ZoomSelector, TheEndPointIsClampedToTheWidgetAtZoomOne)
{
    Make(C2DPoint(20, 20), C2DSize(101, 51));
    Press(70, 45);  // (50, 25) in the selector
    // The release at (175, 25) in the selector is clamped to x = 100, so the selection spans 51 of
    // the 101 pixels.
    Release(195, 45);
    EXPECT_FLOAT_EQ(101.0f / 51, xZoom.param.GetValue());  // the rectangle 50..100
    EXPECT_FLOAT_EQ(1.0f, yZoom.param.GetValue());        // one row: no vertical zoom
    EXPECT_FLOAT_EQ(0.0f, yOffset.param.GetValue());
}

TEST_F(ZoomSelector, AClickKeepsTheZoomAndCentresTheClickedPoint)
{
    Make(C2DPoint(20, 20), C2DSize(101, 51));
    xZoom.param.SetValue(2.0f);
    selector->xControl.SetZoom(2.0f);  // as the skin's link from the zoom parameter does
    Press(95, 45);
    Release(95, 45);
    EXPECT_FLOAT_EQ(2.0f, xZoom.param.GetValue());
    EXPECT_NEAR(0.255f, xOffset.param.GetValue(), 1e-5);  // (75.5 / 100 - 0.5) / (2 - 1)
    EXPECT_FLOAT_EQ(1.0f, yZoom.param.GetValue());
}

TEST_F(ZoomSelector, AZoomAtTheEndOfItsRangeOnlyMovesTheOffset)
{
    Make(C2DPoint(20, 20), C2DSize(101, 51));
    xZoom.param.SetValue(16.0f);
    selector->xControl.SetZoom(16.0f);
    Press(70, 30);
    Release(80, 60);
    // At the top of its 1..16 range the zoom stays at 16, yet the offset is still moved above 0.
    EXPECT_FLOAT_EQ(16.0f, xZoom.param.GetValue());
    EXPECT_GT(xOffset.param.GetValue(), 0.0f);
}

TEST_F(ZoomSelector, ZoomsFarBeyondTheirRangeKeepTheEndPointInsideTheIntRange)
{
    Make(C2DPoint(20, 20), C2DSize(101, 51));
    // Zooms near the float maximum, with zoom positions at both ends; each press and release must
    // still end the edit and keep the selection's x within 2^30.
    for (float zoom : {3.0e38f, 1.0e30f})
    {
        selector->xControl.SetZoom(zoom);
        selector->xControl.SetZoomPosition(1.0f);
        selector->yControl.SetZoom(zoom);
        selector->yControl.SetZoomPosition(-1.0f);
        Press(40, 30);
        Release(90, 60);
        EXPECT_FALSE(xZoom.param.IsCaptured()) << zoom;
        EXPECT_LE(std::abs(selector->GetSelectorGraphics().GetSelection().position.x), 1 << 30) << zoom;
    }
}

TEST_F(ZoomSelector, OptionClickAndRightClickResetTheFour)
{
    Make(C2DPoint(20, 20), C2DSize(101, 51));
    for (CParam* p : {&xZoom, &yZoom, &xOffset, &yOffset})
        p->param.SetValue(p == &xZoom || p == &yZoom ? 4.0f : 0.3f);
    // Option-click puts the zooms back to 1 and the offsets to 0, with one edit each.
    Click(60, 40, NSAlternateKeyMask);
    EXPECT_FLOAT_EQ(1.0f, xZoom.param.GetValue());
    EXPECT_FLOAT_EQ(0.0f, yOffset.param.GetValue());
    ExpectOneCaptureEach(1);
    xZoom.param.SetValue(3.0f);
    Mouse(NSRightMouseDown, 60, 40);
    EXPECT_FLOAT_EQ(3.0f, xZoom.param.GetValue());  // the reset comes with the release
    Mouse(NSRightMouseUp, 60, 40);
    EXPECT_FLOAT_EQ(1.0f, xZoom.param.GetValue());
    ExpectOneCaptureEach(2);
}

TEST_F(ZoomSelector, ASelectorTooLowComputesNoZoomButEndsItsEdits)
{
    // A height of 1 leaves no vertical span; the press still begins the four edits, and the
    // release ends them with the zoom left at 1.
    Make(C2DPoint(20, 20), C2DSize(101, 1));
    auto* target = selector->GetOwnMouseTarget();
    target->OnLeftButtonDown(LightWidgetTest::CMouse(20, 0, true));
    ASSERT_TRUE(xZoom.param.IsCaptured());
    target->OnMouseDrag(LightWidgetTest::CMouse(70, 0, true));
    target->OnLeftButtonUp(LightWidgetTest::CMouse(70, 0));
    EXPECT_FLOAT_EQ(1.0f, xZoom.param.GetValue());
    ExpectOneCaptureEach(1);
}

}  // namespace
