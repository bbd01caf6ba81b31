/*
 * Tests a two-way connection between two parameters, built with the second one first. Enabling
 * copies the first parameter into the second, and after that each side's edits reach the other.
 * Reverse, normalised, curve and difference settings change how values are mapped. A constraint
 * sends a value the second parameter clamped back to the first. Captures travel both ways, and the
 * connection ends only the captures it began itself, on disable, disconnect or destruction.
 * Pausing holds values back but still passes captures.
 */
#include <gtest/gtest.h>

#include <memory>

#include "DataModelTestHelpers.h"
#include "LinkTestSupport.h"
#include "Quarn/DataModel/CaptureParamConnection.h"

using Quarn::DataModel::Objects::CCaptureParamConnection;
using QuarnTest::CaptureRecorder;
using QuarnTest::EventCounter;
using QuarnTest::MakeParam;

namespace {

TEST(ParamConnectionTest, EnablingMakesSecondFollowFirst)
{
    auto first = MakeParam(0, 1, 0.2f);
    auto second = MakeParam(0, 1, 0.7f);
    // The second parameter comes first in the constructor; enabling makes it take the first's 0.2.
    CCaptureParamConnection connection(second.get(), first.get());
    EventCounter enabledEvents(connection.GetEnabledChangedEvent());
    connection.SetEnabled(true);
    EXPECT_FLOAT_EQ(0.2f, second->GetValue());
    EXPECT_FLOAT_EQ(0.2f, first->GetValue());
    EXPECT_EQ(1, enabledEvents.count);
    second->SetValue(0.4f);
    EXPECT_FLOAT_EQ(0.4f, first->GetValue());
}

TEST(ParamConnectionTest, ConstraintBringsFirstBackToWhatSecondAccepted)
{
    auto first = MakeParam(0, 10, 0);
    auto second = MakeParam(0, 5, 0);
    CCaptureParamConnection connection(second.get(), first.get());
    connection.SetConstraint(true);
    connection.SetEnabled(true);
    // The second parameter clamps 8 to its maximum 5, and the constraint writes that 5 back to the
    // first.
    first->SetValue(8);
    EXPECT_FLOAT_EQ(5.0f, second->GetValue());
    EXPECT_FLOAT_EQ(5.0f, first->GetValue());
}

TEST(ParamConnectionTest, WithoutConstraintEditTravelsOneWay)
{
    auto first = MakeParam(0, 10, 0);
    auto second = MakeParam(0, 5, 0);
    CCaptureParamConnection connection(second.get(), first.get());
    connection.SetEnabled(true);
    first->SetValue(8);
    // Without the constraint the clamp on the second side is not echoed, so the two values stay
    // apart.
    EXPECT_FLOAT_EQ(5.0f, second->GetValue());
    EXPECT_FLOAT_EQ(8.0f, first->GetValue());
}

TEST(ParamConnectionTest, NormalisedReverseMapsBothWays)
{
    auto first = MakeParam(0, 1, 0);
    auto second = MakeParam(0, 1, 0);
    CCaptureParamConnection connection(second.get(), first.get());
    connection.SetNormalized(true);
    connection.SetReverse(true);
    connection.SetEnabled(true);
    // Reversed and normalised, 0.25 maps to 1 - 0.25 = 0.75, and 0.6 on the second maps back to
    // 0.4.
    first->SetValue(0.25f);
    EXPECT_FLOAT_EQ(0.75f, second->GetValue());
    second->SetValue(0.6f);
    EXPECT_FLOAT_EQ(0.4f, first->GetValue());
}

// The second object maps back through the curve's inverse, so the constraint's echo leaves an
// edited value where it was put.
TEST(ParamConnectionTest, CurvedConstraintEchoKeepsTheEditedValue)
{
    auto first = MakeParam(0, 1, 0);
    auto second = MakeParam(0, 1, 0);
    CCaptureParamConnection connection(second.get(), first.get());
    connection.SetNormalized(true);
    connection.SetConstraint(true);
    connection.SetResponseCurve(Quarn::DataModel::Objects::eParamValueCurveSquare);
    connection.SetEnabled(true);
    first->SetValue(0.5f);
    // The square curve maps 0.5 to 0.25, and the echo back through the square root gives 0.5
    // again.
    EXPECT_FLOAT_EQ(0.25f, second->GetValue());
    EXPECT_FLOAT_EQ(0.5f, first->GetValue());
    second->SetValue(0.36f);
    // 0.36 maps back to sqrt(0.36) = 0.6, and 0.6 squared returns 0.36 to the second parameter
    // unchanged.
    EXPECT_NEAR(0.6f, first->GetValue(), 1e-6f);
    EXPECT_NEAR(0.36f, second->GetValue(), 1e-6f);
}

TEST(ParamConnectionTest, PlainReverseInverseUsesSecondBounds)
{
    auto first = MakeParam(0, 100, 0);
    auto second = MakeParam(0, 50, 0);
    CCaptureParamConnection connection(second.get(), first.get());
    connection.SetReverse(true);
    connection.SetEnabled(true);
    first->SetValue(10);
    // The plain reverse reflects within the second's bounds: 50 + 0 - 10 = 40.
    EXPECT_FLOAT_EQ(40.0f, second->GetValue());
    second->SetValue(30);
    // The inverse uses the second's 0 to 50 bounds, not the first's 0 to 100: 50 - 30 = 20, where
    // the first's bounds would give 70.
    EXPECT_FLOAT_EQ(20.0f, first->GetValue());
}

TEST(ParamConnectionTest, DiffModeAddsMappedChangeEitherWay)
{
    auto first = MakeParam(0, 1, 0.2f);
    auto second = MakeParam(0, 1, 0.5f);
    CCaptureParamConnection connection(second.get(), first.get());
    connection.SetDiffMode(true);
    connection.SetEnabled(true);
    // Enabling transfers nothing in diff mode beyond the zero change.
    EXPECT_FLOAT_EQ(0.5f, second->GetValue());
    // The first moves by +0.1, so the second goes from 0.5 to 0.6. Then the second moves +0.1 from
    // 0.6, so the first goes from 0.3 to 0.4.
    first->SetValue(0.3f);
    EXPECT_NEAR(0.6f, second->GetValue(), 1e-6f);
    second->SetValue(0.7f);
    EXPECT_NEAR(0.4f, first->GetValue(), 1e-6f);
    // Leaving diff mode copies the first's 0.4 into the second.
    connection.SetDiffMode(false);
    EXPECT_FLOAT_EQ(0.4f, second->GetValue());
}

TEST(ParamConnectionTest, CapturesTravelBothWays)
{
    auto first = MakeParam(0, 1);
    auto second = MakeParam(0, 1);
    CCaptureParamConnection connection(second.get(), first.get());
    connection.SetEnabled(true);
    CaptureRecorder firstCaptures(*first);
    second->BeginCapture();
    EXPECT_TRUE(first->IsCaptured());
    second->EndCapture();
    EXPECT_FALSE(first->IsCaptured());
    // The first parameter sees one begin and one end, copied from the second's capture.
    EXPECT_EQ("be", firstCaptures.events);
}

TEST(ParamConnectionTest, EnablingAdoptsARunningCapture)
{
    auto first = MakeParam(0, 1);
    auto second = MakeParam(0, 1);
    // The capture is already running before the connection exists.
    first->BeginCapture();
    CCaptureParamConnection connection(second.get(), first.get());
    connection.SetEnabled(true);
    EXPECT_TRUE(second->IsCaptured());
    first->EndCapture();
    EXPECT_FALSE(second->IsCaptured());
}

TEST(ParamConnectionTest, DisablingEndsOnlyTheCaptureItBegan)
{
    auto first = MakeParam(0, 1);
    auto second = MakeParam(0, 1);
    CCaptureParamConnection connection(second.get(), first.get());
    connection.SetEnabled(true);
    first->BeginCapture();
    ASSERT_TRUE(second->IsCaptured());
    // Only the second parameter's capture was begun by the connection, so only that capture is
    // ended.
    connection.SetEnabled(false);
    EXPECT_FALSE(second->IsCaptured());
    // The user's own capture of the first object is not the connection's to end.
    EXPECT_TRUE(first->IsCaptured());
}

TEST(ParamConnectionTest, DisconnectAndDestructionEndForwardedCaptures)
{
    auto first = MakeParam(0, 1);
    auto second = MakeParam(0, 1);
    {
        CCaptureParamConnection connection(second.get(), first.get());
        connection.SetEnabled(true);
        second->BeginCapture();
        ASSERT_TRUE(first->IsCaptured());
        // Disconnecting ends the capture forwarded to the first but leaves the enabled flag set;
        // later edits are no longer carried.
        connection.Disconnect();
        EXPECT_FALSE(first->IsCaptured());
        EXPECT_TRUE(connection.IsEnabled());
        second->SetValue(0.9f);
        EXPECT_FLOAT_EQ(0.0f, first->GetValue());
    }
    // The user's capture of the second parameter outlives the connection and is ended here, before
    // the next block captures the first.
    second->EndCapture();
    {
        CCaptureParamConnection connection(second.get(), first.get());
        connection.SetEnabled(true);
        first->BeginCapture();
        ASSERT_TRUE(second->IsCaptured());
    }
    // Leaving the block destroyed the connection, which ended the capture it had forwarded and
    // stopped carrying values.
    EXPECT_FALSE(second->IsCaptured());
    const float before = second->GetValue();
    first->SetValue(0.3f);
    EXPECT_FLOAT_EQ(before, second->GetValue());
}

TEST(ParamConnectionTest, PausedConnectionForwardsCapturesButNotValues)
{
    auto first = MakeParam(0, 1, 0.1f);
    auto second = MakeParam(0, 1, 0.1f);
    CCaptureParamConnection connection(second.get(), first.get());
    connection.SetEnabled(true);
    connection.Pause(true);
    first->SetValue(0.5f);
    EXPECT_FLOAT_EQ(0.1f, second->GetValue());
    first->BeginCapture();
    EXPECT_TRUE(second->IsCaptured());
    first->EndCapture();
    // The counter is attached after pausing, so both counted events come from resuming.
    EventCounter enabledEvents(connection.GetEnabledChangedEvent());
    connection.Pause(false);
    EXPECT_FLOAT_EQ(0.5f, second->GetValue());
    EXPECT_EQ(2, enabledEvents.count);
}

TEST(ParamConnectionTest, RebindingAnObjectRestartsFromTheFirst)
{
    auto first = MakeParam(0, 1, 0.3f);
    auto second = MakeParam(0, 1, 0.0f);
    auto other = MakeParam(0, 1, 0.8f);
    // Built with no parameters: enabling succeeds, and the transfer waits until both ends are set.
    CCaptureParamConnection connection;
    connection.SetEnabled(true);
    EXPECT_TRUE(connection.IsEnabled());
    connection.SetSecond(second.get());
    connection.SetFirst(first.get());
    EXPECT_FLOAT_EQ(0.3f, second->GetValue());
    // Binding a new first parameter copies its 0.8 into the second at once and drops the old
    // first.
    connection.SetFirst(other.get());
    EXPECT_FLOAT_EQ(0.8f, second->GetValue());
    first->SetValue(0.1f);
    EXPECT_FLOAT_EQ(0.8f, second->GetValue());
}

TEST(ParamConnectionTest, SettingsTransferOnlyWhenEnabled)
{
    auto first = MakeParam(0, 1, 0.25f);
    auto second = MakeParam(0, 1, 0.0f);
    CCaptureParamConnection connection(second.get(), first.get());
    connection.SetReverse(true);
    connection.SetNormalized(true);
    // While disabled, the settings move nothing, unlike a link whose setting changes write even
    // when disabled.
    EXPECT_FLOAT_EQ(0.0f, second->GetValue());
    connection.SetEnabled(true);
    EXPECT_FLOAT_EQ(0.75f, second->GetValue());
    connection.SetReverse(false);
    // Clearing reverse while enabled writes the plain normalised 0.25 at once.
    EXPECT_FLOAT_EQ(0.25f, second->GetValue());
}

}  // namespace
