// Reading the plug-in's own files at their largest: a factory presets file of 30,000 small presets
// that claims a million (read by the tool and by the plug-in when it makes an instance), and a
// global settings file holding the most nodes any document may hold. Each is read in time linear
// in its size; the goal is well under a second.

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Platform/Host/Tool/FactoryPresets.h"
#include "Plugins/Trilune/Trilune.h"
#include "Quarn/Audio/Plugin/AudioPluginConfig.h"
#include "Quarn/Audio/Plugin/AudioPluginInternals.h"
#include "bench/BenchSupport.h"

namespace QuarnBench {
namespace {

// A folder of this run's own, holding "Bench data/Presets/factory.presets" and "user/global.pref",
// removed when the program ends.
const std::string& Folder()
{
    // Never destroyed: the exit handler is the last to read it.
    static const std::string* folder = [] {
        char pattern[] = "/tmp/quarn-bench-files-XXXXXX";
        if (mkdtemp(pattern) == nullptr)
            return new std::string("/tmp");
        const std::string made = pattern;
        mkdir((made + "/Bench data").c_str(), 0700);
        mkdir((made + "/Bench data/Presets").c_str(), 0700);
        mkdir((made + "/user").c_str(), 0700);
        std::atexit([] { std::filesystem::remove_all(Folder()); });
        return new std::string(made);
    }();
    return *folder;
}

std::string PresetsPath()
{
    return Folder() + "/Bench data/Presets/factory.presets";
}

// 30,000 presets of a name and a gain each (1.6 MB), after a count of a million.
void WriteLargePresetsFile()
{
    std::ofstream file(PresetsPath(), std::ios::binary | std::ios::trunc);
    file << "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<Presets><PresetCount>1000000</PresetCount>";
    for (int i = 0; i < 30000; ++i)
    {
        const std::string key = "Preset" + std::to_string(i);
        file << "<" << key << "><progName>P" << i << "</progName></" << key << ">";
    }
    file << "</Presets>";
}

class CBenchPaths : public Quarn::Audio::Plugin::CAudioPluginFilePathsBase
{
public:
    CBenchPaths() : CAudioPluginFilePathsBase((Folder() + "/Bench data").c_str(), (Folder() + "/user").c_str()) {}
};

typedef Quarn::Audio::Plugin::TAudioPluginConfig<CBenchPaths> CBenchConfig;

void ToolReadsPresets(benchmark::State& state)
{
    WriteLargePresetsFile();
    std::vector<Platform::HostTool::SFactoryPreset> presets;
    std::string error;
    const std::size_t before = AllocationCount();
    for (auto _ : state)
    {
        Platform::HostTool::LoadFactoryPresets(PresetsPath(), presets, error);
        benchmark::DoNotOptimize(presets.data());
    }
    SetOperationCounters(state, AllocationCount() - before);
    state.SetLabel(std::to_string(presets.size()) + " presets");
}

// The instance's making with the file in its data folder, whose presets it reads; the first
// thousand are named as the editor's menu names them.
void PlugInReadsPresets(benchmark::State& state)
{
    WriteLargePresetsFile();
    CBenchConfig config;
    int count = 0;
    const std::size_t before = AllocationCount();
    for (auto _ : state)
    {
        Quarn::Audio::Plugin::CAudioPluginInternalsBase internals(new PluginsFilters::CTrilune, 50.0, nullptr, nullptr,
                                                                  &config);
        Quarn::Audio::Plugin::IPresets& presets = *internals.GetPresets();
        count = presets.GetCount();
        for (int i = 0; i < count; ++i)
            benchmark::DoNotOptimize(presets.Get(i).GetName());
    }
    SetOperationCounters(state, AllocationCount() - before);
    state.SetLabel(std::to_string(count) + " presets offered");
}

// Settings whose input list has 19,000 entries of a channel and a number: 95,000 nodes, near the
// 100,000 a document may hold (1.3 MB). The equalizer reads its 36 entries of them.
void PlugInReadsSettings(benchmark::State& state)
{
    {
        std::ofstream file(Folder() + "/user/global.pref", std::ios::binary | std::ios::trunc);
        file << "<?xml version=\"1.0\" encoding=\"utf-8\" "
                "?>\n<GlobalSettings><version>3</version><skinFile>Skins/default.xml"
                "</skinFile><inputCCSettings><itemCount>19000</itemCount>";
        for (int i = 0; i < 19000; ++i)
        {
            const std::string key = "item" + std::to_string(i);
            file << "<" << key << "><channel>1</channel><number>" << i % 128 << "</number></" << key << ">";
        }
        file << "</inputCCSettings><outputRefreshRate>25</outputRefreshRate></GlobalSettings>";
    }
    CBenchPaths paths;
    Quarn::Audio::Plugin::CAudioPluginDefaultSettings settings(paths);
    PluginsFilters::CTrilune reference;
    settings.SetParamInfos(reference.GetInputParamInfos(), reference.GetOutputParamInfos());
    const std::size_t before = AllocationCount();
    for (auto _ : state)
    {
        settings.Load();
        benchmark::DoNotOptimize(settings.GetOutputRefreshRate());
    }
    SetOperationCounters(state, AllocationCount() - before);
    state.SetLabel(settings.GetOutputRefreshRate() == 25.0 ? "read" : "refused");
}

struct CRegistration
{
    CRegistration()
    {
        RegisterOperation(46, "files_presets_tool",
                          "factory presets, 30,000 of 1,000,000 claimed (1.6 MB): the tool's read", ToolReadsPresets);
        RegisterOperation(47, "files_presets_plugin",
                          "factory presets, 30,000 of 1,000,000 claimed (1.6 MB): an instance made, its menu named",
                          PlugInReadsPresets);
        RegisterOperation(48, "files_settings", "global settings of 19,000 list entries, near the most nodes (1.3 MB)",
                          PlugInReadsSettings);
    }
} registration;

}  // namespace
}  // namespace QuarnBench
