#pragma once

#include <atomic>

#include "Quarn/Core/AutoLock.h"
#include "Quarn/Core/EventProvider.h"
#include "Quarn/System/CriticalSection.h"

namespace Quarn {
namespace System {

// An event provider for listeners added, removed and notified from several threads: every
// operation runs under a recursive critical section, listeners included, so a listener may
// change the provider it is notified by, and a notification from another thread waits until
// the running one has finished.
//
// A thread that must never wait (the audio thread) notifies with NotifyWithoutWaiting: when
// another thread holds the provider (adding or removing a listener, or notifying), the
// notification is handed over to that thread, which runs it as soon as it lets go.
class CMTEventProvider : public Core::CEventProvider
{
public:
    CMTEventProvider() {}
    // A listener may destroy the provider while notified by it. The notifications running then
    // (all on this thread, since they hold the lock) hold the lock once each and can no longer
    // release it themselves: it is released here for them, so that it goes unlocked.
    ~CMTEventProvider() override
    {
        lock.Lock();
        for (int hold = 0; hold <= runningNotifications; ++hold)
            lock.Unlock();
    }

    void AddListener(Core::ICommand* listener) override
    {
        {
            Core::CAutoLock guard(lock);
            CEventProvider::AddListener(listener);
        }
        RunHandedOver();
    }
    void AddListener(Core::ICommand& listener) override { AddListener(&listener); }
    void RemoveListener(Core::ICommand*& listener, bool deleteIt) override
    {
        {
            Core::CAutoLock guard(lock);
            CEventProvider::RemoveListener(listener, deleteIt);
        }
        RunHandedOver();
    }
    void RemoveListener(Core::ICommand* listener) override
    {
        {
            Core::CAutoLock guard(lock);
            CEventProvider::RemoveListener(listener);
        }
        RunHandedOver();
    }
    void Notify() const override
    {
        {
            CNotification notification(*this, false);
            if (!RunListeners())
            {
                notification.ProviderDestroyed();
                return;
            }
        }
        RunHandedOver();
    }

    // Never waits: runs the listeners now when the provider is free, otherwise leaves the
    // notification to the thread that holds it. Takes no lock that it could wait for and
    // allocates nothing. A listener must not destroy the provider from this path.
    void NotifyWithoutWaiting() const
    {
        handedOver.store(true);
        RunHandedOver();
    }

    int GetListenerCount() const
    {
        Core::CAutoLock guard(lock);
        return CEventProvider::GetListenerCount();
    }

private:
    // Holds the lock for one notification, also on the exceptional path, unless the provider
    // was destroyed meanwhile (its destructor then released the hold).
    class CNotification
    {
    public:
        // locked: the caller holds the lock already, once, and this hold is handed to the
        // notification.
        CNotification(const CMTEventProvider& provider, bool locked) : provider(&provider)
        {
            if (!locked)
                provider.lock.Lock();
            ++provider.runningNotifications;
        }
        ~CNotification()
        {
            if (provider == nullptr)
                return;
            --provider->runningNotifications;
            provider->lock.Unlock();
        }
        CNotification(const CNotification&) = delete;
        CNotification& operator=(const CNotification&) = delete;
        void ProviderDestroyed() { provider = nullptr; }

    private:
        const CMTEventProvider* provider;
    };

    // Runs the notifications handed over while the lock was held, as long as it can take the
    // lock without waiting; a thread that holds it now runs them when it lets go.
    void RunHandedOver() const
    {
        while (handedOver.load())
        {
            if (!lock.TryLock())
                return;
            CNotification notification(*this, true);
            if (handedOver.exchange(false) && !RunListeners())
            {
                notification.ProviderDestroyed();
                return;
            }
        }
    }

    mutable CCriticalSection lock;
    mutable int runningNotifications = 0;  // under the lock
    mutable std::atomic<bool> handedOver{false};
};

}  // namespace System
}  // namespace Quarn
