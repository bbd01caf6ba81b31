#include "Plugins/Trilune/HalfBandFilter.h"

#include <cfloat>
#include <cstdint>
#include <cstring>

#include <emmintrin.h>

namespace PluginsFilters {

namespace {

// Coefficient sets by number of sections per path; row k - 1 holds the set of type k. Both paths
// taken together in ascending order alternate between path 0 and path 1.
const double kPath0[CHalfBandFilter::kMaxType][CHalfBandFilter::kMaxType] = {
    {0.23647102099689224},
    {0.07986642623635751, 0.5453536510711322},
    {0.06029739095712437, 0.4125907203610563, 0.7727156537429234},
    {0.03583278843106211, 0.2720401433964576, 0.5720571972357003, 0.827124761997324},
    {0.02366831419883467, 0.18989476227180174, 0.43157318062118555, 0.6632020224193995, 0.860015542499582},
    {0.01677466677723562, 0.13902148819717805, 0.3325011117394731, 0.53766105314488, 0.7214184024215805,
     0.8821858402078155},
};
const double kPath1[CHalfBandFilter::kMaxType][CHalfBandFilter::kMaxType] = {
    {0.7145421497126001},
    {0.28382934487410993, 0.8344118914807379},
    {0.21597144456092948, 0.6043586264658363, 0.9238861386532906},
    {0.1340901419430669, 0.4243248712718685, 0.7062921421386394, 0.9415030941737551},
    {0.09056555904993387, 0.3078575723749043, 0.5516782402507934, 0.7652146863779808, 0.9524772837866754},
    {0.06501319274445962, 0.23094129990840923, 0.4364942348420355, 0.6329609551399348, 0.8037808679411123,
     0.9599687404800694},
};
// The steep sets: a narrower transition band for less stop-band attenuation.
const double kSteepPath0[CHalfBandFilter::kMaxType][CHalfBandFilter::kMaxType] = {
    {0.23647102099689224},
    {0.12073211751675449, 0.6632020224193995},
    {0.1271414136264853, 0.6528245886369117, 0.9176942834328115},
    {0.07711507983241622, 0.4820706250610472, 0.7968204713315797, 0.9412514277740471},
    {0.051457617441190984, 0.35978656070567017, 0.6725475931034693, 0.8590884928249939, 0.9540209867860787},
    {0.036681502163648017, 0.2746317593794541, 0.5610989697879195, 0.769741833862266, 0.8922608180038789,
     0.962094548378084},
};
const double kSteepPath1[CHalfBandFilter::kMaxType][CHalfBandFilter::kMaxType] = {
    {0.7145421497126001},
    {0.3903621872345006, 0.890786832653497},
    {0.40056789819445626, 0.8204163891923343, 0.9763114515836773},
    {0.2659685265210946, 0.6651041532634957, 0.8841015085506159, 0.9820054141886075},
    {0.18621906251989334, 0.529951372847964, 0.7810257527489514, 0.9141815687605308, 0.985475023014907},
    {0.13654762463195771, 0.42313861743656667, 0.6775400499741616, 0.839889624849638, 0.9315419599631839,
     0.9878163707328971},
};

const unsigned kDefaultType = 4;

}  // namespace

CHalfBandFilter::CHalfBandFilter(int maxSections) : capacity(maxSections > 0 ? maxSections : 0), delay(0.0)
{
    for (CPath& path : paths)
    {
        // Every section the filter will ever use is made here; designs only change the counts.
        path.sections.reset(capacity > 0 ? new CAllPassSection[capacity] : nullptr);
        path.count = capacity;
    }
    Design(kDefaultType, false);
}

CHalfBandFilter::CHalfBandFilter(const CHalfBandFilter& source) : capacity(source.capacity), delay(source.delay)
{
    for (int p = 0; p < kPathCount; ++p)
    {
        paths[p].sections.reset(capacity > 0 ? new CAllPassSection[capacity] : nullptr);
        paths[p].count = source.paths[p].count;
        for (int i = 0; i < capacity; ++i)
            paths[p].sections[i] = source.paths[p].sections[i];
    }
}

CHalfBandFilter& CHalfBandFilter::operator=(const CHalfBandFilter& source)
{
    if (this != &source)
    {
        CHalfBandFilter copy(source);
        for (int p = 0; p < kPathCount; ++p)
        {
            paths[p].sections.swap(copy.paths[p].sections);
            paths[p].count = copy.paths[p].count;
        }
        capacity = copy.capacity;
        delay = copy.delay;
    }
    return *this;
}

CHalfBandFilter::~CHalfBandFilter() {}

void CHalfBandFilter::Design(unsigned type, bool steep)
{
    if (type > unsigned(kMaxType) || (type == 0 && !steep))
        type = kDefaultType;

    const double(*table[kPathCount])[kMaxType] = {steep ? kSteepPath0 : kPath0, steep ? kSteepPath1 : kPath1};
    for (int p = 0; p < kPathCount; ++p)
    {
        CPath& path = paths[p];
        const int count = int(type) < capacity ? int(type) : capacity;
        // Sections that come into or leave use start (or stay) silent; the ones that stay in use
        // keep their history.
        const int low = count < path.count ? count : path.count;
        const int high = count < path.count ? path.count : count;
        for (int i = low; i < high; ++i)
            path.sections[i].Clear();
        path.count = count;
        for (int i = 0; i < count; ++i)
            path.sections[i].a = table[p][type - 1][i];
    }
}

double CHalfBandFilter::RunEvenPhase(CPath& path, double x)
{
    CAllPassSection* section = path.sections.get();
    for (int i = 0; i < path.count; ++i)
        x = section[i].ProcessEvenPhase(x);
    return x;
}

double CHalfBandFilter::RunOddPhase(CPath& path, double x)
{
    CAllPassSection* section = path.sections.get();
    for (int i = 0; i < path.count; ++i)
        x = section[i].ProcessOddPhase(x);
    return x;
}

void CHalfBandFilter::Upsample(float x, float& first, float& second)
{
    const double input = x;
    const double a = Quantize(RunEvenPhase(paths[0], input));
    const double d = delay;
    delay = Quantize(RunEvenPhase(paths[1], input));
    first = 2.0f * float(0.5 * (a + d));

    // The stuffed zero: both paths answer 0 on their silent odd phase, so path 0 adds nothing and
    // the delay becomes 0.
    const double d1 = delay;
    delay = 0.0;
    second = 2.0f * float(0.5 * d1);

    if (!IsFinite(first) || !IsFinite(second))
    {
        Clear();
        first = second = 0.0f;
    }
}

float CHalfBandFilter::Downsample(float x0, float x1)
{
    // Path 0 answers the even sample, path 1 (through the delay) the odd sample before it; the
    // other two responses are not used.
    const double c = Quantize(RunEvenPhase(paths[0], double(x0)));
    const double d = delay;
    delay = Quantize(RunOddPhase(paths[1], double(x1)));
    float output = float(0.5 * (c + d));
    if (!IsFinite(output))
    {
        Clear();
        output = 0.0f;
    }
    return output;
}

// The sections of both paths side by side, one path in each half of an SSE2 register (path 0 in
// the low half): each half computes exactly what CAllPassSection::ProcessEvenPhase (or
// ProcessOddPhase) computes for its path, on the phase it was loaded with, in half the
// instructions. Held in locals for a whole block: coefficient, input and output two high-rate
// steps back.
template <int N>
struct CPathPair
{
    void Load(const CAllPassSection* sections0, bool odd0, const CAllPassSection* sections1, bool odd1)
    {
#pragma GCC unroll 6
        for (int i = 0; i < N; ++i)
        {
            const CAllPassSection& s0 = sections0[i];
            const CAllPassSection& s1 = sections1[i];
            a[i] = _mm_set_pd(s1.a, s0.a);
            x[i] = _mm_set_pd(odd1 ? s1.x1 : s1.x2, odd0 ? s0.x1 : s0.x2);
            y[i] = _mm_set_pd(odd1 ? s1.y1 : s1.y2, odd0 ? s0.y1 : s0.y2);
            pending[i] = _mm_setzero_pd();
        }
    }
    void Store(CAllPassSection* sections0, bool odd0, CAllPassSection* sections1, bool odd1) const
    {
#pragma GCC unroll 6
        for (int i = 0; i < N; ++i)
        {
            CAllPassSection& s0 = sections0[i];
            CAllPassSection& s1 = sections1[i];
            _mm_storel_pd(odd0 ? &s0.x1 : &s0.x2, x[i]);
            _mm_storeh_pd(odd1 ? &s1.x1 : &s1.x2, x[i]);
            _mm_storel_pd(odd0 ? &s0.y1 : &s0.y2, y[i]);
            _mm_storeh_pd(odd1 ? &s1.y1 : &s1.y2, y[i]);
        }
    }
    void Clear()
    {
#pragma GCC unroll 6
        for (int i = 0; i < N; ++i)
            x[i] = y[i] = _mm_setzero_pd();
    }

