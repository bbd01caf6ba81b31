#include "Plugins/Trilune/Trilune.h"

#include "Plugins/Trilune/WideStereoSections.h"

#include <climits>
#include <cstdint>
#include <limits>
#include <utility>

#include <emmintrin.h>

#include "Quarn/Audio/DSP/Algorithm/PeakEnvelopeLanes.h"
#include "Quarn/Audio/DSP/AudioStreams.h"
#include "Quarn/Audio/DSP/DenormalsGuard.h"
#include "Quarn/Audio/DSP/ProcessContext.h"
#include "Quarn/Math/LibraryFunctions.h"

namespace PluginsFilters {

using Quarn::Audio::DSP::CBaseCoreDSPFilter;
using Quarn::Audio::DSP::CDynamicAudioStream;
using Quarn::Audio::DSP::CEmptyStreams;
using Quarn::Audio::DSP::CProcessContext;
using Quarn::Audio::DSP::IAudioStream;
using Quarn::Audio::DSP::Filters::CBiquadFilter;
using Quarn::Audio::DSP::Filters::CBiquadRecord;
using Quarn::Audio::DSP::Filters::CFastCompressor;
using Quarn::Audio::DSP::Filters::CPeakMeter;

const float CTrilune::kBypassFadeTime = 60.0f;
const double CTrilune::kSwitchFadeRate = 5.0;

namespace {

enum
{
    eLowShelfItem = 0,
    eHighPassItem = 1,
    eFirstPeakItem = 3,
    eHighShelfItem = 13,
    eLowPassItem = 14,
    eLastCompressorItem = 15,
    ePeakValueCount = 3,
    eCompressorValueCount = 5,
    eLimiterValueCount = 2,
    eMaxScratchValues = CPeakMeter::eParamCount,
    eMaxSets = 3,
    // Pre gain, post gain, low source, high source and five peaks at most.
    eTotalResponseRoom = 2 + 2 + CTrilune::eBandCount
};

// The protected idle step of a member block, reached the way the framework's own operations reach
// it (the members are blocks of the framework, driven by this composite).
struct CStageAccess : public CBaseCoreDSPFilter
{
    static void Idle(CBaseCoreDSPFilter& stage, int sampleCount)
    {
        void (CBaseCoreDSPFilter::*idle)(int) = &CStageAccess::ProcessIdle;
        (stage.*idle)(sampleCount);
    }

    // What a block without samples and without parameter sets changes in a section or a
    // compressor that runs straight through its bypass manager: only the tail count goes back to 0
    // (their blocks read no stream and move no state without samples, and they have no
    // post-processing).
    static void EmptyBlock(CBaseCoreDSPFilter& stage)
    {
        int64_t CBaseCoreDSPFilter::*counter = &CStageAccess::tailCounter;
        stage.*counter = 0;
    }

    // What tail processing without input or parameter sets does to a section or a compressor
    // (no tail of their own) once its tail is over: an idle block, and the samples counted.
    static void TailBlock(CBaseCoreDSPFilter& stage, int sampleCount)
    {
        Idle(stage, sampleCount);
        int64_t CBaseCoreDSPFilter::*counter = &CStageAccess::tailCounter;
        if (stage.*counter <= INT64_MAX - sampleCount)
            stage.*counter += sampleCount;
    }
};

// How many of a block's samples a stream's samples reach: none without samples, all of them for a
// single repeated float (stride 0), else no more than the stream holds.
int Reach(const IAudioStream& stream, const float* samples, int sampleCount)
{
    if (samples == nullptr)
        return 0;
    if (stream.GetStride() != 0 && stream.GetSampleCount() < sampleCount)
        return stream.GetSampleCount();
    return sampleCount;
}

int BandParam(int band, int offset)
{
    return CTrilune::eBand1Active + 4 * (band - 1) + offset;
}

// The fast path's sample loop. Running sections one after the other over a block makes every
// sample of a section wait for the one before it (each section's recursion is a chain of
// dependent operations). Here step t runs section k on sample t - k, so the sections of one step
// are independent of each other and the processor overlaps them; every section still sees the
// same samples in the same order, through the same ProcessSample, so the results are those of
// the block-by-block loop to the bit. carry[k] holds section k's output of the step before.

// One step with the sections that have a sample in it (the first and last count - 1 steps).
inline void RunSkewedStep(CBiquadRecord* sections, int count, float* carry, float* samples, int sampleCount, int t)
{
    const int low = t - sampleCount + 1 > 0 ? t - sampleCount + 1 : 0;
    const int high = t < count - 1 ? t : count - 1;
    for (int k = high; k >= low; --k)
    {
        const float x = k == 0 ? samples[t] : carry[k - 1];
        const float y = CBiquadFilter::ProcessSample(sections[k], x);
        if (k == count - 1)
            samples[t - k] = y;
        else
            carry[k] = y;
    }
}

void RunSkewed(CBiquadRecord* sections, int count, float* samples, int sampleCount)
{
    float carry[CTrilune::eChainItemCount];
    for (int t = 0; t < sampleCount + count - 1; ++t)
        RunSkewedStep(sections, count, carry, samples, sampleCount, t);
}

// The same with the number of sections known, so that the steps where every section has a sample
// run without bounds.
template <int K>
void RunSkewed(CBiquadRecord* sections, float* samples, int sampleCount)
{
    float carry[K];
    int t = 0;
    for (; t < K - 1; ++t)
        RunSkewedStep(sections, K, carry, samples, sampleCount, t);
    if constexpr (K == 1)
    {
        for (; t < sampleCount; ++t)
            samples[t] = CBiquadFilter::ProcessSample(sections[0], samples[t]);
    }
    else
    {
        for (; t < sampleCount; ++t)
        {
            const float last = CBiquadFilter::ProcessSample(sections[K - 1], carry[K - 2]);
#pragma GCC unroll 8
            for (int k = K - 2; k >= 1; --k)
                carry[k] = CBiquadFilter::ProcessSample(sections[k], carry[k - 1]);
            carry[0] = CBiquadFilter::ProcessSample(sections[0], samples[t]);
            samples[t - (K - 1)] = last;
        }
    }
    for (; t < sampleCount + K - 1; ++t)
        RunSkewedStep(sections, K, carry, samples, sampleCount, t);
}

// The fast path runs within the equalizer's block, where denormals already flush as in the
// filters' own blocks.
void RunSections(CBiquadFilter* const* filters, int count, float* samples, int sampleCount)
{
    // Local copies of the sections, so that nothing written to the samples can touch them.
    CBiquadRecord sections[CTrilune::eChainItemCount];
    for (int k = 0; k < count; ++k)
        sections[k] = filters[k]->GetBiquad();
    switch (count)
    {
    case 1: RunSkewed<1>(sections, samples, sampleCount); break;
    case 2: RunSkewed<2>(sections, samples, sampleCount); break;
    case 3: RunSkewed<3>(sections, samples, sampleCount); break;
    case 4: RunSkewed<4>(sections, samples, sampleCount); break;
    case 5: RunSkewed<5>(sections, samples, sampleCount); break;
    case 6: RunSkewed<6>(sections, samples, sampleCount); break;
    case 7: RunSkewed<7>(sections, samples, sampleCount); break;
    default: RunSkewed(sections, count, samples, sampleCount); break;
    }
    for (int k = 0; k < count; ++k)
        filters[k]->EditBiquad() = sections[k];
}

// The skewed loop over stages of any kind: TLanes holds the stages' local copies and supplies
// Load(t) and Store(t, value) of the samples and Step(k, value), one sample through stage k. Step
// t runs stage k on sample t - k, as above.
// With K above 0 the number of stages is known when compiling, and every step is unrolled.
template <int K, class TLanes>
void RunSkewedLanes(TLanes& lanes, int runtimeCount, int sampleCount)
{
    typedef typename TLanes::CValue CValue;
    const int count = K > 0 ? K : runtimeCount;
    CValue carry[CTrilune::eChainItemCount] = {};
    const int steps = sampleCount + count - 1;
    auto partialStep = [&](int t) {
        const int low = t - sampleCount + 1 > 0 ? t - sampleCount + 1 : 0;
        const int high = t < count - 1 ? t : count - 1;
        for (int k = high; k >= low; --k)
        {
            const CValue y = lanes.Step(k, k == 0 ? lanes.Load(t) : carry[k - 1]);
            if (k == count - 1)
                lanes.Store(t - k, y);
            else
                carry[k] = y;
        }
    };
    int t = 0;
    for (; t < count - 1 && t < steps; ++t)
        partialStep(t);
    if (count == 1)
    {
        for (; t < sampleCount; ++t)
            lanes.Store(t, lanes.Step(0, lanes.Load(t)));
    }
    else
    {
        for (; t < sampleCount; ++t)
        {
            const CValue last = lanes.Step(count - 1, carry[count - 2]);
#pragma GCC unroll 16
            for (int k = count - 2; k >= 1; --k)
                carry[k] = lanes.Step(k, carry[k - 1]);
            carry[0] = lanes.Step(0, lanes.Load(t));
            lanes.Store(t - (count - 1), last);
        }
    }
    for (; t < steps; ++t)
        partialStep(t);
}

// One channel's stages: sections and compressors in chain order, each through its own block's
// per-sample step.
class CMonoLanes
{
public:
    typedef float CValue;

