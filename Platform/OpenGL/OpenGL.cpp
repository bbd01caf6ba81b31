#include "Platform/OpenGL/OpenGL.h"

#include <GL/osmesa.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

#include "Platform/AppKit/Builtin.h"
#include "Platform/CoreFoundation/ThreadClock.h"
#include "Platform/OpenGL/OpenGLLibrary.h"

namespace {

// Test settings and the log of format requests, read and written only under the lock.
struct CMachine
{
    std::mutex lock;
    int maxSamples = 0;
    bool formatsAvailable = true;
    OpenGLDriver::EFailure failure = OpenGLDriver::eNoFailure;
    std::vector<std::vector<NSOpenGLPixelFormatAttribute>> requests;
};

// Declared ahead because ContextMakeCurrent and ContextDealloc call it before its definition.
void ClearCurrentContext();

CMachine& Machine()
{
    static CMachine machine;
    return machine;
}

class CPixelFormatState : public CObjCState
{
public:
    int depthSize = 0;
    int samples = 0;
    bool doubleBuffer = false;
};

class CContextState : public CObjCState
{
public:
    ~CContextState() override
    {
        if (context != nullptr)
            OSMesaDestroyContext(context);
        objc_release(format);
    }

    OSMesaContext context = nullptr;
    id format = nullptr;
    id view = nullptr;  // not retained, as the platform does
    // One pixel of 4 bytes until sized, so the buffer handed to OSMesaMakeCurrent always has
    // memory; back always holds width * height * 4 bytes.
    int width = 1;
    int height = 1;
    std::vector<uint8_t> back = std::vector<uint8_t>(4);
    // The last flushed frame; empty before the first flush and after the context is lost.
    OpenGLDriver::CImage front;
    // The renderer failed on this context (its buffers could not be made, a finish failed): it
    // is never made current again.
    bool lost = false;
};

// Read at the moment of each renderer step, so a failure set later affects contexts already made.
OpenGLDriver::EFailure Failure()
{
    std::lock_guard<std::mutex> guard(Machine().lock);
    return Machine().failure;
}

// Per thread, as OpenGL's current context is; not retained.
thread_local id currentContext = nullptr;

CContextState* ContextOf(id context)
{
    return ObjCStateOf<CContextState>(context);
}

// Copies each attribute, and the value of the three that take one, into the recorded list; a value
// of 0 makes the format invalid. For {DepthSize, 24, DoubleBuffer, 0} it records [12, 24, 5],
// depth 24, double buffered.
id FormatInit(id self, SEL, const NSOpenGLPixelFormatAttribute* attributes)
{
    CPixelFormatState* f = ObjCStateOf<CPixelFormatState>(self);
    std::vector<NSOpenGLPixelFormatAttribute> list;
    bool valid = f != nullptr && attributes != nullptr;
    for (const NSOpenGLPixelFormatAttribute* a = attributes; valid && *a != 0; ++a)
    {
        list.push_back(*a);
        switch (*a)
        {
        case NSOpenGLPFADepthSize:
        case NSOpenGLPFASampleBuffers:
        case NSOpenGLPFASamples:
            // This break only leaves the switch; valid being false ends the loop.
            if (a[1] == 0)
            {
                valid = false;
                break;
            }
            list.push_back(a[1]);
            if (*a == NSOpenGLPFADepthSize)
                f->depthSize = static_cast<int>(a[1]);
            else if (*a == NSOpenGLPFASamples)
                f->samples = static_cast<int>(a[1]);
            // Steps over the value just consumed.
            ++a;
            break;
        case NSOpenGLPFADoubleBuffer:
            f->doubleBuffer = true;
            break;
        default:
            break;
        }
    }
    CMachine& machine = Machine();
    {
        std::lock_guard<std::mutex> guard(machine.lock);
        // The list is recorded even when the format is then refused.
        machine.requests.push_back(list);
        // When f is null, valid is already false and short-circuits before f is read. Any samples
        // above maxSamples (0 by default) or depth above 32 refuses the format.
        valid = valid && machine.formatsAvailable && f->samples <= machine.maxSamples && f->depthSize <= 32;
    }
    // A refused init releases the instance and answers nil, as init methods do.
    if (!valid)
    {
        objc_release(self);
        return nullptr;
    }
    return self;
}

const ObjCMethodEntry formatMethods[] = {
    {"initWithAttributes:", ObjCImp(FormatInit), "@@:^I"},
};

// Sizes below 1 become 1 and fractions are truncated: a frame of 99.7 x 0.5 gives 99 x 1 and a
// zeroed buffer of 396 bytes.
void SizeToView(CContextState* c)
{
    int width = 1, height = 1;
    if (c->view != nullptr)
    {
        const NSRect frame = ObjCSend<NSRect>(c->view, "frame");
        width = frame.size.width >= 1 ? static_cast<int>(frame.size.width) : 1;
        height = frame.size.height >= 1 ? static_cast<int>(frame.size.height) : 1;
    }
    c->width = width;
    c->height = height;
    // The pixels the view renders into are made outside the clocks that bound drawing.
    const Platform::CUncountedTime uncounted;
    try
    {
        // An injected buffer failure takes the same path as a real allocation failure.
        if (Failure() == OpenGLDriver::eBuffersFail)
            throw std::bad_alloc();
        c->back.assign(static_cast<size_t>(width) * height * 4, 0);
    }
    catch (const std::bad_alloc&)
    {
        // No memory for the buffers: the context is lost, as a renderer's would be.
        c->lost = true;
        // The 1 x 1 buffer keeps the size invariant for later rebinding.
        c->width = c->height = 1;
        std::vector<uint8_t>(4).swap(c->back);
    }
}

id ContextInit(id self, SEL, id format, id share)
{
    CContextState* c = ContextOf(self);
    CPixelFormatState* f = ObjCStateOf<CPixelFormatState>(format);
    if (c == nullptr || f == nullptr)
    {
        objc_release(self);
        return nullptr;
    }
    if (Failure() == OpenGLDriver::eContextFails)
    {
        objc_release(self);
        return nullptr;
    }
    // A share context lends its Mesa context so objects are shared; nil or a non-context gives
    // null.
    CContextState* shared = ContextOf(share);
    OSMesaContext sharedContext = shared != nullptr ? shared->context : nullptr;
    // Mesa keeps at most 24 bits of depth in some drivers; ask for less before giving up. The
    // renderer's start is the process's, not the drawing of whichever skin first asks for it.
    {
        const Platform::CUncountedTime uncounted;
        // The first depth that works wins: a format asking 32 on a driver refusing it falls to 24.
        for (int depth : {f->depthSize, 24, 16})
        {
            c->context = OSMesaCreateContextExt(OSMESA_RGBA, depth, 0, 0, sharedContext);
            if (c->context != nullptr)
                break;
        }
    }
    if (c->context == nullptr)
    {
        objc_release(self);
        return nullptr;
    }
    // Retained here and released in the state's destructor.
    c->format = objc_retain(format);
    return self;
}

void ContextSetView(id self, SEL, id view)
{
    CContextState* c = ContextOf(self);
    c->view = view;
    SizeToView(c);
    // The buffer may have moved, so Mesa is pointed at the new one.
    if (currentContext == self)
        OSMesaMakeCurrent(c->context, c->back.data(), GL_UNSIGNED_BYTE, c->width, c->height);
}

id ContextView(id self, SEL)
{
    return ContextOf(self)->view;
}

id ContextPixelFormat(id self, SEL)
{
    return ContextOf(self)->format;
}

// Sizes again only when the truncated frame differs, since resizing zeroes the buffer; without a
// view nothing changes.
void ContextUpdate(id self, SEL)
{
    CContextState* c = ContextOf(self);
    int oldWidth = c->width, oldHeight = c->height;
    if (c->view == nullptr)
        return;
    const NSRect frame = ObjCSend<NSRect>(c->view, "frame");
    if (static_cast<int>(frame.size.width) == oldWidth && static_cast<int>(frame.size.height) == oldHeight)
        return;
    SizeToView(c);
    if (currentContext == self)
        OSMesaMakeCurrent(c->context, c->back.data(), GL_UNSIGNED_BYTE, c->width, c->height);
}

// Detaching drops back to a 1 x 1 buffer.
void ContextClearDrawable(id self, SEL)
{
    CContextState* c = ContextOf(self);
    c->view = nullptr;
    SizeToView(c);
    if (currentContext == self)
        OSMesaMakeCurrent(c->context, c->back.data(), GL_UNSIGNED_BYTE, c->width, c->height);
}

void ContextMakeCurrent(id self, SEL)
{
    CContextState* c = ContextOf(self);
    // A lost context is never bound again; if it is the current one, this thread is left with
    // none.
    if (c->lost)
    {
        if (currentContext == self)
            ClearCurrentContext();
        return;
    }
    // When Mesa refuses, the previous current context stays.
    if (OSMesaMakeCurrent(c->context, c->back.data(), GL_UNSIGNED_BYTE, c->width, c->height))
        currentContext = self;
}

// Image row y comes from buffer row height - 1 - y: with height 3, row 0 is taken from buffer row
// 2.
OpenGLDriver::CImage ImageOf(const CContextState* c)
{
    // Mesa's rows run bottom first, as OpenGL's window coordinates do.
    OpenGLDriver::CImage image;
    image.width = c->width;
    image.height = c->height;
    image.rgba.resize(c->back.size());
    const size_t row = static_cast<size_t>(c->width) * 4;
    for (int y = 0; y < c->height; ++y)
        std::memcpy(&image.rgba[y * row], &c->back[(c->height - 1 - y) * row], row);
    return image;
}

void ContextFlushBuffer(id self, SEL)
{
    CContextState* c = ContextOf(self);
    // Flushing a context not current on this thread does nothing and keeps the old front image.
    if (currentContext != self)
        return;
    // Waits for Mesa to finish writing the buffer before it is copied.
    glFinish();
    if (Failure() == OpenGLDriver::eFinishFails)
    {
        // What the renderer drew is lost with its context.
        c->lost = true;
        c->front = OpenGLDriver::CImage();
        return;
    }
    try
    {
        c->front = ImageOf(c);
    }
    catch (const std::bad_alloc&)
    {
        c->lost = true;
        c->front = OpenGLDriver::CImage();
    }
}

void ContextDealloc(id self, SEL)
{
    // Unbinds before NSObject's dealloc frees the instance and its state.
    if (currentContext == self)
        ClearCurrentContext();
    objc_super super{self, NSObjectClass()};
    objc_msgSendSuper(&super, sel_registerName("dealloc"));
}

const ObjCMethodEntry contextMethods[] = {
    {"initWithFormat:shareContext:", ObjCImp(ContextInit), "@@:@@"},
    {"setView:", ObjCImp(ContextSetView), "v@:@"},
    {"view", ObjCImp(ContextView), "@@:"},
    {"pixelFormat", ObjCImp(ContextPixelFormat), "@@:"},
    {"update", ObjCImp(ContextUpdate), "v@:"},
    {"clearDrawable", ObjCImp(ContextClearDrawable), "v@:"},
    {"makeCurrentContext", ObjCImp(ContextMakeCurrent), "v@:"},
    {"flushBuffer", ObjCImp(ContextFlushBuffer), "v@:"},
    {"dealloc", ObjCImp(ContextDealloc), "v@:"},
};

Class PixelFormatClass()
{
    // Made on the first call and kept in the static.
    static Class cls = MakeBuiltin<CPixelFormatState>("NSOpenGLPixelFormat", NSObjectClass(), formatMethods);
    return cls;
}

Class ContextClass()
{
    static Class cls = MakeBuiltin<CContextState>("NSOpenGLContext", NSObjectClass(), contextMethods);
    return cls;
}

id CurrentContext()
{
    return currentContext;
}

void ClearCurrentContext()
{
    if (currentContext == nullptr)
        return;
    // Unbinds Mesa's context on this thread.
    OSMesaMakeCurrent(nullptr, nullptr, 0, 0, 0);
    currentContext = nullptr;
}

void SetMaxSamples(int samples)
{
    std::lock_guard<std::mutex> guard(Machine().lock);
    Machine().maxSamples = samples;
}

void SetFormatsAvailable(bool available)
{
    std::lock_guard<std::mutex> guard(Machine().lock);
    Machine().formatsAvailable = available;
}

void SetFailure(OpenGLDriver::EFailure failure)
{
    std::lock_guard<std::mutex> guard(Machine().lock);
    Machine().failure = failure;
}

// Restores the defaults and forgets the requests; contexts already lost stay lost.
void Reset()
{
    std::lock_guard<std::mutex> guard(Machine().lock);
    Machine().failure = OpenGLDriver::eNoFailure;
    Machine().maxSamples = 0;
    Machine().formatsAvailable = true;
    Machine().requests.clear();
}

std::vector<std::vector<NSOpenGLPixelFormatAttribute>> FormatRequests()
{
    std::lock_guard<std::mutex> guard(Machine().lock);
    return Machine().requests;
}

OpenGLDriver::CImage FrontImage(id context)
{
    CContextState* c = ContextOf(context);
    // Answers a copy of the frame.
    return c != nullptr ? c->front : OpenGLDriver::CImage();
}

// Finishes drawing and reads the back buffer without touching the front image.
OpenGLDriver::CImage ReadCurrentPixels()
{
    CContextState* c = ContextOf(currentContext);
    if (c == nullptr)
        return OpenGLDriver::CImage();
    glFinish();
    return ImageOf(c);
}

// The handle of the loaded library that holds the function, or null.
void* LibraryOf(const void* function)
{
    Dl_info info;
    if (function == nullptr || dladdr(function, &info) == 0 || info.dli_fname == nullptr)
        return nullptr;
    // dladdr names the file holding the address; RTLD_NOLOAD answers a handle only if that file is
    // already loaded.
    return dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
}

COpenGLLibraryEntries MakeEntries(bool& complete)
{
    COpenGLLibraryEntries entries = {};
    entries.pixelFormatClass = PixelFormatClass;
    entries.contextClass = ContextClass;
    entries.currentContext = CurrentContext;
    entries.clearCurrentContext = ClearCurrentContext;
    entries.setMaxSamples = SetMaxSamples;
    entries.setFormatsAvailable = SetFormatsAvailable;
    entries.setFailure = SetFailure;
    entries.reset = Reset;
    entries.formatRequests = FormatRequests;
    entries.frontImage = FrontImage;
    entries.readCurrentPixels = ReadCurrentPixels;
    // The functions are taken from the renderer and GLU by their own handles: looked up by name
    // in this process they would be the platform library's forwarders. A GLU function that the
    // platform library does not forward leads to GLU's handle.
    void* renderer = LibraryOf(reinterpret_cast<const void*>(&OSMesaMakeCurrent));
    void* glu = LibraryOf(reinterpret_cast<const void*>(&gluErrorString));
    complete = renderer != nullptr && glu != nullptr;
// Names beginning with "glu" are looked up in GLU's handle, the rest in the renderer's; any symbol
// not found makes the table incomplete.
#define QUARN_GL_LOOKUP(ret, name, params, args)                                                     \
    entries.name = reinterpret_cast<ret(*) params>(dlsym(std::strncmp(#name, "glu", 3) == 0 ? glu : renderer, #name)); \
    complete = complete && entries.name != nullptr;
    // Without both handles no lookups run and the renderer's pointers stay null.
    if (complete)
    {
        QUARN_GL_FUNCTIONS(QUARN_GL_LOOKUP)
    }
#undef QUARN_GL_LOOKUP
    return entries;
}

}  // namespace

// The only exported symbol, found by name by the platform library.
extern "C" __attribute__((visibility("default"))) const COpenGLLibraryEntries* QuarnOpenGLLibraryEntries()
{
    static bool complete = false;
    // Built once on the first call; complete is set during that same initialization, and an
    // incomplete table answers null on every call.
    static const COpenGLLibraryEntries entries = MakeEntries(complete);
    return complete ? &entries : nullptr;
}
