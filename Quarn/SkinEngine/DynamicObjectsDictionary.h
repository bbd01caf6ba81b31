#pragma once

#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "Quarn/Core/EventProvider.h"
#include "Quarn/Core/MessageLog.h"
#include "Quarn/Core/Ownership.h"
#include "Quarn/Runtime/DynamicObjectsDictionary.h"

namespace Quarn {
namespace SkinEngine {

// The dictionary of a skin model, with the log that receives the duplicate-id error and events
// around every addition and removal.
class ISkinDynamicObjectsDictionary : public virtual Runtime::IDynamicObjectsDictionary
{
public:
    struct Entry
    {
        const char* id;
        Runtime::IDynamicObject* object;
    };

    // Returns the previous log; null detaches it.
    virtual Core::IMessageLog* SetLog(Core::IMessageLog* log) = 0;
    virtual Core::IMessageLog* GetLog() const = 0;
    // Fired after an object was added and before one is removed, so that listeners still find
    // it by its id. Clear fires neither.
    virtual Core::TIArgEventProvider<Entry&>& GetAddedEvent() = 0;
    virtual Core::TIArgEventProvider<Entry&>& GetRemovedEvent() = 0;
};

// Objects by id, walked in the order they were added.
class CDynamicObjectsDictionary : public virtual ISkinDynamicObjectsDictionary
{
public:
    explicit CDynamicObjectsDictionary(Core::IMessageLog* log = nullptr);
    ~CDynamicObjectsDictionary() override;

    CDynamicObjectsDictionary(const CDynamicObjectsDictionary&) = delete;
    CDynamicObjectsDictionary& operator=(const CDynamicObjectsDictionary&) = delete;

    void Clear() override;
    // A null id counts as "".
    bool Add(const char* id, Runtime::IDynamicObject* object, bool owned) override;
    Runtime::IDynamicObject* Detach(const char* id, int* owned) override;
    void Delete(const char* id) override;
    Runtime::IDynamicObject* Find(const char* id) const override;
    Containers::IIterator<Runtime::IDynamicObject>* NewObjectIterator() override;
    Containers::IConstIterator<Runtime::IDynamicObject>* NewConstObjectIterator() const override;
    Containers::IConstValueIterator<const char*>* NewIdIterator() const override;

    Core::IMessageLog* SetLog(Core::IMessageLog* log) override;
    Core::IMessageLog* GetLog() const override;
    Core::TIArgEventProvider<Entry&>& GetAddedEvent() override;
    Core::TIArgEventProvider<Entry&>& GetRemovedEvent() override;

    int GetCount() const { return int(entries.size()); }

    // Calls visit(id, object) for every entry in order; the dictionary must not change meanwhile.
    template <class Visit>
    void ForEach(Visit visit) const
    {
        for (const CEntry& entry : entries)
            visit(entry.id.c_str(), entry.holder->Get());
    }

    struct CEntry
    {
        std::string id;
        std::unique_ptr<Core::TOwnership<Runtime::IDynamicObject>> holder;
    };
    typedef std::list<CEntry> Entries;

private:
    // Unlinks the entry of id after its removed event; null when a listener already removed it.
    std::unique_ptr<Core::TOwnership<Runtime::IDynamicObject>> Remove(const char* id);

    Entries entries;
    // Keyed by views of the entries' own ids: looking an id up (removing an object) makes no
    // string, so taking a collection item's objects out allocates nothing.
    std::unordered_map<std::string_view, Entries::iterator> index;
    Core::IMessageLog* log;
    Core::TArgEventProvider<Entry&> added;
    Core::TArgEventProvider<Entry&> removed;
};

}  // namespace SkinEngine
}  // namespace Quarn