    CMonoLanes(const CTrilune::CPendingStage* stages, int count, float* samples)
        : stages(stages), count(count), samples(samples)
    {
        for (int k = 0; k < count; ++k)
        {
            isSection[k] = stages[k].section != nullptr;
            if (isSection[k])
                sections[k] = stages[k].section->GetBiquad();
            else
                compressors[k] = stages[k].compressor->GetStage();
        }
    }
    void StoreBack()
    {
        for (int k = 0; k < count; ++k)
        {
            if (isSection[k])
                stages[k].section->EditBiquad() = sections[k];
            else
                stages[k].compressor->SetStage(compressors[k]);
        }
    }

    float Load(int t) const { return samples[t]; }
    void Store(int t, float value) { samples[t] = value; }
    float Step(int k, float x)
    {
        return isSection[k] ? CBiquadFilter::ProcessSample(sections[k], x)
                            : CFastCompressor::ProcessSample(compressors[k], x);
    }

private:
    const CTrilune::CPendingStage* stages;
    int count;
    float* samples;
    bool isSection[CTrilune::eChainItemCount];
    CBiquadRecord sections[CTrilune::eChainItemCount];
    CFastCompressor::CStage compressors[CTrilune::eChainItemCount];
};

void RunMixedStages(const CTrilune::CPendingStage* stages, int count, float* samples, int sampleCount)
{
    CMonoLanes lanes(stages, count, samples);
    RunSkewedLanes<0>(lanes, count, sampleCount);
    lanes.StoreBack();
}

// One section of the left and the right channel in the two lanes of each register: the
// coefficients and history of CBiquadRecord, lane 0 left, lane 1 right.
struct CBiquadPair
{
    __m128d b0, b1, b2, a1, a2, x1, x2, y1, y2;

    void Load(const CBiquadRecord& l, const CBiquadRecord& r)
    {
        b0 = _mm_setr_pd(l.inputCoeff0, r.inputCoeff0);
        b1 = _mm_setr_pd(l.inputCoeff1, r.inputCoeff1);
        b2 = _mm_setr_pd(l.inputCoeff2, r.inputCoeff2);
        a1 = _mm_setr_pd(l.outputCoeff1, r.outputCoeff1);
        a2 = _mm_setr_pd(l.outputCoeff2, r.outputCoeff2);
        x1 = _mm_setr_pd(l.x1, r.x1);
        x2 = _mm_setr_pd(l.x2, r.x2);
        y1 = _mm_setr_pd(l.y1, r.y1);
        y2 = _mm_setr_pd(l.y2, r.y2);
    }
    // The history back into the records (the coefficients never change here).
    void StoreHistory(CBiquadRecord& l, CBiquadRecord& r) const
    {
        _mm_storel_pd(&l.x1, x1);
        _mm_storeh_pd(&r.x1, x1);
        _mm_storel_pd(&l.x2, x2);
        _mm_storeh_pd(&r.x2, x2);
        _mm_storel_pd(&l.y1, y1);
        _mm_storeh_pd(&r.y1, y1);
        _mm_storel_pd(&l.y2, y2);
        _mm_storeh_pd(&r.y2, y2);
    }

    // Exchanges the slots of the newer and the older history (see Step).
    void SwapHistory()
    {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }

    // CBiquadFilter::ProcessSample in both lanes: the same products and sums in the same order,
    // each lane rounded as the scalar step rounds (no fused multiply-add), the same flush of zero
    // and subnormal results. A lane whose result is not finite takes the scalar step itself, which
    // restarts its section.
    //
    // Instead of moving the history along, a step writes the new values over the older ones, so
    // the newer history alternates between the slots: Step<false> reads x1, y1 as the newer and
    // leaves the newest in x2, y2; Step<true> reads them there and leaves them in x1, y1 again.
    template <bool kSwapped>
    __attribute__((always_inline)) __m128 Step(__m128 in)
    {
        __m128d& newerX = kSwapped ? x2 : x1;
        __m128d& olderX = kSwapped ? x1 : x2;
        __m128d& newerY = kSwapped ? y2 : y1;
        __m128d& olderY = kSwapped ? y1 : y2;
        const __m128d x = _mm_cvtps_pd(in);
        __m128d y = _mm_mul_pd(b2, olderX);
        y = _mm_add_pd(y, _mm_mul_pd(b1, newerX));
        y = _mm_add_pd(y, _mm_mul_pd(a1, newerY));
        y = _mm_add_pd(y, _mm_mul_pd(a2, olderY));
        y = _mm_add_pd(y, _mm_mul_pd(b0, x));
        const __m128 out = _mm_cvtpd_ps(y);
        // Both singles normal: the common case, as a branch, so that the flush tests stay out of
        // the recursion's chain of dependent operations (the scalar step branches alike).
        const __m128 magnitude = _mm_and_ps(out, _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff)));
        const __m128 normal = _mm_and_ps(_mm_cmpge_ps(magnitude, _mm_set1_ps(1.17549435e-38f)),
                                         _mm_cmple_ps(magnitude, _mm_set1_ps(3.40282347e38f)));
        if (__builtin_expect((_mm_movemask_ps(normal) & 3) != 3, 0))
            return StepSpecial<kSwapped>(in, x, y, out, magnitude);
        olderX = x;
        olderY = y;
        return out;
    }

    // A lane whose single is zero or subnormal outputs and keeps 0; a lane that is infinite or NaN
    // sends both lanes through the scalar step, which restarts that section.
    template <bool kSwapped>
    __attribute__((noinline)) __m128 StepSpecial(__m128 in, __m128d x, __m128d y, __m128 out, __m128 magnitude)
    {
        const __m128 broken = _mm_cmpnle_ps(magnitude, _mm_set1_ps(3.40282347e38f));
        if ((_mm_movemask_ps(broken) & 3) != 0)
            return StepEachLane(in, kSwapped);
        const __m128 zero = _mm_cmplt_ps(magnitude, _mm_set1_ps(1.17549435e-38f));
        (kSwapped ? x1 : x2) = x;
        (kSwapped ? y1 : y2) = _mm_andnot_pd(_mm_castps_pd(_mm_unpacklo_ps(zero, zero)), y);
        return _mm_andnot_ps(zero, out);
    }

    // One step that leaves the history in its plain slots.
    __attribute__((always_inline)) __m128 Step(__m128 in)
    {
        const __m128 out = Step<false>(in);
        SwapHistory();
        return out;
    }

    __attribute__((noinline, cold)) __m128 StepEachLane(__m128 in, bool swapped)
    {
        if (swapped)
            SwapHistory();
        CBiquadRecord l, r;
        l.inputCoeff0 = _mm_cvtsd_f64(b0);
        l.inputCoeff1 = _mm_cvtsd_f64(b1);
        l.inputCoeff2 = _mm_cvtsd_f64(b2);
        l.outputCoeff1 = _mm_cvtsd_f64(a1);
        l.outputCoeff2 = _mm_cvtsd_f64(a2);
        r.inputCoeff0 = _mm_cvtsd_f64(_mm_unpackhi_pd(b0, b0));
        r.inputCoeff1 = _mm_cvtsd_f64(_mm_unpackhi_pd(b1, b1));
        r.inputCoeff2 = _mm_cvtsd_f64(_mm_unpackhi_pd(b2, b2));
        r.outputCoeff1 = _mm_cvtsd_f64(_mm_unpackhi_pd(a1, a1));
        r.outputCoeff2 = _mm_cvtsd_f64(_mm_unpackhi_pd(a2, a2));
        l.invSampleRate = r.invSampleRate = 0.0;
        StoreHistory(l, r);
        const float left = CBiquadFilter::ProcessSample(l, _mm_cvtss_f32(in));
        const float right = CBiquadFilter::ProcessSample(r, _mm_cvtss_f32(_mm_shuffle_ps(in, in, 1)));
        Load(l, r);
        // The layout the step leaves: swapped after a step from the plain one, and back.
        if (!swapped)
            SwapHistory();
        return _mm_setr_ps(left, right, 0.0f, 0.0f);
    }
};

// One compressor of the left and the right channel in the two lower lanes of each register:
// CFastCompressor::ProcessSample in both lanes, each lane computing what the scalar step computes
// with the same single-precision operations in the same order (no fused multiply-add); where the
// scalar step branches, both sides are computed and the lane takes the one its branch would.
struct CCompressorPair
{
    typedef Quarn::Audio::DSP::Algorithm::CPeakEnvelopeLanes CLanes;

    CLanes detector;
    __m128 slope, threshold, kneeWidth, gain;

    void Load(const CFastCompressor::CStage& l, const CFastCompressor::CStage& r)
    {
        detector.Load(0, l.state, l.settings);
        detector.Load(1, r.state, r.settings);
        slope = _mm_setr_ps(l.law.slope, r.law.slope, 0.0f, 0.0f);
        threshold = _mm_setr_ps(l.law.threshold, r.law.threshold, 0.0f, 0.0f);
        kneeWidth = _mm_setr_ps(l.law.kneeWidth, r.law.kneeWidth, 0.0f, 0.0f);
        gain = _mm_setr_ps(l.gain, r.gain, 0.0f, 0.0f);
    }

