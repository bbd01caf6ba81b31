#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/AppKit/Driver.h"
#include "Quarn/Controls/FineEditDialogs.h"
#include "Quarn/Controls/GUIImageActionButton.h"
#include "Quarn/Controls/GUIImageGroupBox.h"
#include "Quarn/Controls/GUIImageParamButton.h"
#include "Quarn/Controls/GUIImageParamDropDownList.h"
#include "Quarn/Controls/GUIImageParamKnob.h"
#include "Quarn/Controls/GUIImageParamMeter.h"
#include "Quarn/Controls/SkinLinearParamSlider.h"
#include "Quarn/DataModel/Action.h"
#include "Quarn/Controls/ParamTextWidget.h"
#include "Quarn/Controls/StringViewers.h"
#include "Quarn/DataModel/CaptureParam.h"
#include "Quarn/DataModel/CaptureString.h"
#include "Quarn/DataModel/EnumToText.h"
#include "Quarn/Graphics/GraphicsTestUtilities.h"
#include "Quarn/GUI/OSX/WidgetTestSupport.h"
#include "Quarn/SkinEngine/GUISkinWindow.h"

namespace {

using namespace Quarn;
using namespace Quarn::SkinEngine;
using namespace Quarn::DataModel::GUIWidgets;
using Core::C2DPoint;
using Core::C2DSize;
using DataModel::Objects::CCaptureParam;
using GraphicsTest::RGBA;

const char* const kUp = "\xEF\x9C\x80";

// A parameter of the skin model with its captures counted.
struct CCountedParam
{
    explicit CCountedParam(CCaptureParam& param)
        : param(param), begins(param.GetCaptureBeginEvent()), ends(param.GetCaptureEndEvent())
    {}
    float Value() const { return param.GetValue(); }
    CCaptureParam& param;
    GraphicsTest::CEventCount begins;
    GraphicsTest::CEventCount ends;
};

// Counts the runs of the skin's action.
struct CRuns : Core::ICommand
{
    void Execute() override { ++count; }
    int count = 0;
};

// A skin window in a headless window, the images of its skin drawn by the test into its folder and
// a model shaped like one band of the equalizer: gain in dB, frequency in Hz, filter type, bypass,
// solo, an output level and a reset action.
class ValueWidgetElements : public WidgetTest::CWindowFixture
{
protected:
    void SetUp() override
    {
        CWindowFixture::SetUp();
        host.reset(new WidgetTest::CTestWidget(false));
        host->SetSize(C2DSize(300, 200));
        ASSERT_TRUE(host->CreateIn(content));
        skin.reset(new CGUISkinWindow());
        skin->SetReportEnabled(false);
        DrawImages();
        gain = AddParam("band1.gain", 2, -40.0f, 40.0f, 0.0f, "Gain", "dB");
        frequency = AddParam("band1.freq", 2, 20.0f, 22000.0f, 1000.0f, "Frequency", "Hz");
        type = AddParam("band1.type", 1, 0.0f, 3.0f, 1.0f, "Type", "");
        type->GetParamInfo().SetValueToText(new DataModel::Objects::CEnumToText("Low Shelf;Peak;Notch;High Shelf", 0),
                                            true);
        bypass = AddParam("band1.bypass", 0, 0.0f, 1.0f, 0.0f, "Bypass", "");
        solo = AddParam("band1.solo", 0, 0.0f, 1.0f, 0.0f, "Solo", "");
        level = AddParam("out.level", 2, 0.0f, 1.0f, 0.0f, "Output Level", "");
        runs = new CRuns();
        EXPECT_TRUE(Model().AddAction("band1.reset", new DataModel::Objects::CAction(runs, true), 1));
    }
    void TearDown() override
    {
        skin.reset();
        host.reset();
        AppKitDriver::SetModalResponder(nullptr);
        CWindowFixture::TearDown();
    }

    CCaptureParam* AddParam(const char* id, int kind, float minimum, float maximum, float defaultValue,
                            const char* name, const char* unit)
    {
        params.push_back(std::make_unique<CCaptureParam>());
        CCaptureParam* param = params.back().get();
        auto& info = param->GetParamInfo();
        info.SetType(kind);
        info.SetMin(minimum);
        info.SetMax(maximum);
        info.SetDefault(defaultValue);
        info.SetName(name);
        info.SetUnit(unit);
        param->SetValue(defaultValue);
        EXPECT_TRUE(Model().AddParam(id, param, 1, 0));
        return param;
    }

