/*
 * Checks TMonoToStereoInfo, which builds a stereo collection from a mono one: each description in
 * a chosen range appears twice, first all left copies suffixed " (L)", then all right copies
 * suffixed " (R)", while descriptions outside the range appear once, unchanged, around that block.
 * Each test fills a TDynamicCollection, wraps it, and compares the copies' names, limits, texts,
 * value-to-text conversion and axes with their sources. They also check that the copies are owned,
 * so later edits to the mono collection do not reach them.
 */
#include "Quarn/Audio/DSP/MonoToStereoInfo.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "Quarn/DataModel/CurveInfo.h"
#include "Quarn/DataModel/EnumToText.h"
#include "Quarn/DataModel/ParamInfo.h"
#include "Quarn/DataModel/StringInfo.h"
#include "Quarn/DataModel/SurfaceInfo.h"

using Quarn::Audio::DSP::TMonoToStereoInfo;
using Quarn::CoreUtilities::TDynamicCollection;
using namespace Quarn::DataModel::Objects;

namespace {

typedef TDynamicCollection<CParamInfo, IConstParamInfo> CMonoParams;
typedef TMonoToStereoInfo<CParamInfo, IConstParamInfo> CStereoParams;
typedef TDynamicCollection<CCurveInfo, IConstCurveInfo> CMonoCurves;
typedef TMonoToStereoInfo<CCurveInfo, IConstCurveInfo> CStereoCurves;
typedef TDynamicCollection<CStringInfo, IConstStringInfo> CMonoStrings;
typedef TMonoToStereoInfo<CStringInfo, IConstStringInfo> CStereoStrings;
typedef TDynamicCollection<CSurfaceInfo, IConstSurfaceInfo> CMonoSurfaces;
typedef TMonoToStereoInfo<CSurfaceInfo, IConstSurfaceInfo> CStereoSurfaces;

// The caller frees the text from ValueToText with delete[] once it is in a std::string, and a null
// result reads as "<null>" so it compares like any other text.
std::string TextOf(const IParamValueToText& conversion, float value)
{
    char* text = nullptr;
    conversion.ValueToText(value, text);
    const std::string result = text != nullptr ? text : "<null>";
    delete[] text;
    return result;
}

// The equalizer's three outputs.
void FillOutputs(CMonoParams& mono)
{
    mono.SetSize(3, true);
    mono.GetElement(0) = CParamInfo(eParamTypeFloat, -60.0f, 0.0f, 0.0f, "Compression", "dB");
    mono.GetElement(1) = CParamInfo(eParamTypeFloat, -60.0f, 0.0f, -60.0f, "Peak", "dB", "meter");
    // The Boolean output carries a "No;Yes" conversion, so value 1.0 turns into "Yes"; the next
    // test uses this to see that the conversion survives copying.
    mono.GetElement(2) = CParamInfo(eParamTypeBoolean, 0.0f, 1.0f, 0.0f, "Clip", "", "", new CEnumToText("No;Yes"));
}

TEST(MonoToStereoInfoTest, EveryDescriptionTwiceLeftItemsFirst)
{
    CMonoParams mono;
    FillOutputs(mono);
    const CStereoParams stereo(mono);

    // The left copies of sources 0 to 2 come first, then the right ones, so index i has source i %
    // 3; for example, i = 4 is the right copy of "Peak".
    const char* const names[] = {"Compression (L)", "Peak (L)", "Clip (L)", "Compression (R)", "Peak (R)", "Clip (R)"};
    ASSERT_EQ(6, stereo.GetCount());
    for (int i = 0; i < 6; ++i)
    {
        SCOPED_TRACE(i);
        const IConstParamInfo& copy = stereo.Get(i);
        const IConstParamInfo& source = mono.Get(i % 3);
        EXPECT_STREQ(names[i], copy.GetName());
        EXPECT_EQ(source.GetType(), copy.GetType());
        EXPECT_STREQ(source.GetUnit(), copy.GetUnit());
        EXPECT_STREQ(source.GetComment(), copy.GetComment());
        EXPECT_EQ(source.GetMin(), copy.GetMin());
        EXPECT_EQ(source.GetMax(), copy.GetMax());
        EXPECT_EQ(source.GetDefault(), copy.GetDefault());
        // Comparing the text for 1.0 checks that the copy converts values the same way as its
        // source, without depending on the two sharing one conversion object.
        EXPECT_EQ(TextOf(source.GetValueToText(), 1.0f), TextOf(copy.GetValueToText(), 1.0f));
    }
    EXPECT_EQ("Yes", TextOf(stereo.Get(5).GetValueToText(), 1.0f));
    // The mono descriptions keep their names.
    EXPECT_STREQ("Peak", mono.Get(1).GetName());
}

TEST(MonoToStereoInfoTest, CopiesAreOwnedAndNotRebuilt)
{
    CMonoParams mono;
    FillOutputs(mono);
    CStereoParams stereo(mono);
    // Distinct conversion objects show that each stereo copy holds its own conversion and does not
    // point at the mono one.
    EXPECT_NE(&mono.Get(0).GetValueToText(), &stereo.Get(0).GetValueToText());
    mono.GetElement(1).SetName("Renamed");
    mono.GetElement(1).SetMin(-90.0f);
    // Renaming the source and lowering its minimum after construction changes neither copy, so the
    // stereo collection is a snapshot and does not read through to the mono descriptions.
    EXPECT_STREQ("Peak (L)", stereo.Get(1).GetName());
    EXPECT_EQ(-60.0f, stereo.Get(4).GetMin());
}

TEST(MonoToStereoInfoTest, EmptyCollectionsAndEmptyOrMissingNames)
{
    CMonoParams empty;
    EXPECT_EQ(0, CStereoParams(empty).GetCount());

    CMonoParams mono;
    mono.SetSize(2, true);
    // Element 0, left as SetSize created it, and element 1, with a null name, both come out as the
    // bare suffix.
    mono.GetElement(1) = CParamInfo(eParamTypeFloat, 0.0f, 1.0f, 0.0f, nullptr);  // a name that is not there
    const CStereoParams stereo(mono);
    ASSERT_EQ(4, stereo.GetCount());
    EXPECT_STREQ(" (L)", stereo.Get(0).GetName());
    EXPECT_STREQ(" (L)", stereo.Get(1).GetName());
    EXPECT_STREQ(" (R)", stereo.Get(2).GetName());
    EXPECT_STREQ(" (R)", stereo.Get(3).GetName());
}

TEST(MonoToStereoInfoTest, OnlyAChosenRangeIsDuplicated)
{
    CMonoParams mono;
    FillOutputs(mono);
    struct Case
    {
        int first;
        int last;
        std::vector<std::string> names;
    };
    // first and last are inclusive indices and -1 reaches the end; for example, {0, 1} doubles
    // Compression and Peak as L, L, R, R and then leaves Clip once, giving five entries.
    const Case cases[] = {
        {1, 1, {"Compression", "Peak (L)", "Peak (R)", "Clip"}},
        {0, 1, {"Compression (L)", "Peak (L)", "Compression (R)", "Peak (R)", "Clip"}},
        {2, -1, {"Compression", "Peak", "Clip (L)", "Clip (R)"}},
        {1, 0, {"Compression", "Peak", "Clip"}},  // an empty range copies everything once
        // Ranges outside the collection are clamped instead of indexing past it.
        {-2, 7, {"Compression (L)", "Peak (L)", "Clip (L)", "Compression (R)", "Peak (R)", "Clip (R)"}},
        {5, -1, {"Compression", "Peak", "Clip"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.first << ".." << c.last);
        const CStereoParams stereo(mono, c.first, c.last);
        ASSERT_EQ(int(c.names.size()), stereo.GetCount());
        for (int i = 0; i < stereo.GetCount(); ++i)
            EXPECT_EQ(c.names[i], stereo.Get(i).GetName()) << i;
    }
}

TEST(MonoToStereoInfoTest, CurvesKeepTheirAxisNames)
{
    const CParamInfo frequency(eParamTypeFloat, 20.0f, 22000.0f, 20.0f, "Frequency", "Hz");
    const CParamInfo gain(eParamTypeFloat, -40.0f, 40.0f, 0.0f, "Gain", "dB");
    CMonoCurves mono;
    mono.SetSize(2, true);
    mono.GetElement(0) = CCurveInfo("Frequency Response (Gain dB)", "total", frequency, gain);
    mono.GetElement(1) = CCurveInfo("Mid 1 Frequency Response", "", frequency, gain);

    const CStereoCurves stereo(mono);
    ASSERT_EQ(4, stereo.GetCount());
    EXPECT_STREQ("Frequency Response (Gain dB) (L)", stereo.Get(0).GetName());
    EXPECT_STREQ("Mid 1 Frequency Response (L)", stereo.Get(1).GetName());
    EXPECT_STREQ("Frequency Response (Gain dB) (R)", stereo.Get(2).GetName());
    EXPECT_STREQ("Mid 1 Frequency Response (R)", stereo.Get(3).GetName());
    // Only the curve's own name takes the suffix; its axis descriptions keep their names, units
    // and limits in every copy.
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_STREQ("Frequency", stereo.Get(i).GetXInfo().GetName());
        EXPECT_STREQ("Gain", stereo.Get(i).GetYInfo().GetName());
        EXPECT_STREQ("dB", stereo.Get(i).GetYInfo().GetUnit());
        EXPECT_EQ(22000.0f, stereo.Get(i).GetXInfo().GetMax());
    }
    // The right copy of the first curve keeps the comment of its source.
    EXPECT_STREQ("total", stereo.Get(2).GetComment());
}

TEST(MonoToStereoInfoTest, StringsAndSurfacesKeepTheirTextsAndAxes)
{
    CMonoStrings strings;
    strings.SetSize(1, true);
    strings.GetElement(0) = CStringInfo("Status", "state of the band", "idle");
    const CStereoStrings stereoStrings(strings);
    ASSERT_EQ(2, stereoStrings.GetCount());
    EXPECT_STREQ("Status (L)", stereoStrings.Get(0).GetName());
    EXPECT_STREQ("Status (R)", stereoStrings.Get(1).GetName());
    // The right copy of a string description keeps both its comment and its default text.
    EXPECT_STREQ("state of the band", stereoStrings.Get(1).GetComment());
    EXPECT_STREQ("idle", stereoStrings.Get(1).GetDefault());

    const CParamInfo x(eParamTypeFloat, 0.0f, 1.0f, 0.0f, "Time");
    const CParamInfo y(eParamTypeFloat, 20.0f, 20000.0f, 20.0f, "Frequency", "Hz");
    const CParamInfo z(eParamTypeFloat, -60.0f, 0.0f, -60.0f, "Level", "dB");
    CMonoSurfaces surfaces;
    surfaces.SetSize(1, true);
    surfaces.GetElement(0) = CSurfaceInfo("Sonogram", "", x, y, z);
    const CStereoSurfaces stereoSurfaces(surfaces);
    ASSERT_EQ(2, stereoSurfaces.GetCount());
    EXPECT_STREQ("Sonogram (L)", stereoSurfaces.Get(0).GetName());
    EXPECT_STREQ("Sonogram (R)", stereoSurfaces.Get(1).GetName());
    // A surface copy keeps all three axes: the name of x, the unit of y and the name of z match
    // their sources.
    EXPECT_STREQ("Time", stereoSurfaces.Get(1).GetXInfo().GetName());
    EXPECT_STREQ("Hz", stereoSurfaces.Get(1).GetYInfo().GetUnit());
    EXPECT_STREQ("Level", stereoSurfaces.Get(1).GetZInfo().GetName());
}

}  // namespace
