/*
 * Turns mouse and key input on a value widget into edits of a parameter control's position.
 * GetParamStep gives the size of one step; the keyboard control uses it, and the wheel code
 * computes the same quantity. Each gesture opens an edit with BeginEdit on press and closes it
 * with EndEdit on release. Flags record which edit is open, so the release, an open fine-edit
 * dialog or the destructor can end it. Shift sets the control's fine mode on each event, and the
 * fine ratio then divides steps that are based on pixels.
 */
#include "Quarn/Controls/ParamKnobControls.h"

namespace Quarn {
namespace DataModel {
namespace GUIWidgets {

namespace {

// 1 / the fine ratio in fine mode, else 1.
float GetFineDivisor(const Controls::IParamControl& control)
{
    // A fine factor of 0 or less acts as 1, so there is no division by zero.
    const int ratio = control.GetFineFactor();
    return control.IsFineMode() && ratio > 0 ? 1.0f / static_cast<float>(ratio) : 1.0f;
}

}  // namespace

// Example: 5 visible positions give 1 / 4 = 0.25. With no positions, a 60-pixel range gives 1 /
// 60, or 1 / 600 in fine mode with a factor of 10.
float GetParamStep(const Controls::IParamControl& control, float pixelRange)
{
    const float visible = control.GetVisiblePositionsCount();
    if (visible > 0.0f)
        return 1.0f / (visible - 1.0f);
    if (pixelRange == 0.0f)
        return 0.0f;
    return GetFineDivisor(control) / pixelRange;
}

CParamKnobMouseControl::CParamKnobMouseControl(GUI::IMouseTarget* next, GUI::ILightWidget& widget,
                                               CPushableWidgetState* look, Controls::IParamControl& control)
    : CMouseTarget(next),
      widget(widget),
      control(control),
      look(look),
      dragging(false),
      rightPressed(false),
      lastFineMode(false),
      startPosition(0.0f),
      pixelRange(kDefaultPixelRange),
      horizontal(false),
      dialogHoldsEdit(false)
{}

CParamKnobMouseControl::~CParamKnobMouseControl()
{
    if (dragging || rightPressed)
        control.EndEdit();
}

void CParamKnobMouseControl::OnLeftButtonDown(const GUI::IMouseEvent& event)
{
    control.SetFineMode(event.IsModifierDown(kModifierShift));
    if (event.IsModifierDown(kModifierOption))
    {
        control.BeginEdit();
        control.ResetToDefault();
        control.EndEdit();
    }
    else
    {
        // The drag stores its start point and position, so each move sets an absolute position
        // from the total offset instead of adding to the last one.
        dragging = true;
        startPosition = control.GetPosition();
        dragStart = lastPoint = event.GetPosition();
        lastFineMode = control.IsFineMode();
        control.BeginEdit();
        if (look != nullptr)
            look->SetPushed(true);
    }
    CMouseTarget::OnLeftButtonDown(event);
}

void CParamKnobMouseControl::OnMouseDrag(const GUI::IMouseEvent& event)
{
    if (dragging)
    {
        control.SetFineMode(event.IsModifierDown(kModifierShift));
        const bool fine = control.IsFineMode();
        if (fine != lastFineMode)
        {
            // Shift pressed or released: the drag goes on from here without a jump.
            dragStart = lastPoint;
            startPosition = control.GetPosition();
        }
        const float divisor = GetFineDivisor(control);
        const Core::C2DPoint point = event.GetPosition();
        // A pixel range of 0 leaves the position unchanged rather than dividing by zero.
        if (pixelRange != 0.0f)
        {
            // Screen y grows downward, so moving up gives a positive offset. Example: with a range
            // of 60 and a start of 0.2, moving 30 pixels up gives 0.2 + 30 / 60 = 0.7, or 0.25
            // with a fine factor of 10.
            const int pixels = horizontal ? point.x - dragStart.x : dragStart.y - point.y;
            control.SetPosition(divisor * static_cast<float>(pixels) / pixelRange + startPosition);
        }
        lastPoint = point;
        lastFineMode = fine;
    }
    CMouseTarget::OnMouseDrag(event);
}

void CParamKnobMouseControl::OnLeftButtonUp(const GUI::IMouseEvent& event)
{
    control.SetFineMode(event.IsModifierDown(kModifierShift));
    dragging = false;
    if (!dialogHoldsEdit)
        control.EndEdit();
    // Cleared on each release, so the next press ends its own edit.
    dialogHoldsEdit = false;
    if (look != nullptr)
        look->SetPushed(false);
    CMouseTarget::OnLeftButtonUp(event);
}

void CParamKnobMouseControl::OnLeftDoubleClick(const GUI::IMouseEvent& event)
{
    Core::C2DPoint at = event.GetPosition();
    GUI::LightWidgetToScreen(&widget, at);
    // The dialog is placed at the click, converted to screen coordinates.
    dialog.Open(control, widget, at);
    // The dialog's edit is the one the press began; the release must not end it.
    dialogHoldsEdit = dragging && dialog.Get() != nullptr;
    CMouseTarget::OnLeftDoubleClick(event);
}

void CParamKnobMouseControl::OnRightButtonDown(const GUI::IMouseEvent& event)
{
    rightPressed = true;
    // The reset happens inside an edit that stays open until the right button is released.
    control.BeginEdit();
    control.ResetToDefault();
    CMouseTarget::OnRightButtonDown(event);
}

void CParamKnobMouseControl::OnRightButtonUp(const GUI::IMouseEvent& event)
{
    rightPressed = false;
    control.EndEdit();
    CMouseTarget::OnRightButtonUp(event);
}

void CParamKnobMouseControl::OnMouseWheel(const GUI::IMouseWheelEvent& event)
{
    control.SetFineMode(event.IsModifierDown(kModifierShift));
    const float delta = static_cast<float>(event.GetDelta());
    const float visible = control.GetVisiblePositionsCount();
    float step = 0.0f;
    // Example: a delta of 2 with 5 visible positions moves the position by 2 / 4 = 0.5.
    if (visible > 0.0f)
        step = delta / (visible - 1.0f);
    else if (pixelRange != 0.0f)
        step = delta / pixelRange * GetFineDivisor(control);
    control.BeginEdit();
    control.SetPosition(control.GetPosition() + step);
    control.EndEdit();
    // Fine mode does not outlast the wheel event that set it.
    control.SetFineMode(false);
    CMouseTarget::OnMouseWheel(event);
}

CParamKnobKeyboardControl::CParamKnobKeyboardControl(GUI::IKeyboardTarget* next, GUI::ILightWidget& widget,
                                                     Controls::IParamControl& control)
    : CKeyboardTarget(next), control(control), pixelRange(kDefaultPixelRange), widget(widget), editing(false)
{}

CParamKnobKeyboardControl::~CParamKnobKeyboardControl()
{
    if (editing)
        control.EndEdit();
}

bool CParamKnobKeyboardControl::WantsKey(const GUI::IKeyEvent& event)
{
    const int code = event.GetKeyCode();
    if (code == kKeyCharacter)
    {
        switch (event.GetCharacter())
        {
        case '+':
        case '-':
        case 'D':
        case 'E':
        case 'd':
        case 'e':
            return true;
        default:
            break;
        }
    }
    else if (code == kKeyShift || (code >= kKeyUp && code <= kKeyPageDown))
    {
        // Shift is claimed here, along with the four arrows and both page keys, which are the
        // codes from kKeyUp to kKeyPageDown.
        return true;
    }
    return CKeyboardTarget::WantsKey(event);
}

void CParamKnobKeyboardControl::Step(float steps)
{
    // The flag lets OnKeyUp and the destructor end the edit this step opened; the edit stays open
    // while the key is held.
    editing = true;
    control.BeginEdit();
    // Example: a step of 0.25 with a page factor of 5 moves the position by 1.25.
    control.SetPosition(control.GetPosition() + steps * GetStep());
}

void CParamKnobKeyboardControl::OnKeyDown(const GUI::IKeyEvent& event)
{
    control.SetFineMode(event.IsModifierDown(kModifierShift));
    // The platform reports every key press once.
    const float n = 1.0f;
    // Reverse flips only '+' and '-'; the arrow and page keys step the same way in either case.
    const float valueDirection = control.IsReverse() ? -1.0f : 1.0f;
    switch (event.GetKeyCode())
    {
    case kKeyCharacter:
        switch (event.GetCharacter())
        {
        case '+':
            Step(n * valueDirection);
            break;
        case '-':
            Step(-n * valueDirection);
            break;
        case 'D':
        case 'd':
            // The reset runs with no BeginEdit around it.
            control.ResetToDefault();
            break;
        case 'E':
        case 'e':
            // The dialog opens at the widget's screen position, not at a mouse point.
            dialog.Open(control, widget, GUI::GetLightWidgetScreenPosition(&widget));
            break;
        default:
            break;
        }
        break;
    case kKeyUp:
    case kKeyRight:
        Step(n);
        break;
    case kKeyDown:
    case kKeyLeft:
        Step(-n);
        break;
    case kKeyPageUp:
        Step(n * control.GetPageStepFactor());
        break;
    case kKeyPageDown:
        Step(-n * control.GetPageStepFactor());
        break;
    default:
        break;
    }
    CKeyboardTarget::OnKeyDown(event);
}

void CParamKnobKeyboardControl::OnKeyUp(const GUI::IKeyEvent& event)
{
    control.SetFineMode(event.IsModifierDown(kModifierShift));
    // Only the edit a step key began: the E key's panel edits through the same control and
    // keeps its edit after the key is released.
    if (editing && WantsKey(event))
    {
        editing = false;
        control.EndEdit();
    }
    CKeyboardTarget::OnKeyUp(event);
}

}  // namespace GUIWidgets
}  // namespace DataModel
}  // namespace Quarn
