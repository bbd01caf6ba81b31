#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "HostPluginLibrary/Utilities/DAEError.h"
#include "HostPluginLibrary/ControlEditors/DialControlEditor.h"
#include "HostPluginLibrary/Views/ItemListView.h"
#include "HostPluginLibrary/Processes/PluginControl.h"
#include "HostPluginLibrary/Processes/Process.h"
#include "HostPluginLibrary/ControlEditors/RadioGroupControlEditor.h"
#include "HostPluginLibrary/ControlEditors/SliderControlEditor.h"
#include "HostPluginLibrary/Views/StaticTextView.h"
#include "HostPluginLibrary/ControlEditors/TextControlEditor.h"
#include "HostPluginLibrary/Views/ViewDescription.h"
#include "HostPluginLibrary/Views/ViewNames.h"
#include "HostPluginLibrary/Views/ViewTestSupport.h"

namespace {

using namespace ViewTest;

// A process with one 11-step control, 'gain' (index 1), that counts touches and releases.
class CTouchProcess : public CProcess
{
public:
    CTouchProcess() { AddControl(new CPluginControl_Discrete(FourCharCode("gain"), "Gain", 0, 10, 5, true)); }
    int32_t GetNumInputs(int16_t* out) override
    {
        *out = 1;
        return 0;
    }
    int32_t GetNumOutputs(int16_t* out) override
    {
        *out = 1;
        return 0;
    }
    int32_t TouchControl(int32_t control) override
    {
        log.push_back("touch " + std::to_string(control));
        return 0;
    }
    int32_t ReleaseControl(int32_t control) override
    {
        log.push_back("release " + std::to_string(control));
        return 0;
    }
    std::vector<std::string> log;
};

// A stand-alone control view that accepts digits and records the texts it converts.
class CTypedControlView : public CControlView
{
public:
    explicit CTypedControlView(int32_t steps) { SetSteps(steps); }
    void AcceptsCharacter(int16_t character, bool* ok) const override { *ok = character >= '0' && character <= '9'; }
    int32_t ValueFromText(int32_t* out, const char* text) override
    {
        converted.push_back(text);
        *out = 1234;
        return 0;
    }
    std::vector<std::string> converted;
};

class ControlEditors : public CViewFixture
{
protected:
    void SetUp() override
    {
        CViewFixture::SetUp();
        RegisterViewNames();
        Rect all = R(0, 0, 200, 200);
        root.SetBounds(&all);
    }
    void TearDown() override
    {
        ClearViewNames();
        CViewFixture::TearDown();
    }
    template <class TView>
    TView* Make(const std::string& text, Rect bounds)
    {
        SDialogItem item = {bounds, 8, static_cast<uint8_t>(text.size()), reinterpret_cast<const uint8_t*>(text.data())};
        bool ok = false;
        CCustomView* view = CreateViewFromItem(&item, &ok);
        EXPECT_TRUE(ok) << text;
        auto* typed = dynamic_cast<TView*>(view);
        EXPECT_NE(typed, nullptr) << text;
        return typed;
    }
    CCustomView root;
};

TEST_F(ControlEditors, StepsMapToValuesWithAnExactMiddle)
{
    EXPECT_EQ(CControlView::StepToValue(1, 3), 0);
    EXPECT_EQ(CControlView::ValueToStep(0, 3), 1);
    EXPECT_EQ(CControlView::StepToValue(0, 3), INT32_MIN);
    EXPECT_EQ(CControlView::ValueToStep(INT32_MAX, 3), 2);
    EXPECT_EQ(CControlView::StepToValue(0, 1), INT32_MIN);
    EXPECT_EQ(CControlView::StepToValue(5, 1), INT32_MIN);
    EXPECT_EQ(CControlView::ValueToStep(12345, 1), 0);
}

TEST_F(ControlEditors, EditorsFindOrCreateTheirControlView)
{
    auto* first = Make<CDialControlEditor>("! Dial (('dia1') ('gain') ())", R(0, 0, 40, 40));
    auto* second = Make<CSliderControlEditor>("! Slider (('sld1') ('gain') (reverse))", R(50, 0, 150, 20));
    auto* alone = Make<CDialControlEditor>("! Dial (('dia2') ('NoID') (cyclical))", R(0, 50, 40, 90));
    root.AddSubview(first, true);
    root.AddSubview(second, true);
    root.AddSubview(alone, true);
    root.Open();
    auto* made = dynamic_cast<CProcessControlView*>(root.FindView(FourCharCode("gain")));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetParent(), &root);
    EXPECT_EQ(first->GetControlView(), made);
    EXPECT_EQ(second->GetControlView(), made);
    EXPECT_EQ(made->GetFirstEditor(), first);
    EXPECT_EQ(first->GetNextEditor(), second);
    EXPECT_EQ(alone->GetControlView(), nullptr);

