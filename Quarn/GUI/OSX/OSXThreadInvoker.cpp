#include "Quarn/GUI/OSX/OSXThreadInvoker.h"

#include <memory>

#include "Platform/AppKit/AppKit.h"
#include "Platform/CoreFoundation/CoreFoundation.h"
#include "Quarn/Core/AutoLock.h"
#include "Quarn/GUI/OSX/RuntimeClassRegistry.h"
#include "Quarn/System/TimerTick.h"

namespace Quarn {
namespace GUI {

namespace {
const char* const callbackMember = "ObjCCallbackClass_callbackData";

// Callback objects made and not yet deallocated: those still queued in a run loop.
std::atomic<int> liveCallbacks{0};

// A perform holds its callback object until its thread's run loop takes it, and the thread
// belongs to the host, which may unload this image first (a host that closes an editor and
// unloads the bundle without turning its run loop in between). The object would then be run and
// released there after its class was disposed of, with this image's code gone. So before the
// image's classes go (this guard is made after the callback class, hence destroyed before the
// class registry), the unloading thread's run loop takes what is queued there: the calls were
// dropped with their owners, so each object only releases itself.
class CQueuedCallbacksGuard
{
public:
    CQueuedCallbacksGuard() = default;
    ~CQueuedCallbacksGuard()
    {
        // Each turn runs everything queued so far; a few turns also take what those post.
        for (int turn = 0; turn < kTurns && liveCallbacks.load() > 0; ++turn)
            CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, true);
    }
    CQueuedCallbacksGuard(const CQueuedCallbacksGuard&) = delete;
    CQueuedCallbacksGuard& operator=(const CQueuedCallbacksGuard&) = delete;

private:
    static const int kTurns = 8;
};

}  // namespace

struct COSXThreadInvoker::CShared
{
    std::set<CallbackStruct*> pending;
    System::CCriticalSection setLock;   // guards pending and thread
    System::CCriticalSection runLock;   // held while a call runs and while calls are dropped
    id thread = nullptr;                // retained: a thread that ended must stay answerable
};

// Held by the pending set and by the callback object; freed by the last of the two.
struct COSXThreadInvoker::CallbackStruct
{
    Core::TOwnership<Core::ICommand> command;
    id callbackObject = nullptr;
    std::shared_ptr<CShared> shared;
    std::atomic<int> references{2};

