#include "Quarn/System/TimerWithThreadSynchronization.h"

#include "Quarn/Core/AutoLock.h"

namespace Quarn {
namespace System {

namespace {

// A client run posted to the invoker. It reaches its owner through the shared link, which the
// owner clears when it is destroyed, so a run still queued then does nothing.
class CPostedClientRun : public virtual Core::ICommand
{
public:
    CPostedClientRun(const std::shared_ptr<CTimerWithThreadSynchronization::COwnerLink>& link, Core::ICommand* client)
        : link(link), client(client)
    {}

    void Execute() override
    {
        Core::CAutoLock guard(link->lock);
        if (link->owner != nullptr)
            link->owner->RunClient(client);
    }

private:
    std::shared_ptr<CTimerWithThreadSynchronization::COwnerLink> link;
    Core::ICommand* client;
};

}  // namespace

CTimerWithThreadSynchronization::CThreadSyncCommandAdapter::CThreadSyncCommandAdapter(
    Core::ICommand* client, CTimerWithThreadSynchronization* owner)
    : client(client), owner(owner), ready(true), skippedTicks(0)
{}

CTimerWithThreadSynchronization::CThreadSyncCommandAdapter::~CThreadSyncCommandAdapter() {}

void CTimerWithThreadSynchronization::CThreadSyncCommandAdapter::Execute()
{
    {
        Core::CAutoLock guard(lock);
        if (!ready && skippedTicks <= 15)
        {
            // The previous tick has not run yet: drop this one.
            ++skippedTicks;
            return;
        }
        ready = false;
        skippedTicks = 0;
    }
    owner->invoker->Post(new CPostedClientRun(owner->link, client), true);
}

CTimerWithThreadSynchronization::CTimerWithThreadSynchronization(ITimerProvider* timer, IThreadInvoker* invoker)
    : timer(timer), invoker(invoker), link(std::make_shared<COwnerLink>())
{
    link->owner = this;
}

CTimerWithThreadSynchronization::~CTimerWithThreadSynchronization()
{
    {
        Core::CAutoLock guard(link->lock);
        link->owner = nullptr;
    }
    // Stopping each underlying timer waits for a running tick and deletes the adapter.
    auto remaining = std::move(adapters);
    adapters.clear();
    for (auto& entry : remaining)
    {
        Core::ICommand* adapter = entry.second;
        timer->StopTimer(adapter, true);
    }
}

void CTimerWithThreadSynchronization::StartTimer(int periodMs, Core::ICommand* client)
{
    if (client == nullptr)
        return;
    CThreadSyncCommandAdapter* adapter = nullptr;
    auto found = adapters.find(client);
    if (found != adapters.end())
    {
        adapter = found->second;
    }
    else
    {
        adapter = new CThreadSyncCommandAdapter(client, this);
        if (!adapters.emplace(client, adapter).second)
        {
            delete adapter;
            return;
        }
    }
    timer->StartTimer(periodMs, adapter);
}

void CTimerWithThreadSynchronization::StopTimer(Core::ICommand*& client, bool release)
{
    auto found = adapters.find(client);
    if (found != adapters.end())
    {
        Core::ICommand* adapter = found->second;
        adapters.erase(found);
        timer->StopTimer(adapter, true);
    }
    if (release)
    {
        // The pointer may live in the object itself: cleared before the deletion.
        auto* doomed = client;
        client = nullptr;
        delete doomed;
    }
}

void CTimerWithThreadSynchronization::RunClient(Core::ICommand* client)
{
    auto found = adapters.find(client);
    if (found == adapters.end())
        return;  // its timer was stopped meanwhile
    {
        Core::CAutoLock guard(found->second->lock);
        found->second->ready = true;
    }
    client->Execute();
}

}  // namespace System
}  // namespace Quarn
