#include "Quarn/Audio/DSP/DenormalsGuard.h"

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#define QUARN_HAS_MXCSR 1
#endif

namespace Quarn {
namespace Audio {
namespace DSP {

namespace {

// Flush-to-zero (bit 15) and denormals-are-zero (bit 6) of the SSE control register.
const unsigned int kFlushModes = 0x8040u;

}  // namespace

CDenormalsGuard::CDenormalsGuard() : previousMode(0)
{
#ifdef QUARN_HAS_MXCSR
    previousMode = _mm_getcsr();
    if ((previousMode & kFlushModes) != kFlushModes)
        _mm_setcsr(previousMode | kFlushModes);
#endif
}

CDenormalsGuard::~CDenormalsGuard()
{
#ifdef QUARN_HAS_MXCSR
    // Only the flush modes go back; everything else (exception flags raised meanwhile) stays.
    if ((previousMode & kFlushModes) != kFlushModes)
        _mm_setcsr((_mm_getcsr() & ~kFlushModes) | (previousMode & kFlushModes));
#endif
}

}  // namespace DSP
}  // namespace Audio
}  // namespace Quarn
