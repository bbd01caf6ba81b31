#pragma once

#include <cfloat>
#include <cmath>
#include <memory>

// The 2x oversampling of the equalizer: a polyphase IIR half-band low-pass made of two parallel
// paths of cascaded second-order all-pass sections and a one-sample delay,
//
//     H(z) = 0.5 [A0(z) + z^-1 A1(z)],   each section (a + z^-2) / (1 + a z^-2),
//
// run at the high rate. Upsampling filters the zero-stuffed input (the sample, then 0) and doubles
// it; downsampling filters the high-rate signal and keeps every second output.
//
// Because every section works on z^-2, the even and the odd high-rate samples pass through a
// section independently. The conversions use that: upsampling runs only the even phase of both
// paths (the odd phase carries the stuffed zeros and stays silent), and downsampling runs path 0
// on the even samples and path 1 on the odd ones (the other phases only feed outputs that are
// thrown away). The output equals the full two-path computation sample for sample, as long as a
// filter serves one direction between two Clears, which is how the equalizer uses its pair.

namespace PluginsFilters {

// One all-pass section of a path: coefficient a and the last two inputs and outputs. Slot 1 (x1,
// y1) holds the odd high-rate phase and slot 2 (x2, y2) the even one at the start of every
// conversion call.
class CAllPassSection
{
public:
    CAllPassSection() : a(0.0), x1(0.0), x2(0.0), y1(0.0), y2(0.0) {}

    void Clear() { x1 = x2 = y1 = y2 = 0.0; }

    // Results below 2^-1021 (zero and denormals included) are kept as 0, so that silence decays
    // to exact zeros.
    // (One test on the magnitude: two tests on either side of 0 become a branch on the sign,
    // which audio takes at random.)
    static double Flush(double y) { return std::fabs(y) < 0x1p-1021 ? 0.0 : y; }

    // One high-rate step: y = a (x - y2) + x2, then the histories move on by one.
    double Process(double x)
    {
        const double y = Flush(a * (x - y2) + x2);
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

    // Two high-rate steps of which only one phase is computed: the step on the phase kept in
    // slot 2 (even) or slot 1 (odd). The other phase's histories are left as they are.
    double ProcessEvenPhase(double x)
    {
        const double y = Flush(a * (x - y2) + x2);
        x2 = x;
        y2 = y;
        return y;
    }
    double ProcessOddPhase(double x)
    {
        const double y = Flush(a * (x - y1) + x1);
        x1 = x;
        y1 = y;
        return y;
    }

    double a;
    double x1;
    double x2;
    double y1;
    double y2;
};

class CHalfBandFilter
{
public:
    enum
    {
        kPathCount = 2,
        kMaxType = 6
    };

    // Both paths get maxSections sections (coefficients and histories 0), the delay 0; then the
    // type-4, non-steep design, capped by the capacity.
    explicit CHalfBandFilter(int maxSections);
    CHalfBandFilter(const CHalfBandFilter& source);
    CHalfBandFilter& operator=(const CHalfBandFilter& source);
    ~CHalfBandFilter();

    // Loads a coefficient set: type = sections per path (half the filter order). Not steep: a
    // type of 0 or above 6 is 4. Steep: a type above 6 is 4 and 0 leaves both paths without
    // sections (H = 0.5 (1 + z^-1)). Sections that come into or leave use lose their history;
    // the others keep it. Never reallocates.
    void Design(unsigned type, bool steep);

    // One input sample, two output samples.
    void Upsample(float x, float& first, float& second);
    // Two input samples (the even and the odd high-rate sample), one output sample.
    float Downsample(float x0, float x1);

    // count input samples (read with the stride) into 2 x count contiguous output samples.
    void Upsample(const float* input, int inputStride, float* output, int count);
    // 2 x count contiguous input samples into count output samples (written with the stride).
    void Downsample(const float* input, float* output, int outputStride, int count);

    // Every section's history and the delay become 0; coefficients and counts stay.
    void Clear();

    int GetCapacity() const;
    int GetSectionCount(int path) const;
    const CAllPassSection& GetSection(int path, int index) const;
    double GetDelay() const;

private:
    struct CPath
    {
        std::unique_ptr<CAllPassSection[]> sections;
        int count;
    };

    // Rounds to single precision; zero and denormals become 0.
    static double Quantize(double value)
    {
        const float single = float(value);
        return std::fabs(single) < FLT_MIN ? 0.0 : double(single);
    }
    // A result that is not a finite number would stay in the histories for good: the filter
    // restarts from silence.
    static bool IsFinite(float sample) { return std::fabs(sample) <= FLT_MAX; }

    double RunEvenPhase(CPath& path, double x);
    double RunOddPhase(CPath& path, double x);

    // The block conversions with N sections in each path: the same steps as the per-sample
    // conversions, with the histories the steps use held in locals for the whole block, both
    // paths side by side in one register, and each section one sample behind the one before it,
    // so that the sections' recursions run alongside each other.
    template <int N>
    void UpsampleBlock(const float* input, int inputStride, float* output, int count);
    template <int N>
    void DownsampleBlock(const float* input, float* output, int outputStride, int count);

    CPath paths[kPathCount];
    int capacity;
    // The last (quantised) output of path 1.
    double delay;
};

// The equalizer's pair: the upsampling filter, then the downsampling filter.
class COversamplingFilters
{
public:
    explicit COversamplingFilters(int maxSections);

    CHalfBandFilter& GetUpsampling() { return upsampling; }
    CHalfBandFilter& GetDownsampling() { return downsampling; }
    const CHalfBandFilter& GetUpsampling() const { return upsampling; }
    const CHalfBandFilter& GetDownsampling() const { return downsampling; }

    void Design(unsigned type, bool steep);
    void Clear();

private:
    CHalfBandFilter upsampling;
    CHalfBandFilter downsampling;
};

}  // namespace PluginsFilters