    // The mask of the halves whose magnitude is below 2^-1021, which CAllPassSection::Flush turns
    // into +0: the same comparison, so it agrees with it whatever the denormal modes.
    static __m128d AbsMask()
    {
        return _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffffll));
    }
    static __m128d FlushMask(__m128d v)
    {
        const __m128d magnitude = _mm_and_pd(v, AbsMask());
        return _mm_cmplt_pd(magnitude, _mm_set1_pd(0x1p-1021));
    }

    // One step of the skewed schedule, in which section i works on the sample that came in i
    // steps before: its input is what section i - 1 gave on the step before (pending[i]), so
    // the sections of one step do not wait for each other. Only the sections first..last work
    // (all of them in Full steps); v is the new sample, for section 0. Returns the last section's
    // result.
    // The flush to 0 would sit in every section's recursion (a compare and a mask after each
    // step), so the sections first run without it, only noting whether any result lies in its
    // range; only then (which tiny decaying values and exact silence do, audio does not) are the
    // results flushed. Where the flush leaves a result as it is, both give the same bits. (The
    // smallest magnitude is followed in 16-bit words rather than by a comparison per section: a
    // NaN cannot hide a small value, and it takes one instruction less.)
    template <bool Full>
    __m128d Step(__m128d v, int first, int last)
    {
        pending[0] = v;
        __m128d out[N];
        // The smallest magnitude's top 16 bits (sign 0, the exponent and 4 bits of the mantissa)
        // in words 3 and 7: a magnitude is below 2^-1021 exactly when they are below 0x0020.
        // Compared as integers so that it agrees with the flush whatever the denormal modes
        // (a denormal has the top bits 0, and the flush's comparison takes it for small too).
        __m128i smallest = _mm_set1_epi16(0x7fff);
#pragma GCC unroll 6
        for (int i = 0; i < N; ++i)
        {
            out[i] = _mm_setzero_pd();
            if (Full || (i >= first && i <= last))
            {
                out[i] = _mm_add_pd(_mm_mul_pd(a[i], _mm_sub_pd(pending[i], y[i])), x[i]);
                const __m128i magnitude = _mm_castpd_si128(_mm_and_pd(out[i], AbsMask()));
                smallest = (Full && i == 0) ? magnitude : _mm_min_epi16(smallest, magnitude);
            }
        }
        const int small = _mm_movemask_epi8(_mm_cmpgt_epi16(_mm_set1_epi16(0x0020), smallest)) & 0x8080;
        if (__builtin_expect(small != 0, 0))
        {
#pragma GCC unroll 6
            for (int i = 0; i < N; ++i)
            {
                if (Full || (i >= first && i <= last))
                    out[i] = _mm_andnot_pd(FlushMask(out[i]), out[i]);
            }
        }
#pragma GCC unroll 6
        for (int i = N - 1; i >= 0; --i)
        {
            if (Full || (i >= first && i <= last))
            {
                x[i] = pending[i];
                y[i] = out[i];
                if (i + 1 < N)
                    pending[i + 1] = out[i];
            }
        }
        return (Full || last == N - 1) ? out[N - 1] : _mm_setzero_pd();
    }

    __m128d a[N];
    __m128d x[N];
    __m128d y[N];
    __m128d pending[N];
};

