#include "Quarn/Audio/DSP/Algorithm/BiquadPhaseShift.h"

#include <cmath>

namespace Quarn {
namespace Audio {
namespace DSP {
namespace Algorithm {

namespace {

const double kInvTwoPi = 0.15915494309189535;

// The angle of re + j im in turns, in [0, 1); 0 for a zero (or undefined) magnitude.
double Turns(double re, double im)
{
    const double magnitude = std::sqrt(re * re + im * im);
    if (magnitude == 0.0 || std::isnan(magnitude))
        return 0.0;
    double angle = std::acos(re / magnitude) * kInvTwoPi;
    if (!(im >= 0.0))
        angle = 1.0 - angle;
    return angle;
}

}  // namespace

CBiquadPhaseShift::CBiquadPhaseShift() {}

CBiquadPhaseShift::CBiquadPhaseShift(const CBiquadPhaseShift& source)
    : Math::IFunction(), CBiquadFrequencyResponse(source)
{}

CBiquadPhaseShift& CBiquadPhaseShift::operator=(const CBiquadPhaseShift& source)
{
    CBiquadFrequencyResponse::operator=(source);
    return *this;
}

CBiquadPhaseShift::~CBiquadPhaseShift() {}

const char* CBiquadPhaseShift::GetClassTypeId()
{
    return "{EAC674E4-4C25-46bd-8D83-F9BB83604BA7}";
}

const char* CBiquadPhaseShift::GetTypeId() const
{
    return GetClassTypeId();
}

float CBiquadPhaseShift::GetValue(float x) const
{
    double w = 0.0;
    if (!GetAngle(x, w))
        return 0.0f;
    // The phase has always been evaluated at the single-precision angle.
    w = double(float(w));
    double reN, imN, reD, imD;
    Evaluate(w, reN, imN, reD, imD);
    return float(Turns(reN, imN) - Turns(reD, imD));
}

Math::IFunction* CBiquadPhaseShift::Clone() const
{
    return new CBiquadPhaseShift(*this);
}

}  // namespace Algorithm
}  // namespace DSP
}  // namespace Audio
}  // namespace Quarn