    void Store(CFastCompressor::CStage& l, CFastCompressor::CStage& r) const
    {
        alignas(16) float g[4];
        _mm_store_ps(g, gain);
        l.state = detector.Get(0);
        r.state = detector.Get(1);
        l.gain = g[0];
        r.gain = g[1];
    }

    __attribute__((always_inline)) __m128 Step(__m128 x)
    {
        const __m128 absMask = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
        const __m128 largest = _mm_set1_ps(std::numeric_limits<float>::max());
        const __m128 one = _mm_set1_ps(1.0f);
        // A broken sample is dropped before the detector sees it.
        x = _mm_and_ps(x, _mm_cmple_ps(_mm_and_ps(x, absMask), largest));
        const __m128 m = detector.Step(x);
        // The gain law; below the knee in both lanes (the common case, as a branch, as the scalar
        // step branches) the gain is 1 without the divisions.
        const __m128 above = _mm_cmpgt_ps(m, _mm_add_ps(threshold, kneeWidth));
        const __m128 inKnee = _mm_cmpgt_ps(m, _mm_sub_ps(threshold, kneeWidth));
        const __m128 compressing = _mm_and_ps(_mm_cmpgt_ps(m, _mm_setzero_ps()), _mm_or_ps(above, inKnee));
        if (__builtin_expect((_mm_movemask_ps(compressing) & 3) == 0, 1))
        {
            gain = one;
            return CLanes::FlushToZero(x);
        }
        gain = Law(m, above, compressing);
        return CLanes::FlushToZero(_mm_mul_ps(x, gain));
    }

    // The gain of the lanes where the law compresses (above the threshold or in the knee), 1 in
    // the others.
    __m128 Law(__m128 m, __m128 above, __m128 compressing) const
    {
        const __m128 absMask = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
        const __m128 largest = _mm_set1_ps(std::numeric_limits<float>::max());
        const __m128 one = _mm_set1_ps(1.0f);
        const __m128 d = _mm_add_ps(_mm_sub_ps(m, threshold), kneeWidth);
        const __m128 kneeNumerator =
            _mm_add_ps(m, _mm_div_ps(_mm_mul_ps(_mm_sub_ps(slope, one), _mm_mul_ps(d, d)),
                                     _mm_mul_ps(_mm_set1_ps(4.0f), kneeWidth)));
        const __m128 aboveNumerator = _mm_add_ps(threshold, _mm_mul_ps(_mm_sub_ps(m, threshold), slope));
        const __m128 numerator = CLanes::Select(above, aboveNumerator, kneeNumerator);
        const __m128 g = CLanes::Select(compressing, _mm_div_ps(numerator, m), one);
        // A broken gain passes the signal.
        return CLanes::Select(_mm_cmple_ps(_mm_and_ps(g, absMask), largest), g, one);
    }
};

// The two channels' pending stages and samples, a sample of each in the two lower lanes.
class CStereoChannels
{
public:
    typedef __m128 CValue;

    CStereoChannels(const CTrilune::CPendingStage* left, const CTrilune::CPendingStage* right, int count,
                    float* leftSamples, float* rightSamples)
        : left(left), right(right), count(count), leftSamples(leftSamples), rightSamples(rightSamples)
    {}

    __m128 Load(int t) const { return _mm_unpacklo_ps(_mm_load_ss(leftSamples + t), _mm_load_ss(rightSamples + t)); }
    void Store(int t, __m128 value)
    {
        _mm_store_ss(leftSamples + t, value);
        _mm_store_ss(rightSamples + t, _mm_shuffle_ps(value, value, 1));
    }

protected:
    const CTrilune::CPendingStage* left;
    const CTrilune::CPendingStage* right;
    int count;
    float* leftSamples;
    float* rightSamples;
};

// Both channels' stages, stage k of the left channel beside stage k of the right one: sections
// in two lanes, compressors each through its own step.
class CStereoLanes : public CStereoChannels
{
public:
    CStereoLanes(const CTrilune::CPendingStage* left, const CTrilune::CPendingStage* right, int count,
                 float* leftSamples, float* rightSamples)
        : CStereoChannels(left, right, count, leftSamples, rightSamples)
    {
        for (int k = 0; k < count; ++k)
        {
            isSection[k] = left[k].section != nullptr;
            if (isSection[k])
            {
                pairs[k].Load(left[k].section->GetBiquad(), right[k].section->GetBiquad());
            }
            else
            {
                compressors[k].Load(left[k].compressor->GetStage(), right[k].compressor->GetStage());
            }
        }
    }
    void StoreBack()
    {
        for (int k = 0; k < count; ++k)
        {
            if (isSection[k])
            {
                pairs[k].StoreHistory(left[k].section->EditBiquad(), right[k].section->EditBiquad());
            }
            else
            {
                CFastCompressor::CStage l = left[k].compressor->GetStage();
                CFastCompressor::CStage r = right[k].compressor->GetStage();
                compressors[k].Store(l, r);
                left[k].compressor->SetStage(l);
                right[k].compressor->SetStage(r);
            }
        }
    }

    __attribute__((always_inline)) __m128 Step(int k, __m128 x)
    {
        if (isSection[k])
            return pairs[k].Step(x);
        return compressors[k].Step(x);
    }

private:
    bool isSection[CTrilune::eChainItemCount];
    CBiquadPair pairs[CTrilune::eChainItemCount];
    CCompressorPair compressors[CTrilune::eChainItemCount];
};

// Both channels' sections alone, in two lanes: the same as CStereoLanes without the compressors.
class CStereoSectionLanes : public CStereoChannels
{
public:
    CStereoSectionLanes(const CTrilune::CPendingStage* left, const CTrilune::CPendingStage* right, int count,
                        float* leftSamples, float* rightSamples)
        : CStereoChannels(left, right, count, leftSamples, rightSamples)
    {
        for (int k = 0; k < count; ++k)
            pairs[k].Load(left[k].section->GetBiquad(), right[k].section->GetBiquad());
    }
    void StoreBack()
    {
        for (int k = 0; k < count; ++k)
            pairs[k].StoreHistory(left[k].section->EditBiquad(), right[k].section->EditBiquad());
    }

    __m128 Step(int k, __m128 x) { return pairs[k].Step(x); }
    CBiquadPair* GetPairs() { return pairs; }

private:
    CBiquadPair pairs[CTrilune::eChainItemCount];
};

// The middle steps of RunSkewedLanes<K> over two-lane sections, written out stage by stage so that
// every access is fixed when compiling.
template <int K, bool kSwapped, std::size_t... I>
inline __m128 PairStep(CBiquadPair* pairs, __m128* carry, __m128 in, std::index_sequence<I...>)
{
    const __m128 last = pairs[K - 1].Step<kSwapped>(carry[K - 2]);
    ((carry[K - 2 - I] = pairs[K - 2 - I].Step<kSwapped>(carry[K - 3 - I])), ...);
    carry[0] = pairs[0].Step<kSwapped>(in);
    return last;
}

template <int K>
void RunSectionPairsSkewed(CStereoSectionLanes& lanes, CBiquadPair* pairs, int sampleCount)
{
    if (sampleCount < K)
    {
        RunSkewedLanes<K>(lanes, K, sampleCount);
        return;
    }
    // The first K - 1 steps, then the full ones, then the last K - 1, as RunSkewedLanes runs them.
    __m128 carry[K] = {};
    for (int t = 0; t < K - 1; ++t)
    {
        for (int k = t; k >= 0; --k)
        {
            const __m128 y = pairs[k].Step(k == 0 ? lanes.Load(t) : carry[k - 1]);
            carry[k] = y;
        }
    }
    // Two steps at a time, the history's slots alternating; an odd step left over is undone by
    // swapping the slots back.
    int t = K - 1;
    for (; t + 1 < sampleCount; t += 2)
    {
        lanes.Store(t - (K - 1), PairStep<K, false>(pairs, carry, lanes.Load(t), std::make_index_sequence<K - 2>()));
        lanes.Store(t + 1 - (K - 1),
                    PairStep<K, true>(pairs, carry, lanes.Load(t + 1), std::make_index_sequence<K - 2>()));
    }
    if (t < sampleCount)
    {
        lanes.Store(t - (K - 1), PairStep<K, false>(pairs, carry, lanes.Load(t), std::make_index_sequence<K - 2>()));
        for (int k = 0; k < K; ++k)
            pairs[k].SwapHistory();
    }
    for (int t = sampleCount; t < sampleCount + K - 1; ++t)
    {
        for (int k = K - 1; k >= t - sampleCount + 1; --k)
        {
            const __m128 y = pairs[k].Step(carry[k - 1]);
            if (k == K - 1)
                lanes.Store(t - k, y);
            else
                carry[k] = y;
        }
    }
}

template <int K>
void RunSectionPairs(CStereoSectionLanes& lanes, CBiquadPair* pairs, int sampleCount)
{
    if constexpr (K < 2)
    {
        RunSkewedLanes<K>(lanes, K, sampleCount);
    }
    else
    {
        RunSectionPairsSkewed<K>(lanes, pairs, sampleCount);
    }
}

// Whether the two channels' pending stages are of the same kind, position by position.
bool StagesMatch(const CTrilune::CPendingStage* left, const CTrilune::CPendingStage* right, int count)
{
    for (int k = 0; k < count; ++k)
    {
        if ((left[k].section != nullptr) != (right[k].section != nullptr))
            return false;
    }
    return true;
}

}  // namespace