    void Write(const char* name, int width, int height, const std::vector<uint32_t>& pixels)
    {
        GraphicsTest::WritePNG(folder.Path(name), width, height, pixels, GraphicsTest::EPNGKind::RGBA);
    }
    // Frames stacked top to bottom: frame f fills the lower f / (frames - 1) of its cell.
    void Strip(const char* name, int frames, int width, int height, uint32_t colour)
    {
        std::vector<uint32_t> pixels(size_t(width * height * frames), RGBA(30, 30, 40, 255));
        for (int f = 0; f < frames; ++f)
        {
            const int filled = frames > 1 ? height * f / (frames - 1) : height;
            for (int y = height - filled; y < height; ++y)
                for (int x = 2; x < width - 2; ++x)
                    pixels[size_t((f * height + y) * width + x)] = colour;
        }
        Write(name, width, height * frames, pixels);
    }
    void Block(const char* name, int width, int height, uint32_t colour)
    {
        std::vector<uint32_t> pixels(size_t(width * height), RGBA(250, 250, 250, 255));
        for (int y = 1; y < height - 1; ++y)
            for (int x = 1; x < width - 1; ++x)
                pixels[size_t(y * width + x)] = colour;
        Write(name, width, height, pixels);
    }
    void DrawImages()
    {
        Strip("knob.png", 32, 24, 24, RGBA(40, 160, 220, 255));
        Strip("meter.png", 8, 12, 24, RGBA(60, 200, 120, 255));
        Strip("button.png", 2, 20, 16, RGBA(230, 70, 50, 255));
        Block("track.png", 8, 80, RGBA(50, 50, 60, 255));
        Block("track_selected.png", 8, 80, RGBA(220, 180, 40, 255));
        Block("thumb.png", 16, 8, RGBA(200, 200, 210, 255));
        Block("switch.png", 20, 16, RGBA(90, 90, 160, 255));
        Block("switch_pushed.png", 20, 16, RGBA(160, 160, 240, 255));
        Block("menu.png", 40, 16, RGBA(70, 120, 90, 255));
        Block("action.png", 16, 16, RGBA(150, 60, 150, 255));
        Block("box.png", 6, 6, RGBA(80, 80, 100, 255));
    }

    bool Load(const std::string& body, const char* size = "width=\"300\" height=\"200\"")
    {
        const std::string path = folder.Path("skin.xml");
        std::ofstream(path) << "<SKIN " << size
                            << " internal_h_align=\"left\" internal_v_align=\"top\" background_color=\"#203040\">"
                            << body << "</SKIN>";
        return skin->Create(host.get(), path.c_str(), true);
    }
    // Published widget properties exist only where the skin refers to them.
    void Refer(std::initializer_list<const char*> names)
    {
        std::ofstream(folder.Path("pre.xml")) << "<SKIN/>";
        ISkinModelExposure* registry = skin->PreParseSkin(folder.Path("pre.xml").c_str());
        ASSERT_NE(nullptr, registry);
        for (const char* name : names)
            registry->AddReference(name);
    }
    ISkinModel& Model() { return skin->GetData().GetModel(); }
    template <class W>
    W* Widget(size_t index)
    {
        return dynamic_cast<W*>(skin->GetData().GetLightWidgets().at(index));
    }
    // The widget's centre in the content's coordinates.
    static C2DPoint Centre(GUI::ILightWidget* widget)
    {
        C2DPoint at(widget->GetSize().width / 2, widget->GetSize().height / 2);
        for (GUI::ILightWidget* w = widget; w != nullptr; w = w->GetParent())
            at += w->GetPosition();
        return at;
    }
    void Click(C2DPoint at, NSUInteger flags = 0)
    {
        Mouse(NSMouseMoved, at.x, at.y);
        Mouse(NSLeftMouseDown, at.x, at.y, 1, flags);
        Mouse(NSLeftMouseUp, at.x, at.y, 1, flags);
    }
    void Key(const char* characters)
    {
        AppKitDriver::SendKey(window, NSKeyDown, characters);
        AppKitDriver::SendKey(window, NSKeyUp, characters);
    }
    enum EOpening
    {
        eDoubleClick,
        eKeyE,
        eSingleClick
    };
    // Opens a widget's fine-edit panel as the user does, by the second click of a double click at
    // the point, by E once a click gave the widget the keyboard, or by a single click; then the
    // run loop turns, as it always does before the user's next key.
    void OpenFineEdit(C2DPoint at, EOpening how)
    {
        if (how == eDoubleClick)
        {
            Mouse(NSLeftMouseDown, at.x, at.y, 2);
            Mouse(NSLeftMouseUp, at.x, at.y, 2);
        }
        else if (how == eKeyE)
            Key("e");
        else
            Click(at);
        WidgetTest::TurnRunLoop();
    }

