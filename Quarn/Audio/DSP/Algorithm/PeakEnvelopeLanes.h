#pragma once

#include <emmintrin.h>

#include <cstdint>
#include <limits>

#include "Quarn/Audio/DSP/Algorithm/PeakEnvelopeFollower.h"

namespace Quarn {
namespace Audio {
namespace DSP {
namespace Algorithm {

// The running values of up to two channels of single-precision peak envelopes (lanes 0 and 1 of
// each register), for a caller that steps them side by side. Step is
// TPeakEnvelopeFollower<float>::Step in every lane: the same operations in the same order, each
// lane rounded as the scalar step rounds (no fused multiply-add); where the scalar step branches on
// the signal, both sides are computed and the lane takes the one its branch would, so that a noisy
// signal costs no mispredicted branches. Lanes that are not loaded idle on zeros.
class CPeakEnvelopeLanes
{
public:
    typedef TPeakEnvelopeFollower<float> CFollower;

    CPeakEnvelopeLanes()
        : envelope(_mm_setzero_ps()), attack(_mm_setzero_ps()), release(_mm_setzero_ps()),
          clipped(_mm_setzero_ps()), holdCounter(_mm_setzero_si128()), holdLength(_mm_setzero_si128())
    {}

    void Load(int lane, const CFollower::CChannelState& state, const CFollower::CSettings& settings)
    {
        alignas(16) float e[4], a[4], r[4], c[4];
        alignas(16) int32_t h[4], l[4];
        Spill(e, a, r, c, h, l);
        e[lane] = state.envelope;
        a[lane] = settings.attackCoeff;
        r[lane] = settings.releaseCoeff;
        c[lane] = state.clipped ? AllBits() : 0.0f;
        h[lane] = state.holdCounter;
        l[lane] = settings.holdLength;
        envelope = _mm_load_ps(e);
        attack = _mm_load_ps(a);
        release = _mm_load_ps(r);
        clipped = _mm_load_ps(c);
        holdCounter = _mm_load_si128(reinterpret_cast<const __m128i*>(h));
        holdLength = _mm_load_si128(reinterpret_cast<const __m128i*>(l));
    }

    CFollower::CChannelState Get(int lane) const
    {
        alignas(16) float e[4], a[4], r[4], c[4];
        alignas(16) int32_t h[4], l[4];
        Spill(e, a, r, c, h, l);
        return CFollower::CChannelState{e[lane], h[lane], (_mm_movemask_ps(clipped) & (1 << lane)) != 0};
    }

    __m128 GetEnvelopes() const { return envelope; }

    // One sample of every lane; returns the new envelopes.
    __attribute__((always_inline)) __m128 Step(__m128 input)
    {
        const __m128 absMask = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
        const __m128 largest = _mm_set1_ps(std::numeric_limits<float>::max());
        const __m128 one = _mm_set1_ps(1.0f);
        const __m128 magnitude = _mm_and_ps(input, absMask);
        // Anything above 1.0 clips, an infinite sample too; a broken sample counts as silence.
        clipped = _mm_or_ps(clipped, _mm_cmpgt_ps(magnitude, one));
        const __m128 b = _mm_and_ps(magnitude, _mm_cmple_ps(magnitude, largest));
        const __m128 rising = _mm_cmpgt_ps(b, envelope);
        const __m128 attacked = _mm_add_ps(_mm_mul_ps(_mm_sub_ps(envelope, b), attack), b);
        const __m128 released = _mm_add_ps(_mm_mul_ps(_mm_sub_ps(envelope, b), release), b);
        const __m128i holding = _mm_andnot_si128(_mm_castps_si128(rising), _mm_cmplt_epi32(holdCounter, holdLength));
        // Rising: the counter restarts; holding: it counts (minus minus one); else it stays.
        holdCounter = _mm_andnot_si128(_mm_castps_si128(rising), _mm_sub_epi32(holdCounter, holding));
        __m128 e = Select(rising, attacked, Select(_mm_castsi128_ps(holding), envelope, released));
        e = Select(_mm_cmple_ps(e, largest), e, b);
        e = FlushToZero(e);
        envelope = e;
        return e;
    }

    static __m128 Select(__m128 mask, __m128 whenSet, __m128 otherwise)
    {
        return _mm_or_ps(_mm_and_ps(mask, whenSet), _mm_andnot_ps(mask, otherwise));
    }

    // Zero and subnormal values become 0 (+0), as the scalar steps flush them.
    static __m128 FlushToZero(__m128 values)
    {
        const __m128 absMask = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
        const __m128 smallest = _mm_set1_ps(std::numeric_limits<float>::min());
        return _mm_andnot_ps(_mm_cmplt_ps(_mm_and_ps(values, absMask), smallest), values);
    }

private:
    static float AllBits()
    {
        const uint32_t bits = 0xffffffffu;
        float value;
        __builtin_memcpy(&value, &bits, sizeof value);
        return value;
    }

    void Spill(float* e, float* a, float* r, float* c, int32_t* h, int32_t* l) const
    {
        _mm_store_ps(e, envelope);
        _mm_store_ps(a, attack);
        _mm_store_ps(r, release);
        _mm_store_ps(c, clipped);
        _mm_store_si128(reinterpret_cast<__m128i*>(h), holdCounter);
        _mm_store_si128(reinterpret_cast<__m128i*>(l), holdLength);
    }

    __m128 envelope, attack, release, clipped;
    __m128i holdCounter, holdLength;
};

}  // namespace Algorithm
}  // namespace DSP
}  // namespace Audio
}  // namespace Quarn
