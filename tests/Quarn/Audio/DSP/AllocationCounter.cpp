#include "Quarn/Audio/DSP/AllocationCounter.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include <dlfcn.h>
#include <execinfo.h>
#include <link.h>

namespace {

std::atomic<std::size_t> allocationCount(0);
thread_local std::size_t threadAllocationCount = 0;

// The allocations left until the armed one fails (it fails when the count goes from 1 to 0; at 0
// and below nothing fails), whether the arming thread's own count, and whether it failed.
std::atomic<long long> failureCountdown(0);
std::atomic<bool> failureOtherThreadsOnly(false);
std::atomic<bool> failureReached(false);
// A burst: the failures still to come after the next one, each the every-th counted allocation
// after the one before, and how many failed.
std::atomic<std::size_t> failureBurstLeft(0);
std::atomic<long long> failureEvery(1);
std::atomic<std::size_t> failureFailedCount(0);
thread_local bool failureArmingThread = false;

// The code of the third-party C++ libraries that call operator new themselves and are not written
// to meet it throwing (the XML parsers): their allocations are not ours to fail, since a parser
// that leaks or breaks on a failed allocation of its own says nothing about our code. Also the
// standard libraries', whose allocations are made for whoever called them. Found when a failure
// is armed, once the bundles that use them are loaded.
struct SCodeRange
{
    std::uintptr_t begin;
    std::uintptr_t end;
    bool foreign;  // a parser's; else the standard libraries'
};
const int kMaxRanges = 32;
SCodeRange codeRanges[kMaxRanges];
std::atomic<int> codeRangeCount(0);

int AddCodeRanges(dl_phdr_info* info, size_t, void*)
{
    const char* name = info->dlpi_name != nullptr ? info->dlpi_name : "";
    const bool foreign = std::strstr(name, "libxerces-c") != nullptr || std::strstr(name, "libtinyxml") != nullptr;
    const bool standard = std::strstr(name, "libstdc++") != nullptr || std::strstr(name, "libc.so") != nullptr ||
                          std::strstr(name, "libgcc_s") != nullptr;
    if (!foreign && !standard)
        return 0;
    int count = codeRangeCount.load(std::memory_order_relaxed);
    for (int i = 0; i < info->dlpi_phnum && count < kMaxRanges; ++i)
    {
        const ElfW(Phdr)& header = info->dlpi_phdr[i];
        if (header.p_type != PT_LOAD || (header.p_flags & PF_X) == 0)
            continue;
        const std::uintptr_t begin = info->dlpi_addr + header.p_vaddr;
        codeRanges[count++] = {begin, begin + header.p_memsz, foreign};
    }
    codeRangeCount.store(count);
    return 0;
}

// 1 in a parser's code, 0 in the standard libraries', -1 elsewhere (ours).
int CodeKind(const void* address)
{
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(address);
    const int count = codeRangeCount.load(std::memory_order_relaxed);
    for (int i = 0; i < count; ++i)
    {
        if (at >= codeRanges[i].begin && at < codeRanges[i].end)
            return codeRanges[i].foreign ? 1 : 0;
    }
    return -1;
}

// Xerces-C's own memory manager, when its heap's allocations count too: the one function of the
// parser that calls operator new for Xerces' memory manager.
std::atomic<std::uintptr_t> xercesHeapBegin(0);
std::atomic<std::uintptr_t> xercesHeapEnd(0);

void FindXercesHeap()
{
    xercesHeapBegin.store(0);
    xercesHeapEnd.store(0);
    void* const allocate = dlsym(RTLD_DEFAULT, "_ZN11xercesc_3_217MemoryManagerImpl8allocateEm");
    Dl_info info;
    void* entry = nullptr;
    if (allocate == nullptr || dladdr1(allocate, &info, &entry, RTLD_DL_SYMENT) == 0 || entry == nullptr)
        return;
    const ElfW(Sym)* const symbol = static_cast<const ElfW(Sym)*>(entry);
    const std::uintptr_t begin = reinterpret_cast<std::uintptr_t>(allocate);
    xercesHeapBegin.store(begin);
    xercesHeapEnd.store(begin + symbol->st_size);
}

bool IsForeignCaller(const void* caller)
{
    if (CodeKind(caller) != 1)
        return false;
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(caller);
    return at < xercesHeapBegin.load(std::memory_order_relaxed) || at >= xercesHeapEnd.load(std::memory_order_relaxed);
}

// Whether an allocation the standard library makes (a string's) is made for a parser: the first
// caller on the stack outside the standard libraries is the parser's. Walked only for the
// allocation that would fail.
thread_local bool walkingStack = false;

bool MadeForForeignCode(const void* caller)
{
    if (CodeKind(caller) != 0)
        return false;
    walkingStack = true;
    void* frames[128];
    const int count = backtrace(frames, 128);
    walkingStack = false;
    int i = 0;
    while (i < count && frames[i] != caller)
        ++i;
    for (; i < count; ++i)
    {
        const int kind = CodeKind(frames[i]);
        if (kind != 0)
            return kind == 1;
    }
    return false;
}

// Counts one allocation towards the armed failure; true when this one fails.
bool FailsNow(const void* caller)
{
    if (failureCountdown.load(std::memory_order_relaxed) <= 0 || walkingStack)
        return false;
    if (failureArmingThread && failureOtherThreadsOnly.load(std::memory_order_relaxed))
        return false;
    if (IsForeignCaller(caller))
        return false;
    if (failureCountdown.fetch_sub(1, std::memory_order_relaxed) != 1)
        return false;
    // The parser's: the next allocation of our code fails instead.
    if (MadeForForeignCode(caller))
    {
        failureCountdown.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    failureReached.store(true);
    failureFailedCount.fetch_add(1);
    if (failureBurstLeft.load() > 0)
    {
        failureBurstLeft.fetch_sub(1);
        failureCountdown.store(failureEvery.load());
    }
    return true;
}

void* Allocate(std::size_t size, const void* caller)
{
    allocationCount.fetch_add(1, std::memory_order_relaxed);
    ++threadAllocationCount;
    if (FailsNow(caller))
        throw std::bad_alloc();
    void* memory = std::malloc(size == 0 ? 1 : size);
    if (memory == nullptr)
        throw std::bad_alloc();
    return memory;
}

void* AllocateNoThrow(std::size_t size, const void* caller) noexcept
{
    allocationCount.fetch_add(1, std::memory_order_relaxed);
    ++threadAllocationCount;
    if (FailsNow(caller))
        return nullptr;
    return std::malloc(size == 0 ? 1 : size);
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment, const void* caller)
{
    allocationCount.fetch_add(1, std::memory_order_relaxed);
    ++threadAllocationCount;
    if (FailsNow(caller))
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
    return Allocate(size, __builtin_return_address(0));
}

void* operator new[](std::size_t size)
{
    return Allocate(size, __builtin_return_address(0));
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return AllocateNoThrow(size, __builtin_return_address(0));
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return AllocateNoThrow(size, __builtin_return_address(0));
}

void* operator new(std::size_t size, std::align_val_t alignment)
{
    return AllocateAligned(size, alignment, __builtin_return_address(0));
}

void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return AllocateAligned(size, alignment, __builtin_return_address(0));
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

CAllocationFailure::CAllocationFailure(std::size_t nth, EScope scope, EReach reach)
    : CAllocationFailure(nth, 1, 1, scope, reach)
{}

CAllocationFailure::CAllocationFailure(std::size_t nth, std::size_t every, std::size_t count, EScope scope,
                                       EReach reach)
    : nth(nth), counted(0), armed(true)
{
    failureEvery.store(static_cast<long long>(every > 0 ? every : 1));
    failureBurstLeft.store(count > 0 ? count - 1 : 0);
    failureFailedCount.store(0);
    codeRangeCount.store(0);
    dl_iterate_phdr(AddCodeRanges, nullptr);
    if (reach == eWithXercesHeap)
        FindXercesHeap();
    else
        xercesHeapEnd.store(0);
    // The unwinder loads what it needs at its first walk, before anything is armed.
    void* frame[1];
    backtrace(frame, 1);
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
    const long long left = failureCountdown.exchange(0);
    failureBurstLeft.store(0);
    counted = left > 0 ? nth - static_cast<std::size_t>(left) : nth;
    failureArmingThread = false;
    armed = false;
}

bool CAllocationFailure::HasFailed() const
{
    return failureReached.load();
}

std::size_t CAllocationFailure::GetFailedCount() const
{
    return failureFailedCount.load();
}

std::size_t CAllocationFailure::GetCount() const
{
    if (!armed)
        return counted;
    const long long left = failureCountdown.load();
    return left > 0 ? nth - static_cast<std::size_t>(left) : nth;
}

}  // namespace Testing
}  // namespace Quarn
