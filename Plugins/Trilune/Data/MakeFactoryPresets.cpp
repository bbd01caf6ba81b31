// Writes the equalizer's factory presets file: every preset is the complete state document of a
// fresh instance whose parameters were set from the table below, serialised as an instance saves
// itself, so the file always matches what the instances read. Fails (and writes nothing) when the
// table names a parameter the equalizer lacks or a value outside its range.
//
// Usage: MakeFactoryPresets <output file>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "Plugins/Trilune/Trilune.h"
#include "Quarn/Audio/Plugin/AudioPluginInternals.h"
#include "Quarn/Serialization/XmlDataObject.h"
#include "QuarnExt/RTASPlugin/RTASParamAdapter.h"

namespace {

struct SSetting
{
    const char* name;
    float value;
};

struct SPreset
{
    const char* name;
    std::vector<SSetting> settings;  // every other parameter keeps its default
};

// Starting points, each kept modest so that it suits most material before it is adjusted.
const SPreset kPresets[] = {
    {"Flat", {}},
    // Rumble and handling noise go, the boxy low mids step back a little.
    {"Voice Low Cut",
     {{"Low Active", 1}, {"Low Cut", 1}, {"Low Freq", 90},
      {"Band 2 Active", 1}, {"Freq 2", 300}, {"Bandwidth 2", 1.5f}, {"Gain 2", -2}}},
    // A broad lift where consonants and attack live, a touch of air above.
    {"Gentle Presence",
     {{"Band 4 Active", 1}, {"Freq 4", 3500}, {"Bandwidth 4", 1.8f}, {"Gain 4", 2.5f},
      {"High Active", 1}, {"High Freq", 10000}, {"High Gain", 1.5f}}},
    // Lows and highs raised as the ear loses them at low listening levels, with headroom kept.
    {"Loudness Curve",
     {{"Pre", -4}, {"Low Active", 1}, {"Low Freq", 100}, {"Low Gain", 6},
      {"High Active", 1}, {"High Freq", 8000}, {"High Gain", 4}}},
    // Subsonics removed, a slight dip in the mud, a little air, and the limiter catching peaks.
    {"Mastering Polish",
     {{"Limiter", 1}, {"Pre", 1.5f}, {"Low Active", 1}, {"Low Cut", 1}, {"Low Freq", 25},
      {"Band 2 Active", 1}, {"Freq 2", 250}, {"Bandwidth 2", 1}, {"Gain 2", -1},
      {"High Active", 1}, {"High Freq", 12000}, {"High Gain", 1.5f}}},
};

// One preset as the object "Preset<i>" of the file: the instance's own state document.
class CPresetWriter : public Quarn::Serialization::ISerialize
{
public:
    explicit CPresetWriter(const Quarn::Audio::Plugin::CAudioPluginInternalsBase& internals) : internals(internals) {}
    bool Serialize(Quarn::Serialization::IWriteDataStream& stream) const override { return internals.Serialize(stream); }

private:
    const Quarn::Audio::Plugin::CAudioPluginInternalsBase& internals;
};

bool Apply(const SPreset& preset, QuarnExt::RTASPlugin::CRTASParamsAdapter& inputs)
{
    // Input 0 is the bypass; the equalizer's parameters follow.
    for (int i = 0; i < inputs.GetCount(); ++i)
        inputs.GetElement(i).SetPluginValue(inputs.Get(i).GetInfo().GetDefault());
    for (const SSetting& setting : preset.settings)
    {
        bool found = false;
        for (int i = 1; i < inputs.GetCount() && !found; ++i)
        {
            const auto& info = inputs.Get(i).GetInfo();
            if (std::strcmp(info.GetName(), setting.name) != 0)
                continue;
            found = true;
            if (!(setting.value >= info.GetMin() && setting.value <= info.GetMax()))
            {
                std::fprintf(stderr, "preset \"%s\": %s = %g is outside %g..%g\n", preset.name, setting.name,
                             double(setting.value), double(info.GetMin()), double(info.GetMax()));
                return false;
            }
            inputs.GetElement(i).SetPluginValue(setting.value);
        }
        if (!found)
        {
            std::fprintf(stderr, "preset \"%s\": no parameter \"%s\"\n", preset.name, setting.name);
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <output file>\n", argv[0]);
        return 2;
    }
    // No static settings: no global settings file is read and no user folder is made.
    Quarn::Audio::Plugin::CAudioPluginInternalsBase internals(new PluginsFilters::CTrilune, 50.0, nullptr, nullptr,
                                                               nullptr);
    QuarnExt::RTASPlugin::CRTASParamsAdapter inputs;
    QuarnExt::RTASPlugin::CRTASParamsAdapter outputs;
    inputs.SetUp(nullptr, internals.GetInputParamInfos(), 1);
    outputs.SetUp(nullptr, internals.GetOutputParamInfos(), inputs.GetCount() + 1);
    internals.ConnectGUI(&inputs, &outputs);

    Quarn::Serialization::CXmlDataObject document("Presets", Quarn::Serialization::XmlLayoutElements);
    const int count = int(sizeof(kPresets) / sizeof(kPresets[0]));
    bool written = document.WriteInt("PresetCount", count);
    for (int i = 0; i < count && written; ++i)
    {
        if (!Apply(kPresets[i], inputs))
        {
            internals.DisconnectGUI();
            return 1;
        }
        internals.SetProgramName(kPresets[i].name);
        char key[32];
        std::snprintf(key, sizeof(key), "Preset%d", i);
        written = document.WriteObject(key, CPresetWriter(internals));
    }
    internals.DisconnectGUI();
    if (!written || !document.SaveToFile(argv[1]))
    {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
