#pragma once

// The factory presets a bundle ships beside it, in "<bundle name> data/Presets/factory.presets":
// an XML document whose "PresetCount" names how many "Preset<i>" objects follow, each a whole
// state document of an instance. The tool applies one as the instance's state chunk, which is
// what the plug-in itself does with a factory preset.

#include <string>
#include <vector>

namespace Platform {
namespace HostTool {

struct SFactoryPreset
{
    std::string name;   // its "progName"
    std::string state;  // the preset's state document, with root "Preset"
};

std::string GetFactoryPresetsPath(const std::string& bundlePath);

// The presets in file order (a missing "Preset<i>" is left out). False with the reason when the
// file cannot be read, is not XML or has no usable "PresetCount".
bool LoadFactoryPresets(const std::string& path, std::vector<SFactoryPreset>& presets, std::string& error);

}  // namespace HostTool
}  // namespace Platform
