#include "Quarn/System/TimerSerializer.h"

#include <climits>
#include <new>

#include "Quarn/System/TimerTick.h"

namespace Quarn {
namespace System {

namespace {
int GreatestCommonDivisor(int a, int b)
{
    while (b != 0)
    {
        const int r = a % b;
        a = b;
        b = r;
    }
    return a;
}
}  // namespace

CTimerSerializer::CTimerSerializer(ITimerProvider* underlying)
    : sharedPeriodMs(-1), underlying(underlying), enabled(true), tickDepth(0)
{}

CTimerSerializer::~CTimerSerializer() {}

int CTimerSerializer::RoundPeriod(int periodMs)
{
    if (periodMs < 10)
        return 10;
    // Periods that would round beyond the last multiple of 10 an int holds stop there instead of
    // overflowing.
    const int largest = INT_MAX / 10 * 10;
    if (periodMs > largest - 10)
        return largest;
    return (periodMs + 9) / 10 * 10;
}

void CTimerSerializer::StartTimer(int periodMs, Core::ICommand* command)
{
    const int period = RoundPeriod(periodMs);
    clients.push_back(CClient{command, 0, period, false});
    // Without a period in force (none yet, or a restart that ran out of memory) every client's
    // counts.
    UpdateSharedPeriod(sharedPeriodMs > 0 ? GreatestCommonDivisor(sharedPeriodMs, period) : ClientsPeriod());
}

void CTimerSerializer::StopTimer(Core::ICommand*& command, bool release)
{
    // Without release only the first entry goes; a released command is deleted, so none of its
    // entries may stay behind to run it later.
    for (auto it = clients.begin(); it != clients.end();)
    {
        auto next = std::next(it);
        if (!it->removed && it->command == command)
        {
            RemoveEntry(it);
            if (!release)
                break;
        }
        it = next;
    }
    if (release && command != nullptr)
    {
        // The caller's pointer is cleared, as every other timer provider does, so that it cannot
        // be stopped or deleted a second time; it is cleared first because it may live inside the
        // command being deleted.
        Core::ICommand* released = command;
        command = nullptr;
        delete released;
    }

    ClientsRemoved();
}

void CTimerSerializer::ClientsRemoved()
{
    if (!HasClients())
    {
        sharedPeriodMs = -1;
        Core::ICommand* self = this;
        underlying->StopTimer(self, false);
        return;
    }
    try
    {
        UpdateSharedPeriod(ClientsPeriod());
    }
    catch (const std::bad_alloc&)
    {
        // A stop never fails, as it runs in teardown: the restart at the longer period is dropped
        // and made when a client next starts; until then no period is in force.
        sharedPeriodMs = 0;
        ReportOutOfMemory("Out of memory: a timer was not restarted.");
    }
}

int CTimerSerializer::ClientsPeriod() const
{
    int period = 0;
    for (const CClient& client : clients)
        if (!client.removed)
            period = period == 0 ? client.periodMs : GreatestCommonDivisor(period, client.periodMs);
    return period < 10 ? 10 : period;
}

void CTimerSerializer::RemoveEntry(std::list<CClient>::iterator entry)
{
    // While a tick walks the list, entries are only marked; the walk unlinks them at its end.
    if (tickDepth > 0)
        entry->removed = true;
    else
        clients.erase(entry);
}

bool CTimerSerializer::HasClients() const
{
    for (const CClient& client : clients)
        if (!client.removed)
            return true;
    return false;
}

void CTimerSerializer::UpdateSharedPeriod(int newPeriod)
{
    if (newPeriod == sharedPeriodMs)
        return;
    sharedPeriodMs = newPeriod;
    if (enabled)
    {
        // Restarts the underlying timer with the new period.
        SetEnabled(false);
        SetEnabled(true);
    }
}

void CTimerSerializer::SetEnabled(bool newEnabled)
{
    if (newEnabled == enabled)
        return;
    enabled = newEnabled;
    Core::ICommand* self = this;
    if (enabled && sharedPeriodMs != -1)
        underlying->StartTimer(sharedPeriodMs, self);
    else
        underlying->StopTimer(self, false);
    enabledChanged.Notify();
}

bool CTimerSerializer::IsEnabled() const
{
    return enabled;
}

Core::IEventProvider& CTimerSerializer::GetEnabledChangedEvent() const
{
    return enabledChanged;
}

void CTimerSerializer::ResetCounters()
{
    for (CClient& client : clients)
        client.elapsedMs = 0;
}

void CTimerSerializer::SetTimerProvider(ITimerProvider* provider)
{
    SetEnabled(false);
    underlying = provider;
    SetEnabled(true);
}

void CTimerSerializer::Execute()
{
    if (clients.empty() || sharedPeriodMs <= 0)
        return;
    // Clients started during this tick begin counting at the next one.
    const auto last = std::prev(clients.end());
    ++tickDepth;
    bool stopped = false;
    for (auto it = clients.begin();; ++it)
    {
        if (!it->removed)
        {
            it->elapsedMs += sharedPeriodMs;
            if (it->elapsedMs >= it->periodMs)
            {
                it->elapsedMs = 0;
                // A client that runs out of memory loses its timer; the others keep theirs.
                if (it->command != nullptr && !RunTimerCommand(*it->command) && !it->removed)
                {
                    it->removed = true;
                    stopped = true;
                }
            }
        }
        if (it == last)
            break;
    }
    --tickDepth;
    if (tickDepth == 0)
        PurgeRemoved();
    if (stopped)
        ClientsRemoved();
}

void CTimerSerializer::PurgeRemoved()
{
    for (auto it = clients.begin(); it != clients.end();)
    {
        if (it->removed)
            it = clients.erase(it);
        else
            ++it;
    }
}

}  // namespace System
}  // namespace Quarn
