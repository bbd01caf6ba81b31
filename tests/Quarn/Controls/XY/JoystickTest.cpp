/*
 * Tests the image joystick, which places a thumb image over the widget from two parameters and
 * changes those parameters when the thumb is dragged. The fixture's thumb centre runs from the
 * margin at 10 to 90 pixels on each axis, with y counted upwards, so a parameter step of 0.1 is 8
 * pixels. The mouse tests move the pointer twice before each press, then check parameter values,
 * the begin and end edit counts and one snapshot taken mid-drag. The other tests check ranges with
 * large margins, a disabled axis, hit testing for a look without an image, and the centre of an
 * odd-sized thumb.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "Quarn/Controls/ControlsTestSupport.h"
#include "Quarn/Controls/XY/GUIImageParamJoystick.h"
#include "Quarn/Graphics/Image.h"

using namespace Quarn::DataModel::GUIWidgets;
using namespace ControlsTest;

namespace {

// A 100 x 100 joystick at (40, 20) with margins 10 and a thumb of 20 x 20, on three parameters 0..1.
class Joystick : public CWidgetFixture
{
protected:
    // Only the normal and mouse-over looks get images; the disabled look has none, which a later
    // test relies on.
    void SetUp() override
    {
        CWidgetFixture::SetUp();
        stick = Place(new CGUIImageParamJoystick(x.param, y.param, z.param), C2DPoint(40, 20));
        auto& g = stick->GetJoystickGraphics();
        g.SetImage(PushableWidget::eNormal, images.Block(C2DSize(20, 20), CColor(40, 160, 220)), nullptr);
        g.SetImage(PushableWidget::eMouseOver, images.Block(C2DSize(20, 20), CColor(240, 200, 40)), nullptr);
        g.SetHMargin(10);
        g.SetVMargin(10);
        stick->SetSize(C2DSize(100, 100));
    }
    // Removes the joystick before the fixture's parameters are destroyed.
    void TearDown() override
    {
        root->RemoveAllChildren();
        CWidgetFixture::TearDown();
    }
    // Top-left corner of the thumb image, in widget coordinates.
    C2DPoint Thumb() { return stick->GetJoystickGraphics().GetThumbPosition(); }

    CParam x, y, z;
    CGUIImageParamJoystick* stick = nullptr;
};

TEST_F(Joystick, TheThumbCentreRunsBetweenTheMargins)
{
    // Value 0 puts the centre at (10, 90) with y upwards, so the 20 × 20 image's corner is at (0,
    // 80); at 1 the centre is (90, 10) and the corner (80, 0).
    EXPECT_EQ(C2DPoint(0, 80), Thumb());
    x.param.SetValue(1.0f);
    y.param.SetValue(1.0f);
    EXPECT_EQ(C2DPoint(80, 0), Thumb());
    x.param.SetValue(0.5f);
    y.param.SetValue(0.5f);
    EXPECT_EQ(C2DPoint(40, 40), Thumb());
    // A range is the size less both margins: 100 − 2 × 10 = 80, then 60 once the horizontal margin
    // is 20, while y keeps 80.
    EXPECT_EQ(80.0f, stick->GetMouseControl().xRange);
    stick->GetJoystickGraphics().SetHMargin(20);
    EXPECT_EQ(60.0f, stick->GetMouseControl().xRange);
    EXPECT_EQ(60.0f, stick->GetKeyboardControl().xRange);
    EXPECT_EQ(80.0f, stick->GetKeyboardControl().yRange);
    EXPECT_EQ(40.0f, stick->GetMouseControl().zRange);
}

TEST_F(Joystick, MarginsOfAnySizeGiveRangesAndThumbsWithoutOverflow)
{
    auto& g = stick->GetJoystickGraphics();
    // The expected range is worked out in float, so for 2147483647 it is 100 − 4294967294, about
    // −4.29e9, rather than a wrapped int; the thumb must stay within 2^30 for every margin.
    for (int margin : {2147483647, -2147483647 - 1, 1500000000})
    {
        g.SetHMargin(margin);
        g.SetVMargin(margin);
        x.param.SetValue(1.0f);
        y.param.SetValue(0.0f);
        const C2DPoint thumb = Thumb();
        EXPECT_LE(std::abs(thumb.x), 1 << 30) << margin;
        EXPECT_LE(std::abs(thumb.y), 1 << 30) << margin;
        EXPECT_EQ(100.0f - 2.0f * float(margin), stick->GetMouseControl().xRange) << margin;
    }
}

TEST_F(Joystick, TheThumbFollowsTheGrabbedPointPixelForPixel)
{
    x.param.SetValue(0.5f);
    y.param.SetValue(0.5f);
    // Beside the thumb nothing is hit.
    Mouse(NSMouseMoved, 45, 25);
    Mouse(NSMouseMoved, 50, 30);
    // The pointer is at (10, 10) in the widget, outside the thumb spanning 40..60 on both axes, so
    // this drag starts no edit.
    Press(50, 30);
    Drag(60, 30);
    Release(60, 30);
    EXPECT_FLOAT_EQ(0.5f, x.param.GetValue());
    EXPECT_EQ(0, x.begins.count);
    // On the thumb: (80, 60) is the thumb at (40 + 40, 20 + 40), grabbed at its middle.
    Mouse(NSMouseMoved, 88, 69);
    Mouse(NSMouseMoved, 90, 70);
    Press(90, 70);
    // A move of (+16, −8) puts the centre at (66, 42): x = (66 − 10) / 80 = 0.7 and y = (90 − 42)
    // / 80 = 0.6, with the thumb corner at (56, 32).
    Drag(106, 62);
    EXPECT_EQ(C2DPoint(56, 32), Thumb());
    // The snapshot is taken before the release, while the drag is still in progress.
    auto pixels = WidgetTest::Snapshot(window);
    EXPECT_TRUE(GraphicsTest::MatchesSnapshot(*pixels, "joystick-drag", "Quarn/Controls/snapshots"));
    Release(106, 62);
    EXPECT_FLOAT_EQ(0.7f, x.param.GetValue());
    EXPECT_FLOAT_EQ(0.6f, y.param.GetValue());
    EXPECT_EQ(1, x.begins.count);
    EXPECT_EQ(1, y.ends.count);
}

TEST_F(Joystick, ADisabledAxisStaysWhereItIs)
{
    stick->yControl.SetEnabled(false);
    x.param.SetValue(0.5f);
    y.param.SetValue(0.5f);
    Mouse(NSMouseMoved, 88, 69);
    Mouse(NSMouseMoved, 90, 70);
    Press(90, 70);
    // A move of (+8, −20): x goes to (58 − 10) / 80 = 0.6, while the disabled y axis ignores its
    // 20 pixels.
    Drag(98, 50);
    Release(98, 50);
    EXPECT_FLOAT_EQ(0.6f, x.param.GetValue());
    EXPECT_FLOAT_EQ(0.5f, y.param.GetValue());
}

TEST_F(Joystick, ALookWithoutAnImageIsDrawnAndHitNowhere)
{
    stick->SetEnabled(false);  // the disabled look has no image
    EXPECT_EQ(PushableWidget::eDisabled, stick->GetLook().GetValue());
    // (5, 85) lies inside the thumb's box at (0, 80) for values of 0, yet with no image for the
    // disabled look nothing is hit there.
    EXPECT_FALSE(stick->GetJoystickGraphics().HitTest(C2DPoint(5, 85)));
    stick->SetEnabled(true);
    EXPECT_TRUE(stick->GetJoystickGraphics().HitTest(C2DPoint(5, 85)));
}

TEST_F(Joystick, AnOddThumbHasItsCentreRoundedDown)
{
    stick->GetJoystickGraphics().SetImage(PushableWidget::eNormal, images.Block(C2DSize(21, 21), CColor(1, 2, 3)), nullptr);
    EXPECT_EQ(C2DPoint(0, 80), Thumb());  // centre (10, 10) at (10, 90)
}

}  // namespace
