#include "Quarn/GUI/OSX/OpenGLContext.h"

#include <GL/gl.h>

#include "Platform/OpenGL/OpenGL.h"

namespace Quarn {
namespace GUI {
namespace OpenGL {

namespace {

// An incomplete framebuffer: the error of later versions than the header's.
const GLenum kInvalidFramebufferOperation = 0x0506;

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
    if (context == nullptr || !enabled)
        return;
    if (ObjCSend<id>(context, "view") != view)
    {
        ObjCSend(context, "setView:", view);
        if (MakeCurrent())
            scene.SetupView();
        ClearCurrent();
    }
    if (enabled)
        ObjCSend(context, "update");
}

void COpenGLContext::OnFrameChanged(IOpenGLScene& scene)
{
    if (context == nullptr || !enabled)
        return;
    ObjCSend(context, "update");
    if (MakeCurrent())
        scene.SetupView();
    ClearCurrent();
}

void COpenGLContext::OnDraw(IOpenGLScene& scene)
{
    if (context == nullptr || !enabled || !MakeCurrent())
        return;
    scene.DrawGL();
    ObjCSend(context, "flushBuffer");
    // A renderer that ran out of memory drew nothing worth showing; it is asked no more.
    bool failed = false;
    for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError())
        failed = failed || error == GL_OUT_OF_MEMORY || error == kInvalidFramebufferOperation;
    ClearCurrent();
    if (failed)
        SetEnabled(false);
}

void COpenGLContext::OnResize()
{
    if (enabled)
        ObjCSend(context, "update");
}

void COpenGLContext::SetEnabled(bool value)
{
    if (value == enabled)
        return;
    enabled = value;
    if (!enabled && context != nullptr)
    {
        if (NSOpenGLContext_currentContext() == context)
            ClearCurrent();
        ObjCSend(context, "clearDrawable");
    }
}

void COpenGLContext::ClearDrawable()
{
    ObjCSend(context, "clearDrawable");
}

bool COpenGLContext::MakeCurrent()
{
    if (context == nullptr || !enabled)
        return false;
    ObjCSend(context, "makeCurrentContext");
    // The buffers could not be made (out of memory, a size the renderer refuses): the view stays
    // empty rather than draw into nothing.
    if (NSOpenGLContext_currentContext() == context)
        return true;
    SetEnabled(false);
    return false;
}

void COpenGLContext::ClearCurrent()
{
    NSOpenGLContext_clearCurrentContext();
}

}  // namespace OpenGL
}  // namespace GUI
}  // namespace Quarn
