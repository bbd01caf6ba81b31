/*
 * Checks CLegacyPresets and CLegacyPreset only through their getters: a zero or negative count, or
 * a null array, gives an empty collection; the values-preset count follows the kinds of the
 * presets; null and empty texts stay distinct; and the collection keeps copies that outlive the
 * presets it was built from.
 */
#include <memory>

#include <gtest/gtest.h>

#include "Quarn/Audio/DSP/LegacyPresets.h"

namespace Quarn {
namespace Audio {
namespace DSP {
namespace {

TEST(LegacyPresetsTest, EmptyCollection)
{
    CLegacyPresets none(0, nullptr);
    EXPECT_EQ(0, none.GetCount());
    EXPECT_EQ(0, none.GetValuesPresetCount());
    const float values[] = {1.0f};
    const CLegacyPreset preset(0, CParamsValues(1, values), "A", "");
    EXPECT_EQ(0, CLegacyPresets(0, &preset).GetCount());
    // A negative count is treated like zero, and a positive count with no array still gives an
    // empty collection rather than reading through null.
    EXPECT_EQ(0, CLegacyPresets(-1, &preset).GetCount());
    EXPECT_EQ(0, CLegacyPresets(3, nullptr).GetCount());
}

TEST(LegacyPresetsTest, CountsValuesPresets)
{
    const float values[] = {0.0f, 1.0f};
    const CLegacyPreset presets[] = {CLegacyPreset(0, CParamsValues(2, values), "Flat", ""),
                                     CLegacyPreset(1, CParamsValues(2, values), "Random", nullptr)};
    CLegacyPresets collection(2, presets);
    EXPECT_EQ(2, collection.GetCount());
    // Of the two presets here only the one of kind 1 is counted, so the kind 0 preset does not
    // count as a values preset.
    EXPECT_EQ(1, collection.GetValuesPresetCount());
    EXPECT_STREQ("Random", collection.Get(1)->GetName());
    EXPECT_EQ(1, collection.Get(1)->GetKind());
}

TEST(LegacyPresetsTest, NullTextsStayNullAndEmptyTextsStayEmpty)
{
    const CLegacyPreset withNull(0, CParamsValues(0), nullptr, nullptr);
    EXPECT_EQ(nullptr, withNull.GetName());
    EXPECT_EQ(nullptr, withNull.GetComment());
    const CLegacyPreset withEmpty(0, CParamsValues(0), "Flat", "");
    ASSERT_NE(nullptr, withEmpty.GetComment());
    EXPECT_STREQ("", withEmpty.GetComment());
}

TEST(LegacyPresetsTest, CopiesAreIndependentOfTheSource)
{
    const float values[] = {3.0f, -6.0f};
    auto source = std::make_unique<CLegacyPreset>(0, CParamsValues(2, values), "Flat", "comment");
    CLegacyPresets collection(1, source.get());
    const ILegacyPreset* copy = collection.Get(0);
    // Distinct pointers show the name was copied into storage of its own; reading it after the
    // reset below proves the copy does not depend on the freed source.
    EXPECT_NE(source->GetName(), copy->GetName());
    source.reset();
    EXPECT_STREQ("Flat", copy->GetName());
    EXPECT_STREQ("comment", copy->GetComment());
    ASSERT_EQ(2, copy->GetValues().GetCount());
    EXPECT_EQ(-6.0f, copy->GetValues().GetValue(1));
    EXPECT_EQ(0.0f, copy->GetValues().GetValue(2));  // the values guard their range
}

}  // namespace
}  // namespace DSP
}  // namespace Audio
}  // namespace Quarn
