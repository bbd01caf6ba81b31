#pragma once

#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "Quarn/Core/Command.h"
#include "Quarn/Core/EventProvider.h"
#include "Quarn/DataModel/ParamInfo.h"

namespace QuarnTest {

// Records the order in which several event providers fire, as a list of labels.
class EventLog
{
public:
    ~EventLog()
    {
        for (auto& entry : entries)
            entry->provider.RemoveListener(&entry->command);
    }

    // Records label each time provider fires; run, when given, runs inside the notification.
    void Watch(Quarn::Core::IEventProvider& provider, const std::string& label, std::function<void()> run = nullptr)
    {
        entries.emplace_back(new Entry(*this, provider, label, std::move(run)));
        provider.AddListener(&entries.back()->command);
    }

    std::vector<std::string> events;

private:
    struct Entry
    {
        Entry(EventLog& log, Quarn::Core::IEventProvider& provider, std::string label, std::function<void()> run)
            : log(log), provider(provider), label(std::move(label)), run(std::move(run)), command(this, &Entry::OnEvent)
        {}
        void OnEvent()
        {
            log.events.push_back(label);
            if (run)
                run();
        }
        EventLog& log;
        Quarn::Core::IEventProvider& provider;
        std::string label;
        std::function<void()> run;
        Quarn::Core::TCommand<Entry> command;
    };
    std::list<std::unique_ptr<Entry>> entries;
};

typedef std::vector<std::string> Events;

// Listeners registered on a provider of the framework (-1 for any other provider).
inline int ListenerCount(Quarn::Core::IEventProvider& provider)
{
    auto* framework = dynamic_cast<Quarn::Core::CEventProvider*>(&provider);
    return framework != nullptr ? framework->GetListenerCount() : -1;
}

// Sets kind and range of a description in one call.
inline void SetRange(Quarn::DataModel::Objects::CParamInfo& info, int type, float min, float max,
                     float defaultValue = 0.0f)
{
    info.SetType(type);
    info.SetMin(min);
    info.SetMax(max);
    info.SetDefault(defaultValue);
}

}  // namespace QuarnTest
