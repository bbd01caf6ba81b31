/*
 * Builds pairs and circles of links between capture parameters, curves and strings that would feed
 * each other without end, and checks where each one settles. Parameters come from MakeParam with
 * their ranges. ValueRecorder, EventCounter and CaptureRecorder observe values, notifications and
 * capture events. CManualClock with CManualTimerProvider drives the timed links.
 */
#include <gtest/gtest.h>

#include <memory>

#include "DataModelTestHelpers.h"
#include "LinkTestSupport.h"
#include "Quarn/DataModel/CaptureCurve.h"
#include "Quarn/DataModel/CaptureCurveLink.h"
#include "Quarn/DataModel/CaptureParamConnection.h"
#include "Quarn/DataModel/CaptureParamLink.h"
#include "Quarn/DataModel/CaptureParamTimeLink.h"
#include "Quarn/DataModel/CaptureString.h"
#include "Quarn/DataModel/CaptureStringLink.h"
#include "Quarn/DataModel/MultipleCaptureParamLink.h"
#include "Quarn/DataModel/MultipleCaptureStringLink.h"
#include "Quarn/Math/ConstantFunction.h"
#include "Quarn/SkinEngine/Formula/FormulaCompiler.h"

// Links that feed each other must stop after one round: a listener is never re-entered by its
// provider, a link never runs inside its own transfer, and the multi-links ignore the changes
// their own updates cause. Each test finishing at all is the first check.

using Quarn::DataModel::Objects::CCaptureCurve;
using Quarn::DataModel::Objects::CCaptureCurveLink;
using Quarn::DataModel::Objects::CCaptureParam;
using Quarn::DataModel::Objects::CCaptureParamConnection;
using Quarn::DataModel::Objects::CCaptureParamLink;
using Quarn::DataModel::Objects::CCaptureParamTimeLink;
using Quarn::DataModel::Objects::CCaptureString;
using Quarn::DataModel::Objects::CCaptureStringLink;
using Quarn::DataModel::Objects::CMultipleCaptureParamLink;
using Quarn::DataModel::Objects::CMultipleCaptureStringLink;
using QuarnTest::CaptureRecorder;
using QuarnTest::EventCounter;
using QuarnTest::MakeParam;
using QuarnTest::ValueRecorder;

