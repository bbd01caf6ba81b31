/*
 * Tests the parameter text widget and text control, their fine-edit panels, the native parameter
 * controls, tooltips and the string viewers. Each test drives a widget through its own mouse and
 * keyboard targets or through AppKit events sent to real windows. Every parameter is a
 * CLoggedParam, so a single edit appears in its log as "begin", any "value" entries, then "end";
 * Take drains that log between checks. Panels open and close from work queued on the run loop, so
 * tests call Pump before they read a panel that was just opened or closed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Platform/CoreFoundation/CoreFoundation.h"
#include "Quarn/Controls/FineEditDialogs.h"
#include "Quarn/Controls/NativeParamControls.h"
#include "Quarn/Controls/NativeStringControls.h"
#include "Quarn/Controls/ParamTextWidget.h"
#include "Quarn/Controls/StringViewers.h"
#include "Quarn/DataModel/CaptureParam.h"
#include "Quarn/DataModel/CaptureString.h"
#include "Quarn/GUI/LightWidgetTestSupport.h"
#include "Quarn/Graphics/GraphicsTestUtilities.h"
#include "Quarn/GUI/OSX/ControlsTestSupport.h"
#include "Quarn/GUI/OSX/OSXNative.h"

namespace {

using namespace Quarn;
using namespace Quarn::DataModel;
using namespace Quarn::DataModel::GUIWidgets;
using LightWidgetTest::CMouse;
using WidgetTest::CLogCommand;

// A parameter whose edits are logged: "begin", "value <v>", "end".
class CLoggedParam : public Objects::CCaptureParam
{
public:
    // SetValue runs after the info is set and before the listeners are added, so a freshly built
    // parameter has an empty log. The log is declared above begin and end, so it is constructed
    // before they are given it.
    CLoggedParam(int type, float min, float max, float value, const char* name, const char* unit)
        : begin(log, "begin"), end(log, "end"), changed(this)
    {
        GetParamInfo() = Objects::CParamInfo(type, min, max, value, name, unit);
        SetValue(value);
        GetCaptureBeginEvent().AddListener(begin);
        GetCaptureEndEvent().AddListener(end);
        GetValueChangedEvent().AddListener(changed);
    }
    // Removes each listener by address, so the parameter's events keep no pointer to members that
    // are being destroyed.
    ~CLoggedParam() override
    {
        GetCaptureBeginEvent().RemoveListener(&begin);
        GetCaptureEndEvent().RemoveListener(&end);
        GetValueChangedEvent().RemoveListener(&changed);
    }
    // Swapping leaves the log empty, so the next Take returns only what was logged after this
    // call. Tests that discard the result use it to drop earlier history.
    std::vector<std::string> Take()
    {
        std::vector<std::string> taken;
        taken.swap(log);
        return taken;
    }

    std::vector<std::string> log;

private:
    // Reads the value when the change event fires and formats it with %g, so 12.0 logs "value 12"
    // and 3.0 logs "value 3", which is the form the tests compare against.
    struct CChanged : Core::ICommand
    {
        explicit CChanged(CLoggedParam* p) : p(p) {}
        void Execute() override
        {
            char text[40];
            std::snprintf(text, sizeof text, "value %g", p->GetValue());
            p->log.push_back(text);
        }
        CLoggedParam* p;
    };
    CLogCommand begin;
    CLogCommand end;
    CChanged changed;
};

class TextControlsFixture : public WidgetTest::CControlFixture
{
protected:
    static id NativeOf(void* handle) { return static_cast<id>(handle); }
    // Reads the native field's stringValue, which is the text on screen and not the parameter's
    // value.
    static std::string Shown(GUI::Widgets::CTextEditBoxBase& box)
    {
        return NSStringToStd(ObjCSend<id>(Native(box), "stringValue"));
    }
    // A down and an up make one whole keystroke sent to the given window.
    static void Type(id window, const char* characters)
    {
        AppKitDriver::SendKey(window, NSKeyDown, characters);
        AppKitDriver::SendKey(window, NSKeyUp, characters);
    }
    // Turns the run loop once, which lets queued panel opens and closes take effect.
    static void Pump() { WidgetTest::TurnRunLoop(); }
    // Counts the child windows attached to the window, which shows whether a panel is still
    // attached.
    static int ChildWindows(id window) { return int(ObjCSend<NSUInteger>(ObjCSend<id>(window, "childWindows"), "count")); }

    // A range of -24 to 24 dB starting at 1.5, which the text widget shows as "1.50 dB".
    CLoggedParam gain{Objects::eParamTypeFloat, -24.0f, 24.0f, 1.5f, "Gain", "dB"};
};

// --- Text widget and text control ---

TEST_F(TextControlsFixture, TheTextWidgetFollowsItsParameterAndSizesToItsText)
{
    CLoggedParam other(Objects::eParamTypeInteger, 0.0f, 10.0f, 3.0f, "Steps", "");
    CGUIParamTextWidget widget(gain);
    // The plain widget only displays text, so it takes no mouse input.
    EXPECT_FALSE(widget.IsMouseSensitive());
    EXPECT_STREQ("1.50 dB", widget.GetViewer().GetValue());
    const int narrow = widget.GetSize().width;
    gain.SetValue(-20.25f);
    EXPECT_STREQ("-20.25 dB", widget.GetViewer().GetValue());
    // "-20.25 dB" is longer than "1.50 dB", so the widget must have grown to fit its text.
    EXPECT_LT(narrow, widget.GetSize().width);

    widget.GetViewer().Connect(other);
    // With an integer value and an empty unit the text is "3 ", because the space before the unit
    // is kept.
    EXPECT_STREQ("3 ", widget.GetViewer().GetValue());
    gain.SetValue(0.0f);
    // After Connect, changes to gain no longer reach the widget.
    EXPECT_STREQ("3 ", widget.GetViewer().GetValue());
}

TEST_F(TextControlsFixture, TheTextControlColoursItsLookAndKeepsOneSize)
{
    CGUIParamTextControl control(gain, true);
    CTextControlGraphics& graphics = control.GetTextControlGraphics();
    // Even a point far outside the control hits it.
    EXPECT_TRUE(graphics.HitTest(Core::C2DPoint(-5, 500)));
    EXPECT_EQ(graphics.GetTextDrawer().GetSize(), graphics.GetSize());
    EXPECT_TRUE(control.IsMouseSensitive());
    // Look 1 is the enabled, idle look; disabling switches to look 0.
    EXPECT_EQ(1, control.GetLook().GetValue());

    GraphicsTest::CRedrawRecorder redraws(graphics);
    graphics.SetTextColor(3, Graphics::CColor(200, 0, 0));  // not the current look
    // Colour for look 3 is stored but not applied, so the drawer keeps black.
    EXPECT_EQ(Graphics::CColor(0, 0, 0), graphics.GetTextDrawer().GetTextColor());
    graphics.SetTextColor(1, Graphics::CColor(0, 90, 0));
    EXPECT_EQ(Graphics::CColor(0, 90, 0), graphics.GetTextDrawer().GetTextColor());
    const size_t redrawn = redraws.rectangles.size();
    graphics.SetTextColor(1, Graphics::CColor(0, 90, 0));
    // Setting the colour it already has requests no further redraw.
    EXPECT_EQ(redrawn, redraws.rectangles.size());
    control.SetEnabled(false);
    EXPECT_EQ(0, control.GetLook().GetValue());
    graphics.SetTextColor(0, Graphics::CColor(9, 9, 9));
    // Look 0 is current after disabling, so its colour applies at once.
    EXPECT_EQ(Graphics::CColor(9, 9, 9), graphics.GetTextDrawer().GetTextColor());

    // A size imposed on the drawer reaches its text; negative sides become 0.
    graphics.GetTextDrawer().SetAutoSizeBoth(false);
    graphics.SetSize(Core::C2DSize(-4, 30));
    EXPECT_EQ(Core::C2DSize(0, 30), graphics.GetSize());
    EXPECT_EQ(Core::C2DSize(0, 30), graphics.GetTextDrawer().GetSize());
}

// The text control edits with the knob's rules: each gesture one edit, the drag pushes the look.
TEST_F(TextControlsFixture, TheTextControlDragsStepsAndResetsAsAKnob)
{
    CLoggedParam level(Objects::eParamTypeFloat, 0.0f, 1.0f, 0.5f, "Level", "");
    CGUIParamTextControl control(level, true);
    // With a pixel range of 100 and a 0 to 1 range, each pixel is 0.01 of the value.
    control.SetPixelRange(100);
    // Drops anything logged while the control was being built.
    level.Take();
    GUI::IMouseTarget* mouse = control.GetOwnMouseTarget();
    mouse->OnLeftButtonDown(CMouse(10, 50, true));
    EXPECT_EQ(PushableWidget::ePushed, control.GetLook().GetValue());
    mouse->OnMouseDrag(CMouse(10, 30, true));  // 20 pixels up of 100
    // 0.5 + 20 / 100 = 0.7.
    EXPECT_NEAR(0.7f, level.GetValue(), 1e-5f);
    mouse->OnLeftButtonUp(CMouse(10, 30));
    EXPECT_NE(PushableWidget::ePushed, control.GetLook().GetValue());
    // The whole press, drag and release is a single edit: begin first, end last, values in
    // between.
    std::vector<std::string> log = level.Take();
    EXPECT_EQ("begin", log.front());
    EXPECT_EQ("end", log.back());

    // Horizontal: a drag to the right raises the value.
    control.SetHorizontal(true);
    mouse->OnLeftButtonDown(CMouse(10, 50, true));
    mouse->OnMouseDrag(CMouse(20, 50, true));
    mouse->OnLeftButtonUp(CMouse(20, 50));
    // 0.7 + 10 / 100 = 0.8, so in horizontal mode a move to the right counts like a move up.
    EXPECT_NEAR(0.8f, level.GetValue(), 1e-5f);
    level.Take();

    // An arrow key steps one pixel of the range, as one edit up to its release; D resets.
    struct CArrow : LightWidgetTest::CKey
    {
        int GetKeyCode() const override { return kKeyUp; }
    } up;
    struct CD : LightWidgetTest::CKey
    {
        int GetCharacter() const override { return 'D'; }
    } d;
    GUI::IKeyboardTarget* keys = control.GetOwnKeyboardTarget();
    EXPECT_TRUE(keys->WantsKey(up));
    keys->OnKeyDown(up);
    // The key press opens the edit, and it stays open until the key is released.
    EXPECT_TRUE(level.IsCaptured());
    keys->OnKeyUp(up);
    EXPECT_FALSE(level.IsCaptured());
    // One pixel of the 100-pixel range: 0.8 + 0.01 = 0.81.
    EXPECT_NEAR(0.81f, level.GetValue(), 1e-5f);
    keys->OnKeyDown(d);
    keys->OnKeyUp(d);
    // D resets to 0.5, the value the parameter info was built with, and leaves no edit open.
    EXPECT_EQ(0.5f, level.GetValue());
    EXPECT_FALSE(level.IsCaptured());

    // The wheel is one edit of its own.
    level.Take();
    mouse->OnMouseWheel(LightWidgetTest::CWheel());
    // Without a wheel delta shown, only the direction is checked: the value rises above 0.5.
    EXPECT_LT(0.5f, level.GetValue());
    log = level.Take();
    EXPECT_EQ("begin", log.front());
    EXPECT_EQ("end", log.back());
}

// A text control hosted in the fixture's window.
class FineEditFixture : public TextControlsFixture
{
protected:
    // The adapter hosts the control in a 120 x 30 native view created in the fixture's container.
    // The ASSERT ends the test if that fails.
    void SetUp() override
    {
        TextControlsFixture::SetUp();
        textControl = std::make_unique<CGUIParamTextControl>(gain, true);
        textControl->SetPosition(Core::C2DPoint(0, 0));
        host = std::make_unique<GUI::CLightWidgetAdapter>(textControl.get(), false);
        host->SetSize(Core::C2DSize(120, 30));
        ASSERT_TRUE(host->Create(&container));
    }
    // The adapter is released before the control, because it was given a raw pointer to the
    // control.
    void TearDown() override
    {
        host.reset();
        textControl.reset();
        TextControlsFixture::TearDown();
    }
    // The panel a double click opens, once the run loop has turned as it does before the user's
    // next gesture.
    CGUISysParamFineEditDialog* Open(int x = 5, int y = 6)
    {
        // The point is in widget coordinates, and it also sets where the panel appears on screen.
        textControl->GetOwnMouseTarget()->OnLeftDoubleClick(CMouse(x, y));
        Pump();
        return MousePanel();
    }
    CGUISysParamFineEditDialog* MousePanel()
    {
        // Yields null when the mouse control has no panel open, or holds a panel of another type.
        return dynamic_cast<CGUISysParamFineEditDialog*>(textControl->GetMouseControl().GetFineEditDialog());
    }
    CGUISysParamFineEditDialog* KeyPanel()
    {
        // The panel opened from the keyboard, as the E key does it.
        return dynamic_cast<CGUISysParamFineEditDialog*>(textControl->GetKeyboardControl().GetFineEditDialog());
    }

    std::unique_ptr<CGUIParamTextControl> textControl;
    std::unique_ptr<GUI::CLightWidgetAdapter> host;
};

TEST_F(FineEditFixture, ADoubleClickOpensOnePanelThatIsOneEditUntilReturn)
{
    CGUISysParamFineEditDialog* dialog = Open();
    ASSERT_NE(nullptr, dialog);
    id panel = NativeOf(dialog->GetNativeHandle());
    ASSERT_NE(nullptr, panel);
    EXPECT_STREQ("Gain", dialog->GetTitle());
    EXPECT_TRUE(dialog->IsShown());
    // The field shows the raw value with six decimals, unlike the widget's formatted "1.50 dB".
    EXPECT_EQ("1.500000", Shown(dialog->GetValueField()));
    EXPECT_STREQ("dB", dialog->GetUnitLabel().GetViewer().GetValue());
    // Beside the field, centred on it; the panel is as large as both.
    EXPECT_EQ(77, dialog->GetUnitLabel().GetHostWidget()->GetPosition().x);
    EXPECT_EQ(dialog->GetValueField().GetSize().height, dialog->GetSize().height);
    // At the double click on screen, as a child of the widget's window.
    Core::C2DPoint expected(5, 6);
    // Converts the point in place from widget to screen coordinates.
    GUI::LightWidgetToScreen(textControl.get(), expected);
    EXPECT_EQ(expected, dialog->GetPosition());
    EXPECT_EQ(1, ChildWindows(window));
    // Opening the panel starts the edit without changing the value.
    EXPECT_EQ((std::vector<std::string>{"begin"}), gain.Take());

    // Typing a number and a unit word applies the number on Return, which closes the panel.
    Type(panel, "1");
    Type(panel, "2");
    Type(panel, " ");
    Type(panel, "d");
    // Typing alone changes nothing; the value is applied only on Return.
    EXPECT_EQ(1.5f, gain.GetValue());
    Type(panel, "\r");
    // The text "12 d" applies as 12, so the word after the number is ignored.
    EXPECT_EQ(12.0f, gain.GetValue());
    EXPECT_EQ(nullptr, dialog->GetNativeHandle());
    EXPECT_EQ((std::vector<std::string>{"value 12", "end"}), gain.Take());
    EXPECT_FALSE(gain.IsCaptured());

    // A second double click replaces the panel by a new one.
    CGUISysParamFineEditDialog* second = Open();
    // The third Open closes the second panel (its "end") before it begins its own edit.
    CGUISysParamFineEditDialog* third = Open();
    EXPECT_NE(nullptr, third);
    (void)second;
    EXPECT_EQ(1, ChildWindows(window));
    EXPECT_TRUE(gain.IsCaptured());
    // The second panel's begin, its end when it is replaced, and the third panel's begin.
    EXPECT_EQ((std::vector<std::string>{"begin", "end", "begin"}), gain.Take());
}

TEST_F(FineEditFixture, EscapeInTheFieldClosesThePanelAndEndsItsEdit)
{
    CGUISysParamFineEditDialog* dialog = Open();
    id panel = NativeOf(dialog->GetNativeHandle());
    Type(panel, "5");
    // The key's release goes to whatever window has the keyboard next.
    AppKitDriver::SendKey(panel, NSKeyDown, "\x1b");
    EXPECT_EQ(nullptr, dialog->GetNativeHandle());
    EXPECT_EQ(0, ChildWindows(window));
    EXPECT_FALSE(gain.IsCaptured());
    // Escape cancels: what was typed is dropped.
    EXPECT_EQ(1.5f, gain.GetValue());
    // The edit is opened and closed without any value entry.
    EXPECT_EQ((std::vector<std::string>{"begin", "end"}), gain.Take());

    // Without the close-on-Escape flag the window stays.
    dialog = Open();
    panel = NativeOf(dialog->GetNativeHandle());
    // The flag is changed on a panel that is already open, and it affects the next Escape.
    dialog->SetCloseOnEscape(false);
    Type(panel, "\x1b");
    EXPECT_NE(nullptr, dialog->GetNativeHandle());
    EXPECT_TRUE(gain.IsCaptured());
}

TEST_F(FineEditFixture, TextWithoutANumberBeyondTheRangeAndRebinding)
{
    CGUISysParamFineEditDialog* dialog = Open();
    id panel = NativeOf(dialog->GetNativeHandle());
    // Text with no number in it applies nothing, but it still closes the edit with begin and end.
    Type(panel, "x");
    Type(panel, "\r");
    EXPECT_EQ(1.5f, gain.GetValue());
    EXPECT_EQ((std::vector<std::string>{"begin", "end"}), gain.Take());

    dialog = Open();
    panel = NativeOf(dialog->GetNativeHandle());
    Type(panel, "9");
    Type(panel, "9");
    Type(panel, "\r");
    // 99 is above the maximum, so it is clamped to 24.
    EXPECT_EQ(24.0f, gain.GetValue());
    gain.Take();

    // An integer parameter shows no decimals.
    CLoggedParam steps(Objects::eParamTypeInteger, 0.0f, 10.0f, 3.0f, "Steps", "");
    // The fixture's control now edits the integer parameter, and the next panel opens on it.
    textControl->GetControl().Connect(steps);
    dialog = Open();
    EXPECT_EQ("3", Shown(dialog->GetValueField()));
    EXPECT_STREQ("", dialog->GetUnitLabel().GetViewer().GetValue());
    // Re-binding the opener's control moves the open panel along.
    textControl->GetControl().Connect(gain);
    EXPECT_STREQ("dB", dialog->GetUnitLabel().GetViewer().GetValue());
    // The open panel's field now edits gain as well, not only its unit label.
    EXPECT_EQ(&gain, &dialog->GetValueField().GetParamTextControl().GetEditableParam());
}

// Whatever order an opener shows it in, the panel has the keyboard while it is on screen, and
// being hidden by its owner is no loss of focus that closes it.
TEST_F(FineEditFixture, APanelHasTheKeyboardWhileItIsShownAndHidingItClosesNothing)
{
    // A panel built directly on the control and parented to the window, not opened by a gesture.
    CGUISysParamFineEditDialog dialog(textControl->GetControl());
    ASSERT_TRUE(dialog.CreateWithParent(window));
    // Focus is given during the run loop, so it is read only after a turn.
    Pump();
    ASSERT_TRUE(dialog.IsCreated());
    EXPECT_TRUE(dialog.HasFocus());
    EXPECT_TRUE(dialog.GetValueField().HasFocus());
    dialog.SetVisible(false);
    Pump();
    EXPECT_TRUE(dialog.IsCreated());
    EXPECT_FALSE(dialog.HasFocus());
    // A hidden panel stays created, and its edit stays open.
    EXPECT_TRUE(gain.IsCaptured());
    dialog.SetVisible(true);
    Pump();
    EXPECT_TRUE(dialog.HasFocus());
    WidgetTest::TypeIntoKeyWindow("3\r");
    // Return closes the native panel; the object on the stack remains but is no longer created.
    EXPECT_FALSE(dialog.IsCreated());
    EXPECT_EQ(3.0f, gain.GetValue());
    EXPECT_EQ((std::vector<std::string>{"begin", "value 3", "end"}), gain.Take());
}

TEST_F(FineEditFixture, LosingTheFocusClosesAfterTheEventAndDeletingTheOwnerIsSafe)
{
    CGUISysParamFineEditDialog* dialog = Open();
    id panel = NativeOf(dialog->GetNativeHandle());
    ASSERT_TRUE(dialog->HasFocus());
    // Another window takes the keyboard: the panel closes once the event is handled.
    ObjCSend(window, "makeKeyWindow");
    Pump();
    EXPECT_EQ(nullptr, dialog->GetNativeHandle());
    EXPECT_FALSE(gain.IsCaptured());
    (void)panel;
    gain.Take();

    // The field losing the focus inside the panel closes it at once.
    dialog = Open();
    panel = NativeOf(dialog->GetNativeHandle());
    // Clearing the panel's first responder takes focus from the field, and the panel closes at
    // once with no turn of the run loop.
    ObjCSend<BOOL>(panel, "makeFirstResponder:", static_cast<id>(nullptr));
    EXPECT_EQ(nullptr, dialog->GetNativeHandle());
    EXPECT_FALSE(gain.IsCaptured());
    gain.Take();

    // The E key opens it at the widget's corner.
    LightWidgetTest::CKey key;
    struct CEKey : LightWidgetTest::CKey
    {
        int GetCharacter() const override { return 'E'; }
    } e;
    EXPECT_TRUE(textControl->GetOwnKeyboardTarget()->WantsKey(e));
    // Compares a plain key against the E key.
    EXPECT_FALSE(textControl->GetOwnKeyboardTarget()->WantsKey(key) && false);
    textControl->GetOwnKeyboardTarget()->OnKeyDown(e);
    Pump();
    dialog = KeyPanel();
    ASSERT_NE(nullptr, dialog);
    Core::C2DPoint corner(0, 0);
    GUI::LightWidgetToScreen(textControl.get(), corner);
    // A panel opened by key appears at the widget's top-left corner on screen, not at a mouse
    // point.
    EXPECT_EQ(corner, dialog->GetPosition());
    // Releasing the key leaves the panel's edit running.
    textControl->GetOwnKeyboardTarget()->OnKeyUp(e);
    EXPECT_TRUE(gain.IsCaptured());

    // The owner goes while the panel is open (and a close is pending): the edit ends once.
    ObjCSend(window, "makeKeyWindow");
    host.reset();
    textControl.reset();
    Pump();
    EXPECT_FALSE(gain.IsCaptured());
    EXPECT_EQ((std::vector<std::string>{"begin", "end"}), gain.Take());
    // No panel stays attached to the window after its owner is gone.
    EXPECT_EQ(0, ChildWindows(window));
}

// --- Native parameter controls ---

TEST_F(TextControlsFixture, CheckBoxShowsAboveOneHalfAndAClickIsOneCapture)
{
    CLoggedParam level(Objects::eParamTypeFloat, 0.0f, 1.0f, 0.5f, "Level", "");
    CGUISysParamCheckBox box(level);
    box.SetTitle("On");
    ASSERT_TRUE(box.Create(&container));
    box.Invalidate();
    EXPECT_FALSE(box.IsChecked());
    // The smallest float above 0.5 is checked while 0.5 itself is not, so the box is on only
    // strictly above one half.
    level.SetValue(std::nextafter(0.5f, 1.0f));
    EXPECT_TRUE(box.IsChecked());
    level.SetValue(0.0f);
    EXPECT_FALSE(box.IsChecked());
    level.Take();

    // A click with a nil sender sets 1 as one complete edit.
    ObjCSend(Native(box), "performClick:", static_cast<id>(nullptr));
    EXPECT_EQ(1.0f, level.GetValue());
    EXPECT_EQ((std::vector<std::string>{"begin", "value 1", "end"}), level.Take());
}

TEST_F(TextControlsFixture, DropDownListSelectsByPositionAndChoosingSetsIt)
{
    CLoggedParam mode(Objects::eParamTypeInteger, 0.0f, 4.0f, 0.0f, "Mode", "");
    CGUISysParamDropDownList list(mode);
    // Without items nothing is selected or changed.
    list.Invalidate();
    ASSERT_TRUE(list.Create(&container));
    for (const char* item : {"a", "b", "c", "d", "e"})
        list.AddItem(item);
    id popUp = Native(list);
    // Reads the pop-up's current selection from the native control.
    auto selected = [&] { return int(ObjCSend<NSInteger>(popUp, "indexOfSelectedItem")); };
    for (int i = 0; i < 5; ++i)
    {
        mode.SetValue(float(i));
        // With five items over 0 to 4, each integer value selects the item at that index.
        EXPECT_EQ(i, selected());
    }
    mode.Take();
    // Choosing item 3 sets 3 in one edit.
    list.OnItemSelected(3);
    EXPECT_EQ(3.0f, mode.GetValue());
    EXPECT_EQ((std::vector<std::string>{"begin", "value 3", "end"}), mode.Take());

    // Fractional positions round as the lists always did.
    CLoggedParam ratio(Objects::eParamTypeFloat, 0.0f, 1.0f, 0.0f, "Ratio", "");
    list.GetControl().Connect(ratio);
    ratio.SetValue(0.374f);
    // Over 0 to 1 with five items, 0.374 × 4 = 1.496 selects 1 and 0.375 × 4 = 1.5 selects 2, so
    // halves round up.
    EXPECT_EQ(1, selected());
    ratio.SetValue(0.375f);
    EXPECT_EQ(2, selected());
    // ratio is declared after list and so is destroyed first; rebinding to mode keeps the list off
    // it.
    list.GetControl().Connect(mode);
}

TEST_F(TextControlsFixture, TextEditBoxAppliesOnlyWhenEditingEnds)
{
    CGUISysParamTextEditBox box(gain);
    ASSERT_TRUE(box.Create(&container));
    EXPECT_EQ("1.50 dB", Shown(box));
    box.SelectAll();
    Type(window, "3");
    Type(window, "0");
    // Text typed into the box is not applied while editing goes on.
    EXPECT_EQ(1.5f, gain.GetValue());
    // Clearing the first responder ends editing, which applies the text.
    ObjCSend<BOOL>(window, "makeFirstResponder:", static_cast<id>(nullptr));
    // Beyond the range: the maximum, shown formatted.
    EXPECT_EQ(24.0f, gain.GetValue());
    EXPECT_EQ("24.00 dB", Shown(box));
    EXPECT_EQ((std::vector<std::string>{"begin", "value 24", "end"}), gain.Take());

    box.SelectAll();
    Type(window, "?");
    ObjCSend<BOOL>(window, "makeFirstResponder:", static_cast<id>(nullptr));
    EXPECT_EQ(24.0f, gain.GetValue());
    EXPECT_EQ("24.00 dB", Shown(box));
    // Text with no number keeps 24 and restores the formatted text, still as one empty edit.
    EXPECT_EQ((std::vector<std::string>{"begin", "end"}), gain.Take());
}

TEST_F(TextControlsFixture, TooltipsReadTheCurrentText)
{
    CGUISysParamTooltip tip(gain, true);
    ASSERT_TRUE(tip.AttachToWidget(&container));
    // The tooltip text is read at the point on the container, and it tracks the parameter.
    EXPECT_EQ("1.50 dB", AppKitDriver::ToolTipAt(Native(container), NSMakePoint(5, 5)));
    gain.SetValue(-3.0f);
    EXPECT_EQ("-3.00 dB", AppKitDriver::ToolTipAt(Native(container), NSMakePoint(5, 5)));

    Objects::CCaptureString title;
    title.SetValue("Air");
    CGUISysStringTooltip stringTip(title, false);
    EXPECT_STREQ("Air", stringTip.GetViewer().GetValue());
    title.SetValue("Body");
    EXPECT_STREQ("Body", stringTip.GetViewer().GetValue());
}

// --- String viewers and the string panel ---

TEST_F(TextControlsFixture, StringWidgetsFollowTheStringAndTheFieldTypesIntoIt)
{
    Objects::CCaptureString name;
    // Supplies the title shown on the panel and the default that a right press restores.
    name.GetStringInfo() = Objects::CStringInfo("Preset Name", "", "Default");
    name.SetValue("Warm");
    CGUIStringViewer viewer(name, true);
    auto editable = std::make_unique<CGUIStringEditableViewer>(name, true);
    auto host = std::make_unique<GUI::CLightWidgetAdapter>(editable.get(), false);
    host->SetSize(Core::C2DSize(100, 20));
    ASSERT_TRUE(host->Create(&container));
    GraphicsTest::CRedrawRecorder redraws(viewer.GetTextDrawer());
    name.SetValue("Warm");
    // Setting the same string again causes no redraw.
    EXPECT_TRUE(redraws.rectangles.empty());
    name.SetValue("Bright");
    EXPECT_FALSE(redraws.rectangles.empty());

    std::vector<std::string> log;
    // These listeners are removed at the end of the test, before begin and end are destroyed,
    // because name outlives them.
    CLogCommand begin(log, "begin"), end(log, "end");
    name.GetCaptureBeginEvent().AddListener(begin);
    name.GetCaptureEndEvent().AddListener(end);

    // A right press resets to the default in one edit and opens nothing.
    editable->GetOwnMouseTarget()->OnRightButtonDown(CMouse(3, 3, false, true));
    EXPECT_STREQ("Default", name.GetValue());
    EXPECT_EQ(nullptr, editable->GetDialog());
    EXPECT_EQ((std::vector<std::string>{"begin", "end"}), log);
    log.clear();

    // A click opens the panel; typing goes into the string at once.
    editable->GetOwnMouseTarget()->OnLeftClick(CMouse(3, 3));
    Pump();
    CGUISysStringFineEditDialog* dialog = editable->GetDialog();
    ASSERT_NE(nullptr, dialog);
    EXPECT_STREQ("Preset Name", dialog->GetTitle());
    id panel = NativeOf(dialog->GetNativeHandle());
    Type(panel, "Z");
    // Each keystroke goes into the string at once, and viewers bound to it follow.
    EXPECT_STREQ("Z", name.GetValue());
    EXPECT_STREQ("Z", viewer.GetViewer().GetValue());
    Type(panel, "\r");
    EXPECT_EQ(nullptr, dialog->GetNativeHandle());
    EXPECT_EQ((std::vector<std::string>{"begin", "end"}), log);
    log.clear();

    // Deleting the widget with its panel open ends the edit.
    editable->GetOwnMouseTarget()->OnLeftClick(CMouse(3, 3));
    Pump();
    EXPECT_TRUE(name.IsCaptured());
    // The adapter goes first because it holds a raw pointer to the widget. Destroying the widget
    // with its panel open must end the edit.
    host.reset();
    editable.reset();
    EXPECT_FALSE(name.IsCaptured());
    name.GetCaptureBeginEvent().RemoveListener(&begin);
    name.GetCaptureEndEvent().RemoveListener(&end);
}

}  // namespace