CTrilune::CTotalResponse::CTotalResponse(int room)
    : Quarn::Math::TFunctionsOperation<&Quarn::Math::FunctionsLibrary::Product>(room, 0)
{}

void CTrilune::CTotalResponse::SetEntryCount(int count)
{
    // Within the room made at construction the vector only moves its size.
    functions.SetSize(count < 0 ? 0 : count, false);
}

CTrilune::CTrilune()
    : chain(), peaks(eBandCount), compressors(eCompressorCount), limiter(1), limiterBypass(&bypassStreams),
      meter(CPeakMeter::CConfiguration(1, -60.0f, 0.0f, 0.0f)), scratch(), lowSource(&lowShelf),
      lowSourceSwitched(true), highSource(&highShelf), highSourceSwitched(true), oversampling(false), switchStep(0.0f),
      switchGain(1.0f), pendingValues(eParamCount), oversamplingFilters(eMaxHalfBandSections),
      outputValues(eOutputCount), curveValues(eCurveCount), totalResponse(eTotalResponseRoom), totalResponsedB(2, 0),
      lowResponse(1, 0), highResponse(1, 0), legacyPresets(nullptr), parametersChanged(false),
      curveChangeFlags(eCurveCount), limiterValues(eLimiterValueCount), meterValues(CPeakMeter::eParamCount),
      currentValues(eParamCount), pendingStageCount(0), pendingCompressorCount(0), clearedBypassSamples(-1),
      fastChain(true), wideLanes(HasWideStereoSections()),
      fastChainItemCount(0), pairedChainItemCount(0), starting(false)
{
    SetOutputCurveInfos(eCurveCount, GetOutputCurveInfoTable());
    SetOutputParamInfos(eOutputCount, GetOutputParamInfoTable());
    ConstructOrRelease();
    // Outputs read as their defaults until the first update.
    for (int i = 0; i < eOutputCount; ++i)
        outputValues.SetValue(i, GetOutputParamInfoTable()[i].GetDefault());
    for (int i = 0; i < eParamCount; ++i)
        currentValues.SetValue(i, GetInputParamInfoTable()[i].GetDefault());
    for (int i = 0; i < eParamCount; ++i)
        pendingValues.SetValue(i, currentValues.GetValue(i));
}

CTrilune::CTrilune(const CTrilune& source)
    : IFilter(), CBaseCoreDSPFilter(source), chain(), lowShelf(source.lowShelf), highPass(source.highPass),
      highShelf(source.highShelf), lowPass(source.lowPass), peaks(source.peaks), compressors(source.compressors),
      preGain(source.preGain), postGain(source.postGain), limiter(source.limiter), limiterBypass(&bypassStreams),
      meter(source.meter), scratch(), lowSource(&lowShelf), lowSourceSwitched(true), highSource(&highShelf),
      highSourceSwitched(true), oversampling(source.oversampling), switchStep(source.switchStep),
      switchGain(source.switchGain), pendingValues(source.pendingValues), oversamplingFilters(eMaxHalfBandSections),
      outputValues(source.outputValues), curveValues(eCurveCount), totalResponse(eTotalResponseRoom),
      totalResponsedB(2, 0), lowResponse(1, 0), highResponse(1, 0), legacyPresets(nullptr),
      parametersChanged(source.parametersChanged), curveChangeFlags(source.curveChangeFlags),
      limiterValues(eLimiterValueCount), meterValues(CPeakMeter::eParamCount), currentValues(source.currentValues),
      pendingStageCount(0), pendingCompressorCount(0), clearedBypassSamples(-1), fastChain(source.fastChain), wideLanes(source.wideLanes),
      fastChainItemCount(0),
      pairedChainItemCount(0), starting(source.starting)
{
    // The vectors of peaks and compressors build their elements anew and assign them from the
    // source's, so the compressors' detectors start from silence.
    ConstructOrRelease();

    // The copy goes on with its source's switches and values from its first block: the enables
    // are set before the managers learn the rate (so they switch without a fade), and every item
    // gets its values again (the compressors' detector coefficients follow them).
    ApplyEnables(currentValues);
    limiterBypass.SetBypass(currentValues.GetValue(eLimiter) < 0.5f);
    SettleBypasses();
    meterValues.SetValue(CPeakMeter::eClipReset, currentValues.GetValue(eClipReset));
    ApplyItemValues(currentValues);
    // The curve functions are the copy's own and are bound at the next output update.
    parametersChanged = true;
}

CTrilune::~CTrilune()
{
    ReleaseOwned();
}

void CTrilune::ReleaseOwned()
{
    delete legacyPresets;
    legacyPresets = nullptr;
    for (int i = 0; i < chain.GetSize(); ++i)
    {
        delete chain[i].bypass;
        chain[i].bypass = nullptr;
    }
}

void CTrilune::ConstructOrRelease()
{
    // A constructor that runs out of memory runs no destructor: what it made goes here.
    try
    {
        Construct();
    }
    catch (...)
    {
        ReleaseOwned();
        throw;
    }
}

void CTrilune::Construct()
{
    limiterValues.SetValue(0, 0.5f);
    limiterValues.SetValue(1, 3.0f);
    const IConstParamInfos& meterInfos = meter.GetInputParamInfos();
    for (int i = 0; i < meterInfos.GetCount() && i < meterValues.GetCount(); ++i)
        meterValues.SetValue(i, meterInfos.Get(i).GetDefault());

    // Room for every parameter set any member is handed, made once: shrinking the set vector
    // keeps the memory of the dropped sets.
    scratch.SetCount(eMaxSets);
    scratch.SetValuesCount(eMaxScratchValues, false);
    scratch.SetCount(0);

    BuildChain();
    legacyPresets = new Quarn::Audio::DSP::CLegacyPresets(1, &GetFlatPreset(GetInputParamInfos()));
    // The shared process description, which tail processing and the host's bypass manager read
    // on the audio thread, is built here.
    CTrilune::GetProcessInfo();
}

void CTrilune::BuildChain()
{
    oversamplingStreams.SetSize(1, true);

    chain.SetSize(eChainItemCount, true);
    for (int i = 0; i < eChainItemCount; ++i)
        chain[i].bypass = nullptr;
    for (int i = 0; i < eChainItemCount; ++i)
        chain[i].bypass = new CFilterBypassManagerBase(&bypassStreams);

    chain[eLowShelfItem].filter = &lowShelf;
    chain[eHighPassItem].filter = &highPass;
    chain[2].filter = &compressors[0];
    for (int k = 1; k <= eBandCount; ++k)
    {
        chain[eFirstPeakItem + 2 * (k - 1)].filter = &peaks[k - 1];
        chain[eFirstPeakItem + 2 * (k - 1) + 1].filter = &compressors[k];
    }
    chain[eHighShelfItem].filter = &highShelf;
    chain[eLowPassItem].filter = &lowPass;
    chain[eLastCompressorItem].filter = &compressors[6];

    for (int i = 0; i < eChainItemCount; ++i)
    {
        itemSections[i] = nullptr;
        itemCompressors[i] = nullptr;
    }
    itemCompressors[2] = &compressors[0];
    for (int k = 1; k <= eBandCount; ++k)
        itemCompressors[eFirstPeakItem + 2 * (k - 1) + 1] = &compressors[k];
    itemCompressors[eLastCompressorItem] = &compressors[6];
    itemSections[eLowShelfItem] = &lowShelf;
    itemSections[eHighPassItem] = &highPass;
    for (int k = 1; k <= eBandCount; ++k)
        itemSections[eFirstPeakItem + 2 * (k - 1)] = &peaks[k - 1];
    itemSections[eHighShelfItem] = &highShelf;
    itemSections[eLowPassItem] = &lowPass;

    for (int i = 0; i < eCompressorCount; ++i)
        compressors[i].SetControlRateShift(eCompressorControlRateShift);

    SetInputParamInfos(eParamCount, GetInputParamInfoTable());

    curveValues.SetPointer(eResponseGain, &totalResponse);
    curveValues.SetPointer(eResponseGaindB, &totalResponsedB);
    curveValues.SetPointer(eLowResponse, &lowResponse);
    curveValues.SetPointer(eHighResponse, &highResponse);
    for (int k = 1; k <= eBandCount; ++k)
        curveValues.SetPointer(eMid1Response + k - 1, &peaks[k - 1].GetOutputCurveValues().GetValue(1));
    lowResponse.SetFunction(0, &lowSource->GetOutputCurveValues().GetValue(1));
    highResponse.SetFunction(0, &highSource->GetOutputCurveValues().GetValue(1));
    totalResponsedB.SetFunction(0, &totalResponse);
    totalResponsedB.SetFunction(1, Quarn::Math::TFunction<&Quarn::Math::FunctionsLibrary::TodB>::GetInstance());
    totalResponse.SetEntryCount(0);

    oversamplingFilters.Design(eHalfBandType, false);
}

CTrilune::IFilter* CTrilune::Clone() const
{
    return new CTrilune(*this);
}

void CTrilune::Reset()
{
    for (int i = 0; i < chain.GetSize(); ++i)
        chain[i].filter->Reset();
    // The buffer keeps its memory: a reset between blocks must not make the next block allocate.
    oversamplingStreams.GetElement(0).SetSampleCount(0);
}

