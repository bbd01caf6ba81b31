/*
 * Tests the skinned value widgets: a linear slider, film-strip and bar meters, a bar drawer, a
 * stepping button, a toggle switch, an action button, a menu button and a nine-part group box.
 * Widgets are built from solid image blocks and strips made by the fixture, placed under root in
 * its window, and driven by synthesized mouse and key events. Each CParam counts capture begins
 * and ends, so the tests can check how many edits a gesture made. Some tests compare the window's
 * pixels with stored snapshots. Tests that show a CParam clear root before the parameter goes out
 * of scope, because the widgets are bound to it.
 */
#include <gtest/gtest.h>

#include <deque>
#include <memory>

#include "ControlsTestSupport.h"
#include "Quarn/Controls/GUIImageActionButton.h"
#include "Quarn/Controls/GUIImageGroupBox.h"
#include "Quarn/Controls/GUIImageParamButton.h"
#include "Quarn/Controls/GUIImageParamDropDownList.h"
#include "Quarn/Controls/GUIImageParamMeter.h"
#include "Quarn/Controls/SkinLinearParamSlider.h"
#include "Quarn/DataModel/Action.h"
#include "Quarn/DataModel/EnumToText.h"

using namespace Quarn::DataModel::GUIWidgets;
using namespace ControlsTest;
using Quarn::DataModel::Objects::CAction;

