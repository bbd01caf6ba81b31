#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Quarn/Audio/DSP/Filters/BiquadFilter.h"

// A plain second-order section and the published cookbook designs, written out for the tests so
// that the filters are checked against something that does not share their code.

namespace Quarn {
namespace Audio {
namespace DSP {
namespace Testing {

struct CSection
{
    // The recursion adds a1 y1 and a2 y2.
    double b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

    static CSection From(const Filters::CBiquadRecord& r)
    {
        CSection s;
        s.b0 = r.inputCoeff0;
        s.b1 = r.inputCoeff1;
        s.b2 = r.inputCoeff2;
        s.a1 = r.outputCoeff1;
        s.a2 = r.outputCoeff2;
        s.x1 = r.x1;
        s.x2 = r.x2;
        s.y1 = r.y1;
        s.y2 = r.y2;
        return s;
    }

    void SetCoefficients(const CSection& c)
    {
        b0 = c.b0;
        b1 = c.b1;
        b2 = c.b2;
        a1 = c.a1;
        a2 = c.a2;
    }

    float Step(float in)
    {
        const double x = in;
        const double y = b2 * x2 + b1 * x1 + a1 * y1 + a2 * y2 + b0 * x;
        float out = float(y);
        double keep = y;
        if (std::fabs(out) < 1.17549435e-38f)
        {
            out = 0.0f;
            keep = 0.0;
        }
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = keep;
        return out;
    }

    // H(e^jw) with the recursion's signs.
    std::complex<double> Response(double frequency, double sampleRate) const
    {
        const std::complex<double> z1 = std::polar(1.0, -2.0 * M_PI * frequency / sampleRate);
        return (b0 + b1 * z1 + b2 * z1 * z1) / (1.0 - a1 * z1 - a2 * z1 * z1);
    }

    // The larger pole radius.
    double PoleRadius() const
    {
        // z^2 - a1 z - a2 = 0
        const std::complex<double> d = std::sqrt(std::complex<double>(a1 * a1 + 4.0 * a2, 0.0));
        return std::max(std::abs((a1 + d) / 2.0), std::abs((a1 - d) / 2.0));
    }
};

// Normalises a cookbook design (denominator a0 + a1 z^-1 + a2 z^-2) into the recursion's form.
inline CSection Normalise(double b0, double b1, double b2, double a0, double a1, double a2)
{
    CSection s;
    s.b0 = b0 / a0;
    s.b1 = b1 / a0;
    s.b2 = b2 / a0;
    s.a1 = -a1 / a0;
    s.a2 = -a2 / a0;
    return s;
}

inline float Angle(double frequency, double sampleRate)
{
    return float(2.0 * M_PI * frequency / sampleRate);
}

inline CSection CookbookLowPass(float w)
{
    const double c = std::cos(w), alpha = std::sin(w) / (2.0 * M_SQRT1_2);
    return Normalise((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

inline CSection CookbookHighPass(float w)
{
    const double c = std::cos(w), alpha = std::sin(w) / (2.0 * M_SQRT1_2);
    return Normalise((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

// A = 10^(gain / 40), slope 1.
inline CSection CookbookLowShelf(float w, double A)
{
    const double c = std::cos(w), beta = 2.0 * std::sqrt(A) * std::sin(w) / 2.0 * std::sqrt(2.0);
    return Normalise(A * ((A + 1) - (A - 1) * c + beta), 2 * A * ((A - 1) - (A + 1) * c),
                     A * ((A + 1) - (A - 1) * c - beta), (A + 1) + (A - 1) * c + beta, -2 * ((A - 1) + (A + 1) * c),
                     (A + 1) + (A - 1) * c - beta);
}

inline CSection CookbookHighShelf(float w, double A)
{
    const double c = std::cos(w), beta = 2.0 * std::sqrt(A) * std::sin(w) / 2.0 * std::sqrt(2.0);
    return Normalise(A * ((A + 1) + (A - 1) * c + beta), -2 * A * ((A - 1) + (A + 1) * c),
                     A * ((A + 1) + (A - 1) * c - beta), (A + 1) - (A - 1) * c + beta, 2 * ((A - 1) - (A + 1) * c),
                     (A + 1) - (A - 1) * c - beta);
}

// Q = 1 / bandwidth.
inline CSection CookbookPeak(float w, double bandwidth, double A)
{
    const double c = std::cos(w), alpha = std::sin(w) * bandwidth / 2.0;
    return Normalise(1 + alpha * A, -2 * c, 1 - alpha * A, 1 + alpha / A, -2 * c, 1 - alpha / A);
}

// Copies values into a stream's buffer in place (the stream keeps pointing at it).
inline void Fill(std::vector<float>& buffer, const std::vector<float>& values)
{
    std::copy(values.begin(), values.begin() + std::min(values.size(), buffer.size()), buffer.begin());
}

// Deterministic noise in [-1, 1).
inline std::vector<float> Noise(int count, uint32_t seed = 12345u)
{
    std::vector<float> samples(count);
    for (int i = 0; i < count; ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        samples[i] = float(int32_t(seed >> 8) - (1 << 23)) / float(1 << 23);
    }
    return samples;
}

}  // namespace Testing
}  // namespace DSP
}  // namespace Audio
}  // namespace Quarn
