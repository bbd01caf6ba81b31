#pragma once

// What a host does with an instance's editor: opens the plug-in's view in a window of its own
// (it asks the view's rectangle, makes a window of that size and hands the instance the
// window's port), fits the window to the view again when the plug-in asks, closes it (a null
// port, then the window goes), and, for tests and the tool, draws what the plug-in shows there.

#include <cstdint>
#include <vector>

#include "Platform/AppKit/AppKit.h"
#include "Platform/Host/TestHost.h"
#include "Platform/OpenGL/OpenGL.h"
#include "Platform/QuickDraw/QuickDraw.h"

namespace Platform {

class CTestHostEditor
{
public:
    CTestHostEditor(const CTestHost& host, uint32_t type, int32_t processID) : host(host), type(type), processID(processID) {}
    ~CTestHostEditor();  // closes
    CTestHostEditor(const CTestHostEditor&) = delete;
    CTestHostEditor& operator=(const CTestHostEditor&) = delete;

    // The view in a window titled title whose top-left lies at (h, v) in global coordinates; false
    // (and no window) when a selector fails or the view is empty. An open editor is closed first.
    bool Open(const char* title = "Plug-in", int16_t h = 100, int16_t v = 100);
    // What the instance answered to the last open's failed selector (0 when none failed): its
    // code says why, as -9006 when memory ran out.
    HostWord GetOpenAnswer() const { return openAnswer; }
    // What a host does on the plug-in's resize token: asks the rectangle again and sizes the
    // window to it when it changed; false when closed or a selector fails.
    bool Fit();
    // Never throws: it also runs as the editor goes.
    void Close() noexcept;
    bool IsOpen() const { return window != nullptr; }
    GrafPtr GetWindow() const { return window; }
    int16_t GetWidth() const { return static_cast<int16_t>(rect.right - rect.left); }
    int16_t GetHeight() const { return static_cast<int16_t>(rect.bottom - rect.top); }

    // Runs the current thread's run loop for the time (the plug-in's timers and posted work).
    static void RunFor(double seconds);
    // What the plug-in shows over the host window: its windows on the Cocoa window over the host
    // window drawn into the host window's size, straight RGBA, opaque where nothing is drawn
    // (white, the host window's own colour). False when closed.
    bool Capture(OpenGLDriver::CImage& image) const;
    // The plug-in's windows over the host window, back to front; none when closed.
    std::vector<id> GetPlugInWindows() const;
    // A mouse event at a point of the host window (x from its left, y from its top) as the event
    // loop delivers it: to the frontmost plug-in window whose content holds the point, in that
    // window's base coordinates. False when closed or no plug-in window lies there.
    bool SendMouse(NSUInteger type, int x, int y) const;

private:
    // The instance's answer; the rectangle is empty when it fails.
    HostWord GetViewRect(Rect& out) const;

    const CTestHost& host;
    uint32_t type;
    int32_t processID;
    GrafPtr window = nullptr;
    Rect rect = {0, 0, 0, 0};
    HostWord openAnswer = 0;
};

}  // namespace Platform
