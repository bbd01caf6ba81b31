#include "Platform/Host/Tool/FactoryPresets.h"

#include <tinyxml.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

#include "Platform/Files/RegularFile.h"
#include "Platform/Files/XmlDocumentFile.h"

namespace Platform {
namespace HostTool {
namespace {

// The plug-in's own limit for this file (kFactoryPresetsFileLimit of its framework).
const size_t kPresetsFileLimit = 16 * 1024 * 1024;

const char* ChildText(const TiXmlElement& parent, const char* name)
{
    const TiXmlElement* child = parent.FirstChildElement(name);
    const char* text = child != nullptr ? child->GetText() : nullptr;
    return text != nullptr ? text : "";
}

// The number of an element named as the plug-in names a preset: "Preset" and a decimal number
// without leading zeros.
bool ReadPresetNumber(const char* name, long& number)
{
    static const char prefix[] = "Preset";
    if (std::strncmp(name, prefix, sizeof prefix - 1) != 0)
    {
        return false;
    }
    const char* digits = name + sizeof prefix - 1;
    if (*digits < '0' || *digits > '9' || (*digits == '0' && digits[1] != '\0'))
    {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    number = std::strtol(digits, &end, 10);
    return *end == '\0' && errno == 0;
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
    // Read as the plug-in reads it, within its size and the limits of every data document, so a
    // file that the plug-in refuses is refused here too, before any document is built.
    std::string content;
    const char* reason = nullptr;
    if (!ReadXmlDocumentText(path.c_str(), kPresetsFileLimit, kDataDocumentLimits, content, &reason))
    {
        error = "cannot read " + path + ": " + (reason != nullptr ? reason : kFileUnreadable);
        return false;
    }
    // The plug-in's documents keep their white space, so the texts of a preset reach the instance
    // as they stand.
    TiXmlBase::SetCondenseWhiteSpace(false);
    content.append(kXmlParsePadding, '\0');
    TiXmlDocument document;
    document.Parse(content.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
    const TiXmlElement* root = document.RootElement();
    if (document.Error() || root == nullptr)
    {
        error = "cannot read " + path + ": " + kXmlMalformed;
        return false;
    }
    const char* countText = ChildText(*root, "PresetCount");
    char* end = nullptr;
    errno = 0;
    long count = std::strtol(countText, &end, 10);
    if (end == countText || *end != '\0' || errno != 0 || count < 0)
    {
        error = path + " has no usable preset count";
        return false;
    }
    // One walk over the children: the presets the file holds below its count, in the order of
    // their numbers (the first element of a number, as the plug-in reads it). A count is only a
    // number; what the file holds is what is offered.
    std::map<long, const TiXmlElement*> held;
    for (const TiXmlElement* child = root->FirstChildElement(); child != nullptr; child = child->NextSiblingElement())
    {
        long number = 0;
        if (ReadPresetNumber(child->Value(), number) && number < count)
        {
            held.emplace(number, child);
        }
    }
    std::vector<SFactoryPreset> read;
    read.reserve(held.size());
    for (const auto& entry : held)
    {
        SFactoryPreset preset;
        preset.name = ChildText(*entry.second, "progName");
        std::unique_ptr<TiXmlElement> state(static_cast<TiXmlElement*>(entry.second->Clone()));
        state->SetValue("Preset");
        TiXmlPrinter printer;
        printer.SetStreamPrinting();
        state->Accept(&printer);
        preset.state = printer.Str();
        read.push_back(preset);
    }
    presets.swap(read);
    return true;
}

}  // namespace HostTool
}  // namespace Platform
