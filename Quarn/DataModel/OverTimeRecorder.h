#pragma once

#include "Quarn/Core/EventProvider.h"
#include "Quarn/Core/LoadAccount.h"
#include "Quarn/Core/RefreshTime.h"
#include "Quarn/DataModel/CaptureObject.h"
#include "Quarn/DataModel/OverTimeTimer.h"
#include "Quarn/DataModel/ParamInfo.h"
#include "Quarn/Math/SweptRing.h"
#include "Quarn/System/TimerProvider.h"

namespace Quarn {
namespace System {
class IClock;
}

namespace DataModel {
namespace Objects {

// What the recorders over time share: a history function fed on a timer and shown as a
// read-only capture object, its x axis the time in seconds from minus the duration to 0 (the
// newest sample). Never captured.
//
// A history is charged to the account of the load that made it at its full length, the slots
// it may come to hold rather than those it holds so far: a recorder ticking for hours could
// otherwise grow past what any load was weighed for. Once charged, a history never grows past
// what the account gives it: a longer duration or a shorter period asked after the load that
// does not fit keeps the length it had. What a slot holds beyond itself (a copy of a curve,
// whose weight only its source knows when it is recorded) is charged when it is recorded and
// given back when the slot is dropped (TakeCopy, DropCopy); the account is held for as long.
//
// Recorder is the recording class, with its Tick, its kMaxPointsCount and its SlotBytes (what
// one slot of its history costs itself); F the function kind shown, IInfo and Info its
// description, History the function that keeps the samples.
template <class Recorder, class F, class IInfo, class Info, class History>
class TOverTimeRecorder : public virtual TIConstCaptureObjectWrapper<const F&, IInfo>, public virtual Core::IRefreshTime
{
public:
    // The tick stops before the history goes; the history's charge goes back to its account
    // (a collection item's recorders give back what they took when the item goes).
    ~TOverTimeRecorder() override
    {
        timing.Stop();
        if (account)
            account->Give(Core::CLoadAccount::eHistoryBytes, charged + copies);
    }

    TOverTimeRecorder(const TOverTimeRecorder&) = delete;
    TOverTimeRecorder& operator=(const TOverTimeRecorder&) = delete;

    // Periods below 1 ms are taken as 1 ms; the history restarts.
    void SetRefreshTime(int ms) override
    {
        timing.Restart(static_cast<Recorder*>(this), &Recorder::Tick, ms);
        const double ms1000 = static_cast<double>(static_cast<long long>(1000.0 * history.GetDuration()));
        SetHistoryLength(COverTimeTimer::PointsCount(ms1000 / timing.GetRefreshTime(), Recorder::kMaxPointsCount));
    }

    int GetRefreshTime() const override { return static_cast<int>(timing.GetRefreshTime()); }
    const IInfo& GetInfo() const override { return info; }
    IInfo& GetInfo() override { return info; }
    // The same history function for the recorder's whole life.
    const F& GetValue() const override { return history; }
    Core::IEventProvider& GetValueChangedEvent() const override { return valueChanged; }
    Core::IEventProvider& GetCaptureBeginEvent() const override { return captureBegin; }
    Core::IEventProvider& GetCaptureEndEvent() const override { return captureEnd; }
    bool IsCaptured() const override { return false; }

    // The history's length; the history restarts. A negative duration counts as 0.
    void SetDuration(int ms)
    {
        if (ms < 0)
            ms = 0;
        const float seconds = static_cast<float>(ms * 0.001);
        history.SetDuration(seconds);
        const double count = static_cast<double>(seconds) * 1000.0 / timing.GetRefreshTime();
        SetHistoryLength(COverTimeTimer::PointsCount(count, Recorder::kMaxPointsCount));
        info.SetXInfo(CParamInfo(eParamTypeFloat, -seconds, 0.0f, 0.0f, "time", "s"));
    }

    void SetPaused(bool paused) { timing.SetPaused(paused); }
    bool IsPaused() const { return timing.IsPaused(); }

