/*
 * Holds the camera's math and its OpenGL setup. Rotation matrices are built from three Euler
 * angles and decomposed back into them, and the perspective projection is given in closed form. An
 * unprojection and a trackball mapping turn window positions into pans and turns. The mouse
 * operations report the fields they changed through Store as CViewpoint flags, for the widget to
 * announce. SetupView and ApplyTransform write the current context's state.
 */
#include "Quarn/GUI/OpenGL/Viewpoint.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>

namespace Quarn {
namespace GUI {
namespace OpenGL {

namespace {

// Shorter vectors than this have no usable direction.
const double kTinyLength = 4.37114e-05;

// The model-view passed to the glu projections, so points are taken in eye coordinates.
const double kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

}  // namespace

int CViewpoint::Store(float& field, float value, int flag)
{
    // Neither less nor greater means equal, or a NaN on either side, so a NaN writes nothing.
    if (!(field < value || field > value))
        return 0;
    field = value;
    return flag;
}

CViewpoint::CViewpoint()
    : translation{0, 0, 0}, initialTranslation{0, 0, 0}, ratio{1, 1, 1}, rotation{0, 0, 0}, initialRotation{0, 0, 0}
{
}

void CViewpoint::Reset()
{
    std::copy(initialTranslation, initialTranslation + 3, translation);
    std::copy(initialRotation, initialRotation + 3, rotation);
}

void CViewpoint::RotationMatrix(const float r[3], float m[16])
{
    const double sx = std::sin(r[0]), cx = std::cos(r[0]);
    const double sy = std::sin(r[1]), cy = std::cos(r[1]);
    const double sz = std::sin(r[2]), cz = std::cos(r[2]);
    // With r = (0, 0, pi/2), the top row is (0, -1, 0, 0).
    const double rows[16] = {cz * cy, cz * sy * sx - sz * cx, cz * sy * cx + sz * sx, 0,
                             sz * cy, sz * sy * sx + cz * cx, sz * sy * cx - cz * sx, 0,
                             -sy,     cy * sx,                cy * cx,                0,
                             0,       0,                      0,                      1};
    for (int i = 0; i < 16; ++i)
        m[i] = static_cast<float>(rows[i]);
}

void CViewpoint::DecomposeRotation(const float m[16], float r[3])
{
    // m[8] holds -sin(ry). At exactly ±1 the x and z turns share an axis, so z is taken as 0 and
    // the remaining angle comes out as x.
    if (m[8] != -1 && m[8] != 1)
    {
        // asin gives ry in [-pi/2, pi/2]; x and z come from entries scaled by cos(ry), e.g. m[9] =
        // cos(ry) sin(rx) and m[10] = cos(ry) cos(rx).
        const double ry = -std::asin(m[8]);
        const double s = std::cos(ry) >= 0 ? 1 : -1;
        r[0] = static_cast<float>(std::atan2(s * m[9], s * m[10]));
        r[1] = static_cast<float>(ry);
        r[2] = static_cast<float>(std::atan2(s * m[4], s * m[0]));
    }
    else
    {
        r[2] = 0;
        r[1] = static_cast<float>(m[8] * 1.5707963267948966);
        r[0] = static_cast<float>(std::atan2(m[1], m[2]));
    }
}

void CViewpoint::PerspectiveMatrix(int width, int height, double m[16])
{
    // A zero height falls back to an aspect of 1. f = 1 / tan(22.5°) ≈ 2.414, so a 400 by 200 view
    // gives m[0] ≈ 1.207.
    const double aspect = height != 0 ? static_cast<double>(static_cast<float>(width) / height) : 1.0;
    const double zNear = 0.1, zFar = 100.0;
    const double f = 1.0 / std::tan(45.0 / 2 * 3.14159265358979323846 / 180);
    std::fill(m, m + 16, 0.0);
    m[0] = f / aspect;
    m[5] = f;
    m[10] = (zFar + zNear) / (zNear - zFar);
    // m[11] = -1 sets clip w to -z, the perspective divide of a camera looking down -z.
    m[11] = -1;
    m[14] = 2 * zFar * zNear / (zNear - zFar);
}

C3DVector CViewpoint::Project(const C3DVector& p, const double projection[16], const int viewport[4])
{
    C3DVector w{0, 0, 0};
    gluProject(p.x, p.y, p.z, kIdentity, projection, viewport, &w.x, &w.y, &w.z);
    return w;
}

C3DVector CViewpoint::PointOnScenePlane(double x, double y, const double projection[16], const int viewport[4]) const
{
    C3DVector n{0, 0, 0}, f{0, 0, 0};
    const double tz = translation[2];
    // The window point is unprojected at depths 0 and 1 to get a ray; a failed unprojection, or a
    // ray parallel to the plane, gives (0, 0, tz).
    if (!gluUnProject(x, y, 0, kIdentity, projection, viewport, &n.x, &n.y, &n.z) ||
        !gluUnProject(x, y, 1, kIdentity, projection, viewport, &f.x, &f.y, &f.z) || n.z == f.z)
        return C3DVector{0, 0, tz};
    // With n.z = -0.1, f.z = -100 and tz = -5, t = 4.9 / 99.9 ≈ 0.049 along the ray.
    const double t = (n.z - tz) / (n.z - f.z);
    return C3DVector{n.x + (f.x - n.x) * t, n.y + (f.y - n.y) * t, tz};
}

C3DVector CViewpoint::TrackballVector(double px, double py, double cx, double cy, int width, int height)
{
    // x and y span -1..1 across the widget, with y flipped to point up. A point outside the unit
    // disc gets z = 0 and lands on the disc's rim after normalising: 50 pixels right of centre in
    // a 101-wide widget gives (1, 0, 0). The length test also catches a NaN.
    const double x = (px - cx) * 2 / (width - 1);
    const double y = (py - cy) * (-2) / (height - 1);
    const double radicand = 1 - x * x - y * y;
    const double z = radicand > 0 ? std::sqrt(radicand) : 0;
    const double length = std::sqrt(x * x + y * y + z * z);
    if (!(length > kTinyLength))
        return C3DVector{0, 0, 0};
    return C3DVector{x / length, y / length, z / length};
}

int CViewpoint::Wheel(float delta, bool shift)
{
    // Shift gives a tenth of the step, and z is held within -10..0: z = -5 with delta 2 and no
    // Shift becomes -5.6.
    const float step = shift ? 0.03f : 0.3f;
    float z = translation[2] - delta * step;
    z = std::max(z, -10.0f);
    if (z >= 0)
        z = 0;
    return Store(translation[2], z, eTZ);
}

int CViewpoint::Pan(double fromX, double fromY, double toX, double toY, const double projection[16], const int viewport[4])
{
    const C3DVector a = PointOnScenePlane(fromX, fromY, projection, viewport);
    const C3DVector b = PointOnScenePlane(toX, toY, projection, viewport);
    // The window's y points down, the scene's up.
    return Store(translation[0], static_cast<float>(translation[0] + (b.x - a.x)), eTX) |
           Store(translation[1], static_cast<float>(translation[1] + (a.y - b.y)), eTY);
}

int CViewpoint::Rotate(double fromX, double fromY, double toX, double toY, int width, int height,
                       const double projection[16], const int viewport[4])
{
    if (width <= 1 || height <= 1)
        return 0;
    // The trackball is centred where the translated origin projects. Project answers y up, so cy
    // flips it to the mouse's y-down window coordinates.
    const C3DVector centre = Project(C3DVector{translation[0], translation[1], translation[2]}, projection, viewport);
    const double cx = centre.x, cy = height - centre.y;
    const C3DVector a0 = TrackballVector(fromX, fromY, cx, cy, width, height);
    const C3DVector a1 = TrackballVector(toX, toY, cx, cy, width, height);
    double d = a0.x * a1.x + a0.y * a1.y + a0.z * a1.z;
    // Clamping keeps rounding past ±1 from making acos answer a NaN.
    d = std::max(std::min(d, 1.0), -1.0);
    const double angle = std::acos(d);
    const C3DVector axis{a0.y * a1.z - a0.z * a1.y, a0.z * a1.x - a0.x * a1.z, a0.x * a1.y - a0.y * a1.x};
    const double length = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    // Equal or opposite trackball vectors give no cross product to turn about, so nothing changes.
    if (!(length > kTinyLength))
        return 0;

    // The turn about the axis followed by the current rotation, in OpenGL's column order, in
    // single precision as the matrix stack holds it.
    const double x = axis.x / length, y = axis.y / length, z = axis.z / length;
    const double c = std::cos(angle), s = std::sin(angle), k = 1 - c;
    // The rotation by angle about the unit axis (x, y, z), written row by row.
    const double turn[3][3] = {{x * x * k + c, x * y * k - z * s, x * z * k + y * s},
                               {y * x * k + z * s, y * y * k + c, y * z * k - x * s},
                               {x * z * k - y * s, y * z * k + x * s, z * z * k + c}};
    float current[16];
    RotationMatrix(rotation, current);
    float m[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    // Column col of m is turn times column col of current, read as OpenGL stores it, so m is
    // turn·current.
    for (int col = 0; col < 3; ++col)
        for (int row = 0; row < 3; ++row)
        {
            double sum = 0;
            for (int i = 0; i < 3; ++i)
                sum += turn[row][i] * current[col * 4 + i];
            m[col * 4 + row] = static_cast<float>(sum);
        }
    float angles[3];
    DecomposeRotation(m, angles);
    // All three angles are reported even when the decomposition gives them back unchanged.
    std::copy(angles, angles + 3, rotation);
    return eRX | eRY | eRZ;
}

void CViewpoint::SetupView(int width, int height)
{
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The height must be nonzero here; COpenGLWidget::SetupView passes at least 1.
    gluPerspective(45.0, static_cast<float>(width) / height, 0.1, 100.0);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glClearColor(0, 0, 0, 0);
    glEnable(GL_BLEND);
    // Source-alpha blending lets translucent geometry, such as the half-opaque ribbon, show what
    // lies behind it.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glShadeModel(GL_SMOOTH);
    for (GLenum smooth : {GL_LINE_SMOOTH, GL_POINT_SMOOTH, GL_POLYGON_SMOOTH})
        glEnable(smooth);
    for (GLenum hint : {GL_LINE_SMOOTH_HINT, GL_POINT_SMOOTH_HINT, GL_POLYGON_SMOOTH_HINT})
        glHint(hint, GL_NICEST);
    glEnable(GL_MULTISAMPLE);
}

void CViewpoint::ApplyTransform() const
{
    // Translation, then rotation, then scale: the ratio stretches the model along its own axes
    // before the turn, and the turn happens about the translated origin.
    glTranslatef(translation[0], translation[1], translation[2]);
    float r[16];
    RotationMatrix(rotation, r);
    glMultMatrixf(r);
    glScalef(ratio[0], ratio[1], ratio[2]);
}

}  // namespace OpenGL
}  // namespace GUI
}  // namespace Quarn