    GraphicsTest::CTempFolder folder;
    // The model refers to them; they outlive the skin.
    std::vector<std::unique_ptr<CCaptureParam>> params;
    std::unique_ptr<WidgetTest::CTestWidget> host;
    std::unique_ptr<CGUISkinWindow> skin;
    CCaptureParam* gain = nullptr;
    CCaptureParam* frequency = nullptr;
    CCaptureParam* type = nullptr;
    CCaptureParam* bypass = nullptr;
    CCaptureParam* solo = nullptr;
    CCaptureParam* level = nullptr;
    CRuns* runs = nullptr;
};

// One band's strip: knob, slider, meters, buttons, a menu and an action, and a group box holding
// an invisible bypass button.
const char* const kBandSkin =
    "<ROW margin=\"4\" spacing=\"6\" v_align=\"top\" internal_v_align=\"top\">"
    "  <IMAGE_PARAM_KNOB id=\"gain\" param_id=\"band1.gain\" image=\"knob.png\" images_count=\"32\"/>"
    "  <IMAGE_PARAM_SLIDER id=\"freq\" param_id=\"band1.freq\" image=\"track.png\""
    "      image_selected=\"track_selected.png\" thumb_image=\"thumb.png\"/>"
    "  <IMAGE_PARAM_METER param_id=\"out.level\" image=\"meter.png\" images_count=\"8\"/>"
    "  <IMAGE_PARAM_LINEAR_METER param_id=\"out.level\" image=\"track.png\" image_selected=\"track_selected.png\"/>"
    "  <IMAGE_PARAM_BUTTON id=\"bypass\" param_id=\"band1.bypass\" image=\"button.png\"/>"
    "  <IMAGE_PARAM_TOGGLE_SWITCH id=\"solo\" param_id=\"band1.solo\" image=\"switch.png\""
    "      image_pushed=\"switch_pushed.png\"/>"
    "  <IMAGE_PARAM_MENU_BUTTON param_id=\"band1.type\" image=\"menu.png\"/>"
    "  <IMAGE_ACTION_BUTTON action=\"band1.reset\" image=\"action.png\"/>"
    "  <IMAGE_GROUP_BOX image=\"box.png\" width=\"40\" height=\"40\" margin=\"10\">"
    "    <INVISIBLE_PARAM_BUTTON id=\"hidden\" param_id=\"band1.bypass\" width=\"20\" height=\"20\"/>"
    "  </IMAGE_GROUP_BOX>"
    "</ROW>";

enum
{
    eKnob,
    eSlider,
    eMeter,
    eLinearMeter,
    eButton,
    eSwitch,
    eMenu,
    eAction,
    eBox,
    eInvisible,
};

TEST_F(ValueWidgetElements, ABandSkinIsBuiltBoundAndDrawn)
{
    ASSERT_TRUE(Load(kBandSkin));
    ASSERT_EQ(10u, skin->GetData().GetLightWidgets().size());
    auto* knob = Widget<CGUIImageParamKnob>(eKnob);
    auto* slider = Widget<CSkinLinearParamSlider>(eSlider);
    auto* meter = Widget<CGUIImageParamMeter>(eMeter);
    auto* bar = Widget<CGUIImageParamLinearMeter>(eLinearMeter);
    auto* button = Widget<CGUIImageParamButton>(eButton);
    auto* menu = Widget<CGUIImageParamDropDownList>(eMenu);
    auto* box = Widget<CGUIImageGroupBox>(eBox);
    ASSERT_TRUE(knob && slider && meter && bar && button && Widget<CGUIImageParamToggleSwitch>(eSwitch) && menu &&
                Widget<CGUIImageActionButton>(eAction) && box && Widget<CGUIInvisibleParamButton>(eInvisible));
    // Film-strip widgets are one frame large; the slider holds its bar and thumb.
    EXPECT_EQ(C2DSize(24, 24), knob->GetSize());
    EXPECT_EQ(C2DSize(12, 24), meter->GetSize());
    EXPECT_EQ(C2DSize(20, 16), button->GetSize());
    // The thumb's half sticks out at either end of the 80-pixel bar.
    EXPECT_EQ(C2DSize(16, 87), slider->GetSize());
    EXPECT_EQ(C2DSize(40, 40), box->GetSize());
    // Bound to the model: the knob shows 0 dB on the nearest of its 32 frames, the slider 1 kHz.
    EXPECT_FLOAT_EQ(16.0f / 31.0f, knob->GetControl().GetPosition());
    EXPECT_EQ(16, knob->GetKnobGraphics().GetDrawer().GetCurrentFrame());
    EXPECT_NEAR((1000.0f - 20.0f) / 21980.0f, slider->GetControl().GetPosition(), 1e-6f);
    EXPECT_EQ(&menu->GetControl().GetParam(), static_cast<ISkinParam*>(type));
    // Meters follow the output and ignore the mouse.
    level->SetValue(1.0f);
    EXPECT_EQ(7, meter->GetMeterGraphics().GetDrawer().GetCurrentFrame());
    EXPECT_FLOAT_EQ(1.0f, bar->GetMeterGraphics().GetBar().GetPosition());
    EXPECT_FALSE(meter->IsMouseSensitive());
    EXPECT_FALSE(box->IsMouseSensitive());
    EXPECT_TRUE(knob->IsMouseSensitive());
    level->SetValue(0.5f);
    auto pixels = WidgetTest::Snapshot(window);
    ASSERT_NE(nullptr, pixels);
    EXPECT_TRUE(GraphicsTest::MatchesSnapshot(*pixels, "value-widgets-band", "Quarn/SkinEngine/snapshots"));
    skin->UnloadSkin();
}

TEST_F(ValueWidgetElements, MouseAndKeysDriveTheBandsParametersOneCapturePerGesture)
{
    ASSERT_TRUE(Load(kBandSkin));
    CCountedParam g(*gain), f(*frequency), t(*type), b(*bypass), s(*solo);

    // Knob: a quarter of the 60-pixel range upwards is a quarter of the way, on the nearest of
    // the strip's 32 frames.
    const C2DPoint knob = Centre(Widget<GUI::ILightWidget>(eKnob));
    Mouse(NSMouseMoved, knob.x, knob.y);
    Mouse(NSLeftMouseDown, knob.x, knob.y);
    Mouse(NSLeftMouseDragged, knob.x, knob.y - 10);
    Mouse(NSLeftMouseDragged, knob.x, knob.y - 15);
    Mouse(NSLeftMouseUp, knob.x, knob.y - 15);
    EXPECT_NEAR(-40.0f + 80.0f * 24.0f / 31.0f, g.Value(), 1e-3f);
    EXPECT_EQ(1, g.begins.count);
    EXPECT_EQ(1, g.ends.count);
    // The clicked knob has the keys: one frame up per arrow press, 'd' back to the default.
    Key(kUp);
    EXPECT_NEAR(-40.0f + 80.0f * 25.0f / 31.0f, g.Value(), 1e-3f);
    EXPECT_EQ(2, g.ends.count);
    Key("d");
    EXPECT_FLOAT_EQ(0.0f, g.Value());

    // Slider: the thumb follows the pointer one to one along the track.
    auto* slider = Widget<CSkinLinearParamSlider>(eSlider);
    const C2DPoint track = Centre(slider);
    const float before = f.Value();
    Mouse(NSMouseMoved, track.x, track.y);
    Mouse(NSLeftMouseDown, track.x, track.y);
    Mouse(NSLeftMouseDragged, track.x, track.y - 20);
    Mouse(NSLeftMouseUp, track.x, track.y - 20);
    EXPECT_GT(f.Value(), before);
    EXPECT_EQ(1, f.begins.count);
    EXPECT_EQ(1, f.ends.count);
    Key("D");
    EXPECT_FLOAT_EQ(1000.0f, f.Value());

    // Bypass button and its invisible twin in the group box both step the parameter.
    Click(Centre(Widget<GUI::ILightWidget>(eButton)));
    EXPECT_FLOAT_EQ(1.0f, b.Value());
    EXPECT_EQ(1, Widget<CGUIImageParamButton>(eButton)->GetButtonGraphics().GetDrawer().GetCurrentFrame());
    Click(Centre(Widget<GUI::ILightWidget>(eInvisible)));
    EXPECT_FLOAT_EQ(0.0f, b.Value());
    EXPECT_EQ(2, b.begins.count);
    EXPECT_EQ(2, b.ends.count);

    // Solo holds while pressed.
    const C2DPoint toggle = Centre(Widget<GUI::ILightWidget>(eSwitch));
    Mouse(NSMouseMoved, toggle.x, toggle.y);
    Mouse(NSLeftMouseDown, toggle.x, toggle.y);
    EXPECT_FLOAT_EQ(1.0f, s.Value());
    EXPECT_TRUE(Widget<CGUIImageParamToggleSwitch>(eSwitch)->GetLook().IsPushed());
    Mouse(NSLeftMouseUp, toggle.x, toggle.y);
    EXPECT_FLOAT_EQ(0.0f, s.Value());
    EXPECT_EQ(1, s.ends.count);

    // The menu lists the filter types with the current one checked and takes the answer.
    std::vector<std::string> shown;
    AppKitDriver::SetModalResponder([&](const AppKitDriver::CModalRequest& request) -> NSInteger {
        for (const std::string& item : request.items)
            shown.push_back(item);
        return 2;
    });
    Click(Centre(Widget<GUI::ILightWidget>(eMenu)));
    EXPECT_FLOAT_EQ(2.0f, t.Value());
    ASSERT_EQ(4u, shown.size());
    EXPECT_EQ(0u, shown[2].find("Notch"));
    EXPECT_EQ(1, t.begins.count);
    EXPECT_EQ(1, t.ends.count);

    // The action runs once per click.
    Click(Centre(Widget<GUI::ILightWidget>(eAction)));
    EXPECT_EQ(1, runs->count);
    skin->UnloadSkin();
}

TEST_F(ValueWidgetElements, ValuesAndPushedStatesArePublishedWhereReferenced)
{
    Refer({"gain.value", "gain.pushed", "hidden.pushed", "solo.pushed"});
    ASSERT_TRUE(Load(kBandSkin));
    ISkinParam* value = FindSkinObject<ISkinParam>(Model().GetObjects(), "gain.value", false);
    IConstSkinParam* pushed = FindSkinObject<IConstSkinParam>(Model().GetObjects(), "gain.pushed", false);
    ASSERT_TRUE(value && pushed);
    // The published value moves the knob and with it the model's parameter.
    value->SetValue(0.75f);
    EXPECT_FLOAT_EQ(-40.0f + 80.0f * 23.0f / 31.0f, gain->GetValue());
    const C2DPoint knob = Centre(Widget<GUI::ILightWidget>(eKnob));
    Mouse(NSMouseMoved, knob.x, knob.y);
    Mouse(NSLeftMouseDown, knob.x, knob.y);
    EXPECT_FLOAT_EQ(1.0f, pushed->GetValue());
    Mouse(NSLeftMouseUp, knob.x, knob.y);
    EXPECT_FLOAT_EQ(0.0f, pushed->GetValue());
    EXPECT_NE(nullptr, FindSkinObject<IConstSkinParam>(Model().GetObjects(), "solo.pushed", false));
    // Invisible widgets have no look to publish.
    EXPECT_EQ(nullptr, FindSkinObject<IConstSkinParam>(Model().GetObjects(), "hidden.pushed", false));
    skin->UnloadSkin();
}

TEST_F(ValueWidgetElements, ElementAttributesShapeTheirWidgets)
{
    Strip("knob3.png", 3, 24, 24, RGBA(40, 160, 220, 255));
    ASSERT_TRUE(Load("<COLUMN>"
                     "<IMAGE_PARAM_KNOB param_id=\"band1.gain\" image=\"knob.png\" images_count=\"32\""
                     "  pixel_range=\"120\" orientation=\"horizontal\" image_orientation=\"vertical\"/>"
                     "<IMAGE_PARAM_SLIDER param_id=\"band1.freq\" image=\"track.png\" thumb_image=\"thumb.png\""
                     "  orientation=\"horizontal\" height=\"30\"/>"
                     "<IMAGE_PARAM_SLIDER param_id=\"band1.freq\" image=\"track.png\" thumb_image=\"thumb.png\""
                     "  height=\"50\" margin_before=\"4\" margin_after=\"4\"/>"
                     "<IMAGE_PARAM_BUTTON param_id=\"band1.type\" image=\"knob3.png\" images_count=\"3\" loop=\"False\"/>"
                     "<IMAGE_PARAM_BUTTON param_id=\"band1.bypass\" image=\"button.png\" loop=\"false\"/>"
                     "<INVISIBLE_PARAM_TOGGLE_SWITCH param_id=\"band1.solo\"/>"
                     "<IMAGE_GROUP_BOX image=\"box.png\" width=\"70\"/>"
                     "<IMAGE_PARAM_METER param_id=\"out.level\" image=\"meter.png\" mouse_sensitive=\"true\"/>"
                     "<IMAGE_PARAM_KNOB param_id=\"band1.gain\" image=\"knob.png\" pixel_range=\"-1\""
                     "  image_orientation=\"horizontal\"/>"
                     "</COLUMN>"));
    auto* slow = Widget<CGUIImageParamKnob>(0);
    auto* plain = Widget<CGUIImageParamKnob>(8);
    ASSERT_TRUE(slow && plain);
    EXPECT_FLOAT_EQ(120.0f, slow->GetMouseControl().GetPixelRange());
    EXPECT_TRUE(slow->GetMouseControl().IsHorizontal());
    EXPECT_TRUE(slow->GetKnobGraphics().GetDrawer().IsVertical());
    EXPECT_FLOAT_EQ(60.0f, plain->GetMouseControl().GetPixelRange());
    EXPECT_FALSE(plain->GetMouseControl().IsHorizontal());
    EXPECT_FALSE(plain->GetKnobGraphics().GetDrawer().IsVertical());
    // Frames side by side: two frames of 12 pixels across the 24-pixel strip.
    EXPECT_EQ(C2DSize(12, 24 * 32), plain->GetSize());

    // A horizontal slider given only a height keeps its computed length.
    auto* across = Widget<CSkinLinearParamSlider>(1);
    auto* shortened = Widget<CSkinLinearParamSlider>(2);
    ASSERT_TRUE(across && shortened);
    EXPECT_TRUE(across->GetSliderGraphics().GetBar().IsHorizontal());
    EXPECT_EQ(30, across->GetSize().height);
    // A vertical one given a height shortens its bar; the track between the margins is the range.
    EXPECT_EQ(C2DSize(16, 50), shortened->GetSize());
    EXPECT_FLOAT_EQ(float(shortened->GetSliderGraphics().GetBar().GetSize().height - 8),
                    shortened->GetMouseControl().GetPixelRange());

    // Only the exact "false" stops looping: three positions, three frames, back to the start.
    auto* looping = Widget<CGUIImageParamButton>(3);
    auto* once = Widget<CGUIImageParamButton>(4);
    ASSERT_TRUE(looping && once);
    EXPECT_EQ(3, looping->GetButtonGraphics().GetImagesCount());
    type->SetValue(3.0f);
    Click(Centre(looping));
    EXPECT_FLOAT_EQ(0.0f, type->GetValue());
    EXPECT_EQ(0, looping->GetButtonGraphics().GetDrawer().GetCurrentFrame());
    bypass->SetValue(1.0f);
    Click(Centre(once));
    EXPECT_FLOAT_EQ(1.0f, bypass->GetValue());

    // Without a size an invisible element is laid out to nothing; a box given one size takes it
    // from the layout, its height automatic.
    EXPECT_EQ(C2DSize(0, 0), Widget<GUI::ILightWidget>(5)->GetSize());
    EXPECT_EQ(C2DSize(70, 0), Widget<GUI::ILightWidget>(6)->GetSize());
    EXPECT_TRUE(Widget<GUI::ILightWidget>(7)->IsMouseSensitive());
    skin->UnloadSkin();
}

TEST_F(ValueWidgetElements, MenusFormatTheirItemsAndInvisibleButtonsAnswerOverTheirArea)
{
    ASSERT_TRUE(Load("<ROW>"
                     "<INVISIBLE_PARAM_MENU_BUTTON param_id=\"band1.gain\" positions_count=\"3\" value_format=\".1\""
                     "  content=\"{value}\" width=\"30\" height=\"30\"/>"
                     "<INVISIBLE_ACTION_BUTTON action_id=\"band1.reset\" width=\"30\" height=\"30\"/>"
                     "</ROW>"));
    std::vector<std::string> shown;
    AppKitDriver::SetModalResponder([&](const AppKitDriver::CModalRequest& request) -> NSInteger {
        shown = request.items;
        return 0;
    });
    Click(Centre(Widget<GUI::ILightWidget>(0)));
    EXPECT_EQ((std::vector<std::string>{"-40.0", "0.0", "40.0"}), shown);
    EXPECT_FLOAT_EQ(-40.0f, gain->GetValue());
    Click(Centre(Widget<GUI::ILightWidget>(1)));
    EXPECT_EQ(1, runs->count);
    // Beside the buttons nothing answers.
    const C2DPoint outside = Centre(Widget<GUI::ILightWidget>(1)) + C2DPoint(40, 0);
    Click(outside);
    EXPECT_EQ(1, runs->count);
}

// The panel a knob or a slider opened, if any.
template <class W>
CGUISysParamFineEditDialog* PanelOf(W* widget)
{
    GUI::IWindow* mouse = widget->GetMouseControl().GetFineEditDialog();
    GUI::IWindow* keys = widget->GetKeyboardControl().GetFineEditDialog();
    return dynamic_cast<CGUISysParamFineEditDialog*>(mouse != nullptr ? mouse : keys);
}

// The panel a widget's mouse control or keyboard control opened.
template <class W>
GUI::CWindow* MousePanel(W* widget)
{
    return dynamic_cast<GUI::CWindow*>(widget->GetMouseControl().GetFineEditDialog());
}
template <class W>
GUI::CWindow* KeyPanel(W* widget)
{
    return dynamic_cast<GUI::CWindow*>(widget->GetKeyboardControl().GetFineEditDialog());
}

TEST_F(ValueWidgetElements, KnobsAndSlidersOpenTheParametersFineEditPanelAsOneEdit)
{
    ASSERT_TRUE(Load(kBandSkin));
    CCountedParam g(*gain), f(*frequency);
    auto* knob = Widget<CGUIImageParamKnob>(eKnob);
    const C2DPoint at = Centre(knob);
    Click(at);
    g.begins.count = g.ends.count = 0;
    OpenFineEdit(at, eDoubleClick);
    CGUISysParamFineEditDialog* panel = PanelOf(knob);
    ASSERT_NE(nullptr, panel);
    // The release of the double click leaves the panel's edit open.
    EXPECT_TRUE(gain->IsCaptured());
    EXPECT_STREQ("Gain", panel->GetTitle());
    // At the double click on screen.
    C2DPoint expected(knob->GetSize().width / 2, knob->GetSize().height / 2);
    GUI::LightWidgetToScreen(knob, expected);
    EXPECT_EQ(expected, panel->GetPosition());
    const int beginsAtOpen = g.begins.count;
    WidgetTest::TypeIntoKeyWindow("12.5\r");
    EXPECT_FLOAT_EQ(12.5f, gain->GetValue());
    EXPECT_EQ(nullptr, panel->GetNativeHandle());
    // The whole panel was one edit, inside which the press of the double click also fell.
    EXPECT_EQ(beginsAtOpen, g.begins.count);
    EXPECT_EQ(g.begins.count, g.ends.count);
    EXPECT_FALSE(gain->IsCaptured());

    // The E key of a slider opens its panel at the slider's corner.
    auto* slider = Widget<CSkinLinearParamSlider>(eSlider);
    Click(Centre(slider));
    OpenFineEdit(Centre(slider), eKeyE);
    panel = PanelOf(slider);
    ASSERT_NE(nullptr, panel);
    EXPECT_STREQ("Frequency", panel->GetTitle());
    EXPECT_EQ(GUI::GetLightWidgetScreenPosition(slider), panel->GetPosition());
    EXPECT_TRUE(frequency->IsCaptured());

    // Unloading the skin with the panel open ends its edit once and leaves nothing behind.
    const int ends = f.ends.count;
    skin->UnloadSkin();
    EXPECT_FALSE(frequency->IsCaptured());
    EXPECT_EQ(ends + 1, f.ends.count);
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.01, false);
}

