// Counts every heap allocation of the program, so that a benchmark can show that its steady
// state allocates nothing. In a file of its own: where the replaced operators are seen beside
// code that allocates, GCC pairs the inlined operators wrongly and warns.

#include <atomic>
#include <cstdlib>
#include <new>

#include "bench/BenchSupport.h"

namespace {
std::atomic<std::size_t> allocations{0};
}

void* operator new(std::size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size != 0 ? size : 1))
        return p;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size)
{
    return operator new(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size != 0 ? size : 1);
}

void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new(size, tag);
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete[](void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace QuarnBench {

std::size_t AllocationCount()
{
    return allocations.load(std::memory_order_relaxed);
}

}  // namespace QuarnBench
