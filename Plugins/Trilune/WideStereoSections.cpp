// Compiled with AVX2 but without FMA and without contraction (see Plugins/CMakeLists.txt): the
// bundles still run on the baseline, and only call in here when the processor has AVX2. Nothing
// but ProcessSample (always inlined) and the section record is used from the headers, so that no
// shared inline function is emitted here in AVX2 code.

#include "Plugins/Trilune/WideStereoSections.h"

#include <immintrin.h>

namespace PluginsFilters {

using Quarn::Audio::DSP::Filters::CBiquadFilter;
using Quarn::Audio::DSP::Filters::CBiquadRecord;

namespace {

const int kMaxSections = 16;

// Sections 2j and 2j + 1 of both channels: lanes left 2j, right 2j, left 2j + 1, right 2j + 1. A
// missing section 2j + 1 (an odd count) leaves its lanes empty; they are never looked at.
struct CWidePair
{
    __m256d b0, b1, b2, a1, a2, x1, x2, y1, y2;
    CBiquadRecord* records[4];
    int liveMask;

    void Load()
    {
        alignas(32) double v[9][4] = {};
        for (int lane = 0; lane < 4; ++lane)
        {
            const CBiquadRecord* r = records[lane];
            if (r == nullptr)
                continue;
            v[0][lane] = r->inputCoeff0;
            v[1][lane] = r->inputCoeff1;
            v[2][lane] = r->inputCoeff2;
            v[3][lane] = r->outputCoeff1;
            v[4][lane] = r->outputCoeff2;
            v[5][lane] = r->x1;
            v[6][lane] = r->x2;
            v[7][lane] = r->y1;
            v[8][lane] = r->y2;
        }
        b0 = _mm256_load_pd(v[0]);
        b1 = _mm256_load_pd(v[1]);
        b2 = _mm256_load_pd(v[2]);
        a1 = _mm256_load_pd(v[3]);
        a2 = _mm256_load_pd(v[4]);
        x1 = _mm256_load_pd(v[5]);
        x2 = _mm256_load_pd(v[6]);
        y1 = _mm256_load_pd(v[7]);
        y2 = _mm256_load_pd(v[8]);
    }

    // The history back into the records (the coefficients never change here).
    void Store() const
    {
        alignas(32) double v[4][4];
        _mm256_store_pd(v[0], x1);
        _mm256_store_pd(v[1], x2);
        _mm256_store_pd(v[2], y1);
        _mm256_store_pd(v[3], y2);
        for (int lane = 0; lane < 4; ++lane)
        {
            CBiquadRecord* r = records[lane];
            if (r == nullptr)
                continue;
            r->x1 = v[0][lane];
            r->x2 = v[1][lane];
            r->y1 = v[2][lane];
            r->y2 = v[3][lane];
        }
    }

    __attribute__((always_inline)) __m128 Step(__m128 in)
    {
        const __m256d x = _mm256_cvtps_pd(in);
        __m256d y = _mm256_mul_pd(b2, x2);
        y = _mm256_add_pd(y, _mm256_mul_pd(b1, x1));
        y = _mm256_add_pd(y, _mm256_mul_pd(a1, y1));
        y = _mm256_add_pd(y, _mm256_mul_pd(a2, y2));
        y = _mm256_add_pd(y, _mm256_mul_pd(b0, x));
        const __m128 out = _mm256_cvtpd_ps(y);
        // Every live single normal: the common case, as a branch, so that the tests stay out of
        // the recursion's chain.
        const __m128 magnitude = _mm_and_ps(out, _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff)));
        const __m128 normal = _mm_and_ps(_mm_cmpge_ps(magnitude, _mm_set1_ps(1.17549435e-38f)),
                                         _mm_cmple_ps(magnitude, _mm_set1_ps(3.40282347e38f)));
        if (__builtin_expect((_mm_movemask_ps(normal) & liveMask) != liveMask, 0))
            return StepEachLane(in);
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return out;
    }

    // The scalar step in every live lane: zero and subnormal results, and sections that restart.
    __attribute__((noinline, cold)) __m128 StepEachLane(__m128 in)
    {
        Store();
        alignas(16) float input[4], output[4] = {};
        _mm_store_ps(input, in);
        for (int lane = 0; lane < 4; ++lane)
        {
            if (records[lane] != nullptr)
                output[lane] = CBiquadFilter::ProcessSample(*records[lane], input[lane]);
        }
        Load();
        return _mm_load_ps(output);
    }
};

}  // namespace

