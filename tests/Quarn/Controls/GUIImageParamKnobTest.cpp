/*
 * Tests an image-strip knob that edits a float parameter through simulated AppKit mouse, key and
 * wheel events. The fixture places one knob with five looks of 64 frames each. Each test drives
 * events through the support helpers and reads back the control's position, the drawer's frame or
 * image, and how many edits the parameter saw begin and end. Several tests delete the knob in the
 * middle of a gesture or with a dialog open, to check that the capture and the edit end exactly
 * once.
 */
#include <gtest/gtest.h>

#include <memory>

#include "ControlsTestSupport.h"
#include "Quarn/Controls/FineEditDialogs.h"
#include "Quarn/Controls/GUIImageParamKnob.h"
#include "Quarn/GUI/OSX/Window.h"

using namespace Quarn::DataModel::GUIWidgets;
using namespace ControlsTest;

namespace {

// A knob of 64 frames of 20 x 20 at (20, 60) on a float parameter 0..1 whose default is 0.25.
class Knob : public CWidgetFixture
{
protected:
    void SetUp() override
    {
        CWidgetFixture::SetUp();
        // Once the size is fitted to 20 x 20 at (20, 60), the point (30, 70) used by the tests
        // lies in the knob's middle.
        knob = Place(new CGUIImageParamKnob(p.param), C2DPoint(20, 60));
        CParamKnobGraphics& g = knob->GetKnobGraphics();
        const CColor colours[5] = {CColor(90, 90, 90), CColor(40, 160, 220), CColor(60, 200, 120), CColor(240, 200, 40),
                                   CColor(230, 70, 50)};
        // One strip per look index, each in its own colour. The tests expect look 0 when the knob
        // is disabled and look 3 under the hovering mouse.
        for (int look = 0; look < 5; ++look)
            g.SetImage(look, images.Strip(64, C2DSize(20, 20), colours[look]), nullptr);
        // The frame count is set before fitting, and the first test expects the fitted size to be
        // exactly one 20 x 20 frame.
        g.SetImagesCount(64);
        g.FitSizeToImage();
    }
    float Position() { return knob->GetControl().GetPosition(); }
    int Frame() { return knob->GetKnobGraphics().GetDrawer().GetCurrentFrame(); }

