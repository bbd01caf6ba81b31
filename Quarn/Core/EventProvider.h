#pragma once

#include <iterator>
#include <list>
#include <memory>
#include <unordered_map>

#include "Quarn/Core/Command.h"

namespace Quarn {
namespace Core {

// The source side of a notification: interested objects register commands as listeners.
// Providers never own their listeners; RemoveListener with deleteIt set deletes the command
// and clears the caller's pointer.
class IEventProvider
{
public:
    virtual void AddListener(ICommand* listener) = 0;
    virtual void AddListener(ICommand& listener) = 0;
    virtual void RemoveListener(ICommand*& listener, bool deleteIt) = 0;
    virtual void RemoveListener(ICommand* listener) = 0;
    virtual ~IEventProvider() {}
};

class INotify
{
public:
    virtual void Notify() const = 0;
    virtual ~INotify() {}
};

template <class A>
class TIArgEventProvider
{
public:
    virtual void AddListener(TIArgCommand<A>* listener) = 0;
    virtual void AddListener(TIArgCommand<A>& listener) = 0;
    virtual void RemoveListener(TIArgCommand<A>*& listener, bool deleteIt) = 0;
    virtual void RemoveListener(TIArgCommand<A>* listener) = 0;
    virtual ~TIArgEventProvider() {}
};

template <class A>
class TIArgNotify
{
public:
    virtual void Notify(A argument) const = 0;
    virtual ~TIArgNotify() {}
};

namespace Private {

// The listener list shared by the plain and the argument providers.
//
// A notification walks the list once and marks the entry it runs as busy; a busy entry is
// skipped by nested notifications, so a listener is never re-entered. A walk only ever stands
// on a busy entry, so entries that are not busy can be unlinked at once. The entry of a
// running listener that is removed (possibly by the listener itself, possibly deleting
// itself) is only marked: the walk that runs it unlinks it after the listener returns, and
// meanwhile every walk treats it as gone.
//
// Removal must not cost more the more others the list holds: a skin binds thousands of widgets to
// one object (and each widget, while it is built, to a placeholder shared by all), and each one's
// removal walking all the others made its open and close quadratic. A list that has held more
// than a few listeners finds them through an index from the listener to its entries, which holds
// exactly the entries not marked removed; a walk never reads it, and only Add fills it (the one
// operation that allocates). The many lists of one or two listeners keep no index and walk.
//
// A listener may also destroy the provider itself (a button's action unloading the skin that
// holds the button): every running walk keeps a frame on its own stack, chained from the list,
// and the list's destructor marks them all, so each walk stops at once without touching the list
// again. The frame costs a pointer swap per walk and a test per listener, and no allocation.
template <class L>
class TListenerList
{
public:
    TListenerList() {}
    ~TListenerList()
    {
        for (CWalk* walk = walks; walk != nullptr; walk = walk->outer)
            walk->destroyed = true;
    }
    TListenerList(const TListenerList&) = delete;
    TListenerList& operator=(const TListenerList&) = delete;

    void Add(L* listener)
    {
        if (listener == nullptr)
            return;
        items.push_back(CItem{listener, false, false});
        try
        {
            if (index)
                index->emplace(listener, std::prev(items.end()));
            else if (live >= kUnindexed)
                MakeIndex();
        }
        catch (...)
        {
            // Memory ran out: the list stays as it was.
            items.pop_back();
            throw;
        }
        ++live;
    }

    void Remove(L* listener)
    {
        if (!index)
        {
            for (auto it = items.begin(); it != items.end();)
            {
                if (it->listener != listener || it->removed)
                    ++it;
                else
                    it = Unlink(it);
            }
            return;
        }
        const auto entries = index->equal_range(listener);
        for (auto entry = entries.first; entry != entries.second; ++entry)
            Unlink(entry->second);
        index->erase(entries.first, entries.second);
    }

    void Remove(L*& listener, bool deleteIt)
    {
        if (listener == nullptr)
            return;
        Remove(listener);
        if (deleteIt)
        {
            // The pointer may live in the object itself: cleared before the deletion.
            auto* doomed = listener;
            listener = nullptr;
            delete doomed;
        }
    }

    // Returns false when a listener destroyed the list: the caller's owner is gone too, and
    // nothing of it may be touched any more.
    template <class Run>
    bool Walk(const Run& run)
    {
        CWalk walk(*this);
        for (auto it = items.begin(); it != items.end();)
        {
            if (it->busy || it->removed)
            {
                ++it;
                continue;
            }
            it->busy = true;
            try
            {
                run(it->listener);
            }
            catch (...)
            {
                // A listener that failed (memory running out in a timer's work) leaves the list
                // as it found it, so that it is notified again later, or unlinked if removed.
                if (!walk.destroyed)
                {
                    it->busy = false;
                    if (it->removed)
                        items.erase(it);
                }
                throw;
            }
            if (walk.destroyed)
                return false;
            it->busy = false;
            if (it->removed)
                it = items.erase(it);
            else
                ++it;
        }
        return true;
    }

