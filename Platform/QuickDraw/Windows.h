#pragma once

// The Window Manager calls the adapter makes on the host's windows, over the stand-in's ports:
// every window is a port (GetWindowFromPort answers the port itself) in one list, front first.
// Windows are made by the test's host (Platform::NewWindow); the calls that change them are
// recorded with the QuickDraw calls.

#include <cstdint>

#include "Platform/QuickDraw/QuickDraw.h"

extern "C" {

typedef uint32_t WindowClass;

enum
{
    kFloatingWindowClass = 5,
    kDocumentWindowClass = 6,
    kUtilityWindowClass = 8
};

// The frontmost visible window that floats not (neither a floating nor a utility window).
WindowRef FrontNonFloatingWindow(void);
// The next window behind this one of the class (visible ones only when asked); null when none.
WindowRef GetNextWindowOfClass(WindowRef window, WindowClass windowClass, Boolean mustBeVisible);
Boolean IsValidWindowPtr(WindowRef window);
// noErr and a new string the caller releases; an error for a window that is not (or no longer) one.
OSStatus CopyWindowTitleAsCFString(WindowRef window, CFStringRef* title);
OSStatus ActivateWindow(WindowRef window, Boolean activate);
// Keeps the window's top-left; the bitmap is white again at the new size.
void SizeWindow(WindowRef window, int16_t width, int16_t height, Boolean update);
void ShowWindow(WindowRef window);
void HideWindow(WindowRef window);

}  // extern "C"

namespace Platform {

enum
{
    errInvalidWindowRef = -5600
};

// A visible window in front of the others: a port of its size whose top-left lies at (h, v) in
// global coordinates, disposed of with DisposePort.
GrafPtr NewWindow(const char* title, int16_t width, int16_t height, int16_t h, int16_t v,
                  WindowClass windowClass = kDocumentWindowClass);
// The window's place in global coordinates (top, left, bottom, right); empty for null.
Rect GetWindowGlobalBounds(WindowRef window);
// The window last activated by ActivateWindow (and not deactivated since), or null.
WindowRef GetActiveWindow();

}  // namespace Platform
