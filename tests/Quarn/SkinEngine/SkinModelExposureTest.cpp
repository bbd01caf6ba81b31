/*
 * Tests two parts of the skin engine. First, the CSkinModelExposure registry: it collects
 * reference strings, which are exact ids or patterns with '*', and answers whether an id, or a
 * related form of it, is referenced. Its pattern matching is checked against
 * CoreUtilities::MatchWildcard over many ids. Second, FindSkinObject: a fixture publishes two
 * capture params in a dictionary, and the tests check which interface types each one resolves to
 * and how failed lookups are logged.
 */
#include <gtest/gtest.h>

#include "Quarn/CoreUtilities/MemMessageLog.h"
#include "Quarn/CoreUtilities/StringUtilities.h"
#include "Quarn/DataModel/CaptureParam.h"
#include "Quarn/SkinEngine/SkinModel.h"
#include "Quarn/SkinEngine/SkinModelExposure.h"
#include "Quarn/SkinEngine/SkinObjects.h"

using namespace Quarn;
using namespace Quarn::SkinEngine;

namespace {

// Adding "Gain" twice must leave the answers unchanged. A "[*]" pattern matches any index, even a
// two-digit one, but the ".gain" tail must still follow, so the bare "bands" does not match.
TEST(SkinModelExposure, CollectionPatternsReferenceEveryItemButNotTheCollection)
{
    CSkinModelExposure registry;
    registry.AddReference("bands[*].gain");
    registry.AddReference("Gain");
    registry.AddReference("Gain");

    EXPECT_TRUE(registry.IsReferenced("bands[0].gain"));
    EXPECT_TRUE(registry.IsReferenced("bands[15].gain"));
    EXPECT_FALSE(registry.IsReferenced("bands"));
    EXPECT_FALSE(registry.IsReferenced("bands[0].freq"));
    // Letter case matters, in exact ids and patterns alike.
    EXPECT_TRUE(registry.IsReferenced("Gain"));
    EXPECT_FALSE(registry.IsReferenced("gain"));
    EXPECT_FALSE(registry.IsReferenced("BANDS[0].gain"));

    // A lone star matches every id, the empty one included.
    registry.AddReference("*");
    EXPECT_TRUE(registry.IsReferenced("anything.at.all"));
    EXPECT_TRUE(registry.IsReferenced(""));
}

// Patterns are looked up by their head and tail: each answers as matching it whole would, with
// heads and tails that overlap the id, empty ones, and several stars between them.
TEST(SkinModelExposure, IndexedPatternsAnswerAsMatchingEachWould)
{
    const char* const patterns[] = {"a[*].p1",    "a[*].p1.info", "a[*]",     "*.tail", "head.*", "x*y*z",
                                    "x*yy*z",     "ab*ba",        "q**",      "*mid*",  "n[*].m[*].v"};
    const char* const ids[] = {"a[0].p1",  "a[12].p1.info", "a[].p1",  "a[3].p12", "a[3]", "a[",      "head.",
                               "head",     ".tail",         "tail",    "xyz",      "xyyz", "xyzyz",   "xz",
                               "aba",      "abba",          "abxba",   "q",        "qq",   "amidb",   "mid",
                               "mi",       "n[1].m[2].v",   "n[].m[].v", "n[1].v", "",     "a[0].p1x"};
    // Each prefix of the pattern list is registered in turn, so patterns that share a head are
    // tested side by side. For example, with count 3 the registry holds "a[*].p1", "a[*].p1.info"
    // and "a[*]", not only one of them alone.
    for (size_t count = 1; count <= sizeof patterns / sizeof patterns[0]; ++count)
    {
        CSkinModelExposure registry;
        for (size_t i = 0; i < count; ++i)
            registry.AddReference(patterns[i]);
        for (const char* id : ids)
        {
            bool expected = false;
            for (size_t i = 0; i < count; ++i)
                expected = expected || CoreUtilities::MatchWildcard(id, patterns[i], true, '\0');
            EXPECT_EQ(expected, registry.IsReferenced(id)) << id << " with the first " << count << " patterns";
        }
    }
}

// Holds one reference string and the expected result of each of the four flag queries for
// "eq.gain".
struct FlagsCase
{
    const char* reference;
    int paramFlags;
    int curveFlags;
    int surfaceFlags;
    int plainFlags;
};

class SkinModelExposureFlags : public ::testing::TestWithParam<FlagsCase>
{};

TEST_P(SkinModelExposureFlags, AnswerWhichFormsOfTheIdAreReferenced)
{
    CSkinModelExposure registry;
    registry.AddReference(GetParam().reference);
    // Each form sets its own bit in the param flags: the id itself 1, info 2, default 4, min 8,
    // max 16. So "eq.*" gives 1+2+4+8+16 = 31. For the curve flags, x_info and y_info set bit 2
    // but z_info does not; only the surface flags count z_info. The plain flags come only from the
    // id itself.
    EXPECT_EQ(GetParam().paramFlags, registry.GetParamFlags("eq.gain"));
    EXPECT_EQ(GetParam().curveFlags, registry.GetCurveFlags("eq.gain"));
    EXPECT_EQ(GetParam().surfaceFlags, registry.GetSurfaceFlags("eq.gain"));
    EXPECT_EQ(GetParam().plainFlags, registry.GetFlags("eq.gain"));
}

INSTANTIATE_TEST_SUITE_P(Forms, SkinModelExposureFlags,
                         ::testing::Values(FlagsCase{"eq.gain", 1, 1, 1, 1}, FlagsCase{"eq.gain.info", 2, 0, 0, 0},
                                           FlagsCase{"eq.gain.default", 4, 0, 0, 0},
                                           FlagsCase{"eq.gain.min", 8, 0, 0, 0}, FlagsCase{"eq.gain.max", 16, 0, 0, 0},
                                           FlagsCase{"eq.gain.x_info", 0, 2, 2, 0},
                                           FlagsCase{"eq.gain.y_info", 0, 2, 2, 0},
                                           FlagsCase{"eq.gain.z_info", 0, 0, 2, 0},
                                           FlagsCase{"eq.*", 31, 3, 3, 1}, FlagsCase{"other", 0, 0, 0, 0}));

class FindSkinObjectTest : public ::testing::Test
{
protected:
    // The dictionary reports failed lookups to log. Members are built in declaration order, so log
    // exists before the dictionary and is destroyed after it.
    FindSkinObjectTest() : dictionary(&log)
    {
        // "dsp.output1" publishes only the const param info, so a request for a writable skin
        // param on it must fail.
        dictionary.Add("dsp.output1", NewDynamicObject<float, DataModel::Objects::IConstParamInfo>(output), true);
        auto* writable = NewDynamicObject<float, DataModel::Objects::IConstParamInfo>(param);
        // The added interface makes "gain" resolve to param both as ISkinParam and as
        // IConstSkinParam.
        AddSkinInterface<ISkinParam>(*writable, &param);
        dictionary.Add("gain", writable, true);
    }

