/*
 * Gives the run one Trilune internals object whose data and per-user folders sit in a folder made
 * by mkdtemp and removed at exit. Config() builds CFuzzPaths on first use, and its constructor
 * makes that folder; Instance() is built with that config, and DefaultSettings() calls Instance()
 * first so the settings exist. Load caps inputs at 1 MiB before parsing. CheckStateRoundTrip
 * serializes the state to text, parses it and reads it back, aborting on any failure.
 */
#include "fuzz/PluginFuzzSupport.h"

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "Plugins/Trilune/Trilune.h"
#include "Quarn/Audio/Plugin/AudioPluginConfig.h"
#include "Quarn/Audio/Plugin/AudioPluginDataPath.h"

namespace QuarnFuzz {

namespace {

std::string& RunFolder()
{
    static std::string folder;
    return folder;
}

void RemoveRunFolder()
{
    std::error_code error;
    if (!RunFolder().empty())
        std::filesystem::remove_all(RunFolder(), error);
}

const std::string& MakeRunFolder()
{
    if (RunFolder().empty())
    {
        // mkdtemp replaces the six X characters in place, so the pattern must be a writable array.
        char pattern[] = "/tmp/quarn_fuzz_XXXXXX";
        const char* made = mkdtemp(pattern);
        if (made == nullptr)
        {
            std::perror("quarn fuzz: temporary folder");
            abort();
        }
        RunFolder() = made;
        // Per-user lookups through this variable land in the run folder too.
        setenv("XDG_CONFIG_HOME", made, 1);
        std::filesystem::create_directories(RunFolder() + "/data/Presets");
        std::filesystem::create_directories(RunFolder() + "/user");
        // Registered once, only when the folder is first made.
        atexit(RemoveRunFolder);
    }
    return RunFolder();
}

class CFuzzPaths : public Quarn::Audio::Plugin::CAudioPluginFilePathsBase
{
public:
    // Both calls return the same folder; only the first one creates it.
    CFuzzPaths()
        : CAudioPluginFilePathsBase((MakeRunFolder() + "/data").c_str(), (MakeRunFolder() + "/user").c_str())
    {}
};

Quarn::Audio::Plugin::TAudioPluginConfig<CFuzzPaths>& Config()
{
    static Quarn::Audio::Plugin::TAudioPluginConfig<CFuzzPaths> config;
    return config;
}

}  // namespace

Quarn::Audio::Plugin::CAudioPluginDefaultSettings& DefaultSettings()
{
    Instance();  // the instance sets the settings up
    return Config().GetDefaultSettings();
}

Quarn::Audio::Plugin::CAudioPluginInternalsBase& Instance()
{
    static Quarn::Audio::Plugin::CAudioPluginInternalsBase internals(new PluginsFilters::CTrilune, 50.0, nullptr,
                                                                     nullptr, &Config());
    return internals;
}

bool Load(Quarn::Serialization::CXmlDataObject& document, const uint8_t* data, size_t size)
{
    // 1u << 20 is 1048576 bytes; the cap also keeps the int cast below in range.
    if (size > (1u << 20))
        return false;
    return document.LoadFromBuffer(reinterpret_cast<const char*>(data), static_cast<int>(size));
}

void CheckStateRoundTrip()
{
    Quarn::Audio::Plugin::CAudioPluginInternalsBase& internals = Instance();
    Quarn::Serialization::CXmlDataObject written("Preset", Quarn::Serialization::XmlLayoutElements);
    if (!internals.Serialize(written))
        abort();
    char* text = nullptr;
    written.SaveToString(text);
    std::unique_ptr<char[]> owned(text);
    // A null text means the document could not be written.
    if (text == nullptr)
        abort();
    Quarn::Serialization::CXmlDataObject back("Preset", Quarn::Serialization::XmlLayoutElements);
    // The text is NUL-terminated, so its length is found by scanning for the terminator.
    if (!back.LoadFromBuffer(text, static_cast<int>(std::char_traits<char>::length(text))) ||
        !internals.DeSerialize(back))
    {
        std::fprintf(stderr, "the state written after a damaged document does not read back:\n%s\n", text);
        abort();
    }
}

}  // namespace QuarnFuzz
