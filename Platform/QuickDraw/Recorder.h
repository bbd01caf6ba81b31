#pragma once

// The driver of the QuickDraw stand-in for tests: off-screen ports with a software bitmap, the
// record of every call made, and the screen rectangle.

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/QuickDraw/QuickDraw.h"

namespace Platform {

// A port over a width x height bitmap (0x00RRGGBB, white at first) whose window lies at (h, v)
// in global coordinates. Its bounds are (0, 0, height, width) until SetOrigin moves them.
GrafPtr NewPort(int16_t width, int16_t height, int16_t h = 0, int16_t v = 0);
void DisposePort(GrafPtr port);
// The pixel at (h, v) of the port's bitmap (bitmap coordinates: the port's top-left is 0, 0).
uint32_t GetPixel(GrafPtr port, int h, int v);
uint32_t PixelOf(const RGBColor& colour);
// The rectangles marked invalid in the port's window, in the order they were marked.
std::vector<Rect> GetInvalidRects(GrafPtr port);

// Every call made since the last ClearCalls, one line each: the name, then the arguments
// separated by blanks (rectangles as top left bottom right, points as h v, colours in hexadecimal,
// texts in double quotes), e.g. "PaintRect 2 2 17 17".
const std::vector<std::string>& GetCalls();
void ClearCalls();
// Adds a line to the record (the Menu Manager's calls share it).
void RecordCall(const char* line);
// The recorded lines that start with the name followed by a blank or the end of the line.
std::vector<std::string> CallsNamed(const char* name);

void SetScreenRect(const Rect& screen);
// The open regions, pixel patterns, controls and TextEdit records (leak checks of tests).
int CountLiveObjects();

}  // namespace Platform
