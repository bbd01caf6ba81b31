/*
 * Tests for the 3D scene objects, covering their change notifications, their ownership of children
 * and their drawing. A composite's changed event fires only for real changes, and changes made
 * under a hidden object stay silent. Children are added as heap pointers and are destroyed with
 * the root. The drawing test renders squares through a viewpoint in an off-screen context, then
 * checks spot pixels and a snapshot.
 */
#include "Quarn/GUI/OpenGL/3DObject.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>

#include "LeakSuppressions.h"
#include "Quarn/GUI/OpenGL/OffScreen.h"
#include "Quarn/GUI/OpenGL/Viewpoint.h"

namespace Quarn {
namespace GUI {
namespace OpenGL {
namespace {

// Counts each firing of an event it listens to; tests reset or read count to check how many
// notifications a step produced.
class CCounter : public Core::ICommand
{
public:
    void Execute() override { ++count; }
    int count = 0;
};

// A flat square of one colour over 0..1 in x and y.
class CSquare : public C3DObjectBase
{
public:
    // deaths is optional; when given, it is incremented once per destruction so a test can prove a
    // child was deleted by its owner.
    CSquare(float r, float g, float b, int* deaths = nullptr) : rgb{r, g, b}, deaths(deaths) {}
    ~CSquare() override
    {
        if (deaths != nullptr)
            ++*deaths;
    }
    void DrawContent() override
    {
        // Alpha comes from the object's opacity, so a square at opacity 0.5 blends to half its
        // colour when blending is enabled.
        glColor4f(rgb[0], rgb[1], rgb[2], GetOpacity());
        glBegin(GL_QUADS);
        glVertex3f(0, 0, 0);
        glVertex3f(1, 0, 0);
        glVertex3f(1, 1, 0);
        glVertex3f(0, 1, 0);
        glEnd();
    }
    float rgb[3];
    int* deaths;
};

TEST(C3DObjectTest, ChangedEventsFollowVisibility)
{
    C3DCompositeObject root;
    CCounter counter;
    root.GetChangedEvent().AddListener(counter);
    struct Step
    {
        const char* what;
        void (*run)(C3DCompositeObject&);
        int notifications;
    } steps[] = {
        {"same visibility", [](C3DCompositeObject& o) { o.SetVisible(true); }, 0},
        {"same opacity", [](C3DCompositeObject& o) { o.SetOpacity(1.0f); }, 0},
        {"NaN opacity", [](C3DCompositeObject& o) { o.SetOpacity(std::nanf("")); }, 0},
        {"opacity", [](C3DCompositeObject& o) { o.SetOpacity(0.5f); }, 1},
        {"position when visible", [](C3DCompositeObject& o) { const float p[3] = {0, 0, 0}; o.SetPosition(p); }, 2},
        {"hide", [](C3DCompositeObject& o) { o.SetVisible(false); }, 1},
        {"opacity when hidden", [](C3DCompositeObject& o) { o.SetOpacity(0.25f); }, 0},
        {"position when hidden", [](C3DCompositeObject& o) { const float p[3] = {1, 2, 3}; o.SetPosition(p); }, 1},
        {"show", [](C3DCompositeObject& o) { o.SetVisible(true); }, 1},
    };
    for (const Step& step : steps)
    {
        // Reset per step so each expectation counts only the notifications of its own action.
        counter.count = 0;
        step.run(root);
        EXPECT_EQ(step.notifications, counter.count) << step.what;
    }
    // The opacity set while hidden is stored even though it was not announced.
    EXPECT_EQ(0.25f, root.GetOpacity());
    // counter is declared after root and so is destroyed first; removing it here leaves the event
    // no dangling listener.
    root.GetChangedEvent().RemoveListener(&counter);
}

TEST(C3DObjectTest, ChildrenReachTheRootOnlyWhileVisibleAndDieWithIt)
{
    int deaths = 0;
    CCounter counter;
    {
        C3DCompositeObject root;
        root.GetChangedEvent().AddListener(counter);
        C3DCompositeObject* group = new C3DCompositeObject;
        // The root takes the heap-allocated group; deaths reaching 1 after the scope shows the
        // square was freed through root and group.
        root.AddChild(group);
        EXPECT_EQ(1, counter.count);
        CSquare* square = new CSquare(1, 0, 0, &deaths);
        group->AddChild(square);
        EXPECT_EQ(2, counter.count);
        square->SetOpacity(0.5f);
        EXPECT_EQ(3, counter.count);

        group->SetVisible(false);  // the group itself reports becoming hidden
        EXPECT_EQ(4, counter.count);
        square->SetOpacity(0.75f);
        // The hidden group absorbs its child's change, so the count stays at 4.
        EXPECT_EQ(4, counter.count);

        root.SetVisible(false);
        group->SetVisible(true);
        EXPECT_EQ(5, counter.count);  // the root's own hiding only
        root.SetVisible(true);
        EXPECT_EQ(6, counter.count);
        // A null child is ignored and causes no notification.
        root.AddChild(nullptr);
        EXPECT_EQ(6, counter.count);
        root.GetChangedEvent().RemoveListener(&counter);
    }
    EXPECT_EQ(1, deaths);
}

// Renders a small scene off-screen and compares it with the snapshot beside this test.
TEST(C3DObjectTest, DrawsVisibleChildrenInTheViewpointTransform)
{
    // The attribute list is zero-terminated; the depth size follows its key.
    const NSOpenGLPixelFormatAttribute attributes[] = {NSOpenGLPFAAccelerated, NSOpenGLPFADoubleBuffer,
                                                       NSOpenGLPFADepthSize, 32, 0};
    id format = ObjCSend<id>(objc_alloc(NSOpenGLPixelFormatClass()), "initWithAttributes:", attributes);
    id context = ObjCSend<id>(objc_alloc(NSOpenGLContextClass()), "initWithFormat:shareContext:", format, id(nullptr));
    objc_release(format);
    ASSERT_NE(nullptr, context);
    id view = ObjCSend<id>(objc_alloc(NSViewClass()), "initWithFrame:", NSMakeRect(0, 0, 48, 32));
    ObjCSend(context, "setView:", view);
    ObjCSend(context, "makeCurrentContext");

    C3DCompositeObject root;
    CSquare* red = new CSquare(1, 0, 0);
    const float left[3] = {-1.2f, -0.5f, 0};
    red->SetPosition(left);
    root.AddChild(red);
    CSquare* green = new CSquare(0, 1, 0);
    const float right[3] = {0.2f, -0.5f, 0};
    green->SetPosition(right);
    green->SetOpacity(0.5f);
    root.AddChild(green);
    CSquare* hidden = new CSquare(0, 0, 1);
    // The blue square is added but hidden; the blue-channel scan below proves it is not drawn.
    hidden->SetVisible(false);
    root.AddChild(hidden);

    CViewpoint viewpoint;
    viewpoint.translation[2] = -3;
    viewpoint.rotation[2] = 0.2f;
    double projection[16];
    CViewpoint::PerspectiveMatrix(48, 32, projection);
    glViewport(0, 0, 48, 32);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(projection);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_BLEND);
    // Blending over the black clear colour makes green at opacity 0.5 come out near 255 × 0.5 =
    // 127.5, hence 128 ± 1.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The push and pop keep the viewpoint transform from leaking into later drawing.
    glPushMatrix();
    viewpoint.ApplyTransform();
    root.Draw();
    glPopMatrix();
    ObjCSend(context, "flushBuffer");
    NSOpenGLContext_clearCurrentContext();
    const OpenGLDriver::CImage frame = OpenGLDriver::FrontImage(context);
    objc_release(context);
    objc_release(view);

    // Closed-form spot checks: the left square opaque red, the right one half green, no blue.
    ASSERT_EQ(48, frame.width);
    EXPECT_EQ(255, frame.Pixel(15, 16)[0]);
    EXPECT_NEAR(128, frame.Pixel(32, 16)[1], 1);
    // No red at the green square's pixel shows that the two squares do not overlap there.
    EXPECT_EQ(0, frame.Pixel(32, 16)[0]);
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x)
            ASSERT_EQ(0, frame.Pixel(x, y)[2]) << x << "," << y;

    // MatchesSnapshot allows a default difference of 8 per channel for rasteriser variation.
    EXPECT_TRUE(QuarnTest::MatchesSnapshot(frame, "Quarn/GUI/OpenGL/3DObjectScene.png"));
}

}  // namespace
}  // namespace OpenGL
}  // namespace GUI
}  // namespace Quarn
