#pragma once

// The OpenGL context of a native view: the pixel format with its fallbacks, the strings of the
// renderer, and the rule that the context is current only around the view's own set-up and
// drawing (or around code that makes it current itself and clears it afterwards). Without a
// pixel format there is no context, and every operation quietly does nothing.

#include "Platform/ObjC/Runtime.h"
#include "Quarn/Core/CharString.h"

namespace Quarn {
namespace GUI {
namespace OpenGL {

// What the view does with its context current.
class IOpenGLScene
{
public:
    // Viewport, projection and fixed state; after attaching and after every frame change.
    virtual void SetupView() = 0;
    // One frame.
    virtual void DrawGL() = 0;
    virtual ~IOpenGLScene() {}
};

class COpenGLContext
{
public:
    COpenGLContext();
    ~COpenGLContext();

    // Makes the pixel format and the context (no view attached yet) and reads the renderer's
    // strings. False when no format could be made: the context stays null.
    bool Create();
    bool HasContext() const { return context != nullptr; }
    id GetNativeContext() const { return context; }

    // The view's lockFocus: attaches the context to the view the first time (or when it moved)
    // and sets the view up.
    void OnLockFocus(id view, IOpenGLScene& scene);
    void OnFrameChanged(IOpenGLScene& scene);
    void OnDraw(IOpenGLScene& scene);
    void OnResize();
    // The view goes away: the context must not keep pointing at it.
    void ClearDrawable();

    // Whether the context may be current: false without a context, and when it could not be made
    // current on its buffers (they could not be made).
    bool MakeCurrent();
    static void ClearCurrent();
    // A disabled context lets go of its view and does nothing more until enabled again; a
    // renderer call that failed disables it.
    void SetEnabled(bool value);
    bool IsEnabled() const { return enabled; }

    const Core::CCharString& GetGLVendor() const { return vendor; }
    const Core::CCharString& GetGLVersion() const { return version; }
    const Core::CCharString& GetGLRenderer() const { return renderer; }

private:
    COpenGLContext(const COpenGLContext&) = delete;
    COpenGLContext& operator=(const COpenGLContext&) = delete;

    id context;
    bool enabled = true;
    Core::CCharString vendor;
    Core::CCharString version;
    Core::CCharString renderer;
};

}  // namespace OpenGL
}  // namespace GUI
}  // namespace Quarn