void CTrilune::SetInputParamValues(const IConstParamsValues& values)
{
    if (values.GetCount() < eParamCount)
        return;
    // Kept first, so that a re-initialisation caused by these values already applies them.
    for (int i = 0; i < eParamCount; ++i)
        currentValues.SetValue(i, values.GetValue(i));
    ApplySwitches(currentValues, false);
    ApplyItemValues(currentValues);
}

int CTrilune::GetTailLength() const
{
    const int meterTail = meter.GetTailLength();
    const int limiterTail = limiter.GetTailLength();
    return meterTail > limiterTail ? meterTail : limiterTail;
}

Quarn::Audio::DSP::IOutputDataSync* CTrilune::GetOutputDataSync()
{
    return nullptr;
}

void CTrilune::UpdateOutputs()
{
    limiter.UpdateOutputs();
    outputValues.SetValue(eCompression, limiter.GetOutputParamValues().GetValue(0));
    meter.UpdateOutputs();
    outputValues.SetValue(ePeak, meter.GetOutputParamValues().GetValue(CPeakMeter::ePeak));
    outputValues.SetValue(eClip, meter.GetOutputParamValues().GetValue(CPeakMeter::eClipped));
    if (parametersChanged)
    {
        parametersChanged = false;
        RefreshCurves();
    }
}

void CTrilune::RefreshCurves()
{
    // The gains have no output values: this refreshes their curves.
    preGain.UpdateOutputs();
    postGain.UpdateOutputs();

    static const int kSections[] = {eLowShelfItem, eHighPassItem, eHighShelfItem, eLowPassItem, 3, 5, 7, 9, 11};
    int active = 0;
    for (int item : kSections)
    {
        if (chain[item].bypass->IsActive())
            ++active;
    }

    lowSource->UpdateOutputs();
    highSource->UpdateOutputs();
    for (int k = 0; k < eBandCount; ++k)
        peaks[k].UpdateOutputs();

    Quarn::Core::IDirty& lowFlag = lowSource->GetOutputCurveChangeFlags().Get(1);
    if (lowFlag.IsDirty() || lowSourceSwitched)
    {
        lowResponse.SetFunction(0, &lowSource->GetOutputCurveValues().GetValue(1));
        curveChangeFlags.GetElement(eLowResponse).SetDirty();
        lowFlag.ResetDirty();
        lowSourceSwitched = false;
    }
    Quarn::Core::IDirty& highFlag = highSource->GetOutputCurveChangeFlags().Get(1);
    if (highFlag.IsDirty() || highSourceSwitched)
    {
        highResponse.SetFunction(0, &highSource->GetOutputCurveValues().GetValue(1));
        curveChangeFlags.GetElement(eHighResponse).SetDirty();
        highFlag.ResetDirty();
        highSourceSwitched = false;
    }
    for (int k = 1; k <= eBandCount; ++k)
    {
        Quarn::Core::IDirty& flag = peaks[k - 1].GetOutputCurveChangeFlags().Get(1);
        if (flag.IsDirty())
        {
            curveChangeFlags.GetElement(eMid1Response + k - 1).SetDirty();
            flag.ResetDirty();
        }
    }
    curveChangeFlags.GetElement(eResponseGaindB).SetDirty();
    curveChangeFlags.GetElement(eResponseGain).SetDirty();

    totalResponse.SetEntryCount(active + 2);
    int entry = 0;
    totalResponse.SetFunction(entry++, &preGain.GetOutputCurveValues().GetValue(0));
    totalResponse.SetFunction(entry++, &postGain.GetOutputCurveValues().GetValue(0));
    if (chain[eLowShelfItem].bypass->IsActive() || chain[eHighPassItem].bypass->IsActive())
        totalResponse.SetFunction(entry++, &lowSource->GetOutputCurveValues().GetValue(0));
    if (chain[eHighShelfItem].bypass->IsActive() || chain[eLowPassItem].bypass->IsActive())
        totalResponse.SetFunction(entry++, &highSource->GetOutputCurveValues().GetValue(0));
    for (int k = 1; k <= eBandCount; ++k)
    {
        if (chain[eFirstPeakItem + 2 * (k - 1)].bypass->IsActive())
            totalResponse.SetFunction(entry++, &peaks[k - 1].GetOutputCurveValues().GetValue(0));
    }
    // The enables of a band's shelf and cut exclude each other, so this is a + 2; the count
    // follows what was filled all the same, so that no entry is ever left stale.
    totalResponse.SetEntryCount(entry);
}

const CTrilune::IConstParamsValues& CTrilune::GetOutputParamValues() const
{
    return outputValues;
}

const CTrilune::IFilter::IConstCurveValues& CTrilune::GetOutputCurveValues() const
{
    return curveValues;
}

CTrilune::IFilter::IChangeFlags& CTrilune::GetOutputCurveChangeFlags()
{
    return curveChangeFlags;
}

const Quarn::Audio::DSP::ILegacyPresets& CTrilune::GetLegacyPresets() const
{
    return *legacyPresets;
}

void CTrilune::ProcessIdle(int sampleCount)
{
    CStageAccess::Idle(preGain, sampleCount);
    CStageAccess::Idle(postGain, sampleCount);
    CStageAccess::Idle(*lowSource, sampleCount);
    for (int k = 0; k < eBandCount; ++k)
        CStageAccess::Idle(peaks[k], sampleCount);
    CStageAccess::Idle(*highSource, sampleCount);
    for (int i = 0; i < eCompressorCount; ++i)
        CStageAccess::Idle(compressors[i], sampleCount);
    CStageAccess::Idle(limiter, sampleCount);
    CStageAccess::Idle(meter, sampleCount);
}

void CTrilune::OnSampleRateChanged(const bool& reset)
{
    Reinitialize();
    // After a reset nothing has been heard yet: the first values must not fade in from the
    // defaults (every item would start active, and the limiter would let the first 60 ms through).
    if (reset)
        starting = true;
}

void CTrilune::Reinitialize()
{
    // Every member is re-initialised without its own defaults and then given the equalizer's
    // current values: the values stay the user's across a rate change, and nothing here
    // allocates, so the oversampling switch can run it on the audio thread.
    const double rate = sampleRate;
    const double chainRate = oversampling ? 2.0 * rate : rate;
    preGain.Initialize(rate, false);
    SettleBypasses();
    for (int i = 0; i < chain.GetSize(); ++i)
        chain[i].filter->Initialize(chainRate, false);
    limiter.Initialize(rate, false);
    meter.Initialize(rate, false);
    postGain.Initialize(rate, false);
    oversamplingFilters.Clear();
    ApplyCurrentValues();
}

void CTrilune::SettleBypasses()
{
    // A manager that learns its rate ends its fade at its target.
    const double chainRate = oversampling ? 2.0 * sampleRate : sampleRate;
    for (int i = 0; i < chain.GetSize(); ++i)
    {
        chain[i].bypass->SetSampleRate(chainRate);
        chain[i].bypass->SetFadeTime(kBypassFadeTime);
    }
    limiterBypass.SetSampleRate(sampleRate);
    limiterBypass.SetFadeTime(kBypassFadeTime);
}

void CTrilune::ApplySwitches(const IConstParamsValues& values, bool fromProcessing)
{
    parametersChanged = true;

    const bool request = values.GetValue(eOversample) > 0.5f;
    if (starting)
    {
        // Nothing to fade from: the chain starts in the requested state at full level.
        switchStep = 0.0f;
        switchGain = 1.0f;
        if (request != oversampling)
        {
            oversampling = request;
            Reinitialize();
        }
    }
    else if (fromProcessing && sampleRate > 0.0)
    {
        if (!(switchStep < 0.0f) && request != oversampling)
            switchStep = float(-kSwitchFadeRate / sampleRate);
        else if (switchStep < 0.0f && request == oversampling)
            switchStep = -switchStep;
    }
    else if (request != oversampling)
    {
        // At once: a fade under way is dropped and the chain input keeps its full level.
        switchStep = 0.0f;
        switchGain = 1.0f;
        oversampling = request;
        Reinitialize();
    }
    else if (switchStep < 0.0f)
    {
        // The values ask for the state the chain is in while it fades out to leave it: fade back.
        switchStep = -switchStep;
    }

    limiter.SetInputParamValues(limiterValues);
    limiterBypass.SetBypass(values.GetValue(eLimiter) < 0.5f);

    meterValues.SetValue(CPeakMeter::eClipReset, values.GetValue(eClipReset));
    meter.SetInputParamValues(meterValues);

    ApplyEnables(values);
    if (starting)
        SettleBypasses();

    if (switchStep < 0.0f)
    {
        for (int i = 0; i < eParamCount; ++i)
            pendingValues.SetValue(i, values.GetValue(i));
    }
}

