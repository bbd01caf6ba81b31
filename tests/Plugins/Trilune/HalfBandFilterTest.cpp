/*
 * Checks a half-band filter built from two chains of allpass sections against a plain reference
 * form, CTwoPathReference, that the test code defines itself. The reference runs every high-rate
 * sample through every section of both chains. The filter's block conversions must then match it
 * bit for bit for every design. Other tests pin the coefficient sets each design loads and what
 * Design keeps of the old history. They also cover Clear, the flushing of tiny values to zero,
 * restarting after a non-finite input, image rejection and copying.
 */
#include "Plugins/Trilune/HalfBandFilter.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>

namespace PluginsFilters {
namespace {

const double kPi = 3.14159265358979323846;

// The plain two-path form: every high-rate sample passes through every section of both paths.
class CTwoPathReference
{
public:
    // Takes only each section's coefficient a from the filter, so the reference always starts from
    // zero history and zero delay, whatever the filter has already processed.
    CTwoPathReference(const CHalfBandFilter& filter) : delay(0.0)
    {
        for (int p = 0; p < 2; ++p)
        {
            for (int i = 0; i < filter.GetSectionCount(p); ++i)
                paths[p].push_back(CSection{filter.GetSection(p, i).a, 0.0, 0.0, 0.0, 0.0});
        }
    }

    // Path 1's output reaches the sum one high-rate step late through delay, and the second phase
    // feeds a zero. Halving and then doubling makes up for the zero-stuffing. Example with no
    // sections: Upsample(0.75) gives a=0.75, d=0, so first=0.75; then a=0, d=0.75, so second=0.75.
    void Upsample(float x, float& first, float& second)
    {
        double a = Q(Path(0, x));
        double d = delay;
        delay = Q(Path(1, x));
        first = 2.0f * float(0.5 * (a + d));
        a = Q(Path(0, 0.0));
        d = delay;
        delay = Q(Path(1, 0.0));
        second = 2.0f * float(0.5 * (a + d));
    }

    // Only the even phase's sum is returned, and it is not doubled. Example with no sections:
    // Downsample(1, 0.25) gives 0.5*(1+0)=0.5 and leaves delay at 0.25. The next call,
    // Downsample(1, 0), gives 0.5*(1+0.25)=0.625.
    float Downsample(float x0, float x1)
    {
        const double c = Q(Path(0, x0));
        const double d = delay;
        delay = Q(Path(1, x0));
        // The result is thrown away, but path 0's history still has to advance by this sample.
        Path(0, x1);
        delay = Q(Path(1, x1));
        return float(0.5 * (c + d));
    }

private:
    struct CSection
    {
        double a, x1, x2, y1, y2;
    };

    // Rounds to float and then turns any value whose float exponent bits are all zero (zeros,
    // including negative zero, and denormals) into +0.0.
    static double Q(double v)
    {
        const float f = float(v);
        std::uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        return (bits & 0x7f800000u) == 0 ? 0.0 : double(f);
    }

    // Each section computes y = a*(x - y2) + x2 from inputs and outputs two steps back, and its
    // output feeds the next section.
    double Path(int p, double x)
    {
        for (CSection& s : paths[p])
        {
            double y = s.a * (x - s.y2) + s.x2;
            std::uint64_t bits;
            std::memcpy(&bits, &y, sizeof bits);
            // Flushes any double whose biased exponent is 0 or 1 to zero, so decaying tails end in
            // exact zeros.
            if (((bits >> 52) & 0x7ff) <= 1)
                y = 0.0;
            s.x2 = s.x1;
            s.x1 = x;
            s.y2 = s.y1;
            s.y1 = y;
            x = y;
        }
        return x;
    }

