#pragma once

#include "Quarn/Core/Command.h"
#include "Quarn/Core/EventProvider.h"
#include "Quarn/DataModel/Action.h"
#include "Quarn/DataModel/ActionInfo.h"
#include "Quarn/System/AsyncCommand.h"

namespace Quarn {
namespace DataModel {
namespace Objects {

// The parts of an action an owner may give: what says whether the action is enabled, what it
// does when told to enable or disable it, and the event on which it reports that change.
template <class T>
struct TActionMembers
{
    typedef void (T::*Execute)();
    typedef bool (T::*IsEnabled)() const;
    typedef void (T::*SetEnabled)(bool);
    typedef Core::IEventProvider& (T::*EnabledEvent)();
};

// Listens to the owner's enabled event, when there is one, for as long as the wrapper lives, and
// passes it on as the wrapper's own enabled-changed event.
template <class T>
class TOwnerEnabledEvent
{
public:
    typedef typename TActionMembers<T>::EnabledEvent Getter;

    TOwnerEnabledEvent(T* owner, Getter getter)
        : owner(owner), getter(getter), listener(this, &TOwnerEnabledEvent::Forward)
    {
        if (getter != nullptr)
            (owner->*getter)().AddListener(&listener);
    }
    ~TOwnerEnabledEvent()
    {
        if (getter != nullptr)
            (owner->*getter)().RemoveListener(&listener);
    }
    TOwnerEnabledEvent(const TOwnerEnabledEvent&) = delete;
    TOwnerEnabledEvent& operator=(const TOwnerEnabledEvent&) = delete;

    bool HasOwnerEvent() const { return getter != nullptr; }
    Core::IEventProvider& GetEvent() const { return changed; }
    void Notify() const { changed.Notify(); }

private:
    void Forward() { changed.Notify(); }

    T* owner;
    Getter getter;
    mutable Core::CEventProvider changed;
    Core::TCommand<TOwnerEnabledEvent> listener;
};

// A named action whose work and enabled state are members of an owner. Execution runs the work
// at once and does not look at the enabled state: whoever offers the action (a menu, a skin)
// tests it.
template <class T>
class TActionWrapper : public virtual IAction
{
public:
    typedef TActionMembers<T> Members;

    TActionWrapper(T* owner, typename Members::Execute execute, typename Members::IsEnabled isEnabled = nullptr,
                   typename Members::EnabledEvent enabledEvent = nullptr,
                   typename Members::SetEnabled setEnabled = nullptr)
        : command(owner, execute), isEnabledQuery(isEnabled), setEnabledHook(setEnabled), owner(owner),
          enabledEvent(owner, enabledEvent), enabled(true)
    {}
    TActionWrapper(const TActionWrapper&) = delete;
    TActionWrapper& operator=(const TActionWrapper&) = delete;

    // The owner's answer when it has a query (kept as the state), else the state last set.
    bool IsEnabled() const override
    {
        if (isEnabledQuery != nullptr)
            enabled = (owner->*isEnabledQuery)();
        return enabled;
    }
    Core::IEventProvider& GetEnabledChangedEvent() const override { return enabledEvent.GetEvent(); }
    Core::IEventProvider& GetEnabledEvent() const { return enabledEvent.GetEvent(); }
    const IConstActionInfo& GetInfo() const override { return info; }
    CActionInfo& GetInfo() { return info; }

    // A change reaches the owner's hook; the wrapper reports it itself unless the owner has both
    // a hook and an event of its own, which then reports it.
    void SetEnabled(bool value) override
    {
        if (value == enabled)
            return;
        enabled = value;
        if (setEnabledHook != nullptr)
            (owner->*setEnabledHook)(value);
        if (setEnabledHook == nullptr || !enabledEvent.HasOwnerEvent())
            enabledEvent.Notify();
    }
    void Execute() override { command.Execute(); }

private:
    CActionInfo info;
    Core::TCommand<T> command;
    typename Members::IsEnabled isEnabledQuery;
    typename Members::SetEnabled setEnabledHook;
    T* owner;
    TOwnerEnabledEvent<T> enabledEvent;
    mutable bool enabled;
};

// A named action whose work is posted to a thread invoker: execution returns at once and the
// work runs later on the invoker's thread, never after the wrapper is gone. Its enabled state is
// only ever the owner's answer.
template <class T>
class TConstAsyncActionWrapper : public virtual IAction
{
public:
    typedef TActionMembers<T> Members;

    TConstAsyncActionWrapper(System::IThreadInvoker* invoker, T* owner, typename Members::Execute execute,
                             typename Members::IsEnabled isEnabled = nullptr,
                             typename Members::EnabledEvent enabledEvent = nullptr)
        : command(owner, execute, invoker), isEnabledQuery(isEnabled), owner(owner),
          enabledEvent(owner, enabledEvent)
    {}
    TConstAsyncActionWrapper(const TConstAsyncActionWrapper&) = delete;
    TConstAsyncActionWrapper& operator=(const TConstAsyncActionWrapper&) = delete;

    bool IsEnabled() const override { return isEnabledQuery == nullptr || (owner->*isEnabledQuery)(); }
    Core::IEventProvider& GetEnabledChangedEvent() const override { return enabledEvent.GetEvent(); }
    Core::IEventProvider& GetEnabledEvent() const { return enabledEvent.GetEvent(); }
    const IConstActionInfo& GetInfo() const override { return info; }
    CActionInfo& GetInfo() { return info; }
    // The state is the owner's: there is nothing to set.
    void SetEnabled(bool) override {}
    void Execute() override { command.Execute(); }

private:
    CActionInfo info;
    System::TAsyncCommand<T> command;
    typename Members::IsEnabled isEnabledQuery;
    T* owner;
    TOwnerEnabledEvent<T> enabledEvent;
};

}  // namespace Objects
}  // namespace DataModel
}  // namespace Quarn