namespace {

// Each link adds one, so the values could climb for ever.
TEST(LinkLoopTest, TwoParameterLinksThatAlwaysChangeStopAfterOneRound)
{
    auto a = MakeParam(0, 1000, 0);
    auto b = MakeParam(0, 1000, 0);
    CCaptureParamLink ab(a.get(), b.get());
    CCaptureParamLink ba(b.get(), a.get());
    // Both links map x to x + 1, so a set to 10 gives b 11 and then a 12; the pass from a back to
    // b does not happen again.
    ab.SetResponseFunction(Quarn::SkinEngine::CompileFormulaFunction("x + 1", "x"), true);
    ba.SetResponseFunction(Quarn::SkinEngine::CompileFormulaFunction("x + 1", "x"), true);
    ab.SetEnabled(true);
    ba.SetEnabled(true);
    ValueRecorder<CCaptureParam> aValues(*a);
    ValueRecorder<CCaptureParam> bValues(*b);
    a->SetValue(10);
    EXPECT_FLOAT_EQ(11.0f, b->GetValue());
    EXPECT_FLOAT_EQ(12.0f, a->GetValue());
    // A bound of three recorded values per parameter fails if the links keep adding one.
    EXPECT_LE(aValues.values.size(), 3u);
    EXPECT_LE(bValues.values.size(), 3u);
}

TEST(LinkLoopTest, LinkWhoseTargetIsItsSourceStops)
{
    auto a = MakeParam(0, 1000, 0);
    CCaptureParamLink self(a.get(), a.get());
    // 5 * 2 + 1 = 11 is written back once; a second run would give 23.
    self.SetResponseFunction(Quarn::SkinEngine::CompileFormulaFunction("x * 2 + 1", "x"), true);
    self.SetEnabled(true);
    a->SetValue(5);
    EXPECT_FLOAT_EQ(11.0f, a->GetValue());
}

TEST(LinkLoopTest, DiffLinksFeedingEachOtherStop)
{
    auto a = MakeParam(-1000, 1000, 0);
    auto b = MakeParam(-1000, 1000, 0);
    CCaptureParamLink ab(a.get(), b.get());
    CCaptureParamLink ba(b.get(), a.get());
    // The expected values fit links that add the source's change to the target: a moving from 0 to
    // 5 moves b by 5, and b's change of 5 moves a on to 10.
    ab.SetDiffMode(true);
    ba.SetDiffMode(true);
    ab.SetEnabled(true);
    ba.SetEnabled(true);
    a->SetValue(5);
    EXPECT_FLOAT_EQ(5.0f, b->GetValue());
    EXPECT_FLOAT_EQ(10.0f, a->GetValue());
}

TEST(LinkLoopTest, TwoConnectionsFeedingEachOtherStop)
{
    auto a = MakeParam(0, 10, 0);
    auto b = MakeParam(0, 5, 0);
    // The two parameters have ranges 0 to 10 and 0 to 5; with constraint and reverse on both
    // connections, the test only asks that each value stays within its own range.
    CCaptureParamConnection ab(b.get(), a.get());
    CCaptureParamConnection ba(a.get(), b.get());
    for (CCaptureParamConnection* connection : {&ab, &ba})
    {
        connection->SetConstraint(true);
        connection->SetReverse(true);
        connection->SetEnabled(true);
    }
    a->SetValue(8);
    EXPECT_GE(a->GetValue(), 0.0f);
    EXPECT_LE(a->GetValue(), 10.0f);
    EXPECT_GE(b->GetValue(), 0.0f);
    EXPECT_LE(b->GetValue(), 5.0f);
    b->SetValue(1);
    // Captures of either travel to the other once and come back to rest.
    CaptureRecorder aCaptures(*a);
    b->BeginCapture();
    EXPECT_TRUE(a->IsCaptured());
    b->EndCapture();
    EXPECT_FALSE(a->IsCaptured());
    // The recorder must hold exactly one begin and one end for a, so a capture does not echo back
    // through the second connection.
    EXPECT_EQ("be", aCaptures.events);
}

TEST(LinkLoopTest, ConnectionAndLinkInACircleStop)
{
    auto a = MakeParam(0, 100, 0);
    auto b = MakeParam(0, 100, 0);
    auto c = MakeParam(0, 100, 0);
    // A connection and two +1 links close the circle a, b, c, a; staying below the upper bound of
    // 100 shows the circle did not climb to the limit.
    CCaptureParamConnection ab(b.get(), a.get());
    ab.SetConstraint(true);
    CCaptureParamLink bc(b.get(), c.get());
    bc.SetResponseFunction(Quarn::SkinEngine::CompileFormulaFunction("x + 1", "x"), true);
    CCaptureParamLink ca(c.get(), a.get());
    ca.SetResponseFunction(Quarn::SkinEngine::CompileFormulaFunction("x + 1", "x"), true);
    ab.SetEnabled(true);
    bc.SetEnabled(true);
    ca.SetEnabled(true);
    a->SetValue(10);
    EXPECT_LT(a->GetValue(), 100.0f);
    EXPECT_LT(c->GetValue(), 100.0f);
}

TEST(LinkLoopTest, CurveLinksThatAlwaysNotifyStop)
{
    CCaptureCurve a;
    CCaptureCurve b;
    CCaptureCurveLink ab(&a, &b);
    CCaptureCurveLink ba(&b, &a);
    ab.SetEnabled(true);
    ba.SetEnabled(true);
    EventCounter aChanges(a.GetValueChangedEvent());
    EventCounter bChanges(b.GetValueChangedEvent());
    // a notifies twice, for its own set and one write back through ba, and b once, carrying the
    // constant 2.
    a.SetValue(Quarn::Math::CConstantFunction(2.0f));
    EXPECT_EQ(2, aChanges.count);
    EXPECT_EQ(1, bChanges.count);
    EXPECT_FLOAT_EQ(2.0f, b.GetValue().GetValue(0.0f));
}

TEST(LinkLoopTest, StringLinksFeedingEachOtherStop)
{
    CCaptureString a;
    CCaptureString b;
    CCaptureStringLink ab(&a, &b);
    CCaptureStringLink ba(&b, &a);
    ab.SetEnabled(true);
    ba.SetEnabled(true);
    // The value crosses once, and so do capture begin and end; both strings end released.
    a.SetValue("x");
    EXPECT_STREQ("x", b.GetValue());
    a.BeginCapture();
    EXPECT_TRUE(b.IsCaptured());
    a.EndCapture();
    EXPECT_FALSE(b.IsCaptured());
    EXPECT_FALSE(a.IsCaptured());
}

TEST(LinkLoopTest, MultiLinksFeedingEachOtherStop)
{
    auto a = MakeParam(-10, 10, 0);
    auto b = MakeParam(-10, 10, 0);
    CMultipleCaptureParamLink ab;
    ab.AddSource(a.get());
    ab.AddTarget(b.get());
    // The expected values fit a negated maximum: a at 3 gives b -3, and b's -3 comes back to a as
    // 3, leaving a unchanged.
    ab.SetMuxFunction(Quarn::DataModel::Objects::GetMuxFunction("-max"));
    CMultipleCaptureParamLink ba;
    ba.AddSource(b.get());
    ba.AddTarget(a.get());
    ba.SetMuxFunction(Quarn::DataModel::Objects::GetMuxFunction("-max"));
    ab.SetEnabled(true);
    ba.SetEnabled(true);
    a->SetValue(3);
    EXPECT_FLOAT_EQ(-3.0f, b->GetValue());
    EXPECT_FLOAT_EQ(3.0f, a->GetValue());
    a->BeginCapture();
    EXPECT_TRUE(b->IsCaptured());
    a->EndCapture();
    EXPECT_FALSE(b->IsCaptured());
    EXPECT_FALSE(a->IsCaptured());
}

TEST(LinkLoopTest, StringMultiLinkWhoseTargetsAreItsSourcesStops)
{
    CCaptureString a;
    CCaptureString b;
    CMultipleCaptureStringLink link;
    // Each string is both a source and a target of the one link that joins all sources with the
    // separator.
    for (CCaptureString* string : {&a, &b})
    {
        link.AddSource(string);
        link.AddTarget(string);
    }
    // The expected text has two separators, one more than a single join of "x" with the empty b
    // would give.
    link.SetSeparator("|");
    link.SetEnabled(true);
    a.SetValue("x");
    // Every write joins the texts again; the busy flag stops after one.
    EXPECT_STREQ("x||", b.GetValue());
}

TEST(LinkLoopTest, ImmediateTimeLinksFeedingEachOtherStop)
{
    auto a = MakeParam(0, 1, 0);
    auto b = MakeParam(0, 1, 0);
    // With no timer provider the test expects the transfer to happen at once, so b takes 0.5 right
    // away and only the same value comes back to a.
    CCaptureParamTimeLink ab(nullptr, a.get(), b.get());
    CCaptureParamTimeLink ba(nullptr, b.get(), a.get());
    ab.SetEnabled(true);
    ba.SetEnabled(true);
    a->SetValue(0.5f);
    EXPECT_FLOAT_EQ(0.5f, b->GetValue());
    EXPECT_FLOAT_EQ(0.5f, a->GetValue());
}

TEST(LinkLoopTest, TimedLinksFeedingEachOtherSettle)
{
    QuarnTest::CManualClock clock;
    QuarnTest::CManualTimerProvider timer(clock);
    auto a = MakeParam(0, 1, 0);
    auto b = MakeParam(0, 1, 0);
    CCaptureParamTimeLink ab(&timer, a.get(), b.get(), &clock);
    CCaptureParamTimeLink ba(&timer, b.get(), a.get(), &clock);
    ab.SetEnabled(true);
    ba.SetEnabled(true);
    a->SetValue(1);
    // Five seconds of manual time let both links finish moving, and the two values must end equal,
    // whatever value they meet at.
    timer.Advance(5000);
    EXPECT_FALSE(ab.IsMoving());
    EXPECT_FALSE(ba.IsMoving());
    EXPECT_FLOAT_EQ(a->GetValue(), b->GetValue());
}

}  // namespace