    std::vector<CSection> paths[2];
    // Path 1's output from the previous high-rate step.
    double delay;
};

// Uniform noise in [-1, 1) from a fixed seed, so every run sees the same samples.
std::vector<float> Noise(int count, unsigned seed)
{
    std::mt19937 generator(seed);
    std::uniform_real_distribution<float> distribution(-1.0f, 1.0f);
    std::vector<float> samples(count);
    for (float& s : samples)
        s = distribution(generator);
    // Some exact silence, tiny and large values too.
    for (int k = count / 2; k < count / 2 + 64 && k < count; ++k)
        samples[k] = 0.0f;
    // The guard keeps indices 3 and 7 inside short vectors.
    if (count > 10)
    {
        samples[3] = 1e-30f;
        samples[7] = 1e4f;
    }
    return samples;
}

// The a of every section of one path, in section order.
std::vector<double> Coefficients(const CHalfBandFilter& filter, int path)
{
    std::vector<double> result;
    for (int i = 0; i < filter.GetSectionCount(path); ++i)
        result.push_back(filter.GetSection(path, i).a);
    return result;
}

TEST(HalfBandFilterTest, EqualizerSetIsTypeThreeNotSteep)
{
    // A capacity of six sections per path leaves room for every set tested here.
    CHalfBandFilter filter(6);
    filter.Design(3, false);
    EXPECT_EQ(std::vector<double>({0.06029739095712437, 0.4125907203610563, 0.7727156537429234}),
              Coefficients(filter, 0));
    EXPECT_EQ(std::vector<double>({0.21597144456092948, 0.6043586264658363, 0.9238861386532906}),
              Coefficients(filter, 1));
}

TEST(HalfBandFilterTest, NewFilterHasTheTypeFourDesignCappedByItsCapacity)
{
    CHalfBandFilter six(6);
    EXPECT_EQ(6, six.GetCapacity());
    EXPECT_EQ(std::vector<double>({0.03583278843106211, 0.2720401433964576, 0.5720571972357003, 0.827124761997324}),
              Coefficients(six, 0));
    EXPECT_EQ(std::vector<double>({0.1340901419430669, 0.4243248712718685, 0.7062921421386394, 0.9415030941737551}),
              Coefficients(six, 1));
    EXPECT_EQ(0.0, six.GetDelay());

    CHalfBandFilter two(2);
    // The type-4 set, cut to the capacity of two: only its first two coefficients.
    EXPECT_EQ(std::vector<double>({0.03583278843106211, 0.2720401433964576}), Coefficients(two, 0));
    two.Design(3, false);
    EXPECT_EQ(std::vector<double>({0.06029739095712437, 0.4125907203610563}), Coefficients(two, 0));
    EXPECT_EQ(std::vector<double>({0.21597144456092948, 0.6043586264658363}), Coefficients(two, 1));
}

// Every set: as many sections per path as its type, and both paths taken together in ascending
// order alternate between path 0 and path 1, starting with path 0.
TEST(HalfBandFilterTest, EveryTableRowInterleavesBothPaths)
{
    for (int steep = 0; steep < 2; ++steep)
    {
        for (unsigned type = 1; type <= 6; ++type)
        {
            CHalfBandFilter filter(6);
            filter.Design(type, steep != 0);
            const std::vector<double> p0 = Coefficients(filter, 0);
            const std::vector<double> p1 = Coefficients(filter, 1);
            ASSERT_EQ(type, p0.size());
            ASSERT_EQ(type, p1.size());
            std::vector<double> merged;
            for (unsigned i = 0; i < type; ++i)
            {
                merged.push_back(p0[i]);
                merged.push_back(p1[i]);
            }
            for (size_t i = 1; i < merged.size(); ++i)
                EXPECT_LT(merged[i - 1], merged[i]) << "type " << type << " steep " << steep << " at " << i;
            // Taken together with the ascending check, every coefficient lies strictly between 0
            // and 1.
            EXPECT_GT(merged.front(), 0.0);
            EXPECT_LT(merged.back(), 1.0);
        }
    }
}

TEST(HalfBandFilterTest, SteepSetsSpotValues)
{
    CHalfBandFilter filter(6);
    filter.Design(2, true);
    EXPECT_EQ(std::vector<double>({0.12073211751675449, 0.6632020224193995}), Coefficients(filter, 0));
    EXPECT_EQ(std::vector<double>({0.3903621872345006, 0.890786832653497}), Coefficients(filter, 1));
    filter.Design(6, true);
    EXPECT_EQ(0.036681502163648017, filter.GetSection(0, 0).a);
    EXPECT_EQ(0.9878163707328971, filter.GetSection(1, 5).a);
    filter.Design(1, true);
    EXPECT_EQ(std::vector<double>({0.23647102099689224}), Coefficients(filter, 0));
    EXPECT_EQ(std::vector<double>({0.7145421497126001}), Coefficients(filter, 1));
}

TEST(HalfBandFilterTest, OutOfRangeTypesLoadTypeFour)
{
    struct Case
    {
        unsigned type;
        bool steep;
        double first0;
        int count;
    };
    // Out-of-range types, steep or not, load four sections per path. Steep type 0 is a valid
    // design with no sections.
    const Case cases[] = {
        {0, false, 0.03583278843106211, 4},
        {9, false, 0.03583278843106211, 4},
        {9, true, 0.07711507983241622, 4},
        {0, true, 0.0, 0},
    };
    for (const Case& c : cases)
    {
        CHalfBandFilter filter(6);
        // Loading type 1 first shows that the second Design really sets the count.
        filter.Design(1, false);
        filter.Design(c.type, c.steep);
        EXPECT_EQ(c.count, filter.GetSectionCount(0)) << c.type << " " << c.steep;
        EXPECT_EQ(c.count, filter.GetSectionCount(1)) << c.type << " " << c.steep;
        if (c.count > 0)
        {
            EXPECT_EQ(c.first0, filter.GetSection(0, 0).a);
        }
    }
}

// Without sections H = 0.5 (1 + z^-1): upsampling repeats each sample, downsampling averages the
// even sample with the odd one before it.
TEST(HalfBandFilterTest, SteepTypeZeroIsTheTwoTapAverage)
{
    CHalfBandFilter filter(6);
    filter.Design(0, true);
    float a = 0.0f, b = 0.0f;
    filter.Upsample(0.75f, a, b);
    EXPECT_EQ(0.75f, a);
    EXPECT_EQ(0.75f, b);
    filter.Upsample(-0.5f, a, b);
    EXPECT_EQ(-0.5f, a);
    EXPECT_EQ(-0.5f, b);

    CHalfBandFilter down(6);
    down.Design(0, true);
    EXPECT_EQ(0.5f, down.Downsample(1.0f, 0.25f));
    EXPECT_EQ(0.25f * 0.5f + 0.5f, down.Downsample(1.0f, 0.0f));
}

TEST(HalfBandFilterTest, DesignKeepsTheHistoryOfSectionsStayingInUse)
{
    CHalfBandFilter filter(6);
    filter.Design(2, false);
    float a, b;
    for (int k = 0; k < 10; ++k)
        filter.Upsample(0.5f, a, b);
    // After ten equal nonzero inputs, section 0's history is nonzero, so keeping it is visible.
    const double kept = filter.GetSection(0, 0).x2;
    ASSERT_NE(0.0, kept);
    filter.Design(4, false);
    EXPECT_EQ(kept, filter.GetSection(0, 0).x2);
    // Sections added by the larger design start from zero history.
    EXPECT_EQ(0.0, filter.GetSection(0, 2).x2);
    EXPECT_EQ(0.0, filter.GetSection(1, 3).y2);

    filter.Design(1, false);
    EXPECT_EQ(kept, filter.GetSection(0, 0).x2);
    // Sections dropped by the smaller design are left zeroed, though still reachable within the
    // capacity.
    EXPECT_EQ(0.0, filter.GetSection(0, 1).x2);
    EXPECT_EQ(0.0, filter.GetSection(0, 1).y2);
}

// The conversions skip the phases whose results are zeros or thrown away; the output is the
// plain two-path form's, bit for bit, for every design.
TEST(HalfBandFilterTest, PolyphaseConversionsEqualTheTwoPathForm)
{
    const std::vector<float> input = Noise(4000, 7);
    for (int steep = 0; steep < 2; ++steep)
    {
        for (unsigned type = 0; type <= 6; ++type)
        {
            CHalfBandFilter up(6);
            up.Design(type, steep != 0);
            CTwoPathReference upReference(up);
            CHalfBandFilter down(6);
            down.Design(type, steep != 0);
            CTwoPathReference downReference(down);

            // Two high-rate samples per input sample.
            std::vector<float> high(2 * input.size());
            up.Upsample(input.data(), 1, high.data(), int(input.size()));
            std::vector<float> low(input.size());
            // The block downsampler takes the block upsampler's output. The reference takes the
            // reference's a and b, which the asserts just above have already shown to be equal.
            down.Downsample(high.data(), low.data(), 1, int(input.size()));

            for (size_t k = 0; k < input.size(); ++k)
            {
                float a, b;
                upReference.Upsample(input[k], a, b);
                ASSERT_EQ(a, high[2 * k]) << "type " << type << " steep " << steep << " sample " << k;
                ASSERT_EQ(b, high[2 * k + 1]) << "type " << type << " steep " << steep << " sample " << k;
                ASSERT_EQ(downReference.Downsample(a, b), low[k])
                    << "type " << type << " steep " << steep << " sample " << k;
            }
        }
    }
}

TEST(HalfBandFilterTest, ConstantsSettleToThemselves)
{
    CHalfBandFilter up(6);
    up.Design(3, false);
    CHalfBandFilter down(6);
    down.Design(3, false);
    float a = 0.0f, b = 0.0f, c = 0.0f;
    // Two thousand low-rate steps give a constant input time to settle through every section.
    for (int k = 0; k < 2000; ++k)
    {
        up.Upsample(0.3f, a, b);
        c = down.Downsample(-0.6f, -0.6f);
    }
    EXPECT_NEAR(0.3f, a, 1e-6f);
    EXPECT_NEAR(0.3f, b, 1e-6f);
    // Each path is allpass, so a constant keeps its level. Downsampling averages the two paths,
    // and upsampling doubles to make up for the zeros it inserts.
    EXPECT_NEAR(-0.6f, c, 1e-6f);
}

TEST(HalfBandFilterTest, SilenceDecaysToExactZeros)
{
    CHalfBandFilter up(6);
    up.Design(3, false);
    float a, b;
    for (int k = 0; k < 100; ++k)
        up.Upsample(k % 2 ? 1.0f : -1.0f, a, b);
    int k = 0;
    for (; k < 200000; ++k)
    {
        up.Upsample(0.0f, a, b);
        // Stops only once both outputs and path 1's last section history are exact zeros, which
        // the flushing of tiny values makes reachable.
        if (a == 0.0f && b == 0.0f && up.GetSection(1, 2).y2 == 0.0)
            break;
    }
    // The silence loop has to end before its limit of 200000 steps.
    EXPECT_LT(k, 200000);

    up.Upsample(1.0f, a, b);
    // Clear resets the delay and all histories after a nonzero sample.
    up.Clear();
    EXPECT_EQ(0.0, up.GetDelay());
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(0.0, up.GetSection(i, 0).x2);
        EXPECT_EQ(0.0, up.GetSection(i, 0).y2);
    }
    up.Upsample(0.0f, a, b);
    EXPECT_EQ(0.0f, a);
    EXPECT_EQ(0.0f, b);
    EXPECT_NE(0.0, up.GetSection(0, 0).a);  // coefficients stay
}

TEST(HalfBandFilterTest, NonFiniteInputRestartsFromSilence)
{
    CHalfBandFilter up(6);
    up.Design(3, false);
    float a, b;
    up.Upsample(0.5f, a, b);
    // A NaN input yields zeros and leaves no history behind, so the next zero input gives zeros
    // too.
    up.Upsample(std::nanf(""), a, b);
    EXPECT_EQ(0.0f, a);
    EXPECT_EQ(0.0f, b);
    up.Upsample(0.0f, a, b);
    EXPECT_EQ(0.0f, a);
    EXPECT_EQ(0.0f, b);

    CHalfBandFilter down(6);
    down.Design(3, false);
    // The same holds for an infinite input to the downsampler.
    float c = down.Downsample(INFINITY, 0.0f);
    EXPECT_EQ(0.0f, c);
    c = down.Downsample(0.0f, 0.0f);
    EXPECT_EQ(0.0f, c);
    // After the reset, ordinary input gives finite output again.
    EXPECT_TRUE(std::isfinite(down.Downsample(0.25f, 0.25f)));
}

// Level of a tone at frequency f (cycles per sample) in the signal, by correlation.
double ToneLevel(const std::vector<float>& signal, size_t start, double f)
{
    double re = 0.0, im = 0.0;
    for (size_t k = start; k < signal.size(); ++k)
    {
        re += signal[k] * std::cos(2.0 * kPi * f * double(k));
        im += signal[k] * std::sin(2.0 * kPi * f * double(k));
    }
    // Twice the magnitude of the correlation over the counted samples gives the amplitude. A sine
    // of amplitude 0.5 over whole periods gives about 0.5.
    return 2.0 * std::sqrt(re * re + im * im) / double(signal.size() - start);
}

// Upsampling a tone of the low rate puts its image at the low rate minus its frequency; the
// equalizer's design removes it by at least 75 dB over the audio band, and the tone comes back
// from downsampling with its level.
TEST(HalfBandFilterTest, ImageRejection)
{
    const double rate = 44100.0;
    for (double frequency : {100.0, 1000.0, 5000.0, 10000.0, 15000.0})
    {
        CHalfBandFilter up(6);
        up.Design(3, false);
        CHalfBandFilter down(6);
        down.Design(3, false);
        // A whole number of periods at the high rate keeps the correlation leak-free.
        const int count = 44100;
        std::vector<float> input(count);
        for (int k = 0; k < count; ++k)
            input[k] = float(0.5 * std::sin(2.0 * kPi * frequency / rate * k));
        std::vector<float> high(2 * count);
        up.Upsample(input.data(), 1, high.data(), count);
        std::vector<float> low(count);
        down.Downsample(high.data(), low.data(), 1, count);

        const size_t settle = 4000;
        // The high rate is twice the low rate, so frequencies are divided by 2*rate. Example: 1000
        // Hz is at 1000/88200 and its image is at 43100/88200 cycles per sample.
        const double tone = ToneLevel(high, settle, frequency / (2.0 * rate));
        const double image = ToneLevel(high, settle, (rate - frequency) / (2.0 * rate));
        // A level of 0.5 means the doubling in upsampling keeps the tone's amplitude.
        EXPECT_NEAR(0.5, tone, 1e-3) << frequency;
        EXPECT_LT(20.0 * std::log10(image / tone), -75.0) << frequency;
        // Half the high-rate settling count skips the same span of time at the low rate.
        EXPECT_NEAR(0.5, ToneLevel(low, settle / 2, frequency / rate), 1e-3) << frequency;
    }
}

TEST(HalfBandFilterTest, CopiesAreIndependent)
{
    COversamplingFilters pair(6);
    pair.Design(3, false);
    float a, b;
    pair.GetUpsampling().Upsample(1.0f, a, b);
    // The copy takes the coefficients, the history and the delay.
    CHalfBandFilter copy(pair.GetUpsampling());
    EXPECT_EQ(3, copy.GetSectionCount(0));
    EXPECT_EQ(pair.GetUpsampling().GetDelay(), copy.GetDelay());
    float c, d;
    pair.GetUpsampling().Upsample(0.5f, a, b);
    copy.Upsample(0.5f, c, d);
    EXPECT_EQ(a, c);
    EXPECT_EQ(b, d);
    pair.Clear();
    EXPECT_EQ(0.0, pair.GetUpsampling().GetDelay());
    // Clearing the original leaves the copy's history as it was.
    EXPECT_NE(0.0, copy.GetSection(0, 0).x2);
}

}  // namespace
}  // namespace PluginsFilters
