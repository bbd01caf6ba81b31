/*
 * Answers the framework's event queries from the wrapped Cocoa event: position in the receiving
 * view, modifier and button state, wheel delta, key code and character.
 */
#include "Quarn/GUI/OSX/OSXMouseEvent.h"

#include "Quarn/GUI/OSX/OSXGUIUtils.h"

namespace Quarn {
namespace GUI {
namespace Private {

Core::C2DPoint COSXMouseEvent::GetPosition() const
{
    id event = native->GetNSEvent();
    id view = OSXGUIUtils::AsNSView(native->GetObject());
    if (event == nullptr || view == nullptr)
        return Core::C2DPoint(0, 0);
    // Converting from nil takes the point from window coordinates into the view's, before the flip
    // to top-left.
    const NSPoint inWindow = ObjCSend<NSPoint>(event, "locationInWindow");
    const NSPoint inView = ObjCSend<NSPoint>(view, "convertPoint:fromView:", inWindow, static_cast<id>(nullptr));
    return OSXGUIUtils::FromNSPointInView(view, inView);
}

bool COSXMouseEvent::IsModifierDown(int kind) const
{
    return OSXGUIUtils::IsModifierDown(kind, native->GetNSEvent());
}

bool COSXMouseEvent::IsButtonDown(int button) const
{
    if (native->GetNSEvent() == nullptr)
        return false;
    // Button states are the ones given at construction: 0 is left, 1 right, 2 the third.
    switch (button)
    {
    case 0:
        return leftDown;
    case 1:
        return rightDown;
    case 2:
        return thirdDown;
    default:
        return false;
    }
}

bool COSXMouseEvent::IsAnyButtonDown() const
{
    return IsButtonDown(0) || IsButtonDown(1) || IsButtonDown(2) || IsButtonDown(3);
}

int COSXMouseWheelEvent::GetDelta() const
{
    // Truncates toward zero, so a deltaY of 2.7 gives 2 and -0.4 gives 0.
    return static_cast<int>(ObjCSend<float>(native->GetNSEvent(), "deltaY"));
}

bool COSXMouseWheelEvent::IsModifierDown(int kind) const
{
    return OSXGUIUtils::IsModifierDown(kind, native->GetNSEvent());
}

int COSXKeyEvent::GetKeyCode() const
{
    return OSXGUIUtils::TranslateKeyCode(native->GetNSEvent());
}

int COSXKeyEvent::GetCharacter() const
{
    id characters = ObjCSend<id>(native->GetNSEvent(), "characters");
    // Gives -1 unless the event produced exactly one character.
    if (ObjCSend<NSUInteger>(characters, "length") != 1)
        return -1;
    return ObjCSend<unichar>(characters, "characterAtIndex:", NSUInteger(0));
}

bool COSXKeyEvent::IsModifierDown(int kind) const
{
    return OSXGUIUtils::IsModifierDown(kind, native->GetNSEvent());
}

bool COSXModifierKeyEvent::IsModifierDown(int kind) const
{
    return OSXGUIUtils::IsModifierDown(kind, native->GetNSEvent());
}

}  // namespace Private
}  // namespace GUI
}  // namespace Quarn
