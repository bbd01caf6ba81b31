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

// The presets in the order of their numbers: each "Preset<i>" the file holds with i below its
// "PresetCount" (a missing one is left out), as the plug-in offers them, found in one walk over
// the file. False with the reason when the file is not a regular file of at most the plug-in's
// limit, is not XML or has no usable "PresetCount". The plug-in itself logs a count above what
// the file holds.
bool LoadFactoryPresets(const std::string& path, std::vector<SFactoryPreset>& presets, std::string& error);

}  // namespace HostTool
}  // namespace Platform
