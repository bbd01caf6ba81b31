/*
 * Tests how skin XML elements for text, curves, grids, rulers, edit boxes and tooltips are built,
 * bound to the skin model and drawn. Each test first adds model objects (parameters, strings,
 * curves), then writes a skin file and loads it into a skin window hosted by a test widget. Built
 * widgets are then reached in document order through the light-widget list, or by type among the
 * native widgets. Load errors and warnings are read back from the modal requests the parse report
 * raised. Values are driven through the model or by key events sent to the window.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <string>

#include "Platform/AppKit/Driver.h"
#include "Plugins/Trilune/Trilune.h"
#include "Quarn/Audio/DSP/ParamsValues.h"
#include "Quarn/Controls/CurveGraphics.h"
#include "Quarn/Controls/GridGraphics.h"
#include "Quarn/Controls/NativeParamControls.h"
#include "Quarn/Controls/NativeStringControls.h"
#include "Quarn/Controls/ParamTextWidget.h"
#include "Quarn/Controls/RulerGraphics.h"
#include "Quarn/Controls/StringViewers.h"
#include "Quarn/DataModel/CaptureCurve.h"
#include "Quarn/DataModel/CaptureParam.h"
#include "Quarn/DataModel/CaptureString.h"
#include "Quarn/Graphics/GraphicsTestUtilities.h"
#include "Quarn/GUI/LightWidgetAdapter.h"
#include "Quarn/GUI/OSX/WidgetTestSupport.h"
#include "Quarn/GUI/TextLightWidget.h"
#include "Quarn/SkinEngine/GUISkinWindow.h"
#include "Quarn/SkinEngine/TextAndViewerElements.h"

namespace {

using namespace Quarn;
using namespace Quarn::SkinEngine;
using namespace Quarn::DataModel::GUIWidgets;
using Core::C2DSize;
using PluginsFilters::CTrilune;

// Base fixture: a headless window holding a 340 by 240 host widget and a skin window with its
// parse report on. Every Load rebuilds the skin from a fresh file in the same temporary folder.
class TextAndViewerElements : public WidgetTest::CWindowFixture
{
protected:
    // The window fixture must set up first, because the host is created inside its content view.
    void SetUp() override
    {
        CWindowFixture::SetUp();
        // Other suites plug test builders in under the same names.
        RegisterTextAndViewerElements();
        host.reset(new WidgetTest::CTestWidget(false));
        host->SetSize(C2DSize(340, 240));
        ASSERT_TRUE(host->CreateIn(content));
        skin.reset(new CGUISkinWindow());
        // Messages reach the test through the parse report.
        skin->SetReportEnabled(true);
        // Every modal request raised by the report is answered at once with 1000, AppKit's
        // first-button return. Loads therefore run without a user, and the requests stay readable
        // through Messages.
        AppKitDriver::SetModalResponder([](const AppKitDriver::CModalRequest&) { return NSInteger(1000); });
    }
    // Teardown runs in reverse of setup. The skin goes before the host it was created in, and both
    // go before the window fixture tears down the content they live in.
    void TearDown() override
    {
        skin.reset();
        host.reset();
        CWindowFixture::TearDown();
    }

    // Wraps the body in a SKIN root with the given size, overwriting skin.xml each time, and
    // returns the result of Create. The default 320 by 220 fits inside the 340 by 240 host.
    bool Load(const std::string& body, const char* size = "width=\"320\" height=\"220\"")
    {
        const std::string path = folder.Path("skin.xml");
        std::ofstream(path) << "<SKIN " << size
                            << " internal_h_align=\"left\" internal_v_align=\"top\" background_color=\"#1C2430\">"
                            << body << "</SKIN>";
        return skin->Create(host.get(), path.c_str(), true);
    }
    ISkinModel& Model() { return skin->GetData().GetModel(); }
    // Adds a parameter under the given id, with its info and its value set to the given value.
    // flags is passed through as it stands. EXPECT_TRUE lets the test carry on if the model
    // refuses the id, so a later lookup shows the failure.
    DataModel::Objects::CCaptureParam* AddParam(const char* id, int type, float min, float max, float value,
                                                const char* name, const char* unit, int flags = 1)
    {
        auto* param = new DataModel::Objects::CCaptureParam();
        param->GetParamInfo() = DataModel::Objects::CParamInfo(type, min, max, value, name, unit);
        param->SetValue(value);
        EXPECT_TRUE(Model().AddParam(id, param, flags, 1));
        return param;
    }
    // Light widgets are indexed in the order the skin created them. at() throws past the end, and
    // dynamic_cast yields null for a widget of another type, which callers assert on.
    template <class Widget>
    Widget* Light(size_t index)
    {
        return dynamic_cast<Widget*>(skin->GetData().GetLightWidgets().at(index));
    }
    // Returns the first native widget of the requested type, or null if the skin made none.
    template <class Widget>
    Widget* Native()
    {
        for (GUI::ICreatableWidget* widget : skin->GetData().GetWidgets())
            if (auto* found = dynamic_cast<Widget*>(widget))
                return found;
        return nullptr;
    }
    // Joins the informative text of every recorded modal request, one per line, so a failed ASSERT
    // prints the load's messages.
    std::string Messages()
    {
        std::string text;
        for (const AppKitDriver::CModalRequest& report : AppKitDriver::ModalRequests())
            text += report.informativeText + "\n";
        return text;
    }
    // Sends a key-down and then a key-up for the characters to the window, as a keystroke reaches
    // the focused native box.
    static void Type(id window, const char* characters)
    {
        AppKitDriver::SendKey(window, NSKeyDown, characters);
        AppKitDriver::SendKey(window, NSKeyUp, characters);
    }

    GraphicsTest::CTempFolder folder;
    std::unique_ptr<WidgetTest::CTestWidget> host;
    std::unique_ptr<CGUISkinWindow> skin;
};

// The equalizer with a 100 Hz low cut and +6 dB at 1 kHz; its published response in dB is the
// curve "eq.response" of the skin model, and the gain of the peak is "gain".
class EqualizerSkin : public TextAndViewerElements
{
protected:
    // Band 2 starts four slots after band 1's active flag. Its frequency is at +1 and its gain at
    // +3 (1000 Hz and 6 dB), giving the response the class comment describes.
    void SetUp() override
    {
        TextAndViewerElements::SetUp();
        eq.Initialize(44100.0, true);
        Audio::DSP::CParamsValues values(CTrilune::eParamCount);
        // Every parameter starts from its declared default, so only the overrides below shape the
        // response.
        for (int i = 0; i < CTrilune::eParamCount; ++i)
            values.SetValue(i, eq.GetInputParamInfos().Get(i).GetDefault());
        values.SetValue(CTrilune::eLowActive, 1.0f);
        values.SetValue(CTrilune::eLowCut, 1.0f);
        values.SetValue(CTrilune::eLowFreq, 100.0f);
        const int band2 = CTrilune::eBand1Active + 4;
        values.SetValue(band2, 1.0f);
        values.SetValue(band2 + 1, 1000.0f);
        values.SetValue(band2 + 2, 1.0f);
        values.SetValue(band2 + 3, 6.0f);
        eq.SetInputParamValues(values);
        // UpdateOutputs must run before the curve is wrapped, so the wrapped output already holds
        // the computed response.
        eq.UpdateOutputs();
        // The curve points into eq's output values rather than owning them. eq is a member, so it
        // outlives TearDown, where the skin holding the curve is released.
        auto* curve = new DataModel::Objects::CConstCaptureCurve(
            &eq.GetOutputCurveValues().GetValue(CTrilune::eResponseGaindB), false);
        curve->GetCurveInfo().CopyFrom(eq.GetOutputCurveInfos().Get(CTrilune::eResponseGaindB));
        response = curve;
        ASSERT_TRUE(Model().AddReadOnlyCurve("eq.response", curve, 1, 1));
        // The curve's X description is reused as a parameter range, so the ruler's "freq.info"
        // spans exactly the graph's frequency axis.
        const DataModel::Objects::CParamInfo x(curve->GetInfo().GetXInfo());
        // The frequency axis as a parameter description for the ruler (published as "freq.info").
        AddParam("freq", DataModel::Objects::eParamTypeFloat, x.GetMin(), x.GetMax(), 1000.0f, "Frequency", "Hz", 3);
        gain = AddParam("gain", DataModel::Objects::eParamTypeFloat, -24.0f, 24.0f, 6.0f, "Gain", "dB");
    }

    CTrilune eq;
    DataModel::Objects::CConstCaptureCurve* response = nullptr;
    DataModel::Objects::CCaptureParam* gain = nullptr;
};

// The grid and the graph share a LAYER_STACK and the same 300 by 120 size, so the grid lies under
// the curve. The ruler below uses the same log scale and width. The text control and the edit box
// both show "gain".
const char* const kEqualizerSkin =
    "<COLUMN margin=\"8\" spacing=\"4\" h_align=\"left\" v_align=\"top\" text_color=\"#D0D8E0\" font_size=\"11\">"
    "  <LAYER_STACK>"
    "    <CURVE_GRID curve_id=\"eq.response\" x_scale=\"log\" x_positions_count=\"4\" y_positions_count=\"5\""
    "                color=\"#3A4858\" origin_color=\"#70808C\" width=\"300\" height=\"120\"/>"
    "    <CURVE_GRAPH id=\"graph\" curve_id=\"eq.response\" x_scale=\"log\" color=\"#F0C040\""
    "                 width=\"300\" height=\"120\"/>"
    "  </LAYER_STACK>"
    "  <RULER param_info_id=\"freq.info\" scale=\"log\" positions_count=\"4\" width=\"300\"/>"
    "  <ROW spacing=\"8\">"
    "    <PARAM_TEXT_CONTROL param_id=\"gain\" text_color_hover=\"#FFFFFF\"/>"
    "    <PARAM_TEXT_EDIT_BOX param_id=\"gain\" width=\"90\" height=\"20\"/>"
    "  </ROW>"
    "</COLUMN>";

TEST_F(EqualizerSkin, ShowsTheResponseWithItsGridAndRulerAndTakesTypedValues)
{
    ASSERT_TRUE(Load(kEqualizerSkin)) << Messages();
    // Light-widget indices follow the skin: grid, graph, ruler, text control. The edit box is
    // native, so it is fetched with Native.
    auto* grid = Light<CGUICurveGridViewer>(0);
    auto* graph = Light<CGUICurveViewer>(1);
    auto* ruler = Light<CGUIRuler>(2);
    auto* text = Light<CGUIParamTextControl>(3);
    ASSERT_TRUE(grid && graph && ruler && text) << Messages();
    // Bound to the model's objects, on a logarithmic frequency axis.
    EXPECT_EQ(response, &graph->GetViewer().GetCurve());
    EXPECT_EQ(response, &grid->GetViewer().GetCurve());
    const DataModel::Objects::CParamInfo x(response->GetInfo().GetXInfo());
    // Expected log position is ln(200/min) / ln(max/min). For an axis from 20 to 20000 Hz this is
    // ln 10 / ln 1000 = 1/3.
    const float logPosition = std::log(200.0f / x.GetMin()) / std::log(x.GetMax() / x.GetMin());
    EXPECT_NEAR(logPosition, graph->GetViewer().GetXConfig().ValueToPosition(200.0f, true), 1e-3f);
    // The ruler's four labels sit on the graph's axis at the thirds of the log scale.
    EXPECT_EQ(4, ruler->GetConfig().GetPositionsCount());
    // Four positions give three intervals, so labels sit at 0, 1/3, 2/3 and 1. Both axes must map
    // 1/3 to the same frequency within 0.01.
    EXPECT_NEAR(graph->GetViewer().GetXConfig().PositionToValue(1.0f / 3),
                ruler->GetConfig().PositionToValue(1.0f / 3), 0.01f);
    EXPECT_EQ(C2DSize(300, 120), graph->GetSize());
    EXPECT_EQ(300, ruler->GetSize().width);
    EXPECT_LT(0, ruler->GetSize().height);
    EXPECT_STREQ("6.00 dB", text->GetViewer().GetValue());

    // A value typed in the native box goes through the parameter's text conversion when the
    // edit ends; the text control shows it.
    auto* box = Native<CGUISysParamTextEditBox>();
    ASSERT_NE(nullptr, box);
    // SelectAll makes the typed characters replace the shown text instead of appending to it.
    box->SelectAll();
    Type(window, "-");
    Type(window, "4");
    Type(window, ".");
    Type(window, "5");
    // While editing is still going on, the parameter keeps its old value.
    EXPECT_EQ(6.0f, gain->GetValue());
    // Clearing the first responder ends the edit, which commits the text through the parameter's
    // conversion.
    ObjCSend<BOOL>(window, "makeFirstResponder:", static_cast<id>(nullptr));
    EXPECT_EQ(-4.5f, gain->GetValue());
    EXPECT_STREQ("-4.50 dB", text->GetViewer().GetValue());
    EXPECT_FALSE(gain->IsCaptured());
    // Text without a number leaves the value.
    box->SelectAll();
    // Text that holds no number is rejected on commit. The value stays -4.5 and the box shows the
    // formatted value again.
    Type(window, "x");
    ObjCSend<BOOL>(window, "makeFirstResponder:", static_cast<id>(nullptr));
    EXPECT_EQ(-4.5f, gain->GetValue());
    EXPECT_EQ("-4.50 dB", NSStringToStd(ObjCSend<id>(static_cast<id>(box->GetNativeHandle()), "stringValue")));

    // The whole window is compared with the stored snapshot, covering grid, curve, ruler labels
    // and text together.
    auto pixels = WidgetTest::Snapshot(window);
    ASSERT_NE(nullptr, pixels);
    EXPECT_TRUE(GraphicsTest::MatchesSnapshot(*pixels, "skin-equalizer-response", "Quarn/SkinEngine/snapshots"));
}

// Viewer properties such as "graph.x_zoom" are published only because the two extra PARAM_TEXT
// elements reference them. Unreferenced ones like "graph.y_zoom" stay absent.
TEST_F(EqualizerSkin, PublishedViewerPropertiesExistOnlyWhereReferenced)
{
    // The zoom of the graph's X axis and its extra pixels, referenced by another element.
    ASSERT_TRUE(Load(std::string(kEqualizerSkin) + "<PARAM_TEXT param_id=\"graph.x_zoom\"/>"
                                                   "<PARAM_TEXT param_id=\"graph.x_extra_pixels\"/>"))
        << Messages();
    auto* graph = Light<CGUICurveViewer>(1);
    ASSERT_NE(nullptr, graph);
    const IConstSkinParam* zoom = FindSkinObject<IConstSkinParam>(Model().GetObjects(), "graph.x_zoom", false);
    const IConstSkinParam* extra =
        FindSkinObject<IConstSkinParam>(Model().GetObjects(), "graph.x_extra_pixels", false);
    ASSERT_TRUE(zoom && extra);
    EXPECT_EQ(nullptr, FindSkinObject<IConstSkinParam>(Model().GetObjects(), "graph.y_zoom", false));
    EXPECT_EQ(nullptr, FindSkinObject<IConstSkinParam>(Model().GetObjects(), "graph.anti_alias", false));
    EXPECT_EQ(0.0f, extra->GetValue());
    // Zooming the X axis by 2 is reflected in the published zoom. Extra pixels rise above 0,
    // having been 0 at zoom 1.
    graph->GetViewer().GetXConfig().SetZoom(2.0f);
    EXPECT_EQ(2.0f, zoom->GetValue());
    EXPECT_LT(0.0f, extra->GetValue());
}

TEST_F(EqualizerSkin, CurvesThatAreNotFiniteOrEmptyAndViewersOfNoSizeDrawNothingWrong)
{
    // Zero-size viewers and one without a curve load and draw.
    ASSERT_TRUE(Load("<CURVE_GRAPH curve_id=\"eq.response\" width=\"0\" height=\"0\"/>"
                     "<CURVE_GRID curve_id=\"eq.response\" x_scale=\"log\" x_positions_count=\"0\"/>",
                     "width=\"60\" height=\"40\""))
        << Messages();
    EXPECT_NE(nullptr, WidgetTest::Snapshot(window));
    // The skin is unloaded before the same window is loaded again.
    skin->UnloadSkin();
    // A curve that names nothing fails the load with its message and leaves nothing behind.
    EXPECT_FALSE(Load("<CURVE_GRAPH curve_id=\"nowhere\" width=\"40\" height=\"20\"/>"));
    EXPECT_NE(std::string::npos, Messages().find("nowhere: Unknown identifier"));
    EXPECT_NE(nullptr, WidgetTest::Snapshot(window));
}

// Attribute rules of the elements, one skin each.
TEST_F(TextAndViewerElements, LookColoursInheritHoverFocusPushedInThatOrder)
{
    // Cases: the first control has no focus colour, so focused and pushed fall back to its hover
    // colour. The second has one, so pushed takes the focus colour while hover keeps its own.
    // Disabled keeps the normal colour.
    AddParam("p", DataModel::Objects::eParamTypeFloat, 0, 1, 0.5f, "P", "");
    ASSERT_TRUE(Load("<PARAM_TEXT_CONTROL param_id=\"p\" text_color=\"#102030\" text_color_hover=\"#405060\"/>"
                     "<PARAM_TEXT_CONTROL param_id=\"p\" text_color=\"#102030\" text_color_hover=\"#405060\""
                     " text_color_focus=\"#708090\" pixel_range=\"200\" orientation=\"horizontal\"/>"
                     "<PARAM_TEXT_CONTROL param_id=\"p\" orientation=\"vertical\"/>"));
    auto* first = Light<CGUIParamTextControl>(0);
    auto* second = Light<CGUIParamTextControl>(1);
    auto* third = Light<CGUIParamTextControl>(2);
    ASSERT_TRUE(first && second && third);
    const Graphics::CColor hover(0x40, 0x50, 0x60), focus(0x70, 0x80, 0x90);
    const struct
    {
        CGUIParamTextControl* control;
        PushableWidget::EStateValue look;
        Graphics::CColor color;
    } cases[] = {
        {first, PushableWidget::eNormal, Graphics::CColor(0x10, 0x20, 0x30)},
        {first, PushableWidget::eDisabled, Graphics::CColor(0x10, 0x20, 0x30)},
        {first, PushableWidget::eMouseOver, hover},
        {first, PushableWidget::eFocused, hover},
        {first, PushableWidget::ePushed, hover},
        {second, PushableWidget::eMouseOver, hover},
        {second, PushableWidget::eFocused, focus},
        {second, PushableWidget::ePushed, focus},
    };
    // Each case sets the look state and reads the colour the text drawer will use. SCOPED_TRACE
    // names the state on failure.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(int(c.look));
        c.control->GetLook().SetValue(c.look);
        EXPECT_EQ(c.color, c.control->GetTextControlGraphics().GetTextDrawer().GetTextColor());
    }
    // Without an orientation the control is vertical and uses kDefaultPixelRange. pixel_range 200
    // and horizontal apply only where given.
    EXPECT_FALSE(first->IsHorizontal());
    EXPECT_EQ(kDefaultPixelRange, first->GetPixelRange());
    EXPECT_TRUE(second->IsHorizontal());
    EXPECT_EQ(200.0f, second->GetPixelRange());
    EXPECT_FALSE(third->IsHorizontal());
}

TEST_F(TextAndViewerElements, GridsCurvesAndRulersReadTheirAttributesExactly)
{
    AddParam("f", DataModel::Objects::eParamTypeFloat, 20, 20000, 1000, "F", "Hz", 3);
    // An empty read-only curve is enough for attribute parsing; nothing is drawn from it.
    ASSERT_TRUE(Model().AddReadOnlyCurve("c", new DataModel::Objects::CConstCaptureCurve(), 1, 1));
    ASSERT_TRUE(Load("<GRID y_param_info_id=\"f.info\" color=\"#808080\" width=\"50\" height=\"40\"/>"
                     "<GRID width=\"50\" height=\"40\"/>"
                     "<CURVE_GRAPH curve_id=\"c\" graph_style=\"BarGraph\" anti_alias=\"no\"/>"
                     "<CURVE_GRAPH curve_id=\"c\" graph_style=\"bargraph\" anti_alias=\"false\"/>"
                     "<RULER param_info_id=\"f.info\" orientation=\"vertical\" margin=\"3\" h_margin=\"8\"/>"
                     "<TEXT value=\"Fixed\"/><TEXT/>"));
    // A grid on nothing warns with the file; one on y only does not.
    const std::string messages = Messages();
    // Exactly one "not connected" warning is expected, for the grid with neither axis. The second
    // search starts past the first hit to prove there is no other.
    const size_t warning = messages.find(", not connected to any parameter information (x or y)");
    ASSERT_NE(std::string::npos, warning);
    EXPECT_EQ(std::string::npos, messages.find(", not connected", warning + 1));
    auto* yOnly = Light<CGUIGrid>(0);
    ASSERT_NE(nullptr, yOnly);
    // A grid's color attribute sets its subdivision colour.
    EXPECT_EQ(Graphics::CColor(0x80, 0x80, 0x80), yOnly->GetGridGraphics().GetSubdivColor());
    auto* bars = Light<CGUICurveViewer>(2);
    auto* cut = Light<CGUICurveViewer>(3);
    ASSERT_TRUE(bars && cut);
    // graph_style is matched case by case: "BarGraph" leaves the default curve style, while
    // "bargraph" selects bars. Likewise anti_alias "no" keeps anti-aliasing, while "false" turns
    // it off.
    EXPECT_EQ(CCurveGraphics::eCurve, bars->GetCurveGraphics().GetGraphStyle());
    EXPECT_TRUE(bars->GetCurveGraphics().GetAntiAlias());
    EXPECT_EQ(CCurveGraphics::eBars, cut->GetCurveGraphics().GetGraphStyle());
    EXPECT_FALSE(cut->GetCurveGraphics().GetAntiAlias());
    auto* ruler = Light<CGUIRuler>(4);
    ASSERT_NE(nullptr, ruler);
    // The plain margin of 3 is what the ruler's graphics report, even with h_margin 8 also given.
    EXPECT_EQ(3, ruler->GetRulerGraphics().GetMargin());
    auto* fixed = Light<GUI::LightWidgets::CTextLightWidget>(5);
    auto* empty = Light<GUI::LightWidgets::CTextLightWidget>(6);
    ASSERT_TRUE(fixed && empty);
    EXPECT_STREQ("Fixed", fixed->GetText().GetValue());
    // A TEXT with no value shows an empty string rather than failing.
    EXPECT_STREQ("", empty->GetText().GetValue());
}

TEST_F(TextAndViewerElements, TextsWithoutWidthFollowTheirTextAndEditBoxesCommitAtTheEnd)
{
    DataModel::Objects::CCaptureParam* p =
        AddParam("p", DataModel::Objects::eParamTypeFloat, 0, 1000, 2, "P", "");
    auto* name = new DataModel::Objects::CCaptureString();
    name->SetValue("a");
    ASSERT_TRUE(Model().AddString("name", name, 1, 1));
    ASSERT_TRUE(Load("<PARAM_TEXT param_id=\"p\" word_break=\"true\"/>"
                     "<PARAM_TEXT param_id=\"p\" word_break=\"true\" multiline=\"true\" width=\"20\"/>"
                     "<TEXT_EDIT_BOX string_id=\"name\"/>"))
        << Messages();
    auto* free = Light<CGUIParamTextWidget>(0);
    auto* wrapped = Light<CGUIParamTextWidget>(1);
    ASSERT_TRUE(free && wrapped);
    // The text without a width drops word_break, since it sizes itself to its text.
    EXPECT_EQ(0u, free->GetTextDrawer().GetTextFormat().flags & Graphics::CTextFormat::eWordBreak);
    const int narrow = free->GetSize().width;
    const int oneLine = wrapped->GetSize().height;
    // The free text widens when the value grows to 888. The wrapped text keeps its width of 20 and
    // can only grow in height.
    p->SetValue(888.0f);
    EXPECT_LT(narrow, free->GetSize().width);
    EXPECT_EQ(20, wrapped->GetSize().width);
    EXPECT_LE(oneLine, wrapped->GetSize().height);
    // Without change_on_type the string gets the text when the edit ends.
    auto* box = Native<CGUISysStringEditBox>();
    ASSERT_NE(nullptr, box);
    box->SelectAll();
    Type(window, "z");
    // Without change_on_type, typing leaves the string at "a" until the edit ends.
    EXPECT_STREQ("a", name->GetValue());
    ObjCSend<BOOL>(window, "makeFirstResponder:", static_cast<id>(nullptr));
    EXPECT_STREQ("z", name->GetValue());
}

TEST_F(TextAndViewerElements, OnlyTextsSizedToTheirTextMeasureItAndTheLoadPaysEachGlyph)
{
    const std::string longText(2000, 'w');
    const std::string fixed = "<TEXT value=\"" + longText + "\" width=\"100\" height=\"20\"/>";
    // Limits the glyphs measured during the load to 3000, charged through the skin's load account.
    skin->GetParser().SetLimit(Core::CLoadAccount::eMeasuredGlyphs, 3000);
    // Fixed boxes measure nothing, however long their text; an auto-sized text pays one per
    // character, not per byte.
    ASSERT_TRUE(Load("<COLUMN>" + fixed + fixed + fixed + "<TEXT value=\"\xC3\xA9t\xC3\xA9\"/></COLUMN>"))
        << Messages();
    // The three fixed boxes cost nothing even with 2000 characters each. The expected 3 counts the
    // characters of the last text, not its bytes.
    EXPECT_EQ(3u, skin->GetLoadAccount()->GetUsed(Core::CLoadAccount::eMeasuredGlyphs));
    int boxes = 0;
    for (GUI::ILightWidget* widget : skin->GetData().GetLightWidgets())
        if (auto* text = dynamic_cast<GUI::LightWidgets::CTextLightWidget*>(widget))
            boxes += text->GetSize() == C2DSize(100, 20);
    EXPECT_EQ(3, boxes);

    // Texts that follow their text in either direction measure it, and the load refuses them past
    // its account.
    ASSERT_FALSE(Load("<COLUMN><TEXT value=\"" + longText + "\" height=\"20\"/><TEXT value=\"" + longText +
                      "\" width=\"100\"/></COLUMN>"));
    EXPECT_NE(std::string::npos, Messages().find("TEXT: the skin makes more than 3000 glyphs measured to size texts"))
        << Messages();
}

// A layout value a skin shows goes by the name of what it sets, whatever the cell's id.
TEST_F(TextAndViewerElements, LayoutValuesShowTheNamesOfWhatTheySet)
{
    // Each case pairs a layout property of the column "col" with the name its published value
    // shows through content="{name}".
    const struct
    {
        const char* property;
        const char* name;
    } cases[] = {{"h_align", "H Align"},
                 {"v_align", "V Align"},
                 {"flex", "Flex"},
                 {"h_margin", "H Margin"},
                 {"v_margin", "V Margin"},
                 {"internal_h_align", "Internal H-Align"},
                 {"internal_v_align", "Internal V-Align"},
                 {"display", "Display"},
                 {"layout_type", "Layout"},
                 {"spacing", "Spacing"}};
    std::string texts;
    for (const auto& c : cases)
        texts += std::string("<PARAM_TEXT param_id=\"col.") + c.property + "\" content=\"{name}\"/>";
    // The inner column only provides the published values. Light-widget index i is the PARAM_TEXT
    // built for case i.
    ASSERT_TRUE(Load("<COLUMN><COLUMN id=\"col\" spacing=\"3\"/>" + texts + "</COLUMN>")) << Messages();
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
    {
        auto* text = Light<CGUIParamTextWidget>(i);
        ASSERT_NE(nullptr, text);
        EXPECT_STREQ(cases[i].name, text->GetViewer().GetValue()) << cases[i].property;
    }
}

TEST_F(TextAndViewerElements, StringElementsAndTooltipsBindTheirStrings)
{
    auto* name = new DataModel::Objects::CCaptureString();
    name->SetValue("Trilune");
    ASSERT_TRUE(Model().AddString("name", name, 1, 1));
    AddParam("p", DataModel::Objects::eParamTypeFloat, 0, 10, 2, "P", "");
    ASSERT_TRUE(Load("<TEXT string_id=\"name\"/>"
                     "<TEXT_FIELD string_id=\"name\"/>"
                     "<TEXT_EDIT_BOX string_id=\"name\" change_on_type=\"true\"/>"
                     "<PARAM_TEXT param_id=\"p\" value_format=\".1\" content=\"{value}\"/>"
                     "<PARAM_TOOLTIP param_id=\"p\"/>"
                     "<TOOLTIP text=\"Help\" tip_style=\"balloon\" delay_ms=\"10\"/>"
                     "<TOOLTIP string_id=\"name\"/>"))
        << Messages();
    auto* viewer = Light<CGUIStringViewer>(0);
    auto* field = Light<CGUIStringEditableViewer>(1);
    auto* value = Light<CGUIParamTextWidget>(2);
    ASSERT_TRUE(viewer && field && value);
    EXPECT_STREQ("Trilune", viewer->GetViewer().GetValue());
    // value_format ".1" shows the value 2 as "2.0".
    EXPECT_STREQ("2.0", value->GetViewer().GetValue());
    // Typing into the box writes every keystroke with change_on_type.
    auto* box = Native<CGUISysStringEditBox>();
    ASSERT_NE(nullptr, box);
    box->SelectAll();
    Type(window, "Q");
    // With change_on_type every keystroke writes the string, and the viewer bound to the same
    // string shows it at once.
    EXPECT_STREQ("Q", name->GetValue());
    EXPECT_STREQ("Q", viewer->GetViewer().GetValue());
    ObjCSend<BOOL>(window, "makeFirstResponder:", static_cast<id>(nullptr));
    // The tooltips sit on the view that hosts the skin's light widgets, reading their texts.
    auto* adapter = Native<GUI::CLightWidgetAdapter>();
    ASSERT_NE(nullptr, adapter);
    id view = static_cast<id>(adapter->GetNativeHandle());
    // Three tooltip rects are expected, one each for PARAM_TOOLTIP and the two TOOLTIP elements,
    // all placed on the adapter view.
    EXPECT_EQ(3u, AppKitDriver::ToolTipRects(view).size());
    // The skin goes with its tooltips attached.
    skin->UnloadSkin();
    // Unloading removes every light widget, tooltips included.
    EXPECT_TRUE(skin->GetData().GetLightWidgets().empty());
}

}  // namespace

TEST_F(TextAndViewerElements, AParamTextBindsToAParameterOfTheSkinsOwnModel)
{
    // The binding is queued while the MODEL part's objects do not exist yet and resolved when
    // the model ends.
    ASSERT_TRUE(Load("<MODEL id=\"m\"><PARAM id=\"gain\" min=\"-12\" max=\"12\" default=\"3\"/></MODEL>"
                     "<PARAM_TEXT param_id=\"gain\" width=\"60\" height=\"20\"/>"))
        << Messages();
    // The text is found even though its parameter is declared inside the skin, not added to the
    // model beforehand.
    auto* text = Light<CGUIParamTextWidget>(0);
    ASSERT_NE(nullptr, text);
    auto* gain = FindSkinObject<ISkinParam>(Model().GetObjects(), "gain", false);
    ASSERT_NE(nullptr, gain);
    const std::string before = text->GetViewer().GetValue();
    gain->SetValue(-6.0f);
    // Setting the skin's own parameter from -12..12 to -6 changes the shown text, proving that the
    // queued binding reached it.
    EXPECT_NE(before, std::string(text->GetViewer().GetValue()));
}
