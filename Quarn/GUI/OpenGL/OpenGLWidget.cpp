/*
 * Turns mouse gestures into camera changes and draws the scene through the CViewpoint. Each
 * gesture runs through the nested CMouseTarget. It brackets the gesture in the capture and asks
 * the viewpoint for the changed values as flags. It then passes those flags to Publish, which
 * redraws and notifies the six change events. A listener may destroy the widget, so every step
 * after a notification checks the life token first.
 */
#include "Quarn/GUI/OpenGL/OpenGLWidget.h"

#include <GL/gl.h>

#include <algorithm>
#include <memory>

namespace Quarn {
namespace GUI {
namespace OpenGL {

namespace {

// Button and modifier indices as passed to IsButtonDown and IsModifierDown.
const int kLeftButton = 0;
const int kRightButton = 1;
const int kShift = 1;
const int kControl = 2;

}  // namespace

COpenGLWidget::COpenGLWidget() : mouseTarget(*this, CWidget::GetMouseTarget()), dragging(false)
{
}

COpenGLWidget::~COpenGLWidget()
{
}

void COpenGLWidget::SetupView()
{
    // A view without height has no aspect ratio; set it up as one pixel.
    const Core::C2DSize size = GetSize();
    CViewpoint::SetupView(std::max(size.width, 1), std::max(size.height, 1));
}

void COpenGLWidget::DrawGL()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    // Push and pop leave the model-view matrix as it was before the frame, so the state SetupView
    // set survives.
    glPushMatrix();
    glLoadIdentity();
    viewpoint.ApplyTransform();
    DrawScene();
    glPopMatrix();
}

void COpenGLWidget::DrawScene()
{
    // A pyramid on the left, smoothly coloured from its apex, and a cube on the right.
    glTranslatef(-1.5f, 0, 0);
    glBegin(GL_TRIANGLES);
    const float apex[3] = {0, 1, 0};
    const float base[4][3] = {{-1, -1, 1}, {1, -1, 1}, {1, -1, -1}, {-1, -1, -1}};
    const float colours[4][3] = {{0.9f, 0.3f, 0.1f}, {0.2f, 0.8f, 0.3f}, {0.2f, 0.4f, 0.9f}, {0.9f, 0.8f, 0.2f}};
    for (int side = 0; side < 4; ++side)
    {
        const int next = (side + 1) % 4;
        glColor3f(1, 1, 1);
        glVertex3fv(apex);
        glColor3fv(colours[side]);
        glVertex3fv(base[side]);
        glColor3fv(colours[next]);
        glVertex3fv(base[next]);
    }
    glEnd();

    // This translation adds to the earlier one, so the cube sits at x = +1.5, across from the
    // pyramid at -1.5.
    glTranslatef(3, 0, 0);
    glBegin(GL_QUADS);
    const float faces[6][4][3] = {
        {{1, 1, -1}, {-1, 1, -1}, {-1, 1, 1}, {1, 1, 1}},      {{1, -1, 1}, {-1, -1, 1}, {-1, -1, -1}, {1, -1, -1}},
        {{1, 1, 1}, {-1, 1, 1}, {-1, -1, 1}, {1, -1, 1}},      {{1, -1, -1}, {-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}},
        {{-1, 1, 1}, {-1, 1, -1}, {-1, -1, -1}, {-1, -1, 1}},  {{1, 1, -1}, {1, 1, 1}, {1, -1, 1}, {1, -1, -1}}};
    const float faceColours[6][3] = {{0.3f, 0.7f, 0.3f}, {0.8f, 0.5f, 0.1f}, {0.8f, 0.2f, 0.2f},
                                     {0.8f, 0.8f, 0.2f}, {0.2f, 0.3f, 0.8f}, {0.7f, 0.2f, 0.7f}};
    for (int face = 0; face < 6; ++face)
    {
        glColor3fv(faceColours[face]);
        for (int corner = 0; corner < 4; ++corner)
            glVertex3fv(faces[face][corner]);
    }
    glEnd();
}

void COpenGLWidget::SetRatio(int axis, float value)
{
    // Store answers 1 on a change; ratios have no change events, so a change only redraws.
    if (CViewpoint::Store(viewpoint.ratio[axis], value, 1) != 0)
        Invalidate();
}

void COpenGLWidget::SetTranslation(int axis, float value)
{
    // Shifting eTX by the axis picks that axis's flag: axis 1 gives eTY (2).
    Publish(CViewpoint::Store(viewpoint.translation[axis], value, CViewpoint::eTX << axis));
}

void COpenGLWidget::SetRotation(int axis, float degrees)
{
    Publish(CViewpoint::Store(viewpoint.rotation[axis], ToRadians(degrees), CViewpoint::eRX << axis));
}

void COpenGLWidget::ResetViewpoint()
{
    viewpoint.Reset();
    // All six are announced even when the initial values equal the current ones.
    Publish(CViewpoint::eTX | CViewpoint::eTY | CViewpoint::eTZ | CViewpoint::eRX | CViewpoint::eRY | CViewpoint::eRZ);
}

void COpenGLWidget::Publish(int flags)
{
    if (flags == 0)
        return;
    Invalidate();
    std::weak_ptr<int> alive = GetLifeToken();
    // Bit i of flags, eTX << i, maps to changed[i], so eRX (8) notifies the rotation-x event at
    // index 3. The loop stops once a listener has destroyed the widget.
    for (int i = 0; i < 6 && !alive.expired(); ++i)
        if ((flags & (CViewpoint::eTX << i)) != 0)
            changed[i].Notify();
}

void COpenGLWidget::ReadProjection(double projection[16], int viewport[4])
{
    const Core::C2DSize size = GetSize();
    viewport[0] = 0;
    viewport[1] = 0;
    viewport[2] = size.width;
    viewport[3] = size.height;
    // The closed forms go in first, so the arrays hold a usable answer when there is no context or
    // it cannot be made current.
    CViewpoint::PerspectiveMatrix(size.width, size.height, projection);
    if (!HasContext() || !MakeCurrent())
        return;
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    ClearCurrent();
}

void COpenGLWidget::Drag(const IMouseEvent& event)
{
    const Core::C2DSize size = GetSize();
    // Only a drag begun by the left button moves the camera; a view one pixel or less on either
    // side has no trackball.
    if (!dragging || size.width <= 1 || size.height <= 1)
        return;
    const Core::C2DPoint p = event.GetPosition();
    double projection[16];
    int viewport[4];
    ReadProjection(projection, viewport);
    int flags;
    if (event.IsModifierDown(kControl) || (event.IsButtonDown(kLeftButton) && event.IsButtonDown(kRightButton)))
        flags = viewpoint.Pan(lastPoint.x, lastPoint.y, p.x, p.y, projection, viewport);
    else
        flags = viewpoint.Rotate(lastPoint.x, lastPoint.y, p.x, p.y, size.width, size.height, projection, viewport);
    // lastPoint is stored before Publish because a listener it notifies may destroy the widget.
    lastPoint = p;
    Publish(flags);
}

void COpenGLWidget::CMouseTarget::OnLeftButtonDown(const IMouseEvent& event)
{
    // The capture stays open from press to release, so the whole drag is one edit.
    widget.capture.BeginCapture();
    widget.lastPoint = event.GetPosition();
    widget.dragging = true;
}

void COpenGLWidget::CMouseTarget::OnLeftButtonUp(const IMouseEvent&)
{
    widget.dragging = false;
    widget.capture.EndCapture();
}

void COpenGLWidget::CMouseTarget::OnRightButtonDown(const IMouseEvent&)
{
    // A listener may take the widget down with it; the capture then ends with the widget.
    std::weak_ptr<int> alive = widget.GetLifeToken();
    widget.capture.BeginCapture();
    if (!alive.expired())
        widget.ResetViewpoint();
    if (!alive.expired())
        widget.capture.EndCapture();
}

void COpenGLWidget::CMouseTarget::OnMouseDrag(const IMouseEvent& event)
{
    widget.Drag(event);
}

void COpenGLWidget::CMouseTarget::OnMouseWheel(const IMouseWheelEvent& event)
{
    std::weak_ptr<int> alive = widget.GetLifeToken();
    widget.capture.BeginCapture();
    // Each wheel step is its own capture; Shift makes the step ten times finer.
    if (!alive.expired())
        widget.Publish(widget.viewpoint.Wheel(static_cast<float>(event.GetDelta()), event.IsModifierDown(kShift)));
    if (!alive.expired())
        widget.capture.EndCapture();
}

}  // namespace OpenGL
}  // namespace GUI
}  // namespace Quarn
