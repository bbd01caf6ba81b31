#pragma once

#include <new>
#include <type_traits>
#include <utility>

namespace Quarn {
namespace Core {

namespace Private {
// T::CreateInstance() when T has one, else new T.
template <class T, class = void>
struct TSingletonCreator
{
    static T* Create() { return new T(); }
};
template <class T>
struct TSingletonCreator<T, decltype(void(T::CreateInstance()))>
{
    static T* Create() { return T::CreateInstance(); }
};
}  // namespace Private

// A holder of the one process-wide instance of T: the instance is created when the first
// holder asks for it and deleted when the last holder that asked is destroyed.
//
// The use count and the instance are shared by every holder of the same T and guarded by one
// lock that is shared as well, so that holders may acquire and release on different threads at
// the same time. The instance is deleted outside that lock: deleting a worker loop joins its
// thread, which may still be acquiring another holder.
template <class T, class Lock>
class TSingletonInstance
{
public:
    TSingletonInstance() : acquired(false) {}

    virtual ~TSingletonInstance()
    {
        T* toDelete = nullptr;
        {
            CShared& shared = Shared();
            shared.lock.Lock();
            if (acquired)
            {
                acquired = false;
                if (--shared.count == 0)
                {
                    toDelete = shared.instance;
                    shared.instance = nullptr;
                }
            }
            shared.lock.Unlock();
        }
        delete toDelete;
    }

    TSingletonInstance(const TSingletonInstance&) = delete;
    TSingletonInstance& operator=(const TSingletonInstance&) = delete;

    // Acquires the instance on this holder's first call; returns the shared instance.
    T* GetInstance()
    {
        CShared& shared = Shared();
        shared.lock.Lock();
        if (!acquired)
        {
            // A creation that throws (memory running out) acquires nothing and leaves the lock
            // free: the next holder to ask tries again.
            if (shared.count == 0)
            {
                try
                {
                    shared.instance = CreateInstance();
                }
                catch (...)
                {
                    shared.lock.Unlock();
                    throw;
                }
            }
            ++shared.count;
            acquired = true;
        }
        T* instance = shared.instance;
        shared.lock.Unlock();
        return instance;
    }

    bool IsAcquired() const { return acquired; }

    // The shared use count and instance (null while nobody holds it).
    static int GetUseCount()
    {
        CShared& shared = Shared();
        shared.lock.Lock();
        const int count = shared.count;
        shared.lock.Unlock();
        return count;
    }
    static T* PeekInstance()
    {
        CShared& shared = Shared();
        shared.lock.Lock();
        T* instance = shared.instance;
        shared.lock.Unlock();
        return instance;
    }

protected:
    virtual T* CreateInstance() { return Private::TSingletonCreator<T>::Create(); }

private:
    struct CShared
    {
        CShared() : count(0), instance(nullptr) {}
        Lock lock;
        int count;
        T* instance;
    };

    // Never destroyed: holders may be released during static destruction. Built in static
    // storage rather than on the heap, so that a module that is unloaded (a plug-in bundle)
    // leaves no allocation behind.
    static CShared& Shared()
    {
        alignas(CShared) static unsigned char storage[sizeof(CShared)];
        static CShared* shared = new (storage) CShared();
        return *shared;
    }

    bool acquired;
};

}  // namespace Core
}  // namespace Quarn
