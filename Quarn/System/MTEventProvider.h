#pragma once

#include "Quarn/Core/AutoLock.h"
#include "Quarn/Core/EventProvider.h"
#include "Quarn/System/CriticalSection.h"

namespace Quarn {
namespace System {

// An event provider for listeners added, removed and notified from several threads: every
// operation runs under a recursive critical section, listeners included, so a listener may
// change the provider it is notified by, and a notification from another thread waits until
// the running one has finished.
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
        Core::CAutoLock guard(lock);
        CEventProvider::AddListener(listener);
    }
    void AddListener(Core::ICommand& listener) override
    {
        Core::CAutoLock guard(lock);
        AddListener(&listener);
    }
    void RemoveListener(Core::ICommand*& listener, bool deleteIt) override
    {
        Core::CAutoLock guard(lock);
        CEventProvider::RemoveListener(listener, deleteIt);
    }
    void RemoveListener(Core::ICommand* listener) override
    {
        Core::CAutoLock guard(lock);
        CEventProvider::RemoveListener(listener);
    }
    void Notify() const override
    {
        CNotification notification(*this);
        if (!RunListeners())
            notification.ProviderDestroyed();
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
        explicit CNotification(const CMTEventProvider& provider) : provider(&provider)
        {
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

    mutable CCriticalSection lock;
    mutable int runningNotifications = 0;  // under the lock
};

}  // namespace System
}  // namespace Quarn
