#pragma once

// A small 3D view on the OpenGL widget base with a camera the user moves with the mouse: a drag
// turns the scene like a trackball, a Control-drag (or a drag with both buttons) pans it, the
// wheel brings it nearer or farther, the right button restores the viewpoint the skin gave. Each
// gesture is one capture, so a linked parameter sees one edit per gesture.

#include "Quarn/Core/EventProvider.h"
#include "Quarn/DataModel/Capture.h"
#include "Quarn/GUI/MouseTarget.h"
#include "Quarn/GUI/OSX/OpenGLWidgetBase.h"
#include "Quarn/GUI/OpenGL/Viewpoint.h"

namespace Quarn {
namespace GUI {
namespace OpenGL {

class COpenGLWidget : public COpenGLWidgetBase
{
public:
    COpenGLWidget();
    ~COpenGLWidget() override;

    void SetupView() override;
    void DrawGL() override;
    // The contents, inside the viewpoint's transform; a demonstration scene here.
    virtual void DrawScene();
    IMouseTarget* GetMouseTarget() override { return &mouseTarget; }

    void SetXRatio(float value) { SetRatio(0, value); }
    void SetYRatio(float value) { SetRatio(1, value); }
    void SetZRatio(float value) { SetRatio(2, value); }
    float GetXRatio() const { return viewpoint.ratio[0]; }
    float GetYRatio() const { return viewpoint.ratio[1]; }
    float GetZRatio() const { return viewpoint.ratio[2]; }

    void SetInitialTranslationX(float value) { viewpoint.initialTranslation[0] = value; }
    void SetInitialTranslationY(float value) { viewpoint.initialTranslation[1] = value; }
    void SetInitialTranslationZ(float value) { viewpoint.initialTranslation[2] = value; }
    // In degrees.
    void SetInitialRotationX(float degrees) { viewpoint.initialRotation[0] = ToRadians(degrees); }
    void SetInitialRotationY(float degrees) { viewpoint.initialRotation[1] = ToRadians(degrees); }
    void SetInitialRotationZ(float degrees) { viewpoint.initialRotation[2] = ToRadians(degrees); }

    void SetTranslationX(float value) { SetTranslation(0, value); }
    void SetTranslationY(float value) { SetTranslation(1, value); }
    void SetTranslationZ(float value) { SetTranslation(2, value); }
    float GetTranslationX() const { return viewpoint.translation[0]; }
    float GetTranslationY() const { return viewpoint.translation[1]; }
    float GetTranslationZ() const { return viewpoint.translation[2]; }
    // In degrees.
    void SetRotationX(float degrees) { SetRotation(0, degrees); }
    void SetRotationY(float degrees) { SetRotation(1, degrees); }
    void SetRotationZ(float degrees) { SetRotation(2, degrees); }
    float GetRotationX() const { return ToDegrees(viewpoint.rotation[0]); }
    float GetRotationY() const { return ToDegrees(viewpoint.rotation[1]); }
    float GetRotationZ() const { return ToDegrees(viewpoint.rotation[2]); }

    Core::IEventProvider& GetTranslationXChangedEvent() { return changed[0]; }
    Core::IEventProvider& GetTranslationYChangedEvent() { return changed[1]; }
    Core::IEventProvider& GetTranslationZChangedEvent() { return changed[2]; }
    Core::IEventProvider& GetRotationXChangedEvent() { return changed[3]; }
    Core::IEventProvider& GetRotationYChangedEvent() { return changed[4]; }
    Core::IEventProvider& GetRotationZChangedEvent() { return changed[5]; }
    Core::ICapture& GetCaptureEvents() { return capture; }

    // Back to the initial translation and rotation; all six values are announced.
    void ResetViewpoint();

private:
    class CMouseTarget : public GUI::CMouseTarget
    {
    public:
        CMouseTarget(COpenGLWidget& widget, IMouseTarget* next) : GUI::CMouseTarget(next), widget(widget) {}
        void OnLeftButtonDown(const IMouseEvent& event) override;
        void OnLeftButtonUp(const IMouseEvent& event) override;
        void OnRightButtonDown(const IMouseEvent& event) override;
        void OnMouseDrag(const IMouseEvent& event) override;
        void OnMouseWheel(const IMouseWheelEvent& event) override;

    private:
        COpenGLWidget& widget;
    };

    static float ToRadians(float degrees) { return static_cast<float>(degrees * 0.017453292519943295); }
    static float ToDegrees(float radians) { return static_cast<float>(180 * radians * 0.3183098861837907); }
    void SetRatio(int axis, float value);
    void SetTranslation(int axis, float value);
    void SetRotation(int axis, float degrees);
    // Redraws and announces the values whose CViewpoint flags are set, in the order tx .. rz.
    void Publish(int flags);
    // The viewport and projection the view was set up with, read from its context (the closed
    // forms of the same without one).
    void ReadProjection(double projection[16], int viewport[4]);
    void Drag(const IMouseEvent& event);

    CViewpoint viewpoint;
    CMouseTarget mouseTarget;
    bool dragging;
    Core::C2DPoint lastPoint;
    Core::CEventProvider changed[6];
    Core::CCapture capture;
};

}  // namespace OpenGL
}  // namespace GUI
}  // namespace Quarn
