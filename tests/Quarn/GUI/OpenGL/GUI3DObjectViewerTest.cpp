#include "Quarn/GUI/OpenGL/GUI3DObjectViewer.h"

#include <gtest/gtest.h>

#include "Quarn/DataModel/CaptureSurface.h"
#include "Quarn/Graphics/DrawFrame.h"
#include "Quarn/GUI/OSX/WidgetAdapter.h"
#include "Quarn/GUI/OSX/WidgetTestSupport.h"
#include "Quarn/GUI/OpenGL/3DColorSurface.h"
#include "Quarn/GUI/OpenGL/3DGrid.h"
#include "Quarn/GUI/OpenGL/OffScreen.h"

namespace Quarn {
namespace GUI {
namespace OpenGL {
namespace {

using DataModel::GUIWidgets::C3DColorSurface;
using DataModel::GUIWidgets::C3DGrid;
using DataModel::Objects::CParamInfo;

// A group that counts its deletion.
class CCountedGroup : public C3DCompositeObject
{
public:
    explicit CCountedGroup(int& deaths) : deaths(deaths) {}
    ~CCountedGroup() override { ++deaths; }
    int& deaths;
};

// A viewer of 96 x 72 at (30, 40) of the window's content showing the unit cube's grid and the
// surface (x + y) / 2 over it, centred and seen from above at an angle.
class GUI3DObjectViewerTest : public WidgetTest::CWindowFixture
{
protected:
    GUI3DObjectViewerTest() : axis(DataModel::Objects::eParamTypeFloat, 0, 1, 0), deaths(0)
    {
        surface.GetSurfaceInfo().SetXInfo(axis);
        surface.GetSurfaceInfo().SetYInfo(axis);
        surface.GetSurfaceInfo().SetZInfo(axis);
        C3DCompositeObject* cube = new C3DCompositeObject;
        const float centred[3] = {-0.5f, -0.5f, -0.5f};
        cube->SetPosition(centred);
        // The surface first: the grid's smoothed lines would hide what lies behind them.
        mesh = new C3DColorSurface(surface);
        mesh->SetLowColor(Graphics::CColor(30, 60, 200));
        mesh->SetHighColor(Graphics::CColor(250, 200, 40));
        cube->AddChild(mesh);
        cube->AddChild(new C3DGrid(&axis, &axis, &axis));
        root = new CCountedGroup(deaths);
        root->AddChild(cube);
        viewer.reset(new CGUI3DObjectViewer(root));
        viewer->SetPosition(Core::C2DPoint(30, 40));
        viewer->SetSize(Core::C2DSize(96, 72));
        viewer->SetInitialTranslationZ(-2.2f);
        viewer->SetInitialRotationX(-60);
        viewer->SetInitialRotationZ(30);
        viewer->ResetViewpoint();
    }
    void TearDown() override
    {
        viewer.reset();
        EXPECT_EQ(1, deaths);
        OpenGLDriver::Reset();
        CWindowFixture::TearDown();
    }
    bool Create() { return viewer->Create(OSXNative::WidgetFromNativeView(content)); }
    OpenGLDriver::CImage Display()
    {
        ObjCSend(window, "display");
        return OpenGLDriver::FrontImage(viewer->GetNativeContext());
    }
    bool NeedsDisplay() { return ObjCSend<BOOL>(static_cast<id>(viewer->GetNativeHandle()), "needsDisplay") != NO; }
    void Mouse(NSUInteger type, int x, int y) { CWindowFixture::Mouse(type, 30 + x, 40 + y); }