// Quantize on both halves: rounded to single precision, zero and denormals as +0.
inline __m128d QuantizeBoth(__m128d v)
{
    const __m128 single = _mm_cvtpd_ps(v);
    const __m128 magnitude = _mm_and_ps(single, _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff)));
    const __m128 tiny = _mm_cmplt_ps(magnitude, _mm_set1_ps(FLT_MIN));
    return _mm_cvtps_pd(_mm_andnot_ps(tiny, single));
}

// QuantizeBoth on two results at once: q0 from r0, q1 from r1.
inline void QuantizeFour(__m128d r0, __m128d r1, __m128d& q0, __m128d& q1)
{
    const __m128 singles = _mm_movelh_ps(_mm_cvtpd_ps(r0), _mm_cvtpd_ps(r1));
    const __m128 magnitude = _mm_and_ps(singles, _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff)));
    const __m128 quantized = _mm_andnot_ps(_mm_cmplt_ps(magnitude, _mm_set1_ps(FLT_MIN)), singles);
    q0 = _mm_cvtps_pd(quantized);
    q1 = _mm_cvtps_pd(_mm_movehl_ps(quantized, quantized));
}

// Whether either of the two low singles is not a finite number (IsFinite on each).
inline bool EitherNotFinite(__m128 v)
{
    const __m128 magnitude = _mm_and_ps(v, _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff)));
    return (_mm_movemask_ps(_mm_cmpnle_ps(magnitude, _mm_set1_ps(FLT_MAX))) & 3) != 0;
}

