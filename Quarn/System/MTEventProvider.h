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
    ~CMTEventProvider() override {}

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
        Core::CAutoLock guard(lock);
        CEventProvider::Notify();
    }

    int GetListenerCount() const
    {
        Core::CAutoLock guard(lock);
        return CEventProvider::GetListenerCount();
    }

private:
    mutable CCriticalSection lock;
};

}  // namespace System
}  // namespace Quarn