    const CParamInfo axis;
    DataModel::Objects::CCaptureSurface surface;
    int deaths;
    CCountedGroup* root;
    C3DColorSurface* mesh;
    std::unique_ptr<CGUI3DObjectViewer> viewer;
};

TEST_F(GUI3DObjectViewerTest, RendersItsObjectsThroughTheCamera)
{
    ASSERT_TRUE(Create());
    const OpenGLDriver::CImage first = Display();
    ASSERT_EQ(96, first.width);
    ASSERT_EQ(72, first.height);
    EXPECT_EQ(0, first.Pixel(0, 0)[3]);  // the clear colour is transparent
    EXPECT_EQ(255, first.Pixel(48, 36)[3]);
    EXPECT_TRUE(QuarnTest::MatchesSnapshot(first, "Quarn/GUI/OpenGL/3DViewerScene.png"));

    // The mouse turns the scene; the right button brings the skin's viewpoint back.
    Mouse(NSLeftMouseDown, 48, 36);
    Mouse(NSLeftMouseDragged, 70, 20);
    Mouse(NSLeftMouseUp, 70, 20);
    EXPECT_GT(OpenGLDriver::MaxDifference(first, Display()), 64);
    Mouse(NSRightMouseDown, 48, 36);
    Mouse(NSRightMouseUp, 48, 36);
    EXPECT_EQ(0, OpenGLDriver::MaxDifference(first, Display()));
}

TEST_F(GUI3DObjectViewerTest, RedrawsWhenTheTreeChangesWhileTheRootIsVisible)
{
    ASSERT_TRUE(Create());
    const OpenGLDriver::CImage shown = Display();
    EXPECT_FALSE(NeedsDisplay());
    mesh->SetOpacity(0.5f);
    EXPECT_TRUE(NeedsDisplay());
    Display();

    root->SetVisible(false);
    EXPECT_TRUE(NeedsDisplay());
    const OpenGLDriver::CImage hidden = Display();
    for (size_t i = 3; i < hidden.rgba.size(); i += 4)
        ASSERT_EQ(0, hidden.rgba[i]) << i / 4;
    mesh->SetOpacity(1.0f);
    EXPECT_FALSE(NeedsDisplay());

    root->SetVisible(true);
    EXPECT_TRUE(NeedsDisplay());
    EXPECT_EQ(0, OpenGLDriver::MaxDifference(shown, Display()));
}

// Each render weighs its pixels and the points its objects draw in the frame that shows it; a
// frame that has stopped, or that the render would take past its budget, skips the render and
// the view keeps what it showed.
TEST_F(GUI3DObjectViewerTest, ARenderIsWeighedAndAStoppedFrameSkipsIt)
{
    using Graphics::CDrawFrame;
    ASSERT_TRUE(Create());
    const OpenGLDriver::CImage shown = Display();
    const uint64_t render = CDrawFrame::WeightOfRender(Core::C2DSize(96, 72));
    uint64_t withScene = 0, withoutScene = 0;
    {
        CDrawFrame frame(uint64_t(1) << 40);
        Display();
        withScene = frame.GetSpent();
    }
    root->SetVisible(false);
    OpenGLDriver::CImage hidden;
    {
        CDrawFrame frame(uint64_t(1) << 40);
        hidden = Display();
        withoutScene = frame.GetSpent();
    }
    EXPECT_GE(withoutScene, render);
    // The surface's points and the grid's positions, evaluated and sent each time.
    EXPECT_GE(withScene, withoutScene + CDrawFrame::WeightOfViewPoints(4));

    root->SetVisible(true);
    {
        CDrawFrame frame(render - 1);
        EXPECT_EQ(0, OpenGLDriver::MaxDifference(hidden, Display()));
        EXPECT_TRUE(frame.IsStopped());
    }
    {
        CDrawFrame frame(1);
        CDrawFrame::Weigh(2);
        EXPECT_EQ(0, OpenGLDriver::MaxDifference(hidden, Display()));
        EXPECT_EQ(2u, frame.GetSpent());
    }
    EXPECT_EQ(0, OpenGLDriver::MaxDifference(shown, Display()));
}

TEST(GUI3DObjectViewerWithoutRootTest, DrawsNothing)
{
    CGUI3DObjectViewer viewer(nullptr);
    EXPECT_EQ(nullptr, viewer.GetRoot());
    QuarnTest::COffScreen screen(8, 8);
    viewer.DrawScene();
    EXPECT_EQ(0, screen.Frame().Pixel(4, 4)[3]);
}

}  // namespace
}  // namespace OpenGL
}  // namespace GUI
}  // namespace Quarn