// Runs count samples through the pair in the skewed schedule: steps.Load(k) gives sample k, and
// steps.Emit(k, result) takes the paths' results for sample k, which come out N - 1 steps later.
// steps.Emit2(k, r0, r1) takes those of samples k and k + 1 and answers -1, or 0 or 1 where Emit
// would have answered false for sample k or k + 1 (it then wrote nothing after that sample).
// When Emit answers false (the filter restarted from silence after sample k), the histories are
// cleared and the schedule starts again with sample k + 1, so that no section has worked on a
// later sample with the histories from before. Pair and steps are copied into locals for the
// block, so that their values stay in registers.
template <int N, class Steps>
void RunSkewed(CPathPair<N>& pairState, Steps& stepsState, int count)
{
    CPathPair<N> pair = pairState;
    Steps steps = stepsState;
    int start = 0;
    while (start < count)
    {
        const int n = count - start;
        int restart = -1;
        // Filling: sections 0..t.
        for (int t = 0; t < N - 1; ++t)
        {
            const __m128d v = t < n ? steps.Load(start + t) : _mm_setzero_pd();
            pair.template Step<false>(v, t < n ? 0 : t - n + 1, t);
        }
        // Full steps, two at a time: the results of two samples are converted together.
        int t = N - 1;
        for (; t + 1 < n; t += 2)
        {
            const __m128d r0 = pair.template Step<true>(steps.Load(start + t), 0, N - 1);
            const __m128d r1 = pair.template Step<true>(steps.Load(start + t + 1), 0, N - 1);
            const int failed = steps.Emit2(start + t - (N - 1), r0, r1);
            if (__builtin_expect(failed >= 0, 0))
            {
                restart = start + t - (N - 1) + failed;
                break;
            }
        }
        if (restart < 0 && t < n)
        {
            const __m128d r = pair.template Step<true>(steps.Load(start + t), 0, N - 1);
            if (!steps.Emit(start + t - (N - 1), r))
                restart = start + t - (N - 1);
        }
        // Draining: sections t - n + 1..N - 1.
        for (int t = n > N - 1 ? n : N - 1; t < n + N - 1 && restart < 0; ++t)
        {
            const __m128d v = t < n ? steps.Load(start + t) : _mm_setzero_pd();
            const __m128d r = pair.template Step<false>(v, t < n ? 0 : t - n + 1, N - 1);
            if (!steps.Emit(start + t - (N - 1), r))
                restart = start + t - (N - 1);
        }
        if (restart < 0)
            break;
        pair.Clear();
        start = restart + 1;
    }
    pairState = pair;
    stepsState = steps;
}

// The upsampling's samples and results for RunSkewed: both paths on the even phase, of the same
// input.
struct CUpsamplingSteps
{
    __m128d Load(int k) const { return _mm_set1_pd(double(input[long(k) * inputStride])); }

    // As Upsample(x, first, second): (a, delay) = Q(path 0 (x), path 1 (x)); first =
    // 2 s(0.5 (a + d)), second = 2 s(0.5 delay). The second's sum, delay + 0, is the delay itself:
    // a quantised value is never -0. Answers whether the results were finite.
    bool Emit(int k, __m128d result)
    {
        const __m128d sums = _mm_add_pd(QuantizeBoth(result), lastDelay);
        __m128 pairOut = _mm_mul_ps(_mm_set1_ps(2.0f), _mm_cvtpd_ps(_mm_mul_pd(_mm_set1_pd(0.5), sums)));
        // The stuffed zero's step empties the delay.
        lastDelay = _mm_setzero_pd();
        const bool finite = !EitherNotFinite(pairOut);
        if (!finite)
        {
            cleared = true;
            pairOut = _mm_setzero_ps();
        }
        _mm_storel_epi64(reinterpret_cast<__m128i*>(output + 2 * long(k)), _mm_castps_si128(pairOut));
        return finite;
    }