    // Without a control view an editor keeps its own value, one step and a default of 0.
    alone->SetValue(77);
    EXPECT_EQ(alone->GetValue(), 77);
    EXPECT_EQ(alone->GetNumSteps(), 1);
    EXPECT_EQ(alone->GetDefaultValue(), 0);
    // A second control view for a bound editor is refused.
    CControlView other;
    EXPECT_THROW(first->SetControlView(&other), CDAEError);

    // Bound to the process, the control view answers from the process's control.
    CTouchProcess process;
    made->Bind(&process, 1, true);
    EXPECT_EQ(first->GetNumSteps(), 11);
    int32_t index = 0;
    first->GetControlIndex(&index);
    EXPECT_EQ(index, 1);

    // Option-click resets to the default; the control is touched before and released after.
    root.SetPort(port);
    first->SetValue(INT32_MIN);
    Platform::ScriptMouse({At(5, 5)});
    EventRecord option = MouseDown(5, 5, 1 << 11);
    first->Click(&option);
    EXPECT_EQ(process.log, (std::vector<std::string>{"touch 1", "release 1"}));
    int32_t value = 0;
    process.GetControlValue(1, &value);
    int32_t byDefault = 0;
    process.GetControlDefaultValue(1, &byDefault);
    EXPECT_EQ(value, byDefault);
    EXPECT_EQ(yields, 1);  // one round while the button was still down
    root.SetPort(nullptr);
}

TEST_F(ControlEditors, DescriptionsOfTheWrongShapeAreRefused)
{
    const std::vector<std::string> failing = {
        "! Dial (('dia1') ('gain'))",                       // the dial's own group is missing
        "! Dial (('dia1') ('gain' 'more') ())",             // one control id only
        "! Dial (('dia1') ('gain') (square))",              // not a dial keyword
        "! Slider (('sld1') ('gain') (reverse reverse))",   // reverse is all a slider takes
        "! TextEditor (('edit') ())",                       // needs the control id
        "! TextEditor (('edit') (17))",
        "! ProcessControl (('gain') (\"Gain\" 3 0 0 9))",  // one element too many
        "! ProcessControl (('gain') (\"Gain\" 3))",
        "! RadioGroup (('radi') ('gain') (12))",
    };
    for (const std::string& text : failing)
    {
        SDialogItem item = {R(0, 0, 10, 10), 8, static_cast<uint8_t>(text.size()),
                            reinterpret_cast<const uint8_t*>(text.data())};
        bool ok = true;
        EXPECT_EQ(CreateViewFromItem(&item, &ok), nullptr) << text;
        EXPECT_FALSE(ok) << text;
    }
}

TEST_F(ControlEditors, DialFollowsTheMouseAngle)
{
    auto* dial = Make<CDialControlEditor>("! Dial (('dia1') ('NONE') (cyclical))", R(0, 0, 40, 40));
    auto* sweep = Make<CDialControlEditor>("! Dial (('dia2') ('NONE') ())", R(0, 0, 40, 40));
    std::unique_ptr<CPlugInView> own1(dial), own2(sweep);
    Point sixOClock = At(20, 40);
    EXPECT_EQ(dial->ValueAtPoint(sixOClock, 0), 0x7FFFFFFE);
    // 144 degrees: the sweep of a non-cyclical dial already ends there.
    Point at144 = At(20 + static_cast<int>(std::lround(1000 * std::sin(144 * 3.14159265 / 180))),
                     20 - static_cast<int>(std::lround(1000 * std::cos(144 * 3.14159265 / 180))));
    EXPECT_EQ(sweep->ValueAtPoint(at144, 0), 0x7FFFFFFE);
    // The coarse value already held keeps the exact current value.
    Point threeOClock = At(40, 20);
    int32_t coarse = 90 * 65536 / 360;
    EXPECT_EQ(dial->ValueAtPoint(threeOClock, coarse * 65536 + 17), coarse * 65536 + 17);
    EXPECT_EQ(dial->ValueAtPoint(threeOClock, 0), coarse * 65536 + 2 * coarse);

    // Tracking: one yield per round, the value of the last point, the pressed look off at the end.
    root.AddSubview(own1.release(), false);
    root.SetPort(port);
    Platform::ScriptMouse({At(20, 1), threeOClock, sixOClock});
    EventRecord click = MouseDown(20, 1);
    dial->TrackClick(&click, false);
    EXPECT_EQ(yields, 3);
    EXPECT_EQ(dial->GetValue(), 0x7FFFFFFE);
    EXPECT_FALSE(dial->IsHighlighted());
    Point hot = dial->GetHotSpot();
    EXPECT_EQ(hot.v, 32);  // the outer point at 6 o'clock, inside the bounds inset by 8
    root.SetPort(nullptr);
}

