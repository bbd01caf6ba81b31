/*
 * Checks the text views of a capture parameter. CParamTextViewer turns the parameter's value and
 * description into text through its formatter and follows changes to both. It also repeats the
 * parameter's capture events, moves to another parameter on Connect and detaches from all events
 * when destroyed. CParamTextControl also parses typed text, clamps it into the range and writes it
 * to the parameter, and its capture is the parameter's own. The tests cover numbers that could
 * read as "-0".
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>

#include "Quarn/DataModel/CaptureTestHelpers.h"
#include "Quarn/DataModel/DataModelTestHelpers.h"
#include "Quarn/DataModel/CaptureParam.h"
#include "Quarn/DataModel/EnumToText.h"
#include "Quarn/DataModel/ParamControl.h"
#include "Quarn/DataModel/ParamTextViewer.h"

using namespace Quarn;
using namespace Quarn::DataModel;
using namespace Quarn::DataModel::Controls;
using namespace Quarn::DataModel::Objects;
using QuarnTest::EventLog;
using QuarnTest::Events;

namespace {

// A gain parameter -20..20 dB.
class ParamTextViewerFixture : public ::testing::Test
{
protected:
    ParamTextViewerFixture()
    {
        // A float parameter with range -20..20 in dB, set to 1.5. The other parameter stays unset
        // for the Connect test.
        QuarnTest::SetRange(param.GetParamInfo(), eParamTypeFloat, -20, 20);
        param.GetParamInfo().SetUnit("dB");
        param.SetValue(1.5f);
    }
    CCaptureParam param;
    CCaptureParam other;
};

}  // namespace

TEST_F(ParamTextViewerFixture, ShowsTheParameterTextAndUnit)
{
    CParamTextViewer viewer(param);
    // The default template prints the value with two decimals, a space and the unit.
    EXPECT_STREQ(viewer.GetValue(), "1.50 dB");
    EventLog log;
    log.Watch(viewer.GetValueChangedEvent(), "text");
    param.SetValue(-3);
    EXPECT_STREQ(viewer.GetValue(), "-3.00 dB");
    // Setting the same value again fires no text change, so only one event is logged.
    param.SetValue(-3);
    EXPECT_EQ(log.events, (Events{"text"}));
    // A unit change in the description re-formats the text and fires the second event.
    param.GetParamInfo().SetUnit("Hz");
    EXPECT_STREQ(viewer.GetValue(), "-3.00 Hz");
    EXPECT_EQ(log.events.size(), 2u);
    // The owning widget's template re-formats at once.
    viewer.GetFormatter().SetContent("{value}");
    // The bare {value} reads "-3.0", unlike the "-3.00" of the default template.
    EXPECT_STREQ(viewer.GetValue(), "-3.0");
}

TEST(ParamTextViewer, EnumerationShowsItsTextsWithAnEmptyUnit)
{
    CCaptureParam param;
    QuarnTest::SetRange(param.GetParamInfo(), eParamTypeBoolean, 0, 1);
    param.GetParamInfo().SetValueToText(new CEnumToText("Off;On", 0), true);
    CParamTextViewer viewer(param);
    // The enumeration name is followed by a space from the empty unit.
    EXPECT_STREQ(viewer.GetValue(), "Off ");
    param.SetValue(1);
    EXPECT_STREQ(viewer.GetValue(), "On ");
    // Whole-number kinds print their plain value without decimals.
    viewer.GetFormatter().SetContent("{value}");
    EXPECT_STREQ(viewer.GetValue(), "1");
}

TEST_F(ParamTextViewerFixture, RefiresTheParameterCapture)
{
    CParamTextViewer viewer(param);
    EventLog log;
    log.Watch(viewer.GetCaptureBeginEvent(), "begin",
              [&] { log.events.push_back(viewer.IsCaptured() ? "yes" : "no"); });
    log.Watch(viewer.GetCaptureEndEvent(), "end");
    param.BeginCapture();
    param.EndCapture();
    EXPECT_EQ(log.events, (Events{"begin", "yes", "end"}));
}

TEST_F(ParamTextViewerFixture, ConnectLeavesTheFirstParameter)
{
    QuarnTest::SetRange(other.GetParamInfo(), eParamTypeFloat, 0, 100);
    CParamTextViewer viewer(param);
    // After Connect only the other parameter counts: its value 0 and empty unit read "0.00 ".
    viewer.Connect(other);
    EXPECT_STREQ(viewer.GetValue(), "0.00 ");
    QuarnTest::EventCounter text(viewer.GetValueChangedEvent());
    param.SetValue(7);
    param.GetParamInfo().SetUnit("x");
    param.BeginCapture();
    // Value, unit and capture changes on the first parameter no longer reach the viewer.
    EXPECT_EQ(text.count, 0);
    EXPECT_FALSE(viewer.IsCaptured());
    other.SetValue(7);
    EXPECT_EQ(text.count, 1);
    EXPECT_STREQ(viewer.GetValue(), "7.00 ");
}

TEST_F(ParamTextViewerFixture, DestroyedViewerLeavesParameterAndDescription)
{
    {
        CParamTextViewer viewer(param);
    }
    // The destructor removed every listener the viewer had added to the parameter and its
    // description.
    EXPECT_EQ(QuarnTest::ListenerCount(param.GetValueChangedEvent()), 0);
    EXPECT_EQ(QuarnTest::ListenerCount(param.GetCaptureBeginEvent()), 0);
    EXPECT_EQ(QuarnTest::ListenerCount(param.GetCaptureEndEvent()), 0);
    EXPECT_EQ(QuarnTest::ListenerCount(param.GetInfo().GetChangedEvent()), 0);
}

TEST(ParamTextControl, TypedNumbersAreClampedAndWritten)
{
    CCaptureParam param;
    QuarnTest::SetRange(param.GetParamInfo(), eParamTypeFloat, 0, 10);
    param.SetValue(4);
    CParamTextControl control(param);
    struct Case
    {
        const char* typed;
        float value;
        const char* shown;
    } cases[] = {
        {"12abc", 10, "10.00 "},
        {"abc", 10, "10.00 "},
        {"  2.5 dB", 2.5f, "2.50 "},
        {"1.5k", 1.5f, "1.50 "},
        {"-4", 0, "0.00 "},
        {"", 0, "0.00 "},
        {nullptr, 0, "0.00 "},
        {"3e0", 3, "3.00 "},
        // "nan" reads as no number; infinities clamp like any other number.
        {"nan", 3, "3.00 "},
        {"-nan(1)", 3, "3.00 "},
        {"inf", 10, "10.00 "},
        {"-infinity", 0, "0.00 "},
    };
    // Cases run in order on one parameter, so unreadable text keeps the value left by the case
    // before it. For example, "abc" keeps the 10 from "12abc" and "nan" keeps the 3 from "3e0".
    // The leading number is read and trailing text is ignored, so "1.5k" gives 1.5, and the result
    // is clamped to 0..10.
    for (const Case& c : cases)
    {
        control.SetValue(c.typed);
        EXPECT_FLOAT_EQ(param.GetValue(), c.value) << (c.typed ? c.typed : "null");
        EXPECT_STREQ(control.GetValue(), c.shown) << (c.typed ? c.typed : "null");
    }
}

// The value 0 reads "0" however it was made: a control moved to the middle of an integer axis
// -5..5 (again and again, as a drag passes it), or "-0" typed into the fine-edit field, whose
// text control shows the number alone with six decimals.
TEST(ParamTextControl, ZeroNeverReadsMinusZero)
{
    CCaptureParam steps;
    QuarnTest::SetRange(steps.GetParamInfo(), eParamTypeInteger, -5, 5);
    // A knob position maps onto -5..5: 0.8 gives -5 + 0.8 × 10 = 3, and 0.5 gives 0.
    CParamControl knob(steps);
    CParamTextViewer text(steps);
    text.GetFormatter().SetContent("{value}");
    // Passing zero several times checks that repeated moves still read "0".
    for (int drag = 0; drag < 3; ++drag)
    {
        knob.SetPosition(0.8f);
        EXPECT_STREQ(text.GetValue(), "3");
        knob.SetPosition(0.5f);
        EXPECT_STREQ(text.GetValue(), "0") << drag;
    }

    CCaptureParam gain;
    QuarnTest::SetRange(gain.GetParamInfo(), eParamTypeFloat, -20, 20);
    gain.SetValue(4);
    CParamTextControl field(gain);
    field.GetFormatter().SetContent("{value}");
    // "%f" prints six decimals, so any text that could become -0 must read "0.000000".
    field.GetFormatter().SetValueFormat("%f");
    for (const char* typed : {"-0", "-0.0000001", "4", "-0.0"})
    {
        field.SetValue(typed);
        EXPECT_EQ(typed[0] == '4' ? "4.000000" : std::string("0.000000"), field.GetValue()) << typed;
    }
    EXPECT_FALSE(std::signbit(gain.GetValue()));
    // Numbers beyond any float, and a negative one too small for a float, are held in the range
    // before they become floats.
    const std::pair<const char*, float> beyond[] = {{"1e39", 20.0f}, {"-1e39", -20.0f}, {"-1e-50", 0.0f}};
    for (const auto& typed : beyond)
    {
        field.SetValue(typed.first);
        EXPECT_EQ(typed.second, gain.GetValue()) << typed.first;
    }
    EXPECT_FALSE(std::signbit(gain.GetValue()));
}

TEST(ParamTextControl, TypedTextShowsBeforeTheFormattedValue)
{
    CCaptureParam param;
    QuarnTest::SetRange(param.GetParamInfo(), eParamTypeFloat, 0, 10);
    param.SetValue(4);
    CParamTextControl control(param);
    EventLog log;
    log.Watch(control.GetValueChangedEvent(), "text", [&] { log.events.push_back(control.GetValue()); });
    // Unreadable text is shown as typed first. It is then replaced by the formatted value of the
    // unchanged parameter, which fires a second event.
    control.SetValue("abc");
    EXPECT_EQ(log.events, (Events{"text", "abc", "text", "4.00 "}));
    log.events.clear();
    // Typing the formatted text again fires only once.
    control.SetValue("4.00 ");
    EXPECT_EQ(log.events, (Events{"text", "4.00 "}));
}

TEST(ParamTextControl, CaptureIsTheParameterCapture)
{
    CCaptureParam param;
    CCaptureParam other;
    CParamTextControl control(param);
    QuarnTest::EventCounter begun(control.GetCaptureBeginEvent());
    // Capturing the control captures the parameter and fires the control's begin event.
    control.BeginCapture();
    EXPECT_TRUE(param.IsCaptured());
    EXPECT_TRUE(control.IsCaptured());
    EXPECT_EQ(begun.count, 1);
    control.EndCapture();
    EXPECT_FALSE(param.IsCaptured());
    // After Connect, both editing and capture move to the other parameter.
    control.Connect(other);
    const ICaptureParam* edited = &other;
    EXPECT_EQ(&control.GetEditableParam(), edited);
    control.BeginCapture();
    EXPECT_TRUE(other.IsCaptured());
    control.EndCapture();
}