    // Samples k and k + 1; after the first, the delay the first output adds is 0 and adding it
    // would change nothing (a quantised value is never -0).
    int Emit2(int k, __m128d r0, __m128d r1)
    {
        __m128d q0, q1;
        QuantizeFour(r0, r1, q0, q1);
        const __m128d half = _mm_set1_pd(0.5);
        const __m128 singles = _mm_movelh_ps(_mm_cvtpd_ps(_mm_mul_pd(half, _mm_add_pd(q0, lastDelay))),
                                             _mm_cvtpd_ps(_mm_mul_pd(half, q1)));
        const __m128 outputs = _mm_mul_ps(_mm_set1_ps(2.0f), singles);
        lastDelay = _mm_setzero_pd();
        const __m128 magnitude = _mm_and_ps(outputs, _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff)));
        const int notFinite = _mm_movemask_ps(_mm_cmpnle_ps(magnitude, _mm_set1_ps(FLT_MAX)));
        if (__builtin_expect(notFinite == 0, 1))
        {
            _mm_storeu_ps(output + 2 * long(k), outputs);
            return -1;
        }
        cleared = true;
        if ((notFinite & 3) != 0)
        {
            _mm_storel_epi64(reinterpret_cast<__m128i*>(output + 2 * long(k)), _mm_setzero_si128());
            return 0;
        }
        _mm_storeu_ps(output + 2 * long(k), _mm_movelh_ps(outputs, _mm_setzero_ps()));
        return 1;
    }

    const float* input;
    long inputStride;
    float* output;
    // The delay the next first output adds, in the low half.
    __m128d lastDelay;
    bool cleared;
};

// The downsampling's: path 0 on the even samples (even phase), path 1 on the odd ones (odd phase).
struct CDownsamplingSteps
{
    __m128d Load(int k) const
    {
        return _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(input + 2 * long(k)))));
    }

    // As Downsample(x0, x1): c = Q(path 0 (x0)), the new delay Q(path 1 (x1)); the output
    // s(0.5 (c + d)) with the delay d from before. Answers whether the output was finite.
    bool Emit(int k, __m128d result)
    {
        const __m128d q = QuantizeBoth(result);
        const __m128d sum = _mm_add_sd(q, _mm_unpackhi_pd(lastDelay, lastDelay));
        float out = _mm_cvtss_f32(_mm_cvtpd_ps(_mm_mul_sd(_mm_set_sd(0.5), sum)));
        lastDelay = q;
        const bool finite = std::fabs(out) <= FLT_MAX;
        if (!finite)
        {
            lastDelay = _mm_setzero_pd();
            cleared = true;
            out = 0.0f;
        }
        output[long(k) * outputStride] = out;
        return finite;
    }

    int Emit2(int k, __m128d r0, __m128d r1)
    {
        __m128d q0, q1;
        QuantizeFour(r0, r1, q0, q1);
        // (c of k, c of k + 1) + (the delay from before, the delay of k).
        const __m128d sums = _mm_add_pd(_mm_unpacklo_pd(q0, q1), _mm_unpackhi_pd(lastDelay, q0));
        const __m128 outputs = _mm_cvtpd_ps(_mm_mul_pd(_mm_set1_pd(0.5), sums));
        float* out = output + long(k) * outputStride;
        const __m128 magnitude = _mm_and_ps(outputs, _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff)));
        const int notFinite = _mm_movemask_ps(_mm_cmpnle_ps(magnitude, _mm_set1_ps(FLT_MAX))) & 3;
        if (__builtin_expect(notFinite == 0, 1))
        {
            out[0] = _mm_cvtss_f32(outputs);
            out[outputStride] = _mm_cvtss_f32(_mm_shuffle_ps(outputs, outputs, 1));
            lastDelay = q1;
            return -1;
        }
        lastDelay = _mm_setzero_pd();
        cleared = true;
        if ((notFinite & 1) != 0)
        {
            out[0] = 0.0f;
            return 0;
        }
        out[0] = _mm_cvtss_f32(outputs);
        out[outputStride] = 0.0f;
        return 1;
    }

    const float* input;
    float* output;
    long outputStride;
    // The last delay, in the high half, where path 1's result arrives.
    __m128d lastDelay;
    bool cleared;
};

