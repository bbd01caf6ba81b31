#include "Quarn/System/Thread.h"

#include <errno.h>

#include <atomic>

#include "Quarn/System/TimerTick.h"

namespace Quarn {
namespace System {

CThread::CThread(Callback callback, void* userData, bool startNow)
    : handle(), hasThread(false), userData(userData), callback(callback)
{
    if (startNow)
        Start();
}

CThread::~CThread()
{
    callback = nullptr;
}

int CThread::Start()
{
    std::lock_guard<std::mutex> guard(startLock);
    if (hasThread.load())
        return EBUSY;
    const int result = pthread_create(&handle, nullptr, &CThread::ThreadMain, this);
    if (result == 0)
        hasThread.store(true);
    return result;
}

int CThread::Cancel()
{
    if (!hasThread.load())
        return ESRCH;
    return pthread_cancel(handle);
}

bool CThread::IsCurrentThread() const
{
    return hasThread.load() && pthread_equal(handle, pthread_self()) != 0;
}

int CThread::Join(int timeoutMs)
{
    if (timeoutMs != -1)
        return ETIMEDOUT;
    if (!hasThread.load())
        return ESRCH;
    const int result = pthread_join(handle, nullptr);
    if (result == 0)
        hasThread.store(false);
    return result;
}

bool CThread::IsSameThread(ThreadId a, ThreadId b)
{
    return pthread_equal(a, b) != 0;
}

int CThread::JoinThread(ThreadId id)
{
    return pthread_join(id, nullptr);
}

CThread::ThreadId CThread::GetCurrentThreadId()
{
    return pthread_self();
}

void* CThread::ThreadMain(void* arg)
{
    CThread* thread = static_cast<CThread*>(arg);
    if (thread != nullptr)
    {
        // Waits until Start has stored the handle.
        std::lock_guard<std::mutex> started(thread->startLock);
    }
    // A thread's body has no caller to hand memory running out to: the body ends there, said
    // once, and the process goes on (a message loop's body keeps going by itself).
    static std::atomic<bool> said(false);
    if (thread != nullptr && thread->callback != nullptr)
        RunWithinMemory([thread] { thread->callback(thread->userData); }, said,
                        "Out of memory: a thread's work was stopped.");
    return nullptr;
}

}  // namespace System
}  // namespace Quarn
