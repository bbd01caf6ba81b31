/*
 * Tests pop-up control editors bound to a control view: a text pop-up that lists the control's
 * steps as menu items, a view pop-up that opens a dialog of inner editors, and the
 * rectangle-fitting helper. Each pop-up test adds a CTextsControlView with ID "gain" to a root
 * view, adds the editor, opens both, and sets the port. It then scripts mouse positions and sends
 * one mouse-down to the root. The checks read the editor's geometry, the control's value and set
 * count, and the platform calls recorded. Tests that set the port clear it again before returning.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "HostPluginLibrary/ControlEditors/DialControlEditor.h"
#include "HostPluginLibrary/Views/ItemListView.h"
#include "HostPluginLibrary/ControlEditors/TextPopupControlEditor.h"
#include "HostPluginLibrary/ControlEditors/ViewPopupControlEditor.h"
#include "HostPluginLibrary/Views/ViewDescription.h"
#include "HostPluginLibrary/Views/ViewNames.h"
#include "Platform/CoreFoundation/Clock.h"
#include "HostPluginLibrary/Views/ViewTestSupport.h"

namespace {

using namespace ViewTest;

// A control of n steps whose value texts are "Value" and the step, cut to the length asked for.
class CTextsControlView : public CControlView
{
public:
    explicit CTextsControlView(int32_t steps) { SetSteps(steps); }
    void GetValueText(int32_t value, unsigned char* out, int32_t maxLength) const override
    {
        // Value texts are length-prefixed: byte 0 holds the length and the characters follow. For
        // step 2 with maxLength 5, "Value2" is cut to "Value" and out[0] becomes 5.
        std::string text = "Value" + std::to_string(ValueToStep(value, GetNumSteps()));
        text.resize(std::min<size_t>(text.size(), static_cast<size_t>(maxLength)));
        out[0] = static_cast<unsigned char>(text.size());
        std::copy(text.begin(), text.end(), out + 1);
    }
    void SetValue(int32_t value) override
    {
        // The count lets tests tell whether a menu choice reached the control. Tests set a
        // starting value through CControlView::SetValue directly so that it is not counted.
        ++sets;
        CControlView::SetValue(value);
    }
    int sets = 0;
};

class PopupEditors : public CViewFixture
{
protected:
    void SetUp() override
    {
        CViewFixture::SetUp();
        // The 200-square root bounds hold every subview the tests place at 100 or beyond.
        Rect all = R(0, 0, 200, 200);
        root.SetBounds(&all);
    }
    // A text pop-up over (100, 100, 120, 100 + width) on a control of n steps, opened and bound.
    CTextPopupControlEditor* MakePopup(int32_t steps, int width)
    {
        // The editor finds its control by the shared "gain" ID. Both views are added before Open,
        // and the port is set last, after the root is open.
        control = new CTextsControlView(steps);
        control->SetID(FourCharCode("gain"));
        root.AddSubview(control, false);
        auto* popup = new CTextPopupControlEditor();
        Rect bounds = R(100, 100, 120, 100 + width);
        popup->SetBounds(&bounds);
        popup->SetEnabled(true);
        popup->SetControlID(FourCharCode("gain"));
        root.AddSubview(popup, false);
        popup->Open();
        root.Open();
        root.SetPort(port);
        return popup;
    }
    CCustomView root;
    CTextsControlView* control = nullptr;
};

TEST_F(PopupEditors, TextPopupShowsFittedTextsAndSetsTheChosenStep)
{
    CTextPopupControlEditor* popup = MakePopup(5, 40);
    // The value is set through the base class, so sets stays 0 and only the menu's choice is
    // counted.
    control->CControlView::SetValue(0);
    // The button's text area is 38 wide: texts wider than 32 pixels are asked for shorter.
    Str255 text;
    popup->ItemText(1, text);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), "Value");
    EXPECT_EQ(popup->GetStepIndex(), 2);  // value 0 of five steps

    // The current item opens over the click: items 15 high from 100 - 10 - 2 * 15 = 60.
    Platform::ClearCalls();
    // The last scripted position is 110 down, 50 below the menu's content top at 60. That is past
    // three 15-high items, so item 4 is chosen, which is step index 3.
    Platform::ScriptMouse({At(120, 95), At(120, 110)});
    EventRecord click = MouseDown(105, 105);
    root.DoMouseDown(&click);
    EXPECT_EQ(popup->GetGeometry().content.top, 60);
    EXPECT_EQ(popup->GetStepIndex(), 3);
    EXPECT_EQ(control->sets, 1);
    EXPECT_EQ(Platform::CallsNamed("PopUpMenuSelect"),
              (std::vector<std::string>{"PopUpMenuSelect 1000 100 100 3", "PopUpMenuSelect chose 4"}));
    EXPECT_EQ(Platform::CallsNamed("DeleteMenu"), std::vector<std::string>{"DeleteMenu 1000"});
    // The system font family is changed for the menu and set back afterwards.
    EXPECT_EQ(Platform::CallsNamed("LMSetSysFontFam"), (std::vector<std::string>{"LMSetSysFontFam 3", "LMSetSysFontFam 0"}));
    EXPECT_EQ(CPlugInView::CountDeferredRedraws(), 0);
    EXPECT_FALSE(popup->IsHighlighted());

    // Choosing the current item (now item 4, opened from 100 - 10 - 3 * 15 = 45) changes nothing.
    Platform::ScriptMouse({At(120, 95)});
    // The same click event is reused. Only the scripted release point differs.
    root.DoMouseDown(&click);
    EXPECT_EQ(control->sets, 1);
    // Releasing outside the menu chooses nothing.
    Platform::ScriptMouse({At(20, 20)});
    root.DoMouseDown(&click);
    EXPECT_EQ(control->sets, 1);
    root.SetPort(nullptr);
}

TEST_F(PopupEditors, LongMenuScrollsNearItsEdgeWithAPause)
{
    CTextPopupControlEditor* popup = MakePopup(100, 60);
    // INT32_MIN is the lowest value, so the first item is current and opens at 100 - 10 - 0 = 90.
    control->CControlView::SetValue(INT32_MIN);
    Platform::ClearCalls();
    // In the bottom band (pause), below the menu (no pause), far outside (no scrolling).
    Platform::ScriptMouse({At(120, 755), At(120, 766), At(20, 400)});
    EventRecord click = MouseDown(105, 105);
    // On a manual clock each pause moves time on by exactly its ten ticks.
    Platform::CManualClock clock(1000.0);
    Platform::SetClock(&clock);
    uint32_t before = TickCount();
    root.DoMouseDown(&click);
    uint32_t elapsed = TickCount() - before;
    // The clock is unset before any ASSERT can return early, so the platform never keeps a pointer
    // to the local clock after it is destroyed.
    Platform::SetClock(nullptr);
    std::vector<std::string> scrolls = Platform::CallsNamed("ScrollRect");
    ASSERT_EQ(scrolls.size(), 2u);
    EXPECT_EQ(scrolls[0], "ScrollRect 90 110 751 " + std::to_string(popup->GetGeometry().menu.right) + " 0 -16");
    EXPECT_NEAR(elapsed, 10u, 1u);  // one pause (ticks are whole sixtieths)
    EXPECT_EQ(popup->GetGeometry().content.top, 90 - 32);
    // After scrolling up, the content starts above the menu and still runs past its bottom, so
    // both arrows show.
    EXPECT_EQ(popup->GetGeometry().arrows, SPopupGeometry::kTop | SPopupGeometry::kBottom);
    // The release point is far outside the menu, so no step is chosen.
    EXPECT_EQ(control->sets, 0);

    // Scrolling back until the content's top reaches the menu's top removes the top arrow.
    SPopupGeometry geometry = popup->GetGeometry();
    geometry.content.top = static_cast<int16_t>(geometry.content.top + 32);
    geometry.content.bottom = static_cast<int16_t>(geometry.content.bottom + 32);
    geometry.RecomputeArrows();
    EXPECT_EQ(geometry.arrows, SPopupGeometry::kBottom);
    EXPECT_EQ(geometry.visible.top, geometry.menu.top);
    root.SetPort(nullptr);
}

class ViewPopups : public PopupEditors
{
protected:
    void SetUp() override
    {
        PopupEditors::SetUp();
        // Registered view names let the "! Dial" and "! ViewPopup" item texts be turned into
        // views.
        RegisterViewNames();
        // Dialog 300's last word is 301, the ID of the item list added next. That list holds a
        // single Dial view on 'gain'.
        AddResource("DLOG", 300, CBytes().Rect(0, 0, 60, 60).Word(0).Word(0).Word(0).Word(0).Word(0).Word(301).bytes);
        AddResource("DITL", 301, CBytes().Word(0).Item(8, R(10, 10, 50, 50), "! Dial (('idia') ('gain') ())").bytes);
    }
    void TearDown() override
    {
        // Names are cleared before the base teardown so registrations do not carry into later
        // tests.
        ClearViewNames();
        PopupEditors::TearDown();
    }
    CViewPopupControlEditor* MakeViewPopup(const std::string& text)
    {
        control = new CTextsControlView(5);
        control->SetID(FourCharCode("gain"));
        root.AddSubview(control, false);
        SDialogItem item = {R(100, 100, 120, 140), 8, static_cast<uint8_t>(text.size()),
                            reinterpret_cast<const uint8_t*>(text.data())};
        bool ok = false;
        // dynamic_cast yields null if the text builds some other kind of view, and ok reports
        // whether building succeeded.
        auto* popup = dynamic_cast<CViewPopupControlEditor*>(CreateViewFromItem(&item, &ok));
        EXPECT_TRUE(ok);
        root.AddSubview(popup, false);
        popup->Open();
        root.Open();
        root.SetPort(port);
        return popup;
    }
};

TEST_F(ViewPopups, InnerEditorsEditThePopupsControlWhileItIsOpen)
{
    CViewPopupControlEditor* popup = MakeViewPopup("! ViewPopup (('vpop') ('gain') (300 'idia'))");
    // Inner editor 0 is the dial from item list 301.
    auto* dial = dynamic_cast<CDialControlEditor*>(popup->GetInnerEditor(0));
    ASSERT_NE(dial, nullptr);
    EXPECT_EQ(dial->GetControlView(), nullptr);  // its own control view was taken away
    EXPECT_EQ(popup->GetControlView(), control);

    // The dial's hot spot opens under the click; the mouse then turns it to 3 o'clock.
    control->AttachEditor(dial);
    Point hot = dial->GetHotSpot();
    control->DetachEditor(dial);
    int16_t left = static_cast<int16_t>(100 - hot.h), top = static_cast<int16_t>(100 - hot.v);
    Platform::ScriptMouse({At(left + 30, top + 22), At(left + 50, top + 30)});
    EventRecord click = MouseDown(110, 105);
    root.DoMouseDown(&click);
    EXPECT_EQ(popup->GetGeometry().content.left, left);
    EXPECT_EQ(popup->GetGeometry().content.top, top);
    int32_t coarse = 112 * 65536 / 360;  // 90 degrees over the 288-degree sweep
    EXPECT_EQ(control->GetValue(), coarse * 65536 + 2 * coarse);
    // Once the popup closes, the dial is unbound again and the dialog no longer has a port.
    EXPECT_EQ(dial->GetControlView(), nullptr);
    EXPECT_EQ(popup->GetDialog()->GetPort(), nullptr);
    EXPECT_EQ(CPlugInView::CountDeferredRedraws(), 0);
    EXPECT_EQ(Platform::CallsNamed("DeleteMenu"), std::vector<std::string>{"DeleteMenu 1000"});
    root.SetPort(nullptr);
}

TEST_F(ViewPopups, WithoutAControlViewTheDialogOpensUnbound)
{
    // 'NoID' matches no control in the root, so the popup has no control view to lend.
    CViewPopupControlEditor* popup = MakeViewPopup("! ViewPopup (('vpop') ('NoID') (300 'idia'))");
    CControlEditor* dial = popup->GetInnerEditor(0);
    ASSERT_NE(dial, nullptr);
    int32_t before = control->GetValue();
    Platform::ScriptMouse({At(130, 130), At(150, 140)});
    EventRecord click = MouseDown(110, 105);
    root.DoMouseDown(&click);
    // The menu is still run, and two PopUpMenuSelect calls are recorded.
    EXPECT_EQ(Platform::CallsNamed("PopUpMenuSelect").size(), 2u);
    EXPECT_EQ(dial->GetControlView(), nullptr);
    EXPECT_EQ(control->GetValue(), before);
    root.SetPort(nullptr);

    // Unlike the working text, these give a number in place of the 'idia' code, an empty list,
    // five codes, or no third list at all. Each must fail.
    for (const std::string text : {"! ViewPopup (('vpop') ('gain') (300 17))", "! ViewPopup (('vpop') ('gain') ())",
                                   "! ViewPopup (('vpop') ('gain') (300 'a   ' 'b   ' 'c   ' 'd   ' 'e   '))",
                                   "! ViewPopup (('vpop') ('gain'))"})
    {
        SDialogItem item = {R(0, 0, 10, 10), 8, static_cast<uint8_t>(text.size()),
                            reinterpret_cast<const uint8_t*>(text.data())};
        // ok starts true so that the check below proves the call cleared it.
        bool ok = true;
        EXPECT_EQ(CreateViewFromItem(&item, &ok), nullptr) << text;
        EXPECT_FALSE(ok);
    }
}

TEST_F(PopupEditors, FittingMovesIntoTheAreaOrLeavesWhatCannotFit)
{
    const Rect area = R(0, 0, 100, 100);
    struct Case
    {
        Rect rect;
        bool bothSides;
        Rect fitted;
    };
    const std::vector<Case> cases = {
        {R(-10, 90, 10, 120), false, R(0, 70, 20, 100)},     // moved back in along both axes
        {R(-10, -20, 10, 130), false, R(-10, -20, 10, 130)}, // too wide: not fitted vertically either
        {R(-10, -20, 10, 130), true, R(-10, -20, 10, 130)},  // sticks out on both sides: left alone
        {R(-10, -20, 10, 50), true, R(0, 0, 20, 70)},
    };
    for (const Case& test : cases)
    {
        Rect rect = test.rect;
        FitRectInto(&rect, area, 3, test.bothSides);
        EXPECT_EQ(rect.top, test.fitted.top);
        EXPECT_EQ(rect.left, test.fitted.left);
        EXPECT_EQ(rect.bottom, test.fitted.bottom);
        EXPECT_EQ(rect.right, test.fitted.right);
    }
}

}  // namespace
