/*
 * Turns a biquad's stored coefficients into its linear gain at a frequency, as |N| / |D| from the
 * shared Evaluate, with 0 above half the sample rate.
 */
#include "Quarn/Audio/DSP/Algorithm/BiquadGain.h"

#include <cmath>

namespace Quarn {
namespace Audio {
namespace DSP {
namespace Algorithm {

CBiquadGain::CBiquadGain() {}

CBiquadGain::CBiquadGain(const CBiquadGain& source) : Math::IFunction(), CBiquadFrequencyResponse(source) {}

CBiquadGain& CBiquadGain::operator=(const CBiquadGain& source)
{
    CBiquadFrequencyResponse::operator=(source);
    return *this;
}

CBiquadGain::~CBiquadGain() {}

const char* CBiquadGain::GetClassTypeId()
{
    return "{F5A5C4CC-51D6-49ec-A269-A3B2B1E8037E}";
}

const char* CBiquadGain::GetTypeId() const
{
    return GetClassTypeId();
}

// At 0 Hz this is |b0 + b1 + b2| / |1 - a1 - a2|. A zero denominator gives infinity, or NaN when
// the numerator is zero too.
float CBiquadGain::GetValue(float x) const
{
    double w = 0.0;
    if (!GetAngle(x, w))
        return 0.0f;
    double reN, imN, reD, imD;
    Evaluate(w, reN, imN, reD, imD);
    return float(std::sqrt(reN * reN + imN * imN) / std::sqrt(reD * reD + imD * imD));
}

Math::IFunction* CBiquadGain::Clone() const
{
    return new CBiquadGain(*this);
}

}  // namespace Algorithm
}  // namespace DSP
}  // namespace Audio
}  // namespace Quarn
