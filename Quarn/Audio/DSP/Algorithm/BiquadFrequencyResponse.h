#pragma once

#include "Quarn/Math/Assignable.h"
#include "Quarn/Math/Function.h"
#include "Quarn/Math/HeldBytes.h"

namespace Quarn {
namespace Audio {
namespace DSP {
namespace Algorithm {

// The frequency response of a biquad as a function of the frequency in Hz. Holds its own copy of
// the filter's five coefficients (b0, b1, b2 and the feedback coefficients a1, a2 with the sign
// with which the filter adds them) and of the inverse sample rate, so that readers evaluate it
// while the filter keeps changing its own coefficients per sample.
//
// Stored under "inputCoeff0", "inputCoeff1", "inputCoeff2", "outputCoeff1", "outputCoeff2" and
// "invSampleRate".
// Larger than a plain function object, it says what a copy of it takes.
class CBiquadFrequencyResponse : public virtual Math::IFunction, public virtual Math::IHeldBytes,
                                 public Math::TIAssignable<Math::IFunction>
{
public:
    bool Serialize(Serialization::IWriteDataStream& stream) const override;
    bool DeSerialize(const Serialization::IReadDataStream& stream) override;
    ~CBiquadFrequencyResponse() override;

    void SetCoefficients(double inputCoeff0, double inputCoeff1, double inputCoeff2, double outputCoeff1,
                         double outputCoeff2);
    // True when any of the five differs from the stored ones (a less-or-greater test, so a
    // value that is not a number never counts as a change).
    bool DiffersFrom(double inputCoeff0, double inputCoeff1, double inputCoeff2, double outputCoeff1,
                     double outputCoeff2) const;
    void SetInvSampleRate(double value);
    // The coefficients and rate of a response of the same class (gain or phase).
    bool AssignFrom(const Math::IFunction& source) override;

    double GetInputCoeff0() const { return inputCoeff0; }
    double GetInputCoeff1() const { return inputCoeff1; }
    double GetInputCoeff2() const { return inputCoeff2; }
    double GetOutputCoeff1() const { return outputCoeff1; }
    double GetOutputCoeff2() const { return outputCoeff2; }
    double GetInvSampleRate() const { return invSampleRate; }

protected:
    // All six values 0.
    CBiquadFrequencyResponse();
    CBiquadFrequencyResponse(const CBiquadFrequencyResponse& source);
    CBiquadFrequencyResponse& operator=(const CBiquadFrequencyResponse& source);

    // The numerator N = b0 + b1 e^jw + b2 e^2jw and the denominator D = 1 - a1 e^jw - a2 e^2jw
    // at the angle w.
    void Evaluate(double w, double& reN, double& imN, double& reD, double& imD) const;
    // w for the frequency x, or false above half the sample rate (where the response reads 0).
    bool GetAngle(float x, double& w) const;

    double inputCoeff0;
    double inputCoeff1;
    double inputCoeff2;
    double outputCoeff1;
    double outputCoeff2;
    double invSampleRate;
};

}  // namespace Algorithm
}  // namespace DSP
}  // namespace Audio
}  // namespace Quarn
