/*
 * Stores objects in a list kept in insertion order, each entry holding its id and an ownership
 * holder for the object. A hash index maps a view of each entry's own id to its list position.
 * List nodes do not move when other entries come and go, so the index stays valid. Add links the
 * entry and then fires the added event. Remove fires the removed event while the entry can still
 * be found, looks it up again, and only then unlinks it.
 */
#include "Quarn/SkinEngine/DynamicObjectsDictionary.h"

namespace Quarn {
namespace SkinEngine {

namespace {

typedef CDynamicObjectsDictionary::Entries Entries;

// A two-way walk over the entries; null past either end.
class CObjectIterator : public virtual Containers::IIterator<Runtime::IDynamicObject>
{
public:
    // Starts at the end: GetCurrent is null until First or Last is called.
    explicit CObjectIterator(Entries& entries) : entries(entries), current(entries.end()) {}

    bool IsEnd() override { return current == entries.end(); }
    void SetToEnd() override { current = entries.end(); }
    Runtime::IDynamicObject* First() override
    {
        current = entries.begin();
        return GetCurrent();
    }
    Runtime::IDynamicObject* Next() override
    {
        if (current != entries.end())
            ++current;
        return GetCurrent();
    }
    Runtime::IDynamicObject* GetCurrent() const override
    {
        return current == entries.end() ? nullptr : current->holder->Get();
    }
    Runtime::IDynamicObject* GetCurrent() override
    {
        return current == entries.end() ? nullptr : current->holder->Get();
    }
    Runtime::IDynamicObject* Last() override
    {
        // An empty list stays at the end, since prev(end) needs an element.
        current = entries.empty() ? entries.end() : std::prev(entries.end());
        return GetCurrent();
    }
    Runtime::IDynamicObject* Previous() override
    {
        // Before the first entry the walk is at its end, as past the last one.
        if (current == entries.begin())
            current = entries.end();
        else if (current != entries.end())
            --current;
        return GetCurrent();
    }

private:
    Entries& entries;
    Entries::iterator current;
};

// Adapter for the standard const iterator; the const_cast removes any const that the holder's Get
// returns through a const entry.
struct CObjectOfEntry
{
    static Runtime::IDynamicObject* Convert(const CDynamicObjectsDictionary::CEntry& entry)
    {
        return const_cast<Runtime::IDynamicObject*>(entry.holder->Get());
    }
};

class CIdIterator : public virtual Containers::IConstValueIterator<const char*>
{
public:
    explicit CIdIterator(const Entries& entries) : entries(entries), current(entries.end()) {}

