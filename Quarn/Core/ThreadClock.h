#pragma once

#include <cstdint>

namespace Quarn {
namespace Core {

// The CPU time the calling thread has run, in microseconds at the speed of a Release build: the
// thread's own clock, which other processes and threads do not move, without the work it did
// outside any count (making the pixels it draws into: Platform::CUncountedTime), divided by how
// many times slower this build runs the same work (GetBuildSlowdown). A bound on the time of a
// load or of a frame then refuses the same work in every build, and the tests' sanitized builds
// open what a Release build opens.
uint64_t GetThreadCPUMicroseconds();

// About how many times longer this build takes than a Release build for the same work, rounded
// up: 1 in an optimised build; 32 when sanitized or unoptimised (the tests' ASan build loads the
// factory skin about 20 times slower); 100 times more under Valgrind, whose tools run a program
// 20 to 100 times slower.
uint64_t GetBuildSlowdown();

}  // namespace Core
}  // namespace Quarn
