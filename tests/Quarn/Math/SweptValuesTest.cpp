/*
 * Tests two ring-buffer histories: a curve whose argument is an offset back from the newest
 * recorded time, and a surface that stores curves and evaluates them at its second argument.
 * Between recorded points the answer is linearly interpolated; an offset at or before the oldest
 * point, or NaN, gets the default, and a positive offset gets the newest value. Capacity rounds up
 * to a power of two, with a cap, and a new point needs a strictly later time. CStoredSwept and
 * CStoredCurves write hand-made stored states, so reads can be checked to accept only a consistent
 * ring and otherwise drop everything. Clones and round trips through memory and XML are checked
 * too.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <ostream>

#include "MathTestUtils.h"
#include "Quarn/Math/ConstantFunction.h"
#include "Quarn/Math/LibraryFunctions.h"
#include "Quarn/Math/SweptCurvesFunction.h"
#include "Quarn/Math/SweptValues.h"
#include "Quarn/Serialization/MemDataObject.h"
#include "Quarn/Serialization/VectorSerializer.h"

using namespace Quarn::Math;
using Quarn::Serialization::CMemDataObject;

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

class SweptValuesTest : public ::testing::Test
{
protected:
    // Round trips read objects back by their class, so every test registers the math classes
    // first.
    void SetUp() override { MathTest::EnsureRegistered(); }

    // Capacity 4 holding (1, 10), (2, 20), (3, 30), default -1.
    static void Record(CSweptValues& swept)
    {
        // Times 1, 2, 3 lie one second apart, so the derived density is 1 point per second.
        swept.SetPointsCount(3);
        swept.SetDefaultValue(-1.0f);
        ASSERT_TRUE(swept.AddValue(1.0f, 10.0f));
        ASSERT_TRUE(swept.AddValue(2.0f, 20.0f));
        ASSERT_TRUE(swept.AddValue(3.0f, 30.0f));
    }
};

struct CapacityCase
{
    // The count passed to SetPointsCount.
    unsigned int count;
    // The ring size that count must produce.
    int capacity;
};

class CapacityTest : public ::testing::TestWithParam<CapacityCase>
{};

TEST_P(CapacityTest, RoundsUpToAPowerOfTwo)
{
    CSweptValues values;
    values.SetPointsCount(GetParam().count);
    EXPECT_EQ(values.GetCapacity(), GetParam().capacity) << GetParam().count;
    CSweptCurvesFunction curves;
    curves.SetPointsCount(GetParam().count);
    EXPECT_EQ(curves.GetCapacity(), GetParam().capacity) << GetParam().count;
}

INSTANTIATE_TEST_SUITE_P(Counts, CapacityTest,
                         ::testing::Values(CapacityCase{0, 1}, CapacityCase{1, 2}, CapacityCase{2, 2},
                                           CapacityCase{3, 4}, CapacityCase{4, 4}, CapacityCase{5, 8},
                                           CapacityCase{100, 128}, CapacityCase{128, 128},
                                           // Beyond the largest ring a stored state may hold.
                                           CapacityCase{0xFFFFFFFFu, 1 << 20}));

struct OffsetCase
{
    float x;
    float expected;
};

std::ostream& operator<<(std::ostream& os, const OffsetCase& c)
{
    return os << "x = " << c.x;
}

class SweptOffsetTest : public SweptValuesTest, public ::testing::WithParamInterface<OffsetCase>
{};

TEST_P(SweptOffsetTest, AnswersTheRecordedHistory)
{
    CSweptValues swept;
    Record(swept);
    // The density is derived from the one-second spacing of the recorded times.
    EXPECT_EQ(swept.GetPointsPerSecond(), 1.0f);
    const float got = swept.GetValue(GetParam().x);
    EXPECT_EQ(got, GetParam().expected);
    // The clone answers the same.
    std::unique_ptr<IFunction> copy(swept.Clone());
    EXPECT_EQ(copy->GetValue(GetParam().x), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Offsets, SweptOffsetTest,
                         ::testing::Values(OffsetCase{0.0f, 30.0f}, OffsetCase{-0.0f, 30.0f}, OffsetCase{5.0f, 30.0f},
                                           OffsetCase{-0.5f, 25.0f}, OffsetCase{-1.0f, 20.0f},
                                           OffsetCase{-1.25f, 17.5f}, OffsetCase{-1.99f, 10.1f},
                                           // At or before the oldest point: the default.
                                           OffsetCase{-2.0f, -1.0f}, OffsetCase{-5.0f, -1.0f}, OffsetCase{-kInf, -1.0f},
                                           OffsetCase{kNaN, -1.0f}));

TEST_F(SweptValuesTest, NoPointAnswersTheDefault)
{
    CSweptValues swept;
    // With no slots and no default set, every offset gives 0.
    EXPECT_EQ(swept.GetValue(0.0f), 0.0f);
    EXPECT_EQ(swept.GetValue(-1.0f), 0.0f);
    // Slots without points still answer the default.
    swept.SetPointsCount(8);
    swept.SetDefaultValue(4.0f);
    EXPECT_EQ(swept.GetValue(0.0f), 4.0f);
}

TEST_F(SweptValuesTest, OnePointAnswersItselfOnlyAtTheNewestTime)
{
    CSweptValues swept;
    swept.SetPointsCount(4);
    swept.SetDefaultValue(-1.0f);
    ASSERT_TRUE(swept.AddValue(0.5f, 7.0f));
    // Offset 0 lands on the newest point itself; any earlier offset has no older point to
    // interpolate with, so it gets the default.
    EXPECT_EQ(swept.GetValue(0.0f), 7.0f);
    EXPECT_EQ(swept.GetValue(-0.1f), -1.0f);
}

TEST_F(SweptValuesTest, FullRingOverwritesTheOldestPoint)
{
    CSweptValues swept;
    Record(swept);
    // The fourth point fills the ring.
    ASSERT_TRUE(swept.AddValue(4.0f, 40.0f));
    EXPECT_EQ(swept.GetPointsCount(), 4);
    // The fifth point overwrites the oldest slot, so the count stays at 4.
    ASSERT_TRUE(swept.AddValue(5.0f, 50.0f));
    EXPECT_EQ(swept.GetPointsCount(), 4);
    EXPECT_EQ(swept.GetValue(0.0f), 50.0f);
    // Newest time 5, so -2.5 targets 2.5, between (2, 20) and (3, 30).
    EXPECT_EQ(swept.GetValue(-2.5f), 25.0f);
    // Point (1, 10) is gone: the oldest is now (2, 20).
    EXPECT_EQ(swept.GetValue(-3.0f), -1.0f);
    EXPECT_EQ(swept.GetValue(-3.5f), -1.0f);
}

TEST_F(SweptValuesTest, IrregularSamplingStillFindsTheInterval)
{
    CSweptValues swept;
    swept.SetPointsCount(16);
    // Gaps range from 0.01 to 2.98 seconds, so the search cannot rely on even spacing.
    const float times[] = {0.0f, 0.1f, 0.15f, 2.0f, 2.01f, 2.02f, 5.0f};
    for (float t : times)
        ASSERT_TRUE(swept.AddValue(t, t * 10.0f));
    // A linear history answers the linear value wherever the target falls.
    for (float x : {-0.01f, -0.5f, -2.99f, -3.0f, -4.9f, -4.95f})
        EXPECT_NEAR(swept.GetValue(x), (5.0f + x) * 10.0f, 1e-3f) << x;
}

TEST_F(SweptValuesTest, PointsNotLaterThanTheNewestAreRefused)
{
    CSweptValues swept;
    Record(swept);
    // An equal time, an earlier time and NaN are all refused, and the history is left unchanged.
    EXPECT_FALSE(swept.AddValue(3.0f, 99.0f));
    EXPECT_FALSE(swept.AddValue(2.5f, 99.0f));
    EXPECT_FALSE(swept.AddValue(kNaN, 99.0f));
    EXPECT_EQ(swept.GetPointsCount(), 3);
    EXPECT_EQ(swept.GetValue(0.0f), 30.0f);
}

TEST_F(SweptValuesTest, AddingBeforeTheRingHasSlotsIsRefused)
{
    CSweptValues values;
    // A default-constructed history has no slots, so the first point cannot be stored anywhere.
    EXPECT_FALSE(values.AddValue(1.0f, 1.0f));
    EXPECT_EQ(values.GetValue(0.0f), 0.0f);
    CSweptCurvesFunction curves;
    EXPECT_FALSE(curves.AddCurve(1.0f, CConstantFunction(1.0f)));
    EXPECT_EQ(curves.GetValue(0.0f, 0.0f), 0.0f);
}

TEST_F(SweptValuesTest, SetPointsCountStartsANewHistoryKeepingTheSettings)
{
    CSweptValues swept;
    Record(swept);
    swept.SetDuration(2.0f);
    // Resizing drops every recorded point but keeps the default, the duration and the density.
    swept.SetPointsCount(2);
    EXPECT_EQ(swept.GetPointsCount(), 0);
    EXPECT_EQ(swept.GetValue(0.0f), -1.0f);
    EXPECT_EQ(swept.GetDuration(), 2.0f);
    EXPECT_EQ(swept.GetPointsPerSecond(), 1.0f);
    // Earlier times are accepted again.
    EXPECT_TRUE(swept.AddValue(0.0f, 1.0f));
}

TEST_F(SweptValuesTest, DurationOfTheValuesChangesOnlyForADifferentNumber)
{
    CSweptValues swept;
    swept.SetDuration(3.0f);
    // CSweptValues keeps its duration when given NaN.
    swept.SetDuration(kNaN);
    EXPECT_EQ(swept.GetDuration(), 3.0f);
    CSweptCurvesFunction curves;
    // CSweptCurvesFunction stores the NaN as it is.
    curves.SetDuration(kNaN);
    EXPECT_TRUE(std::isnan(curves.GetDuration()));
}

TEST_F(SweptValuesTest, CloneIsUnaffectedByLaterPoints)
{
    CSweptValues swept;
    Record(swept);
    std::unique_ptr<IFunction> copy(swept.Clone());
    // The original's newest point is now at time 10, but the copy still answers from its own
    // newest time, 3.
    ASSERT_TRUE(swept.AddValue(10.0f, 100.0f));
    EXPECT_EQ(copy->GetValue(0.0f), 30.0f);
    EXPECT_EQ(copy->GetValue(-0.5f), 25.0f);
}

TEST_F(SweptValuesTest, RoundTripsThroughMemoryAndXml)
{
    CSweptValues swept;
    Record(swept);
    swept.SetDuration(1.5f);
    std::unique_ptr<IFunction> read = MathTest::RoundTripThroughMemory<IFunction>(swept);
    ASSERT_NE(read, nullptr);
    for (float x : {0.0f, -0.5f, -1.0f, -2.0f})
        EXPECT_EQ(read->GetValue(x), swept.GetValue(x)) << x;
    // Each of the three layouts the XML helper takes must read back the interpolated 25.
    for (int layout = 0; layout <= 2; ++layout)
    {
        std::unique_ptr<IFunction> fromXml = MathTest::RoundTripThroughXml<IFunction>(swept, layout);
        ASSERT_NE(fromXml, nullptr) << "layout " << layout;
        EXPECT_EQ(fromXml->GetValue(-0.5f), 25.0f) << "layout " << layout;
    }
}

// Stored states, as written by a damaged or hostile file.
struct StoredState
{
    // Length of the stored values ring.
    int valuesSize;
    // Length of the stored times ring, which may differ from the values ring.
    int timesSize;
    // Written as given, whether or not it fits the rings.
    int mask;
    // Index of the newest slot.
    int currentIndex;
    int pointsCount;
    // Stored density; the reader derives it again from the times.
    float pointsPerSecond;
    // When false the times go 0, -1, -2 ..., so they decrease from slot to slot.
    bool increasingTimes;
};

// Writes a stored state field by field, including inconsistent ones, without going through
// CSweptValues.
class CStoredSwept : public virtual Quarn::Serialization::ISerialize
{
public:
    explicit CStoredSwept(const StoredState& state) : state(state) {}

    bool Serialize(Quarn::Serialization::IWriteDataStream& stream) const override
    {
        typedef CSweptValues::FloatRing Ring;
        Ring values(state.valuesSize);
        Ring times(state.timesSize);
        for (int i = 0; i < state.valuesSize; ++i)
            values[i] = float(i * 10);
        for (int i = 0; i < state.timesSize; ++i)
            times[i] = state.increasingTimes ? float(i) : float(-i);
        // The duration, 2, and the default, -1, are fixed for every case.
        stream.WriteInt("version", 1);
        stream.WriteObject("values", Quarn::Serialization::TVectorSerializer<Ring>(&values, "value"));
        stream.WriteObject("times", Quarn::Serialization::TVectorSerializer<Ring>(&times, "time"));
        stream.WriteInt("currentIndex", state.currentIndex);
        stream.WriteInt("mask", state.mask);
        stream.WriteInt("pointsCount", state.pointsCount);
        stream.WriteFloat("duration", 2.0f);
        stream.WriteFloat("pointsPerSecond", state.pointsPerSecond);
        stream.WriteFloat("defaultValue", -1.0f);
        return true;
    }

private:
    StoredState state;
};

struct StoredCase
{
    const char* name;
    StoredState state;
    bool accepted;
};

std::ostream& operator<<(std::ostream& os, const StoredCase& c)
{
    return os << c.name;
}

class StoredSweptTest : public SweptValuesTest, public ::testing::WithParamInterface<StoredCase>
{};

TEST_P(StoredSweptTest, AcceptsOnlyAStateThatHoldsTogether)
{
    const StoredCase& c = GetParam();
    CMemDataObject stream;
    ASSERT_TRUE(CStoredSwept(c.state).Serialize(stream));
    CSweptValues swept;
    // A history is recorded first, so a refused read must also discard it.
    Record(swept);
    EXPECT_EQ(swept.DeSerialize(stream), c.accepted);
    if (c.accepted)
    {
        EXPECT_EQ(swept.GetCapacity(), c.state.mask + 1);
        // With newest slot 5 the value is 50.
        EXPECT_EQ(swept.GetValue(0.0f), float(c.state.currentIndex * 10));
    }
    else
    {
        EXPECT_EQ(swept.GetCapacity(), 0);
        // 0 rather than the recorded -1 shows that the default is reset too, and the emptied ring
        // refuses new points.
        EXPECT_EQ(swept.GetValue(0.0f), 0.0f);
        EXPECT_FALSE(swept.AddValue(100.0f, 1.0f));
    }
    // Whatever was read, every offset is answered without leaving the ring.
    for (float x : {0.0f, -0.5f, -1.0f, -3.0f, -7.5f, -1e30f, -kInf, kNaN})
        (void)swept.GetValue(x);
}

INSTANTIATE_TEST_SUITE_P(
    States, StoredSweptTest,
    ::testing::Values(StoredCase{"mask 7, rings of 8", {8, 8, 7, 5, 6, 1.0f, true}, true},
                      StoredCase{"mask 7, rings of 6", {6, 6, 7, 5, 6, 1.0f, true}, false},
                      StoredCase{"rings of different sizes", {8, 4, 7, 3, 4, 1.0f, true}, false},
                      StoredCase{"capacity 1", {1, 1, 0, 0, 1, 0.0f, true}, false},
                      StoredCase{"capacity not a power of two", {6, 6, 5, 3, 4, 1.0f, true}, false},
                      StoredCase{"huge mask", {8, 8, 0x7FFFFFFF, 3, 4, 1.0f, true}, false},
                      StoredCase{"negative mask", {8, 8, -1, 3, 4, 1.0f, true}, false},
                      StoredCase{"points beyond the capacity", {8, 8, 7, 5, 9, 1.0f, true}, false},
                      StoredCase{"negative point count", {8, 8, 7, 5, -3, 1.0f, true}, false},
                      StoredCase{"newest slot outside the ring", {8, 8, 7, 8, 4, 1.0f, true}, false},
                      StoredCase{"no newest slot but points", {8, 8, 7, -1, 4, 1.0f, true}, false},
                      StoredCase{"times not increasing", {8, 8, 7, 5, 6, 1.0f, false}, false},
                      StoredCase{"negative density", {8, 8, 7, 5, 6, -1e30f, true}, true},
                      StoredCase{"infinite density", {8, 8, 7, 5, 6, kInf, true}, true},
                      StoredCase{"NaN density", {8, 8, 7, 5, 6, kNaN, true}, true},
                      StoredCase{"huge density", {8, 8, 7, 5, 6, 1e30f, true}, true}));

TEST_F(SweptValuesTest, DamagedDensityIsDerivedAgainFromTheTimes)
{
    CMemDataObject stream;
    // Slots 0..5 hold times 0..5 one second apart, with a NaN density.
    ASSERT_TRUE(CStoredSwept({8, 8, 7, 5, 6, kNaN, true}).Serialize(stream));
    CSweptValues swept;
    EXPECT_TRUE(swept.DeSerialize(stream));
    EXPECT_EQ(swept.GetPointsPerSecond(), 1.0f);
    // The newest time is 5, so -1.5 targets 3.5, midway between slot 3 (30) and slot 4 (40),
    // giving 35.
    EXPECT_EQ(swept.GetValue(-1.5f), 35.0f);
}

TEST_F(SweptValuesTest, StoredCountBeyondTheStoredItemsIsRefused)
{
    class CLyingRing : public virtual Quarn::Serialization::ISerialize
    {
    public:
        bool Serialize(Quarn::Serialization::IWriteDataStream& ring) const override
        {
            // Claims 1 << 30 items but stores only value0; the read must refuse instead of
            // trusting the count.
            return ring.WriteInt("valueCount", 1 << 30) && ring.WriteFloat("value0", 1.0f);
        }
    };
    CMemDataObject stream;
    // Only the values ring is written; every other field is missing.
    stream.WriteObject("values", CLyingRing());
    CSweptValues swept;
    EXPECT_FALSE(swept.DeSerialize(stream));
    EXPECT_EQ(swept.GetCapacity(), 0);
}

// Swept curves

class SweptCurvesTest : public SweptValuesTest
{
protected:
    // Capacity 2 holding the flat curves 1 at time 0 and 3 at time 1; default curve 5.
    static void Record(CSweptCurvesFunction& swept)
    {
        // A count of 2 gives exactly 2 slots, so both curves fit.
        swept.SetPointsCount(2);
        swept.SetDefaultValue(CConstantFunction(5.0f));
        ASSERT_TRUE(swept.AddCurve(0.0f, CConstantFunction(1.0f)));
        ASSERT_TRUE(swept.AddCurve(1.0f, CConstantFunction(3.0f)));
    }
};

TEST_F(SweptCurvesTest, InterpolatesBetweenTheRecordedCurves)
{
    CSweptCurvesFunction swept;
    // With nothing recorded and no default set, the answer is 0.
    EXPECT_EQ(swept.GetValue(0.0f, 3.0f), 0.0f);
    Record(swept);
    // The curves are flat, so y never changes the answer: -0.5 lies midway between 1 and 3, 0
    // gives the newest, and -1 reaches the oldest time and gets the default, 5.
    for (float y : {-2.0f, 0.0f, 7.0f})
    {
        EXPECT_EQ(swept.GetValue(-0.5f, y), 2.0f);
        EXPECT_EQ(swept.GetValue(0.0f, y), 3.0f);
        EXPECT_EQ(swept.GetValue(-1.0f, y), 5.0f);
    }
}

TEST_F(SweptCurvesTest, EvaluatesEachCurveAtY)
{
    CSweptCurvesFunction swept;
    swept.SetPointsCount(4);
    ASSERT_TRUE(swept.AddCurve(0.0f, *TFunction<&FunctionsLibrary::Identity>::GetInstance()));
    // At offset -1 the target time is 1, midway between 0 and 2; at y = 4 the two curves give 4
    // and 16.
    ASSERT_TRUE(swept.AddCurve(2.0f, *TFunction<&FunctionsLibrary::Square>::GetInstance()));
    // Halfway between y and y * y.
    EXPECT_EQ(swept.GetValue(-1.0f, 4.0f), 10.0f);
    // The default curve is the flat 0 until set.
    EXPECT_EQ(swept.GetValue(-3.0f, 4.0f), 0.0f);
}

TEST_F(SweptCurvesTest, CloneSharesNoCurveAndIgnoresLaterPoints)
{
    std::unique_ptr<IBinaryFunction> copy;
    {
        CSweptCurvesFunction swept;
        Record(swept);
        // The copy is taken before the extra point is added and before the original is destroyed
        // at the end of this block.
        copy.reset(swept.Clone());
        ASSERT_TRUE(swept.AddCurve(2.0f, CConstantFunction(100.0f)));
    }
    EXPECT_EQ(copy->GetValue(0.0f, 0.0f), 3.0f);
    EXPECT_EQ(copy->GetValue(-0.5f, 0.0f), 2.0f);
    // Offset -2 targets time -1, before the oldest point, so the copied default 5 answers.
    EXPECT_EQ(copy->GetValue(-2.0f, 0.0f), 5.0f);
}

TEST_F(SweptCurvesTest, AddingACurveTheRingHoldsIsSafe)
{
    CSweptCurvesFunction swept;
    // Count 1 rounds up to 2 slots, so both curves are kept.
    swept.SetPointsCount(1);
    ASSERT_TRUE(swept.AddCurve(0.0f, CConstantFunction(1.0f)));
    ASSERT_TRUE(swept.AddCurve(1.0f, CConstantFunction(2.0f)));
    std::unique_ptr<IBinaryFunction> copy(swept.Clone());
    // The same curve again goes into the slot of the oldest; the default is replaced by itself.
    swept.SetDefaultValue(swept.GetDefaultValue());
    // Offset -5 lands before the oldest point; the default was never set, so it is still the flat
    // 0.
    EXPECT_EQ(swept.GetValue(-5.0f, 0.0f), 0.0f);
}

TEST_F(SweptCurvesTest, ClearCurvesLeavesAnEmptyHistory)
{
    CSweptCurvesFunction swept;
    Record(swept);
    // Clearing drops the ring itself, not just its points, while the default curve 5 stays.
    swept.ClearCurves();
    EXPECT_EQ(swept.GetCapacity(), 0);
    EXPECT_EQ(swept.GetPointsCount(), 0);
    EXPECT_EQ(swept.GetValue(0.0f, 0.0f), 5.0f);
    // With no slots, no curve can be added until SetPointsCount is called again.
    EXPECT_FALSE(swept.AddCurve(3.0f, CConstantFunction(1.0f)));
}

TEST_F(SweptCurvesTest, RoundTripsWithItsCurvesAndDefault)
{
    CSweptCurvesFunction swept;
    Record(swept);
    std::unique_ptr<IBinaryFunction> read = MathTest::RoundTripThroughMemory<IBinaryFunction>(swept);
    ASSERT_NE(read, nullptr);
    // -0.5 gives 2, midway between 1 and 3; -1 reaches the oldest time and gets the default.
    EXPECT_EQ(read->GetValue(-0.5f, 1.0f), 2.0f);
    EXPECT_EQ(read->GetValue(-1.0f, 1.0f), 5.0f);
    for (int layout = 0; layout <= 2; ++layout)
    {
        std::unique_ptr<IBinaryFunction> fromXml = MathTest::RoundTripThroughXml<IBinaryFunction>(swept, layout);
        ASSERT_NE(fromXml, nullptr) << "layout " << layout;
        EXPECT_EQ(fromXml->GetValue(-0.5f, 1.0f), 2.0f) << "layout " << layout;
    }
}

// Writes a recorded state of two slots, both recorded, whose curves are given.
class CStoredCurves : public virtual Quarn::Serialization::ISerialize
{
public:
    // mask is written as given, so a test can store one that does not fit the two-slot rings.
    CStoredCurves(const IFunction* first, const IFunction* second, bool withDefault, int mask)
        : first(first), second(second), withDefault(withDefault), mask(mask)
    {}

    bool Serialize(Quarn::Serialization::IWriteDataStream& stream) const override
    {
        // Writes two curve entries with a count of 2; a null pointer is written as a null entry.
        class CRing : public virtual Quarn::Serialization::ISerialize
        {
        public:
            CRing(const IFunction* first, const IFunction* second) : first(first), second(second) {}
            bool Serialize(Quarn::Serialization::IWriteDataStream& ring) const override
            {
                return ring.WriteInt("valueCount", 2) && WriteFunctionMember(ring, "value0", first) &&
                       WriteFunctionMember(ring, "value1", second);
            }
            const IFunction* first;
            const IFunction* second;
        };
        // Slot 0 at time 0 and slot 1 at time 1, with slot 1 the newest.
        CSweptCurvesFunction::FloatRing times(2);
        times[0] = 0.0f;
        times[1] = 1.0f;
        stream.WriteObject("values", CRing(first, second));
        stream.WriteObject("times",
                           Quarn::Serialization::TVectorSerializer<CSweptCurvesFunction::FloatRing>(&times, "time"));
        stream.WriteInt("currentIndex", 1);
        stream.WriteInt("mask", mask);
        stream.WriteInt("pointsCount", 2);
        stream.WriteFloat("duration", 1.0f);
        stream.WriteFloat("pointsPerSecond", 1.0f);
        // Leaving the default out tests the read of a state without one.
        if (withDefault)
        {
            CConstantFunction five(5.0f);
            WriteFunctionMember(stream, "defaultValue", &five);
        }
        return true;
    }

private:
    const IFunction* first;
    const IFunction* second;
    bool withDefault;
    int mask;
};

TEST_F(SweptCurvesTest, RecordedSlotWithoutACurveAnswersTheDefaultCurve)
{
    CConstantFunction three(3.0f);
    CMemDataObject stream;
    // The oldest slot holds no curve; the newest holds 3.
    ASSERT_TRUE(CStoredCurves(nullptr, &three, true, 1).Serialize(stream));
    CSweptCurvesFunction swept;
    EXPECT_TRUE(swept.DeSerialize(stream));
    // Offset 0 answers the newest curve, 3.
    EXPECT_EQ(swept.GetValue(0.0f, 0.0f), 3.0f);
    // Halfway between the empty slot (answering the default 5) and 3.
    EXPECT_EQ(swept.GetValue(-0.5f, 0.0f), 4.0f);
    std::unique_ptr<IBinaryFunction> copy(swept.Clone());
    // The empty slot keeps answering the default in the clone and after a round trip.
    EXPECT_EQ(copy->GetValue(-0.5f, 0.0f), 4.0f);
    std::unique_ptr<IBinaryFunction> read = MathTest::RoundTripThroughMemory<IBinaryFunction>(swept);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetValue(-0.5f, 0.0f), 4.0f);
}

TEST_F(SweptCurvesTest, MissingDefaultCurveBecomesTheFlatZero)
{
    CConstantFunction one(1.0f);
    CMemDataObject stream;
    ASSERT_TRUE(CStoredCurves(&one, &one, false, 1).Serialize(stream));
    CSweptCurvesFunction swept;
    swept.SetDefaultValue(CConstantFunction(9.0f));
    // With the default missing the read reports failure, yet the recorded curves are kept.
    EXPECT_FALSE(swept.DeSerialize(stream));
    // The curves are still answered, while an offset before the oldest point gives the flat 0, not
    // the 9 set earlier.
    EXPECT_EQ(swept.GetValue(0.0f, 0.0f), 1.0f);
    EXPECT_EQ(swept.GetValue(-2.0f, 0.0f), 0.0f);
}

// A default stored as null is read, not lost: the state stays complete with the flat zero.
TEST_F(SweptCurvesTest, DefaultCurveStoredAsNullIsTheFlatZero)
{
    CConstantFunction one(1.0f);
    CMemDataObject stream;
    ASSERT_TRUE(CStoredCurves(&one, &one, false, 1).Serialize(stream));
    // The null entry for the default is written after the rest of the state.
    ASSERT_TRUE(WriteFunctionMember(stream, "defaultValue", nullptr));
    CSweptCurvesFunction swept;
    swept.SetDefaultValue(CConstantFunction(9.0f));
    // Unlike a missing default, a null one lets the read succeed.
    EXPECT_TRUE(swept.DeSerialize(stream));
    EXPECT_EQ(swept.GetValue(0.0f, 0.0f), 1.0f);
    EXPECT_EQ(swept.GetValue(-2.0f, 0.0f), 0.0f);
}

TEST_F(SweptCurvesTest, UnreadableCurveDropsTheWholeState)
{
    CConstantFunction one(1.0f);
    MathTest::CCountedCurve unregistered(2.0f);
    CMemDataObject stream;
    // Unreadable because CCountedCurve was never registered.
    ASSERT_TRUE(CStoredCurves(&one, &unregistered, true, 1).Serialize(stream));
    CSweptCurvesFunction swept;
    Record(swept);
    // One bad slot drops the whole history, including the curves recorded earlier.
    EXPECT_FALSE(swept.DeSerialize(stream));
    EXPECT_EQ(swept.GetCapacity(), 0);
    EXPECT_EQ(swept.GetValue(0.0f, 0.0f), 0.0f);

    CMemDataObject badMask;
    // Mask 3 claims 4 slots but each ring holds only 2.
    ASSERT_TRUE(CStoredCurves(&one, &one, true, 3).Serialize(badMask));
    EXPECT_FALSE(swept.DeSerialize(badMask));
    EXPECT_EQ(swept.GetCapacity(), 0);
    // The default read is dropped with the state.
    EXPECT_EQ(swept.GetValue(0.0f, 0.0f), 0.0f);
}

}  // namespace
