#pragma once

#include <atomic>
#include <memory>
#include <utility>

#include "Quarn/Core/Command.h"
#include "Quarn/System/ThreadInvoker.h"

namespace Quarn {
namespace System {

// Runs a callable as a command (for Invoke and Post of one-off work).
template <class F>
class TCallCommand : public virtual Core::ICommand
{
public:
    explicit TCallCommand(F call) : call(std::move(call)) {}
    void Execute() override { call(); }

private:
    F call;
};

template <class F>
Core::ICommand* NewCallCommand(F call)
{
    return new TCallCommand<F>(std::move(call));
}

// Runs a call on the invoker's thread and waits for it. An invoker whose loop no longer runs
// cannot run it: the call is then made on the calling thread, since nothing runs on the other
// thread any more.
template <class F>
void InvokeOrRunHere(IThreadInvoker& invoker, F call)
{
    bool ran = false;
    invoker.Invoke(NewCallCommand([&] {
                       call();
                       ran = true;
                   }),
                   true);
    if (!ran)
        call();
}

// Posts a command of its owner to an invoker so that the queued entry may outlive the owner:
// every post is a small owned command that shares a liveness token with the poster, and the
// poster's destructor (or Cancel) clears it, so an entry still queued when its owner is gone
// is released unrun, whether the invoker runs it later or discards it.
//
// Cancel must happen on the invoker's thread (where the entries run), which the owners of a
// consumer-side proxy do: they are created and destroyed there.
class CCancellablePoster
{
public:
    CCancellablePoster() : alive(std::make_shared<std::atomic<bool>>(true)) {}
    ~CCancellablePoster() { Cancel(); }
    CCancellablePoster(const CCancellablePoster&) = delete;
    CCancellablePoster& operator=(const CCancellablePoster&) = delete;

    // Posts a call of target (not owned, must live as long as the poster).
    bool Post(IThreadInvoker& invoker, Core::ICommand& target)
    {
        std::shared_ptr<std::atomic<bool>> token = alive;
        Core::ICommand* entry = &target;
        return invoker.Post(NewCallCommand([token, entry] {
                                if (token->load(std::memory_order_acquire))
                                    entry->Execute();
                            }),
                            true);
    }
    void Cancel() { alive->store(false, std::memory_order_release); }

private:
    std::shared_ptr<std::atomic<bool>> alive;
};

}  // namespace System
}  // namespace Quarn