// Every widget that opens a fine-edit panel, opened as the user opens it: once the run loop has
// turned the panel is still on screen, key, with the keyboard in its field; what is typed there
// and Return applies, and the panel was exactly one capture of what it edits.
TEST_F(ValueWidgetElements, FineEditPanelsTakeWhatIsTypedAfterTheRunLoopTurned)
{
    auto* name = new DataModel::Objects::CCaptureString();
    name->SetValue("Init");
    ASSERT_TRUE(Model().AddString("preset.name", name, 1, 1));
    ASSERT_TRUE(Load("<ROW margin=\"4\" spacing=\"6\" v_align=\"top\" internal_v_align=\"top\">"
                     "  <IMAGE_PARAM_KNOB param_id=\"band1.gain\" image=\"knob.png\" images_count=\"32\"/>"
                     "  <IMAGE_PARAM_SLIDER param_id=\"band1.gain\" image=\"track.png\""
                     "      image_selected=\"track_selected.png\" thumb_image=\"thumb.png\"/>"
                     "  <PARAM_TEXT_CONTROL param_id=\"band1.gain\" width=\"60\" height=\"20\"/>"
                     "  <TEXT_FIELD string_id=\"preset.name\" width=\"80\" height=\"20\"/>"
                     "</ROW>"));
    auto* knob = Widget<CGUIImageParamKnob>(0);
    auto* slider = Widget<CSkinLinearParamSlider>(1);
    auto* text = Widget<CGUIParamTextControl>(2);
    auto* field = Widget<CGUIStringEditableViewer>(3);
    ASSERT_TRUE(knob && slider && text && field);
    struct SCase
    {
        const char* name;
        GUI::ILightWidget* widget;
        EOpening how;
        std::function<GUI::CWindow*()> panel;
    };
    const SCase cases[] = {
        {"knob, double click", knob, eDoubleClick, [&] { return MousePanel(knob); }},
        {"knob, E", knob, eKeyE, [&] { return KeyPanel(knob); }},
        {"slider, double click", slider, eDoubleClick, [&] { return MousePanel(slider); }},
        {"slider, E", slider, eKeyE, [&] { return KeyPanel(slider); }},
        {"text control, double click", text, eDoubleClick, [&] { return MousePanel(text); }},
        {"text control, E", text, eKeyE, [&] { return KeyPanel(text); }},
        {"string field, click", field, eSingleClick, [&]() -> GUI::CWindow* { return field->GetDialog(); }},
    };
    GraphicsTest::CEventCount begins(gain->GetCaptureBeginEvent()), ends(gain->GetCaptureEndEvent());
    GraphicsTest::CEventCount stringBegins(name->GetCaptureBeginEvent()), stringEnds(name->GetCaptureEndEvent());
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        gain->SetValue(0.0f);
        const C2DPoint at = Centre(c.widget);
        // The first click of a double click, or the click that gives the widget the keyboard.
        if (c.how != eSingleClick)
            Click(at);
        begins.count = ends.count = stringBegins.count = stringEnds.count = 0;
        OpenFineEdit(at, c.how);
        GUI::CWindow* panel = c.panel();
        ASSERT_NE(nullptr, panel);
        ASSERT_TRUE(panel->IsCreated());
        EXPECT_TRUE(panel->IsShown());
        EXPECT_EQ(panel->GetNativeHandle(), ObjCSend<id>(NSApp_shared(), "keyWindow"));
        WidgetTest::TypeIntoKeyWindow("7.5\r");
        EXPECT_FALSE(panel->IsCreated());
        if (c.how == eSingleClick)
        {
            EXPECT_STREQ("7.5", name->GetValue());
            EXPECT_EQ(1, stringBegins.count);
            EXPECT_EQ(1, stringEnds.count);
        }
        else
        {
            EXPECT_FLOAT_EQ(7.5f, gain->GetValue());
            EXPECT_EQ(1, begins.count);
            EXPECT_EQ(1, ends.count);
        }
        EXPECT_FALSE(gain->IsCaptured());
        EXPECT_FALSE(name->IsCaptured());
    }
}

}  // namespace

// A skin may give a button any count of positions: with the largest int (2^31 in single
// precision, beyond int) a click at the last position still loops back to the first.
TEST_F(ValueWidgetElements, AButtonWithTheMostPositionsStillLoops)
{
    ASSERT_TRUE(Load("<INVISIBLE_PARAM_BUTTON param_id=\"band1.gain\" positions_count=\"2147483647\""
                     "  width=\"30\" height=\"30\"/>"));
    gain->SetValue(40.0f);
    Click(Centre(Widget<GUI::ILightWidget>(0)));
    EXPECT_FLOAT_EQ(-40.0f, gain->GetValue());
}