    CoreUtilities::CMemMessageLog log;
    DataModel::Objects::CCaptureParam output;
    DataModel::Objects::CCaptureParam param;
    CDynamicObjectsDictionary dictionary;
};

TEST_F(FindSkinObjectTest, FindsEachPublishedFaceOfAnObject)
{
    // The expected pointers are cast to the requested interface so that each comparison uses that
    // interface's subobject address.
    EXPECT_EQ(static_cast<ISkinParam*>(&param), FindSkinObject<ISkinParam>(dictionary, "gain", true));
    EXPECT_EQ(static_cast<IConstSkinParam*>(&param), FindSkinObject<IConstSkinParam>(dictionary, "gain", true));
    EXPECT_EQ(static_cast<IConstSkinParam*>(&output),
              FindSkinObject<IConstSkinParam>(dictionary, "dsp.output1", true));
    EXPECT_EQ(0, log.GetEntriesCount());
}

TEST_F(FindSkinObjectTest, FailuresAreLoggedAsErrorsOnlyWhenAskedAndALogIsSet)
{
    EXPECT_EQ(nullptr, FindSkinObject<ISkinParam>(dictionary, "dsp.output1", true));
    EXPECT_EQ(nullptr, FindSkinObject<ISkinCurve>(dictionary, "missing", true));
    EXPECT_EQ(nullptr, FindSkinObject<DataModel::IConstCollection>(dictionary, "gain", true));
    ASSERT_EQ(3, log.GetEntriesCount());
    // Each message gives the id, the kind of object that was requested, and why the lookup failed.
    EXPECT_STREQ("dsp.output1: Unknown parameter identifier (wrong object type).", log.GetMessageText(0));
    EXPECT_STREQ("missing: Unknown identifier (object does not exist).", log.GetMessageText(1));
    EXPECT_STREQ("gain: Unknown read only collection identifier (wrong object type).", log.GetMessageText(2));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Core::IMessageLog::eError, log.GetMessageType(i));

    // No entry is added when logging is not requested, when the log is cleared, or when the id is
    // null; each of these lookups still returns nullptr.
    EXPECT_EQ(nullptr, FindSkinObject<ISkinParam>(dictionary, "missing", false));
    dictionary.SetLog(nullptr);
    EXPECT_EQ(nullptr, FindSkinObject<ISkinParam>(dictionary, "missing", true));
    EXPECT_EQ(nullptr, FindSkinObject<ISkinParam>(dictionary, nullptr, true));
    EXPECT_EQ(3, log.GetEntriesCount());
}

}  // namespace
