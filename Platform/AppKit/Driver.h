#pragma once

// What tests use to drive the headless AppKit: the screens, the mouse, input events sent to a
// window as the event loop would, and the scripted answers of modal runs and alerts.

#include <functional>
#include <string>
#include <vector>

#include "Platform/AppKit/AppKit.h"
#include "Platform/CoreGraphics/CoreGraphics.h"

namespace AppKitDriver {

struct CModalRequest
{
    enum EKind
    {
        eAlert,
        eWindow,
        eMenu,  // answered with the index of the chosen item, -1 to dismiss
        eOpenPanel,  // answered with NSOKButton or NSCancelButton
        eSavePanel
    };
    EKind kind = eAlert;
    id object = nullptr;  // the alert or the window; valid only during the call
    std::string messageText;
    std::string informativeText;
    NSUInteger alertStyle = 0;
    std::vector<std::string> buttons;
    // A menu: its item titles ("-" for a separator); a chosen item with a submenu runs the
    // submenu as a request of its own.
    std::vector<std::string> items;
    // A panel: its title is the message text.
    std::string directory;
    std::string fileName;
    std::vector<std::string> allowedTypes;  // empty: every type
};

// Answers a modal run or alert. A window's run may instead end through stopModal or
// stopModalWithCode: sent by the responder (or by events it sends); that code then wins.
typedef std::function<NSInteger(const CModalRequest&)> ModalResponder;

// Without a responder an alert answers its first button, a window's modal run is aborted, a
// menu is dismissed and a panel cancelled.
void SetModalResponder(ModalResponder responder);
// Every alert and modal run since the last reset, in order.
std::vector<CModalRequest> ModalRequests();

// Screens in screen coordinates; the first is the main screen. The default is one 1920 x 1080
// screen at (0, 0).
void SetScreens(const std::vector<NSRect>& frames);
void SetMouseLocation(NSPoint screenLocation);

// Events as the event loop would deliver them: made, then sent to the window (sendEvent:).
// Mouse locations are in the window's base coordinates.
void SendMouse(id window, NSUInteger type, NSPoint location, NSUInteger modifierFlags = 0, NSInteger clickCount = 1);
void SendKey(id window, NSUInteger type, const char* characters, NSUInteger modifierFlags = 0);
void SendFlagsChanged(id window, NSUInteger modifierFlags);
void SendScroll(id window, NSPoint location, float deltaY, NSUInteger modifierFlags = 0);

// Displays the window's content view into new pixels of the content size (transparent where
// nothing draws), as the window server would; the caller releases the context
// (CGWindowContextGetPixels reads it). Null for an empty window.
CGContextRef DrawWindow(id window);

// Makes the window keep its pixels as the window server's backing store does: from then on the
// window's display draws whole into them, and a view's displayIfNeeded outside DrawWindow draws
// the view's dirty rectangle into them, as the platform's display of what changed does (without
// it such a display has nowhere to draw).
void KeepBackingStore(id window);

// The tooltip rectangles registered on a view (addToolTipRect:owner:userData:), and the text
// its owner gives for a point of the view as the tooltip is about to show ("" for none).
std::vector<NSRect> ToolTipRects(id view);
std::string ToolTipAt(id view, NSPoint point);

// Forgets the scripted answers and recorded requests, the key window, the current cursor and the
// screens and mouse location; windows are left alone.
void Reset();

}  // namespace AppKitDriver
