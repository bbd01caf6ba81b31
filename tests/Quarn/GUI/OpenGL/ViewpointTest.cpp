#include "Quarn/GUI/OpenGL/Viewpoint.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Quarn/GUI/OpenGL/OffScreen.h"

namespace Quarn {
namespace GUI {
namespace OpenGL {
namespace {

const double kPi = 3.14159265358979323846;
// The closed forms below take half the vertical field of view as 22.5 degrees, whose tangent is
// about 0.4142, and they only match if PerspectiveMatrix builds its frustum from that same field.
const double kHalfFieldTangent = std::tan(22.5 * kPi / 180);

// Window geometry for the pure tests: a viewport at 0, 0 covering w by h pixels, and the matrix
// PerspectiveMatrix gives for that size, the same matrix the SetupView test expects GL to hold.
struct CView
{
    CView(int w, int h) : width(w), height(h), viewport{0, 0, w, h} { CViewpoint::PerspectiveMatrix(w, h, projection); }
    int width;
    int height;
    int viewport[4];
    double projection[16];
};

TEST(ViewpointTest, RotationMatrixAndDecompositionRoundTrip)
{
    // Radian angles about x, y and z, from zero through single axes to mixed turns; each must come
    // back within 1e-5, so decomposition has to return these very angles, not just some equivalent
    // rotation.
    const float cases[][3] = {{0, 0, 0}, {0.5f, 0, 0}, {0, -0.7f, 0}, {0, 0, 2.5f}, {0.3f, 0.4f, -1.2f}, {-2.9f, 1.2f, 0.8f}};
    for (const auto& r : cases)
    {
        float m[16], back[3];
        CViewpoint::RotationMatrix(r, m);
        CViewpoint::DecomposeRotation(m, back);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(r[i], back[i], 1e-5) << r[0] << " " << r[1] << " " << r[2];
    }
    // Read by rows, the matrix of a lone turn about z is the standard one.
    const float z[3] = {0, 0, static_cast<float>(kPi / 2)};
    float m[16];
    CViewpoint::RotationMatrix(z, m);
    EXPECT_NEAR(-1, m[1], 1e-6);
    EXPECT_NEAR(1, m[4], 1e-6);
    // A quarter turn about y meets the gimbal lock: z is given up, the matrix kept.
    const float lock[16] = {0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 0, 1};
    float angles[3];
    CViewpoint::DecomposeRotation(lock, angles);
    EXPECT_FLOAT_EQ(static_cast<float>(-kPi / 2), angles[1]);
    // Compared exactly: at the lock z must be set to zero, not to a tiny computed angle.
    EXPECT_EQ(0, angles[2]);
}

TEST(ViewpointTest, SetupViewLoadsTheProjectionTheCameraComputesWith)
{
    // SetupView changes GL state, so a context of the same 90 by 40 size has to be current before
    // it is called.
    QuarnTest::COffScreen screen(90, 40);
    ASSERT_TRUE(screen.IsCurrent());
    CViewpoint::SetupView(90, 40);
    const CView view(90, 40);
    GLdouble projection[16];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    // All 16 entries must match PerspectiveMatrix for the same size, so that Project and
    // PointOnScenePlane, fed view.projection, agree with what GL draws.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(view.projection[i], projection[i], 1e-6) << i;
    GLint viewport[4], mode = 0, depthFunc = 0;
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(90, viewport[2]);
    EXPECT_EQ(40, viewport[3]);
    // SetupView must leave GL in modelview mode, with depth test LEQUAL, and with blending and
    // line smoothing on.
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(GL_MODELVIEW, mode);
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
    EXPECT_EQ(GL_LEQUAL, depthFunc);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST) && glIsEnabled(GL_BLEND) && glIsEnabled(GL_LINE_SMOOTH));
}

TEST(ViewpointTest, ProjectionMatchesThePerspectiveClosedForm)
{
    const CView view(200, 100);
    const double points[][3] = {{0, 0, -2}, {0.5, 0.25, -2}, {-1, 0.4, -5}, {0.1, -0.3, -0.5}};
    for (const auto& p : points)
    {
        const C3DVector w = CViewpoint::Project(C3DVector{p[0], p[1], p[2]}, view.projection, view.viewport);
        // Width 200 over height 100.
        const double aspect = 2.0;
        // Dividing by the distance -z, for (0.5, 0.25, -2): ndcX = 0.5 / (2 * 0.4142 * 2) ≈ 0.302,
        // so x = 1.302 / 2 * 200 ≈ 130.2 pixels, and y = 1.302 / 2 * 100 ≈ 65.1.
        const double ndcX = p[0] / (-p[2] * kHalfFieldTangent * aspect);
        const double ndcY = p[1] / (-p[2] * kHalfFieldTangent);
        EXPECT_NEAR((ndcX + 1) / 2 * view.width, w.x, 1e-6);
        EXPECT_NEAR((ndcY + 1) / 2 * view.height, w.y, 1e-6);
        // Window depth must lie strictly between 0 and 1 for all four points, the one at -0.5
        // included.
        EXPECT_GT(w.z, 0);
        EXPECT_LT(w.z, 1);
    }
}

TEST(ViewpointTest, PointOnScenePlaneUndoesTheProjection)
{
    const CView view(160, 120);
    CViewpoint viewpoint;
    for (float tz : {-2.0f, -0.5f, -9.0f})
    {
        // PointOnScenePlane maps onto the plane at the viewpoint's own depth translation[2], so
        // the loop sets it before each round.
        viewpoint.translation[2] = tz;
        // The centre 80, 60 of a 160 by 120 view must give x = 0 at every depth.
        EXPECT_NEAR(0, viewpoint.PointOnScenePlane(80, 60, view.projection, view.viewport).x, 1e-6);
        const double points[][2] = {{0.3, -0.2}, {-1.0, 0.7}, {0, 0}};
        for (const auto& p : points)
        {
            // The point lies on the plane z = tz, so mapping its pixel back must recover x and y,
            // and z must come back exactly tz.
            const C3DVector w = CViewpoint::Project(C3DVector{p[0], p[1], tz}, view.projection, view.viewport);
            const C3DVector back = viewpoint.PointOnScenePlane(w.x, w.y, view.projection, view.viewport);
            EXPECT_NEAR(p[0], back.x, 1e-5) << tz;
            EXPECT_NEAR(p[1], back.y, 1e-5) << tz;
            EXPECT_EQ(tz, back.z);
        }
    }
}

TEST(ViewpointTest, TrackballVectors)
{
    struct Case
    {
        double px, py;
        C3DVector expected;
    } cases[] = {
        {50, 50, {0, 0, 1}},
        {100, 50, {1, 0, 0}},              // the right edge of a 101-pixel widget
        {50, 0, {0, 1, 0}},                // window y down, scene y up
        {200, 50, {1, 0, 0}},              // outside the ball: on its rim
        {75, 50, {0.5, 0, std::sqrt(0.75)}},
    };
    for (const Case& c : cases)
    {
        // Centre 50, 50 in a 101 by 101 widget: 100 is the rim, so the radius is 50 pixels, and 75
        // is halfway, giving z = sqrt(1 - 0.5²) = sqrt(0.75).
        const C3DVector v = CViewpoint::TrackballVector(c.px, c.py, 50, 50, 101, 101);
        EXPECT_NEAR(c.expected.x, v.x, 1e-9) << c.px << "," << c.py;
        EXPECT_NEAR(c.expected.y, v.y, 1e-9) << c.px << "," << c.py;
        EXPECT_NEAR(c.expected.z, v.z, 1e-9) << c.px << "," << c.py;
    }
}

TEST(ViewpointTest, WheelKeepsTheDepthWithinRange)
{
    // Per the cases, a notch moves the depth by 0.3 and a shifted notch by 0.03, positive delta
    // going deeper. Depth is held within [-10, 0], and Wheel returns 0 when the clamp leaves the
    // depth where it was.
    struct Case
    {
        float tz;
        float delta;
        bool shift;
        float expected;
        int changed;
    } cases[] = {
        {-2, 1, false, -2.3f, CViewpoint::eTZ},
        {-2, -1, false, -1.7f, CViewpoint::eTZ},
        {-2, 1, true, -2.03f, CViewpoint::eTZ},
        {-9.9f, 1, false, -10, CViewpoint::eTZ},
        {-10, 3, false, -10, 0},
        {-0.1f, -1, false, 0, CViewpoint::eTZ},
        {0, -5, false, 0, 0},
    };
    for (const Case& c : cases)
    {
        CViewpoint viewpoint;
        viewpoint.translation[2] = c.tz;
        EXPECT_EQ(c.changed, viewpoint.Wheel(c.delta, c.shift)) << c.tz << " " << c.delta;
        EXPECT_NEAR(c.expected, viewpoint.translation[2], 1e-6) << c.tz << " " << c.delta;
    }
    // Ten shifted notches of 0.03 must add up to one plain notch, -2 to -2.3, within 1e-5.
    CViewpoint viewpoint;
    viewpoint.translation[2] = -2;
    for (int i = 0; i < 10; ++i)
        viewpoint.Wheel(1, true);
    EXPECT_NEAR(-2.3, viewpoint.translation[2], 1e-5);
}

TEST(ViewpointTest, PanMovesTheSceneWithTheMouseOnItsPlane)
{
    const CView view(200, 100);
    CViewpoint viewpoint;
    viewpoint.translation[2] = -2;
    // At depth d a pixel spans 2·d·tan(22.5°) / height scene units, in x as in y.
    const double unit = 2 * 2 * kHalfFieldTangent / view.height;
    // A drag of 10 pixels right and 4 down: with unit ≈ 4 * 0.4142 / 100 ≈ 0.0166, x grows by
    // about 0.166. Since window y points down, y falls by about 0.066.
    EXPECT_EQ(CViewpoint::eTX | CViewpoint::eTY, viewpoint.Pan(100, 50, 110, 54, view.projection, view.viewport));
    EXPECT_NEAR(10 * unit, viewpoint.translation[0], 1e-5);
    EXPECT_NEAR(-4 * unit, viewpoint.translation[1], 1e-5);
    // A drag that goes nowhere changes nothing and returns 0.
    EXPECT_EQ(0, viewpoint.Pan(30, 20, 30, 20, view.projection, view.viewport));
}

TEST(ViewpointTest, RotateTurnsLikeATrackball)
{
    const CView view(101, 101);
    CViewpoint viewpoint;
    viewpoint.translation[2] = -2;
    // The same point, or a widget too small, turns nothing.
    EXPECT_EQ(0, viewpoint.Rotate(60, 40, 60, 40, view.width, view.height, view.projection, view.viewport));
    EXPECT_EQ(0, viewpoint.Rotate(50, 50, 70, 50, 1, view.height, view.projection, view.viewport));
    // Neither call above may have touched any angle.
    EXPECT_EQ(0, viewpoint.rotation[0] + viewpoint.rotation[1] + viewpoint.rotation[2]);

    // The scene's centre projects to the middle of the 101 pixels, 50.5. From there to the right: a turn about the scene's y axis by acos(z) of the end point,
    // stored with OpenGL's opposite sense.
    const int all = CViewpoint::eRX | CViewpoint::eRY | CViewpoint::eRZ;
    // All three rotation flags come back even though only y changes.
    EXPECT_EQ(all, viewpoint.Rotate(50.5, 50.5, 75.5, 50.5, view.width, view.height, view.projection, view.viewport));
    EXPECT_NEAR(0, viewpoint.rotation[0], 1e-6);
    // The end point lies 25 pixels right on a 50-pixel ball, giving x = 0.5 and z = sqrt(0.75).
    // The angle is therefore acos(0.866) ≈ 0.524 rad, stored negative.
    EXPECT_NEAR(-std::acos(std::sqrt(0.75)), viewpoint.rotation[1], 1e-6);
    EXPECT_NEAR(0, viewpoint.rotation[2], 1e-6);
    // Back again undoes it.
    viewpoint.Rotate(75.5, 50.5, 50.5, 50.5, view.width, view.height, view.projection, view.viewport);
    EXPECT_NEAR(0, viewpoint.rotation[1], 1e-6);
    // Upwards: about x.
    viewpoint.Rotate(50.5, 50.5, 50.5, 25.5, view.width, view.height, view.projection, view.viewport);
    // Only the size of the x turn is checked, not its sign.
    EXPECT_NEAR(std::acos(std::sqrt(0.75)), std::fabs(viewpoint.rotation[0]), 1e-6);
    EXPECT_NEAR(0, viewpoint.rotation[1], 1e-6);

    viewpoint.initialRotation[1] = 0.25f;
    viewpoint.initialTranslation[2] = -3;
    // Reset copies initialRotation and initialTranslation back, so the x angle from the upward
    // turn returns to exactly 0.
    viewpoint.Reset();
    EXPECT_EQ(0, viewpoint.rotation[0]);
    EXPECT_EQ(0.25f, viewpoint.rotation[1]);
    EXPECT_EQ(-3, viewpoint.translation[2]);
}

}  // namespace
}  // namespace OpenGL
}  // namespace GUI
}  // namespace Quarn
