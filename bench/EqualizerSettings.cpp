/*
 * Builds the equalizer settings every benchmark case starts from, and turns them into per-section
 * biquad coefficients by running the framework's own shelf and peak filters on the matching
 * values. StaticSections designs the low shelf, five peaks and high shelf in chain order, each
 * through a fresh filter initialized at kSampleRate.
 */
#include "bench/EqualizerSettings.h"

#include "Quarn/Audio/DSP/Filters/HighShelfFilter.h"
#include "Quarn/Audio/DSP/Filters/LowShelfFilter.h"
#include "Quarn/Audio/DSP/Filters/PeakFilter.h"
#include "Quarn/Audio/DSP/ParamsValues.h"
#include "bench/BenchSupport.h"

namespace QuarnBench {

using namespace Quarn::Audio::DSP;

std::vector<float> StaticSettings()
{
    // eClipReset is never set below, so it keeps this zero.
    std::vector<float> v(eEqualizerParamCount, 0.0f);
    v[eLimiter] = 0.0f;
    v[eOversample] = 0.0f;
    v[eNonLinear] = 0.0f;
    v[eCompDist] = 30.0f;
    v[ePre] = -1.5f;
    v[eLowActive] = 1.0f;
    v[eLowFreq] = 120.0f;
    v[eLowGain] = 3.0f;
    v[eLowCut] = 0.0f;
    v[eHighActive] = 1.0f;
    v[eHighFreq] = 7000.0f;
    v[eHighGain] = -2.5f;
    v[eHighCut] = 0.0f;
    const float freqs[5] = {200.0f, 400.0f, 800.0f, 1600.0f, 3200.0f};
    const float gains[5] = {4.0f, -3.0f, 2.0f, -5.0f, 6.0f};
    const float widths[5] = {1.0f, 0.7f, 1.5f, 0.5f, 2.0f};
    // Band k fills four consecutive slots from BandParam(k, 0); band 1, for example, takes 18 to
    // 21, so its 400 Hz lands at 19.
    for (int k = 0; k < 5; ++k)
    {
        v[BandParam(k, 0)] = 1.0f;
        v[BandParam(k, 1)] = freqs[k];
        v[BandParam(k, 2)] = widths[k];
        v[BandParam(k, 3)] = gains[k];
    }
    v[ePost] = 1.0f;
    return v;
}

namespace {

CSectionCoefficients Designed(IFilter& filter, std::vector<float> values)
{
    const bool reset = true;
    filter.Initialize(kSampleRate, reset);
    filter.SetInputParamValues(CParamsValues(int(values.size()), values.data()));
    // Casting a reference, dynamic_cast throws std::bad_cast for any filter not derived from
    // CBiquadFilter.
    const Filters::CBiquadRecord& r = dynamic_cast<Filters::CBiquadFilter&>(filter).GetBiquad();
    return CSectionCoefficients{r.inputCoeff0, r.inputCoeff1, r.inputCoeff2, r.outputCoeff1, r.outputCoeff2};
}

}  // namespace

std::vector<CSectionCoefficients> StaticSections()
{
    const std::vector<float> v = StaticSettings();
    std::vector<CSectionCoefficients> sections;
    Filters::CLowShelfFilter low;
    // Each filter gets only its own design values, here frequency then gain, without the
    // equalizer's active switch.
    sections.push_back(Designed(low, {v[eLowFreq], v[eLowGain]}));
    for (int k = 0; k < 5; ++k)
    {
        Filters::CPeakFilter peak;
        sections.push_back(Designed(peak, {v[BandParam(k, 1)], v[BandParam(k, 2)], v[BandParam(k, 3)]}));
    }
    Filters::CHighShelfFilter high;
    sections.push_back(Designed(high, {v[eHighFreq], v[eHighGain]}));
    return sections;
}

}  // namespace QuarnBench
