#include <string>

#include <gtest/gtest.h>

#include "InternalsTestSupport.h"

namespace {

using namespace Quarn::Audio::Plugin;
using PluginTests::CInstance;
using PluginsFilters::CTrilune;

class PresetTest : public ::testing::Test, public PluginTests::CInternalsFixture
{};

// A whole state document whose band 1 gain is gain, named name (no name when null).
std::string PresetDocument(const char* name, float gain)
{
    std::string body = "<version>2</version>";
    if (name != nullptr)
        body += std::string("<progName>") + name + "</progName>";
    body += "<inputParams><paramCount>35</paramCount><param" + std::to_string(int(CTrilune::eBand1Gain)) + ">" +
            std::to_string(gain) + "</param" + std::to_string(int(CTrilune::eBand1Gain)) + "></inputParams>";
    return body;
}

TEST_F(PresetTest, TheEqualizerOffersItsFlatPresetWithoutAPresetsFile)
{
    CInstance instance(Config(), new CTrilune, nullptr);
    IPresets& presets = *instance.internals->GetPresets();
    ASSERT_EQ(presets.GetCount(), 1);
    EXPECT_STREQ(presets.Get(0).GetName(), "Flat");

    for (int i = 0; i < 36; ++i)
    {
        const auto& info = instance.inputs->Get(i).GetInfo();
        instance.inputs->Set(i, info.GetDefault() == info.GetMax() ? info.GetMin() : info.GetMax());
    }
    presets.Get(0).Apply();
    EXPECT_EQ(instance.inputs->Value(0), 0.0f);
    const auto& flat = instance.internals->GetFilter()->GetLegacyPresets().Get(0)->GetValues();
    for (int i = 1; i < 36; ++i)
        EXPECT_EQ(instance.inputs->Value(i), flat.GetValue(i - 1)) << i;
    EXPECT_STREQ(instance.internals->GetProgramName(), "Flat");
}

TEST_F(PresetTest, FactoryPresetsFileNamesAndAppliesItsEntries)
{
    PluginTests::WriteFile(PresetsFile(), "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<Presets>"
                                          "<PresetCount>3</PresetCount>"
                                          "<Preset0>" + PresetDocument("Warm", -6.0f) + "</Preset0>"
                                          "<Preset2>" + PresetDocument(nullptr, 4.5f) + "</Preset2>"
                                          "</Presets>");
    CInstance instance(Config(), new CTrilune, nullptr);
    IPresets& presets = *instance.internals->GetPresets();
    ASSERT_EQ(presets.GetCount(), 3);
    EXPECT_STREQ(presets.Get(0).GetName(), "Warm");
    EXPECT_STREQ(presets.Get(1).GetName(), "");
    EXPECT_STREQ(presets.Get(2).GetName(), "");

    const int gain = CTrilune::eBand1Gain + 1;
    presets.Get(0).Apply();
    EXPECT_EQ(instance.inputs->Value(gain), -6.0f);
    EXPECT_STREQ(instance.internals->GetProgramName(), "Warm");

    // A missing entry changes nothing; an entry without a name is "Default" once applied.
    presets.Get(1).Apply();
    EXPECT_EQ(instance.inputs->Value(gain), -6.0f);
    EXPECT_STREQ(instance.internals->GetProgramName(), "Warm");
    presets.Get(2).Apply();
    EXPECT_EQ(instance.inputs->Value(gain), 4.5f);
    EXPECT_STREQ(instance.internals->GetProgramName(), "Default");
}

TEST_F(PresetTest, ADamagedPresetCountOffersABoundedMenu)
{
    PluginTests::WriteFile(PresetsFile(), "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<Presets>"
                                          "<PresetCount>2147483647</PresetCount>"
                                          "<Preset0>" + PresetDocument("Warm", -6.0f) + "</Preset0>"
                                          "</Presets>");
    CInstance instance(Config(), new CTrilune, nullptr);
    IPresets& presets = *instance.internals->GetPresets();
    ASSERT_EQ(presets.GetCount(), CAudioPluginXMLPresets::kMaxXMLPresets);
    EXPECT_STREQ(presets.Get(0).GetName(), "Warm");
    EXPECT_STREQ(presets.Get(presets.GetCount() - 1).GetName(), "");
}

TEST_F(PresetTest, APresetsFileThatCannotBeReadKeepsTheBuiltInPresets)
{
    const struct
    {
        const char* name;
        const char* text;
        int expectedCount;
    } cases[] = {
        {"malformed", "<Presets><PresetCount>2</PresetCount><Preset0></Presets>", 1},
        {"empty", "", 1},
        {"not XML", "PresetCount=2", 1},
        {"no count", "<Presets><Preset0><progName>A</progName></Preset0></Presets>", 0},
        {"negative count", "<Presets><PresetCount>-4</PresetCount></Presets>", 0},
        {"count as text", "<Presets><PresetCount>many</PresetCount></Presets>", 0},
    };
    for (const auto& c : cases)
    {
        PluginTests::WriteFile(PresetsFile(), c.text);
        CInstance instance(Config(), new CTrilune, nullptr);
        IPresets& presets = *instance.internals->GetPresets();
        EXPECT_EQ(presets.GetCount(), c.expectedCount) << c.name;
        if (presets.GetCount() == 1)
        {
            EXPECT_STREQ(presets.Get(0).GetName(), "Flat") << c.name;
        }
    }
}

TEST(LegacyPreset, EntriesWithoutInternalsDoNothing)
{
    CAudioPluginLegacyPreset legacy;
    CAudioPluginXMLPreset xml;
    EXPECT_STREQ(legacy.GetName(), "");
    EXPECT_STREQ(xml.GetName(), "");
    legacy.Apply();
    xml.Apply();
}

}  // namespace
