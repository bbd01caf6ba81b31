#pragma once

// A small off-screen OpenGL context for drawing tests, current while the object lives, the
// primitives a drawing emitted, read through OpenGL's feedback mode, and the comparison of a
// rendered frame with a PNG snapshot.

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Platform/OpenGL/OpenGL.h"

namespace QuarnTest {

class COffScreen
{
public:
    COffScreen(int width, int height)
    {
        const NSOpenGLPixelFormatAttribute attributes[] = {NSOpenGLPFADoubleBuffer, NSOpenGLPFADepthSize, 32, 0};
        id format = ObjCSend<id>(objc_alloc(NSOpenGLPixelFormatClass()), "initWithAttributes:", attributes);
        context = ObjCSend<id>(objc_alloc(NSOpenGLContextClass()), "initWithFormat:shareContext:", format, id(nullptr));
        objc_release(format);
        view = ObjCSend<id>(objc_alloc(NSViewClass()), "initWithFrame:", NSMakeRect(0, 0, width, height));
        ObjCSend(context, "setView:", view);
        ObjCSend(context, "makeCurrentContext");
        glViewport(0, 0, width, height);
    }
    ~COffScreen()
    {
        NSOpenGLContext_clearCurrentContext();
        objc_release(context);
        objc_release(view);
    }
    bool IsCurrent() const { return context != nullptr && NSOpenGLContext_currentContext() == context; }
    OpenGLDriver::CImage Frame()
    {
        ObjCSend(context, "flushBuffer");
        return OpenGLDriver::FrontImage(context);
    }

    // The primitives drawn by the function: one entry per primitive, its vertices as x, y, z,
    // r, g, b, a (window coordinates).
    struct CPrimitive
    {
        GLenum token;
        std::vector<std::vector<float>> vertices;
    };
    template <class Draw>
    static std::vector<CPrimitive> Feedback(const Draw& draw)
    {
        std::vector<GLfloat> buffer(1 << 21);
        glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR, buffer.data());
        glRenderMode(GL_FEEDBACK);
        draw();
        const GLint used = glRenderMode(GL_RENDER);
        std::vector<CPrimitive> primitives;
        for (GLint i = 0; i < used;)
        {
            CPrimitive p{static_cast<GLenum>(buffer[i++]), {}};
            int count = 1;
            if (p.token == GL_LINE_TOKEN || p.token == GL_LINE_RESET_TOKEN)
                count = 2;
            else if (p.token == GL_POLYGON_TOKEN)
                count = static_cast<int>(buffer[i++]);
            else if (p.token == GL_PASS_THROUGH_TOKEN)
                count = 0, ++i;
            for (int v = 0; v < count; ++v, i += 7)
                p.vertices.emplace_back(&buffer[i], &buffer[i] + 7);
            primitives.push_back(p);
        }
        return primitives;
    }

private:
    id context = nullptr;
    id view = nullptr;
};

// Compares a frame with the snapshot tests/<path> within a tolerance per channel for rasteriser
// differences. QUARN_UPDATE_SNAPSHOTS=1 rewrites the snapshot first.
inline ::testing::AssertionResult MatchesSnapshot(const OpenGLDriver::CImage& frame, const std::string& path,
                                                  int tolerance = 8)
{
    const std::string file = std::string(QUARN_TEST_DATA_DIR) + "/" + path;
    const char* update = std::getenv("QUARN_UPDATE_SNAPSHOTS");
    if (update != nullptr && std::string(update) == "1" && !OpenGLDriver::SavePNG(frame, file))
        return ::testing::AssertionFailure() << "cannot write " << file;
    OpenGLDriver::CImage expected;
    if (!OpenGLDriver::LoadPNG(file, expected))
        return ::testing::AssertionFailure() << "cannot read " << file;
    const int difference = OpenGLDriver::MaxDifference(expected, frame);
    if (difference > tolerance)
        return ::testing::AssertionFailure() << file << " differs by " << difference;
    return ::testing::AssertionSuccess();
}

}  // namespace QuarnTest