    bool IsEnd() override { return current == entries.end(); }
    void GoToEnd() override { current = entries.end(); }
    void First() override { current = entries.begin(); }
    void Next() override
    {
        if (current != entries.end())
            ++current;
    }
    // Call only while IsEnd is false.
    const char* GetValue() override { return current->id.c_str(); }

private:
    const Entries& entries;
    Entries::const_iterator current;
};

}  // namespace

CDynamicObjectsDictionary::CDynamicObjectsDictionary(Core::IMessageLog* log) : log(log) {}

CDynamicObjectsDictionary::~CDynamicObjectsDictionary()
{
    Clear();
}

void CDynamicObjectsDictionary::Clear()
{
    // Taken out first: an object deleted here may reach the dictionary again.
    Entries doomed;
    doomed.swap(entries);
    // The index goes first, so a lookup made while entries are destroyed finds nothing instead of
    // a dying entry; no removed events fire.
    index.clear();
    doomed.clear();
}

bool CDynamicObjectsDictionary::Add(const char* id, Runtime::IDynamicObject* object, bool owned)
{
    // An owned object is ours from here, even when its holder cannot be made.
    std::unique_ptr<Runtime::IDynamicObject> taken(owned ? object : nullptr);
    std::unique_ptr<Core::TOwnership<Runtime::IDynamicObject>> holder(
        new Core::TOwnership<Runtime::IDynamicObject>(object, owned));
    // The holder now carries an owned object, so taken lets it go.
    taken.release();
    const std::string key = id != nullptr ? id : "";
    // A duplicate id is refused and the holder is destroyed on return, so an owned object passed
    // in is deleted and an unowned one is left alone.
    if (index.find(key) != index.end())
    {
        if (log != nullptr)
        {
            const std::string text = "'" + key + "' : this object identifier already exists, use another identifier.";
            log->AddMessage(Core::IMessageLog::eError, text.c_str(), 0);
        }
        return false;
    }
    // The index key views the id inside the list node, which never moves, so the entry is linked
    // before it is indexed.
    entries.push_back(CEntry{key, std::move(holder)});
    Entries::iterator stored = std::prev(entries.end());
    index.emplace(std::string_view(stored->id), stored);
    // Fired after indexing, so a listener can already Find the new object.
    Entry entry{stored->id.c_str(), object};
    added.Notify(entry);
    return true;
}

std::unique_ptr<Core::TOwnership<Runtime::IDynamicObject>> CDynamicObjectsDictionary::Remove(const char* id)
{
    auto found = index.find(id);
    if (found == index.end())
        return nullptr;
    Core::TOwnership<Runtime::IDynamicObject>* holder = found->second->holder.get();
    Entry entry{id, holder->Get()};
    removed.Notify(entry);
    // A listener may have removed or replaced the entry meanwhile.
    found = index.find(id);
    // If a listener replaced the entry under the same id, the holder differs; the new entry stays
    // and null is returned.
    if (found == index.end() || found->second->holder.get() != holder)
        return nullptr;
    // Moved out before erase so the object survives its entry; the caller decides what becomes of
    // it.
    std::unique_ptr<Core::TOwnership<Runtime::IDynamicObject>> taken = std::move(found->second->holder);
    // The key views the entry's id: out of the index before the entry goes.
    const Entries::iterator stored = found->second;
    index.erase(found);
    entries.erase(stored);
    return taken;
}

Runtime::IDynamicObject* CDynamicObjectsDictionary::Detach(const char* id, int* owned)
{
    // Checked first because Remove looks the id up as a string view, which needs a non-null id.
    if (id == nullptr || index.find(id) == index.end())
        return nullptr;
    std::unique_ptr<Core::TOwnership<Runtime::IDynamicObject>> holder = Remove(id);
    if (!holder)
        return nullptr;
    // owned is written only when an object is returned.
    if (owned != nullptr)
        *owned = holder->IsOwned() ? 1 : 0;
    return holder->Detach();
}

void CDynamicObjectsDictionary::Delete(const char* id)
{
    if (id == nullptr)
        return;
    // The holder that Remove returns is destroyed at once, deleting an owned object.
    Remove(id);
}

Runtime::IDynamicObject* CDynamicObjectsDictionary::Find(const char* id) const
{
    if (id == nullptr)
        return nullptr;
    auto found = index.find(id);
    return found == index.end() ? nullptr : found->second->holder->Get();
}

Containers::IIterator<Runtime::IDynamicObject>* CDynamicObjectsDictionary::NewObjectIterator()
{
    // The caller owns the iterator; it refers to this list, so it must not outlive the dictionary
    // or keep a position whose entry was removed.
    return new CObjectIterator(entries);
}

Containers::IConstIterator<Runtime::IDynamicObject>* CDynamicObjectsDictionary::NewConstObjectIterator() const
{
    return new Containers::TStdConstIterator<Runtime::IDynamicObject, Entries, CObjectOfEntry>(entries);
}

Containers::IConstValueIterator<const char*>* CDynamicObjectsDictionary::NewIdIterator() const
{
    return new CIdIterator(entries);
}

Core::IMessageLog* CDynamicObjectsDictionary::SetLog(Core::IMessageLog* newLog)
{
    Core::IMessageLog* previous = log;
    log = newLog;
    return previous;
}

Core::IMessageLog* CDynamicObjectsDictionary::GetLog() const
{
    return log;
}

Core::TIArgEventProvider<ISkinDynamicObjectsDictionary::Entry&>& CDynamicObjectsDictionary::GetAddedEvent()
{
    return added;
}

Core::TIArgEventProvider<ISkinDynamicObjectsDictionary::Entry&>& CDynamicObjectsDictionary::GetRemovedEvent()
{
    return removed;
}

}  // namespace SkinEngine
}  // namespace Quarn
