#pragma once

#include "Quarn/Core/Command.h"
#include "Quarn/Core/EventProvider.h"

namespace Quarn {
namespace CoreUtilities {

// A scoped registration of one listener: registers on construction, removes every entry of
// the listener on destruction. Neither the provider nor the listener is owned.
class CCallbackHelper
{
public:
    CCallbackHelper(Core::IEventProvider* provider, Core::ICommand* listener);
    virtual ~CCallbackHelper();

    CCallbackHelper(const CCallbackHelper&) = delete;
    CCallbackHelper& operator=(const CCallbackHelper&) = delete;

    Core::IEventProvider* GetProvider() const { return provider; }
    Core::ICommand* GetListener() const { return listener; }

private:
    Core::IEventProvider* provider;
    Core::ICommand* listener;
};

}  // namespace CoreUtilities
}  // namespace Quarn
