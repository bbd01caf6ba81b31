/*
 * Divides the platform's counted thread CPU time by how many times slower this build runs, so that
 * time bounds refuse the same work in every build.
 */
#include "Quarn/Core/ThreadClock.h"

#include "Platform/CoreFoundation/ThreadClock.h"

#if __has_include(<valgrind/valgrind.h>)
#include <valgrind/valgrind.h>
#define QUARN_RUNNING_ON_VALGRIND() (RUNNING_ON_VALGRIND != 0)
#else
#define QUARN_RUNNING_ON_VALGRIND() false
#endif

namespace Quarn {
namespace Core {

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || !defined(__OPTIMIZE__)
constexpr uint64_t kCheckedBuildSlowdown = 32;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr uint64_t kCheckedBuildSlowdown = 32;
#else
constexpr uint64_t kCheckedBuildSlowdown = 1;
#endif
#else
constexpr uint64_t kCheckedBuildSlowdown = 1;
#endif

constexpr uint64_t kValgrindSlowdown = 100;

}  // namespace

uint64_t GetBuildSlowdown()
{
    // Computed once, on the first call: sanitized or unoptimised builds give 32, times 100 under
    // Valgrind, so an unoptimised Valgrind run reads 3200 counted microseconds as one.
    static const uint64_t slowdown = kCheckedBuildSlowdown * (QUARN_RUNNING_ON_VALGRIND() ? kValgrindSlowdown : 1);
    return slowdown;
}

uint64_t GetThreadCPUMicroseconds()
{
    return Platform::GetCountedThreadCPUMicroseconds() / GetBuildSlowdown();
}

}  // namespace Core
}  // namespace Quarn