void CTrilune::ApplyEnables(const IConstParamsValues& values)
{
    const bool low = values.GetValue(eLowActive) > 0.5f;
    const bool lowCut = values.GetValue(eLowCut) > 0.5f;
    const bool high = values.GetValue(eHighActive) > 0.5f;
    const bool highCut = values.GetValue(eHighCut) > 0.5f;
    const bool nonLinear = values.GetValue(eNonLinear) > 0.0f;

    chain[eLowShelfItem].bypass->SetBypass(!(low && !lowCut));
    chain[eHighPassItem].bypass->SetBypass(!(low && lowCut));
    chain[2].bypass->SetBypass(!(low && nonLinear));
    for (int k = 1; k <= eBandCount; ++k)
    {
        const bool band = values.GetValue(BandParam(k, 0)) > 0.5f;
        const int item = eFirstPeakItem + 2 * (k - 1);
        chain[item].bypass->SetBypass(!band);
        chain[item + 1].bypass->SetBypass(!(band && nonLinear));
    }
    chain[eHighShelfItem].bypass->SetBypass(!(high && !highCut));
    chain[eLowPassItem].bypass->SetBypass(!(high && highCut));
    chain[eLastCompressorItem].bypass->SetBypass(!(high && nonLinear));

    CBiquadFilter* newLow = lowCut ? static_cast<CBiquadFilter*>(&highPass) : &lowShelf;
    if (newLow != lowSource)
    {
        lowSource = newLow;
        lowSourceSwitched = true;
    }
    CBiquadFilter* newHigh = highCut ? static_cast<CBiquadFilter*>(&lowPass) : &highShelf;
    if (newHigh != highSource)
    {
        highSource = newHigh;
        highSourceSwitched = true;
    }
}

void CTrilune::ApplyItemValues(const IConstParamsValues& values)
{
    scratch.SetCount(1);
    CDynamicParamsValues& set = scratch.Get(0);
    MapPreGainParams(values, set);
    preGain.SetInputParamValues(set);
    MapPostGainParams(values, set);
    postGain.SetInputParamValues(set);
    for (int i = 0; i < chain.GetSize(); ++i)
    {
        MapChainItemParams(i, values, set, 0);
        chain[i].filter->SetInputParamValues(set);
    }
    scratch.SetCount(0);
}

void CTrilune::ApplyCurrentValues()
{
    ApplyItemValues(currentValues);
    limiter.SetInputParamValues(limiterValues);
    meterValues.SetValue(CPeakMeter::eClipReset, currentValues.GetValue(eClipReset));
    meter.SetInputParamValues(meterValues);
}

void CTrilune::StoreCurrentValues(const IParamsVariations& variations, int setCount, int sampleCount)
{
    // Where the block's ramps end: n samples of v += d after d += s give v + n d + s n (n + 1) / 2.
    const double n = sampleCount;
    for (int i = 0; i < eParamCount; ++i)
    {
        double value = variations.Get(0).GetValue(i);
        if (setCount >= 2)
            value += n * double(variations.Get(1).GetValue(i));
        if (setCount >= 3)
            value += double(variations.Get(2).GetValue(i)) * n * (n + 1.0) * 0.5;
        currentValues.SetValue(i, float(value));
    }
}

void CTrilune::MapChainItemParams(int item, const IConstParamsValues& source, CDynamicParamsValues& target,
                                  int setIndex) const
{
    switch (item)
    {
    case eLowShelfItem: MapLowShelfParams(source, target); break;
    case eHighPassItem:
        target.SetCount(1);
        target.SetValue(0, source.GetValue(eLowFreq));
        break;
    case eHighShelfItem: MapHighShelfParams(source, target); break;
    case eLowPassItem:
        target.SetCount(1);
        target.SetValue(0, source.GetValue(eHighFreq));
        break;
    case 3:
    case 5:
    case 7:
    case 9:
    case 11: MapPeakParams((item - eFirstPeakItem) / 2 + 1, source, target); break;
    default: MapCompressorParams(source, target, setIndex); break;
    }
}

void CTrilune::MapLowShelfParams(const IConstParamsValues& source, CDynamicParamsValues& target) const
{
    target.SetCount(2);
    target.SetValue(0, source.GetValue(eLowFreq));
    target.SetValue(1, source.GetValue(eLowGain));
}

void CTrilune::MapHighShelfParams(const IConstParamsValues& source, CDynamicParamsValues& target) const
{
    target.SetCount(2);
    target.SetValue(0, source.GetValue(eHighFreq));
    target.SetValue(1, source.GetValue(eHighGain));
}

void CTrilune::MapPeakParams(int band, const IConstParamsValues& source, CDynamicParamsValues& target) const
{
    target.SetCount(ePeakValueCount);
    for (int i = 0; i < ePeakValueCount; ++i)
        target.SetValue(i, source.GetValue(BandParam(band, 1 + i)));
}

void CTrilune::MapCompressorParams(const IConstParamsValues& source, CDynamicParamsValues& target, int setIndex) const
{
    target.SetCount(eCompressorValueCount);
    const float c = 0.01f * source.GetValue(eNonLinear);
    if (setIndex == 0)
    {
        const float e = 0.01f * source.GetValue(eCompDist);
        float g = 1.0f - e;
        g = g * g;
        g = g * g;
        target.SetValue(0, 0.25f * g);
        target.SetValue(1, 0.5f * g);
        target.SetValue(4, 5.0f * c);
        target.SetValue(2, 5.0f - 6.0f * c);
        target.SetValue(3, 0.5f - 0.4f * c);
    }
    else
    {
        // Increments of the parts that follow "Non Linear"; "Comp-Dist" does not ramp.
        target.SetValue(0, 0.0f);
        target.SetValue(1, 0.0f);
        target.SetValue(4, 5.0f * c);
        target.SetValue(2, -6.0f * c);
        target.SetValue(3, -0.4f * c);
    }
}

void CTrilune::MapPreGainParams(const IConstParamsValues& source, CDynamicParamsValues& target) const
{
    target.SetCount(1);
    target.SetValue(0, source.GetValue(ePre));
}

void CTrilune::MapPostGainParams(const IConstParamsValues& source, CDynamicParamsValues& target) const
{
    target.SetCount(1);
    target.SetValue(0, source.GetValue(ePost));
}

void CTrilune::ProcessBlock(const IAudioStreams& inputs, IAudioStreams& outputs, int sampleCount,
                            const IParamsVariations* variations)
{
    StartBlock(inputs, outputs, sampleCount, variations);
    // From here on everything works in place on the outputs.
    ProcessOversamplingSwitch(outputs, pass.sampleCount, variations, pass.setCount);
    FinishBlock();
    meter.ProcessFlushed(GetMeterContext());
}

void CTrilune::StartBlock(const IAudioStreams& inputs, IAudioStreams& outputs, int sampleCount,
                          const IParamsVariations* variations)
{
    if (sampleCount < 0)
        sampleCount = 0;

    // Sets that do not hold a value for every parameter end the variations below them.
    int setCount = variations != nullptr ? variations->GetCount() : 0;
    if (setCount > eMaxSets)
        setCount = eMaxSets;
    for (int s = 0; s < setCount; ++s)
    {
        if (variations->Get(s).GetCount() < eParamCount)
        {
            setCount = s;
            break;
        }
    }
    if (setCount < 0)
        setCount = 0;
    pass.outputs = &outputs;
    pass.sampleCount = sampleCount;
    pass.variations = variations;
    pass.setCount = setCount;

    PrepareBuffers(sampleCount);

    if (setCount > 0)
        ApplySwitches(variations->Get(0), true);

    // A block without input streams processes silence.
    const CEmptyStreams silence(1, sampleCount);
    const IAudioStreams& source = inputs.GetCount() > 0 ? inputs : static_cast<const IAudioStreams&>(silence);

    scratch.SetCount(setCount);
    for (int s = 0; s < setCount; ++s)
        MapPreGainParams(variations->Get(s), scratch.Get(s));
    scratch.RemoveNullVariations();
    const CProcessContext preContext = {&source, &outputs, sampleCount, &scratch, 0};
    preGain.ProcessFlushed(preContext);
}

void CTrilune::FinishBlock()
{
    RunPostGain();
    RunLimiter();
    FinishValues();
}

void CTrilune::RunPostGain()
{
    IAudioStreams& outputs = *pass.outputs;
    const int sampleCount = pass.sampleCount;
    const IParamsVariations* variations = pass.variations;
    const int setCount = pass.setCount;

    scratch.SetCount(setCount);
    for (int s = 0; s < setCount; ++s)
        MapPostGainParams(variations->Get(s), scratch.Get(s));
    scratch.RemoveNullVariations();
    const CProcessContext postContext = {&outputs, &outputs, sampleCount, &scratch, 0};
    postGain.ProcessFlushed(postContext);
}

bool CTrilune::IsLimiterSteadilyActive() const
{
    return limiterBypass.IsActive() && !limiterBypass.IsFading();
}

void CTrilune::RunLimiter()
{
    const CProcessContext context = GetLimiterContext();
    if (IsLimiterSteadilyActive())
    {
        limiter.ProcessFlushed(context);
    }
    else if (!limiterBypass.IsActive() && !limiterBypass.IsFading() && limiter.IsAtRest())
    {
        // Switched off and let go: its manager would run it on silence into the scratch, which
        // outputs silence and moves nothing but the tail count, and leave the signal as it is.
        CStageAccess::TailBlock(limiter, context.sampleCount);
    }
    else
    {
        limiterBypass.Process(limiter, context);
    }
}

