#pragma once

#include "Quarn/Core/Enable.h"
#include "Quarn/System/Clock.h"
#include "Quarn/System/MTEventProvider.h"
#include "Quarn/System/MessageLoop.h"
#include "Quarn/System/ThreadInvoker.h"
#include "Quarn/System/TimerProvider.h"
#include "Quarn/System/TimerWithThreadSynchronization.h"

namespace Quarn {
namespace System {

// A timer provider with a private loop thread whose ticks are handed to another thread
// through an invoker, so that the timing stays accurate while the client commands run on the
// invoker's thread. StartTimer and StopTimer must come from the invoker's thread.
class CThreadedTimer : public virtual ITimerProvider, public virtual Core::IEnable
{
public:
    // Starts the loop thread when enabled. The clock times the loop; null means the system clock.
    CThreadedTimer(IThreadInvoker* invoker, bool enabled, IClock* clock = nullptr);
    // Stops the loop thread before the client adapters go, so that no tick reaches them.
    ~CThreadedTimer() override;

    CThreadedTimer(const CThreadedTimer&) = delete;
    CThreadedTimer& operator=(const CThreadedTimer&) = delete;

    void StartTimer(int periodMs, Core::ICommand* command) override;
    void StopTimer(Core::ICommand*& command, bool release) override;

    // Disabling stops (joins) the loop thread, enabling starts it. When the thread cannot be
    // created the timer stays disabled and nothing is notified.
    void SetEnabled(bool enabled) override;
    bool IsEnabled() const override;
    Core::IEventProvider& GetEnabledChangedEvent() const override;

    // The private loop, for inspection.
    CMessageLoop& GetLoop() { return loop; }

private:
    CMessageLoop loop;
    CTimerWithThreadSynchronization synchronization;
    bool enabled;
    mutable CMTEventProvider enabledChanged;
};

}  // namespace System
}  // namespace Quarn
