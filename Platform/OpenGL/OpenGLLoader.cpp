// The platform library's side of the OpenGL stand-in: every operation of OpenGL.h and every OpenGL
// function the system calls, forwarded to the stand-in's own library, which is loaded beside this
// library the first time one of them is used.

#include <dlfcn.h>

#include <cstdio>
#include <string>

#include "Platform/OpenGL/OpenGLLibrary.h"

namespace {

// Where this library was loaded from: the stand-in's library sits beside it.
std::string LibraryFolder()
{
    Dl_info info;
    if (dladdr(reinterpret_cast<void*>(&LibraryFolder), &info) == 0 || info.dli_fname == nullptr)
        return std::string();
    const std::string path = info.dli_fname;
    const std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

const COpenGLLibraryEntries* LoadEntries()
{
    const std::string path = LibraryFolder() + QUARN_OPENGL_LIBRARY_FILE;
    // Never unloaded: contexts and run-time classes of the stand-in live as long as the process.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
    {
        std::fprintf(stderr, "OpenGL is not available: %s\n", dlerror());
        return nullptr;
    }
    typedef const COpenGLLibraryEntries* (*CEntriesFunction)();
    CEntriesFunction entries = reinterpret_cast<CEntriesFunction>(dlsym(library, QUARN_OPENGL_LIBRARY_ENTRIES));
    const COpenGLLibraryEntries* loaded = entries != nullptr ? entries() : nullptr;
    if (loaded == nullptr)
        std::fprintf(stderr, "OpenGL is not available: %s has no renderer\n", path.c_str());
    return loaded;
}

const COpenGLLibraryEntries* Entries()
{
    static const COpenGLLibraryEntries* const entries = LoadEntries();
    return entries;
}

}  // namespace

// Without the library there are no formats or contexts (nil), and the functions do nothing.
Class NSOpenGLPixelFormatClass()
{
    return Entries() != nullptr ? Entries()->pixelFormatClass() : nullptr;
}

Class NSOpenGLContextClass()
{
    return Entries() != nullptr ? Entries()->contextClass() : nullptr;
}

id NSOpenGLContext_currentContext()
{
    return Entries() != nullptr ? Entries()->currentContext() : nullptr;
}

void NSOpenGLContext_clearCurrentContext()
{
    if (Entries() != nullptr)
        Entries()->clearCurrentContext();
}

namespace OpenGLDriver {

void SetMaxSamples(int samples)
{
    if (Entries() != nullptr)
        Entries()->setMaxSamples(samples);
}

void SetFormatsAvailable(bool available)
{
    if (Entries() != nullptr)
        Entries()->setFormatsAvailable(available);
}

void SetFailure(EFailure failure)
{
    if (Entries() != nullptr)
        Entries()->setFailure(failure);
}

void Reset()
{
    if (Entries() != nullptr)
        Entries()->reset();
}

std::vector<std::vector<NSOpenGLPixelFormatAttribute>> FormatRequests()
{
    return Entries() != nullptr ? Entries()->formatRequests()
                                : std::vector<std::vector<NSOpenGLPixelFormatAttribute>>();
}

CImage FrontImage(id context)
{
    return Entries() != nullptr ? Entries()->frontImage(context) : CImage();
}

CImage ReadCurrentPixels()
{
    return Entries() != nullptr ? Entries()->readCurrentPixels() : CImage();
}

}  // namespace OpenGLDriver

#define QUARN_GL_FORWARDER(ret, name, params, args)                \
    extern "C" ret name params                                     \
    {                                                              \
        typedef ret CResult;                                       \
        const COpenGLLibraryEntries* entries = Entries();          \
        return entries != nullptr ? entries->name args : CResult(); \
    }
QUARN_GL_FUNCTIONS(QUARN_GL_FORWARDER)
#undef QUARN_GL_FORWARDER
