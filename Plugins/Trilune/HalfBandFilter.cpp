#include "Plugins/Trilune/HalfBandFilter.h"

#include <cfloat>
#include <cstdint>
#include <cstring>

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

CHalfBandFilter::~CHalfBandFilter()
{
}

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

// One phase of a path's sections with its histories in locals: coefficient, input and output
// two high-rate steps back.
template <int N>
struct CPhaseState
{
    void Load(const CAllPassSection* sections, bool odd)
    {
#pragma GCC unroll 6
        for (int i = 0; i < N; ++i)
        {
            a[i] = sections[i].a;
            x[i] = odd ? sections[i].x1 : sections[i].x2;
            y[i] = odd ? sections[i].y1 : sections[i].y2;
        }
    }
    void Store(CAllPassSection* sections, bool odd) const
    {
#pragma GCC unroll 6
        for (int i = 0; i < N; ++i)
        {
            (odd ? sections[i].x1 : sections[i].x2) = x[i];
            (odd ? sections[i].y1 : sections[i].y2) = y[i];
        }
    }
    void Clear()
    {
#pragma GCC unroll 6
        for (int i = 0; i < N; ++i)
            x[i] = y[i] = 0.0;
    }
    // The sections in order, each as CAllPassSection::ProcessEvenPhase (or ProcessOddPhase) does.
    // The flush to 0 would sit in every section's recursion (a compare and a select after each
    // step), so the sections first run without it; only when it would change a result, which
    // tiny decaying values do and audio and exact silence do not, does the sample run again from
    // the same histories with it.
    double Run(double v)
    {
        double nextX[N];
        double nextY[N];
        bool flushes = false;
        double in = v;
#pragma GCC unroll 6
        for (int i = 0; i < N; ++i)
        {
            const double out = a[i] * (in - y[i]) + x[i];
            flushes = flushes | FlushChanges(out);
            nextX[i] = in;
            nextY[i] = out;
            in = out;
        }
        if (__builtin_expect(flushes, 0))
            return RunFlushing(v);
#pragma GCC unroll 6
        for (int i = 0; i < N; ++i)
        {
            x[i] = nextX[i];
            y[i] = nextY[i];
        }
        return in;
    }

    double RunFlushing(double v)
    {
#pragma GCC unroll 6
        for (int i = 0; i < N; ++i)
        {
            const double out = CAllPassSection::Flush(a[i] * (v - y[i]) + x[i]);
            x[i] = v;
            y[i] = out;
            v = out;
        }
        return v;
    }

    // Whether CAllPassSection::Flush gives something else than y, bit for bit: for a magnitude
    // below 2^-1021 (biased exponent 0 or 1) other than +0. Read from the bits, so that it holds
    // whatever the denormal modes.
    static bool FlushChanges(double y)
    {
        std::uint64_t bits;
        std::memcpy(&bits, &y, sizeof bits);
        return (bits & 0x7fffffffffffffffull) < 0x0020000000000000ull && bits != 0;
    }

    double a[N];
    double x[N];
    double y[N];
};

template <int N>
void CHalfBandFilter::UpsampleBlock(const float* input, int inputStride, float* output, int count)
{
    CPhaseState<N> even0, even1;
    even0.Load(paths[0].sections.get(), false);
    even1.Load(paths[1].sections.get(), false);
    double lastDelay = delay;
    bool cleared = false;
    for (int k = 0; k < count; ++k)
    {
        // As Upsample(x, first, second).
        const double x = input[long(k) * inputStride];
        const double a = Quantize(even0.Run(x));
        const double d = lastDelay;
        lastDelay = Quantize(even1.Run(x));
        float first = 2.0f * float(0.5 * (a + d));
        const double d1 = lastDelay;
        lastDelay = 0.0;
        float second = 2.0f * float(0.5 * d1);
        if (!IsFinite(first) || !IsFinite(second))
        {
            even0.Clear();
            even1.Clear();
            lastDelay = 0.0;
            cleared = true;
            first = second = 0.0f;
        }
        output[2 * long(k)] = first;
        output[2 * long(k) + 1] = second;
    }
    // A restart cleared the other phase's histories too.
    if (cleared)
        Clear();
    even0.Store(paths[0].sections.get(), false);
    even1.Store(paths[1].sections.get(), false);
    delay = lastDelay;
}

template <int N>
void CHalfBandFilter::DownsampleBlock(const float* input, float* output, int outputStride, int count)
{
    CPhaseState<N> even0, odd1;
    even0.Load(paths[0].sections.get(), false);
    odd1.Load(paths[1].sections.get(), true);
    double lastDelay = delay;
    bool cleared = false;
    for (int k = 0; k < count; ++k)
    {
        // As Downsample(x0, x1).
        const double c = Quantize(even0.Run(double(input[2 * long(k)])));
        const double d = lastDelay;
        lastDelay = Quantize(odd1.Run(double(input[2 * long(k) + 1])));
        float out = float(0.5 * (c + d));
        if (!IsFinite(out))
        {
            even0.Clear();
            odd1.Clear();
            lastDelay = 0.0;
            cleared = true;
            out = 0.0f;
        }
        output[long(k) * outputStride] = out;
    }
    if (cleared)
        Clear();
    even0.Store(paths[0].sections.get(), false);
    odd1.Store(paths[1].sections.get(), true);
    delay = lastDelay;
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

COversamplingFilters::COversamplingFilters(int maxSections) : upsampling(maxSections), downsampling(maxSections)
{
}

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
