/*
 * Implements the action-bound push buttons. The base widget holds an action that can be rebound,
 * copies the action's enabled state onto itself, and routes mouse and keyboard input through a
 * user control. The user control sets the shared pushed state on press and runs the action on
 * release. When the action is rebound, its listener is removed before the change and added again
 * after it, and the enabled state is then read again. The concrete buttons differ only in the
 * graphics they connect and disconnect.
 */
#include "Quarn/Controls/GUIImageActionButton.h"

#include "Quarn/Controls/ParamKnobControls.h"

namespace Quarn {
namespace DataModel {
namespace GUIWidgets {

CActionButtonUserControl::CActionButtonUserControl(GUI::IMouseTarget* nextMouse, GUI::IKeyboardTarget* nextKeyboard,
                                                   GUI::ILightWidget& widget,
                                                   Core::TConnectablePointer<Objects::IConstAction>& action,
                                                   CPushableWidgetState& state)
    : CMouseTarget(nextMouse), CKeyboardTarget(nextKeyboard), widget(widget), gone(nullptr), wasPushed(false), action(action), state(state)
{}

CActionButtonUserControl::~CActionButtonUserControl()
{
    // A handler still inside Execute reads this flag as true and returns without touching the
    // destroyed object.
    if (gone != nullptr)
        *gone = true;
}

// The pushed flag rather than the look decides: a button disabled while held still lets go.
void CActionButtonUserControl::Press() { state.SetPushed(true); }

bool CActionButtonUserControl::Release(bool run)
{
    // With no pushed state there is nothing to run, for example a release after the pointer left.
    // The event still goes on to the next target.
    if (!state.IsPushed())
        return true;
    // The look goes back to released before Execute, so the button is drawn released while the
    // action runs.
    state.SetPushed(false);
    if (!run)
        return true;
    // Execute may destroy this object. The destructor then writes true through gone into this
    // local, so after the call only locals are read.
    bool widgetGone = false;
    gone = &widgetGone;
    action->Execute();
    if (widgetGone)
        return false;
    // Reset only when the object survived, since on the other path its members must not be
    // touched.
    gone = nullptr;
    return true;
}

void CActionButtonUserControl::OnLeftButtonDown(const GUI::IMouseEvent& event)
{
    Press();
    // The press is always passed on to the next mouse target.
    CMouseTarget::OnLeftButtonDown(event);
}

void CActionButtonUserControl::OnLeftButtonUp(const GUI::IMouseEvent& event)
{
    // A new release ends any drag, so re-entering afterwards must not show the button pushed.
    wasPushed = false;
    // The action runs only with the pointer over the widget. False means the widget is gone, so
    // the next target is not called.
    if (Release(widget.IsMouseOver()))
        CMouseTarget::OnLeftButtonUp(event);
}

void CActionButtonUserControl::OnLeftDoubleClick(const GUI::IMouseEvent& event)
{
    // A double click acts as a full press and release, sending down, up and double click to the
    // next target in that order.
    Press();
    CMouseTarget::OnLeftButtonDown(event);
    wasPushed = false;
    if (!Release(widget.IsMouseOver()))
        return;
    CMouseTarget::OnLeftButtonUp(event);
    CMouseTarget::OnLeftDoubleClick(event);
}

void CActionButtonUserControl::OnMouseLeave(const GUI::IEvent& event)
{
    // Remembers a held button so that re-entering during the same drag shows it pushed again.
    // Clearing the state makes a release outside run nothing.
    wasPushed = state.IsPushed();
    state.SetPushed(false);
    CMouseTarget::OnMouseLeave(event);
}

void CActionButtonUserControl::OnMouseEnter(const GUI::IMouseEvent& event)
{
    state.SetPushed(wasPushed);
    CMouseTarget::OnMouseEnter(event);
}

// Return is claimed so that it reaches OnKeyDown and OnKeyUp; other keys go to the next target's
// choice.
bool CActionButtonUserControl::WantsKey(const GUI::IKeyEvent& event)
{
    return event.GetKeyCode() == kKeyReturn || CKeyboardTarget::WantsKey(event);
}

void CActionButtonUserControl::OnKeyDown(const GUI::IKeyEvent& event)
{
    if (event.GetKeyCode() == kKeyReturn)
        Press();
    CKeyboardTarget::OnKeyDown(event);
}

void CActionButtonUserControl::OnKeyUp(const GUI::IKeyEvent& event)
{
    // Releasing Return runs the action without any pointer check. Forwarding stops if the widget
    // went.
    if (event.GetKeyCode() == kKeyReturn && !Release(true))
        return;
    CKeyboardTarget::OnKeyUp(event);
}

// Members are built in declaration order, so state and userControl get an action that is already
// made. The qualified calls get the widget's default targets as the next ones, because this class
// overrides both getters to return userControl.
CActionButtonBase::CActionButtonBase(Objects::IConstAction& boundAction)
    : action(boundAction),
      state(*this),
      userControl(CLightWidget::GetOwnMouseTarget(), CLightWidget::GetOwnKeyboardTarget(), *this, action, state),
      connectedCommand(this, &CActionButtonBase::OnActionConnected),
      disconnectingCommand(this, &CActionButtonBase::OnActionDisconnecting),
      enabledCommand(this, &CActionButtonBase::OnActionEnabledChanged)
{
    // Follows the bound action's enabled changes and takes its current state at once.
    action->GetEnabledChangedEvent().AddListener(enabledCommand);
    SetEnabled(action->IsEnabled());
    SetAutoFocus(true);
    // The before-change listener detaches from the old action and the after-change listener
    // attaches to the new one.
    action.GetAfterChangeEvent().AddListener(connectedCommand);
    action.GetBeforeChangeEvent().AddListener(disconnectingCommand);
}

CActionButtonBase::~CActionButtonBase()
{
    action.GetAfterChangeEvent().RemoveListener(&connectedCommand);
    action.GetBeforeChangeEvent().RemoveListener(&disconnectingCommand);
    // Removed from whichever action is bound at destruction time.
    action->GetEnabledChangedEvent().RemoveListener(&enabledCommand);
}

// Runs before the pointer changes, so action-> still reaches the old action.
void CActionButtonBase::OnActionDisconnecting() { action->GetEnabledChangedEvent().RemoveListener(&enabledCommand); }

void CActionButtonBase::OnActionConnected()
{
    action->GetEnabledChangedEvent().AddListener(enabledCommand);
    // The new action's enabled state may differ from the old one, so it is applied here.
    SetEnabled(action->IsEnabled());
}

void CActionButtonBase::OnActionEnabledChanged() { SetEnabled(action->IsEnabled()); }

// The graphics draws from the same pushed state the user control changes.
CGUIImageActionButton::CGUIImageActionButton(Objects::IConstAction& action) : CActionButtonBase(action), graphics(state)
{
    ConnectGraphics();
}

CGUIImageActionButton::~CGUIImageActionButton() { DisconnectGraphics(); }

CGUIInvisibleActionButton::CGUIInvisibleActionButton(Objects::IConstAction& action) : CActionButtonBase(action)
{
    ConnectGraphics();
}

CGUIInvisibleActionButton::~CGUIInvisibleActionButton() { DisconnectGraphics(); }

}  // namespace GUIWidgets
}  // namespace DataModel
}  // namespace Quarn