    // The account the history is charged to from here on (kind eHistoryBytes); what it holds
    // now is charged at once, as far as it fits: copies the new account cannot pay for are
    // dropped, the history starting again.
    void SetAccount(const Core::CLoadAccountPtr& loadAccount)
    {
        if (account)
            account->Give(Core::CLoadAccount::eHistoryBytes, charged + copies);
        account = loadAccount;
        charged = 0;
        const size_t held = copies;
        copies = 0;
        if (held > 0 && !TakeCopy(held))
            ApplyLength(applied, true);
        SetHistoryLength(requested, false);
    }
    // Takes the whole history asked for from the account, for the load: false, and the account
    // spent, when it does not fit. The history then keeps the length it was given.
    bool ChargeHistory()
    {
        if (!account)
            return true;
        const size_t cost = CostOf(Math::CSweptRing::RoundCapacity(requested));
        if (cost > charged)
        {
            if (!account->Take(Core::CLoadAccount::eHistoryBytes, cost - charged))
                return false;
            charged = cost;
            ApplyLength(requested, false);
        }
        return true;
    }

protected:
    // A null clock means the system clock. The recorder sets its period and duration, then
    // starts the clock.
    TOverTimeRecorder(System::ITimerProvider* timer, const System::IClock* clock, float refreshTime)
        : timing(timer, clock, refreshTime)
    {}

    // The history restarts with room for count slots, as far as the account gives them; without
    // restart, only when its length changes.
    void SetHistoryLength(unsigned int count, bool restart = true)
    {
        requested = count;
        if (!account)
        {
            ApplyLength(count, restart);
            return;
        }
        const size_t cost = CostOf(Math::CSweptRing::RoundCapacity(count));
        if (cost <= charged)
        {
            account->Give(Core::CLoadAccount::eHistoryBytes, charged - cost);
            charged = cost;
        }
        else if (account->Fits(Core::CLoadAccount::eHistoryBytes, cost - charged) &&
                 account->Take(Core::CLoadAccount::eHistoryBytes, cost - charged))
        {
            charged = cost;
        }
        else
        {
            // Held to the longest ring what it has paid for covers (one slot when it paid for
            // none: the ring cannot be smaller).
            unsigned int held = 1;
            while (held < (unsigned(1) << 30) && CostOf(int(held) * 2) <= charged)
                held *= 2;
            count = held < 2 ? 0 : held;
        }
        ApplyLength(count, restart);
    }

    // Takes what a copy about to be recorded holds from the account: false, the account left
    // as it was, when it does not fit (the history then stops where it is).
    bool TakeCopy(size_t bytes)
    {
        if (account && !(account->Fits(Core::CLoadAccount::eHistoryBytes, bytes) &&
                         account->Take(Core::CLoadAccount::eHistoryBytes, bytes)))
            return false;
        copies += bytes;
        return true;
    }
    // Gives back what a copy dropped from the history (or one taken for but not recorded) held.
    void DropCopy(size_t bytes)
    {
        if (bytes > copies)
            bytes = copies;
        copies -= bytes;
        if (account)
            account->Give(Core::CLoadAccount::eHistoryBytes, bytes);
    }

    COverTimeTimer timing;
    mutable Core::CEventProvider valueChanged;
    mutable Core::CEventProvider captureBegin;
    mutable Core::CEventProvider captureEnd;
    History history;
    Info info;

private:
    size_t CostOf(int capacity) const { return size_t(capacity) * static_cast<const Recorder*>(this)->SlotBytes(); }
    // A new length drops every slot, and with them the copies they held.
    void ApplyLength(unsigned int count, bool restart)
    {
        applied = count;
        if (restart || history.GetCapacity() != Math::CSweptRing::RoundCapacity(count))
        {
            history.SetPointsCount(count);
            DropCopy(copies);
        }
    }

    Core::CLoadAccountPtr account;
    // What was asked for the history, in slots, what it was given, what its account has given
    // for the slots and what for the copies they hold.
    unsigned int requested = 0;
    unsigned int applied = 0;
    size_t charged = 0;
    size_t copies = 0;
};

}  // namespace Objects
}  // namespace DataModel
}  // namespace Quarn
