/*
 * Tests that XY control elements in a skin (scratch pads, parameter pads, image joysticks, zoom
 * selectors, XY curve graphs and curve rulers) are built as light widgets, bound to model
 * parameters and curves by id, and publish the properties that other names refer to. The fixture
 * adds 0..1 float parameters with AddParam and registers referenced names with Refer, both before
 * Load. It then reads widgets back by their position in the skin's light-widget list. Parse
 * warnings are answered at once and gathered by Reports, so a test can check both what was built
 * and what was warned. SetUp also writes the 10x10 image used as a joystick thumb.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Quarn/Controls/XY/GUICurveRulers.h"
#include "Quarn/Controls/XY/GUIImageParamJoystick.h"
#include "Quarn/Controls/XY/GUIXYZoomSelector.h"
#include "Quarn/Controls/XY/ParamMouseCoordinates.h"
#include "Quarn/Controls/XY/ParamScratchPad.h"
#include "Quarn/Controls/XY/XYCurvesGraphics.h"
#include "Platform/AppKit/Driver.h"
#include "Quarn/DataModel/CaptureParam.h"
#include "Quarn/DataModel/CaptureTestHelpers.h"
#include "Quarn/Graphics/GraphicsTestUtilities.h"
#include "Quarn/GUI/LightWidgetTestSupport.h"
#include "Quarn/GUI/OSX/WidgetTestSupport.h"
#include "Quarn/SkinEngine/GUISkinWindow.h"

namespace {

using namespace Quarn;
using namespace Quarn::SkinEngine;
using namespace Quarn::DataModel::GUIWidgets;
using Core::C2DPoint;
using Core::C2DSize;
using GraphicsTest::RGBA;

// A skin window in a headless host, with float parameters 0..1 added to its model by id.
class XYElements : public WidgetTest::CWindowFixture
{
protected:
    void SetUp() override
    {
        CWindowFixture::SetUp();
        host.reset(new WidgetTest::CTestWidget(false));
        host->SetSize(C2DSize(300, 200));
        ASSERT_TRUE(host->CreateIn(content));
        skin.reset(new CGUISkinWindow());
        // The parse's messages come out in its report.
        skin->SetReportEnabled(true);
        // Answering each report with 1000 keeps the parse from waiting on a user.
        AppKitDriver::SetModalResponder([](const AppKitDriver::CModalRequest&) { return NSInteger(1000); });
        // 100 pixels of one opaque color fill the 10x10 thumb image.
        GraphicsTest::WritePNG(folder.Path("thumb.png"), 10, 10, std::vector<uint32_t>(100, RGBA(240, 200, 40, 255)),
                               GraphicsTest::EPNGKind::RGBA);
    }
    void TearDown() override
    {
        skin.reset();
        host.reset();
        CWindowFixture::TearDown();
    }
    // Names the skin refers to elsewhere, so that their properties are published.
    void Refer(std::vector<const char*> names)
    {
        // The empty skin is pre-parsed only to reach the registry; a reference added after Load
        // would not be published.
        std::ofstream(folder.Path("pre.xml")) << "<SKIN/>";
        ISkinModelExposure* registry = skin->PreParseSkin(folder.Path("pre.xml").c_str());
        ASSERT_NE(nullptr, registry);
        for (const char* name : names)
            registry->AddReference(name);
    }
    // The body is wrapped in a 240x160 skin aligned top-left, overwriting skin.xml on each call.
    bool Load(const std::string& body)
    {
        std::ofstream(folder.Path("skin.xml"))
            << "<SKIN width=\"240\" height=\"160\" internal_h_align=\"left\" internal_v_align=\"top\">" << body
            << "</SKIN>";
        return skin->Create(host.get(), folder.Path("skin.xml").c_str(), true);
    }
    ISkinModel& Model() { return skin->GetData().GetModel(); }
    // A duplicate or refused id fails the test without stopping it, and the parameter is returned
    // either way.
    DataModel::Objects::CCaptureParam* AddParam(const char* id, float value = 0.5f)
    {
        auto* param = new DataModel::Objects::CCaptureParam();
        QuarnTest::SetRange(param->GetParamInfo(), DataModel::Objects::eParamTypeFloat, 0.0f, 1.0f, 0.0f);
        param->SetValue(value);
        EXPECT_TRUE(Model().AddParam(id, param, 1, 1));
        return param;
    }
    // The index follows the order of the widgets in the skin; at() throws past the end, and a
    // widget of another type gives null.
    template <class W>
    W* Widget(size_t index)
    {
        return dynamic_cast<W*>(skin->GetData().GetLightWidgets().at(index));
    }
    // Null when the name was not published.
    ISkinParam* Published(const char* name) { return FindSkinObject<ISkinParam>(Model().GetObjects(), name, false); }
    // The texts of the reports shown since the window opened.
    std::string Reports()
    {
        std::string texts;
        for (const auto& request : AppKitDriver::ModalRequests())
            texts += request.informativeText + "\n";
        return texts;
    }

    GraphicsTest::CTempFolder folder;
    std::unique_ptr<WidgetTest::CTestWidget> host;
    std::unique_ptr<CGUISkinWindow> skin;
};

TEST_F(XYElements, AScratchPadEditsItsBoundParametersAndPublishesItsRanges)
{
    auto* x = AddParam("px");
    auto* y = AddParam("py");
    Refer({"pad1.y_pixel_range"});
    ASSERT_TRUE(Load("<XYZ_PARAM_SCRATCH_PAD id=\"pad1\" x_param_id=\"px\" y_param_id=\"py\" x_pixel_range=\"80\""
                     " width=\"100\" height=\"100\"/>"));
    auto* pad = Widget<CParamScratchPad>(0);
    ASSERT_NE(nullptr, pad);
    EXPECT_EQ(C2DSize(100, 100), pad->GetSize());
    EXPECT_EQ(80, pad->GetXPixelRange());
    // The y pixel range was not set in the skin, yet reads 40.
    EXPECT_EQ(40, pad->GetYPixelRange());
    // A pad bound to both x and y warns about nothing.
    EXPECT_EQ("", Reports());
    ISkinParam* range = Published("pad1.y_pixel_range");
    ASSERT_NE(nullptr, range);
    // The referenced y range is writable, and writing it changes the pad's range.
    range->SetValue(20.0f);
    EXPECT_EQ(20, pad->GetYPixelRange());
    // x_pixel_range was not referenced, so it is not published.
    EXPECT_EQ(nullptr, Published("pad1.x_pixel_range"));

    auto* mouse = pad->GetOwnMouseTarget();
    // From 0.5 each, x moves 20 pixels right over a range of 80, adding 20/80 = 0.25, and y moves
    // 5 pixels up over the new range of 20, adding 5/20 = 0.25, so both end at 0.75.
    mouse->OnLeftButtonDown(LightWidgetTest::CMouse(50, 50, true));
    mouse->OnMouseDrag(LightWidgetTest::CMouse(70, 45, true));
    mouse->OnLeftButtonUp(LightWidgetTest::CMouse(70, 45));
    EXPECT_FLOAT_EQ(0.75f, x->GetValue());
    EXPECT_FLOAT_EQ(0.75f, y->GetValue());
    // No z: no dialog.
    EXPECT_FALSE(pad->GetMouseControl().zEnabled);
}

TEST_F(XYElements, PadsWithoutAnyParameterWarnWithTheFileAndStillArePlaced)
{
    AddParam("pz");
    // The XY pad, the joystick and the zoom selector have no parameters; the scratch pad has only
    // z.
    ASSERT_TRUE(Load("<COLUMN><XY_PARAM_PAD width=\"20\" height=\"20\"/>"
                     "<XYZ_PARAM_SCRATCH_PAD z_param_id=\"pz\" width=\"20\" height=\"20\"/>"
                     "<XYZ_IMAGE_PARAM_JOYSTICK width=\"20\" height=\"20\"/>"
                     "<XY_ZOOM_SELECT_PAD width=\"20\" height=\"20\"/></COLUMN>"));
    const std::string file = folder.Path("skin.xml");
    const std::string reports = Reports();
    // The warning names the skin file it came from.
    EXPECT_NE(std::string::npos, reports.find(file + ", not connected to any parameter (x or y)")) << reports;
    const std::string three = file + ", not connected to any parameter (x, y or z)";
    const size_t at = reports.find(three);
    ASSERT_NE(std::string::npos, at) << reports;
    // Once: the joystick's; the scratch pad has its z.
    EXPECT_EQ(std::string::npos, reports.find(three, at + three.size())) << reports;
    // Warned widgets are still built, in column order, and XY_PARAM_PAD becomes a
    // CGUIParamMouseCoordinates.
    ASSERT_NE(nullptr, Widget<CGUIParamMouseCoordinates>(0));
    auto* pad = Widget<CParamScratchPad>(1);
    ASSERT_NE(nullptr, pad);
    // Binding z enables z for the keyboard.
    EXPECT_TRUE(pad->GetKeyboardControl().zEnabled);
    auto* selector = Widget<CGUIXYZoomSelector>(3);
    ASSERT_NE(nullptr, selector);
    // With no color given, the selector's rectangle is white.
    EXPECT_EQ(Graphics::CColor(255, 255, 255), selector->GetSelectorGraphics().rectangle.GetColor());
}

TEST_F(XYElements, AJoystickDisablesItsUnboundAxesAndTakesItsTravelFromTheMargins)
{
    AddParam("jx");
    Refer({"stick.x_enabled", "stick.y_enabled", "stick.pushed"});
    ASSERT_TRUE(Load("<XYZ_IMAGE_PARAM_JOYSTICK id=\"stick\" x_param_id=\"jx\" x_enabled=\"false\""
                     " thumb_image=\"thumb.png\" h_margin=\"5\" width=\"60\" height=\"40\"/>"));
    auto* stick = Widget<CGUIImageParamJoystick>(0);
    ASSERT_NE(nullptr, stick);
    // The travel is the width of 60 less the h_margin of 5 on each side: 60 - 2*5 = 50.
    EXPECT_EQ(50.0f, stick->GetMouseControl().xRange);
    // x is turned off by its attribute; y is off because no y parameter is bound.
    EXPECT_FALSE(stick->xControl.IsEnabled());
    EXPECT_FALSE(stick->yControl.IsEnabled());
    EXPECT_FALSE(stick->GetMouseControl().zEnabled);
    ISkinParam* enabled = Published("stick.x_enabled");
    ASSERT_NE(nullptr, enabled);
    EXPECT_FLOAT_EQ(0.0f, enabled->GetValue());
    // Though referenced, y_enabled is not published for the unbound y axis.
    EXPECT_EQ(nullptr, Published("stick.y_enabled"));
    // The pushed state is published only as a read-only parameter.
    EXPECT_NE(nullptr, FindSkinObject<IConstSkinParam>(Model().GetObjects(), "stick.pushed", false));
    // The one thumb image shows in every look.
    auto& g = stick->GetJoystickGraphics();
    const C2DPoint thumb = g.GetThumbPosition();
    EXPECT_TRUE(g.HitTest(C2DPoint(thumb.x + 1, thumb.y + 1)));
    // Disabling must not hide the thumb, so the same point still hits.
    stick->SetEnabled(false);
    EXPECT_TRUE(g.HitTest(C2DPoint(thumb.x + 1, thumb.y + 1)));
}

TEST_F(XYElements, AnXYCurvesGraphReadsItsStylesAndPublishesItsExtraPixels)
{
    Refer({"g.x_extra_pixels", "g.graph_style"});
    // The first graph keeps the defaults; in the second, the capitalised "Curve" and
    // anti_alias="no" leave the defaults in place; the third's lower-case "curve", "false" and
    // count of 1 take effect.
    const bool loaded = Load("<COLUMN><XY_CURVES_GRAPH id=\"g\" x_curve.y_zoom=\"2\" width=\"100\" height=\"50\"/>"
                     "<XY_CURVES_GRAPH graph_style=\"Curve\" anti_alias=\"no\" width=\"10\" height=\"10\"/>"
                     "<XY_CURVES_GRAPH graph_style=\"curve\" anti_alias=\"false\" positions_count=\"1\""
                     " width=\"10\" height=\"10\"/></COLUMN>");
    ASSERT_TRUE(loaded) << Reports();
    auto* first = Widget<CXYCurvesViewer>(0);
    auto* second = Widget<CXYCurvesViewer>(1);
    auto* third = Widget<CXYCurvesViewer>(2);
    ASSERT_TRUE(first && second && third);
    // A graph does not take mouse input.
    EXPECT_FALSE(first->IsMouseSensitive());
    EXPECT_EQ(CXYCurvesGraphics::eDots, first->GetXYGraphics().GetGraphStyle());
    EXPECT_TRUE(first->GetXYGraphics().GetAntiAlias());
    // 1024 positions are used when positions_count is not given.
    EXPECT_EQ(1024, first->GetXYGraphics().GetPositionsCount());
    EXPECT_EQ(CXYCurvesGraphics::eDots, second->GetXYGraphics().GetGraphStyle());
    EXPECT_TRUE(second->GetXYGraphics().GetAntiAlias());
    EXPECT_EQ(CXYCurvesGraphics::eCurve, third->GetXYGraphics().GetGraphStyle());
    EXPECT_FALSE(third->GetXYGraphics().GetAntiAlias());
    EXPECT_EQ(1, third->GetXYGraphics().GetPositionsCount());
    auto* extra = FindSkinObject<IConstSkinParam>(Model().GetObjects(), "g.x_extra_pixels", false);
    ASSERT_NE(nullptr, extra);
    // The published extra pixels equal the first graph's width of 100.
    EXPECT_FLOAT_EQ(100.0f, extra->GetValue());
    ISkinParam* style = Published("g.graph_style");
    ASSERT_NE(nullptr, style);
    // Writing 1 to the published style switches the graph to eCurve.
    style->SetValue(1.0f);
    EXPECT_EQ(CXYCurvesGraphics::eCurve, first->GetXYGraphics().GetGraphStyle());
}

// The model builds only the curves something names: the graph's two curves are built for it.
TEST_F(XYElements, AnXYCurvesGraphGetsTheModelCurvesOnlyItNames)
{
    const bool loaded =
        Load("<MODEL><FORMULA_CURVE id=\"cx\" formula=\"x\"/><FORMULA_CURVE id=\"cy\" formula=\"x*x\"/>"
             "</MODEL><XY_CURVES_GRAPH x_curve_id=\"cx\" y_curve_id=\"cy\" width=\"60\" height=\"60\"/>");
    ASSERT_TRUE(loaded) << Reports();
    // An empty report shows that both curve ids resolved.
    EXPECT_EQ("", Reports());
    auto* graph = Widget<CXYCurvesViewer>(0);
    ASSERT_NE(nullptr, graph);
    const IConstSkinCurve* x = FindSkinObject<IConstSkinCurve>(Model().GetObjects(), "cx", false);
    const IConstSkinCurve* y = FindSkinObject<IConstSkinCurve>(Model().GetObjects(), "cy", false);
    ASSERT_TRUE(x && y);
    // The graph's viewers hold the very curve objects the model publishes under those ids, not
    // copies.
    EXPECT_EQ(x, &graph->xViewer.GetCurve());
    EXPECT_EQ(y, &graph->yViewer.GetCurve());
}

TEST_F(XYElements, CurveRulersTakeOnlyTheirOwnMargin)
{
    ASSERT_TRUE(Load("<COLUMN><CURVE_YSCALE margin=\"4\" width=\"30\" height=\"60\"/>"
                     "<CURVE_XSCALE h_margin=\"3\" text_v_align=\"center\" width=\"60\" height=\"20\"/></COLUMN>"))
        << Reports();
    auto* y = Widget<CGUIYCurveRuler>(0);
    auto* x = Widget<CGUIXCurveRuler>(1);
    ASSERT_TRUE(x && y);
    // The y ruler ignores the generic margin attribute and keeps 0, while the x ruler takes its
    // h_margin of 3.
    EXPECT_EQ(0, y->GetRulerGraphics().GetMargin());
    EXPECT_EQ(3, x->GetRulerGraphics().GetMargin());
    // Neither ruler takes mouse input.
    EXPECT_FALSE(x->IsMouseSensitive());
    EXPECT_FALSE(y->IsMouseSensitive());
}

}  // namespace