    // Range 0 to 1 with default 0.25, the value every reset gesture below is expected to restore.
    CParam p{0.0f, 1.0f, 0.25f};
    CGUIImageParamKnob* knob = nullptr;
};

TEST_F(Knob, SixtyPixelsOfDragCoverTheRangeAndSixHundredWithShift)
{
    EXPECT_EQ(C2DSize(20, 20), knob->GetSize());
    Mouse(NSMouseMoved, 30, 70);
    Press(30, 70);
    EXPECT_EQ(PushableWidget::ePushed, knob->GetLook().GetValue());
    // 30 pixels up is half the 60-pixel range, so 0.5, within one of the 63 steps between the 64
    // frames.
    Drag(30, 40);
    EXPECT_NEAR(0.5f, Position(), 1.0f / 63);
    Drag(30, 10);
    EXPECT_FLOAT_EQ(1.0f, Position());
    Release(30, 10);
    EXPECT_EQ(1, p.begins.count);
    EXPECT_EQ(1, p.ends.count);
    EXPECT_NE(PushableWidget::ePushed, knob->GetLook().GetValue());

    // The value is reset to 0 so the shifted pass starts from the bottom and counts as a second
    // edit.
    p.param.SetValue(0.0f);
    Mouse(NSMouseMoved, 30, 70);
    Press(30, 70, NSShiftKeyMask);
    // With shift, 300 pixels is half of a 600-pixel range, ten times finer than the plain drag.
    Drag(30, 70 - 300, NSShiftKeyMask);
    EXPECT_NEAR(0.5f, Position(), 0.002f);
    Drag(30, 70 - 600, NSShiftKeyMask);
    EXPECT_FLOAT_EQ(1.0f, Position());
    Release(30, 70 - 600, NSShiftKeyMask);
    EXPECT_EQ(2, p.begins.count);
    EXPECT_EQ(2, p.ends.count);
}

TEST_F(Knob, PressingShiftInTheMiddleOfADragGoesOnWithoutAJump)
{
    Mouse(NSMouseMoved, 30, 75);
    Press(30, 75);
    Drag(30, 45);
    const float half = Position();
    EXPECT_NEAR(0.5f, half, 1.0f / 63);
    // Shift arrives at the same point, so the position must stay where the unshifted drag left it.
    Drag(30, 45, NSShiftKeyMask);
    EXPECT_FLOAT_EQ(half, Position());
    // 60 more pixels at the shifted scale of 600 add 60 / 600 = 0.1 to the value reached so far.
    Drag(30, -15, NSShiftKeyMask);
    EXPECT_NEAR(half + 0.1f, Position(), 0.002f);
    Release(30, -15);
    EXPECT_EQ(1, p.begins.count);
    EXPECT_EQ(1, p.ends.count);
}

TEST_F(Knob, FramesFollowThePositionAndStripsTheLook)
{
    struct
    {
        float value;
        int frame;
    } cases[] = {{0.0f, 0}, {1.0f, 63}, {0.5f, 32}, {0.25f, 16}};
    // The frame is the value times 63 rounded to the nearest frame, for example 0.5 * 63 = 31.5
    // gives 32 and 0.25 * 63 = 15.75 gives 16.
    for (const auto& c : cases)
    {
        p.param.SetValue(c.value);
        EXPECT_EQ(c.frame, Frame()) << c.value;
    }
    // The same rounding over n frames: 0.125 * (5 - 1) = 0.5 rounds up to 1, 0.124 * 4 = 0.496
    // rounds to 0, and with a single frame every value is frame 0.
    EXPECT_EQ(GetFilmStripFrame(0.124f, 5), 0);
    EXPECT_EQ(GetFilmStripFrame(0.125f, 5), 1);
    EXPECT_EQ(GetFilmStripFrame(0.49f, 2), 0);
    EXPECT_EQ(GetFilmStripFrame(0.5f, 2), 1);
    EXPECT_EQ(GetFilmStripFrame(0.7f, 1), 0);
    knob->SetEnabled(false);
    EXPECT_EQ(0, knob->GetKnobGraphics().GetDrawer().GetCurrentImage());
    knob->SetEnabled(true);
    Mouse(NSMouseMoved, 30, 70);
    EXPECT_EQ(3, knob->GetKnobGraphics().GetDrawer().GetCurrentImage());
}

TEST_F(Knob, KeysStepByOneFrameOrOnePixelEachInOneEditPerPress)
{
    Mouse(NSMouseMoved, 30, 70);  // the knob takes the focus
    ASSERT_TRUE(knob->HasFocus());
    // With 64 frames one arrow step is one frame, 1 / 63 of the range.
    KeyDown(kUp);
    EXPECT_FLOAT_EQ(1.0f / 63, Position());
    KeyDown(kUp);  // auto-repeat: the same edit
    EXPECT_EQ(1, p.begins.count);
    EXPECT_EQ(0, p.ends.count);
    KeyUp(kUp);
    EXPECT_EQ(1, p.ends.count);
    EXPECT_FLOAT_EQ(2.0f / 63, Position());

    // With positions count -1 the keys step by one pixel of the 60-pixel range instead of by one
    // frame, so Up adds 1 / 60 and Page Down takes 5 / 60.
    knob->GetControl().SetPositionsCount(-1);
    p.param.SetValue(0.5f);
    Key(kUp);
    EXPECT_FLOAT_EQ(0.5f + 1.0f / 60, Position());
    Key(kPageDown);
    EXPECT_FLOAT_EQ(0.5f + 1.0f / 60 - 5.0f / 60, Position());
    // When reversed, '+' still raises the value, while Up now lowers it by the same step and
    // returns the value to where it was before '+'.
    knob->GetControl().SetReverse(true);
    const float before = p.param.GetValue();
    Key("+");
    EXPECT_GT(p.param.GetValue(), before);
    Key(kUp);
    EXPECT_FLOAT_EQ(before, p.param.GetValue());
    const int begins = p.begins.count;
    Key("d");
    EXPECT_FLOAT_EQ(0.25f, p.param.GetValue());
    EXPECT_EQ(begins, p.begins.count);  // the D key resets outside any edit
}

TEST_F(Knob, TheWheelMovesOnePositionOrOnePixelPerNotch)
{
    // With 11 positions a notch moves one position, 1 / 10 of the range. With positions count -1 a
    // notch moves one pixel (1 / 60), and with shift a tenth of that (1 / 600). Each notch is its
    // own edit, so three edits in all.
    knob->GetControl().SetPositionsCount(11);
    Mouse(NSMouseMoved, 30, 70);
    AppKitDriver::SendScroll(window, At(30, 70), 1.0f);
    EXPECT_FLOAT_EQ(0.1f, Position());
    knob->GetControl().SetPositionsCount(-1);
    p.param.SetValue(0.0f);
    AppKitDriver::SendScroll(window, At(30, 70), 1.0f);
    EXPECT_FLOAT_EQ(1.0f / 60, Position());
    AppKitDriver::SendScroll(window, At(30, 70), 1.0f, NSShiftKeyMask);
    EXPECT_FLOAT_EQ(1.0f / 60 + 1.0f / 600, Position());
    EXPECT_EQ(3, p.begins.count);
    EXPECT_EQ(3, p.ends.count);
}

TEST_F(Knob, OptionClickAndRightClickResetInOneEdit)
{
    p.param.SetValue(1.0f);
    Click(30, 70, NSAlternateKeyMask);
    EXPECT_FLOAT_EQ(0.25f, p.param.GetValue());
    EXPECT_EQ(1, p.begins.count);
    EXPECT_EQ(1, p.ends.count);
    EXPECT_NE(PushableWidget::ePushed, knob->GetLook().GetValue());

    p.param.SetValue(1.0f);
    // A right press resets at once and opens an edit that ends only on the right release.
    Mouse(NSRightMouseDown, 30, 70);
    EXPECT_FLOAT_EQ(0.25f, p.param.GetValue());
    EXPECT_EQ(2, p.begins.count);
    EXPECT_EQ(1, p.ends.count);
    Mouse(NSRightMouseUp, 30, 70);
    EXPECT_EQ(2, p.ends.count);
}

TEST_F(Knob, ADragEndsItsCaptureWhenReleasedOutsideOrWhenTheKnobGoes)
{
    Mouse(NSMouseMoved, 30, 70);
    Press(30, 70);
    // The release lands outside the knob, yet it must still end the edit and free the capture.
    Drag(150, 40);
    Release(280, 190);
    EXPECT_EQ(1, p.begins.count);
    EXPECT_EQ(1, p.ends.count);
    EXPECT_FALSE(p.param.IsCaptured());

    Mouse(NSMouseMoved, 30, 70);
    Press(30, 70);
    Drag(30, 50);
    EXPECT_TRUE(p.param.IsCaptured());
    // Deleting the knob mid-drag must end the edit itself. The later release must then not end it
    // a second time.
    root->RemoveChild(knob);
    delete knob;
    knob = nullptr;
    EXPECT_FALSE(p.param.IsCaptured());
    EXPECT_EQ(2, p.ends.count);
    Release(30, 50);
    EXPECT_EQ(2, p.ends.count);
}

// The fine-edit dialog of the text widgets opens through the seam the knob's gestures call.
struct CDialogLog
{
    // Shared log of dialog openings and deletions, cleared at the start of the test that installs
    // this opener.
    static std::vector<std::string> entries;
    struct CDialog : Quarn::GUI::CWindow
    {
        ~CDialog() override { entries.push_back("deleted"); }
        // Returns false from CreateNative; the test only uses this class for the entry its
        // destructor logs.
        bool CreateNative(void*) override { return false; }
    };
    static Quarn::GUI::IWindow* Open(Quarn::DataModel::Controls::IParamControl&, Quarn::GUI::ILightWidget&,
                                     const C2DPoint& at)
    {
        // Logs the point it is given, so the test can tell the mouse's opening point from the
        // knob's screen corner.
        entries.push_back("open " + std::to_string(at.x) + "," + std::to_string(at.y));
        return new CDialog();
    }
};
std::vector<std::string> CDialogLog::entries;

TEST_F(Knob, DoubleClickAndTheEKeyOpenOneFineEditDialog)
{
    // The previous opener is kept so it can be put back at the end for the tests that expect the
    // standard panel.
    const FineEditDialogOpener before = SetFineEditDialogOpener(&CDialogLog::Open);
    CDialogLog::entries.clear();
    const C2DPoint corner = Quarn::GUI::GetLightWidgetScreenPosition(knob);
    Mouse(NSMouseMoved, 30, 70);
    Click(30, 70);
    DoubleClick(30, 70);
    ASSERT_EQ(1u, CDialogLog::entries.size());
    EXPECT_NE(nullptr, knob->GetMouseControl().GetFineEditDialog());
    Click(30, 70);
    DoubleClick(30, 70);
    Key("e");
    // The second double click deletes the first dialog and opens another at the same point. 'E'
    // then opens the keyboard control's dialog at the knob's screen corner.
    EXPECT_EQ((std::vector<std::string>{CDialogLog::entries[0], "deleted", CDialogLog::entries[0],
                                        "open " + std::to_string(corner.x) + "," + std::to_string(corner.y)}),
              CDialogLog::entries);
    root->RemoveChild(knob);
    delete knob;
    knob = nullptr;
    EXPECT_EQ(6u, CDialogLog::entries.size());  // both controls let their dialog go
    // Restores the opener, so the next test's double click yields the system panel that it casts
    // to.
    SetFineEditDialogOpener(before);
}

TEST_F(Knob, ItsFineEditPanelIsOneEditThatEndsWhenTheKnobGoes)
{
    Mouse(NSMouseMoved, 30, 70);
    Click(30, 70);
    DoubleClick(30, 70);
    auto* panel = dynamic_cast<CGUISysParamFineEditDialog*>(knob->GetMouseControl().GetFineEditDialog());
    ASSERT_NE(nullptr, panel);
    EXPECT_NE(nullptr, panel->GetNativeHandle());
    // The double click's release does not end the panel's edit; the panel is key.
    EXPECT_TRUE(p.param.IsCaptured());
    EXPECT_TRUE(panel->HasFocus());
    // A click back on the knob takes the keyboard from the panel, which closes and ends its edit.
    Click(30, 70);
    WidgetTest::TurnRunLoop();
    EXPECT_EQ(nullptr, panel->GetNativeHandle());
    EXPECT_FALSE(p.param.IsCaptured());
    EXPECT_EQ(p.begins.count, p.ends.count);
    // 'E' opens the keyboard's panel, one edit that the release of 'E' does not end.
    const int begins = p.begins.count;
    Key("e");
    // The mouse control still holds the closed panel's pointer, while 'E' gives the keyboard
    // control a dialog of its own.
    EXPECT_EQ(static_cast<Quarn::GUI::IWindow*>(panel), knob->GetMouseControl().GetFineEditDialog());
    EXPECT_NE(nullptr, knob->GetKeyboardControl().GetFineEditDialog());
    EXPECT_TRUE(p.param.IsCaptured());
    EXPECT_EQ(begins + 1, p.begins.count);
    // The knob goes with its panel open: the edit ends once.
    root->RemoveChild(knob);
    delete knob;
    knob = nullptr;
    EXPECT_FALSE(p.param.IsCaptured());
    EXPECT_EQ(p.begins.count, p.ends.count);
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.01, false);
}

TEST_F(Knob, Snapshots)
{
    for (float value : {0.0f, 0.5f, 1.0f})
    {
        p.param.SetValue(value);
        auto pixels = WidgetTest::Snapshot(window);
        // Names the snapshots knob-0, knob-50 and knob-100 from the value in hundredths.
        const std::string name = "knob-" + std::to_string(int(value * 100));
        EXPECT_TRUE(GraphicsTest::MatchesSnapshot(*pixels, name.c_str(), "Quarn/Controls/snapshots"));
    }
}

}  // namespace
