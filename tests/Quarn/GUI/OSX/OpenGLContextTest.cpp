/*
 * Tests COpenGLContext against an OpenGL driver whose behaviour the tests set, such as the maximum
 * sample count or whether any format is available, and whose format requests and frames they read
 * back. CRecordingScene logs the back-buffer size at each view set-up, counts draws, and keeps
 * `current` true only if the context was current in every callback. The fixture creates a 20x10
 * NSView for each test and resets the driver afterwards. The tests cover the pixel-format
 * fallback, a failed Create making every handler a no-op, and the context being current only
 * inside its handlers or after MakeCurrent.
 */
#include "Quarn/GUI/OSX/OpenGLContext.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/OpenGL/OpenGL.h"

namespace Quarn {
namespace GUI {
namespace OpenGL {
namespace {

// Records what it was called with and whether its context was current; fills the frame.
class CRecordingScene : public IOpenGLScene
{
public:
    // Holds a reference, so the context must outlive the scene.
    explicit CRecordingScene(const COpenGLContext& c) : context(c) {}
    void SetupView() override
    {
        const OpenGLDriver::CImage back = OpenGLDriver::ReadCurrentPixels();
        // Packs the size into one int: a 20x10 buffer gives 20010.
        setups.push_back(back.width * 1000 + back.height);
        // Once false it stays false, so one check at the end covers every callback.
        current = current && NSOpenGLContext_currentContext() == context.GetNativeContext();
        glViewport(0, 0, back.width, back.height);
    }
    void DrawGL() override
    {
        ++draws;
        current = current && NSOpenGLContext_currentContext() == context.GetNativeContext();
        glClearColor(0, 1, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    const COpenGLContext& context;
    std::vector<int> setups;  // width * 1000 + height of the buffer at each set-up
    int draws = 0;
    bool current = true;
};

class OpenGLContextTest : public ::testing::Test
{
protected:
    void SetUp() override { view = ObjCSend<id>(objc_alloc(NSViewClass()), "initWithFrame:", NSMakeRect(0, 0, 20, 10)); }
    void TearDown() override
    {
        objc_release(view);
        OpenGLDriver::Reset();
    }
    id view = nullptr;
};

TEST_F(OpenGLContextTest, PixelFormatFallsBackFromFourSamplesToTwoToNone)
{
    struct Case
    {
        int maxSamples;
        size_t requests;
        NSOpenGLPixelFormatAttribute lastSamples;  // 0: the format without multisampling
    } cases[] = {{4, 1, 4}, {2, 2, 2}, {0, 3, 0}};
    for (const Case& c : cases)
    {
        OpenGLDriver::Reset();
        OpenGLDriver::SetMaxSamples(c.maxSamples);
        COpenGLContext context;
        ASSERT_TRUE(context.Create()) << c.maxSamples;
        const auto requests = OpenGLDriver::FormatRequests();
        ASSERT_EQ(c.requests, requests.size()) << c.maxSamples;
        const std::vector<NSOpenGLPixelFormatAttribute>& last = requests.back();
        // For the plain format the whole attribute list is compared. Otherwise only its last
        // element, the sample count, is checked.
        if (c.lastSamples == 0)
            EXPECT_EQ((std::vector<NSOpenGLPixelFormatAttribute>{NSOpenGLPFAAccelerated, NSOpenGLPFADoubleBuffer,
                                                                  NSOpenGLPFADepthSize, 32}),
                      last);
        else
            EXPECT_EQ(c.lastSamples, last[last.size() - 1]);
        EXPECT_NE(std::string::npos, std::string(context.GetGLRenderer().GetCString()).find("pipe"));
        EXPECT_FALSE(context.GetGLVendor() == "");
        EXPECT_FALSE(context.GetGLVersion() == "");
        // Create must leave no context current.
        EXPECT_EQ(nullptr, NSOpenGLContext_currentContext());

        // Every kind still draws.
        CRecordingScene scene(context);
        // Attaching to the 20x10 view and drawing fills the front image green, so channel 1 of a
        // middle pixel is 255.
        context.OnLockFocus(view, scene);
        context.OnDraw(scene);
        const OpenGLDriver::CImage frame = OpenGLDriver::FrontImage(context.GetNativeContext());
        ASSERT_EQ(20, frame.width);
        EXPECT_EQ(255, frame.Pixel(10, 5)[1]);
    }
}

TEST_F(OpenGLContextTest, WithoutAnyFormatNothingIsDrawnAndNothingFails)
{
    // Every format is refused. Create still tries all three, and every handler and MakeCurrent
    // afterwards does nothing.
    OpenGLDriver::SetFormatsAvailable(false);
    COpenGLContext context;
    EXPECT_FALSE(context.Create());
    EXPECT_FALSE(context.HasContext());
    EXPECT_EQ(3u, OpenGLDriver::FormatRequests().size());
    CRecordingScene scene(context);
    context.OnLockFocus(view, scene);
    context.OnFrameChanged(scene);
    context.OnResize();
    context.OnDraw(scene);
    context.MakeCurrent();
    EXPECT_EQ(nullptr, NSOpenGLContext_currentContext());
    EXPECT_TRUE(scene.setups.empty());
    EXPECT_EQ(0, scene.draws);
    EXPECT_TRUE(context.GetGLRenderer() == "");
}

TEST_F(OpenGLContextTest, ContextIsCurrentOnlyInsideTheHandlers)
{
    COpenGLContext context;
    ASSERT_TRUE(context.Create());
    CRecordingScene scene(context);

    context.OnLockFocus(view, scene);
    // The context is already attached to this view, so setups keeps only 20010.
    context.OnLockFocus(view, scene);  // already attached: no second set-up
    EXPECT_EQ((std::vector<int>{20010}), scene.setups);
    EXPECT_EQ(nullptr, NSOpenGLContext_currentContext());

    // A resize re-runs the set-up at the new size, so the projection follows the aspect ratio.
    ObjCSend(view, "setFrame:", NSMakeRect(0, 0, 30, 12));
    // The new 30x12 frame gives a second set-up of 30012.
    context.OnFrameChanged(scene);
    EXPECT_EQ((std::vector<int>{20010, 30012}), scene.setups);
    EXPECT_EQ(nullptr, NSOpenGLContext_currentContext());

    context.OnDraw(scene);
    EXPECT_EQ(1, scene.draws);
    EXPECT_EQ(nullptr, NSOpenGLContext_currentContext());
    EXPECT_EQ(30, OpenGLDriver::FrontImage(context.GetNativeContext()).width);

    // Another view takes the context over and is set up again.
    id other = ObjCSend<id>(objc_alloc(NSViewClass()), "initWithFrame:", NSMakeRect(0, 0, 5, 4));
    // The 5x4 view gives a set-up of 5004. `current` staying true shows the context was current in
    // every callback so far.
    context.OnLockFocus(other, scene);
    EXPECT_EQ(5004, scene.setups.back());
    EXPECT_TRUE(scene.current);

    // Code outside the handlers makes it current itself.
    context.MakeCurrent();
    EXPECT_EQ(context.GetNativeContext(), NSOpenGLContext_currentContext());
    // ClearCurrent is static, so it clears whatever context is current, not one instance's.
    COpenGLContext::ClearCurrent();
    EXPECT_EQ(nullptr, NSOpenGLContext_currentContext());
    objc_release(other);
}

}  // namespace
}  // namespace OpenGL
}  // namespace GUI
}  // namespace Quarn
