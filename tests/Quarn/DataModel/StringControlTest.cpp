/*
 * Checks the string viewer and the string control that sit over a capture string. The viewer
 * republishes the string's value changes and description, but only when the text it shows really
 * changes, and it ignores the string's captures. The control adds editing: BeginEdit and EndEdit
 * nest into one capture of the target, and writes go through to the target. Connect moves the
 * target without closing an open edit.
 */
#include <gtest/gtest.h>

#include "Quarn/DataModel/CaptureTestHelpers.h"
#include "Quarn/DataModel/DataModelTestHelpers.h"
#include "Quarn/DataModel/CaptureString.h"
#include "Quarn/DataModel/StringControl.h"

using namespace Quarn;
using namespace Quarn::DataModel;
using namespace Quarn::DataModel::Controls;
using namespace Quarn::DataModel::Objects;
using QuarnTest::EventLog;
using QuarnTest::Events;

namespace {
class StringControlFixture : public ::testing::Test
{
protected:
    StringControlFixture()
    {
        first.SetValue("abc");
        same.SetValue("abc");
        different.SetValue("abd");
    }
    CCaptureString first, same, different;
};
}  // namespace

TEST_F(StringControlFixture, SwitchingFiresOnlyWhenTheVisibleTextChanges)
{
    CBaseStringViewer viewer(first);
    QuarnTest::EventCounter changed(viewer.GetValueChangedEvent());
    // same also holds "abc", so switching to it fires nothing. different shows "abd" and fires
    // once.
    viewer.SetString(same);
    EXPECT_EQ(changed.count, 0);
    viewer.SetString(different);
    EXPECT_EQ(changed.count, 1);
    EXPECT_STREQ(viewer.GetValue(), "abd");
    EXPECT_EQ(&viewer.GetInfo(), &different.GetInfo());
    // After the switch only the current string is followed: a change of first is ignored, while a
    // change of different fires.
    first.SetValue("old");
    EXPECT_EQ(changed.count, 1);
    different.SetValue("new");
    EXPECT_EQ(changed.count, 2);
    EXPECT_STREQ(viewer.GetValue(), "new");
}

TEST_F(StringControlFixture, ViewerDoesNotFollowTheStringCapture)
{
    CBaseStringViewer viewer(first);
    QuarnTest::EventCounter begun(viewer.GetCaptureBeginEvent());
    first.BeginCapture();
    EXPECT_FALSE(viewer.IsCaptured());
    EXPECT_EQ(begun.count, 0);
    first.EndCapture();
}

TEST_F(StringControlFixture, EditIsOneCaptureOfTheTarget)
{
    CStringControl control(first);
    EventLog log;
    log.Watch(control.GetCaptureBeginEvent(), "control begin");
    log.Watch(first.GetCaptureBeginEvent(), "string begin");
    log.Watch(control.GetCaptureEndEvent(), "control end");
    log.Watch(first.GetCaptureEndEvent(), "string end");
    control.BeginEdit();
    // The second BeginEdit and the first EndEdit are only counted, so the log holds one pair, with
    // the control's event before the string's on both sides.
    control.BeginEdit();
    EXPECT_TRUE(control.IsCaptured());
    control.EndEdit();
    control.EndEdit();
    EXPECT_EQ(log.events, (Events{"control begin", "string begin", "control end", "string end"}));
}

TEST_F(StringControlFixture, WritesOutsideAnEditAndThroughTheCaptureInterface)
{
    CStringControl control(first);
    QuarnTest::EventCounter changed(control.GetValueChangedEvent());
    control.SetText("typed");
    EXPECT_STREQ(first.GetValue(), "typed");
    ICaptureStringObject& writable = control;
    writable.SetValue("through");
    EXPECT_STREQ(first.GetValue(), "through");
    // Writing the same text again fires no change, so the count stays at two.
    writable.SetValue("through");
    EXPECT_EQ(changed.count, 2);
    writable.BeginCapture();
    EXPECT_TRUE(first.IsCaptured());
    writable.EndCapture();
    EXPECT_FALSE(first.IsCaptured());
}

TEST_F(StringControlFixture, ConnectMovesTheTargetWithoutEndingTheEdit)
{
    CStringControl control(first);
    control.BeginEdit();
    // The edit's capture stays with the control. first keeps the capture it got at BeginEdit, and
    // different never receives one.
    control.Connect(different);
    EXPECT_TRUE(control.IsCaptured());
    control.SetText("moved");
    EXPECT_STREQ(different.GetValue(), "moved");
    EXPECT_STREQ(first.GetValue(), "abc");
    control.EndEdit();
    EXPECT_TRUE(first.IsCaptured());  // the first string's capture is left to its owner
    EXPECT_FALSE(different.IsCaptured());
    first.EndCapture();
}

TEST_F(StringControlFixture, DestroyedViewerLeavesTheString)
{
    {
        CStringControl control(first);
    }
    // Once the control is destroyed, no listener of it remains on the string.
    EXPECT_EQ(QuarnTest::ListenerCount(first.GetValueChangedEvent()), 0);
}
