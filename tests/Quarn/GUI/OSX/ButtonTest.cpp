/*
 * Tests native button widgets created in the fixture's container: a push button, a check box that
 * handles its own clicks, and a check box whose handler deletes it. Each test drives the widget
 * through its own calls, through fixture mouse events and through Objective-C messages to the
 * native button. It then compares a shared string log and the native button's properties. Calls
 * made before Create reach nothing, apart from a title that is shown once the button exists, and
 * the handler logs before the listeners.
 */
#include "Quarn/GUI/OSX/Button.h"
#include "Quarn/GUI/OSX/ControlsTestSupport.h"
#include "Quarn/GUI/OSX/RuntimeClassRegistry.h"

namespace {

using namespace Quarn;
using namespace Quarn::GUI;
using WidgetTest::CLogCommand;

class ButtonFixture : public WidgetTest::CControlFixture
{
};

// Its own events handler logs the checked state seen while the click is handled, so the log shows
// whether the toggle had already happened.
class CCheckBox : public Widgets::CCheckBoxBase, public IButtonEventsHandler
{
public:
    explicit CCheckBox(std::vector<std::string>& log) : log(log) {}
    IButtonEventsHandler* GetEventsHandler() override { return this; }
    void OnClick() override { log.push_back(IsChecked() ? "handler on" : "handler off"); }
    std::vector<std::string>& log;
};

TEST_F(ButtonFixture, PushButtonIsARoundedMomentaryButtonThatReportsClicks)
{
    Widgets::CButton button;
    EXPECT_EQ(Core::C2DSize(80, 25), button.GetSize());
    button.SetTitle("Early");
    std::vector<std::string> log;
    // The listener lives on the stack, so it is removed before the test ends.
    CLogCommand listener(log, "clicked");
    button.GetClickedEvent().AddListener(listener);
    button.Click();  // nothing to click yet
    EXPECT_TRUE(log.empty());

    ASSERT_TRUE(button.Create(&container));
    id native = Native(button);
    ASSERT_NE(nullptr, OSXNative::IsKindOfClass(native, NSButtonClass()));
    EXPECT_EQ(NSUInteger(NSMomentaryLightButton), ObjCSend<NSUInteger>(native, "buttonType"));
    EXPECT_EQ(NSUInteger(NSRoundedBezelStyle), ObjCSend<NSUInteger>(native, "bezelStyle"));
    EXPECT_FALSE(ObjCSend<BOOL>(native, "allowsMixedState"));
    // A title given before the button existed shows once it exists.
    EXPECT_EQ("Early", NSStringToStd(ObjCSend<id>(native, "title")));
    button.SetTitle("Browse...");
    EXPECT_EQ("Browse...", NSStringToStd(ObjCSend<id>(native, "title")));

    button.Click();
    // A press and release at (10, 10), inside the 80 x 25 button, is the second click; with the
    // Click() above it gives two "clicked" entries.
    Mouse(NSLeftMouseDown, 10, 10);
    Mouse(NSLeftMouseUp, 10, 10);
    EXPECT_EQ((std::vector<std::string>{"clicked", "clicked"}), log);
    button.GetClickedEvent().RemoveListener(&listener);
}

TEST_F(ButtonFixture, DefaultButtonIsClearedOnlyByItself)
{
    Widgets::CButton ok, cancel;
    ASSERT_TRUE(ok.Create(&container));
    ASSERT_TRUE(cancel.Create(&container));
    ok.SetDefault(true);
    id okCell = ObjCSend<id>(Native(ok), "cell");
    EXPECT_EQ(okCell, ObjCSend<id>(window, "defaultButtonCell"));
    // Cancel was never the default, so clearing it must leave ok's cell as the window's default.
    cancel.SetDefault(false);
    EXPECT_EQ(okCell, ObjCSend<id>(window, "defaultButtonCell"));
    // Only clearing the button that is the default empties the window's default cell.
    ok.SetDefault(false);
    EXPECT_EQ(nullptr, ObjCSend<id>(window, "defaultButtonCell"));
}

TEST_F(ButtonFixture, CheckBoxTogglesAndTellsItsHandlerBeforeItsListeners)
{
    std::vector<std::string> log;
    CCheckBox box(log);
    EXPECT_EQ(Core::C2DSize(18, 18), box.GetSize());
    box.SetChecked(true);
    EXPECT_FALSE(box.IsChecked());  // no native button yet

    ASSERT_TRUE(box.Create(&container));
    id native = Native(box);
    EXPECT_EQ(NSUInteger(NSSwitchButton), ObjCSend<NSUInteger>(native, "buttonType"));
    CLogCommand listener(log, "clicked");
    box.GetClickedEvent().AddListener(listener);
    // The mouse down at (5, 5) falls inside the 18 x 18 box, and the test expects the box to
    // toggle on without a mouse up.
    Mouse(NSLeftMouseDown, 5, 5);
    EXPECT_TRUE(box.IsChecked());
    box.SetChecked(false);
    EXPECT_FALSE(box.IsChecked());
    // After SetChecked(false), performClick: turns the box on again, so both clicks log "handler
    // on" and each is followed by its listener's "clicked".
    ObjCSend(native, "performClick:", static_cast<id>(nullptr));
    EXPECT_EQ((std::vector<std::string>{"handler on", "clicked", "handler on", "clicked"}), log);

    // The push look is rounded; going back to the check box changes only the type.
    box.SetPushButtonLook(true);
    EXPECT_EQ(NSUInteger(NSPushOnPushOffButton), ObjCSend<NSUInteger>(native, "buttonType"));
    EXPECT_EQ(NSUInteger(NSRoundedBezelStyle), ObjCSend<NSUInteger>(native, "bezelStyle"));
    box.SetPushButtonLook(false);
    EXPECT_EQ(NSUInteger(NSSwitchButton), ObjCSend<NSUInteger>(native, "buttonType"));
    EXPECT_EQ(NSUInteger(NSRoundedBezelStyle), ObjCSend<NSUInteger>(native, "bezelStyle"));
    box.GetClickedEvent().RemoveListener(&listener);
}

// A handler that deletes its own check box.
class CSelfDeleting : public Widgets::CCheckBoxBase, public IButtonEventsHandler
{
public:
    explicit CSelfDeleting(std::vector<std::string>& log) : log(log) {}
    IButtonEventsHandler* GetEventsHandler() override { return this; }
    void OnClick() override
    {
        log.push_back("deleting");
        // The object is gone after this line; the test expects no listener to run after the
        // handler returns.
        delete this;
    }
    std::vector<std::string>& log;
};

TEST_F(ButtonFixture, CheckBoxDeletedByItsHandlerTellsNoListener)
{
    std::vector<std::string> log;
    CLogCommand listener(log, "clicked");
    auto* box = new CSelfDeleting(log);
    ASSERT_TRUE(box->Create(&container));
    box->GetClickedEvent().AddListener(listener);
    Mouse(NSLeftMouseDown, 5, 5);
    // The listener is never reached, and the test does not delete the box because the handler
    // already did.
    EXPECT_EQ((std::vector<std::string>{"deleting"}), log);
}

}  // namespace
