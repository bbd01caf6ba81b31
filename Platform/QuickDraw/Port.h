#pragma once

// The records behind the stand-in's QuickDraw handles, shared by its ports and its windows. A
// port is also the window it belongs to, and a CoreFoundation object: whoever wraps the window
// (a Cocoa window made over it) retains it, and it goes with the last release.

#include <string>
#include <vector>

#include "Platform/CoreFoundation/Object.h"
#include "Platform/QuickDraw/QuickDraw.h"

struct OpaqueRgnHandle
{
    std::vector<Rect> rects;  // may overlap; empty rectangles are never kept
};

struct OpaquePixPatHandle
{
    int16_t id = -1;
    bool hasColour = false;
    RGBColor colour = {0xFFFF, 0xFFFF, 0xFFFF};
};

struct OpaqueGrafPtr : public Platform::CCFObject
{
    int16_t width = 0;
    int16_t height = 0;
    Point window = {0, 0};  // the port's top-left in global coordinates
    Point origin = {0, 0};  // the local coordinates of the port's top-left
    OpaqueRgnHandle clip;
    RGBColor fore = {0, 0, 0};
    RGBColor back = {0xFFFF, 0xFFFF, 0xFFFF};
    PixPatHandle backPixPat = nullptr;  // not owned
    Point pen = {0, 0};
    int16_t penWidth = 1;
    int16_t penHeight = 1;
    int16_t penMode = patCopy;
    int16_t textMode = srcOr;
    int16_t font = 0;
    int16_t size = 0;
    int16_t face = 0;
    std::vector<uint32_t> pixels;
    std::vector<Rect> invalid;
    // The window manager's part (Platform/QuickDraw/Windows.h).
    std::string title;
    uint32_t windowClass = 0;
    bool windowVisible = false;
};

namespace Platform {

// Takes the port out of the window list (when it is a window) before it is disposed of.
void ForgetWindow(GrafPtr port);

}  // namespace Platform
