#pragma once

#include "Platform/AppKit/AppKit.h"
#include "Quarn/Core/2DGeometry.h"
#include "Quarn/Graphics/Color.h"

namespace Quarn {
namespace GUI {
namespace OSXGUIUtils {

// Key codes of IKeyEvent::GetKeyCode.
enum
{
    eKeyOther = 0,
    eKeyReturn = 1,
    eKeySpace = 2,
    eKeyEscape = 4,
    eKeyShift = 5,
    eKeyOption = 6,
    eKeyUp = 7,
    eKeyDown = 8,
    eKeyLeft = 9,
    eKeyRight = 10,
    eKeyPageUp = 11,
    eKeyPageDown = 12,
    eKeyNone = 15
};

// Modifier kinds of IsModifierDown.
enum
{
    eModifierOption = 0,
    eModifierShift = 1,
    eModifierControl = 2
};

// Message-box styles (those of the alert).
enum
{
    eMessageWarning = 0,
    eMessageInformational = 1,
    eMessageCritical = 2
};

bool IsModifierDown(int kind, id event);
int TranslateKeyCode(id event);

id GetMainScreen();
NSRect GetMainScreenFrame();
// Runs an application-modal alert with the title as its message and the text as its details;
// returns when it is closed. The owner is not used.
void ShowMessageBox(void* owner, const char* text, const char* title, int style);

// A new string the caller releases; empty for a null text.
id ToNSString(const char* text);
// A colour the caller releases.
id ToNSColor(const Graphics::CColor& colour);
// Black when the colour has no RGB form.
Graphics::CColor FromNSColor(id colour);

id AsNSFont(id object);
id AsNSEvent(id object);
id AsNSCursor(id object);
id AsNSWindow(id object);
id AsNSView(id object);

// Cocoa's float coordinates as whole pixels, toward zero or to the nearest: a coordinate beyond
// the int range stops at its end and NaN gives 0, so that no frame a view or window was given
// makes an undefined conversion.
int ToPixels(double value);
int RoundToPixels(double value);

// Between the framework's top-left whole-pixel coordinates and Cocoa's bottom-left ones, against
// the frame height of a view, window or screen (nothing converts with a null object; the "InView"
// forms leave a flipped view's coordinates as they are).
NSPoint ToNSPoint(id object, const Core::C2DPoint& point);
NSPoint ToNSPointInView(id view, const Core::C2DPoint& point);
NSRect ToNSRect(id object, const Core::C2DRectangle& rectangle);
NSRect ToNSRectInView(id view, const Core::C2DRectangle& rectangle);
Core::C2DPoint FromNSPoint(id object, NSPoint point);
Core::C2DPoint FromNSPointInView(id view, NSPoint point);
Core::C2DRectangle FromNSRect(NSSize frameSize, NSRect rectangle);
Core::C2DRectangle FromNSRectInView(id view, NSRect rectangle);

// The subclass of cls that answers YES to isFlipped, made once per image.
Class GetFlippedClass(Class cls);
void AddBoolMethod(Class cls, SEL selector, IMP implementation);

}  // namespace OSXGUIUtils
}  // namespace GUI
}  // namespace Quarn
