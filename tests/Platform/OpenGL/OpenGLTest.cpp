/*
 * Checks the NSOpenGL message interface over Mesa's off-screen renderer: pixel formats, contexts,
 * views and the frames a context flushes. OpenGLDriver is the test's handle on that layer: it sets
 * what the machine offers (largest sample count, whether formats can be made), records each format
 * request, reads a context's flushed front image or the current buffer, and saves, loads and
 * compares PNG snapshots. The fixture's TearDown clears the current context and resets the driver,
 * so a setting or context from one test does not reach the next. One test runs in a process of its
 * own to show the renderer loads only when first needed.
 */
#include "Platform/OpenGL/OpenGL.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "LeakSuppressions.h"

namespace {

// Attribute lists end in 0; the terminator is not recorded, so this one yields a request of 4
// entries and kFourSamples one of 9.
const NSOpenGLPixelFormatAttribute kNoMultisampling[] = {NSOpenGLPFAAccelerated, NSOpenGLPFADoubleBuffer,
                                                         NSOpenGLPFADepthSize, 32, 0};
const NSOpenGLPixelFormatAttribute kFourSamples[] = {NSOpenGLPFAAccelerated, NSOpenGLPFADoubleBuffer,
                                                     NSOpenGLPFANoRecovery, NSOpenGLPFADepthSize, 32,
                                                     NSOpenGLPFASampleBuffers, 1, NSOpenGLPFASamples, 4, 0};

id MakeFormat(const NSOpenGLPixelFormatAttribute* attributes)
{
    // Nil when the driver cannot offer a format matching the attributes, as the cases in the first
    // test show.
    return ObjCSend<id>(objc_alloc(NSOpenGLPixelFormatClass()), "initWithAttributes:", attributes);
}

id MakeContext(id format)
{
    // No context to share with; a nil format gives a nil context.
    return ObjCSend<id>(objc_alloc(NSOpenGLContextClass()), "initWithFormat:shareContext:", format, id(nullptr));
}

id MakeView(float width, float height)
{
    return ObjCSend<id>(objc_alloc(NSViewClass()), "initWithFrame:", NSMakeRect(0, 0, width, height));
}

class OpenGLContextTest : public ::testing::Test
{
protected:
    // Runs after every fixture test, even after a failed assertion, so no context stays current
    // and driver settings return to their defaults.
    void TearDown() override
    {
        NSOpenGLContext_clearCurrentContext();
        OpenGLDriver::Reset();
    }
};

TEST_F(OpenGLContextTest, FormatsFollowWhatTheMachineOffers)
{
    // One format attempt per row: the largest sample count offered, whether formats are offered at
    // all, the attributes, and whether a format should come of it.
    struct Case
    {
        int maxSamples;
        bool available;
        const NSOpenGLPixelFormatAttribute* attributes;
        bool made;
    } cases[] = {
        {0, true, kNoMultisampling, true},
        {0, true, kFourSamples, false},  // the off-screen renderer has no multisampling
        {4, true, kFourSamples, true},
        {2, true, kFourSamples, false},
        {4, false, kNoMultisampling, false},
    };
    for (const Case& c : cases)
    {
        // Set before each attempt, since each row offers a different machine.
        OpenGLDriver::SetMaxSamples(c.maxSamples);
        OpenGLDriver::SetFormatsAvailable(c.available);
        id format = MakeFormat(c.attributes);
        EXPECT_EQ(c.made, format != nullptr) << c.maxSamples << " " << c.available;
        objc_release(format);
    }
    // One request is recorded per attempt, the failed ones included: 5 rows, 5 requests.
    ASSERT_EQ(5u, OpenGLDriver::FormatRequests().size());
    // Row 1 asks for kFourSamples: Accelerated, DoubleBuffer, NoRecovery, DepthSize 32,
    // SampleBuffers 1, Samples 4 make 9 entries.
    EXPECT_EQ(9u, OpenGLDriver::FormatRequests()[1].size());
}

TEST_F(OpenGLContextTest, NilFormatGivesNilContextThatIgnoresEveryMessage)
{
    id context = MakeContext(nullptr);
    EXPECT_EQ(nullptr, context);
    // Messages to nil do nothing, so neither call makes anything current or flushes.
    ObjCSend(context, "makeCurrentContext");
    ObjCSend(context, "flushBuffer");
    EXPECT_EQ(nullptr, NSOpenGLContext_currentContext());
    // A context with no flushed frame has a front image of width 0.
    EXPECT_EQ(0, OpenGLDriver::FrontImage(context).width);
}

TEST_F(OpenGLContextTest, RendersOffScreenIntoTheViewSizeAndShowsFlushedFrames)
{
    {
        id format = MakeFormat(kNoMultisampling);
        ASSERT_NE(nullptr, format);
        id context = MakeContext(format);
        // The format is released as soon as the context exists, and the context is still used
        // afterwards.
        objc_release(format);
        ASSERT_NE(nullptr, context);

        // Without a view the context is still usable for queries.
        ObjCSend(context, "makeCurrentContext");
        EXPECT_EQ(context, NSOpenGLContext_currentContext());
        const std::string renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        // Mesa's software rasterisers, not a windowed driver that a stray libGL would bring.
        EXPECT_TRUE(renderer.find("llvmpipe") != std::string::npos || renderer.find("softpipe") != std::string::npos)
            << renderer;
        GLint depthBits = 0;
        glGetIntegerv(GL_DEPTH_BITS, &depthBits);
        // 32 bits of depth were asked for; at least 24 are accepted.
        EXPECT_GE(depthBits, 24);
        NSOpenGLContext_clearCurrentContext();
        EXPECT_EQ(nullptr, NSOpenGLContext_currentContext());

        id view = MakeView(8, 6);
        ObjCSend(context, "setView:", view);
        ObjCSend(context, "makeCurrentContext");
        // The viewport matches the 8 by 6 view, so the clear fills the whole buffer.
        glViewport(0, 0, 8, 6);
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // The top row red: the window's top is OpenGL's last row.
        glEnable(GL_SCISSOR_TEST);
        // OpenGL counts rows from the bottom, so in a 6-row buffer y 5 is the top row.
        glScissor(0, 5, 8, 1);
        glClearColor(1, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
        // The front image stays empty until flushBuffer.
        EXPECT_EQ(0, OpenGLDriver::FrontImage(context).width);  // nothing flushed yet
        ObjCSend(context, "flushBuffer");
        NSOpenGLContext_clearCurrentContext();

        const OpenGLDriver::CImage front = OpenGLDriver::FrontImage(context);
        ASSERT_EQ(8, front.width);
        ASSERT_EQ(6, front.height);
        // Row 0 of the front image is the window's top, so it holds the red row; indices 0 and 2
        // are red and blue.
        EXPECT_EQ(255, front.Pixel(3, 0)[0]);
        EXPECT_EQ(0, front.Pixel(3, 0)[2]);
        // Row 5 is the bottom, still the blue of the first clear.
        EXPECT_EQ(255, front.Pixel(3, 5)[2]);
        EXPECT_EQ(0, front.Pixel(3, 5)[0]);

        // A resized view resizes the buffer at the next update.
        ObjCSend(view, "setFrame:", NSMakeRect(0, 0, 4, 3));
        // The new frame reaches the buffer only at update, not at setFrame:.
        ObjCSend(context, "update");
        ObjCSend(context, "makeCurrentContext");
        glClear(GL_COLOR_BUFFER_BIT);
        // Reads the current context's buffer directly, so no flush is needed to see the new 4 by 3
        // size.
        const OpenGLDriver::CImage back = OpenGLDriver::ReadCurrentPixels();
        EXPECT_EQ(4, back.width);
        EXPECT_EQ(3, back.height);

        ObjCSend(context, "clearDrawable");
        // The context was current, made so just above.
        objc_release(context);  // releasing the current context leaves none current
        EXPECT_EQ(nullptr, NSOpenGLContext_currentContext());
        objc_release(view);
    }
}

TEST_F(OpenGLContextTest, PngSnapshotsRoundTripAndCompareWithTolerance)
{
    OpenGLDriver::CImage image;
    image.width = 3;
    image.height = 2;
    // 3 by 2 pixels of 4 channels each: 24 values, alpha included.
    image.rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
    const std::string path = ::testing::TempDir() + "gl_snapshot.png";
    ASSERT_TRUE(OpenGLDriver::SavePNG(image, path));
    OpenGLDriver::CImage loaded;
    ASSERT_TRUE(OpenGLDriver::LoadPNG(path, loaded));
    // The round trip loses nothing, not even the partial alpha of the second row.
    EXPECT_EQ(0, OpenGLDriver::MaxDifference(image, loaded));
    // Index 4 is the second pixel's red; 0 becomes 3, so the largest difference is 3.
    loaded.rgba[4] += 3;
    EXPECT_EQ(3, OpenGLDriver::MaxDifference(image, loaded));
    loaded.width = 2;
    // Images of different sizes give 256, above any channel difference, which is at most 255.
    EXPECT_EQ(256, OpenGLDriver::MaxDifference(image, loaded));
    std::remove(path.c_str());

    // An empty image is not saved.
    EXPECT_FALSE(OpenGLDriver::SavePNG(OpenGLDriver::CImage(), path));
    EXPECT_FALSE(OpenGLDriver::SavePNG(image, "/nonexistent-folder/x.png"));
    EXPECT_FALSE(OpenGLDriver::LoadPNG("/nonexistent-folder/x.png", loaded));
}

bool RendererLoaded()
{
    // Lists every file mapped into this process; a library is loaded when its name appears.
    std::ifstream maps("/proc/self/maps");
    std::stringstream text;
    text << maps.rdbuf();
    return text.str().find("libOSMesa") != std::string::npos;
}

// A process that links the platform library but never makes an OpenGL object does not load Mesa's
// renderer (and LLVM with it); the first format loads it. Run in a process of its own.
TEST(OpenGLLibraryTest, TheRendererIsLoadedWithTheFirstOpenGLObjectOnly)
{
    // The threadsafe style runs the child as a fresh start of the test program running this test
    // alone, so no format made by an earlier test has loaded the renderer.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const bool before = RendererLoaded();
            id format = MakeFormat(kNoMultisampling);
            const bool after = RendererLoaded();
            objc_release(format);
            std::exit(!before && after && format != nullptr ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
