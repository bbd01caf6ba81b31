/*
 * Opens the factory presets file in each bundle's data folder, checks that it holds five presets,
 * and reads each one in turn into a single plugin instance wrapped in CAudioPluginInternalsBase.
 * CPresetReader connects the two: the presets document hands it the "Preset<i>" element, and it
 * forwards the stream to the instance's own DeSerialize. The RTAS adapters are connected to the
 * instance so that the restored settings can be read back through them. Element 0 is the bypass,
 * and each equalizer parameter sits one element higher.
 */
#include <gtest/gtest.h>

#include <string>

#include "Plugins/Trilune/Trilune.h"
#include "Quarn/Audio/Plugin/AudioPluginInternals.h"
#include "Quarn/Serialization/XmlDataObject.h"
#include "QuarnExt/RTASPlugin/RTASParamAdapter.h"

using PluginsFilters::CTrilune;
using QuarnExt::RTASPlugin::CRTASParamsAdapter;

namespace {

// Reads "Preset<index>" of a presets document as an instance's state.
class CPresetReader : public Quarn::Serialization::IDeSerialize
{
public:
    explicit CPresetReader(Quarn::Audio::Plugin::CAudioPluginInternalsBase& internals) : internals(internals) {}
    bool DeSerialize(const Quarn::Serialization::IReadDataStream& stream) override
    {
        // Returns whatever the instance reports, so a preset the instance refuses fails the
        // ReadObject assertion.
        return internals.DeSerialize(stream);
    }

private:
    Quarn::Audio::Plugin::CAudioPluginInternalsBase& internals;
};

}  // namespace

// Every bundle's data folder holds the same presets, each a whole state document that an
// instance reads back into the settings it was made from.
TEST(FactoryPresets, EachDataFolderHoldsTheGeneratedPresets)
{
    const struct
    {
        const char* name;
        int param;  // input parameter of the equalizer
        float value;
    } expected[] = {
        {"Flat", CTrilune::eCompDist, 30.0f},
        {"Voice Low Cut", CTrilune::eLowCut, 1.0f},
        {"Gentle Presence", CTrilune::eBand1Gain + 12, 2.5f},
        {"Loudness Curve", CTrilune::eLowGain, 6.0f},
        {"Mastering Polish", CTrilune::eLimiter, 1.0f},
    };
    for (const char* bundle : {"TriluneStereo", "TriluneMono"})
    {
        SCOPED_TRACE(bundle);
        Quarn::Serialization::CXmlDataObject presets("Presets", Quarn::Serialization::XmlLayoutElements);
        ASSERT_TRUE(presets.LoadFromFile(
            (std::string(TRILUNE_BUNDLE_DIR) + "/" + bundle + " data/Presets/factory.presets").c_str()));
        int count = 0;
        ASSERT_TRUE(presets.ReadInt("PresetCount", count));
        // Asserted before the loop because count indexes expected, which has five rows.
        ASSERT_EQ(5, count);

        Quarn::Audio::Plugin::CAudioPluginInternalsBase internals(new CTrilune, 50.0, nullptr, nullptr, nullptr);
        CRTASParamsAdapter inputs, outputs;
        inputs.SetUp(nullptr, internals.GetInputParamInfos(), 1);
        outputs.SetUp(nullptr, internals.GetOutputParamInfos(), 37);
        internals.ConnectGUI(&inputs, &outputs);
        for (int i = 0; i < count; ++i)
        {
            // Poisons the checked parameter first, so that the expected value can only have come
            // from the preset.
            inputs.GetElement(1 + expected[i].param).SetPluginValue(-1000.0f);
            inputs.GetElement(0).SetPluginValue(1.0f);
            CPresetReader reader(internals);
            ASSERT_TRUE(presets.ReadObject(("Preset" + std::to_string(i)).c_str(), reader));
            EXPECT_STREQ(expected[i].name, internals.GetProgramName());
            EXPECT_EQ(expected[i].value, inputs.Get(1 + expected[i].param).GetValue()) << expected[i].name;
            EXPECT_EQ(0.0f, inputs.Get(0).GetValue());  // a preset switches the bypass off
        }
        // Disconnected while inputs and outputs still exist: they are declared after internals, so
        // they are destroyed before it.
        internals.DisconnectGUI();
    }
}
