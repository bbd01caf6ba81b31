/*
 * Holds the shared machinery of the biquad filters. Construction and copying bind the three
 * published curves to this object's own magnitude, dB and phase functions. Subclass designs pass
 * through SetCoefficients, which stores finite coefficients and sets coefficientsChanged. A later
 * UpdateOutputCurves copies the coefficients into the curve functions and flags each curve whose
 * values changed. A sample-rate change pushes the inverse rate into both the section record and
 * the curve functions, so designs and displayed curves use the same rate.
 */
#include "Quarn/Audio/DSP/Filters/BiquadFilter.h"

#include <cmath>

#include "Quarn/Audio/DSP/ProcessInfo.h"
#include "Quarn/DataModel/CurveInfo.h"
#include "Quarn/DataModel/ParamInfo.h"
#include "Quarn/Math/FunctionsLibrary.h"
#include "Quarn/Math/LibraryFunctions.h"

namespace Quarn {
namespace Audio {
namespace DSP {
namespace Filters {

using DataModel::Objects::CCurveInfo;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::eParamTypeFloat;
using Math::FunctionsLibrary::FromdB;

namespace {

// Index 0 is the magnitude curve, 1 the magnitude in dB and 2 the phase; the change flags, the
// curve pointers and the description array all use this order.
const int kCurveCount = 3;

// Shared by every biquad filter.
const CCurveInfo* BiquadCurveInfos()
{
    // Function-local statics are built once, on the first call, and every biquad instance then
    // returns the same array.
    static const CParamInfo frequency(eParamTypeFloat, 20.0f, 22000.0f, 20.0f, "Frequency", "Hz", "");
    // Linear factors on an axis whose unit reads "dB".
    static const CParamInfo gain(eParamTypeFloat, FromdB(-40.0f), FromdB(40.0f), FromdB(0.0f), "Gain", "dB", "");
    static const CParamInfo gaindB(eParamTypeFloat, -40.0f, 40.0f, 0.0f, "Gain", "dB", "");
    static const CParamInfo phase(eParamTypeFloat, 0.0f, 1.0f, 0.0f, "Phase", "", "");
    static const CCurveInfo curves[kCurveCount] = {
        CCurveInfo("Frequency Response (Gain)", "", frequency, gain, nullptr),
        CCurveInfo("Frequency Response (Gain dB)", "", frequency, gaindB, nullptr),
        CCurveInfo("Frequency Response (Phase)", "", frequency, phase, nullptr),
    };
    return curves;
}

bool IsFinite(double value)
{
    // The difference is 0 for any finite value, while NaN minus NaN and infinity minus infinity
    // are both NaN, which never equals 0; so an infinite coefficient fails this test.
    return value - value == 0.0;
}

}  // namespace

// These namespace-scope definitions give the constexpr members storage, which code before C++17
// needs wherever they are odr-used.
constexpr float CBiquadFilter::kMaxDesignAngle;
constexpr float CBiquadFilter::kMinDesignAngle;

CBiquadFilter::CBiquadFilter()
    : dBFunction(2, 0), coefficientsChanged(false), curveChangeFlags(kCurveCount), curveValues(kCurveCount)
{
    biquad.inputCoeff0 = biquad.inputCoeff1 = biquad.inputCoeff2 = 0.0;
    biquad.outputCoeff1 = biquad.outputCoeff2 = 0.0;
    biquad.x1 = biquad.x2 = biquad.y1 = biquad.y2 = 0.0;
    biquad.invSampleRate = 0.0;
    // The descriptions are shared by every biquad filter, but ConnectOutputCurves points the curve
    // values at this object's own function members.
    SetOutputCurveInfos(kCurveCount, BiquadCurveInfos());
    ConnectOutputCurves();
}

CBiquadFilter::CBiquadFilter(const CBiquadFilter& source)
    : IFilter(), CBaseCoreDSPFilter(source), biquad(source.biquad), magnitudeFunction(source.magnitudeFunction),
      dBFunction(2, 0), phaseFunction(source.phaseFunction),
      // The curves are copies of the source's; when the source had not published its latest
      // coefficients yet, neither has the copy.
      coefficientsChanged(source.coefficientsChanged), curveChangeFlags(source.curveChangeFlags),
      curveValues(kCurveCount)
{
    // Rebinds the curve pointers and the dB composition to this object's members rather than the
    // source's. It also clears every change flag, including the flags just copied.
    ConnectOutputCurves();
}

CBiquadFilter& CBiquadFilter::operator=(const CBiquadFilter& source)
{
    if (this == &source)
        return *this;
    CBaseCoreDSPFilter::operator=(source);
    const CBiquadRecord& from = source.biquad;
    // The comparison runs before the assignment, so a curve is flagged only when its published
    // values really change. Curves 0 and 1 both read magnitudeFunction.
    if (magnitudeFunction.DiffersFrom(
            source.magnitudeFunction.GetInputCoeff0(), source.magnitudeFunction.GetInputCoeff1(),
            source.magnitudeFunction.GetInputCoeff2(), source.magnitudeFunction.GetOutputCoeff1(),
            source.magnitudeFunction.GetOutputCoeff2()))
    {
        curveChangeFlags.GetElement(0).SetDirty();
        curveChangeFlags.GetElement(1).SetDirty();
    }
    if (phaseFunction.DiffersFrom(source.phaseFunction.GetInputCoeff0(), source.phaseFunction.GetInputCoeff1(),
                                  source.phaseFunction.GetInputCoeff2(), source.phaseFunction.GetOutputCoeff1(),
                                  source.phaseFunction.GetOutputCoeff2()))
    {
        curveChangeFlags.GetElement(2).SetDirty();
    }
    magnitudeFunction = source.magnitudeFunction;
    phaseFunction = source.phaseFunction;
    // The inverse rate follows the sample rate that the base part just took over; designs made
    // before the next rate change would otherwise use the old one.
    biquad = from;
    // The OR keeps a refresh still pending here. For example, if this filter designed new
    // coefficients but has not published them, assigning from a source whose flag is false still
    // leaves a refresh due.
    coefficientsChanged = coefficientsChanged || source.coefficientsChanged;
    return *this;
}

CBiquadFilter::~CBiquadFilter() {}

void CBiquadFilter::ConnectOutputCurves()
{
    curveValues.SetPointer(0, &magnitudeFunction);
    curveValues.SetPointer(1, &dBFunction);
    curveValues.SetPointer(2, &phaseFunction);
    dBFunction.SetFunction(0, &magnitudeFunction);
    // Curve 1 is the composition of the magnitude function with TodB, so it follows curve 0
    // without keeping coefficients of its own.
    dBFunction.SetFunction(1, Math::TFunction<&Math::FunctionsLibrary::TodB>::GetInstance());
    for (int i = 0; i < kCurveCount; ++i)
        curveChangeFlags.GetElement(i).ResetDirty();
}

const IProcessInfo* CBiquadFilter::GetProcessInfo() const
{
    // Built on the first call, which each TBiquadDesignFilter constructor makes.
    static const CProcessInfo info(1, 1);
    return &info;
}

const IFilter::IConstCurveValues& CBiquadFilter::GetOutputCurveValues() const
{
    return curveValues;
}

IFilter::IChangeFlags& CBiquadFilter::GetOutputCurveChangeFlags()
{
    return curveChangeFlags;
}

void CBiquadFilter::ProcessIdle(int sampleCount)
{
    // Clears the history only for a real idle stretch; a call with 0 samples leaves it intact.
    if (sampleCount > 0)
        ResetState();
}

void CBiquadFilter::UpdateOutputCurves()
{
    // Returns early when nothing has been designed since the last update, so no curve is
    // re-compared.
    if (!coefficientsChanged)
        return;
    coefficientsChanged = false;
    const double b0 = biquad.inputCoeff0;
    const double b1 = biquad.inputCoeff1;
    const double b2 = biquad.inputCoeff2;
    const double a1 = biquad.outputCoeff1;
    const double a2 = biquad.outputCoeff2;
    if (magnitudeFunction.DiffersFrom(b0, b1, b2, a1, a2))
    {
        magnitudeFunction.SetCoefficients(b0, b1, b2, a1, a2);
        curveChangeFlags.GetElement(0).SetDirty();
        curveChangeFlags.GetElement(1).SetDirty();
    }
    if (phaseFunction.DiffersFrom(b0, b1, b2, a1, a2))
    {
        phaseFunction.SetCoefficients(b0, b1, b2, a1, a2);
        curveChangeFlags.GetElement(2).SetDirty();
    }
}

void CBiquadFilter::OnSampleRateChanged(const bool&)
{
    // A rate of 0 (or a NaN) leaves the filter without a rate; the coefficients stay as they are.
    const double inverse = (sampleRate != 0.0 && !std::isnan(sampleRate)) ? 1.0 / sampleRate : 0.0;
    biquad.invSampleRate = inverse;
    magnitudeFunction.SetInvSampleRate(inverse);
    phaseFunction.SetInvSampleRate(inverse);
}

void CBiquadFilter::ResetState()
{
    biquad.x1 = biquad.x2 = biquad.y1 = biquad.y2 = 0.0;
}

bool CBiquadFilter::HasSampleRate() const
{
    return sampleRate != 0.0 && !std::isnan(sampleRate);
}

void CBiquadFilter::SetCoefficients(double b0, double b1, double b2, double a1, double a2)
{
    // The flag is set even for a design that is rejected. UpdateOutputCurves then finds the
    // functions unchanged and flags no curve.
    coefficientsChanged = true;
    if (!IsFinite(b0) || !IsFinite(b1) || !IsFinite(b2) || !IsFinite(a1) || !IsFinite(a2))
        return;
    biquad.inputCoeff0 = b0;
    biquad.inputCoeff1 = b1;
    biquad.inputCoeff2 = b2;
    biquad.outputCoeff1 = a1;
    biquad.outputCoeff2 = a2;
}

void CBiquadFilter::GetDesignSinCos(float angle, double& sine, double& cosine)
{
    // For example, an angle of 4.0 is clamped to about 3.1353. A NaN fails both comparisons and
    // passes through unchanged.
    if (angle > kMaxDesignAngle)
        angle = kMaxDesignAngle;
    else if (angle < kMinDesignAngle)
        angle = kMinDesignAngle;
    sine = std::sin(double(angle));
    cosine = std::cos(double(angle));
}

}  // namespace Filters
}  // namespace DSP
}  // namespace Audio
}  // namespace Quarn
