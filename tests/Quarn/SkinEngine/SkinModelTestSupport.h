#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Quarn/DataModel/CaptureParam.h"
#include "Quarn/DataModel/Collection.h"
#include "Quarn/DataModel/DisconnectAndPause.h"

namespace QuarnTest {

// A parameter that records its destruction in a shared journal.
class CJournalParam : public Quarn::DataModel::Objects::CCaptureParam
{
public:
    CJournalParam(std::vector<std::string>& journal, std::string name) : journal(journal), name(std::move(name)) {}
    ~CJournalParam() override { journal.push_back("~" + name); }

private:
    std::vector<std::string>& journal;
    std::string name;
};

// A collection whose count runs onCount (which may build items) between its two events.
class CTestCollection : public virtual Quarn::DataModel::ICollection
{
public:
    int GetCount() const override { return count; }
    void SetCount(int newCount) override
    {
        if (newCount == count)
            return;
        countChanging.Notify(newCount);
        const int old = count;
        count = newCount;
        if (onCount)
            onCount(old, newCount);
        countChanged.Notify();
    }
    Quarn::Core::TIArgEventProvider<int>& GetCountChangingEvent() const override { return countChanging; }
    Quarn::Core::IEventProvider& GetCountChangedEvent() const override { return countChanged; }
    void Disconnect() override { ++disconnects; }

    int count = 0;
    int disconnects = 0;
    std::function<void(int, int)> onCount;
    mutable Quarn::Core::TArgEventProvider<int> countChanging;
    mutable Quarn::Core::CEventProvider countChanged;
};

// A link that records what its owner does to it.
class CTestLink : public virtual Quarn::DataModel::IDisconnectAndPause
{
public:
    explicit CTestLink(std::vector<std::string>& journal) : journal(journal) {}
    void Disconnect() override { journal.push_back("disconnect"); }
    void Pause(bool paused) override { journal.push_back(paused ? "pause" : "resume"); }

private:
    std::vector<std::string>& journal;
};

}  // namespace QuarnTest
