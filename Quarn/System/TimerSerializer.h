#pragma once

#include <list>

#include "Quarn/Core/Command.h"
#include "Quarn/Core/Enable.h"
#include "Quarn/Core/EventProvider.h"
#include "Quarn/System/TimerProvider.h"

namespace Quarn {
namespace System {

// Multiplexes any number of client timers on one timer of an underlying provider, with a
// granularity of 10 ms: client periods are rounded up to a multiple of 10 and the underlying
// period is the greatest common divisor of the client periods.
//
// No lock: StartTimer, StopTimer, SetEnabled and the ticks all come from the thread of the
// underlying provider.
class CTimerSerializer : private virtual Core::ICommand, public virtual ITimerProvider, public virtual Core::IEnable
{
public:
    explicit CTimerSerializer(ITimerProvider* underlying);
    // Frees the client entries; neither stops the underlying timer nor deletes client commands.
    ~CTimerSerializer() override;

    CTimerSerializer(const CTimerSerializer&) = delete;
    CTimerSerializer& operator=(const CTimerSerializer&) = delete;

    // Appends a client entry (a command started twice has two entries).
    void StartTimer(int periodMs, Core::ICommand* command) override;
    // Removes the first entry of the command. With release set the command is deleted and, since
    // no entry may outlive it, every other entry of it is removed as well; the caller's pointer
    // is left unchanged.
    void StopTimer(Core::ICommand*& command, bool release) override;

    void SetEnabled(bool enabled) override;
    bool IsEnabled() const override;
    Core::IEventProvider& GetEnabledChangedEvent() const override;

    // Restarts the counting of every client.
    void ResetCounters();
    // Moves the underlying timer to another provider; enabled afterwards.
    void SetTimerProvider(ITimerProvider* provider);

    // The underlying period, -1 while there are no clients.
    int GetSharedPeriod() const { return sharedPeriodMs; }
    // The client period that StartTimer makes of a requested period.
    static int RoundPeriod(int periodMs);

private:
    struct CClient
    {
        Core::ICommand* command;  // borrowed
        int elapsedMs;
        int periodMs;
        bool removed;  // stopped during a tick; unlinked when the tick walk ends
    };

    // The underlying tick.
    void Execute() override;
    // After entries went: stops the underlying timer when none is left, else recomputes the
    // shared period. Never throws.
    void ClientsRemoved();
    // The greatest common divisor of the clients' periods (10 without clients).
    int ClientsPeriod() const;

    void RemoveEntry(std::list<CClient>::iterator entry);
    bool HasClients() const;
    void UpdateSharedPeriod(int newPeriod);
    void PurgeRemoved();

    std::list<CClient> clients;
    int sharedPeriodMs;
    ITimerProvider* underlying;
    bool enabled;
    mutable Core::CEventProvider enabledChanged;
    int tickDepth;
};

}  // namespace System
}  // namespace Quarn