bool HasWideStereoSections()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

bool RunWideStereoSections(CBiquadRecord* const* left, CBiquadRecord* const* right, int count, float* leftSamples,
                           float* rightSamples, int sampleCount)
{
    if (!HasWideStereoSections() || count < 2 || count > kMaxSections || sampleCount < count)
        return false;
    const int pairCount = (count + 1) / 2;
    // The first count - 1 steps, where the later sections have no sample yet, one section after
    // the other; carry[k] holds section k's output of the step before, per channel.
    float carry[kMaxSections][2] = {};
    for (int t = 0; t < count - 1; ++t)
    {
        for (int k = t; k >= 0; --k)
        {
            carry[k][0] = CBiquadFilter::ProcessSample(*left[k], k == 0 ? leftSamples[t] : carry[k - 1][0]);
            carry[k][1] = CBiquadFilter::ProcessSample(*right[k], k == 0 ? rightSamples[t] : carry[k - 1][1]);
        }
    }
    CWidePair pairs[kMaxSections / 2];
    __m128 carried[kMaxSections / 2];
    for (int j = 0; j < pairCount; ++j)
    {
        const int k = 2 * j;
        const bool upper = k + 1 < count;
        CWidePair& pair = pairs[j];
        pair.records[0] = left[k];
        pair.records[1] = right[k];
        pair.records[2] = upper ? left[k + 1] : nullptr;
        pair.records[3] = upper ? right[k + 1] : nullptr;
        pair.liveMask = upper ? 15 : 3;
        pair.Load();
        // Section count - 1 has no output yet; nothing reads it before it has one.
        const bool upperCarried = upper && k + 1 < count - 1;
        carried[j] = _mm_setr_ps(carry[k][0], carry[k][1], upperCarried ? carry[k + 1][0] : 0.0f,
                                 upperCarried ? carry[k + 1][1] : 0.0f);
    }
    // The full steps: pair j takes the upper outputs of pair j - 1 (or the new samples) in its
    // lower lanes and its own lower outputs in its upper lanes, all from the step before.
    const bool lastInUpper = count % 2 == 0;
    for (int t = count - 1; t < sampleCount; ++t)
    {
        for (int j = pairCount - 1; j >= 1; --j)
            carried[j] = pairs[j].Step(_mm_shuffle_ps(carried[j - 1], carried[j], _MM_SHUFFLE(1, 0, 3, 2)));
        const __m128 samples = _mm_unpacklo_ps(_mm_load_ss(leftSamples + t), _mm_load_ss(rightSamples + t));
        carried[0] = pairs[0].Step(_mm_shuffle_ps(samples, carried[0], _MM_SHUFFLE(1, 0, 1, 0)));
        const __m128 last = carried[pairCount - 1];
        const __m128 out = lastInUpper ? _mm_movehl_ps(last, last) : last;
        _mm_store_ss(leftSamples + t - (count - 1), out);
        _mm_store_ss(rightSamples + t - (count - 1), _mm_shuffle_ps(out, out, 1));
    }
    for (int j = 0; j < pairCount; ++j)
    {
        pairs[j].Store();
        alignas(16) float values[4];
        _mm_store_ps(values, carried[j]);
        carry[2 * j][0] = values[0];
        carry[2 * j][1] = values[1];
        if (2 * j + 1 < count)
        {
            carry[2 * j + 1][0] = values[2];
            carry[2 * j + 1][1] = values[3];
        }
    }
    // The last count - 1 steps, where the earlier sections have run out of samples.
    for (int t = sampleCount; t < sampleCount + count - 1; ++t)
    {
        for (int k = count - 1; k >= t - sampleCount + 1; --k)
        {
            const float l = CBiquadFilter::ProcessSample(*left[k], carry[k - 1][0]);
            const float r = CBiquadFilter::ProcessSample(*right[k], carry[k - 1][1]);
            if (k == count - 1)
            {
                leftSamples[t - k] = l;
                rightSamples[t - k] = r;
            }
            else
            {
                carry[k][0] = l;
                carry[k][1] = r;
            }
        }
    }
    return true;
}

}  // namespace PluginsFilters
