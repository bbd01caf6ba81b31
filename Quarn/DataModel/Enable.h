#pragma once

#include "Quarn/Core/Enable.h"
#include "Quarn/Core/EventProvider.h"

namespace Quarn {
namespace Core {

// An enabled flag with its changed event; enabled at construction.
class CEnable : public virtual IEnable
{
public:
    CEnable() : enabled(true) {}
    ~CEnable() override {}

    CEnable(const CEnable&) = delete;
    CEnable& operator=(const CEnable&) = delete;

    bool IsEnabled() const override { return enabled; }
    IEventProvider& GetEnabledChangedEvent() const override { return enabledChanged; }
    IEventProvider& GetEnabledEvent() const { return enabledChanged; }
    // Fires only when the flag really changes.
    void SetEnabled(bool value) override
    {
        if (value == enabled)
            return;
        enabled = value;
        enabledChanged.Notify();
    }

private:
    bool enabled;
    mutable CEventProvider enabledChanged;
};

}  // namespace Core
}  // namespace Quarn
