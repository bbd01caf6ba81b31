// Notifications as parameters and outputs announce their changes: the framework's providers
// beside a plain walk of the same list that does not survive its provider's destruction (the
// guard against that must cost nothing measurable).

#include <list>
#include <vector>

#include "Quarn/Core/EventProvider.h"
#include "Quarn/System/MTEventProvider.h"
#include "bench/BenchSupport.h"

namespace QuarnBench {
namespace {

using namespace Quarn;

const int kListeners = 4;
const int kNotifications = 1000;

struct CCounter : Core::ICommand
{
    void Execute() override { benchmark::DoNotOptimize(++count); }
    int count = 0;
};

// The walk without the destruction guard: busy entries skipped, removal deferred.
class CPlainProvider
{
public:
    void AddListener(Core::ICommand* listener) { items.push_back(CItem{listener, false, false}); }
    void Notify()
    {
        for (auto it = items.begin(); it != items.end();)
        {
            if (it->busy || it->removed)
            {
                ++it;
                continue;
            }
            it->busy = true;
            it->listener->Execute();
            it->busy = false;
            if (it->removed)
                it = items.erase(it);
            else
                ++it;
        }
    }

private:
    struct CItem
    {
        Core::ICommand* listener;
        bool busy;
        bool removed;
    };
    std::list<CItem> items;
};

template <class Provider>
void Notifications(benchmark::State& state)
{
    Provider provider;
    CCounter listeners[kListeners];
    for (CCounter& listener : listeners)
        provider.AddListener(&listener);
    const std::size_t before = AllocationCount();
    for (auto _ : state)
    {
        for (int i = 0; i < kNotifications; ++i)
            provider.Notify();
        benchmark::ClobberMemory();
    }
    SetOperationCounters(state, AllocationCount() - before);
}

// A skin's widgets bound to one object: kMany listeners added, then removed, newest first (each
// removal found at the far end of a walk from the oldest).
const int kMany = 2000;

void ManyAddedAndRemoved(benchmark::State& state)
{
    Core::CEventProvider provider;
    std::vector<CCounter> listeners(kMany);
    const std::size_t before = AllocationCount();
    for (auto _ : state)
    {
        for (CCounter& listener : listeners)
            provider.AddListener(&listener);
        for (auto listener = listeners.rbegin(); listener != listeners.rend(); ++listener)
            provider.RemoveListener(static_cast<Core::ICommand*>(&*listener));
        benchmark::ClobberMemory();
    }
    SetOperationCounters(state, AllocationCount() - before);
}

struct CRegistration
{
    CRegistration()
    {
        RegisterOperation(50, "notify_reference", "reference: 1000 plain walks of 4 listeners",
                          Notifications<CPlainProvider>);
        RegisterOperation(51, "notify_provider", "event provider: 1000 notifications of 4 listeners",
                          Notifications<Core::CEventProvider>);
        RegisterOperation(52, "notify_mt_provider", "thread-safe event provider: 1000 notifications of 4 listeners",
                          Notifications<System::CMTEventProvider>);
        RegisterOperation(53, "listeners_many", "event provider: 2000 listeners added, then removed newest first",
                          ManyAddedAndRemoved);
    }
} registration;

}  // namespace
}  // namespace QuarnBench
