#include "Quarn/GUI/OSX/OpenGLContext.h"

#include <GL/gl.h>

#include "Platform/OpenGL/OpenGL.h"

namespace Quarn {
namespace GUI {
namespace OpenGL {

namespace {

// The preferred format first: multisampled with four samples, then two, then none.
const NSOpenGLPixelFormatAttribute kFourSamples[] = {
    NSOpenGLPFAAccelerated, NSOpenGLPFADoubleBuffer, NSOpenGLPFANoRecovery, NSOpenGLPFADepthSize, 32,
    NSOpenGLPFASampleBuffers, 1, NSOpenGLPFASamples, 4, 0};
const NSOpenGLPixelFormatAttribute kTwoSamples[] = {
    NSOpenGLPFAAccelerated, NSOpenGLPFADoubleBuffer, NSOpenGLPFANoRecovery, NSOpenGLPFADepthSize, 32,
    NSOpenGLPFASampleBuffers, 1, NSOpenGLPFASamples, 2, 0};
const NSOpenGLPixelFormatAttribute kNoMultisampling[] = {NSOpenGLPFAAccelerated, NSOpenGLPFADoubleBuffer,
                                                         NSOpenGLPFADepthSize, 32, 0};

id MakeFormat()
{
    for (const NSOpenGLPixelFormatAttribute* attributes : {kFourSamples, kTwoSamples, kNoMultisampling})
    {
        id format = ObjCSend<id>(objc_alloc(NSOpenGLPixelFormatClass()), "initWithAttributes:", attributes);
        if (format != nullptr)
            return format;
    }
    return nullptr;
}

const char* GLString(GLenum name)
{
    const GLubyte* text = glGetString(name);
    return text != nullptr ? reinterpret_cast<const char*>(text) : "";
}

}  // namespace

COpenGLContext::COpenGLContext() : context(nullptr)
{
}

COpenGLContext::~COpenGLContext()
{
    if (context == nullptr)
        return;
    if (NSOpenGLContext_currentContext() == context)
        ClearCurrent();
    ObjCSend(context, "clearDrawable");
    objc_release(context);
}

bool COpenGLContext::Create()
{
    if (context != nullptr)
        return true;
    id format = MakeFormat();
    // A null format gives no context; the view then draws nothing.
    context = ObjCSend<id>(objc_alloc(NSOpenGLContextClass()), "initWithFormat:shareContext:", format, id(nullptr));
    objc_release(format);
    if (context == nullptr)
        return false;
    ObjCSend(context, "clearDrawable");
    MakeCurrent();
    vendor = GLString(GL_VENDOR);
    renderer = GLString(GL_RENDERER);
    version = GLString(GL_VERSION);
    ClearCurrent();
    return true;
}

void COpenGLContext::OnLockFocus(id view, IOpenGLScene& scene)
{
    if (context == nullptr)
        return;
    if (ObjCSend<id>(context, "view") != view)
    {
        ObjCSend(context, "setView:", view);
        MakeCurrent();
        scene.SetupView();
        ClearCurrent();
    }
    ObjCSend(context, "update");
}

void COpenGLContext::OnFrameChanged(IOpenGLScene& scene)
{
    if (context == nullptr)
        return;
    ObjCSend(context, "update");
    MakeCurrent();
    scene.SetupView();
    ClearCurrent();
}

void COpenGLContext::OnDraw(IOpenGLScene& scene)
{
    if (context == nullptr)
        return;
    MakeCurrent();
    scene.DrawGL();
    ObjCSend(context, "flushBuffer");
    ClearCurrent();
}

void COpenGLContext::OnResize()
{
    ObjCSend(context, "update");
}

void COpenGLContext::ClearDrawable()
{
    ObjCSend(context, "clearDrawable");
}

void COpenGLContext::MakeCurrent()
{
    ObjCSend(context, "makeCurrentContext");
}

void COpenGLContext::ClearCurrent()
{
    NSOpenGLContext_clearCurrentContext();
}

}  // namespace OpenGL
}  // namespace GUI
}  // namespace Quarn