TEST_F(ControlEditors, SliderGrooveThumbAndDrag)
{
    auto* slider = Make<CSliderControlEditor>("! Slider (('sld1') ('NONE') ())", R(0, 0, 100, 20));
    root.AddSubview(slider, true);
    slider->Open();
    root.Open();
    slider->SetValue(INT32_MIN);
    slider->Refresh();
    EXPECT_TRUE(slider->IsVertical());
    EXPECT_EQ(slider->GetTravel(), 85);
    Rect thumb;
    slider->GetThumbRect(&thumb);
    EXPECT_EQ(thumb.bottom - thumb.top, 15);
    EXPECT_EQ(thumb.bottom, 100);  // the lowest value sits at the bottom
    ASSERT_NE(slider->GetThumb(), nullptr);
    EXPECT_EQ(slider->GetThumb()->GetID(), FourCharCode("Knob"));

    root.SetPort(port);
    Platform::ClearCalls();
    slider->Update(nullptr);
    std::vector<std::string> moves = Platform::CallsNamed("MoveTo");
    ASSERT_GE(moves.size(), 2u);
    EXPECT_EQ(moves[0], "MoveTo 9 97");
    EXPECT_EQ(Platform::CallsNamed("LineTo")[0], "LineTo 9 2");
    EXPECT_EQ(Platform::CallsNamed("LineTo")[1], "LineTo 10 2");
    EXPECT_EQ(moves[1], "MoveTo 11 2");

    // Dragging the thumb up 85 pixels reaches the top; with Command the same drag moves 6 times less.
    Platform::ScriptMouse({At(10, 50), At(10, 7)});
    EventRecord onThumb = MouseDown(10, 92);
    slider->TrackClick(&onThumb, false);
    EXPECT_EQ(slider->GetValue(), INT32_MAX);
    EXPECT_EQ(yields, 2);
    slider->GetThumbRect(&thumb);
    EXPECT_EQ(slider->GetThumb()->GetRect().top, thumb.top);
    slider->SetValue(INT32_MIN);
    Platform::ScriptMouse({At(10, 7)});
    EventRecord fine = MouseDown(10, 92, 1 << 8);
    slider->TrackClick(&fine, false);
    EXPECT_EQ(slider->GetValue(), RangeIntegerToLong(85, 0, 85 * 6));
    root.SetPort(nullptr);

    CSliderControlEditor* reversed = Make<CSliderControlEditor>("! Slider (('sld2') ('NONE') (reverse))", R(0, 0, 100, 20));
    std::unique_ptr<CPlugInView> own(reversed);
    reversed->SetValue(INT32_MIN);
    reversed->GetThumbRect(&thumb);
    EXPECT_EQ(thumb.top, 0);  // a reversed slider grows downwards
}

