/*
 * Builds the factory preset lists an editor's menu offers, from two sources: the "Preset<i>"
 * objects of the instance's factory presets document and the built-in presets of its DSP object.
 * Each entry keeps only the instance and an index, and looks its source up again on every GetName
 * and Apply. An entry whose index no longer matches anything gives an empty name and does nothing.
 * The XML list comes from one pass over the document's child names, which are filtered, sorted,
 * deduplicated and then capped.
 */
#include "Quarn/Audio/Plugin/Preset.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Quarn/Audio/DSP/LegacyPresets.h"
#include "Quarn/Audio/Plugin/AudioPluginInternals.h"
#include "Quarn/Core/Random.h"

namespace Quarn {
namespace Audio {
namespace Plugin {

namespace {

const char kPresetKeyPrefix[] = "Preset";

std::string PresetKey(int index)
{
    // Index 3 gives "Preset3"; ReadPresetNumber reads such keys back.
    return kPresetKeyPrefix + std::to_string(index);
}

// The number of a key PresetKey makes: "Preset" and a decimal number without leading zeros that
// an int holds.
bool ReadPresetNumber(const std::string& key, int& number)
{
    // sizeof counts the terminator, so prefix is 6. Ten digits cover every int and cannot overflow
    // a long long: "Preset0" is read, "Preset012" is refused for its leading zero, and
    // "Preset2147483648" passes the length test but fails the range test.
    const size_t prefix = sizeof kPresetKeyPrefix - 1;
    if (key.size() <= prefix || key.size() > prefix + 10 || key.compare(0, prefix, kPresetKeyPrefix) != 0 ||
        (key[prefix] == '0' && key.size() > prefix + 1))
        return false;
    long long value = 0;
    for (size_t i = prefix; i < key.size(); ++i)
    {
        if (key[i] < '0' || key[i] > '9')
            return false;
        value = value * 10 + (key[i] - '0');
    }
    if (value > std::numeric_limits<int>::max())
        return false;
    number = int(value);
    return true;
}

// Null without internals, without a DSP object, or for an index outside the built-in list.
const DSP::ILegacyPreset* FindLegacyPreset(const CAudioPluginInternalsBase* internals, int index)
{
    if (internals == nullptr || internals->GetFilter() == nullptr)
        return nullptr;
    const DSP::ILegacyPresets& presets = internals->GetFilter()->GetLegacyPresets();
    if (index < 0 || index >= presets.GetCount())
        return nullptr;
    return presets.Get(index);
}

// A preset with fewer values than parameters leaves the rest at 0.
float ValueOf(const DSP::IConstParamsValues& values, int index)
{
    return index >= 0 && index < values.GetCount() ? values.GetValue(index) : 0.0f;
}

}  // namespace

const char* CAudioPluginXMLPreset::GetName() const
{
    if (internals == nullptr)
        return "";
    CProgramNameDeSerializer reader;
    if (internals->GetFactoryPresetsDocument().ReadObject(PresetKey(index).c_str(), reader))
        name = reader.GetName();
    return name.GetCString();
}

void CAudioPluginXMLPreset::Apply()
{
    if (internals == nullptr)
        return;
    internals->GetFactoryPresetsDocument().ReadObject(PresetKey(index).c_str(), *internals);
}

const char* CAudioPluginLegacyPreset::GetName() const
{
    const DSP::ILegacyPreset* preset = FindLegacyPreset(internals, index);
    const char* name = preset != nullptr ? preset->GetName() : nullptr;
    return name != nullptr ? name : "";
}

void CAudioPluginLegacyPreset::Apply()
{
    const DSP::ILegacyPreset* preset = FindLegacyPreset(internals, index);
    if (preset == nullptr)
        return;
    IPluginParams* params = internals->GetInputParams();
    if (params != nullptr && params->GetCount() > 0)
    {
        params->Get(0).SetValue(0.0f);
        const DSP::IConstParamsValues& values = preset->GetValues();
        const int count = params->GetCount();
        if (preset->GetKind() == DSP::CLegacyPreset::eKindValues)
        {
            // Preset values skip the bypass, so parameter k takes value k - 1: with 4 parameters,
            // parameters 1 to 3 take values 0 to 2, and any value the preset lacks is 0.
            for (int k = 1; k < count; ++k)
                params->Get(k).SetValue(ValueOf(values, k - 1));
        }
        else if (preset->GetKind() == DSP::CLegacyPreset::eKindRandom)
        {
            // In a random preset the values are marks: a zero leaves its parameter as it is, and
            // anything else draws a value between the parameter's min and max.
            Core::CRandom::SeedRandom();
            for (int k = 1; k < count; ++k)
            {
                if (ValueOf(values, k - 1) == 0.0f)
                    continue;
                const DataModel::Objects::IConstParamInfo& info = params->Get(k).GetInfo();
                params->Get(k).SetValue(Core::CRandom::RandomFloat(info.GetMin(), info.GetMax()));
            }
        }
    }
    // The name is applied even when there are no input parameters to set.
    internals->SetProgramName(preset->GetName());
}

CAudioPluginXMLPresets::CAudioPluginXMLPresets(CAudioPluginInternalsBase* internals) : claimedCount(0), heldCount(0)
{
    const Serialization::CXmlDataObject& document = internals->GetFactoryPresetsDocument();
    // A missing or negative count becomes 0, so no key qualifies below.
    if (!document.ReadInt("PresetCount", claimedCount) || claimedCount < 0)
        claimedCount = 0;
    std::vector<int> held;
    for (const std::string& name : document.GetChildValueNames())
    {
        int number = 0;
        // Only keys below the claimed count qualify: with "PresetCount" 3 and keys Preset0,
        // Preset2 and Preset5, held is {0, 2} and the entries use indexes 0 and 2.
        if (ReadPresetNumber(name, number) && number < claimedCount)
            held.push_back(number);
    }
    // The first object of a number is the one its key reads.
    std::sort(held.begin(), held.end());
    held.erase(std::unique(held.begin(), held.end()), held.end());
    heldCount = int(held.size());
    // heldCount keeps the full number; only the entries are capped at kMaxXMLPresets.
    const int count = heldCount < kMaxXMLPresets ? heldCount : kMaxXMLPresets;
    SetSize(count);
    for (int i = 0; i < count; ++i)
        GetElement(i).Set(internals, held[size_t(i)]);
}

CAudioPluginXMLPresets::~CAudioPluginXMLPresets() {}

CAudioPluginLegacyPresets::CAudioPluginLegacyPresets(CAudioPluginInternalsBase* internals)
{
    // No DSP object means no entries; a negative count is treated as 0.
    const int count = internals->GetFilter() != nullptr ? internals->GetFilter()->GetLegacyPresets().GetCount() : 0;
    SetSize(count > 0 ? count : 0);
    for (int i = 0; i < count; ++i)
        GetElement(i).Set(internals, i);
}

CAudioPluginLegacyPresets::~CAudioPluginLegacyPresets() {}

CProgramNameDeSerializer::CProgramNameDeSerializer() {}

CProgramNameDeSerializer::~CProgramNameDeSerializer() {}

bool CProgramNameDeSerializer::DeSerialize(const Serialization::IReadDataStream& stream)
{
    char* text = nullptr;
    const bool read = stream.ReadString("progName", text);
    // The string read goes to name through Attach; on a failed read name gets null instead.
    name.Attach(read ? text : nullptr);
    return read;
}

}  // namespace Plugin
}  // namespace Audio
}  // namespace Quarn
