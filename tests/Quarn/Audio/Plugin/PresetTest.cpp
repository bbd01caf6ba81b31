/*
 * Tests how an equalizer instance builds its preset list. With no readable presets file, the list
 * comes from the filter's built-in presets; otherwise it comes from the entries in the factory
 * presets file. Each test writes PresetsFile() before constructing an instance, since the list is
 * read at construction. The checks cover entry names, what applying an entry does to the
 * parameters and the program name, counts claiming more or fewer entries than the file holds,
 * files that cannot be read, and the log line about an inflated count.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "InternalsTestSupport.h"
#include "Platform/Carbon/Log.h"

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
    // The element is numbered by the filter's parameter index, and paramCount 35 is the filter's
    // count without the bypass that instances add as input 0.
    body += "<inputParams><paramCount>35</paramCount><param" + std::to_string(int(CTrilune::eBand1Gain)) + ">" +
            std::to_string(gain) + "</param" + std::to_string(int(CTrilune::eBand1Gain)) + "></inputParams>";
    return body;
}

TEST_F(PresetTest, TheEqualizerOffersItsFlatPresetWithoutAPresetsFile)
{
    CInstance instance(Config(), new CTrilune, nullptr);
    IPresets& presets = *instance.internals->GetPresets();
    // No presets file has been written, so only the filter's one built-in entry is offered.
    ASSERT_EQ(presets.GetCount(), 1);
    EXPECT_STREQ(presets.Get(0).GetName(), "Flat");

    for (int i = 0; i < 36; ++i)
    {
        const auto& info = instance.inputs->Get(i).GetInfo();
        // Each input moves to an end of its range other than its default (the max, or the min when
        // the default is the max), so applying the preset must visibly move it back.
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
    // The count is what the file holds: Preset1 is not there and is not offered.
    ASSERT_EQ(presets.GetCount(), 2);
    EXPECT_STREQ(presets.Get(0).GetName(), "Warm");
    EXPECT_STREQ(presets.Get(1).GetName(), "");

    // One past the filter's index, because input 0 is the bypass.
    const int gain = CTrilune::eBand1Gain + 1;
    presets.Get(0).Apply();
    EXPECT_EQ(instance.inputs->Value(gain), -6.0f);
    EXPECT_STREQ(instance.internals->GetProgramName(), "Warm");
    // An entry without a name is "Default" once applied.
    presets.Get(1).Apply();
    EXPECT_EQ(instance.inputs->Value(gain), 4.5f);
    EXPECT_STREQ(instance.internals->GetProgramName(), "Default");
}

// What a count claims past the presets the file holds is not offered, and is said once; the
// presets are found in one walk over the file, so no count costs more than the file's size.
TEST_F(PresetTest, TheCountIsWhatTheFileHoldsAndAClaimAboveItIsSaidOnce)
{
    std::vector<std::string> logged;
    Platform::SetLogSink([&logged](const char* line) { logged.push_back(line); });
    std::string others;
    for (int i = 0; i < 2000; ++i)
        others += "<Other" + std::to_string(i) + "/>";
    // In the million case the entries are offered in numeric order, "Three" before "Seven",
    // although Preset7 comes first in the file.
    const struct
    {
        const char* what;
        std::string body;
        std::vector<const char*> names;
        int claimed;
    } cases[] = {
        {"a count near the int range", "<PresetCount>2147483647</PresetCount><Preset0>" + PresetDocument("Warm", -6.0f) + "</Preset0>",
         {"Warm"}, 2147483647},
        {"a million claimed among other elements",
         "<PresetCount>1000000</PresetCount>" + others + "<Preset7>" + PresetDocument("Seven", 1.0f) + "</Preset7>" + others +
             "<Preset3>" + PresetDocument("Three", 2.0f) + "</Preset3>",
         {"Three", "Seven"}, 1000000},
        // Only the names the plug-in writes count, each once, and none at or past the count.
        {"names that are not preset numbers",
         "<PresetCount>3</PresetCount><Preset01/><Preset-1/><Preset1x/><Preset/><Preset3>" + PresetDocument("Past", 0.0f) +
             "</Preset3><Preset1>" + PresetDocument("One", 0.0f) + "</Preset1><Preset1>" + PresetDocument("Again", 0.0f) +
             "</Preset1>",
         {"One"}, 3},
        {"fewer claimed than held", "<PresetCount>1</PresetCount><Preset0>" + PresetDocument("First", 0.0f) + "</Preset0><Preset1>" +
                                        PresetDocument("Second", 0.0f) + "</Preset1>",
         {"First"}, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        logged.clear();
        PluginTests::WriteFile(PresetsFile(), "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<Presets>" + c.body + "</Presets>");
        // Two instances read the same file, and the log check below still allows one line, so the
        // claim is logged once rather than once per instance.
        for (int instances = 0; instances < 2; ++instances)
        {
            CInstance instance(Config(), new CTrilune, nullptr);
            IPresets& presets = *instance.internals->GetPresets();
            // The expected count is the number of valid, distinct entries numbered below the
            // claimed count.
            ASSERT_EQ(presets.GetCount(), int(c.names.size()));
            for (size_t i = 0; i < c.names.size(); ++i)
                EXPECT_STREQ(presets.Get(int(i)).GetName(), c.names[i]);
        }
        const bool claimsMore = c.claimed > int(c.names.size());
        ASSERT_EQ(logged.size(), claimsMore ? 1u : 0u);
        if (claimsMore)
        {
            EXPECT_NE(logged[0].find("claims " + std::to_string(c.claimed) + " presets and holds " +
                                     std::to_string(c.names.size())),
                      std::string::npos)
                << logged[0];
        }
    }
    // Detaches the sink before the captured vector goes out of scope.
    Platform::SetLogSink(nullptr);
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
        // A file that cannot be parsed keeps the single built-in "Flat" entry; a parsed file
        // without a usable count yields an empty list.
        EXPECT_EQ(presets.GetCount(), c.expectedCount) << c.name;
        if (presets.GetCount() == 1)
        {
            EXPECT_STREQ(presets.Get(0).GetName(), "Flat") << c.name;
        }
    }
}

TEST(LegacyPreset, EntriesWithoutInternalsDoNothing)
{
    // Default-constructed entries report an empty name, and Apply on them returns with no
    // internals to act on.
    CAudioPluginLegacyPreset legacy;
    CAudioPluginXMLPreset xml;
    EXPECT_STREQ(legacy.GetName(), "");
    EXPECT_STREQ(xml.GetName(), "");
    legacy.Apply();
    xml.Apply();
}

}  // namespace
