/*
 * Checks how CParamInfo describes a parameter: its defaults, how it stores range and texts, when
 * its changed event fires, and how it owns, borrows and copies its value-to-text conversion. The
 * last tests cover CParamDataToText, which expands a text template with placeholders filled from a
 * CParamInfo attached through SetParamInfo. EventCounter counts fires of a changed event. TextOf
 * returns the text a conversion gives for a number. Each test builds its own objects, so no state
 * is shared between tests.
 */
#include "Quarn/DataModel/ParamInfo.h"

#include <cmath>
#include <limits>
#include <memory>

#include <gtest/gtest.h>

#include "DataModelTestHelpers.h"
#include "Quarn/DataModel/EnumToText.h"
#include "Quarn/DataModel/ParamDataToText.h"

using Quarn::DataModel::Objects::CEnumToText;
using Quarn::DataModel::Objects::CParamDataToText;
using Quarn::DataModel::Objects::CParamInfo;
using Quarn::DataModel::Objects::CParamValueToText;
using Quarn::DataModel::Objects::IConstParamInfo;
using Quarn::DataModel::Objects::IParamInfo;
using QuarnTest::EventCounter;
using QuarnTest::SpyValueToText;
using QuarnTest::TextOf;

namespace {

// NaN compares unequal to every value, so it tests whether the setters treat it as a change.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

struct KindCase
{
    int type;
    const char* expected;  // text of 2.5
};

class DefaultConversion : public ::testing::TestWithParam<KindCase>
{};

TEST_P(DefaultConversion, FollowsTheKind)
{
    // With a null conversion the description picks one from its kind. The cases show 2.75 reading
    // "3" for kinds 0, 1 and 3 and "2.75" for 2 and 4, and the unlisted kind -1 reads like 2.
    CParamInfo info(GetParam().type, 0.0f, 10.0f, 0.0f, "n", "u", "c", nullptr, true);
    EXPECT_EQ(GetParam().expected, TextOf(info.GetValueToText(), 2.75f));
}

INSTANTIATE_TEST_SUITE_P(Kinds, DefaultConversion,
                         ::testing::Values(KindCase{0, "3"}, KindCase{1, "3"}, KindCase{2, "2.75"}, KindCase{3, "3"},
                                           KindCase{4, "2.75"}, KindCase{-1, "2.75"}));

TEST(ParamInfo, EmptyDescription)
{
    // A default description has kind 2, a zero range, empty texts and a conversion that prints two
    // decimals, so 0.5 reads "0.50".
    CParamInfo info;
    EXPECT_EQ(2, info.GetType());
    EXPECT_EQ(0.0f, info.GetMin());
    EXPECT_EQ(0.0f, info.GetMax());
    EXPECT_EQ(0.0f, info.GetDefault());
    EXPECT_STREQ("", info.GetName());
    EXPECT_STREQ("", info.GetUnit());
    EXPECT_STREQ("", info.GetComment());
    EXPECT_EQ("0.50", TextOf(info.GetValueToText(), 0.5f));
}

TEST(ParamInfo, NullTextsStayNull)
{
    // Null texts are kept as null rather than turned into "", both in copies and after a name is
    // set back to null.
    CParamInfo info(2, 0.0f, 1.0f, 0.0f, nullptr, nullptr, nullptr, nullptr, true);
    EXPECT_EQ(nullptr, info.GetName());
    EXPECT_EQ(nullptr, info.GetUnit());
    EXPECT_EQ(nullptr, info.GetComment());
    CParamInfo copy(info);
    EXPECT_EQ(nullptr, copy.GetName());
    info.SetName("Gain");
    info.SetName(nullptr);
    EXPECT_EQ(nullptr, info.GetName());
}

TEST(ParamInfo, RangeIsStoredUnchecked)
{
    // Min above max and a default outside the range are stored as given, with no swap or clamp.
    CParamInfo info(2, 5.0f, -5.0f, 100.0f, "x", "", "", nullptr, true);
    EXPECT_EQ(5.0f, info.GetMin());
    EXPECT_EQ(-5.0f, info.GetMax());
    EXPECT_EQ(100.0f, info.GetDefault());
}

class ParamInfoEvents : public ::testing::Test
{
protected:
    // The range is 3..10 with default 5, and the counter starts at zero in each test.
    CParamInfo info{2, 3.0f, 10.0f, 5.0f, "Gain", "dB", "", nullptr, true};
    EventCounter changes{info.GetChangedEvent()};
};

TEST_F(ParamInfoEvents, NumericSettersFireOnlyOnChange)
{
    // Writing the values already held fires nothing, while each of the three differing values
    // fires once.
    info.SetMin(3.0f);
    info.SetMax(10.0f);
    info.SetDefault(5.0f);
    EXPECT_EQ(0, changes.count);

    info.SetMin(4.0f);
    info.SetMax(11.0f);
    info.SetDefault(6.0f);
    EXPECT_EQ(3, changes.count);
    EXPECT_EQ(4.0f, info.GetMin());
    EXPECT_EQ(11.0f, info.GetMax());
    EXPECT_EQ(6.0f, info.GetDefault());
}

TEST_F(ParamInfoEvents, NotANumberIsNeverAChange)
{
    // A NaN is ignored by all three setters: the old values stay and no event fires.
    info.SetMax(kNaN);
    info.SetMin(kNaN);
    info.SetDefault(kNaN);
    EXPECT_EQ(0, changes.count);
    EXPECT_EQ(10.0f, info.GetMax());
    EXPECT_EQ(3.0f, info.GetMin());
}

TEST_F(ParamInfoEvents, StoredNotANumberCanBeReplaced)
{
    // CopyFrom stores NaN even though the setters reject it. A stored NaN can still be replaced by
    // a number, which counts as a change.
    CParamInfo source(2, kNaN, kNaN, kNaN, "", "", "", nullptr, true);
    info.CopyFrom(source);
    ASSERT_TRUE(std::isnan(info.GetMin()));
    // Clear the count from CopyFrom so only the SetMin event is measured.
    changes.count = 0;
    info.SetMin(1.0f);
    EXPECT_EQ(1.0f, info.GetMin());
    EXPECT_EQ(1, changes.count);
}

TEST_F(ParamInfoEvents, TextSettersAlwaysFire)
{
    // Text setters fire even when the text is unchanged, since "Gain" is already the name.
    info.SetName("Gain");
    EXPECT_EQ(1, changes.count);
    info.SetUnit("dB");
    info.SetComment("");
    EXPECT_EQ(3, changes.count);
    // Through the object description face too.
    static_cast<Quarn::DataModel::IObjectInfo&>(info).SetName("Level");
    EXPECT_EQ(4, changes.count);
    EXPECT_STREQ("Level", info.GetName());
}

TEST_F(ParamInfoEvents, SetTypeFiresOnChangeAndKeepsTheConversion)
{
    // Setting the same kind fires nothing. A new kind fires once but keeps the conversion chosen
    // at construction, so 0.5 still reads "0.50" rather than the rounded text that kind 1 gets by
    // default.
    info.SetType(2);
    EXPECT_EQ(0, changes.count);
    info.SetType(1);
    EXPECT_EQ(1, changes.count);
    EXPECT_EQ(1, info.GetType());
    EXPECT_EQ("0.50", TextOf(info.GetValueToText(), 0.5f));
}

TEST_F(ParamInfoEvents, CopyFromFiresOnceAndCopiesEverything)
{
    // The source owns a new enumeration conversion in which 1.0 reads "b".
    CParamInfo source(1, -1.0f, 7.0f, 2.0f, "Mode", "steps", "what", new CEnumToText("a;b", 0), true);
    // All eight fields are copied under a single event.
    info.CopyFrom(source);
    EXPECT_EQ(1, changes.count);
    EXPECT_EQ(1, info.GetType());
    EXPECT_EQ(-1.0f, info.GetMin());
    EXPECT_EQ(7.0f, info.GetMax());
    EXPECT_EQ(2.0f, info.GetDefault());
    EXPECT_STREQ("Mode", info.GetName());
    EXPECT_STREQ("steps", info.GetUnit());
    EXPECT_STREQ("what", info.GetComment());
    EXPECT_EQ("b", TextOf(info.GetValueToText(), 1.0f));
    // The copy holds its own conversion object, not the source's.
    EXPECT_NE(&source.GetValueToText(), &info.GetValueToText());

    // Assignment is the same copy.
    info = static_cast<const IConstParamInfo&>(CParamInfo());
    EXPECT_EQ(2, changes.count);
    EXPECT_EQ(2, info.GetType());

    // A copy of itself changes nothing and still fires once.
    info.CopyFrom(info);
    EXPECT_EQ(3, changes.count);
    EXPECT_STREQ("", info.GetName());
}

TEST_F(ParamInfoEvents, SetValueToTextAlwaysFires)
{
    CEnumToText borrowed("x;y", 0);
    // Passing false lends the conversion, so the description must not delete it.
    info.SetValueToText(&borrowed, false);
    EXPECT_EQ(1, changes.count);
    EXPECT_EQ("y", TextOf(info.GetValueToText(), 1.0f));
    info.SetValueToText(&borrowed, false);
    EXPECT_EQ(2, changes.count);
    // A description always has a conversion: null is ignored.
    info.SetValueToText(nullptr, true);
    EXPECT_EQ(2, changes.count);
    EXPECT_EQ(&borrowed, &info.GetValueToText());
}

TEST(ParamInfoOwnership, OwnedConversionsAreDeletedBorrowedOnesNot)
{
    // Every SpyValueToText destructor adds one here.
    int deletions = 0;
    {
        SpyValueToText borrowed(&deletions, "borrowed");
        CParamInfo info(2, 0, 1, 0, "", "", "", &borrowed, false);
        // The borrowed spy is replaced and not deleted.
        info.SetValueToText(new SpyValueToText(&deletions, "owned"), true);
        EXPECT_EQ(0, deletions);
        EXPECT_EQ("owned", TextOf(info.GetValueToText(), 0.0f));
        // Replacing the owned spy deletes it, so the count becomes 1.
        info.SetValueToText(&borrowed, false);
        EXPECT_EQ(1, deletions);
        {
            // A copy of a description with a borrowed conversion owns a clone.
            CParamInfo copy(info);
            EXPECT_NE(&borrowed, &copy.GetValueToText());
            EXPECT_EQ("borrowed", TextOf(copy.GetValueToText(), 0.0f));
            CParamInfo fromInterface(static_cast<const IConstParamInfo&>(info));
            EXPECT_NE(&borrowed, &fromInterface.GetValueToText());
        }
        // The two clones are deleted with their copies: 1 + 2 = 3.
        EXPECT_EQ(3, deletions);
    }
    // The description left the borrowed one alone; its own scope deleted it.
    EXPECT_EQ(4, deletions);
}

TEST(ParamInfoOwnership, SettingTheOwnedConversionAgainKeepsItAlive)
{
    int deletions = 0;
    auto* spy = new SpyValueToText(&deletions);
    CParamInfo info(2, 0, 1, 0, "", "", "", spy, true);
    // Setting the same owned pointer again must not delete it, or the description would keep a
    // dangling conversion.
    info.SetValueToText(spy, true);
    EXPECT_EQ(0, deletions);
    EXPECT_EQ("spy", TextOf(info.GetValueToText(), 0.0f));
}

TEST(ParamInfoCopy, CopyConstructorsCopyFieldsButNotListeners)
{
    CParamInfo source(0, 0.0f, 1.0f, 1.0f, "Bypass", "", "c", new CEnumToText("Off;On", 0), true);
    EventCounter sourceChanges(source.GetChangedEvent());
    CParamInfo copy(source);
    CParamInfo fromInterface(static_cast<const IConstParamInfo&>(source));
    for (const CParamInfo* info : {&copy, &fromInterface})
    {
        EXPECT_EQ(0, info->GetType());
        EXPECT_EQ(1.0f, info->GetDefault());
        EXPECT_STREQ("Bypass", info->GetName());
        EXPECT_STREQ("c", info->GetComment());
        EXPECT_EQ("On", TextOf(info->GetValueToText(), 1.0f));
    }
    copy.SetName("other");
    // Listeners stay with the source, so a change on the copy does not reach sourceChanges.
    EXPECT_EQ(0, sourceChanges.count);
    EXPECT_STREQ("Bypass", source.GetName());
}

TEST(ParamDataToText, ShowsTheDescription)
{
    CParamInfo info(2, -60.0f, 60.0f, 0.0f, "Gain", "dB", "pre gain", nullptr, true);
    // "%.1f" formats value, min, max and default. {text_value} uses the description's own
    // conversion, which gives "3.50" for 3.5.
    CParamDataToText conversion("%.1f", false,
                                "{name}: {value} {unit} [{min}..{max}] ({default}) {comment} "
                                "{text_value}");
    conversion.SetParamInfo(info);
    EXPECT_EQ("Gain: 3.5 dB [-60.0..60.0] (0.0) pre gain 3.50", TextOf(conversion, 3.5f));
}

TEST(ParamDataToText, TextValueWithEnumerationAndEmptyUnit)
{
    // With an enumeration, {text_value} gives the names, and the empty unit leaves only the
    // separating space.
    CParamInfo info(0, 0.0f, 1.0f, 0.0f, "Bypass", "", "", new CEnumToText("Off;On", 0), true);
    CParamDataToText conversion("%.1f", false, "{text_value} {unit}");
    conversion.SetParamInfo(info);
    EXPECT_EQ("Off ", TextOf(conversion, 0.0f));
    EXPECT_EQ("On ", TextOf(conversion, 1.0f));
}

TEST(ParamDataToText, MissingTextsReadAsNothing)
{
    CParamInfo info(2, 0.0f, 1.0f, 0.0f, nullptr, nullptr, nullptr, nullptr, true);
    // Null texts expand to nothing, so only the brackets and the value remain.
    CParamDataToText conversion("%.0f", false, "<{name}{unit}{comment}>{value}");
    conversion.SetParamInfo(info);
    EXPECT_EQ("<>1", TextOf(conversion, 1.0f));
}

TEST(ParamDataToText, NumberRulesApplyToRangeToo)
{
    CParamInfo info(2, 20.0f, 20000.0f, 1000.0f, "Frequency", "Hz", "", nullptr, true);
    // With the flag set, large numbers get a prefix: 20000 reads "20.0k" and 1000 reads "1.0k",
    // while 20 stays "20.0".
    CParamDataToText conversion("%.1f", true, "{min}{unit}-{max}{unit}, {default}{unit}");
    conversion.SetParamInfo(info);
    EXPECT_EQ("20.0Hz-20.0kHz, 1.0kHz", TextOf(conversion, 0.0f));
}

TEST(ParamDataToText, SetParamInfoAlwaysFiresAndCloneStartsEmpty)
{
    CParamInfo info(2, 0.0f, 1.0f, 0.0f, "Level", "%", "", nullptr, true);
    CParamDataToText conversion("%.0f", false, "{name} {value}{unit}");
    EventCounter changes(conversion.GetChangedEvent());
    // SetParamInfo fires on every call, even with the same description.
    conversion.SetParamInfo(info);
    conversion.SetParamInfo(info);
    EXPECT_EQ(2, changes.count);
    EXPECT_EQ("Level 50%", TextOf(conversion, 50.0f));

    // One significant digit rounds 55 to "60". The clone has no description, so the name and unit
    // expand to nothing, giving " 60".
    conversion.SetSignificantDigits(1);
    std::unique_ptr<Quarn::DataModel::Objects::IParamValueToText> clone(conversion.Clone());
    ASSERT_NE(nullptr, dynamic_cast<CParamDataToText*>(clone.get()));
    EXPECT_EQ(" 60", TextOf(*clone, 55.0f));

    // A C++ copy keeps the description.
    CParamDataToText copy(conversion);
    EXPECT_EQ("Level 60%", TextOf(copy, 55.0f));
}

TEST(ParamDataToText, UnknownPlaceholdersStay)
{
    // Names that are not placeholders stay as written.
    CParamDataToText conversion("%.0f", false, "{values}{unit {{unit}");
    // A placeholder holding another "{" is not known either.
    EXPECT_EQ("{values}{unit {{unit}", TextOf(conversion, 1.0f));
}

}  // namespace