CProcessContext CTrilune::GetLimiterContext() const
{
    return CProcessContext{pass.outputs, pass.outputs, pass.sampleCount, nullptr, 0};
}

void CTrilune::FinishValues()
{
    const int sampleCount = pass.sampleCount;
    const IParamsVariations* variations = pass.variations;
    const int setCount = pass.setCount;

    if (setCount > 0)
    {
        meterValues.SetValue(CPeakMeter::eClipReset, variations->Get(0).GetValue(eClipReset));
        meter.SetInputParamValues(meterValues);
    }

    if (setCount > 0)
    {
        StoreCurrentValues(*variations, setCount, sampleCount);
        // While fading out, the values to re-apply at the switch are where this block's ramps
        // ended: a later block without parameter sets may complete the fade.
        if (switchStep < 0.0f)
        {
            for (int i = 0; i < eParamCount; ++i)
                pendingValues.SetValue(i, currentValues.GetValue(i));
        }
    }
    // Heard from now on: later changes fade.
    if (sampleCount > 0)
        starting = false;
}

CProcessContext CTrilune::GetMeterContext() const
{
    return CProcessContext{pass.outputs, pass.outputs, pass.sampleCount, nullptr, 0};
}

void CTrilune::PrepareBuffers(int sampleCount)
{
    if (sampleCount > INT_MAX / 2)
        return;
    const int needed = 2 * sampleCount;
    CDynamicAudioStream& upsampled = oversamplingStreams.GetElement(0);
    if (upsampled.GetCapacity() < needed)
        upsampled.SetSampleCount(needed);
    if (bypassStreams.GetCount() < 1)
        bypassStreams.SetSize(1);
    CDynamicAudioStream& intermediate = bypassStreams.GetElement(0);
    if (intermediate.GetCapacity() < needed)
        intermediate.SetSampleCount(needed);
}

void CTrilune::ProcessOversamplingSwitch(IAudioStreams& streams, int sampleCount, const IParamsVariations* variations,
                                         int setCount)
{
    RampOversamplingSwitch(streams, sampleCount);
    ProcessChain(streams, sampleCount, variations, setCount);
}

void CTrilune::RampOversamplingSwitch(IAudioStreams& streams, int sampleCount)
{
    // A block without samples or channels moves no fade, so it cannot complete one either.
    if (switchStep != 0.0f && sampleCount > 0 && streams.GetCount() > 0)
    {
        const bool running =
            Quarn::Audio::DSP::CopyStreamsWithGainRamp(streams, streams, sampleCount, switchGain, switchStep);
        if (!running)
        {
            if (switchStep < 0.0f)
            {
                // Silent now: switch, re-initialise the chain at its new rate, re-apply the
                // latest values and fade back in.
                oversampling = !oversampling;
                switchStep = -switchStep;
                Reinitialize();
                SetInputParamValues(pendingValues);
            }
            else
            {
                switchStep = 0.0f;
            }
        }
    }
}

bool CTrilune::CanRunFastChain(IAudioStreams& streams, int sampleCount)
{
    if (sampleCount <= 0 || streams.GetCount() <= 0)
        return false;
    IAudioStream& stream = streams.Get(0);
    const float* samples = stream.GetSamples();
    return samples != nullptr && samples == stream.GetConstSamples() && stream.GetStride() == 1 &&
           stream.GetSampleCount() >= sampleCount;
}

void CTrilune::RunPendingStages()
{
    if (pendingStageCount == 0)
        return;
    float* samples = pass.chainStreams->Get(0).GetSamples();
    if (pendingCompressorCount == 0)
    {
        CBiquadFilter* sections[eChainItemCount];
        for (int k = 0; k < pendingStageCount; ++k)
            sections[k] = pendingStages[k].section;
        RunSections(sections, pendingStageCount, samples, pass.chainCount);
    }
    else
    {
        RunMixedStages(pendingStages, pendingStageCount, samples, pass.chainCount);
    }
    fastChainItemCount += pendingStageCount;
    pendingStageCount = 0;
    pendingCompressorCount = 0;
}

void CTrilune::RunPendingStagePair(CTrilune& left, CTrilune& right)
{
    const int count = left.pendingStageCount;
    if (count == 0 || count != right.pendingStageCount || left.pass.chainCount != right.pass.chainCount ||
        !StagesMatch(left.pendingStages, right.pendingStages, count))
    {
        // Runs that differ go one channel after the other; ending a run early changes nothing, as
        // every stage still sees the same samples in the same order.
        left.RunPendingStages();
        right.RunPendingStages();
        return;
    }
    float* const leftSamples = left.pass.chainStreams->Get(0).GetSamples();
    float* const rightSamples = right.pass.chainStreams->Get(0).GetSamples();
    const int sampleCount = left.pass.chainCount;
    CBiquadRecord* leftRecords[eChainItemCount];
    CBiquadRecord* rightRecords[eChainItemCount];
    if (left.pendingCompressorCount == 0 && left.wideLanes && right.wideLanes)
    {
        for (int k = 0; k < count; ++k)
        {
            leftRecords[k] = &left.pendingStages[k].section->EditBiquad();
            rightRecords[k] = &right.pendingStages[k].section->EditBiquad();
        }
    }
    if (left.pendingCompressorCount == 0 && left.wideLanes && right.wideLanes &&
        RunWideStereoSections(leftRecords, rightRecords, count, leftSamples, rightSamples, sampleCount))
    {
        // Done in four lanes.
    }
    else if (left.pendingCompressorCount == 0)
    {
        CStereoSectionLanes lanes(left.pendingStages, right.pendingStages, count, leftSamples, rightSamples);
        switch (count)
        {
        case 1: RunSectionPairs<1>(lanes, lanes.GetPairs(), sampleCount); break;
        case 2: RunSectionPairs<2>(lanes, lanes.GetPairs(), sampleCount); break;
        case 3: RunSectionPairs<3>(lanes, lanes.GetPairs(), sampleCount); break;
        case 4: RunSectionPairs<4>(lanes, lanes.GetPairs(), sampleCount); break;
        case 5: RunSectionPairs<5>(lanes, lanes.GetPairs(), sampleCount); break;
        case 6: RunSectionPairs<6>(lanes, lanes.GetPairs(), sampleCount); break;
        case 7: RunSectionPairs<7>(lanes, lanes.GetPairs(), sampleCount); break;
        default: RunSkewedLanes<0>(lanes, count, sampleCount); break;
        }
        lanes.StoreBack();
    }
    else
    {
        CStereoLanes lanes(left.pendingStages, right.pendingStages, count, leftSamples, rightSamples);
        RunSkewedLanes<0>(lanes, count, sampleCount);
        lanes.StoreBack();
    }
    for (CTrilune* channel : {&left, &right})
    {
        channel->fastChainItemCount += count;
        channel->pairedChainItemCount += count;
        channel->pendingStageCount = 0;
        channel->pendingCompressorCount = 0;
    }
}

void CTrilune::ProcessPair(CTrilune& left, CTrilune& right, const CProcessContext& leftContext,
                           const CProcessContext& rightContext)
{
    // Only blocks that both channels process (the base skips a block without stream vectors) and
    // that are the same length can run side by side.
    const bool paired = left.fastChain && right.fastChain && leftContext.inputs != nullptr &&
                        leftContext.outputs != nullptr && rightContext.inputs != nullptr &&
                        rightContext.outputs != nullptr && leftContext.sampleCount == rightContext.sampleCount;
    if (!paired)
    {
        left.Process(leftContext);
        right.Process(rightContext);
        return;
    }

    // What the base's Process does around each channel's block.
    Quarn::Audio::DSP::CDenormalsGuard denormals;
    CTrilune* const channels[2] = {&left, &right};
    const CProcessContext* const contexts[2] = {&leftContext, &rightContext};
    for (int c = 0; c < 2; ++c)
    {
        CTrilune& channel = *channels[c];
        const CProcessContext& context = *contexts[c];
        channel.tailCounter = 0;
        channel.StartBlock(*context.inputs, *context.outputs, context.sampleCount, context.variations);
        channel.RampOversamplingSwitch(*context.outputs, channel.pass.sampleCount);
        channel.BeginChain(*context.outputs, channel.pass.sampleCount, context.variations, channel.pass.setCount);
    }
    for (int i = 0; i < left.chain.GetSize(); ++i)
    {
        const EItemPath leftPath = left.PrepareChainItem(i);
        const EItemPath rightPath = right.PrepareChainItem(i);
        if (leftPath == eItemAfterStages || rightPath == eItemAfterStages)
            RunPendingStagePair(left, right);
        if (leftPath != eItemPending)
            left.RunChainItem(i);
        if (rightPath != eItemPending)
            right.RunChainItem(i);
    }
    RunPendingStagePair(left, right);
    for (int c = 0; c < 2; ++c)
    {
        channels[c]->EndChain();
        channels[c]->RunPostGain();
    }
    if (left.IsLimiterSteadilyActive() && right.IsLimiterSteadilyActive())
    {
        Quarn::Audio::DSP::Filters::CBrickwallLimiter::ProcessFlushedPair(
            left.limiter, right.limiter, left.GetLimiterContext(), right.GetLimiterContext());
    }
    else
    {
        left.RunLimiter();
        right.RunLimiter();
    }
    for (int c = 0; c < 2; ++c)
        channels[c]->FinishValues();
    CPeakMeter::ProcessFlushedPair(left.meter, right.meter, left.GetMeterContext(), right.GetMeterContext());
    for (int c = 0; c < 2; ++c)
    {
        CTrilune& channel = *channels[c];
        CProcessContext block = *contexts[c];
        block.sampleCount = channel.pass.sampleCount;
        channel.PostProcess(block);
    }
}