    int GetCount() const { return live; }

private:
    struct CItem
    {
        L* listener;   // borrowed
        bool busy;     // its listener is running
        bool removed;  // removed while running; unlinked when the run ends
    };
    typedef typename std::list<CItem>::iterator ItemIterator;
    typedef std::unordered_multimap<const L*, ItemIterator> Index;
    // Lists of up to this many listeners walk to remove one.
    static const int kUnindexed = 8;

    // Removes the entry: at once, or marked when its listener is running (its walk unlinks it).
    // Returns the entry after it.
    ItemIterator Unlink(ItemIterator item)
    {
        --live;
        if (!item->busy)
            return items.erase(item);
        item->removed = true;
        return std::next(item);
    }

    // The index of the entries not removed, the last one added included; made whole or not at all.
    void MakeIndex()
    {
        std::unique_ptr<Index> made(new Index());
        made->reserve(size_t(live) + 1);
        for (auto it = items.begin(); it != items.end(); ++it)
            if (!it->removed)
                made->emplace(it->listener, it);
        index = std::move(made);
    }

    // The frame of one running walk; nested walks (a listener notifying its own provider again)
    // stack up, innermost first.
    struct CWalk
    {
        explicit CWalk(TListenerList& list) : list(list), outer(list.walks) { list.walks = this; }
        ~CWalk()
        {
            if (!destroyed)
                list.walks = outer;
        }
        CWalk(const CWalk&) = delete;
        CWalk& operator=(const CWalk&) = delete;

        TListenerList& list;
        CWalk* outer;
        bool destroyed = false;
    };

    std::list<CItem> items;
    // A listener's entries that are not marked removed (a listener added twice has two), once the
    // list has held more than kUnindexed; kept from then on.
    std::unique_ptr<Index> index;
    int live = 0;            // entries not marked removed
    CWalk* walks = nullptr;  // the innermost running walk
};

}  // namespace Private

// Runs its listeners in registration order on Notify. No lock: all operations on one provider
// come from one thread at a time.
class CEventProvider : public virtual IEventProvider, public virtual INotify
{
public:
    CEventProvider() {}
    // Frees the entries; listener commands are never deleted here. It may run inside one of the
    // provider's own listeners: the running notifications then stop.
    ~CEventProvider() override {}

    CEventProvider(const CEventProvider&) = delete;
    CEventProvider& operator=(const CEventProvider&) = delete;

    // Appends; a command added twice runs twice per notification. A null command is ignored.
    void AddListener(ICommand* listener) override { list.Add(listener); }
    void AddListener(ICommand& listener) override { list.Add(&listener); }
    // Removes every entry of the command; with deleteIt also deletes it (even when it was not
    // registered) and clears the caller's pointer. A null pointer does nothing.
    void RemoveListener(ICommand*& listener, bool deleteIt) override { list.Remove(listener, deleteIt); }
    // Removes every entry of the command without deleting it.
    void RemoveListener(ICommand* listener) override { list.Remove(listener); }
    // A listener may destroy the provider (with its owner): the notification then stops at once
    // and the remaining listeners are not run.
    void Notify() const override { RunListeners(); }

    // Number of registered entries (duplicates counted).
    int GetListenerCount() const { return list.GetCount(); }

protected:
    // The walk of Notify; false when a listener destroyed the provider.
    bool RunListeners() const
    {
        return list.Walk([](ICommand* listener) { listener->Execute(); });
    }

private:
    mutable Private::TListenerList<ICommand> list;
};

template <class A>
class TArgEventProvider : public virtual TIArgEventProvider<A>, public virtual TIArgNotify<A>
{
public:
    TArgEventProvider() {}
    ~TArgEventProvider() override {}

    TArgEventProvider(const TArgEventProvider&) = delete;
    TArgEventProvider& operator=(const TArgEventProvider&) = delete;

    void AddListener(TIArgCommand<A>* listener) override { list.Add(listener); }
    void AddListener(TIArgCommand<A>& listener) override { list.Add(&listener); }
    void RemoveListener(TIArgCommand<A>*& listener, bool deleteIt) override { list.Remove(listener, deleteIt); }
    void RemoveListener(TIArgCommand<A>* listener) override { list.Remove(listener); }
    // As CEventProvider::Notify: stops at once when a listener destroyed the provider.
    void Notify(A argument) const override
    {
        list.Walk([&argument](TIArgCommand<A>* listener) { listener->Execute(argument); });
    }

    int GetListenerCount() const { return list.GetCount(); }

private:
    mutable Private::TListenerList<TIArgCommand<A>> list;
};

}  // namespace Core
}  // namespace Quarn
