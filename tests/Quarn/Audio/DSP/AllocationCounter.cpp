#include "Quarn/Audio/DSP/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::size_t> allocationCount(0);
thread_local std::size_t threadAllocationCount = 0;

// The allocations left until the armed one fails (it fails when the count goes from 1 to 0; at 0
// and below nothing fails), whether the arming thread's own count, and whether it failed.
std::atomic<long long> failureCountdown(0);
std::atomic<bool> failureOtherThreadsOnly(false);
std::atomic<bool> failureReached(false);
thread_local bool failureArmingThread = false;

// Counts one allocation towards the armed failure; true when this one fails.
bool FailsNow()
{
    if (failureCountdown.load(std::memory_order_relaxed) <= 0)
        return false;
    if (failureArmingThread && failureOtherThreadsOnly.load(std::memory_order_relaxed))
        return false;
    if (failureCountdown.fetch_sub(1, std::memory_order_relaxed) != 1)
        return false;
    failureReached.store(true);
    return true;
}

void* Allocate(std::size_t size)
{
    allocationCount.fetch_add(1, std::memory_order_relaxed);
    ++threadAllocationCount;
    if (FailsNow())
        throw std::bad_alloc();
    void* memory = std::malloc(size == 0 ? 1 : size);
    if (memory == nullptr)
        throw std::bad_alloc();
    return memory;
}

void* AllocateNoThrow(std::size_t size) noexcept
{
    allocationCount.fetch_add(1, std::memory_order_relaxed);
    ++threadAllocationCount;
    if (FailsNow())
        return nullptr;
    return std::malloc(size == 0 ? 1 : size);
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment)
{
    allocationCount.fetch_add(1, std::memory_order_relaxed);
    ++threadAllocationCount;
    if (FailsNow())
        throw std::bad_alloc();
    std::size_t align = static_cast<std::size_t>(alignment);
    if (align < sizeof(void*))
        align = sizeof(void*);
    void* memory = nullptr;
    if (posix_memalign(&memory, align, size == 0 ? 1 : size) != 0)
        throw std::bad_alloc();
    return memory;
}

}  // namespace

void* operator new(std::size_t size)
{
    return Allocate(size);
}

void* operator new[](std::size_t size)
{
    return Allocate(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return AllocateNoThrow(size);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return AllocateNoThrow(size);
}

void* operator new(std::size_t size, std::align_val_t alignment)
{
    return AllocateAligned(size, alignment);
}

void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return AllocateAligned(size, alignment);
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, std::size_t) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::align_val_t) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, std::align_val_t) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t, std::align_val_t) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept
{
    std::free(memory);
}

namespace Quarn {
namespace Testing {

CAllocationCounter::CAllocationCounter(EScope scope) : scope(scope), start(0), stop(0), armed(false)
{
    Arm();
}

CAllocationCounter::~CAllocationCounter()
{
    Disarm();
}

void CAllocationCounter::Arm()
{
    start = Current();
    stop = start;
    armed = true;
}

void CAllocationCounter::Disarm()
{
    if (armed)
        stop = Current();
    armed = false;
}

bool CAllocationCounter::IsArmed() const
{
    return armed;
}

std::size_t CAllocationCounter::GetCount() const
{
    return (armed ? Current() : stop) - start;
}

std::size_t CAllocationCounter::Current() const
{
    return scope == eThisThread ? threadAllocationCount : allocationCount.load(std::memory_order_relaxed);
}

std::size_t GetTotalAllocationCount()
{
    return allocationCount.load(std::memory_order_relaxed);
}

CAllocationFailure::CAllocationFailure(std::size_t nth, EScope scope) : armed(true)
{
    failureReached.store(false);
    failureArmingThread = true;
    failureOtherThreadsOnly.store(scope == eOtherThreads);
    failureCountdown.store(static_cast<long long>(nth));
}

CAllocationFailure::~CAllocationFailure()
{
    Disarm();
}

void CAllocationFailure::Disarm()
{
    if (!armed)
        return;
    failureCountdown.store(0);
    failureArmingThread = false;
    armed = false;
}

bool CAllocationFailure::HasFailed() const
{
    return failureReached.load();
}

}  // namespace Testing
}  // namespace Quarn