void CTrilune::SetWideLanes(bool enabled)
{
    wideLanes = enabled && HasWideStereoSections();
}

bool CTrilune::IsWideLanes() const
{
    return wideLanes;
}

void CTrilune::SetFastChain(bool enabled)
{
    fastChain = enabled;
}

bool CTrilune::IsFastChain() const
{
    return fastChain;
}

int CTrilune::GetFastChainItemCount() const
{
    return fastChainItemCount;
}

int CTrilune::GetPairedChainItemCount() const
{
    return pairedChainItemCount;
}

void CTrilune::ProcessChain(IAudioStreams& streams, int sampleCount, const IParamsVariations* variations, int setCount)
{
    BeginChain(streams, sampleCount, variations, setCount);
    for (int i = 0; i < chain.GetSize(); ++i)
    {
        const EItemPath path = PrepareChainItem(i);
        if (path == eItemAfterStages)
            RunPendingStages();
        if (path != eItemPending)
            RunChainItem(i);
    }
    RunPendingStages();
    EndChain();
}

void CTrilune::BeginChain(IAudioStreams& streams, int sampleCount, const IParamsVariations* variations, int setCount)
{
    pass.streams = &streams;
    pass.chainStreams = &streams;
    pass.chainCount = sampleCount;
    pass.variations = variations;
    pass.setCount = setCount;
    pass.upsampled = oversampling && streams.GetCount() > 0 && sampleCount <= INT_MAX / 2;

    if (pass.upsampled)
    {
        CDynamicAudioStream& high = oversamplingStreams.GetElement(0);
        high.SetSampleCount(2 * sampleCount);
        float* highSamples = high.GetSamples();

        const IAudioStream& input = streams.Get(0);
        const float* in = input.GetConstSamples();
        const int stride = input.GetStride();
        const int reach = Reach(input, in, sampleCount);
        CHalfBandFilter& up = oversamplingFilters.GetUpsampling();
        up.Upsample(in, stride, highSamples, reach);
        // Past the input's end the filter runs on silence, so that its history moves on.
        for (int k = reach; k < sampleCount; ++k)
            up.Upsample(0.0f, highSamples[2 * k], highSamples[2 * k + 1]);

        pass.chainStreams = &oversamplingStreams;
        pass.chainCount = 2 * sampleCount;
    }

    fastChainItemCount = 0;
    pairedChainItemCount = 0;
    pendingStageCount = 0;
    pendingCompressorCount = 0;
    clearedBypassSamples = -1;
    scratch.SetCount(0);
    pass.fast = fastChain && CanRunFastChain(*pass.chainStreams, pass.chainCount);
}

CTrilune::EItemPath CTrilune::PrepareChainItem(int i)
{
    // Without parameter sets the scratch stays empty from BeginChain on (the items only read it).
    if (pass.setCount > 0)
    {
        scratch.SetCount(pass.setCount);
        for (int s = 0; s < pass.setCount; ++s)
            MapChainItemParams(i, pass.variations->Get(s), scratch.Get(s), s);
        scratch.RemoveNullVariations();
        if (pass.upsampled)
            scratch.AdaptToDoubleRate();
    }
    CFilterBypassManagerBase& bypass = *chain[i].bypass;
    const bool steady = pass.fast && !bypass.IsFading();
    const bool stage = itemSections[i] != nullptr || itemCompressors[i] != nullptr;
    if (steady && bypass.IsActive() && stage && scratch.GetCount() <= 1)
    {
        // The item's block without samples: the filter's block bookkeeping and its values of set
        // 0, exactly as its block would start. Its samples run with the other pending stages.
        if (scratch.GetCount() == 0)
        {
            CStageAccess::EmptyBlock(itemSections[i] != nullptr
                                         ? static_cast<CBaseCoreDSPFilter&>(*itemSections[i])
                                         : static_cast<CBaseCoreDSPFilter&>(*itemCompressors[i]));
        }
        else
        {
            const CProcessContext prepare = {pass.chainStreams, pass.chainStreams, 0, &scratch, 0};
            bypass.Process(*chain[i].filter, prepare);
        }
        pendingStages[pendingStageCount++] = CPendingStage{itemSections[i], itemCompressors[i]};
        if (itemCompressors[i] != nullptr)
            ++pendingCompressorCount;
        return eItemPending;
    }
    // A steadily bypassed item leaves the streams as they are (its filter runs on silence into the
    // bypass scratch), so the pending stages can run across it; anything else that touches the
    // signal waits for them.
    return steady && !bypass.IsActive() ? eItemBeside : eItemAfterStages;
}

void CTrilune::RunChainItem(int i)
{
    CFilterBypassManagerBase& bypass = *chain[i].bypass;
    CBaseCoreDSPFilter* stage =
        itemSections[i] != nullptr ? static_cast<CBaseCoreDSPFilter*>(itemSections[i]) : itemCompressors[i];
    if (pass.fast && !bypass.IsFading() && !bypass.IsActive() && stage != nullptr && scratch.GetCount() == 0 &&
        stage->GetTailLength() <= 0)
    {
        // Steadily switched off, without parameter sets: what its manager would do, in place,
        // without the round of calls. The filter idles on silence into the bypass scratch, which
        // is cleared as its tail block would clear it; the signal stays as it is.
        const int sampleCount = pass.chainCount;
        CStageAccess::TailBlock(*stage, sampleCount);
        if (clearedBypassSamples != sampleCount)
        {
            bypassStreams.SetSize(1, false);
            bypassStreams.GetElement(0).SetSampleCount(sampleCount);
            Quarn::Audio::DSP::ClearStreams(bypassStreams);
            clearedBypassSamples = sampleCount;
        }
        return;
    }
    // The manager may write the scratch.
    clearedBypassSamples = -1;
    // The scratch still holds the item's sets from PrepareChainItem.
    const CProcessContext context = {pass.chainStreams, pass.chainStreams, pass.chainCount, &scratch, 0};
    bypass.Process(*chain[i].filter, context);
}

void CTrilune::EndChain()
{
    if (!pass.upsampled)
        return;
    IAudioStreams& streams = *pass.streams;
    const int sampleCount = pass.chainCount / 2;
    const float* highSamples = oversamplingStreams.GetElement(0).GetSamples();
    IAudioStream& output = streams.Get(0);
    float* out = output.GetSamples();
    const int stride = output.GetStride();
    const int reach = Reach(output, out, sampleCount);
    CHalfBandFilter& down = oversamplingFilters.GetDownsampling();
    down.Downsample(highSamples, out, stride, reach);
    for (int k = reach; k < sampleCount; ++k)
        down.Downsample(highSamples[2 * k], highSamples[2 * k + 1]);
}

const CTrilune::FilterChainItem& CTrilune::GetChainItem(int index) const
{
    return chain[index];
}

const CTrilune::CFilterBypassManagerBase& CTrilune::GetLimiterBypass() const
{
    return limiterBypass;
}

const CTrilune::IFilter& CTrilune::GetLowSource() const
{
    return *lowSource;
}

const CTrilune::IFilter& CTrilune::GetHighSource() const
{
    return *highSource;
}

const Quarn::Audio::DSP::Filters::CGain& CTrilune::GetPreGain() const
{
    return preGain;
}

const Quarn::Audio::DSP::Filters::CGain& CTrilune::GetPostGain() const
{
    return postGain;
}

const Quarn::Audio::DSP::Filters::CLowShelfFilter& CTrilune::GetLowShelf() const
{
    return lowShelf;
}

const Quarn::Audio::DSP::Filters::CHighPassFilter& CTrilune::GetHighPass() const
{
    return highPass;
}

const Quarn::Audio::DSP::Filters::CHighShelfFilter& CTrilune::GetHighShelf() const
{
    return highShelf;
}

const Quarn::Audio::DSP::Filters::CLowPassFilter& CTrilune::GetLowPass() const
{
    return lowPass;
}

const Quarn::Audio::DSP::Filters::CPeakFilter& CTrilune::GetPeak(int band) const
{
    return peaks[band - 1];
}

const Quarn::Audio::DSP::Filters::CFastCompressor& CTrilune::GetCompressor(int index) const
{
    return compressors[index];
}

const Quarn::Audio::DSP::Filters::CBrickwallLimiter& CTrilune::GetLimiter() const
{
    return limiter;
}

const Quarn::Audio::DSP::Filters::CPeakMeter& CTrilune::GetMeter() const
{
    return meter;
}

const COversamplingFilters& CTrilune::GetOversamplingFilters() const
{
    return oversamplingFilters;
}

bool CTrilune::IsOversampling() const
{
    return oversampling;
}

float CTrilune::GetSwitchStep() const
{
    return switchStep;
}

float CTrilune::GetSwitchGain() const
{
    return switchGain;
}

const CTrilune::IConstParamsValues& CTrilune::GetCurrentValues() const
{
    return currentValues;
}

}  // namespace PluginsFilters