TEST_F(ControlEditors, RadioGroupSelectsTheClickedStep)
{
    auto* group = Make<CRadioGroupControlEditor>("! RadioGroup (('radi') ('mode') (\"EnableHighlight\"))", R(0, 0, 30, 90));
    auto* control = Make<CControlView>("! ProcessControl (('mode') (\"Mode\" 3 0))", R(100, 100, 101, 101));
    root.AddSubview(control, false);
    root.AddSubview(group, false);
    for (int i = 0; i < 3; ++i)
    {
        auto* button = new CCustomView();
        Rect bounds = R(0, i * 30, 30, i * 30 + 30);
        button->SetBounds(&bounds);
        root.AddSubview(button, true);
    }
    root.Open();
    EXPECT_EQ(group->GetStepIndex(), 1);  // the value 0 of three steps is the middle one
    group->Refresh();
    CPlugInView* middle = group->GetFirstSubview()->GetNextSibling();
    EXPECT_EQ(group->GetSelected(), middle);
    EXPECT_TRUE(middle->IsHighlighted());

    root.SetPort(port);
    EventRecord onSelected = MouseDown(45, 10);
    group->TrackClick(&onSelected, false);
    EXPECT_EQ(yields, 0);  // nothing set, nothing to wait for
    EventRecord onLast = MouseDown(75, 10);
    group->TrackClick(&onLast, false);
    EXPECT_EQ(group->GetStepIndex(), 2);
    EXPECT_TRUE(group->GetFirstSubview()->GetNextSibling()->GetNextSibling()->IsHighlighted());
    EXPECT_FALSE(middle->IsHighlighted());

    // A marked click follows the held mouse across the buttons, one yield a round, until release.
    yields = 0;
    Platform::ScriptMouse({At(15, 10), At(45, 10)});
    EventRecord marked = MouseDown(75, 10, 0, CPlugInView::kMarkedClick);
    group->TrackClick(&marked, true);
    EXPECT_EQ(group->GetStepIndex(), 1);
    EXPECT_EQ(yields, 2);
    EXPECT_FALSE(Button());

    // The host's highlight frames the group; once it is gone the frame is invalidated.
    Platform::ClearCalls();
    control->SetControlHighlightInfo(1, 0, "");
    control->SetControlHighlight(true);
    EXPECT_EQ(Platform::CallsNamed("FrameRect"), std::vector<std::string>{"FrameRect 0 0 30 90"});
    control->SetControlHighlight(false);
    ASSERT_FALSE(Platform::GetInvalidRects(port).empty());
    EXPECT_EQ(Platform::GetInvalidRects(port).back().right, 90);
    root.SetPort(nullptr);
}

TEST_F(ControlEditors, TextEditorTypesStepsAndAccepts)
{
    auto* editor = Make<CTextControlEditor>("! TextEditor (('edit') ('gain'))", R(0, 0, 20, 80));
    auto* text = Make<CStaticTextView>("! StaticText (('text') ())", R(0, 0, 20, 80));
    auto* control = new CTypedControlView(5);
    control->SetID(FourCharCode("gain"));
    root.AddSubview(control, false);
    root.AddSubview(editor, false);
    editor->AddSubview(text, false);
    text->SetEnabled(false);  // clicks on the text reach the editor
    root.Open();
    root.SetPort(port);
    root.Activate();
    control->SetValue(CControlView::StepToValue(4, 5));
    editor->Refresh();
    EXPECT_EQ(text->GetText(), std::to_string(CControlView::StepToValue(4, 5) >> 16));

    EventRecord click = MouseDown(10, 10);
    root.DoMouseDown(&click);
    ASSERT_TRUE(editor->IsEditing());
    EXPECT_EQ(root.GetFocusView(), editor);
    EXPECT_TRUE(text->IsHighlighted());

    // Up on the last step changes nothing but is handled; down steps.
    EventRecord key = {};
    key.what = keyDown;
    bool handled = false;
    key.message = 30;
    root.DoKeyDown(&key, &handled);
    EXPECT_TRUE(handled);
    EXPECT_EQ(editor->GetStepIndex(), 4);
    key.message = 31;
    root.DoKeyDown(&key, &handled);
    EXPECT_EQ(editor->GetStepIndex(), 3);
    key.message = 'x';
    root.DoKeyDown(&key, &handled);
    EXPECT_FALSE(handled);

    // Escape drops the editing; a new click selects the whole text, which typing replaces. Forty
    // typed digits: Return converts the first thirty.
    key.message = 27;
    root.DoKeyDown(&key, &handled);
    EXPECT_FALSE(editor->IsEditing());
    EXPECT_TRUE(control->converted.empty());
    root.DoMouseDown(&click);
    ASSERT_TRUE(editor->IsEditing());
    for (int i = 0; i < 40; ++i)
    {
        key.message = '0' + i % 10;
        root.DoKeyDown(&key, &handled);
    }
    key.message = 13;
    root.DoKeyDown(&key, &handled);
    ASSERT_EQ(control->converted.size(), 1u);
    EXPECT_EQ(control->converted[0], std::string("012345678901234567890123456789"));
    EXPECT_EQ(control->GetValue(), 1234);
    EXPECT_FALSE(editor->IsEditing());
    EXPECT_FALSE(text->IsHighlighted());
    root.SetPort(nullptr);
}

