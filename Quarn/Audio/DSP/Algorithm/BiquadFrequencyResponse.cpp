/*
 * Holds a biquad's five coefficients and inverse sample rate, and gives the math that its gain and
 * phase subclasses share. Values are set through SetCoefficients and SetInvSampleRate, copied by
 * the copy members and AssignFrom, and stored by Serialize and DeSerialize under the same six
 * keys. GetAngle turns a frequency into an angle, and Evaluate gives the numerator and denominator
 * at that angle, from which a subclass builds its value.
 */
#include "Quarn/Audio/DSP/Algorithm/BiquadFrequencyResponse.h"

#include <cmath>

#include "Quarn/Serialization/DataStream.h"

namespace Quarn {
namespace Audio {
namespace DSP {
namespace Algorithm {

namespace {

// Serialize and DeSerialize both use these keys, so renaming one stops stored responses from
// reading back.
const char* const kInputCoeff0 = "inputCoeff0";
const char* const kInputCoeff1 = "inputCoeff1";
const char* const kInputCoeff2 = "inputCoeff2";
const char* const kOutputCoeff1 = "outputCoeff1";
const char* const kOutputCoeff2 = "outputCoeff2";
const char* const kInvSampleRate = "invSampleRate";

const double kTwoPi = 6.283185307179586;

// Written as less-or-greater so that a NaN on either side counts as equal: Differs(NaN, 1.0) is
// false.
bool Differs(double a, double b)
{
    return a < b || a > b;
}

}  // namespace

CBiquadFrequencyResponse::CBiquadFrequencyResponse()
    : inputCoeff0(0.0), inputCoeff1(0.0), inputCoeff2(0.0), outputCoeff1(0.0), outputCoeff2(0.0), invSampleRate(0.0)
{}

CBiquadFrequencyResponse::CBiquadFrequencyResponse(const CBiquadFrequencyResponse& source)
    : Math::IFunction(), inputCoeff0(source.inputCoeff0), inputCoeff1(source.inputCoeff1),
      inputCoeff2(source.inputCoeff2), outputCoeff1(source.outputCoeff1), outputCoeff2(source.outputCoeff2),
      invSampleRate(source.invSampleRate)
{}

CBiquadFrequencyResponse& CBiquadFrequencyResponse::operator=(const CBiquadFrequencyResponse& source)
{
    inputCoeff0 = source.inputCoeff0;
    inputCoeff1 = source.inputCoeff1;
    inputCoeff2 = source.inputCoeff2;
    outputCoeff1 = source.outputCoeff1;
    outputCoeff2 = source.outputCoeff2;
    invSampleRate = source.invSampleRate;
    return *this;
}

// The dynamic cast rejects anything that is not a response, and the type id check rejects the
// other subclass, so a gain never takes a phase's values. On false this object is left unchanged.
bool CBiquadFrequencyResponse::AssignFrom(const Math::IFunction& source)
{
    const CBiquadFrequencyResponse* other = dynamic_cast<const CBiquadFrequencyResponse*>(&source);
    if (other == nullptr || !Math::HaveSameTypeId<Math::IFunction>(*this, source))
        return false;
    *this = *other;
    return true;
}

CBiquadFrequencyResponse::~CBiquadFrequencyResponse() {}

bool CBiquadFrequencyResponse::Serialize(Serialization::IWriteDataStream& stream) const
{
    // Every value is written even after a failure, so a partial write loses as little as possible.
    bool result = stream.WriteDouble(kInputCoeff0, inputCoeff0);
    // The write comes before && so it is never skipped after an earlier failure.
    result = stream.WriteDouble(kInputCoeff1, inputCoeff1) && result;
    result = stream.WriteDouble(kInputCoeff2, inputCoeff2) && result;
    result = stream.WriteDouble(kOutputCoeff1, outputCoeff1) && result;
    result = stream.WriteDouble(kOutputCoeff2, outputCoeff2) && result;
    result = stream.WriteDouble(kInvSampleRate, invSampleRate) && result;
    return result;
}

bool CBiquadFrequencyResponse::DeSerialize(const Serialization::IReadDataStream& stream)
{
    // Every key is read even after a failure, and the result is false if any read failed.
    bool result = stream.ReadDouble(kInputCoeff0, inputCoeff0);
    result = stream.ReadDouble(kInputCoeff1, inputCoeff1) && result;
    result = stream.ReadDouble(kInputCoeff2, inputCoeff2) && result;
    result = stream.ReadDouble(kOutputCoeff1, outputCoeff1) && result;
    result = stream.ReadDouble(kOutputCoeff2, outputCoeff2) && result;
    result = stream.ReadDouble(kInvSampleRate, invSampleRate) && result;
    return result;
}

void CBiquadFrequencyResponse::SetCoefficients(double b0, double b1, double b2, double a1, double a2)
{
    inputCoeff0 = b0;
    inputCoeff1 = b1;
    inputCoeff2 = b2;
    outputCoeff1 = a1;
    outputCoeff2 = a2;
}

bool CBiquadFrequencyResponse::DiffersFrom(double b0, double b1, double b2, double a1, double a2) const
{
    return Differs(inputCoeff0, b0) || Differs(inputCoeff1, b1) || Differs(inputCoeff2, b2) ||
           Differs(outputCoeff1, a1) || Differs(outputCoeff2, a2);
}

void CBiquadFrequencyResponse::SetInvSampleRate(double value)
{
    invSampleRate = value;
}

// With invSampleRate 1/48000, x = 24000 gives t = 0.5 and w = π, while 24001 is refused. At the
// default rate of 0, every x gives w = 0.
bool CBiquadFrequencyResponse::GetAngle(float x, double& w) const
{
    const double t = double(x) * invSampleRate;
    // Exactly half the sample rate is still evaluated.
    if (t > 0.5)
        return false;
    w = kTwoPi * t;
    return true;
}

// At w = 0 the sines vanish, so N = b0 + b1 + b2 and D = 1 - a1 - a2. The sums keep their order,
// since reordering them can change the last bits.
void CBiquadFrequencyResponse::Evaluate(double w, double& reN, double& imN, double& reD, double& imD) const
{
    const double cos1 = std::cos(w);
    const double sin1 = std::sin(w);
    const double cos2 = std::cos(2.0 * w);
    const double sin2 = std::sin(2.0 * w);
    reN = inputCoeff1 * cos1 + inputCoeff2 * cos2 + inputCoeff0;
    imN = inputCoeff2 * sin2 + inputCoeff1 * sin1;
    reD = 1.0 - outputCoeff1 * cos1 - outputCoeff2 * cos2;
    imD = -outputCoeff1 * sin1 - outputCoeff2 * sin2;
}

}  // namespace Algorithm
}  // namespace DSP
}  // namespace Audio
}  // namespace Quarn
