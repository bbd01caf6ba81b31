// Preloaded into a whole process (LD_PRELOAD), this replaces every form of operator new so that
// chosen calls fail as a real shortage does: the throwing forms throw std::bad_alloc, the nothrow
// forms return null. Every call of the process counts, including those made inside third-party
// C++ libraries (Xerces-C, TinyXML): on a real shortage theirs fail too. Allocations that C
// libraries make through malloc are neither counted nor failed.
//
// Set by the environment, read once when the library loads:
//   QUARN_OOM_AT=N        the Nth counted call fails (1-based; 0 or unset: nothing fails)
//   QUARN_OOM_EVERY=K     after the first, every Kth counted call fails too (a burst) ...
//   QUARN_OOM_TIMES=M     ... until M calls in all have failed (default 1)
//   QUARN_OOM_THREADS=other  count only calls made on threads other than the main one
//   QUARN_OOM_REPORT=PATH    at the process's end, write "ALL OTHER FAILED" to PATH: the calls on
//                            every thread, those on other threads, and how many were failed
//   QUARN_OOM_BACKTRACE=1    write the stack of each failed call to the error output (to find
//                            where a run that went wrong met its failure, with its own counts:
//                            a debugger's environment would move them)
//
// Nothing here allocates: the counters are atomics, the report is written with write(2).
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#include <execinfo.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

std::atomic<unsigned long long> allCalls{0};
std::atomic<unsigned long long> otherCalls{0};
std::atomic<unsigned long long> failedCalls{0};
unsigned long long failAt = 0;
unsigned long long every = 0;
unsigned long long times = 1;
bool otherThreadsOnly = false;
const char* reportPath = nullptr;
bool backtraces = false;

unsigned long long ReadNumber(const char* name, unsigned long long fallback)
{
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0')
        return fallback;
    return std::strtoull(text, nullptr, 10);
}

bool OnMainThread()
{
    // Cached per thread: the thread id never changes, and the system call is not free.
    static thread_local int onMain = -1;
    if (onMain < 0)
        onMain = syscall(SYS_gettid) == getpid() ? 1 : 0;
    return onMain == 1;
}

__attribute__((constructor)) void ReadSettings()
{
    failAt = ReadNumber("QUARN_OOM_AT", 0);
    every = ReadNumber("QUARN_OOM_EVERY", 0);
    times = ReadNumber("QUARN_OOM_TIMES", 1);
    const char* threads = std::getenv("QUARN_OOM_THREADS");
    otherThreadsOnly = threads != nullptr && std::strcmp(threads, "other") == 0;
    reportPath = std::getenv("QUARN_OOM_REPORT");
    backtraces = ReadNumber("QUARN_OOM_BACKTRACE", 0) != 0;
}

void AppendNumber(char*& at, unsigned long long value)
{
    char digits[24];
    int count = 0;
    do
    {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (count > 0)
        *at++ = digits[--count];
}

__attribute__((destructor)) void WriteReport()
{
    if (reportPath == nullptr)
        return;
    char line[96];
    char* at = line;
    AppendNumber(at, allCalls.load());
    *at++ = ' ';
    AppendNumber(at, otherCalls.load());
    *at++ = ' ';
    AppendNumber(at, failedCalls.load());
    *at++ = '\n';
    const int file = open(reportPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (file < 0)
        return;
    const ssize_t written = write(file, line, static_cast<size_t>(at - line));
    (void)written;
    close(file);
}

// Whether this call is one to fail.
bool ShouldFail()
{
    const bool main = OnMainThread();
    const unsigned long long all = allCalls.fetch_add(1, std::memory_order_relaxed) + 1;
    unsigned long long counted = all;
    if (!main)
    {
        const unsigned long long other = otherCalls.fetch_add(1, std::memory_order_relaxed) + 1;
        if (otherThreadsOnly)
            counted = other;
    }
    else if (otherThreadsOnly)
    {
        return false;
    }
    if (failAt == 0 || counted < failAt)
        return false;
    const unsigned long long past = counted - failAt;
    const bool chosen = past == 0 || (every != 0 && past % every == 0 && past / every < times);
    if (chosen)
    {
        failedCalls.fetch_add(1, std::memory_order_relaxed);
        if (backtraces)
        {
            // backtrace() takes its memory with malloc, which is never counted here.
            void* frames[64];
            const int depth = backtrace(frames, 64);
            const ssize_t written = write(2, "quarn-oom: failed here:\n", 24);
            (void)written;
            backtrace_symbols_fd(frames, depth, 2);
        }
    }
    return chosen;
}

void* Allocate(std::size_t size)
{
    return std::malloc(size == 0 ? 1 : size);
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment)
{
    const std::size_t align = static_cast<std::size_t>(alignment);
    if (size > static_cast<std::size_t>(-1) - align)
        return nullptr;
    std::size_t rounded = (size + align - 1) / align * align;
    return std::aligned_alloc(align, rounded == 0 ? align : rounded);
}

void* Throwing(void* block)
{
    if (block == nullptr)
        throw std::bad_alloc();
    return block;
}

}  // namespace

void* operator new(std::size_t size)
{
    if (ShouldFail())
        throw std::bad_alloc();
    return Throwing(Allocate(size));
}

void* operator new[](std::size_t size)
{
    if (ShouldFail())
        throw std::bad_alloc();
    return Throwing(Allocate(size));
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return ShouldFail() ? nullptr : Allocate(size);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return ShouldFail() ? nullptr : Allocate(size);
}

void* operator new(std::size_t size, std::align_val_t alignment)
{
    if (ShouldFail())
        throw std::bad_alloc();
    return Throwing(AllocateAligned(size, alignment));
}

void* operator new[](std::size_t size, std::align_val_t alignment)
{
    if (ShouldFail())
        throw std::bad_alloc();
    return Throwing(AllocateAligned(size, alignment));
}

void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return ShouldFail() ? nullptr : AllocateAligned(size, alignment);
}

void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return ShouldFail() ? nullptr : AllocateAligned(size, alignment);
}

void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete(void* block, std::align_val_t) noexcept { std::free(block); }
void operator delete[](void* block, std::align_val_t) noexcept { std::free(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { std::free(block); }
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept { std::free(block); }
