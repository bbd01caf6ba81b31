/*
 * Tests CProcessInfo, which holds descriptions for input and output channels. Without arrays, each
 * channel is named In or Out with an empty comment, and negative counts give no channels. A given
 * array supplies the names for its side only. Copies, made from the concrete type or through the
 * interface, do not share the source's descriptions. GetInputChannelCount and
 * GetOutputChannelCount read the counts and give 0 for a null info.
 */
#include <string>

#include <gtest/gtest.h>

#include "Quarn/Audio/DSP/ProcessInfo.h"

namespace Quarn {
namespace Audio {
namespace DSP {
namespace {

TEST(ProcessInfoTest, DefaultChannelsAreNamedInAndOut)
{
    CProcessInfo info(1, 1);
    ASSERT_EQ(1, info.GetInputInfos().GetCount());
    ASSERT_EQ(1, info.GetOutputInfos().GetCount());
    EXPECT_STREQ("In", info.GetInputInfos().Get(0).GetName());
    EXPECT_STREQ("", info.GetInputInfos().Get(0).GetComment());
    EXPECT_STREQ("Out", info.GetOutputInfos().Get(0).GetName());
    EXPECT_STREQ("", info.GetOutputInfos().Get(0).GetComment());
}

TEST(ProcessInfoTest, InputsWithoutOutputs)
{
    CProcessInfo info(2, 0);
    ASSERT_EQ(2, info.GetInputInfos().GetCount());
    EXPECT_STREQ("In", info.GetInputInfos().Get(0).GetName());
    EXPECT_STREQ("In", info.GetInputInfos().Get(1).GetName());
    EXPECT_EQ(0, info.GetOutputInfos().GetCount());
    EXPECT_EQ(0, CProcessInfo(-1, -2).GetInputInfos().GetCount());
}

// Only the input array is given, so both outputs fall back to Out.
TEST(ProcessInfoTest, TakesNamesFromTheArraysGiven)
{
    const CInputInfo inputs[] = {CInputInfo("Left", "first"), CInputInfo("Right", "second")};
    CProcessInfo info(2, 2, inputs, nullptr);
    EXPECT_STREQ("Left", info.GetInputInfos().Get(0).GetName());
    EXPECT_STREQ("second", info.GetInputInfos().Get(1).GetComment());
    EXPECT_STREQ("Out", info.GetOutputInfos().Get(0).GetName());
    EXPECT_STREQ("Out", info.GetOutputInfos().Get(1).GetName());
}

TEST(ProcessInfoTest, CopiesFromAnyProcessInfo)
{
    const COutputInfo outputs[] = {COutputInfo("Meter L"), COutputInfo("Meter R")};
    CProcessInfo source(1, 2, nullptr, outputs);
    const IProcessInfo& asInterface = source;
    CProcessInfo copy(asInterface);
    CProcessInfo plainCopy(source);
    // Checks both kinds of copy with the same expectations.
    for (const CProcessInfo* info : {&copy, &plainCopy})
    {
        ASSERT_EQ(1, info->GetInputInfos().GetCount());
        ASSERT_EQ(2, info->GetOutputInfos().GetCount());
        EXPECT_STREQ("In", info->GetInputInfos().Get(0).GetName());
        EXPECT_STREQ("Meter R", info->GetOutputInfos().Get(1).GetName());
    }
    // Renaming the source's first output leaves the copy's name as it was.
    source.EditOutputInfos().GetElement(0).SetName("Changed");
    EXPECT_STREQ("Meter L", copy.GetOutputInfos().Get(0).GetName());
}

TEST(ProcessInfoTest, ChannelCountsOfMissingInformationAreZero)
{
    CProcessInfo info(3, 1);
    EXPECT_EQ(3, GetInputChannelCount(&info));
    EXPECT_EQ(1, GetOutputChannelCount(&info));
    EXPECT_EQ(0, GetInputChannelCount(nullptr));
    EXPECT_EQ(0, GetOutputChannelCount(nullptr));
}

}  // namespace
}  // namespace DSP
}  // namespace Audio
}  // namespace Quarn
