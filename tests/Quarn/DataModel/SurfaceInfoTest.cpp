/*
 * Checks the surface description, which holds a name, a comment and three axis descriptions. It
 * fires its own change event for each setter, for each change of an axis it holds, and once for a
 * whole copy. Copies, made by constructor or by assignment, listen to their own axes and not to
 * those of their source.
 */
#include "Quarn/DataModel/SurfaceInfo.h"

#include <gtest/gtest.h>

#include "DataModelTestHelpers.h"

using Quarn::DataModel::Objects::CParamInfo;
using Quarn::DataModel::Objects::CSurfaceInfo;
using Quarn::DataModel::Objects::IConstSurfaceInfo;
using QuarnTest::EventCounter;

namespace {

class SurfaceInfoTest : public ::testing::Test
{
protected:
    CParamInfo time{2, -1.0f, 0.0f, 0.0f, "Time", "s", "", nullptr, true};
    CParamInfo frequency{2, 20.0f, 20000.0f, 1000.0f, "Frequency", "Hz", "", nullptr, true};
    CParamInfo gain{2, -24.0f, 24.0f, 0.0f, "Gain", "dB", "", nullptr, true};
};

TEST_F(SurfaceInfoTest, EmptyAxesAndNullTexts)
{
    // Null texts stay null rather than becoming empty strings, while the default constructor gives
    // an empty name.
    CSurfaceInfo info(nullptr, nullptr);
    EXPECT_EQ(nullptr, info.GetName());
    EXPECT_EQ(nullptr, info.GetComment());
    EXPECT_EQ(2, info.GetZInfo().GetType());
    EXPECT_EQ(0.0f, info.GetZInfo().GetMax());
    CSurfaceInfo defaults;
    EXPECT_STREQ("", defaults.GetName());
}

TEST_F(SurfaceInfoTest, AxisChangesFireTheSurfaceEvent)
{
    CSurfaceInfo info("Response", "over time", time, frequency, gain);
    EventCounter changes(info.GetChangedEvent());
    info.SetXInfo(frequency);
    EXPECT_EQ(1, changes.count);
    EXPECT_STREQ("Frequency", info.GetXInfo().GetName());
    info.SetZInfo(time);
    info.SetYInfo(gain);
    EXPECT_EQ(3, changes.count);
    // Setting the same name again and setting a null comment still fire one change each, taking
    // the count from 3 to 5.
    info.SetName("Response");
    info.SetComment(nullptr);
    EXPECT_EQ(5, changes.count);
    EXPECT_EQ(nullptr, info.GetComment());
}

TEST_F(SurfaceInfoTest, CopyFromFiresExactlyOnce)
{
    CSurfaceInfo info("a", "b");
    CSurfaceInfo source("Response", "over time", time, frequency, gain);
    EventCounter changes(info.GetChangedEvent());
    // CopyFrom replaces the name, the comment and all three axes, yet fires only once.
    info.CopyFrom(source);
    EXPECT_EQ(1, changes.count);
    EXPECT_STREQ("Response", info.GetName());
    EXPECT_STREQ("over time", info.GetComment());
    EXPECT_STREQ("Time", info.GetXInfo().GetName());
    EXPECT_STREQ("Frequency", info.GetYInfo().GetName());
    EXPECT_STREQ("Gain", info.GetZInfo().GetName());

    // Assignment from the interface also fires once, and afterwards the listener still hears the
    // new axes.
    info = static_cast<const IConstSurfaceInfo&>(CSurfaceInfo("c", "d"));
    EXPECT_EQ(2, changes.count);
    // The listener joined the axes again after the copy.
    info.SetXInfo(time);
    EXPECT_EQ(3, changes.count);
}

TEST_F(SurfaceInfoTest, CopiesListenToTheirOwnAxes)
{
    CSurfaceInfo source("Response", "", time, frequency, gain);
    EventCounter sourceChanges(source.GetChangedEvent());
    CSurfaceInfo copy(source);
    CSurfaceInfo fromInterface(static_cast<const IConstSurfaceInfo&>(source));
    EventCounter copyChanges(copy.GetChangedEvent());
    // Each copy fires only for its own axes: copyChanges sees the copy's change but not that of
    // fromInterface, and the source hears neither.
    copy.SetZInfo(time);
    fromInterface.SetZInfo(time);
    EXPECT_EQ(1, copyChanges.count);
    EXPECT_EQ(0, sourceChanges.count);
    EXPECT_STREQ("Gain", source.GetZInfo().GetName());
    EXPECT_STREQ("Frequency", fromInterface.GetYInfo().GetName());
}

}  // namespace
