#pragma once

// The OpenGL and GLU functions the system calls, in one list: the platform library defines each
// of them, forwarding to the OpenGL stand-in's library (libquarnopengl.so), which it loads when
// the first OpenGL object is made or the first function called. Mesa's off-screen renderer, and
// LLVM with it, is thus only loaded by processes that use OpenGL.
//
// X(return type, name, parameters, arguments) for every function.

#include <GL/gl.h>
#include <GL/glu.h>

#include <string>
#include <vector>

#include "Platform/OpenGL/OpenGL.h"

#define QUARN_GL_FUNCTIONS(X) \
    X(void, glBegin, (GLenum mode), (mode)) \
    X(void, glBlendFunc, (GLenum sfactor, GLenum dfactor), (sfactor, dfactor)) \
    X(void, glClear, (GLbitfield mask), (mask)) \
    X(void, glClearColor, (GLclampf red, GLclampf green, GLclampf blue, GLclampf alpha), (red, green, blue, alpha)) \
    X(void, glClearDepth, (GLclampd depth), (depth)) \
    X(void, glColor3f, (GLfloat red, GLfloat green, GLfloat blue), (red, green, blue)) \
    X(void, glColor3fv, (const GLfloat *v), (v)) \
    X(void, glColor4f, (GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha), (red, green, blue, alpha)) \
    X(void, glDepthFunc, (GLenum func), (func)) \
    X(void, glDisable, (GLenum cap), (cap)) \
    X(void, glEnable, (GLenum cap), (cap)) \
    X(void, glEnd, (), ()) \
    X(void, glFeedbackBuffer, (GLsizei size, GLenum type, GLfloat *buffer), (size, type, buffer)) \
    X(void, glFinish, (), ()) \
    X(GLenum, glGetError, (), ()) \
    X(void, glGetDoublev, (GLenum pname, GLdouble *params), (pname, params)) \
    X(void, glGetIntegerv, (GLenum pname, GLint *params), (pname, params)) \
    X(const GLubyte *, glGetString, (GLenum name), (name)) \
    X(void, glHint, (GLenum target, GLenum mode), (target, mode)) \
    X(GLboolean, glIsEnabled, (GLenum cap), (cap)) \
    X(void, glLoadIdentity, (), ()) \
    X(void, glLoadMatrixd, (const GLdouble *m), (m)) \
    X(void, glMatrixMode, (GLenum mode), (mode)) \
    X(void, glMultMatrixf, (const GLfloat *m), (m)) \
    X(void, glOrtho, (GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble near_val, GLdouble far_val), (left, right, bottom, top, near_val, far_val)) \
    X(void, glPolygonMode, (GLenum face, GLenum mode), (face, mode)) \
    X(void, glPopMatrix, (), ()) \
    X(void, glPushMatrix, (), ()) \
    X(GLint, glRenderMode, (GLenum mode), (mode)) \
    X(void, glScalef, (GLfloat x, GLfloat y, GLfloat z), (x, y, z)) \
    X(void, glScissor, (GLint x, GLint y, GLsizei width, GLsizei height), (x, y, width, height)) \
    X(void, glShadeModel, (GLenum mode), (mode)) \
    X(void, glTranslatef, (GLfloat x, GLfloat y, GLfloat z), (x, y, z)) \
    X(void, glVertex3f, (GLfloat x, GLfloat y, GLfloat z), (x, y, z)) \
    X(void, glVertex3fv, (const GLfloat *v), (v)) \
    X(void, glViewport, (GLint x, GLint y, GLsizei width, GLsizei height), (x, y, width, height)) \
    X(void, gluPerspective, (GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar), (fovy, aspect, zNear, zFar)) \
    X(GLint, gluProject, (GLdouble objX, GLdouble objY, GLdouble objZ, const GLdouble *model, const GLdouble *proj, const GLint *view, GLdouble* winX, GLdouble* winY, GLdouble* winZ), (objX, objY, objZ, model, proj, view, winX, winY, winZ)) \
    X(GLint, gluUnProject, (GLdouble winX, GLdouble winY, GLdouble winZ, const GLdouble *model, const GLdouble *proj, const GLint *view, GLdouble* objX, GLdouble* objY, GLdouble* objZ), (winX, winY, winZ, model, proj, view, objX, objY, objZ))

// What the stand-in's library hands the platform library: the stand-in's operations and the
// renderer's functions.
struct COpenGLLibraryEntries
{
    Class (*pixelFormatClass)();
    Class (*contextClass)();
    id (*currentContext)();
    void (*clearCurrentContext)();
    void (*setMaxSamples)(int);
    void (*setFormatsAvailable)(bool);
    void (*setFailure)(OpenGLDriver::EFailure);
    void (*reset)();
    std::vector<std::vector<NSOpenGLPixelFormatAttribute>> (*formatRequests)();
    OpenGLDriver::CImage (*frontImage)(id);
    OpenGLDriver::CImage (*readCurrentPixels)();
#define QUARN_GL_ENTRY(ret, name, params, args) ret(*name) params;
    QUARN_GL_FUNCTIONS(QUARN_GL_ENTRY)
#undef QUARN_GL_ENTRY
};

// The one function the stand-in's library exports; null when the renderer's functions cannot be
// found.
extern "C" const COpenGLLibraryEntries* QuarnOpenGLLibraryEntries();
#define QUARN_OPENGL_LIBRARY_ENTRIES "QuarnOpenGLLibraryEntries"
#define QUARN_OPENGL_LIBRARY_FILE "libquarnopengl.so"
