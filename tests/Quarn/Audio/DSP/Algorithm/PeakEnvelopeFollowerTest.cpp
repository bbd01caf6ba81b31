/*
 * Checks TPeakEnvelopeFollower, which keeps a peak envelope, a hold counter and a clip flag for
 * each channel of frames passed to Process, with separate attack and release coefficients. It also
 * checks TMemPeakEnvelopeFollower, which adds the largest envelope seen per channel. In the tests,
 * an envelope rising toward |x| moves by env = c * env + (1 - c) * |x| with the attack
 * coefficient. After a peak the envelope is held for the hold length and then decays with the
 * release coefficient. NaN, infinite, subnormal and runaway values are kept from spoiling the
 * state, and a checksum test fixes the exact output bit for bit. TenthCoefficient and
 * TruncateToInt turn lengths into a coefficient and an int.
 */
#include <climits>
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "Quarn/Audio/DSP/Algorithm/MemPeakEnvelopeFollower.h"
#include "Quarn/Audio/DSP/Algorithm/PeakEnvelopeFollower.h"
#include "Quarn/Audio/DSP/GoldenSignal.h"

namespace Quarn {
namespace Audio {
namespace DSP {
namespace Algorithm {
namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// Passes the address of one float as a frame, so only channel 0 is fed.
void Feed(TPeakEnvelopeFollower<float>& follower, float value, int times = 1)
{
    for (int i = 0; i < times; ++i)
        follower.Process(&value);
}

TEST(PeakEnvelopeFollowerTest, StartsAtZeroWithZeroCoefficients)
{
    TPeakEnvelopeFollower<float> follower(3);
    EXPECT_EQ(3, follower.GetChannelCount());
    EXPECT_EQ(0.0f, follower.GetReleaseCoeff());
    EXPECT_EQ(0.0f, follower.GetAttackCoeff());
    EXPECT_EQ(0, follower.GetHoldLength());
    EXPECT_EQ(0, follower.GetReleaseLength());
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(0.0f, follower.GetEnvelope(i));
        EXPECT_EQ(0, follower.GetHoldCounter(i));
        EXPECT_FALSE(follower.GetClipFlag(i));
    }
    // A negative channel count gives zero channels.
    EXPECT_EQ(0, TPeakEnvelopeFollower<float>(-2).GetChannelCount());
}

TEST(PeakEnvelopeFollowerTest, ZeroCoefficientsFollowTheMagnitudeSampleBySample)
{
    TPeakEnvelopeFollower<float> follower(2);
    const float frames[][2] = {{0.5f, -0.25f}, {-0.75f, 0.1f}, {0.2f, -0.3f}};
    for (const auto& frame : frames)
    {
        // With both coefficients 0, the envelope is exactly |x| on each sample, whether it rises
        // or falls.
        follower.Process(frame);
        EXPECT_EQ(std::fabs(frame[0]), follower.GetEnvelope(0));
        EXPECT_EQ(std::fabs(frame[1]), follower.GetEnvelope(1));
    }
}

TEST(PeakEnvelopeFollowerTest, AttackApproachesAHigherInputByItsCoefficient)
{
    TPeakEnvelopeFollower<float> follower;
    // From 0 with c = 0.5, input 1 gives 0.5. The next input, -1, has magnitude 1 and gives 0.5 *
    // 0.5 + 0.5 = 0.75.
    follower.SetAttackCoeff(0.5f);
    Feed(follower, 1.0f);
    EXPECT_FLOAT_EQ(0.5f, follower.GetEnvelope(0));
    Feed(follower, -1.0f);
    EXPECT_FLOAT_EQ(0.75f, follower.GetEnvelope(0));
}

TEST(PeakEnvelopeFollowerTest, HoldsThenReleasesToATenthInTheReleaseTime)
{
    TPeakEnvelopeFollower<float> follower;
    follower.SetHoldLength(3);
    // TenthCoefficient(100) is the c for which c^100 = 0.1. After the three held samples, 100
    // silent samples scale the envelope from 1 down to 0.1.
    follower.SetReleaseCoeff(TenthCoefficient(100.0));
    Feed(follower, 1.0f);
    for (int i = 1; i <= 3; ++i)
    {
        Feed(follower, 0.0f);
        EXPECT_EQ(1.0f, follower.GetEnvelope(0)) << i;
        EXPECT_EQ(i, follower.GetHoldCounter(0));
    }
    Feed(follower, 0.0f, 100);
    EXPECT_NEAR(0.1f, follower.GetEnvelope(0), 1e-5);
    // A new peak restarts the hold.
    Feed(follower, 0.9f);
    EXPECT_EQ(0, follower.GetHoldCounter(0));
    EXPECT_EQ(0.9f, follower.GetEnvelope(0));
}

TEST(PeakEnvelopeFollowerTest, ClipFlagOnlyAboveFullScaleAndKeptByReset)
{
    TPeakEnvelopeFollower<float> follower(2);
    const float full[] = {1.0f, -1.0f};
    // A magnitude of exactly 1 does not set the flag; only a magnitude above 1 does.
    follower.Process(full);
    EXPECT_FALSE(follower.GetClipFlag(0));
    EXPECT_FALSE(follower.GetClipFlag(1));
    const float over[] = {0.0f, -1.0001f};
    follower.Process(over);
    EXPECT_FALSE(follower.GetClipFlag(0));
    EXPECT_TRUE(follower.GetClipFlag(1));

    follower.SetHoldLength(10);
    follower.Process(over);
    // Reset clears the envelopes and hold counters but not the clip flags; only SetClipFlag clears
    // those.
    follower.Reset();
    EXPECT_EQ(0.0f, follower.GetEnvelope(1));
    EXPECT_EQ(0, follower.GetHoldCounter(1));
    EXPECT_TRUE(follower.GetClipFlag(1));
    follower.SetClipFlag(1, false);
    EXPECT_FALSE(follower.GetClipFlag(1));
}

TEST(PeakEnvelopeFollowerTest, SubnormalEnvelopeBecomesZero)
{
    TPeakEnvelopeFollower<float> follower;
    // Release 0.001 would scale 1e-36 to 1e-39 on the next silent sample. That is below the
    // smallest normal float, about 1.18e-38, so it is stored as 0.
    follower.SetReleaseCoeff(0.001f);
    Feed(follower, 1e-36f);
    Feed(follower, 0.0f);  // 1e-39 would be subnormal
    EXPECT_EQ(0.0f, follower.GetEnvelope(0));
    // A subnormal input sample also leaves the envelope at 0.
    Feed(follower, std::numeric_limits<float>::denorm_min());
    EXPECT_EQ(0.0f, follower.GetEnvelope(0));
}

TEST(PeakEnvelopeFollowerTest, BrokenSamplesNeverPoisonTheEnvelope)
{
    TPeakEnvelopeFollower<float> follower;
    follower.SetReleaseCoeff(0.5f);
    Feed(follower, 0.8f);
    // The NaN is read as 0, so release 0.5 takes 0.8 to 0.4.
    Feed(follower, kNaN);
    EXPECT_FLOAT_EQ(0.4f, follower.GetEnvelope(0));  // NaN counts as silence
    EXPECT_FALSE(follower.GetClipFlag(0));
    Feed(follower, kInf);
    EXPECT_TRUE(std::isfinite(follower.GetEnvelope(0)));
    EXPECT_TRUE(follower.GetClipFlag(0));  // an infinite sample is over full scale
    Feed(follower, -kInf);
    EXPECT_TRUE(std::isfinite(follower.GetEnvelope(0)));
    Feed(follower, 0.3f);
    EXPECT_EQ(0.3f, follower.GetEnvelope(0));
}

TEST(PeakEnvelopeFollowerTest, RunawayCoefficientsRestartFromTheInput)
{
    TPeakEnvelopeFollower<float> follower;
    // A release coefficient above 1 makes the update grow rather than decay; the loop requires the
    // envelope to stay finite for 200 samples.
    follower.SetReleaseCoeff(10.0f);
    Feed(follower, 1.0f);
    for (int i = 0; i < 200; ++i)
    {
        Feed(follower, 0.5f);
        ASSERT_TRUE(std::isfinite(follower.GetEnvelope(0))) << i;
    }
    // With a NaN coefficient, the next sample sets the envelope to the input itself.
    follower.SetReleaseCoeff(kNaN);
    Feed(follower, 0.25f);
    EXPECT_EQ(0.25f, follower.GetEnvelope(0));
}

// The recorded envelopes, hold counters, clip flags and maxima of two followers over a signal with
// every kind of sample, bit for bit, for ordinary and for broken coefficients.
TEST(PeakEnvelopeFollowerTest, MatchesTheRecordedResultsBitForBit)
{
    struct CCase
    {
        float attack, release;
        int hold;
        std::uint64_t expected;
    };
    // The expected values are checksums of a recorded run, so any change to the arithmetic or its
    // order changes them.
    const CCase cases[] = {
        {0.0f, 0.9995f, 0, 17349824578917960898ull},
        {0.9f, 0.99f, 37, 12458145180316628912ull},
        {0.5f, 0.0f, 3, 2261362008347582174ull},
        {-0.7f, -0.5f, 0, 11022493290646957254ull},  // negative coefficients swing the envelope below 0
        {0.0f, 3.0f, 1, 6349470628488752095ull},     // a runaway release
    };
    // The two channels are signals of the same length made from different seeds.
    const std::vector<float> left = Testing::GoldenSignal(6000, 17u);
    const std::vector<float> right = Testing::GoldenSignal(6000, 4242u);
    for (const CCase& c : cases)
    {
        TMemPeakEnvelopeFollower<float> peak(2);
        TPeakEnvelopeFollower<float> hold(2);
        // The peak follower and the hold follower get the same coefficients.
        for (TPeakEnvelopeFollower<float>* f : {static_cast<TPeakEnvelopeFollower<float>*>(&peak), &hold})
        {
            f->SetAttackCoeff(c.attack);
            f->SetReleaseCoeff(c.release);
            f->SetHoldLength(c.hold);
        }
        Testing::CChecksum sum;
        for (std::size_t k = 0; k < left.size(); ++k)
        {
            const float frame[2] = {left[k], right[k]};
            peak.Process(frame);
            // The hold follower is fed the peak follower's envelopes for the frame, not the raw
            // signal, so the two run as a cascade.
            hold.Process(peak.GetEnvelopes());
            for (int ch = 0; ch < 2; ++ch)
            {
                sum.Add(peak.GetEnvelope(ch));
                sum.Add(peak.GetHoldCounter(ch));
                sum.Add(peak.GetClipFlag(ch));
                sum.Add(peak.GetMaximum(ch));
                sum.Add(hold.GetEnvelope(ch));
                sum.Add(hold.GetHoldCounter(ch));
            }
        }
        EXPECT_EQ(c.expected, sum.Get()) << c.attack << " " << c.release << " " << c.hold;
    }
}

TEST(PeakEnvelopeFollowerTest, CopiesAreIndependent)
{
    TPeakEnvelopeFollower<float> follower(2);
    follower.SetReleaseCoeff(0.5f);
    const float frame[] = {0.5f, 2.0f};
    follower.Process(frame);
    // The copy owns its own state: resetting it leaves the original's envelope at 2.
    TPeakEnvelopeFollower<float> copy(follower);
    EXPECT_EQ(2.0f, copy.GetEnvelope(1));
    EXPECT_TRUE(copy.GetClipFlag(1));
    EXPECT_EQ(0.5f, copy.GetReleaseCoeff());
    copy.Reset();
    EXPECT_EQ(2.0f, follower.GetEnvelope(1));
    TPeakEnvelopeFollower<float> assigned(1);
    // Assignment takes the source's channel count, two, over the one channel the target was built
    // with.
    assigned = follower;
    EXPECT_EQ(2, assigned.GetChannelCount());
    EXPECT_EQ(0.5f, assigned.GetEnvelope(0));
}

TEST(MemPeakEnvelopeFollowerTest, RemembersTheLargestEnvelopeUntilCleared)
{
    TMemPeakEnvelopeFollower<float> follower(2);
    follower.SetReleaseCoeff(0.5f);
    // Channel 0 runs 0.2, then 0.6 (zero attack), then 0.5 * 0.6 + 0.5 * 0.1 = 0.35, so its
    // maximum is 0.6. Channel 1 runs 0.1, 0.05, 0.3, so its maximum is 0.3.
    const float frames[][2] = {{0.2f, 0.1f}, {0.6f, 0.0f}, {0.1f, 0.3f}};
    for (const auto& frame : frames)
        follower.Process(frame);
    EXPECT_FLOAT_EQ(0.6f, follower.GetMaximum(0));
    EXPECT_FLOAT_EQ(0.3f, follower.GetMaximum(1));
    follower.Reset();  // envelopes only
    EXPECT_FLOAT_EQ(0.6f, follower.GetMaximum(0));
    follower.SetMaximum(0, 0.0f);
    EXPECT_EQ(0.0f, follower.GetMaximum(0));

    // Through the base's interface too.
    TPeakEnvelopeFollower<float>& base = follower;
    const float loud[] = {0.9f, 0.0f};
    // Calling Process through a base reference still updates the maximum.
    base.Process(loud);
    EXPECT_EQ(0.9f, follower.GetMaximum(0));
}

TEST(EnvelopeCoefficientsTest, TenthCoefficientAndSafeTruncation)
{
    // TenthCoefficient(n) is about 0.1^(1/n). A length of zero, a negative length or NaN gives 0,
    // so the change is instant; an infinite length gives 1, so there is no decay.
    EXPECT_NEAR(0.1, std::pow(double(TenthCoefficient(50.0)), 50.0), 1e-5);
    EXPECT_EQ(0.0f, TenthCoefficient(0.0));
    EXPECT_EQ(0.0f, TenthCoefficient(-3.0));
    EXPECT_EQ(0.0f, TenthCoefficient(std::nan("")));
    EXPECT_EQ(1.0f, TenthCoefficient(std::numeric_limits<double>::infinity()));

    // TruncateToInt rounds toward zero, maps NaN to 0, and saturates at INT_MAX and INT_MIN for
    // values out of range and for infinity.
    EXPECT_EQ(2, TruncateToInt(2.9));
    EXPECT_EQ(-2, TruncateToInt(-2.9));
    EXPECT_EQ(0, TruncateToInt(std::nan("")));
    EXPECT_EQ(INT_MAX, TruncateToInt(1e20));
    EXPECT_EQ(INT_MIN, TruncateToInt(-1e20));
    EXPECT_EQ(INT_MAX, TruncateToInt(std::numeric_limits<double>::infinity()));
}

}  // namespace
}  // namespace Algorithm
}  // namespace DSP
}  // namespace Audio
}  // namespace Quarn
