/*
 * Drives a text edit box bound to a capture-text value through synthetic AppKit key events, then
 * checks the value, the native field and a listener log together. SetUp hooks three logging
 * commands to the value's capture-begin, capture-end and value-changed events, and TearDown
 * unhooks them before the base fixture tears down. Each test then reads the order of notices from
 * one shared log. Tests create the box in the fixture's container and select all to give it focus
 * before typing.
 */
#include "Quarn/DataModel/CaptureText.h"
#include "Quarn/GUI/OSX/ControlsTestSupport.h"
#include "Quarn/GUI/OSX/OSXNative.h"
#include "Quarn/GUI/OSX/TextEditBoxBase.h"

namespace {

using namespace Quarn;
using namespace Quarn::GUI;
using WidgetTest::CLogCommand;

class TextEditBoxFixture : public WidgetTest::CControlFixture
{
protected:
    void SetUp() override
    {
        CControlFixture::SetUp();
        text.GetCaptureBeginEvent().AddListener(begin);
        text.GetCaptureEndEvent().AddListener(end);
        text.GetValueChangedEvent().AddListener(changed);
    }
    void TearDown() override
    {
        text.GetCaptureBeginEvent().RemoveListener(&begin);
        text.GetCaptureEndEvent().RemoveListener(&end);
        text.GetValueChangedEvent().RemoveListener(&changed);
        CControlFixture::TearDown();
    }
    // Clicks into the field and types.
    void Type(const char* characters, NSUInteger flags = 0)
    {
        // Each character goes to the window as a key-down and then a key-up, so the field sees a
        // whole keystroke. The Return-key test sends the two halves apart to see which one is
        // reported.
        AppKitDriver::SendKey(window, NSKeyDown, characters, flags);
        AppKitDriver::SendKey(window, NSKeyUp, characters, flags);
    }
    std::string Shown(Widgets::CTextEditBoxBase& box)
    {
        return NSStringToStd(ObjCSend<id>(Native(box), "stringValue"));
    }

