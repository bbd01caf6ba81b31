#include "Platform/Host/Tool/FactoryPresets.h"

#include <tinyxml.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

#include "Platform/Host/Tool/ToolFiles.h"

namespace Platform {
namespace HostTool {
namespace {

const size_t kPresetsFileLimit = 64 * 1024 * 1024;
// More presets than a file of the limit could hold.
const long kMaximumPresetCount = 1000000;

const char* ChildText(const TiXmlElement& parent, const char* name)
{
    const TiXmlElement* child = parent.FirstChildElement(name);
    const char* text = child != nullptr ? child->GetText() : nullptr;
    return text != nullptr ? text : "";
}

}  // namespace

std::string GetFactoryPresetsPath(const std::string& bundlePath)
{
    std::string::size_type slash = bundlePath.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : bundlePath.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? bundlePath : bundlePath.substr(slash + 1);
    std::string::size_type dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0)
    {
        name.erase(dot);
    }
    return folder + name + " data/Presets/factory.presets";
}

bool LoadFactoryPresets(const std::string& path, std::vector<SFactoryPreset>& presets, std::string& error)
{
    std::string content;
    if (!ReadSmallFile(path, kPresetsFileLimit, content, error))
    {
        return false;
    }
    TiXmlDocument document;
    document.Parse(content.c_str());
    const TiXmlElement* root = document.RootElement();
    if (document.Error() || root == nullptr)
    {
        error = path + " is not an XML document";
        return false;
    }
    const char* countText = ChildText(*root, "PresetCount");
    char* end = nullptr;
    errno = 0;
    long count = std::strtol(countText, &end, 10);
    if (end == countText || *end != '\0' || errno != 0 || count < 0 || count > kMaximumPresetCount)
    {
        error = path + " has no usable preset count";
        return false;
    }
    std::vector<SFactoryPreset> read;
    for (long index = 0; index < count; ++index)
    {
        const TiXmlElement* preset = root->FirstChildElement("Preset" + std::to_string(index));
        if (preset == nullptr)
        {
            continue;
        }
        SFactoryPreset entry;
        entry.name = ChildText(*preset, "progName");
        std::unique_ptr<TiXmlElement> state(static_cast<TiXmlElement*>(preset->Clone()));
        state->SetValue("Preset");
        TiXmlPrinter printer;
        printer.SetStreamPrinting();
        state->Accept(&printer);
        entry.state = printer.Str();
        read.push_back(entry);
    }
    presets.swap(read);
    return true;
}

}  // namespace HostTool
}  // namespace Platform
