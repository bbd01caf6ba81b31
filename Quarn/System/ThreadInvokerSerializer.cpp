/*
 * Collects posted commands in a list and runs them as one batch on each tick of a timer, while
 * Invoke passes straight to the target invoker. The serializer is itself the timer's command:
 * Start and Stop add and remove it, and Execute drains the list while holding batchLock, so Clear
 * cannot release entries while a batch runs.
 */
#include "Quarn/System/ThreadInvokerSerializer.h"

#include "Quarn/Core/AutoLock.h"

namespace Quarn {
namespace System {

CThreadInvokerSerializer::CThreadInvokerSerializer(IThreadInvoker* target, ITimerProvider* timer, int periodMs)
    : timer(timer), target(target), periodMs(periodMs), running(false)
{}

CThreadInvokerSerializer::~CThreadInvokerSerializer()
{
    Clear();
}

bool CThreadInvokerSerializer::Invoke(Core::ICommand* command, bool owned)
{
    return target->Invoke(command, owned);
}

bool CThreadInvokerSerializer::Post(Core::ICommand* command, bool owned)
{
    // A post is always accepted, even while stopped; it waits in the list until a tick after Start
    // runs it.
    Core::TOwnership<Core::ICommand>* entry = new Core::TOwnership<Core::ICommand>(command, owned);
    Core::CAutoLock guard(listLock);
    pending.push_back(entry);
    return true;
}

void CThreadInvokerSerializer::SetRefreshTime(int ms)
{
    if (ms == periodMs)
        return;
    periodMs = ms;
    if (running.load())
    {
        Core::ICommand* self = this;
        // Clearing running first makes a batch under way stop after its current command before the
        // timer is replaced.
        running.store(false);
        timer->StopTimer(self, false);
        running.store(true);
        timer->StartTimer(periodMs, self);
    }
}

int CThreadInvokerSerializer::GetRefreshTime() const
{
    return periodMs;
}

void CThreadInvokerSerializer::Start()
{
    running.store(true);
    timer->StartTimer(periodMs, this);
}

void CThreadInvokerSerializer::Stop()
{
    running.store(false);
    Core::ICommand* self = this;
    timer->StopTimer(self, false);
}

void CThreadInvokerSerializer::Clear()
{
    std::list<Core::TOwnership<Core::ICommand>*> released;
    {
        // batchLock is taken before listLock, the same order as Execute, so a running batch
        // finishes before the list is emptied.
        Core::CAutoLock batch(batchLock);
        Core::CAutoLock list(listLock);
        released.swap(pending);
    }
    // Deleting owned commands runs their destructors: done outside the locks.
    for (Core::TOwnership<Core::ICommand>* entry : released)
        delete entry;
}

void CThreadInvokerSerializer::Execute()
{
    Core::CAutoLock batch(batchLock);
    // running is checked before each command, so Stop ends the batch early; the entries left wait
    // for the next tick.
    while (running.load())
    {
        Core::TOwnership<Core::ICommand>* entry = nullptr;
        {
            // The list lock is held only to take one entry, so Post can add entries while a
            // command runs.
            Core::CAutoLock list(listLock);
            if (pending.empty())
                break;
            entry = pending.front();
            pending.pop_front();
        }
        if (entry->Get() != nullptr)
            entry->Get()->Execute();
        // Deleting the entry releases an owned command after it has run.
        delete entry;
    }
}

}  // namespace System
}  // namespace Quarn