    // Every test starts from the value "Gain", which the box shows on creation and which the
    // destroy and copy checks expect back.
    DataModel::CCaptureText text{"Gain"};
    std::vector<std::string> log;
    CLogCommand begin{log, "begin"};
    CLogCommand end{log, "end"};
    CLogCommand changed{log, "changed"};
};

TEST_F(TextEditBoxFixture, AnEditIsOneCaptureAndTheValueFollowsWhileTyping)
{
    Widgets::CTextEditBoxBase box(&text);
    // Before it is created, the box already reports a default size of 75 by 23.
    EXPECT_EQ(Core::C2DSize(75, 23), box.GetSize());
    ASSERT_TRUE(box.Create(&container));
    EXPECT_EQ("Gain", Shown(box));
    EXPECT_TRUE(ObjCSend<BOOL>(ObjCSend<id>(Native(box), "cell"), "isScrollable"));

    box.SelectAll();
    EXPECT_TRUE(box.HasFocus());
    Type("L");
    EXPECT_TRUE(text.IsCaptured());
    Type("o");
    EXPECT_STREQ("Lo", text.GetValue());
    Type("\r");
    EXPECT_FALSE(text.IsCaptured());
    // Typing two characters and Return gives one begin, three changed notices and one end, so the
    // whole edit is a single capture.
    EXPECT_EQ((std::vector<std::string>{"begin", "changed", "changed", "changed", "end"}), log);

    // The value shows at once when changed elsewhere.
    text.SetValue("Mix");
    EXPECT_EQ("Mix", Shown(box));
    text.SetValue(nullptr);
    EXPECT_EQ("", Shown(box));
}

TEST_F(TextEditBoxFixture, WithoutUpdatesWhileTypingTheValueChangesOnceAtTheEnd)
{
    Widgets::CTextEditBoxBase box(&text);
    // With updates off, typed characters stay in the field and the value keeps "Gain" until the
    // edit ends.
    box.SetUpdateWhileTyping(false);
    ASSERT_TRUE(box.Create(&container));
    box.SelectAll();
    Type("1");
    Type("2");
    EXPECT_STREQ("Gain", text.GetValue());
    Type("\x7f");
    // Focus moving away ends the edit.
    ObjCSend<BOOL>(window, "makeFirstResponder:", static_cast<id>(nullptr));
    EXPECT_STREQ("1", text.GetValue());
    // Only one changed notice comes, at the end, and it carries the field's text "1".
    EXPECT_EQ((std::vector<std::string>{"begin", "changed", "end"}), log);
}

TEST_F(TextEditBoxFixture, DestroyingTheBoxMidEditEndsTheCapture)
{
    auto* box = new Widgets::CTextEditBoxBase(&text);
    box->SetUpdateWhileTyping(false);
    ASSERT_TRUE(box->Create(&container));
    box->SelectAll();
    Type("x");
    ASSERT_TRUE(text.IsCaptured());
    // Deleting the box mid-edit ends the capture but drops the typed text: the log has begin and
    // end with no changed notice between them.
    delete box;
    EXPECT_FALSE(text.IsCaptured());
    EXPECT_STREQ("Gain", text.GetValue());
    EXPECT_EQ((std::vector<std::string>{"begin", "end"}), log);

    // Only the view going: the field ends its edit and the text is kept.
    log.clear();
    Widgets::CTextEditBoxBase kept(&text);
    kept.SetUpdateWhileTyping(false);
    ASSERT_TRUE(kept.Create(&container));
    kept.SelectAll();
    Type("y");
    // Destroy, unlike delete, commits the field's text "y" before ending the capture.
    kept.Destroy();
    EXPECT_FALSE(text.IsCaptured());
    EXPECT_STREQ("y", text.GetValue());
    EXPECT_EQ((std::vector<std::string>{"begin", "changed", "end"}), log);
}

TEST_F(TextEditBoxFixture, CommandShortcutsCutCopyPasteAndSelectAll)
{
    Widgets::CTextEditBoxBase box(&text);
    ASSERT_TRUE(box.Create(&container));
    box.SelectAll();
    Type("c", NSCommandKeyMask);
    EXPECT_EQ("Gain", AppKitDriver::PasteboardString());
    Type("x", NSCommandKeyMask);
    EXPECT_STREQ("", text.GetValue());
    Type("v", NSCommandKeyMask);
    Type("v", NSCommandKeyMask);
    EXPECT_STREQ("GainGain", text.GetValue());
    Type("a", NSCommandKeyMask);
    // start is preset to 9 so that a call leaving it untouched cannot pass for a selection
    // starting at 0. Select-all over "GainGain" gives 0 and 8.
    NSUInteger start = 9, length = 0;
    AppKitDriver::GetTextSelection(Native(box), start, length);
    EXPECT_EQ(0u, start);
    EXPECT_EQ(8u, length);
    // With Shift or Option held too they are no edit shortcuts.
    Type("x", NSCommandKeyMask | NSShiftKeyMask);
    Type("x", NSCommandKeyMask | NSAlternateKeyMask);
    EXPECT_STREQ("GainGain", text.GetValue());
    EXPECT_EQ("Gain", AppKitDriver::PasteboardString());
}

TEST_F(TextEditBoxFixture, ReturnIsToldOnceOnReleaseAndColoursAreSentOnChange)
{
    Widgets::CTextEditBoxBase box(&text);
    ASSERT_TRUE(box.Create(&container));
    CLogCommand returned(log, "return");
    box.GetReturnKeyEvent().AddListener(returned);
    box.SelectAll();
    log.clear();
    AppKitDriver::SendKey(window, NSKeyDown, "\r");
    EXPECT_TRUE(log.empty());
    AppKitDriver::SendKey(window, NSKeyUp, "\r");
    EXPECT_EQ((std::vector<std::string>{"return"}), log);

    id before = ObjCSend<id>(Native(box), "textColor");
    // The system colour 0 leaves the native colour object as it was, and setting the same red
    // twice keeps the same object, so a colour is sent only when it differs.
    box.SetTextColor(OSXGUIUtils::GetSystemColor(0));
    EXPECT_EQ(before, ObjCSend<id>(Native(box), "textColor"));
    box.SetTextColor(Graphics::CColor(255, 0, 0));
    id red = ObjCSend<id>(Native(box), "textColor");
    EXPECT_NE(before, red);
    box.SetTextColor(Graphics::CColor(255, 0, 0));
    EXPECT_EQ(red, ObjCSend<id>(Native(box), "textColor"));
    box.SetBordered(false);
    EXPECT_FALSE(ObjCSend<BOOL>(Native(box), "isBordered"));
    // The listener is a local, so it is removed before it goes out of scope.
    box.GetReturnKeyEvent().RemoveListener(&returned);
}

}  // namespace
