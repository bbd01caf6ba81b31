#include "Quarn/GUI/OSX/OpenGLWidgetBase.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/OpenGL/OpenGL.h"
#include "WidgetTestSupport.h"

namespace Quarn {
namespace GUI {
namespace OpenGL {
namespace {

// Records the buffer size at each set-up and whether its own context was current whenever
// OpenGL was called; fills each frame with green.
class CTestGLWidget : public COpenGLWidgetBase
{
public:
    void SetupView() override
    {
        Check();
        const OpenGLDriver::CImage back = OpenGLDriver::ReadCurrentPixels();
        setups.push_back(back.width * 1000 + back.height);
    }
    void DrawGL() override
    {
        Check();
        ++draws;
        glClearColor(0, 1, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    void Check() { current = current && NSOpenGLContext_currentContext() == GetNativeContext(); }

    std::vector<int> setups;  // width * 1000 + height
    int draws = 0;
    bool current = true;
};

class OpenGLWidgetBaseTest : public WidgetTest::CWindowFixture
{
protected:
    void SetUp() override
    {
        CWindowFixture::SetUp();
        host.SetSize(Core::C2DSize(300, 200));
        ASSERT_TRUE(host.CreateIn(content));
        widget.SetPosition(Core::C2DPoint(10, 20));
        widget.SetSize(Core::C2DSize(40, 30));
    }
    void TearDown() override
    {
        widget.Destroy();
        host.Destroy();
        OpenGLDriver::Reset();
        CWindowFixture::TearDown();
    }
    void Display() { ObjCSend(window, "display"); }
    OpenGLDriver::CImage Frame() { return OpenGLDriver::FrontImage(widget.GetNativeContext()); }

    WidgetTest::CTestWidget host{false};
    CTestGLWidget widget;
};

TEST_F(OpenGLWidgetBaseTest, DrawsWithItsOwnContextCurrentOnlyInsideItsHandlers)
{
    ASSERT_TRUE(widget.Create(&host));
    ASSERT_TRUE(widget.HasContext());
    // Mesa's software renderer, not some windowed libGL.
    EXPECT_NE(std::string::npos, std::string(widget.GetGLRenderer().GetCString()).find("pipe"))
        << widget.GetGLRenderer().GetCString();
    EXPECT_FALSE(widget.GetGLVendor() == "");
    EXPECT_FALSE(widget.GetGLVersion() == "");
    EXPECT_EQ(nullptr, NSOpenGLContext_currentContext());
    EXPECT_EQ(0, widget.draws);

    // The first display attaches the context to the view and sets it up at the view's size.
    Display();
    EXPECT_EQ(40030, widget.setups.back());
    EXPECT_EQ(1, widget.draws);
    OpenGLDriver::CImage frame = Frame();
    ASSERT_EQ(40, frame.width);
    ASSERT_EQ(30, frame.height);
    EXPECT_EQ(255, frame.Pixel(39, 29)[1]);
    EXPECT_EQ(nullptr, NSOpenGLContext_currentContext());

    const size_t setups = widget.setups.size();
    Display();
    EXPECT_EQ(setups, widget.setups.size());
    EXPECT_EQ(2, widget.draws);

    // A resize sets the view up again, so the projection follows the new aspect ratio.
    widget.SetSize(Core::C2DSize(60, 20));
    EXPECT_EQ(60020, widget.setups.back());
    Display();
    frame = Frame();
    EXPECT_EQ(60, frame.width);
    EXPECT_EQ(20, frame.height);
    EXPECT_TRUE(widget.current);
    EXPECT_EQ(nullptr, NSOpenGLContext_currentContext());

    // Code outside the handlers makes the context current itself.
    widget.MakeCurrent();
    EXPECT_EQ(widget.GetNativeContext(), NSOpenGLContext_currentContext());
    COpenGLWidgetBase::ClearCurrent();
    EXPECT_EQ(nullptr, NSOpenGLContext_currentContext());
}

TEST_F(OpenGLWidgetBaseTest, FallsBackThroughThePixelFormats)
{
    struct Case
    {
        int maxSamples;
        bool available;
        size_t requests;
        bool context;
    } cases[] = {{4, true, 1, true}, {2, true, 2, true}, {0, true, 3, true}, {0, false, 3, false}};
    for (const Case& c : cases)
    {
        OpenGLDriver::Reset();
        OpenGLDriver::SetMaxSamples(c.maxSamples);
        OpenGLDriver::SetFormatsAvailable(c.available);
        CTestGLWidget gl;
        gl.SetSize(Core::C2DSize(16, 8));
        // Without any format the widget still lives, answers and is laid out; it draws nothing.
        ASSERT_TRUE(gl.Create(&host)) << c.maxSamples;
        EXPECT_EQ(c.requests, OpenGLDriver::FormatRequests().size()) << c.maxSamples;
        EXPECT_EQ(c.context, gl.HasContext()) << c.maxSamples;
        Display();
        gl.SetSize(Core::C2DSize(20, 10));
        Display();
        gl.MakeCurrent();
        EXPECT_EQ(c.context ? 2 : 0, gl.draws) << c.maxSamples;
        EXPECT_EQ(c.context, !gl.setups.empty()) << c.maxSamples;
        EXPECT_EQ(c.context, NSOpenGLContext_currentContext() != nullptr) << c.maxSamples;
        EXPECT_EQ(c.context ? 20 : 0, OpenGLDriver::FrontImage(gl.GetNativeContext()).width);
        EXPECT_EQ(c.context, !(gl.GetGLRenderer() == ""));
        COpenGLWidgetBase::ClearCurrent();
    }
}

TEST_F(OpenGLWidgetBaseTest, AViewThatOutlivesItsWidgetNeitherDrawsNorReachesIt)
{
    ASSERT_TRUE(widget.Create(&host));
    Display();
    id view = objc_retain(static_cast<id>(widget.GetNativeHandle()));
    widget.Destroy();
    EXPECT_EQ(nullptr, widget.GetNativeHandle());
    const int draws = widget.draws;
    ObjCSend(view, "display");
    EXPECT_EQ(draws, widget.draws);

    {
        CTestGLWidget gone;
        gone.SetSize(Core::C2DSize(8, 8));
        ASSERT_TRUE(gone.Create(&host));
        objc_release(view);
        view = objc_retain(static_cast<id>(gone.GetNativeHandle()));
        gone.Destroy();
    }
    ObjCSend(view, "display");  // the widget is deleted: nothing may reach it
    objc_release(view);
    EXPECT_EQ(nullptr, NSOpenGLContext_currentContext());
}

}  // namespace
}  // namespace OpenGL
}  // namespace GUI
}  // namespace Quarn
