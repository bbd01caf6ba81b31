/*
 * Creates the editor as a borderless native window ordered above the host's window, and passes
 * key-downs that reach it on to the host. The host's front document window is found by its title
 * and activated, and the event is posted again at the head of the application queue.
 */
#include "QuarnExt/RTASPlugin/MyRTASWindow.h"

#include "Platform/QuickDraw/Windows.h"

namespace QuarnExt {
namespace RTASPlugin {

const char* const CMyRTASWindow::kTitle = "__ZLTCMyRTASWindow";

namespace {

// The host's frontmost document window that is not an editor window of the plug-in, or null.
WindowRef FindHostWindow(const char* ownTitle)
{
    // The own title is made a CFString once for the comparisons and released at the end; the first
    // window whose title differs from it is taken as the host's.
    CFStringRef own = CFStringCreateWithCString(nullptr, ownTitle, kCFStringEncodingUTF8);
    WindowRef found = nullptr;
    for (WindowRef window = FrontNonFloatingWindow(); window != nullptr && found == nullptr;
         window = GetNextWindowOfClass(window, kDocumentWindowClass, true))
    {
        CFStringRef title = nullptr;
        // A window whose title cannot be read is skipped without a release, since no string was
        // copied for it.
        if (CopyWindowTitleAsCFString(window, &title) != noErr || title == nullptr)
            continue;
        if (CFStringCompare(title, own, 0) != kCFCompareEqualTo)
            found = window;
        CFRelease(title);
    }
    CFRelease(own);
    return found;
}

}  // namespace

bool CMyRTASWindow::CreateNative(void* parentWindow)
{
    SetTitle(kTitle);
    if (!CreateNativeWindow(parentWindow, NSWindowClass(), "CGUIWindow", NSBorderlessWindowMask))
        return false;
    id native = static_cast<id>(nativeWindow);
    ObjCSend(native, "setExcludedFromWindowsMenu:", YES);
    ObjCSend(native, "setHasShadow:", NO);
    // Ordered just above the parent by its window number, so the editor shows over the host window
    // it belongs to.
    ObjCSend(native, "orderWindow:relativeTo:", NSInteger(NSWindowAbove),
             ObjCSend<NSInteger>(static_cast<id>(parentWindow), "windowNumber"));
    return true;
}

void CMyRTASWindow::OnKeyDown(Quarn::GUI::INativeEvent& event)
{
    id key = event.GetNSEvent();
    if (key == nullptr || ObjCSend<NSUInteger>(key, "type") != NSKeyDown)
    {
        CWindow::OnKeyDown(event);
        return;
    }
    const double timestamp = ObjCSend<double>(key, "timestamp");
    // The event posted again comes back here with the same timestamp; dropping it keeps it from
    // going round between the window and the queue forever.
    if (timestamp == lastKeyTimestamp)
        return;
    lastKeyTimestamp = timestamp;
    // With no host window found, the key is dropped rather than handed to the base class.
    if (WindowRef host = FindHostWindow(kTitle))
    {
        ActivateWindow(host, true);
        ObjCSend(NSApp_shared(), "postEvent:atStart:", key, YES);
    }
}

}  // namespace RTASPlugin
}  // namespace QuarnExt
