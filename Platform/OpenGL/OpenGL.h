#pragma once

// A headless stand-in for AppKit's OpenGL pixel format and context over Mesa's off-screen
// renderer. Each context renders into memory sized after the view it is attached to; its
// flushBuffer copies the back buffer to a front image that tests read back.
//
// NSOpenGLPixelFormat: initWithAttributes: (const uint32_t*, 0-terminated) → nil when no format
//   matches the attributes.
// NSOpenGLContext: initWithFormat:shareContext: (id, id) → nil for a nil format · setView: (id) ·
//   view · update · clearDrawable · makeCurrentContext · flushBuffer · pixelFormat
//   class methods: NSOpenGLContext_currentContext, NSOpenGLContext_clearCurrentContext.

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/AppKit/AppKit.h"

typedef uint32_t NSOpenGLPixelFormatAttribute;

enum : NSOpenGLPixelFormatAttribute
{
    NSOpenGLPFADoubleBuffer = 5,
    NSOpenGLPFADepthSize = 12,
    NSOpenGLPFASampleBuffers = 55,
    NSOpenGLPFASamples = 56,
    NSOpenGLPFANoRecovery = 72,
    NSOpenGLPFAAccelerated = 73,
};

Class NSOpenGLPixelFormatClass();
Class NSOpenGLContextClass();
id NSOpenGLContext_currentContext();
void NSOpenGLContext_clearCurrentContext();

namespace OpenGLDriver {

// What the machine offers: the most multisamples a format may ask for (the off-screen renderer
// has none, so 0 by default) and whether any format can be made at all.
void SetMaxSamples(int samples);
void SetFormatsAvailable(bool available);
// A renderer call that fails from now on, for every context: a context is not made, a context's
// buffers cannot be allocated (it is lost when attached to a view or sized), or a finish fails
// (the context is lost with what it drew). Reset clears it.
enum EFailure
{
    eNoFailure,
    eContextFails,
    eBuffersFail,
    eFinishFails,
};
void SetFailure(EFailure failure);
void Reset();

// The attribute list of every initWithAttributes: since the last reset, in order.
std::vector<std::vector<NSOpenGLPixelFormatAttribute>> FormatRequests();

// A picture read back from a context: rows top first, 4 bytes R, G, B, A per pixel.
struct CImage
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    const uint8_t* Pixel(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

// The last flushed frame of a context; empty for nil or before the first flush.
CImage FrontImage(id context);
// What the current context has drawn so far (its back buffer); empty without one.
CImage ReadCurrentPixels();

bool SavePNG(const CImage& image, const std::string& path);
// False when the file is missing or not an 8-bit RGB(A) PNG.
bool LoadPNG(const std::string& path, CImage& image);
// The largest difference of any channel, or 256 when the sizes differ.
int MaxDifference(const CImage& a, const CImage& b);

}  // namespace OpenGLDriver
