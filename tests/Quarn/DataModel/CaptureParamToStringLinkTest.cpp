/*
 * Checks a link that writes a parameter's value as text into a string object. By default the text
 * is the value with two decimals, a space and the unit, rewritten on each source change while the
 * link is enabled. Edits made through the link's formatter rewrite the target even while the link
 * is disabled. Binding a source copies its description into the formatter. A capture of the
 * parameter is mirrored as a capture of the string, and destroying the link ends it.
 */
#include <gtest/gtest.h>

#include <memory>

#include "DataModelTestHelpers.h"
#include "LinkTestSupport.h"
#include "Quarn/DataModel/CaptureParamToStringLink.h"
#include "Quarn/DataModel/CaptureString.h"

using Quarn::DataModel::Objects::CCaptureParamToStringLink;
using Quarn::DataModel::Objects::CCaptureString;
using QuarnTest::EventCounter;
using QuarnTest::MakeParam;

namespace {

TEST(ParamToStringLinkTest, DefaultContentIsValueTextSpaceUnit)
{
    auto gain = MakeParam(-24, 24, 3.5f, "Gain", "dB");
    auto ratio = MakeParam(0, 10, 2.0f, "Ratio", "");
    CCaptureString target;
    CCaptureParamToStringLink link(gain.get(), &target);
    link.SetEnabled(true);
    EXPECT_STREQ("3.50 dB", target.GetValue());
    gain->SetValue(-1.25f);
    EXPECT_STREQ("-1.25 dB", target.GetValue());

    // A source without a unit gives its value text followed by one space.
    link.SetSource(ratio.get());
    EXPECT_STREQ("2.00 ", target.GetValue());
}

TEST(ParamToStringLinkTest, FormatChangesRewriteTheTargetEvenWhenDisabled)
{
    auto gain = MakeParam(-24, 24, 3.5f, "Gain", "dB");
    CCaptureString target;
    CCaptureParamToStringLink link(gain.get(), &target);
    // A link that was never enabled has not written the target yet.
    EXPECT_STREQ("", target.GetValue());
    // Content set while the link is disabled still rewrites the target at once; with this content
    // 3.5 shows as 3.5, not 3.50 as under the default content.
    link.GetFormatter().SetContent("{value} {unit}");
    EXPECT_STREQ("3.5 dB", target.GetValue());
    link.GetFormatter().SetValueFormat("%.3f");
    EXPECT_STREQ("3.500 dB", target.GetValue());
}

TEST(ParamToStringLinkTest, BindingANewSourceTakesItsDescription)
{
    auto gain = MakeParam(-24, 24, 3.5f, "Gain", "dB");
    auto freq = MakeParam(20, 20000, 440.0f, "Freq", "Hz");
    CCaptureString target;
    CCaptureParamToStringLink link(nullptr, &target);
    link.SetEnabled(true);
    link.SetSource(gain.get());
    EXPECT_STREQ("3.50 dB", target.GetValue());
    link.SetSource(freq.get());
    EXPECT_STREQ("440.00 Hz", target.GetValue());
    EXPECT_STREQ("Hz", link.GetFormatter().GetParamInfo().GetUnit());
    // Unbinding resets the formatter's description to empty texts but leaves the last written text
    // in the target.
    link.SetSource(nullptr);
    EXPECT_STREQ("", link.GetFormatter().GetParamInfo().GetUnit());
    EXPECT_STREQ("440.00 Hz", target.GetValue());
}

TEST(ParamToStringLinkTest, TriggerOnModificationWaitsForAValueChange)
{
    auto gain = MakeParam(-24, 24, 3.5f, "Gain", "dB");
    CCaptureString target;
    CCaptureParamToStringLink link(nullptr, &target);
    // With this flag, enabling, binding and a format change write nothing; only the source's next
    // value change fills the target.
    link.triggerOnModification = true;
    link.SetEnabled(true);
    link.SetSource(gain.get());
    link.GetFormatter().SetValueFormat("%.3f");
    EXPECT_STREQ("", target.GetValue());
    gain->SetValue(1.0f);
    EXPECT_STREQ("1.00 dB", target.GetValue());
}

TEST(ParamToStringLinkTest, CaptureOfTheParameterCapturesTheString)
{
    auto gain = MakeParam(-24, 24, 0.0f, "Gain", "dB");
    CCaptureString target;
    {
        CCaptureParamToStringLink link(gain.get(), &target);
        link.SetEnabled(true);
        gain->BeginCapture();
        EXPECT_TRUE(target.IsCaptured());
        gain->EndCapture();
        EXPECT_FALSE(target.IsCaptured());
        // The link is destroyed while the parameter is still captured; the check after the block
        // shows the string's capture ends with the link.
        gain->BeginCapture();
    }
    EXPECT_FALSE(target.IsCaptured());
}

TEST(ParamToStringLinkTest, UnchangedTextDoesNotNotifyTheString)
{
    auto gain = MakeParam(-24, 24, 1.0f, "Gain", "dB");
    CCaptureString target;
    CCaptureParamToStringLink link(gain.get(), &target);
    link.SetEnabled(true);
    EventCounter changes(target.GetValueChangedEvent());
    // 1.001 formats to the same two-decimal text as 1.0, so the string is not set again; 2.0 gives
    // new text and fires once.
    gain->SetValue(1.001f);
    EXPECT_EQ(0, changes.count);
    gain->SetValue(2.0f);
    EXPECT_EQ(1, changes.count);
}

}  // namespace
