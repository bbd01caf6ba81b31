#pragma once

// The native widget that owns an OpenGL context on its view. The context is current only inside
// the view's own handlers (attach, frame change, draw); code elsewhere that issues OpenGL calls
// makes it current itself and clears it afterwards. When no pixel format can be made the widget
// lives on without a context and draws nothing.

#include "Quarn/GUI/OSX/OpenGLContext.h"
#include "Quarn/GUI/OSX/Widget.h"

namespace Quarn {
namespace GUI {
namespace OpenGL {

class COpenGLWidgetBase : public CWidget, public IOpenGLScene
{
public:
    COpenGLWidgetBase();
    ~COpenGLWidgetBase() override;

    void SetSize(const Core::C2DSize& value) override;
    Class CreateNativeClass(Class superclass, const char* className) override;
    void OnNativeClose(Private::COSXNativeEvent& event) override;
    void OnFrameChanged() override;
    bool CreateNativeView(IWidget* parent) override;
    bool OnCreated(IWindowCreateEvent& event) override;
    void OnDraw(Private::COSXNativeDrawEvent& event) override;

    const Core::CCharString& GetGLVendor() const { return context.GetGLVendor(); }
    const Core::CCharString& GetGLVersion() const { return context.GetGLVersion(); }
    const Core::CCharString& GetGLRenderer() const { return context.GetGLRenderer(); }
    // False when the view has no context or its buffers could not be made.
    bool MakeCurrent() { return context.MakeCurrent(); }
    static void ClearCurrent() { COpenGLContext::ClearCurrent(); }
    bool HasContext() const { return context.HasContext(); }
    // A view that may not have buffers (or whose renderer failed) stays empty: the context lets
    // go of the view and draws no more.
    void SetBuffersAllowed(bool allowed) { context.SetEnabled(allowed); }
    bool AreBuffersAllowed() const { return context.IsEnabled(); }
    // The context object, for reading back what it drew; null without a pixel format.
    id GetNativeContext() const { return context.GetNativeContext(); }

    // The view's lockFocus (public for the method table).
    void OnLockFocus(Private::COSXNativeEvent& event);

private:
    COpenGLContext context;
};

}  // namespace OpenGL
}  // namespace GUI
}  // namespace Quarn
