#pragma once

#include <type_traits>

namespace Quarn {
namespace Core {

// Every callback of the framework is one of these four command interfaces.
class ICommand
{
public:
    virtual void Execute() = 0;
    virtual ~ICommand() {}
};

template <class A>
class TIArgCommand
{
public:
    virtual void Execute(A argument) = 0;
    virtual ~TIArgCommand() {}
};

template <class R>
class TIReturnCommand
{
public:
    virtual R Execute() = 0;
    virtual ~TIReturnCommand() {}
};

template <class R, class A>
class TIArgReturnCommand
{
public:
    virtual R Execute(A argument) = 0;
    virtual ~TIArgReturnCommand() {}
};

// A command bound to one target object and one of its member functions. The target is
// borrowed: a command never deletes or retains it. A virtual member reaches the target's
// override, because the call goes through the member pointer.
template <class T>
class TCommand : public virtual ICommand
{
public:
    typedef T Target;
    typedef void (T::*Member)();

    TCommand(T* target, Member member) : member(member), target(target) {}

    void Execute() override { (target->*member)(); }

    T* GetTarget() const { return target; }
    Member GetMember() const { return member; }

private:
    Member member;
    T* target;
};

template <class T>
class TConstCommand : public virtual ICommand
{
public:
    typedef const T Target;
    typedef void (T::*Member)() const;

    TConstCommand(const T* target, Member member) : member(member), target(target) {}

    void Execute() override { (target->*member)(); }

    const T* GetTarget() const { return target; }
    Member GetMember() const { return member; }

private:
    Member member;
    const T* target;
};

template <class T, class A>
class TArgCommand : public virtual TIArgCommand<A>
{
public:
    typedef T Target;
    typedef A Argument;
    typedef void (T::*Member)(A);

    TArgCommand(T* target, Member member) : member(member), target(target) {}

    void Execute(A argument) override { (target->*member)(argument); }

    T* GetTarget() const { return target; }
    Member GetMember() const { return member; }

private:
    Member member;
    T* target;
};

template <class T, class A>
class TConstArgCommand : public virtual TIArgCommand<A>
{
public:
    typedef const T Target;
    typedef A Argument;
    typedef void (T::*Member)(A) const;

    TConstArgCommand(const T* target, Member member) : member(member), target(target) {}

    void Execute(A argument) override { (target->*member)(argument); }

    const T* GetTarget() const { return target; }
    Member GetMember() const { return member; }

private:
    Member member;
    const T* target;
};

template <class T, class R>
class TReturnCommand : public virtual TIReturnCommand<R>
{
public:
    typedef T Target;
    typedef R (T::*Member)();

    TReturnCommand(T* target, Member member) : member(member), target(target) {}

    R Execute() override { return (target->*member)(); }

    T* GetTarget() const { return target; }
    Member GetMember() const { return member; }

private:
    Member member;
    T* target;
};

template <class T, class R, class A>
class TArgReturnCommand : public virtual TIArgReturnCommand<R, A>
{
public:
    typedef T Target;
    typedef A Argument;
    typedef R (T::*Member)(A);

    TArgReturnCommand(T* target, Member member) : member(member), target(target) {}

    R Execute(A argument) override { return (target->*member)(argument); }

    T* GetTarget() const { return target; }
    Member GetMember() const { return member; }

private:
    Member member;
    T* target;
};

namespace Private {
// What an argument wrapper keeps of its argument: a copy when the argument's type can be
// copied (a rectangle passed by const reference must not dangle once the caller's temporary
// is gone), the reference itself for objects the member is meant to change and for
// interfaces and other objects that cannot be copied.
template <class A>
struct TStoredArgumentOf
{
    typedef typename std::decay<A>::type Value;
    static const bool isMutableReference =
        std::is_lvalue_reference<A>::value && !std::is_const<typename std::remove_reference<A>::type>::value;
    typedef typename std::conditional<!isMutableReference && std::is_copy_constructible<Value>::value &&
                                          !std::is_abstract<Value>::value,
                                      Value, A>::type Type;
};
template <class A>
using TStoredArgument = typename TStoredArgumentOf<A>::Type;
}  // namespace Private

// Turns a one-argument command (TArgCommand or TConstArgCommand) into a plain command by
// storing the argument; every execution passes the same stored argument. It calls the bound
// member directly, not through the embedded command's Execute.
template <class C>
class TArgCommandWrapper : public virtual ICommand
{
public:
    typedef typename C::Argument Argument;

    TArgCommandWrapper(const C& command, Argument argument) : command(command), argument(argument) {}
    TArgCommandWrapper(typename C::Target* target, typename C::Member member, Argument argument)
        : command(target, member), argument(argument)
    {}

    void Execute() override { (command.GetTarget()->*command.GetMember())(argument); }

    const C& GetCommand() const { return command; }

private:
    C command;
    Private::TStoredArgument<Argument> argument;
};

}  // namespace Core
}  // namespace Quarn
