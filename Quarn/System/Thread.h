#pragma once

#include <pthread.h>

#include <atomic>
#include <mutex>

namespace Quarn {
namespace System {

// A POSIX thread running a callback with user data.
class CThread
{
public:
    typedef int (*Callback)(void* userData);
    typedef pthread_t ThreadId;

    // Starts at once when startNow is set.
    CThread(Callback callback, void* userData, bool startNow);
    // Clears the callback; neither joins nor cancels the thread.
    virtual ~CThread();

    CThread(const CThread&) = delete;
    CThread& operator=(const CThread&) = delete;

    // Creates the thread with default attributes; returns the creation result (0 = success).
    // A thread that was started and not joined yet is not started again (EBUSY).
    virtual int Start();
    virtual int Cancel();
    virtual bool IsCurrentThread() const;
    // With -1 joins the thread and returns the join result; the thread may be started again
    // afterwards. Any other value returns ETIMEDOUT at once without joining.
    virtual int Join(int timeoutMs);

    // Whether a thread was created and has not been joined yet.
    bool HasThread() const { return hasThread.load(); }

    static bool IsSameThread(ThreadId a, ThreadId b);
    static int JoinThread(ThreadId id);
    static ThreadId GetCurrentThreadId();

private:
    static void* ThreadMain(void* arg);

    pthread_t handle;
    std::atomic<bool> hasThread;
    // Held by Start until the handle is stored, and taken by the new thread before its callback,
    // so that the thread sees its own handle (IsCurrentThread) from its first instruction on.
    std::mutex startLock;
    void* userData;
    Callback callback;
};

}  // namespace System
}  // namespace Quarn
