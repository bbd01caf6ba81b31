#pragma once

#include <functional>
#include <string>
#include <type_traits>

#include "Quarn/Core/Command.h"
#include "Quarn/Core/Disconnect.h"
#include "Quarn/SkinEngine/DynamicObjectsDictionary.h"
#include "Quarn/SkinEngine/SkinObjects.h"

namespace Quarn {
namespace SkinEngine {

// The deferred connections of a model: each finds one object by id, as the interface S, once
// every object of the model exists, and hands it to a member of its target. A failed lookup is
// reported through the dictionary's log (FindSkinObject), leaves the target untouched and makes
// Execute return false. The commands own nothing but their copy of the id.
//
// The three forms differ only in how the member receives the object: a pointer
// (TConnectCommand), a reference (TConnectByRefCommand), or the id and a reference
// (TConnectByRefWithIdCommand, for targets that bind several named sources).
//
// What any of them connected can be asked once it ran (ISkinConnection): the id, and what lets
// the target go of the object should the object be removed (the fallback command, if one was
// set, else the target's own Disconnect), so that the model can guard the target.
class ISkinConnection
{
public:
    virtual const char* GetId() const = 0;
    // Null unless the target can disconnect (links, value parameters, recorders and the like).
    virtual Core::IDisconnect* GetDisconnect() const = 0;
    // Null unless set; not owned.
    virtual Core::ICommand* GetFallback() const = 0;
    virtual ~ISkinConnection() {}
};

template <class T, class S, class Member>
class TBaseConnectCommand : public virtual Core::TIReturnCommand<bool>, public virtual ISkinConnection
{
public:
    TBaseConnectCommand(const ISkinDynamicObjectsDictionary* dictionary, T* target, Member member, const char* id)
        : dictionary(dictionary), target(target), member(member), id(id != nullptr ? id : "")
    {}

    TBaseConnectCommand(const TBaseConnectCommand&) = delete;
    TBaseConnectCommand& operator=(const TBaseConnectCommand&) = delete;

    const char* GetId() const override { return id.c_str(); }
    T* GetTarget() const { return target; }
    // The command (owned by the caller, alive as long as the connection) that hands the target
    // another object in place of a removed one.
    void SetFallback(Core::ICommand* command) { fallback = command; }
    Core::ICommand* GetFallback() const override { return fallback; }
    Core::IDisconnect* GetDisconnect() const override
    {
        if constexpr (std::is_base_of<Core::IDisconnect, T>::value)
            return target;
        else if constexpr (std::is_polymorphic<T>::value)
            return dynamic_cast<Core::IDisconnect*>(target);
        else
            return nullptr;
    }

protected:
    S* Find() const
    {
        if (dictionary == nullptr || target == nullptr)
            return nullptr;
        return FindSkinObject<S>(*dictionary, id.c_str(), true);
    }

    const ISkinDynamicObjectsDictionary* dictionary;
    T* target;
    Member member;
    std::string id;
    Core::ICommand* fallback = nullptr;
};

template <class T, class S, class Member = void (T::*)(S*)>
class TConnectCommand : public TBaseConnectCommand<T, S, Member>
{
public:
    TConnectCommand(const ISkinDynamicObjectsDictionary* dictionary, T* target, Member member, const char* id)
        : TBaseConnectCommand<T, S, Member>(dictionary, target, member, id)
    {}

    bool Execute() override
    {
        S* found = this->Find();
        if (found == nullptr)
            return false;
        std::invoke(this->member, this->target, found);
        return true;
    }
};

template <class T, class S, class Member = void (T::*)(S&)>
class TConnectByRefCommand : public TBaseConnectCommand<T, S, Member>
{
public:
    TConnectByRefCommand(const ISkinDynamicObjectsDictionary* dictionary, T* target, Member member, const char* id)
        : TBaseConnectCommand<T, S, Member>(dictionary, target, member, id)
    {}

    bool Execute() override
    {
        S* found = this->Find();
        if (found == nullptr)
            return false;
        std::invoke(this->member, this->target, *found);
        return true;
    }
};

template <class T, class S, class Member = void (T::*)(const char*, S&)>
class TConnectByRefWithIdCommand : public TBaseConnectCommand<T, S, Member>
{
public:
    TConnectByRefWithIdCommand(const ISkinDynamicObjectsDictionary* dictionary, T* target, Member member, const char* id)
        : TBaseConnectCommand<T, S, Member>(dictionary, target, member, id)
    {}

    bool Execute() override
    {
        S* found = this->Find();
        if (found == nullptr)
            return false;
        // Binders that take the source by pointer (the formula objects) are served as well.
        if constexpr (std::is_invocable<Member, T*, const char*, S&>::value)
            std::invoke(this->member, this->target, this->id.c_str(), *found);
        else
            std::invoke(this->member, this->target, this->id.c_str(), found);
        return true;
    }
};

}  // namespace SkinEngine
}  // namespace Quarn
