#pragma once

#include <memory>

#include "Quarn/Core/Command.h"
#include "Quarn/Core/Enable.h"
#include "Quarn/Core/EventProvider.h"
#include "Quarn/Core/Ownership.h"
#include "Quarn/DataModel/ActionInfo.h"

namespace Quarn {
namespace DataModel {
namespace Objects {

class IConstAction : public virtual Core::IConstEnable, public virtual Core::ICommand
{
public:
    virtual const IConstActionInfo& GetInfo() const = 0;
};

class IAction : public virtual IConstAction, public virtual Core::IEnable
{};

// A command that can be switched off, with a description. Executing a disabled action does
// nothing, so widgets can follow the action's enabled state.
class CAction : public virtual IAction
{
public:
    // Starts enabled, with an empty description.
    CAction(Core::ICommand* command, bool owned);
    // Deletes the command when owned.
    ~CAction() override;

    bool IsEnabled() const override;
    Core::IEventProvider& GetEnabledChangedEvent() const override;
    Core::IEventProvider& GetEnabledEvent() const { return GetEnabledChangedEvent(); }
    const IConstActionInfo& GetInfo() const override;
    CActionInfo& GetInfo();
    // Stores and fires only when the state changes.
    void SetEnabled(bool enabled) override;
    // Runs the command when enabled and there is one.
    void Execute() override;

private:
    CAction(const CAction&) = delete;
    CAction& operator=(const CAction&) = delete;

    CActionInfo info;
    Core::TOwnership<Core::ICommand> command;
    mutable Core::CEventProvider enabledChanged;
    bool enabled;
};

}  // namespace Objects
}  // namespace DataModel
}  // namespace Quarn