template <int N>
void CHalfBandFilter::UpsampleBlock(const float* input, int inputStride, float* output, int count)
{
    CPathPair<N> pair;
    pair.Load(paths[0].sections.get(), false, paths[1].sections.get(), false);
    CUpsamplingSteps steps = {input, inputStride, output, _mm_set_sd(delay), false};
    RunSkewed(pair, steps, count);
    // A restart cleared the other phase's histories too.
    if (steps.cleared)
        Clear();
    pair.Store(paths[0].sections.get(), false, paths[1].sections.get(), false);
    delay = _mm_cvtsd_f64(steps.lastDelay);
}

template <int N>
void CHalfBandFilter::DownsampleBlock(const float* input, float* output, int outputStride, int count)
{
    CPathPair<N> pair;
    pair.Load(paths[0].sections.get(), false, paths[1].sections.get(), true);
    CDownsamplingSteps steps = {input, output, outputStride, _mm_set_pd(delay, 0.0), false};
    RunSkewed(pair, steps, count);
    if (steps.cleared)
        Clear();
    pair.Store(paths[0].sections.get(), false, paths[1].sections.get(), true);
    delay = _mm_cvtsd_f64(_mm_unpackhi_pd(steps.lastDelay, steps.lastDelay));
}

void CHalfBandFilter::Upsample(const float* input, int inputStride, float* output, int count)
{
    if (input == nullptr || output == nullptr)
        return;
    if (paths[0].count == paths[1].count)
    {
        switch (paths[0].count)
        {
        case 1: UpsampleBlock<1>(input, inputStride, output, count); return;
        case 2: UpsampleBlock<2>(input, inputStride, output, count); return;
        case 3: UpsampleBlock<3>(input, inputStride, output, count); return;
        case 4: UpsampleBlock<4>(input, inputStride, output, count); return;
        case 5: UpsampleBlock<5>(input, inputStride, output, count); return;
        case 6: UpsampleBlock<6>(input, inputStride, output, count); return;
        default: break;
        }
    }
    for (int k = 0; k < count; ++k)
        Upsample(input[long(k) * inputStride], output[2 * long(k)], output[2 * long(k) + 1]);
}

void CHalfBandFilter::Downsample(const float* input, float* output, int outputStride, int count)
{
    if (input == nullptr || output == nullptr)
        return;
    if (paths[0].count == paths[1].count)
    {
        switch (paths[0].count)
        {
        case 1: DownsampleBlock<1>(input, output, outputStride, count); return;
        case 2: DownsampleBlock<2>(input, output, outputStride, count); return;
        case 3: DownsampleBlock<3>(input, output, outputStride, count); return;
        case 4: DownsampleBlock<4>(input, output, outputStride, count); return;
        case 5: DownsampleBlock<5>(input, output, outputStride, count); return;
        case 6: DownsampleBlock<6>(input, output, outputStride, count); return;
        default: break;
        }
    }
    for (int k = 0; k < count; ++k)
        output[long(k) * outputStride] = Downsample(input[2 * long(k)], input[2 * long(k) + 1]);
}

void CHalfBandFilter::Clear()
{
    for (CPath& path : paths)
    {
        for (int i = 0; i < capacity; ++i)
            path.sections[i].Clear();
    }
    delay = 0.0;
}

int CHalfBandFilter::GetCapacity() const
{
    return capacity;
}

int CHalfBandFilter::GetSectionCount(int path) const
{
    return path >= 0 && path < kPathCount ? paths[path].count : 0;
}

const CAllPassSection& CHalfBandFilter::GetSection(int path, int index) const
{
    return paths[path].sections[index];
}

double CHalfBandFilter::GetDelay() const
{
    return delay;
}

COversamplingFilters::COversamplingFilters(int maxSections) : upsampling(maxSections), downsampling(maxSections) {}

void COversamplingFilters::Design(unsigned type, bool steep)
{
    upsampling.Design(type, steep);
    downsampling.Design(type, steep);
}

void COversamplingFilters::Clear()
{
    upsampling.Clear();
    downsampling.Clear();
}

}  // namespace PluginsFilters
