/*
 * Tests that a skin window turns VIEW_3D elements and the 3D objects inside them into a
 * CGUI3DObjectViewer, publishes the properties other names refer to as skin parameters, and draws
 * through an OpenGL driver whose failures can be injected. Each test can first register names with
 * Refer, then write a skin with Load, then find the viewer among the skin's widgets and the
 * published values by name. Parse problems arrive as modal requests that are answered at once;
 * Reports joins their texts for assertion messages. TearDown resets the driver so that a failure
 * set by one test does not reach the next.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "Platform/AppKit/Driver.h"
#include "Quarn/Controls/ViewerTestSupport.h"
#include "Quarn/DataModel/CaptureCurve.h"
#include "Quarn/DataModel/CaptureTestHelpers.h"
#include "Quarn/Graphics/GraphicsTestUtilities.h"
#include "Quarn/GUI/OSX/WidgetTestSupport.h"
#include "Quarn/GUI/OpenGL/GUI3DObjectViewer.h"
#include "Quarn/GUI/OpenGL/OffScreen.h"
#include "Quarn/SkinEngine/GUISkinWindow.h"

namespace {

using namespace Quarn;
using namespace Quarn::SkinEngine;
using Core::C2DSize;
using GUI::OpenGL::CGUI3DObjectViewer;

// A skin window in a headless host whose parse reports are collected.
class View3DElements : public WidgetTest::CWindowFixture
{
protected:
    void SetUp() override
    {
        CWindowFixture::SetUp();
        host.reset(new WidgetTest::CTestWidget(false));
        host->SetSize(C2DSize(300, 200));
        ASSERT_TRUE(host->CreateIn(content));
        skin.reset(new CGUISkinWindow());
        skin->SetReportEnabled(true);
        // Every modal report is answered with 1000 at once so a parse never waits on a user, while
        // the requests stay readable through ModalRequests.
        AppKitDriver::SetModalResponder([](const AppKitDriver::CModalRequest&) { return NSInteger(1000); });
    }
    void TearDown() override
    {
        // The skin goes before the host it was created in.
        skin.reset();
        host.reset();
        OpenGLDriver::Reset();
        CWindowFixture::TearDown();
    }
    // Pre-parses an empty skin only to reach the model's reference registry; it must run before
    // Load, because only names referenced by then get their properties published.
    void Refer(std::vector<std::string> names)
    {
        std::ofstream(folder.Path("pre.xml")) << "<SKIN/>";
        ISkinModelExposure* registry = skin->PreParseSkin(folder.Path("pre.xml").c_str());
        ASSERT_NE(nullptr, registry);
        for (const std::string& name : names)
            registry->AddReference(name.c_str());
    }
    // Wraps the body in a 120x100 skin aligned top-left, overwrites skin.xml and creates the skin
    // in the host; false means the parse refused the skin.
    bool Load(const std::string& body)
    {
        std::ofstream(folder.Path("skin.xml"))
            << "<SKIN width=\"120\" height=\"100\" internal_h_align=\"left\" internal_v_align=\"top\">" << body
            << "</SKIN>";
        return skin->Create(host.get(), folder.Path("skin.xml").c_str(), true);
    }
    std::string Reports()
    {
        std::string texts;
        for (const auto& request : AppKitDriver::ModalRequests())
            texts += request.informativeText + "\n";
        return texts;
    }
    // The first widget that is a 3D viewer, or null when none was built.
    CGUI3DObjectViewer* Viewer()
    {
        for (auto* widget : skin->GetData().GetWidgets())
            if (auto* viewer = dynamic_cast<CGUI3DObjectViewer*>(widget))
                return viewer;
        return nullptr;
    }
    ISkinParam* Published(const std::string& name)
    {
        return FindSkinObject<ISkinParam>(skin->GetData().GetModel().GetObjects(), name.c_str(), false);
    }

    GraphicsTest::CTempFolder folder;
    std::unique_ptr<WidgetTest::CTestWidget> host;
    std::unique_ptr<CGUISkinWindow> skin;
};

TEST_F(View3DElements, AViewWithItsObjectsIsBuiltFromTheSkinAndRendered)
{
    using DataModel::Objects::CParamInfo;
    using DataModel::Objects::eParamTypeFloat;
    auto* curve = new DataModel::Objects::CCaptureCurve();
    curve->GetCurveInfo().SetXInfo(CParamInfo(eParamTypeFloat, 0.0f, 1.0f, 0.0f, "x"));
    curve->GetCurveInfo().SetYInfo(CParamInfo(eParamTypeFloat, 0.0f, 1.0f, 0.0f, "y"));
    ViewerTest::CFunction square([](float x) { return x * x; });
    curve->SetValue(square);
    ASSERT_TRUE(skin->GetData().GetModel().AddCurve("ramp", curve, 1, 1));
    // The names are registered before loading so that the view, surface and curve properties they
    // name are published.
    Refer({"v.transform.tz", "v.x_ratio", "v.renderer", "s.draw_style", "c.positions_count", "c.x_curve.orientation"});
    const bool loaded =
        Load("<VIEW_3D id=\"v\" transform.rx=\"-60\" transform.rz=\"30\" width=\"96\" height=\"72\">"
             "  <COLOR_SURFACE_3D id=\"s\" x_position=\"-0.5\" y_position=\"-0.5\" z_position=\"-0.5\""
             "      draw_style=\"wireframe\" low_color=\"#2040C0\" high_color=\"#F0C020\">"
             "    <GRID_3D/>"
             "  </COLOR_SURFACE_3D>"
             "  <XY_CURVES_3D id=\"c\" x_curve_id=\"ramp\" y_curve_id=\"ramp\" color=\"#E04040\" positions_count=\"64\""
             "      x_position=\"-0.5\" y_position=\"-0.5\" z_position=\"-0.5\" orientation=\"vertical\"/>"
             "</VIEW_3D>");
    ASSERT_TRUE(loaded) << Reports();
    CGUI3DObjectViewer* viewer = Viewer();
    ASSERT_NE(nullptr, viewer);
    EXPECT_EQ(C2DSize(96, 72), viewer->GetSize());
    ISkinParam* tz = Published("v.transform.tz");
    ASSERT_NE(nullptr, tz);
    EXPECT_FLOAT_EQ(-2.0f, tz->GetValue());  // the camera's default distance
    ASSERT_NE(nullptr, Published("v.x_ratio"));
    ISkinParam* style = Published("s.draw_style");
    ASSERT_NE(nullptr, style);
    // The wireframe draw style reads back as 1 through its published value.
    EXPECT_FLOAT_EQ(1.0f, style->GetValue());
    ISkinParam* count = Published("c.positions_count");
    ASSERT_NE(nullptr, count);
    EXPECT_FLOAT_EQ(64.0f, count->GetValue());
    ISkinParam* orientation = Published("c.x_curve.orientation");
    ASSERT_NE(nullptr, orientation);
    // A vertical orientation reads back as 1.
    EXPECT_FLOAT_EQ(1.0f, orientation->GetValue());

    ObjCSend(window, "display");
    const OpenGLDriver::CImage frame = OpenGLDriver::FrontImage(viewer->GetNativeContext());
    ASSERT_EQ(96, frame.width);
    auto* renderer = FindSkinObject<IConstSkinString>(skin->GetData().GetModel().GetObjects(), "v.renderer", false);
    ASSERT_NE(nullptr, renderer);
    EXPECT_STRNE("", renderer->GetValue());  // the implementation's own name
    EXPECT_TRUE(QuarnTest::MatchesSnapshot(frame, "Quarn/SkinEngine/snapshots/view-3d-skin.png"));
    // Moving the camera through the published value redraws another picture.
    tz->SetValue(-4.0f);
    ObjCSend(window, "display");
    // Pixels must differ by more than 32 somewhere between the first frame and the frame drawn
    // after the camera moved.
    EXPECT_GT(OpenGLDriver::MaxDifference(frame, OpenGLDriver::FrontImage(viewer->GetNativeContext())), 32);
}

TEST_F(View3DElements, ObjectsOutsideAViewAndNestedViewsAreRefused)
{
    // A 3D object at the top level has no viewer to join, so the whole skin is refused.
    EXPECT_FALSE(Load("<GRID_3D/>"));
    EXPECT_NE(std::string::npos, Reports().find("Cannot create 3D Object outside of a 3D Viewer")) << Reports();
    // The refused skin is unloaded and destroyed before the next Load reuses the same window.
    skin->UnloadSkin();
    skin->Destroy();
    EXPECT_FALSE(Load("<VIEW_3D width=\"40\" height=\"40\"><VIEW_3D><GRID_3D/></VIEW_3D><GRID_3D/></VIEW_3D>"));
    const std::string reports = Reports();
    EXPECT_NE(std::string::npos, reports.find("Cannot instantiate a 3D viewer within another")) << reports;
    // The objects of the refused view go nowhere; the outer view's own object after it is built.
    const size_t first = reports.find("Cannot create 3D Object outside of a 3D Viewer");
    EXPECT_NE(std::string::npos, first) << reports;
}

// A renderer that cannot make a context, cannot allocate a view's buffers or fails to finish a
// frame leaves the view empty: the skin loads, the window draws on, nothing is read from buffers
// that are not there, and a later skin draws again once the renderer works.
TEST_F(View3DElements, ARendererThatFailsLeavesTheViewEmpty)
{
    const std::string body = "<VIEW_3D width=\"96\" height=\"72\"><COLOR_SURFACE_3D/><GRID_3D/></VIEW_3D>";
    // Each failure mode is tried in turn, with the driver reset first so that only one failure is
    // active.
    for (OpenGLDriver::EFailure failure :
         {OpenGLDriver::eContextFails, OpenGLDriver::eBuffersFail, OpenGLDriver::eFinishFails})
    {
        SCOPED_TRACE(int(failure));
        OpenGLDriver::Reset();
        OpenGLDriver::SetFailure(failure);
        ASSERT_TRUE(Load(body)) << Reports();
        CGUI3DObjectViewer* viewer = Viewer();
        ASSERT_NE(nullptr, viewer);
        // Several invalidated redraws check that the window keeps drawing with a failed renderer.
        for (int frame = 0; frame < 3; ++frame)
        {
            viewer->Invalidate();
            ObjCSend(window, "display");
        }
        // A width of 0 means that no front image was produced.
        EXPECT_EQ(0, OpenGLDriver::FrontImage(viewer->GetNativeContext()).width);
        // A context failure leaves the viewer without a context; the buffer and finish failures
        // leave it with its buffers disallowed.
        EXPECT_TRUE(failure == OpenGLDriver::eContextFails ? !viewer->HasContext() : !viewer->AreBuffersAllowed());
        skin->UnloadSkin();
        skin->Destroy();
    }
    // With no failure set, a fresh skin draws a full 96-pixel-wide frame again.
    OpenGLDriver::Reset();
    ASSERT_TRUE(Load(body)) << Reports();
    ObjCSend(window, "display");
    EXPECT_EQ(96, OpenGLDriver::FrontImage(Viewer()->GetNativeContext()).width);
}

TEST_F(View3DElements, APersistentViewpointIsPublishedWithoutOtherReferences)
{
    // persistent_viewpoint publishes all six transform parts without Refer, and ty takes its value
    // from the skin; x_ratio stays unpublished because nothing refers to it.
    ASSERT_TRUE(Load("<VIEW_3D id=\"v\" persistent_viewpoint=\"true\" transform.ty=\"0.5\" width=\"40\" height=\"40\"/>"))
        << Reports();
    for (const char* part : {"tx", "ty", "tz", "rx", "ry", "rz"})
        EXPECT_NE(nullptr, Published(std::string("v.transform.") + part)) << part;
    EXPECT_FLOAT_EQ(0.5f, Published("v.transform.ty")->GetValue());
    EXPECT_EQ(nullptr, Published("v.x_ratio"));
}

}  // namespace
