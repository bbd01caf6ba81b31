/*
 * Keeps the host's windows as ports in one list, front first, plus the one active window, and
 * answers the Window Manager calls over them. Platform::NewWindow makes a port and puts it at the
 * front; ForgetWindow takes a port out and clears the active window if it was that port. Most
 * calls that take a WindowRef look it up in the list first, so a pointer not in the list finds
 * nothing: the call records "null", returns errInvalidWindowRef or does nothing.
 */
#include "Platform/QuickDraw/Windows.h"

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "Platform/QuickDraw/Port.h"
#include "Platform/QuickDraw/Recorder.h"

// The host's user-interface thread owns the windows, as it owns the ports: no lock is taken.

namespace {

struct CWindowList
{
    std::vector<GrafPtr> windows;  // front first
    GrafPtr active = nullptr;
};

CWindowList& Windows()
{
    // Never destroyed, and made in place without allocating: a window's disposal may be its first
    // use and must not fail.
    alignas(CWindowList) static unsigned char storage[sizeof(CWindowList)];
    static CWindowList* list = new (storage) CWindowList();
    return *list;
}

// Compares addresses only, so a pointer not in the list is never dereferenced here.
GrafPtr Find(WindowRef window)
{
    const std::vector<GrafPtr>& windows = Windows().windows;
    auto found = std::find(windows.begin(), windows.end(), reinterpret_cast<GrafPtr>(window));
    return found != windows.end() ? *found : nullptr;
}

// E.g. a window titled Doc with rest " 200 100" gives `SizeWindow "Doc" 200 100`; a window not
// found gives `SizeWindow null 200 100`.
void Record(const char* name, GrafPtr window, const std::string& rest = std::string())
{
    std::string line = name;
    line += window ? " \"" + window->title + "\"" : std::string(" null");
    Platform::RecordCall((line + rest).c_str());
}

bool Floats(GrafPtr window)
{
    return window->windowClass == kFloatingWindowClass || window->windowClass == kUtilityWindowClass;
}

}  // namespace

namespace Platform {

GrafPtr NewWindow(const char* title, int16_t width, int16_t height, int16_t h, int16_t v, WindowClass windowClass)
{
    GrafPtr window = NewPort(width, height, h, v);
    window->title = title ? title : "";
    window->windowClass = windowClass;
    window->windowVisible = true;
    // Inserting at the front makes the newest window the frontmost.
    Windows().windows.insert(Windows().windows.begin(), window);
    return window;
}

void ForgetWindow(GrafPtr port)
{
    CWindowList& list = Windows();
    // Removes every entry of the port; a port not in the list leaves it unchanged.
    list.windows.erase(std::remove(list.windows.begin(), list.windows.end(), port), list.windows.end());
    if (list.active == port)
        list.active = nullptr;
}

Rect GetWindowGlobalBounds(WindowRef window)
{
    GrafPtr port = reinterpret_cast<GrafPtr>(window);
    if (!port)
        return Rect{0, 0, 0, 0};
    // Not checked against the list. A 200 x 100 window at h 10, v 20 gives top 20, left 10, bottom
    // 120, right 210.
    return Rect{port->window.v, port->window.h, static_cast<int16_t>(port->window.v + port->height),
                static_cast<int16_t>(port->window.h + port->width)};
}

WindowRef GetActiveWindow()
{
    return reinterpret_cast<WindowRef>(Windows().active);
}

}  // namespace Platform

extern "C" {

WindowRef FrontNonFloatingWindow(void)
{
    for (GrafPtr window : Windows().windows)
        if (window->windowVisible && !Floats(window))
            return reinterpret_cast<WindowRef>(window);
    return nullptr;
}

WindowRef GetNextWindowOfClass(WindowRef window, WindowClass windowClass, Boolean mustBeVisible)
{
    const std::vector<GrafPtr>& windows = Windows().windows;
    auto at = std::find(windows.begin(), windows.end(), reinterpret_cast<GrafPtr>(window));
    if (at == windows.end())
        return nullptr;
    // The search starts just behind the given window, so that window itself is never returned.
    for (++at; at != windows.end(); ++at)
        if ((*at)->windowClass == windowClass && (!mustBeVisible || (*at)->windowVisible))
            return reinterpret_cast<WindowRef>(*at);
    return nullptr;
}

Boolean IsValidWindowPtr(WindowRef window)
{
    return Find(window) != nullptr;
}

OSStatus CopyWindowTitleAsCFString(WindowRef window, CFStringRef* title)
{
    GrafPtr found = Find(window);
    if (!found || !title)
        return Platform::errInvalidWindowRef;
    *title = Platform::NewString(found->title);
    return noErr;
}

OSStatus ActivateWindow(WindowRef window, Boolean activate)
{
    GrafPtr found = Find(window);
    // Recorded before the failure check, so a window not found still appears in the record, as
    // null.
    Record("ActivateWindow", found, activate ? " 1" : " 0");
    if (!found)
        return Platform::errInvalidWindowRef;
    if (activate)
        Windows().active = found;
    else if (Windows().active == found)
        Windows().active = nullptr;
    return noErr;
}

void SizeWindow(WindowRef window, int16_t width, int16_t height, Boolean)
{
    GrafPtr found = Find(window);
    Record("SizeWindow", found, " " + std::to_string(width) + " " + std::to_string(height));
    if (!found)
        return;
    // Negative sizes clamp to 0, giving an empty bitmap.
    found->width = std::max<int16_t>(width, 0);
    found->height = std::max<int16_t>(height, 0);
    found->pixels.assign(static_cast<size_t>(found->width) * found->height, 0xFFFFFF);
}

void ShowWindow(WindowRef window)
{
    if (GrafPtr found = Find(window))
        found->windowVisible = true;
}

void HideWindow(WindowRef window)
{
    if (GrafPtr found = Find(window))
        found->windowVisible = false;
}

}  // extern "C"
