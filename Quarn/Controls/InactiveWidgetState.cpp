/*
 * Maps the widget's enabled flag onto a two-value state and recomputes it each time the widget's
 * state value changes.
 */
#include "Quarn/Controls/InactiveWidgetState.h"

namespace Quarn {
namespace DataModel {
namespace GUIWidgets {

CInactiveWidgetState::CInactiveWidgetState(GUI::CLightWidget& widget)
    : Core::TValue<InactiveWidget::EStateValue>(InactiveWidget::eEnabled),
      updateCommand(this, &CInactiveWidgetState::Update),
      widget(widget)
{
    widget.GetStateValue().GetValueChangedEvent().AddListener(updateCommand);
    // Sets the value at once, so a widget built disabled shows eDisabled before any state change
    // arrives.
    Update();
}

CInactiveWidgetState::~CInactiveWidgetState()
{
    widget.GetStateValue().GetValueChangedEvent().RemoveListener(&updateCommand);
}

void CInactiveWidgetState::Update()
{
    SetValue(widget.IsEnabled() ? InactiveWidget::eEnabled : InactiveWidget::eDisabled);
}

}  // namespace GUIWidgets
}  // namespace DataModel
}  // namespace Quarn
