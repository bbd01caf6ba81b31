/*
 * Checks that the biquad gain and phase-shift functions give the magnitude and the lag, in turns,
 * of H(z) = (b0 + b1 z^-1 + b2 z^-2) / (1 - a1 z^-1 - a2 z^-2) up to half the sample rate, and
 * zero above it. Response computes the same H in double precision as the reference, and Make
 * builds either class from one coefficient set, so both classes are held against that one
 * reference. The other tests cover default objects, a zero inverse rate, type identifiers and
 * clones, the six serialized values, and creation through the object factory and through a typed
 * function member.
 */
#include <cmath>
#include <complex>
#include <memory>

#include <gtest/gtest.h>

#include "Quarn/Audio/DSP/Algorithm/BiquadGain.h"
#include "Quarn/Audio/DSP/Algorithm/BiquadPhaseShift.h"
#include "Quarn/Audio/DSP/RegisterObjects.h"
#include "Quarn/Math/FunctionMember.h"
#include "Quarn/Math/RegisterObjects.h"
#include "Quarn/Runtime/InterfaceIds.h"
#include "Quarn/Runtime/ObjectFactory.h"
#include "Quarn/Serialization/MemDataObject.h"

namespace Quarn {
namespace Audio {
namespace DSP {
namespace Algorithm {
namespace {

// The two class identifiers are compared as exact strings and are the keys given to the factory;
// kFunctionId is the interface asked of it.
const char* const kGainId = "{F5A5C4CC-51D6-49ec-A269-A3B2B1E8037E}";
const char* const kPhaseId = "{EAC674E4-4C25-46bd-8D83-F9BB83604BA7}";
const char* const kFunctionId = "{EC7456EE-AA8C-421c-B49E-3E5CA6519665}";

// The field order follows the SetCoefficients arguments and the getters: the three input
// coefficients, then the two output coefficients.
struct CCoefficients
{
    double b0, b1, b2, a1, a2;
};

// The transfer function with the recursion's sign convention, evaluated on the unit circle.
std::complex<double> Response(const CCoefficients& c, double frequency, double sampleRate)
{
    // z1 is z^-1 = e^(-j 2 pi f / fs). At f = 0 it is 1, so H = (b0 + b1 + b2) / (1 - a1 - a2). At
    // f = fs / 2 it is -1, so H = (b0 - b1 + b2) / (1 + a1 - a2).
    const std::complex<double> z1 = std::polar(1.0, -2.0 * M_PI * frequency / sampleRate);
    return (c.b0 + c.b1 * z1 + c.b2 * z1 * z1) / (1.0 - c.a1 * z1 - c.a2 * z1 * z1);
}

// Both classes take the same two setters, so one template builds either one from the same section.
template <class T>
T Make(const CCoefficients& c, double invSampleRate)
{
    T function;
    function.SetCoefficients(c.b0, c.b1, c.b2, c.a1, c.a2);
    function.SetInvSampleRate(invSampleRate);
    return function;
}

// A resonant low pass, a notch-like section and a plain FIR.
const CCoefficients kSections[] = {
    {0.0200833655642112, 0.0401667311284225, 0.0200833655642112, 1.5610180758007182, -0.6413515380575631},
    {0.9, -1.7, 0.85, 1.6, -0.81},
    {0.25, 0.5, 0.25, 0.0, 0.0},
};

// Runs once for each entry of kSections.
class BiquadResponseSectionTest : public ::testing::TestWithParam<CCoefficients>
{};

TEST_P(BiquadResponseSectionTest, MagnitudeAndPhaseMatchTheTransferFunction)
{
    const double rate = 48000.0;
    const CBiquadGain gain = Make<CBiquadGain>(GetParam(), 1.0 / rate);
    const CBiquadPhaseShift phase = Make<CBiquadPhaseShift>(GetParam(), 1.0 / rate);
    // The frequencies run from 20 Hz to just below the 24 kHz half rate of 48 kHz.
    for (float f : {20.0f, 100.0f, 1000.0f, 3000.0f, 9000.0f, 15000.0f, 23999.0f})
    {
        const std::complex<double> h = Response(GetParam(), f, rate);
        // The tolerance is relative, plus 1e-7 absolute, so that a deep dip in the notch-like
        // section is not held to a relative precision a float result cannot give.
        EXPECT_NEAR(std::abs(h), gain.GetValue(f), 1e-5 * std::abs(h) + 1e-7) << f;
        // The phase is the lag in turns, not wrapped: compare on the circle.
        const double lag = 2.0 * M_PI * phase.GetValue(f);
        // -arg(h) lies in (-pi, pi], but the lag may be any part of a turn. Comparing cosine and
        // sine ignores whole turns, so a lag of 0.75 turns matches arg = +pi/2.
        EXPECT_NEAR(std::cos(-std::arg(h)), std::cos(lag), 1e-5) << f;
        EXPECT_NEAR(std::sin(-std::arg(h)), std::sin(lag), 1e-5) << f;
        // Whatever its wrap, the lag must stay within one turn either way.
        EXPECT_GT(phase.GetValue(f), -1.0f);
        EXPECT_LT(phase.GetValue(f), 1.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Sections, BiquadResponseSectionTest, ::testing::ValuesIn(kSections));

TEST(BiquadResponseTest, HalfTheSampleRateIsTheLastFrequencyEvaluated)
{
    const CCoefficients c = kSections[0];
    const CBiquadGain gain = Make<CBiquadGain>(c, 1.0 / 48000.0);
    const CBiquadPhaseShift phase = Make<CBiquadPhaseShift>(c, 1.0 / 48000.0);
    // Exactly at 24000 Hz the value is still computed; only frequencies above it give zero,
    // however far above.
    EXPECT_NEAR(std::abs(Response(c, 24000.0, 48000.0)), gain.GetValue(24000.0f), 1e-9);
    EXPECT_NE(0.0f, phase.GetValue(24000.0f));
    EXPECT_EQ(0.0f, gain.GetValue(24001.0f));
    EXPECT_EQ(0.0f, phase.GetValue(24001.0f));
    EXPECT_EQ(0.0f, gain.GetValue(1e9f));
}

TEST(BiquadResponseTest, WithoutARateEveryFrequencyIsDirectCurrent)
{
    const CCoefficients c = {0.5, 0.25, 0.125, 0.5, -0.25};
    // An inverse rate of 0 makes the angle 2 pi f * 0 = 0 for every f, so each frequency sees z1 =
    // 1.
    const CBiquadGain gain = Make<CBiquadGain>(c, 0.0);
    const CBiquadPhaseShift phase = Make<CBiquadPhaseShift>(c, 0.0);
    // 0.875 / (1 - 0.5 + 0.25) = 0.875 / 0.75, about 1.1667, with zero phase.
    const float dc = float((0.5 + 0.25 + 0.125) / (1.0 - 0.5 + 0.25));
    for (float f : {0.0f, 1000.0f, 1e6f})
    {
        EXPECT_FLOAT_EQ(dc, gain.GetValue(f));
        EXPECT_EQ(0.0f, phase.GetValue(f));
    }
}

TEST(BiquadResponseTest, DefaultsAndPassThrough)
{
    // Objects that were never given coefficients give 0 at every frequency, for both gain and
    // phase.
    const CBiquadGain silent;
    const CBiquadPhaseShift flat;
    for (float f : {0.0f, 100.0f, 10000.0f})
    {
        EXPECT_EQ(0.0f, silent.GetValue(f));
        EXPECT_EQ(0.0f, flat.GetValue(f));
    }

    // With b0 = 1 and all else 0, H = 1 everywhere: unit gain and no lag, up to and including
    // 22050 Hz, half of 44.1 kHz.
    const CCoefficients pass = {1.0, 0.0, 0.0, 0.0, 0.0};
    const CBiquadGain gain = Make<CBiquadGain>(pass, 1.0 / 44100.0);
    const CBiquadPhaseShift phase = Make<CBiquadPhaseShift>(pass, 1.0 / 44100.0);
    for (float f : {0.0f, 20.0f, 1000.0f, 22050.0f})
    {
        EXPECT_FLOAT_EQ(1.0f, gain.GetValue(f)) << f;
        EXPECT_NEAR(0.0f, phase.GetValue(f), 1e-7) << f;
    }
}

TEST(BiquadResponseTest, IdentifiersAndClones)
{
    const CCoefficients c = kSections[1];
    const CBiquadGain gain = Make<CBiquadGain>(c, 1.0 / 96000.0);
    const CBiquadPhaseShift phase = Make<CBiquadPhaseShift>(c, 1.0 / 96000.0);
    EXPECT_STREQ(kGainId, gain.GetTypeId());
    EXPECT_STREQ(kPhaseId, phase.GetTypeId());

    // Clone hands back an owned IFunction; the copy keeps the type identifier, the response and
    // the inverse sample rate.
    std::unique_ptr<Math::IFunction> gainCopy(gain.Clone());
    std::unique_ptr<Math::IFunction> phaseCopy(phase.Clone());
    EXPECT_STREQ(kGainId, gainCopy->GetTypeId());
    EXPECT_STREQ(kPhaseId, phaseCopy->GetTypeId());
    EXPECT_EQ(gain.GetValue(5000.0f), gainCopy->GetValue(5000.0f));
    EXPECT_EQ(phase.GetValue(5000.0f), phaseCopy->GetValue(5000.0f));
    // A reference dynamic_cast throws if the clone is not a CBiquadGain.
    EXPECT_EQ(1.0 / 96000.0, dynamic_cast<CBiquadGain&>(*gainCopy).GetInvSampleRate());
}

TEST(BiquadResponseTest, StoresItsSixValues)
{
    const CCoefficients c = {0.1, -0.2, 0.3, 0.4, -0.5};
    const CBiquadPhaseShift phase = Make<CBiquadPhaseShift>(c, 1.0 / 48000.0);
    Serialization::CMemDataObject stream;
    ASSERT_TRUE(phase.Serialize(stream));
    // Five coefficients and the inverse sample rate make the six values.
    EXPECT_EQ(6, stream.GetCount());
    double value = 0.0;
    ASSERT_TRUE(stream.ReadDouble("outputCoeff2", value));
    EXPECT_EQ(-0.5, value);

    // Read back into a default object, every getter returns exactly what was written.
    CBiquadPhaseShift read;
    ASSERT_TRUE(read.DeSerialize(stream));
    EXPECT_EQ(0.1, read.GetInputCoeff0());
    EXPECT_EQ(-0.2, read.GetInputCoeff1());
    EXPECT_EQ(0.3, read.GetInputCoeff2());
    EXPECT_EQ(0.4, read.GetOutputCoeff1());
    EXPECT_EQ(-0.5, read.GetOutputCoeff2());
    EXPECT_EQ(1.0 / 48000.0, read.GetInvSampleRate());

    // A missing value fails the read, but the other five still arrive.
    stream.RemoveValue("inputCoeff1");
    CBiquadGain partial;
    partial.SetCoefficients(9.0, 9.0, 9.0, 9.0, 9.0);
    // The failed read leaves the 9.0 that was set for the missing value and still overwrites the
    // others, so a failure can leave old and new values mixed.
    EXPECT_FALSE(partial.DeSerialize(stream));
    EXPECT_EQ(0.1, partial.GetInputCoeff0());
    EXPECT_EQ(9.0, partial.GetInputCoeff1());
    EXPECT_EQ(0.3, partial.GetInputCoeff2());
    EXPECT_EQ(1.0 / 48000.0, partial.GetInvSampleRate());
}

TEST(BiquadResponseTest, RegistrationCreatesBothClassesUnderBothIdentifiers)
{
    Runtime::CObjectsFactory registry;
    // Registering a second time keeps the count at four, so it adds no duplicates.
    RegisterObjects(registry);
    EXPECT_EQ(4, registry.GetCount());
    RegisterObjects(registry);
    EXPECT_EQ(4, registry.GetCount());

    // Create with a type identifier and an interface identifier returns an untyped pointer, cast
    // here to IFunction. The factory-built object has default state, so its gain is 0.
    std::unique_ptr<Math::IFunction> gain(static_cast<Math::IFunction*>(registry.Create(kGainId, kFunctionId)));
    ASSERT_NE(nullptr, gain);
    EXPECT_STREQ(kGainId, gain->GetTypeId());
    EXPECT_EQ(0.0f, gain->GetValue(100.0f));
    std::unique_ptr<Math::IFunction> phase(static_cast<Math::IFunction*>(registry.Create(kPhaseId, kFunctionId)));
    ASSERT_NE(nullptr, phase);
    EXPECT_STREQ(kPhaseId, phase->GetTypeId());
    // With only the type identifier, the pointer is the class itself, created with an inverse rate
    // of 0.
    std::unique_ptr<CBiquadGain> itself(static_cast<CBiquadGain*>(registry.Create(kGainId)));
    ASSERT_NE(nullptr, itself);
    EXPECT_EQ(0.0, itself->GetInvSampleRate());

    // Asking for an interface the class does not give, or giving a lower-case spelling of its
    // identifier, yields null.
    EXPECT_EQ(nullptr, registry.Create(kGainId, kPhaseId));
    EXPECT_EQ(nullptr, registry.Create("{f5a5c4cc-51d6-49ec-a269-a3b2b1e8037e}", kFunctionId));
}

TEST(BiquadResponseTest, StoredAsATypedMemberAndRebuilt)
{
    // Both the Math and the DSP types go into the shared instance, so that ReadFunctionMember can
    // recreate the CBiquadGain from the identifier it wrote.
    Math::RegisterObjects(Runtime::CObjectsFactory::Instance());
    RegisterObjects(Runtime::CObjectsFactory::Instance());
    const CCoefficients c = kSections[0];
    const CBiquadGain gain = Make<CBiquadGain>(c, 1.0 / 44100.0);
    Serialization::CMemDataObject stream;
    ASSERT_TRUE(Math::WriteFunctionMember(stream, "curve", &gain));
    std::unique_ptr<Math::IFunction> read(Math::ReadFunctionMember<Math::IFunction>(stream, "curve"));
    ASSERT_NE(nullptr, read);
    EXPECT_STREQ(kGainId, read->GetTypeId());
    EXPECT_EQ(gain.GetValue(1234.0f), read->GetValue(1234.0f));
}

}  // namespace
}  // namespace Algorithm
}  // namespace DSP
}  // namespace Audio
}  // namespace Quarn