namespace {

typedef CWidgetFixture ValueWidgets;

// A horizontal slider with a bar of 100 x 10, margins 10 and 10, and a thumb of 5 x 10.
CSkinLinearParamSlider* MakeSlider(CParam& p, CImages& images)
{
    auto* slider = new CSkinLinearParamSlider(p.param);
    auto& g = slider->GetSliderGraphics();
    slider->SetHorizontal(true);
    for (int i = 0; i < 4; ++i)
    {
        g.GetBar().GetNormalImages().SetImage(i, images.Block(C2DSize(100, 10), CColor(60, 60, 70)), nullptr);
        g.GetBar().GetSelectedImages().SetImage(i, images.Block(C2DSize(100, 10), CColor(40, 170, 90)), nullptr);
        g.GetThumb().GetCatalog().SetImage(i, images.Block(C2DSize(5, 10), CColor(230, 230, 60)), nullptr);
    }
    g.GetBar().SetMarginBefore(10);
    g.GetBar().SetMarginAfter(10);
    g.GetBar().ComputeSize();
    g.SetBarCentre(C2DPoint(-1, -1));
    // The widget's size is taken from the graphics once the bar has computed its own size.
    slider->SetSize(g.ComputeSize());
    slider->GetControl().SetPositionsCount(-1);
    return slider;
}

TEST_F(ValueWidgets, ASliderPressBesideTheThumbMovesItThenDragsOneToOne)
{
    CParam p;
    CSkinLinearParamSlider* slider = Place(MakeSlider(p, images), C2DPoint(20, 40));
    auto& g = slider->GetSliderGraphics();
    EXPECT_EQ(C2DPoint(0, 0), g.GetBarOrigin());
    // The travel is 100 - 10 - 10 = 80 pixels.
    EXPECT_EQ(80.0f, slider->GetMouseControl().GetPixelRange());
    Mouse(NSMouseMoved, 70, 45);
    Press(70, 45);  // x 50 in the bar: (50 - 10) / 80
    EXPECT_FLOAT_EQ(0.5f, p.param.GetValue());
    Drag(78, 45);
    // 8 pixels right of the press is 8 / 80 = 0.1, so 0.5 becomes 0.6: the drag moves one to one.
    EXPECT_FLOAT_EQ(0.6f, p.param.GetValue());
    Release(78, 45);
    // The whole press, drag and release is a single edit.
    EXPECT_EQ(1, p.begins.count);
    EXPECT_EQ(1, p.ends.count);
    auto pixels = WidgetTest::Snapshot(window);
    EXPECT_TRUE(GraphicsTest::MatchesSnapshot(*pixels, "slider-60", "Quarn/Controls/snapshots"));
    // A press on the thumb keeps the value; Option beside it resets.
    const C2DPoint thumb = g.GetThumbPosition();
    // 20 is the slider's x on screen, and the extra 2 lands inside the thumb.
    Click(20 + thumb.x + 2, 45);
    EXPECT_FLOAT_EQ(0.6f, p.param.GetValue());
    Click(25, 45, NSAlternateKeyMask);
    // With Option, a click beside the thumb resets the value to 0 instead of moving it.
    EXPECT_FLOAT_EQ(0.0f, p.param.GetValue());
    root->RemoveAllChildren();  // before the parameters they show
}

TEST_F(ValueWidgets, MetersFollowTheirParameterAndTheEnabledFlagOnly)
{
    CParam p;
    auto* meter = Place(new CGUIImageParamMeter(p.param), C2DPoint(20, 20));
    auto& g = meter->GetMeterGraphics();
    g.SetImage(0, images.Strip(16, C2DSize(12, 30), CColor(90, 90, 90)), nullptr);
    g.SetImage(1, images.Strip(16, C2DSize(12, 30), CColor(220, 60, 60)), nullptr);
    // Both looks use a 16-frame strip, so values map to frames 0 to 15.
    g.SetImagesCount(16);
    g.FitSizeToImage();
    auto* bar = Place(new CGUIImageParamLinearMeter(p.param), C2DPoint(60, 20));
    auto& b = bar->GetMeterGraphics();
    for (int i = 0; i < 2; ++i)
    {
        b.GetBar().GetNormalImages().SetImage(i, images.Block(C2DSize(12, 60), CColor(50, 50, 50)), nullptr);
        b.GetBar().GetSelectedImages().SetImage(i, images.Block(C2DSize(12, 60), CColor(240, 150, 30)), nullptr);
    }
    b.GetBar().ComputeSize();
    bar->SetSize(b.ComputeSize());
    // Counts changes of the meter's look state.
    auto looks = std::make_unique<GraphicsTest::CEventCount>(meter->GetState().GetValueChangedEvent());

    for (float value : {0.0f, 0.5f, 1.0f})
    {
        p.param.SetValue(value);
        // The meter's frame follows the value through GetFilmStripFrame, and the bar's position
        // equals the value.
        EXPECT_EQ(GetFilmStripFrame(value, 16), g.GetDrawer().GetCurrentFrame());
        EXPECT_FLOAT_EQ(value, b.GetBar().GetPosition());
        auto pixels = WidgetTest::Snapshot(window);
        const std::string name = "meters-" + std::to_string(int(value * 100));
        EXPECT_TRUE(GraphicsTest::MatchesSnapshot(*pixels, name.c_str(), "Quarn/Controls/snapshots"));
    }
    Mouse(NSMouseMoved, 25, 25);
    meter->SetFocus(true);
    // Hovering and focus change no look on a meter.
    EXPECT_EQ(0, looks->count);
    meter->SetEnabled(false);
    bar->SetEnabled(false);
    EXPECT_EQ(0, g.GetDrawer().GetCurrentImage());
    EXPECT_EQ(0, b.GetBar().GetCurrentImage());
    // Disabling switches the image to look 0 but keeps frame 15 from the last value of 1.0.
    EXPECT_EQ(15, g.GetDrawer().GetCurrentFrame());
    EXPECT_FALSE(p.param.IsCaptured());
    // The counter listens to the meter's state, so it is released before the meter is removed.
    looks.reset();
    root->RemoveAllChildren();  // before the parameters they show
}

TEST_F(ValueWidgets, ABarFillsFromItsStartAndReverseFillsTheRest)
{
    CParam p;
    Quarn::DataModel::Controls::CParamViewer viewer(p.param);
    CMultiBitmapLinearDrawer bar;
    bar.SetHorizontal(true);
    bar.GetNormalImages().SetCount(1);
    bar.GetSelectedImages().SetCount(1);
    bar.GetNormalImages().SetImage(0, images.Block(C2DSize(100, 4), CColor(0, 0, 200), CColor(0, 0, 200)), nullptr);
    bar.GetSelectedImages().SetImage(0, images.Block(C2DSize(100, 4), CColor(200, 0, 0), CColor(200, 0, 0)), nullptr);
    bar.ComputeSize();
    // Margins are set after ComputeSize.
    bar.SetMarginBefore(5);
    bar.SetMarginAfter(5);
    struct
    {
        float position;
        bool reverse;
        int firstFilled, lastFilled;  // -1: none
    } cases[] = {{0.0f, false, -1, -1}, {0.5f, false, 0, 49}, {1.0f, false, 0, 99}, {0.5f, true, 50, 99}};
    // Reference image drawn before any position is set; a pixel counts as filled wherever the
    // drawn bar differs from it.
    Quarn::Graphics::CDIBBitmap normal(C2DSize(100, 4), 32);
    {
        std::unique_ptr<Quarn::Graphics::IDrawSurface> surface(normal.GetDrawSurface(0));
        bar.Draw(*surface, nullptr);
    }
    for (const auto& c : cases)
    {
        bar.SetPosition(c.position);
        bar.SetReverse(c.reverse);
        Quarn::Graphics::CDIBBitmap target(C2DSize(100, 4), 32);
        {
            std::unique_ptr<Quarn::Graphics::IDrawSurface> surface(target.GetDrawSurface(0));
            bar.Draw(*surface, nullptr);
        }
        for (int x = 0; x < 100; ++x)
        {
            const bool filled = GraphicsTest::Pixel32(target, x, 2) != GraphicsTest::Pixel32(normal, x, 2);
            // A firstFilled of -1 means no pixel may differ.
            EXPECT_EQ(x >= c.firstFilled && x <= c.lastFilled && c.firstFilled >= 0, filled) << c.position << " " << x;
        }
    }
    GraphicsTest::CRedrawRecorder redraws(bar);
    bar.SetPosition(0.3f);
    bar.SetPosition(0.3f);
    // Setting the same position twice causes only one redraw.
    EXPECT_EQ(1u, redraws.rectangles.size());
    root->RemoveAllChildren();  // before the parameters they show
}

TEST_F(ValueWidgets, AButtonStepsOnReleaseInsideAndLoops)
{
    CParam p(0.0f, 2.0f, 1.0f, 1);
    auto* button = Place(new CGUIImageParamButton(p.param), C2DPoint(20, 20));
    button->GetButtonGraphics().SetImagesCount(3);
    for (int look = 0; look < 5; ++look)
        button->GetButtonGraphics().SetImage(look, images.Strip(3, C2DSize(20, 20), CColor(40 * look, 100, 200)), nullptr);
    button->GetButtonGraphics().FitSizeToImage();
    // At the top of a 0 to 2 range a click loops back to 0, and the next click steps to 1.
    p.param.SetValue(2.0f);
    Click(30, 30);
    EXPECT_FLOAT_EQ(0.0f, p.param.GetValue());
    Click(30, 30);
    EXPECT_FLOAT_EQ(1.0f, p.param.GetValue());
    // Each click is one edit.
    EXPECT_EQ(2, p.begins.count);
    EXPECT_EQ(2, p.ends.count);
    // Dragged out and released outside: no step, the edit ended on leaving.
    Press(30, 30);
    EXPECT_EQ(PushableWidget::ePushed, button->GetLook().GetValue());
    Mouse(NSLeftMouseDragged, 150, 100);
    // Dragging out ends the edit at once, before the release.
    EXPECT_EQ(3, p.ends.count);
    Release(150, 100);
    EXPECT_FLOAT_EQ(1.0f, p.param.GetValue());
    EXPECT_EQ(3, p.begins.count);
    EXPECT_EQ(3, p.ends.count);
    // Keys: a button key steps on release, 'd' resets outside an edit.
    Key(kDown);
    // A button key steps from 1 to 2 on release.
    EXPECT_FLOAT_EQ(2.0f, p.param.GetValue());
    button->SetLoop(false);
    Key(kReturn);
    // With looping off, a step at the maximum keeps 2.
    EXPECT_FLOAT_EQ(2.0f, p.param.GetValue());
    const int begins = p.begins.count;
    Key("d");
    EXPECT_FLOAT_EQ(1.0f, p.param.GetValue());
    // 'd' resets to 1 without starting a new edit.
    EXPECT_EQ(begins, p.begins.count);
    root->RemoveAllChildren();  // before the parameters they show
}

TEST_F(ValueWidgets, ATheSwitchHoldsTheHighestPositionOnlyWhilePressed)
{
    CParam p(0.0f, 10.0f, 0.0f);
    auto* toggle = Place(new CGUIImageParamToggleSwitch(p.param), C2DPoint(20, 20));
    for (int look = 0; look < 5; ++look)
        toggle->GetSwitchGraphics().SetImage(look, images.Block(C2DSize(16, 16), CColor(50 * look, 80, 80)), nullptr);
    toggle->GetSwitchGraphics().FitSizeToImage();
    Mouse(NSMouseMoved, 25, 25);
    Press(25, 25);
    // A press jumps to the top of the 0 to 10 range and holds it as an edit.
    EXPECT_FLOAT_EQ(10.0f, p.param.GetValue());
    EXPECT_EQ(PushableWidget::ePushed, toggle->GetLook().GetValue());
    EXPECT_TRUE(p.param.IsCaptured());
    Mouse(NSLeftMouseDragged, 150, 100);
    // Leaving the switch drops it to 0; returning sets 10 again.
    EXPECT_FLOAT_EQ(0.0f, p.param.GetValue());
    Mouse(NSLeftMouseDragged, 25, 25);
    EXPECT_FLOAT_EQ(10.0f, p.param.GetValue());
    Release(25, 25);
    EXPECT_FLOAT_EQ(0.0f, p.param.GetValue());
    EXPECT_EQ(PushableWidget::eMouseOver, toggle->GetLook().GetValue());
    // Leaving and returning start a second edit, so there are two begins and two ends.
    EXPECT_EQ(2, p.begins.count);
    EXPECT_EQ(2, p.ends.count);
    root->RemoveAllChildren();  // before the parameters they show
}

TEST_F(ValueWidgets, AnActionButtonRunsItsActionOncePerClickAndFollowsItsEnable)
{
    int runs = 0;
    struct CCount : Quarn::Core::ICommand
    {
        explicit CCount(int& runs) : runs(runs) {}
        void Execute() override { ++runs; }
        int& runs;
    };
    // other has no command and starts disabled.
    CAction action(new CCount(runs), true), other(nullptr, false);
    auto* button = Place(new CGUIImageActionButton(action), C2DPoint(20, 20));
    for (int look = 0; look < 5; ++look)
        button->GetButtonGraphics().SetImage(look, images.Block(C2DSize(16, 16), CColor(40 * look, 80, 80)), nullptr);
    button->GetButtonGraphics().FitSizeToImage();
    Click(25, 25);
    EXPECT_EQ(1, runs);
    Press(25, 25);
    Mouse(NSLeftMouseDragged, 150, 100);
    Release(150, 100);
    // A release outside the button does not run the action.
    EXPECT_EQ(1, runs);
    Key(kReturn);
    EXPECT_EQ(2, runs);
    Key(" ");
    // Return runs the action; space does not.
    EXPECT_EQ(2, runs);
    other.SetEnabled(false);
    button->Connect(other);
    // After Connect, the button follows other's enable and is shown with the disabled look.
    EXPECT_FALSE(button->IsEnabled());
    EXPECT_EQ(PushableWidget::eDisabled, button->GetLook().GetValue());
    action.SetEnabled(false);
    action.SetEnabled(true);
    // Changes to the old action's enable no longer reach the button.
    EXPECT_FALSE(button->IsEnabled());
    other.SetEnabled(true);
    EXPECT_TRUE(button->IsEnabled());
    root->RemoveAllChildren();  // before the parameters they show
}

TEST_F(ValueWidgets, AnActionThatDeletesItsButtonEndsTheClickOrKeyThere)
{
    // The editor's actions may unload the skin that holds the button: the handler that ran the
    // action must touch nothing of the button afterwards.
    struct CDeleteButton : Quarn::Core::ICommand
    {
        void Execute() override
        {
            ++runs;
            root->RemoveAllChildren();
        }
        LightWidgetTest::CTestLightWidget* root = nullptr;
        int runs = 0;
    };
    // Checks both paths: a mouse click and the Return key.
    for (const bool byKey : {false, true})
    {
        auto* remover = new CDeleteButton;
        // The command clears root, which deletes the button while its own handler is still
        // running.
        remover->root = root;
        CAction action(remover, true);
        auto* button = Place(new CGUIImageActionButton(action), C2DPoint(20, 20));
        for (int look = 0; look < 5; ++look)
            button->GetButtonGraphics().SetImage(look, images.Block(C2DSize(16, 16), CColor(40 * look, 80, 80)), nullptr);
        button->GetButtonGraphics().FitSizeToImage();
        if (byKey)
        {
            // A press dragged away focuses the button without running the action.
            Press(25, 25);
            Mouse(NSLeftMouseDragged, 150, 100);
            Release(150, 100);
            EXPECT_EQ(0, remover->runs);
            Key(kReturn);
        }
        else
        {
            Click(25, 25);
        }
        EXPECT_EQ(1, remover->runs);
        // Only the action remains; the click lands on nothing.
        Click(25, 25);  // nothing is left to click
        EXPECT_EQ(1, remover->runs);
    }
}

TEST_F(ValueWidgets, AMenuButtonChoosesAPositionFromThePopUpInOneEdit)
{
    CParam p(0.0f, 2.0f, 0.0f, 1);
    // Texts for positions 0, 1 and 2.
    p.param.GetParamInfo().SetValueToText(new Quarn::DataModel::Objects::CEnumToText("Low;Mid;High", 0), true);
    p.param.SetValue(1.0f);
    auto* menu = Place(new CGUIImageParamDropDownList(p.param), C2DPoint(20, 20));
    for (int look = 0; look < 5; ++look)
        menu->GetButtonGraphics().SetImage(look, images.Block(C2DSize(30, 12), CColor(40 * look, 80, 80)), nullptr);
    menu->GetButtonGraphics().FitSizeToImage();
    // The first menu chooses item 2; -1 leaves the value alone, as the second click shows.
    std::deque<NSInteger> answers{2, -1};
    std::vector<std::string> shown;
    // Records each menu's items, marking checked ones with "*", and checks that the edit is open
    // while the menu is shown.
    AppKitDriver::SetModalResponder([&](const AppKitDriver::CModalRequest& request) -> NSInteger {
        std::string items;
        for (size_t i = 0; i < request.items.size(); ++i)
        {
            const bool checked =
                ObjCSend<NSInteger>(ObjCSend<id>(request.object, "itemAtIndex:", NSInteger(i)), "state") != 0;
            items += request.items[i] + (checked ? "*" : "") + ";";
        }
        shown.push_back(items);
        EXPECT_TRUE(p.param.IsCaptured());
        const NSInteger answer = answers.front();
        answers.pop_front();
        return answer;
    });
    Click(25, 25);
    EXPECT_FLOAT_EQ(2.0f, p.param.GetValue());
    Click(25, 25);
    EXPECT_FLOAT_EQ(2.0f, p.param.GetValue());
    // The default text of a value is "{text_value} {unit}", here without a unit.
    EXPECT_EQ((std::vector<std::string>{"Low ;Mid *;High ;", "Low ;Mid ;High *;"}), shown);
    // Both menus, including the one that chose nothing, are one edit each.
    EXPECT_EQ(2, p.begins.count);
    EXPECT_EQ(2, p.ends.count);
    Key("D");
    EXPECT_FLOAT_EQ(0.0f, p.param.GetValue());
    // D resets to 0 without opening a menu.
    EXPECT_EQ(2u, shown.size());
    root->RemoveAllChildren();  // before the parameters they show
}

TEST_F(ValueWidgets, AMenuButtonListsABoundedNumberOfItemsSpreadOverTheRange)
{
    CParam p;
    auto* menu = Place(new CGUIImageParamDropDownList(p.param), C2DPoint(20, 20));
    for (int look = 0; look < 5; ++look)
        menu->GetButtonGraphics().SetImage(look, images.Block(C2DSize(30, 12), CColor(40 * look, 80, 80)), nullptr);
    menu->GetButtonGraphics().FitSizeToImage();
    // With 100000 positions, the menu still lists only kMaxItems.
    menu->GetControl().SetPositionsCount(100000);
    size_t items = 0;
    AppKitDriver::SetModalResponder([&](const AppKitDriver::CModalRequest& request) -> NSInteger {
        items = request.items.size();
        return NSInteger(CDropDownListButtonAction::kMaxItems - 1);
    });
    Click(25, 25);
    EXPECT_EQ(size_t(CDropDownListButtonAction::kMaxItems), items);
    // Choosing the last listed item gives 1.0, so the items span the whole range.
    EXPECT_FLOAT_EQ(1.0f, p.param.GetValue());  // the last item is the end of the range
    root->RemoveAllChildren();
}

TEST_F(ValueWidgets, AGroupBoxLaysItsNinePartsOutAtEverySize)
{
    auto* box = Place(new CGUIImageGroupBox(), C2DPoint(10, 10));
    auto& g = box->GetBoxGraphics();
    // Parts 0 to 3 are 10 x 10 corners, 4 to 7 are edges and 8 is the centre.
    const C2DSize sizes[9] = {{10, 10}, {10, 10}, {10, 10}, {10, 10}, {4, 10}, {10, 4}, {10, 4}, {4, 10}, {4, 4}};
    const CColor colours[9] = {CColor(200, 60, 60), CColor(60, 200, 60), CColor(60, 60, 200), CColor(200, 200, 60),
                               CColor(120, 120, 120), CColor(140, 140, 140), CColor(160, 160, 160),
                               CColor(180, 180, 180), CColor(40, 90, 110)};
    for (int i = 0; i < 9; ++i)
        g.SetImage(i, images.Block(sizes[i], colours[i], colours[i]), nullptr);
    box->SetSize(C2DSize(100, 60));
    EXPECT_EQ(C2DRectangle(10, 0, 80, 10), g.GetPartRectangle(4));
    EXPECT_EQ(C2DRectangle(0, 10, 10, 40), g.GetPartRectangle(5));
    EXPECT_EQ(C2DRectangle(10, 10, 80, 40), g.GetPartRectangle(8));
    // At 100 x 60 the top edge spans 100 - 10 - 10 = 80 pixels and the centre is 80 x 40; corner 3
    // sits at (90, 50).
    EXPECT_EQ(C2DRectangle(90, 50, 10, 10), g.GetPartRectangle(3));
    EXPECT_FALSE(g.IsTransparent());
    auto pixels = WidgetTest::Snapshot(window);
    EXPECT_TRUE(GraphicsTest::MatchesSnapshot(*pixels, "group-box-100x60", "Quarn/Controls/snapshots"));
    box->SetSize(C2DSize(15, 15));
    EXPECT_EQ(C2DSize(0, 10), g.GetPartRectangle(4).size);
    // At 15 x 15 the edges shrink to width 0 and corner 3 moves to (5, 5), overlapping the others.
    EXPECT_EQ(C2DPoint(5, 5), g.GetPartRectangle(3).position);
    box->SetSize(C2DSize(170, 120));
    pixels = WidgetTest::Snapshot(window);
    EXPECT_TRUE(GraphicsTest::MatchesSnapshot(*pixels, "group-box-170x120", "Quarn/Controls/snapshots"));
    box->SetSize(C2DSize(-5, 20));
    // A negative width becomes 0.
    EXPECT_EQ(C2DSize(0, 20), box->GetSize());
    root->RemoveAllChildren();  // before the parameters they show
}

}  // namespace