// A process whose view is a dialog from its resources, as the library's default factory makes it.
class CDialogProcess : public CTouchProcess
{
public:
    CPlugInView* CreateView() override { return new CDialogView(); }
};

TEST_F(ControlEditors, ProcessBindsDrawsAndDrivesItsDialog)
{
    AddResource("DLOG", 1, CBytes().Rect(20, 20, 140, 80).Word(0).Word(0).Word(0).Word(0).Word(0).Word(128).bytes);
    AddResource("DITL", 128, CBytes()
                                 .Word(1)
                                 .Item(8, R(0, 0, 100, 20), "! Slider (('sld1') ('gain') ())")
                                 .Item(8, R(0, 20, 40, 60), "! Dial (('dia1') ('gain') ())")
                                 .bytes);
    CDialogProcess process;
    process.Initialize();
    auto* dialog = dynamic_cast<CDialogView*>(process.GetView());
    ASSERT_NE(dialog, nullptr);
    auto* slider = dynamic_cast<CSliderControlEditor*>(dialog->FindView(FourCharCode("sld1")));
    ASSERT_NE(slider, nullptr);
    Rect rect = {0, 0, 0, 0};
    process.GetViewRect(&rect);
    EXPECT_EQ(rect.bottom, 120);
    EXPECT_EQ(rect.right, 60);

    // Binding the port binds the editors' control view to control 1 and shows its value.
    process.SetViewPort(port);
    auto* gain = dynamic_cast<CProcessControlView*>(dialog->FindView(FourCharCode("gain")));
    ASSERT_NE(gain, nullptr);
    EXPECT_EQ(gain->GetProcess(), &process);
    EXPECT_EQ(slider->GetNumSteps(), 11);
    process.DrawView(&rect);
    EXPECT_FALSE(Platform::CallsNamed("FrameOval").empty());  // the dial drew itself

    // The host moves the control: the thumb follows.
    process.SetControlValue(1, INT32_MAX);
    process.UpdateControlView(1);
    Rect thumb;
    slider->GetThumbRect(&thumb);
    EXPECT_EQ(thumb.top, 0);
    EXPECT_EQ(slider->GetThumb()->GetRect().top, 0);
    int32_t control = 0;
    process.GetControlAtPoint(At(50, 10), &control);
    EXPECT_EQ(control, 1);

    // Dragging the thumb down posts values through the process, touched and released around it.
    Platform::ScriptMouse({At(10, 50), At(10, 95)});
    EventRecord click = MouseDown(10, 5);
    process.ViewMouseDown(&click);
    EXPECT_EQ(process.log, (std::vector<std::string>{"touch 1", "release 1"}));
    int32_t value = 0;
    process.GetControlValue(1, &value);
    EXPECT_EQ(value, RangeIntegerToLong(0, 0, 85));
    EXPECT_GE(yields, 2);

    // The host's highlight reaches the editors; unbinding leaves the view answering alone.
    process.SetControlHighlightEx(1, 1, 2, 0, const_cast<char*>(""));
    EXPECT_TRUE(slider->IsControlHighlighted());
    process.SetViewPort(nullptr);
    EXPECT_EQ(gain->GetProcess(), nullptr);
    process.Free();
}

TEST_F(ControlEditors, ScrollControlScrollsItsItemList)
{
    auto* scroll = Make<CScrollControlView>("! ScrollControl (('vscr') (\"Scroll\" 1 0))", R(190, 190, 191, 191));
    auto* list = Make<CItemListView>("! ItemList (('list') (0 'NONE' 'vscr'))", R(0, 0, 50, 50));
    root.AddSubview(scroll, false);
    root.AddSubview(list, false);
    for (int i = 0; i < 2; ++i)
    {
        auto* item = new CCustomView();
        Rect bounds = R(i * 60, 0, i * 60 + 50, 50);
        item->SetBounds(&bounds);
        list->AddSubview(item, false);
    }
    list->Attach();
    EXPECT_EQ(scroll->GetNumSteps(), 3);  // 110 pixels of content on 50: three pages
    EXPECT_EQ(scroll->GetValue(), INT32_MIN);
    scroll->SetValue(INT32_MAX);
    Rect content;
    list->GetContentBounds(&content);
    EXPECT_EQ(content.top, -60);
    EXPECT_EQ(content.bottom, 50);
    scroll->SetValue(INT32_MIN);
    list->GetContentBounds(&content);
    EXPECT_EQ(content.top, 0);
    list->Detach();
}

}  // namespace
