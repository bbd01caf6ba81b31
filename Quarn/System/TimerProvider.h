#pragma once

#include "Quarn/Core/Command.h"

namespace Quarn {
namespace System {

// Calls commands periodically on the provider's thread. The provider does not own the
// commands; StopTimer with release set deletes the command.
class ITimerProvider
{
public:
    virtual void StartTimer(int periodMs, Core::ICommand* command) = 0;
    virtual void StopTimer(Core::ICommand*& command, bool release) = 0;
    virtual ~ITimerProvider() {}
};

}  // namespace System
}  // namespace Quarn
