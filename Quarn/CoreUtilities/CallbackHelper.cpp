/*
 * Registers the listener with the provider for the helper's lifetime; a null provider makes
 * construction and destruction do nothing.
 */
#include "Quarn/CoreUtilities/CallbackHelper.h"

namespace Quarn {
namespace CoreUtilities {

CCallbackHelper::CCallbackHelper(Core::IEventProvider* provider, Core::ICommand* listener)
    : provider(provider), listener(listener)
{
    if (provider != nullptr)
        provider->AddListener(listener);
}

CCallbackHelper::~CCallbackHelper()
{
    if (provider != nullptr)
        provider->RemoveListener(listener);
}

}  // namespace CoreUtilities
}  // namespace Quarn
