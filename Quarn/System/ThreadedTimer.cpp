/*
 * Joins a private message loop thread to a layer that posts each of its ticks to the invoker's
 * thread. The timer calls go straight to that layer, and enabling only starts or joins the loop
 * thread.
 */
#include "Quarn/System/ThreadedTimer.h"

namespace Quarn {
namespace System {

CThreadedTimer::CThreadedTimer(IThreadInvoker* invoker, bool enabled, IClock* clock)
    : loop(clock), synchronization(&loop, invoker), enabled(false)
{
    // The flag starts false and turns true only if the thread really started, so a failed start
    // leaves the timer disabled.
    if (enabled)
        this->enabled = loop.StartThread();
}

CThreadedTimer::~CThreadedTimer()
{
    // No tick may reach an adapter once the synchronization has deleted it.
    loop.StopThread();
}

void CThreadedTimer::StartTimer(int periodMs, Core::ICommand* command)
{
    synchronization.StartTimer(periodMs, command);
}

void CThreadedTimer::StopTimer(Core::ICommand*& command, bool release)
{
    synchronization.StopTimer(command, release);
}

void CThreadedTimer::SetEnabled(bool newEnabled)
{
    if (newEnabled == enabled)
        return;
    if (newEnabled)
    {
        // A loop that is already running is not started again, and a failed start returns before
        // the flag or the event changes.
        if (!loop.IsStarted() && !loop.StartThread())
            return;
    }
    else
    {
        loop.StopThread();
    }
    enabled = newEnabled;
    enabledChanged.Notify();
}

bool CThreadedTimer::IsEnabled() const
{
    return enabled;
}

Core::IEventProvider& CThreadedTimer::GetEnabledChangedEvent() const
{
    return enabledChanged;
}

}  // namespace System
}  // namespace Quarn
