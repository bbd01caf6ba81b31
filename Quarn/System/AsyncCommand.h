#pragma once

#include <memory>

#include "Quarn/Core/AutoLock.h"
#include "Quarn/Core/Command.h"
#include "Quarn/System/CriticalSection.h"
#include "Quarn/System/ThreadInvoker.h"

namespace Quarn {
namespace System {

// A command whose execution only posts a member call of T to an invoker, so that an action
// triggered anywhere runs later on the invoker's thread. Each execution posts one call, so two
// executions before the first call has run make the member run twice.
//
// A posted call never outlives its TAsyncCommand: the call holds a shared record that the
// destructor marks dead, and a call that finds it dead does nothing. The record's lock is held
// while the member runs, so a destructor on another thread waits for a running call.
template <class T>
class TAsyncCommand : public Core::ICommand
{
public:
    typedef typename Core::TCommand<T>::Member Member;

    TAsyncCommand(T* target, Member member, IThreadInvoker* invoker)
        : state(std::make_shared<CState>(target, member)), invoker(invoker)
    {}

    ~TAsyncCommand() override
    {
        Core::CAutoLock guard(state->lock);
        state->alive = false;
    }

    TAsyncCommand(const TAsyncCommand&) = delete;
    TAsyncCommand& operator=(const TAsyncCommand&) = delete;

    void Execute() override { invoker->Post(new CPostedCall(state), true); }

    const Core::TCommand<T>& GetCommand() const { return state->command; }

private:
    struct CState
    {
        CState(T* target, Member member) : command(target, member), alive(true) {}
        Core::TCommand<T> command;
        CCriticalSection lock;
        bool alive;
    };

    class CPostedCall : public virtual Core::ICommand
    {
    public:
        explicit CPostedCall(const std::shared_ptr<CState>& state) : state(state) {}
        void Execute() override
        {
            Core::CAutoLock guard(state->lock);
            if (state->alive)
                state->command.Execute();
        }

    private:
        std::shared_ptr<CState> state;
    };

    std::shared_ptr<CState> state;
    IThreadInvoker* invoker;
};

}  // namespace System
}  // namespace Quarn
