/*
 * Turns mouse and key events into edits of one parameter for two widgets: a stepping button and a
 * momentary switch. Each handler first acts on the parameter through the control, then passes the
 * event on to the next mouse or keyboard target. A press opens an edit with BeginEdit and the
 * matching release closes it with EndEdit, and the destructors close an edit still open. Leaving
 * the widget saves the pushed flag in wasPushed and lets go without a step; entering it again
 * presses once more if that flag was set.
 */
#include "Quarn/Controls/ButtonUserControl.h"

#include <climits>
#include <cmath>

#include "Quarn/Controls/ParamKnobControls.h"

namespace Quarn {
namespace DataModel {
namespace GUIWidgets {

bool IsButtonKey(const GUI::IKeyEvent& event)
{
    const int code = event.GetKeyCode();
    return code == kKeyReturn || (code >= kKeyUp && code <= kKeyPageDown);
}

CButtonUserControl::CButtonUserControl(GUI::IMouseTarget* nextMouse, GUI::IKeyboardTarget* nextKeyboard,
                                       GUI::ILightWidget& widget, Controls::IParamControl& control,
                                       CPushableWidgetState& state)
    : CMouseTarget(nextMouse),
      CKeyboardTarget(nextKeyboard),
      widget(widget),
      wasPushed(false),
      control(control),
      state(state),
      loop(true),
      rightPressed(false)
{}

CButtonUserControl::~CButtonUserControl()
{
    // rightPressed covers a right-button reset whose edit is still open.
    if (state.IsPushed() || rightPressed)
        control.EndEdit();
}

void CButtonUserControl::SetPushed(bool pushed, bool apply)
{
    // The flag, not the look: a widget disabled while held must still end its edit.
    if (pushed == state.IsPushed())
        return;
    if (pushed)
    {
        control.BeginEdit();
    }
    else
    {
        const float visible = control.GetVisiblePositionsCount();
        // 2147483647 is 2^31 in single precision, beyond int; a NaN count makes no step.
        const int n = visible >= 2147483648.0f ? INT_MAX : visible >= 1.0f ? static_cast<int>(visible) : 0;
        if (apply && n > 1)
        {
            // m is the number of steps between the first and the last position; n = 3 gives m = 2
            // and positions 0, 0.5 and 1.
            const int m = n - 1;
            // Rounds to the nearest step: position 0.5 with m = 2 gives trunc(1.5) = 1, so the
            // next position is 2 / 2 = 1.0. At 1.0, current is 2, which is not below m, so a
            // looping button goes back to 0 and one that does not loop stays.
            const double current = std::trunc(static_cast<double>(control.GetPosition()) * m + 0.5);
            if (m > current)
                control.SetPosition(static_cast<float>(current + 1.0) / static_cast<float>(m));
            else if (loop)
                control.SetPosition(0.0f);
        }
        control.EndEdit();
    }
    state.SetPushed(pushed);
}

void CButtonUserControl::Press(const GUI::IMouseEvent& event)
{
    // Shift held at the press or release sets fine mode for this change.
    control.SetFineMode(event.IsModifierDown(kModifierShift));
    // An Option press resets the parameter in its own short edit and never pushes the button. Its
    // release then finds the state not pushed, so SetPushed returns early with no step.
    if (event.IsModifierDown(kModifierOption))
    {
        control.BeginEdit();
        control.ResetToDefault();
        control.EndEdit();
    }
    else
    {
        SetPushed(true, true);
    }
}

void CButtonUserControl::Release(const GUI::IMouseEvent& event)
{
    control.SetFineMode(event.IsModifierDown(kModifierShift));
    // The step is applied only when the release happens over the widget; a release outside just
    // ends the edit.
    SetPushed(false, widget.IsMouseOver());
    // Cleared so a later mouse enter does not press the button again.
    wasPushed = false;
}

void CButtonUserControl::OnLeftButtonDown(const GUI::IMouseEvent& event)
{
    Press(event);
    CMouseTarget::OnLeftButtonDown(event);
}

void CButtonUserControl::OnLeftButtonUp(const GUI::IMouseEvent& event)
{
    Release(event);
    CMouseTarget::OnLeftButtonUp(event);
}

void CButtonUserControl::OnLeftDoubleClick(const GUI::IMouseEvent& event)
{
    // The second press of a double click is not delivered: the double click is a click of its own.
    Press(event);
    CMouseTarget::OnLeftButtonDown(event);
    Release(event);
    CMouseTarget::OnLeftButtonUp(event);
    CMouseTarget::OnLeftDoubleClick(event);
}

void CButtonUserControl::OnRightButtonDown(const GUI::IMouseEvent& event)
{
    // The reset's edit stays open until the right button comes up; the flag lets the destructor
    // close it if that never happens.
    rightPressed = true;
    control.BeginEdit();
    control.ResetToDefault();
    CMouseTarget::OnRightButtonDown(event);
}

void CButtonUserControl::OnRightButtonUp(const GUI::IMouseEvent& event)
{
    rightPressed = false;
    control.EndEdit();
    CMouseTarget::OnRightButtonUp(event);
}

void CButtonUserControl::OnMouseEnter(const GUI::IMouseEvent& event)
{
    // Pressing again here begins a new edit, but never steps.
    SetPushed(wasPushed, false);
    CMouseTarget::OnMouseEnter(event);
}

void CButtonUserControl::OnMouseLeave(const GUI::IEvent& event)
{
    wasPushed = state.IsPushed();
    SetPushed(false, false);
    CMouseTarget::OnMouseLeave(event);
}

bool CButtonUserControl::WantsKey(const GUI::IKeyEvent& event)
{
    // 'd' is claimed as well so that it reaches OnKeyDown as the reset key.
    if (IsButtonKey(event) || (event.GetKeyCode() == kKeyCharacter && event.GetCharacter() == 'd'))
        return true;
    return CKeyboardTarget::WantsKey(event);
}

void CButtonUserControl::OnKeyDown(const GUI::IKeyEvent& event)
{
    if (event.GetKeyCode() == kKeyCharacter && event.GetCharacter() == 'd')
        control.ResetToDefault();
    else if (IsButtonKey(event))
        SetPushed(true, true);
    CKeyboardTarget::OnKeyDown(event);
}

void CButtonUserControl::OnKeyUp(const GUI::IKeyEvent& event)
{
    if (IsButtonKey(event))
        SetPushed(false, true);
    CKeyboardTarget::OnKeyUp(event);
}

CToggleSwitchUserControl::CToggleSwitchUserControl(GUI::IMouseTarget* nextMouse, GUI::IKeyboardTarget* nextKeyboard,
                                                   GUI::ILightWidget&, Controls::IParamControl& control,
                                                   CPushableWidgetState& state)
    : CMouseTarget(nextMouse),
      CKeyboardTarget(nextKeyboard),
      pushed(false),
      wasPushed(false),
      control(control),
      state(state)
{}

CToggleSwitchUserControl::~CToggleSwitchUserControl()
{
    if (pushed)
    {
        // The parameter goes back to its lowest position before its edit ends.
        control.SetPosition(0.0f);
        control.EndEdit();
    }
}

void CToggleSwitchUserControl::SetPushed(bool value)
{
    // This class keeps its own pushed flag and does not read the shared state.
    if (value == pushed)
        return;
    pushed = value;
    if (value)
    {
        // The edit begins before the move to 1 and ends after the move back to 0, so both changes
        // fall inside one edit.
        control.BeginEdit();
        control.SetPosition(1.0f);
    }
    else
    {
        control.SetPosition(0.0f);
        control.EndEdit();
    }
    state.SetPushed(value);
}

void CToggleSwitchUserControl::OnLeftButtonDown(const GUI::IMouseEvent& event)
{
    SetPushed(true);
    CMouseTarget::OnLeftButtonDown(event);
}

void CToggleSwitchUserControl::OnLeftButtonUp(const GUI::IMouseEvent& event)
{
    SetPushed(false);
    wasPushed = false;
    CMouseTarget::OnLeftButtonUp(event);
}

void CToggleSwitchUserControl::OnLeftDoubleClick(const GUI::IMouseEvent& event)
{
    // The double click is handled as a full press and release of its own.
    SetPushed(true);
    CMouseTarget::OnLeftButtonDown(event);
    SetPushed(false);
    wasPushed = false;
    CMouseTarget::OnLeftButtonUp(event);
    CMouseTarget::OnLeftDoubleClick(event);
}

void CToggleSwitchUserControl::OnMouseEnter(const GUI::IMouseEvent& event)
{
    SetPushed(wasPushed);
    CMouseTarget::OnMouseEnter(event);
}

void CToggleSwitchUserControl::OnMouseLeave(const GUI::IEvent& event)
{
    wasPushed = pushed;
    SetPushed(false);
    CMouseTarget::OnMouseLeave(event);
}

bool CToggleSwitchUserControl::WantsKey(const GUI::IKeyEvent& event)
{
    return IsButtonKey(event) || CKeyboardTarget::WantsKey(event);
}

void CToggleSwitchUserControl::OnKeyDown(const GUI::IKeyEvent& event)
{
    if (IsButtonKey(event))
        SetPushed(true);
    CKeyboardTarget::OnKeyDown(event);
}

void CToggleSwitchUserControl::OnKeyUp(const GUI::IKeyEvent& event)
{
    if (IsButtonKey(event))
        SetPushed(false);
    CKeyboardTarget::OnKeyUp(event);
}

}  // namespace GUIWidgets
}  // namespace DataModel
}  // namespace Quarn
