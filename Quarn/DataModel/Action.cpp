/*
 * Runs a held command, owned or not, only while the action is enabled, and reports each change of
 * the enabled state through an event.
 */
#include "Quarn/DataModel/Action.h"

namespace Quarn {
namespace DataModel {
namespace Objects {

CAction::CAction(Core::ICommand* wrapped, bool owned) : command(wrapped, owned), enabled(true) {}

CAction::~CAction() {}

bool CAction::IsEnabled() const
{
    return enabled;
}

Core::IEventProvider& CAction::GetEnabledChangedEvent() const
{
    return enabledChanged;
}

const IConstActionInfo& CAction::GetInfo() const
{
    return info;
}

CActionInfo& CAction::GetInfo()
{
    return info;
}

void CAction::SetEnabled(bool state)
{
    if (enabled == state)
        return;
    enabled = state;
    // Listeners are told after the new state is stored, so IsEnabled already returns it.
    enabledChanged.Notify();
}

void CAction::Execute()
{
    if (!enabled)
        return;
    Core::ICommand* wrapped = command.Get();
    if (wrapped != nullptr)
        wrapped->Execute();
}

}  // namespace Objects
}  // namespace DataModel
}  // namespace Quarn