    void Unreference()
    {
        if (references.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }
};

namespace {

COSXThreadInvoker::CallbackStruct* TakeCallback(id self)
{
    void* value = nullptr;
    object_getInstanceVariable(self, callbackMember, &value);
    if (value != nullptr)
        object_setInstanceVariable(self, callbackMember, nullptr);
    return static_cast<COSXThreadInvoker::CallbackStruct*>(value);
}

// Sent by performSelector:onThread:withObject:waitUntilDone:, which passes its object (nil here).
void OnCallback(id self, SEL, id)
{
    void* value = nullptr;
    object_getInstanceVariable(self, callbackMember, &value);
    if (auto* callback = static_cast<COSXThreadInvoker::CallbackStruct*>(value))
        COSXThreadInvoker::RunCallback(callback);
    if (auto* callback = TakeCallback(self))
        callback->Unreference();
}

// A callback object released unrun (its thread ended) lets go of its call too.
void CallbackDealloc(id self, SEL selector)
{
    if (auto* callback = TakeCallback(self))
        callback->Unreference();
    liveCallbacks.fetch_sub(1);
    objc_super super{self, NSObjectClass()};
    objc_msgSendSuper(&super, selector);
}

}  // namespace

Class COSXThreadInvoker::GetCallbackClass()
{
    static const OSXNative::CMethodDescription methods[] = {
        {"OnCallback", reinterpret_cast<IMP>(&OnCallback), "v@:@"},
        {"dealloc", reinterpret_cast<IMP>(&CallbackDealloc), "v@:"},
    };
    static const OSXNative::CIvarDescription ivars[] = {{callbackMember, "^{CallbackStruct=}"}};
    std::unique_ptr<char[]> name(OSXNative::MakeClassName("COSXThreadInvoker_ObjCCallback"));
    Class cls = OSXNative::GetOrMakeClass(name.get(), OSXNative::GetClassName(NSObjectClass()), methods, 2, ivars, 1);
    static CQueuedCallbacksGuard guard;
    return cls;
}

COSXThreadInvoker::COSXThreadInvoker(void* thread) : shared(std::make_shared<CShared>())
{
    SetThread(thread);
}

COSXThreadInvoker::~COSXThreadInvoker()
{
    SetThread(nullptr);
    CancelAll();
}

void COSXThreadInvoker::SetThread(void* thread)
{
    id retained = objc_retain(static_cast<id>(thread));
    id old;
    {
        Core::CAutoLock guard(shared->setLock);
        old = shared->thread;
        shared->thread = retained;
    }
    objc_release(old);
}

bool COSXThreadInvoker::Invoke(Core::ICommand* command, bool owned)
{
    return Send(command, owned, true);
}

bool COSXThreadInvoker::Post(Core::ICommand* command, bool owned)
{
    return Send(command, owned, false);
}

bool COSXThreadInvoker::Send(Core::ICommand* command, bool owned, bool wait)
{
    // What the call holds goes however it ends, memory running out on the way included: the
    // command when owned (until a callback takes it), the retained thread, the callback object.
    std::unique_ptr<Core::ICommand> held(owned ? command : nullptr);
    struct CReleased
    {
        id object;
        ~CReleased() { objc_release(object); }
    };
    Class threadClass = objc_getClass("NSThread");
    CReleased thread{nullptr};
    {
        Core::CAutoLock guard(shared->setLock);
        thread.object = objc_retain(shared->thread);
    }
    const bool live = thread.object != nullptr && threadClass != nullptr &&
                      ObjCSend<BOOL>(thread.object, "isKindOfClass:", threadClass) &&
                      !ObjCSend<BOOL>(thread.object, "isFinished");
    Class callbackClass = live && command != nullptr ? GetCallbackClass() : nullptr;
    // The perform holds the callback object while it is queued; this call's hold ends with it.
    CReleased callbackObject{class_createInstance(callbackClass, 0)};
    if (callbackObject.object == nullptr)
        return false;
    liveCallbacks.fetch_add(1);

    std::unique_ptr<CallbackStruct> made(new CallbackStruct);
    made->command.Set(command, owned);
    held.release();
    made->callbackObject = callbackObject.object;
    made->shared = shared;
    // Held by the object and by the pending set from here: an object released unrun lets go of
    // its reference, and the invoker drops what is still pending. Clearing the object's variable
    // allocates nothing.
    object_setInstanceVariable(callbackObject.object, callbackMember, made.get());
    try
    {
        Core::CAutoLock guard(shared->setLock);
        shared->pending.insert(made.get());
    }
    catch (...)
    {
        object_setInstanceVariable(callbackObject.object, callbackMember, nullptr);
        throw;
    }
    made.release();
    ObjCSend(callbackObject.object, "performSelector:onThread:withObject:waitUntilDone:",
             sel_registerName("OnCallback"), thread.object, static_cast<id>(nullptr), wait ? YES : NO);
    return true;
}

void COSXThreadInvoker::RunCallback(CallbackStruct* callback)
{
    std::shared_ptr<CShared> shared = callback->shared;
    Core::CAutoLock run(shared->runLock);
    {
        Core::CAutoLock set(shared->setLock);
        if (shared->pending.erase(callback) == 0)
            return;
    }
    if (Core::ICommand* command = callback->command.Get())
    {
        static std::atomic<bool> said(false);
        System::RunWithinMemory([command] { command->Execute(); }, said, "Out of memory: a posted call was stopped.");
    }
    callback->command.Release();
    callback->Unreference();
}

void COSXThreadInvoker::CancelAll()
{
    // The pending calls are taken away before waiting for the one that runs, so that none of them
    // starts once the owner has begun to close (the run loop may hold several ready to run).
    std::set<CallbackStruct*> dropped;
    {
        Core::CAutoLock set(shared->setLock);
        dropped.swap(shared->pending);
    }
    Core::CAutoLock run(shared->runLock);
    for (CallbackStruct* callback : dropped)
    {
        callback->command.Release();
        callback->Unreference();
    }
}

}  // namespace GUI
}  // namespace Quarn
