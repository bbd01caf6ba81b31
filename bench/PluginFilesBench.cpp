// Reading the plug-in's own files at their largest: a factory presets file of 30,000 small presets
// that claims a million (read by the tool and by the plug-in when it makes an instance), and a
// global settings file holding the most nodes any document may hold. Each is read in time linear
// in its size; the goal is well under a second. Then files past the limits (below), refused.

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Platform/Carbon/Log.h"
#include "Platform/Host/Tool/FactoryPresets.h"
#include "Plugins/Trilune/Trilune.h"
#include "Quarn/Audio/Plugin/AudioPluginConfig.h"
#include "Quarn/Audio/Plugin/AudioPluginInternals.h"
#include "QuarnExt/RTASPlugin/RTASParamAdapter.h"
#include "bench/BenchSupport.h"
#include "tests/HostileModels.h"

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

// Files past the plug-in's limits, refused as they are read: a presets file of 16 MB of empty
// elements (its size limit) around one preset, by the tool and by an instance, and an instance whose
// Model/model.model is past the load's account, which it says once. Each is refused in time linear
// in the file's size and with a few allocations, never by building the whole document first.

// One preset, then empty elements up to 16 MB.
void WriteEmptyElementsPresetsFile()
{
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<Presets><PresetCount>1</PresetCount>"
                       "<Preset0><progName>Held</progName></Preset0>";
    const std::size_t limit = Quarn::Audio::Plugin::kFactoryPresetsFileLimit;
    text.reserve(limit);
    while (text.size() + 4 + 10 <= limit)
        text += "<x/>";
    text += "</Presets>";
    std::ofstream(PresetsPath(), std::ios::binary | std::ios::trunc) << text;
}

void ToolRefusesEmptyElements(benchmark::State& state)
{
    WriteEmptyElementsPresetsFile();
    std::vector<Platform::HostTool::SFactoryPreset> presets;
    std::string error;
    bool read = false;
    const std::size_t before = AllocationCount();
    for (auto _ : state)
    {
        read = Platform::HostTool::LoadFactoryPresets(PresetsPath(), presets, error);
        benchmark::DoNotOptimize(presets.data());
    }
    SetOperationCounters(state, AllocationCount() - before);
    state.SetLabel(read ? std::to_string(presets.size()) + " presets, read" : "refused");
}

void PlugInRefusesEmptyElements(benchmark::State& state)
{
    WriteEmptyElementsPresetsFile();
    CBenchConfig config;
    std::string offered;
    const std::size_t before = AllocationCount();
    for (auto _ : state)
    {
        Quarn::Audio::Plugin::CAudioPluginInternalsBase internals(new PluginsFilters::CTrilune, 50.0, nullptr, nullptr,
                                                                  &config);
        Quarn::Audio::Plugin::IPresets& presets = *internals.GetPresets();
        offered = presets.GetCount() > 0 ? presets.Get(0).GetName() : "";
    }
    SetOperationCounters(state, AllocationCount() - before);
    state.SetLabel(offered == "Held" ? "read" : "refused");
}

// A data folder of its own, holding only Model/model.model.
class CModelBenchPaths : public Quarn::Audio::Plugin::CAudioPluginFilePathsBase
{
public:
    CModelBenchPaths() : CAudioPluginFilePathsBase((Folder() + "/Model data").c_str(), (Folder() + "/user").c_str()) {}
};

// The instance's making and its connection to a host's parameters, which loads its model on the
// models' worker loop: wall time, in milliseconds. The refusal is said once in the process, by the
// first instance.
void PlugInRefusesModel(benchmark::State& state)
{
    std::filesystem::create_directories(Folder() + "/Model data/Model");
    std::ofstream(Folder() + "/Model data/Model/model.model", std::ios::binary | std::ios::trunc)
        << "<MODEL>" << TestSupport::CollectionOfRepeatedParams() << "</MODEL>";
    Quarn::Audio::Plugin::TAudioPluginConfig<CModelBenchPaths> config;
    static int said = 0;
    Platform::SetLogSink([](const char* line) { said += std::strstr(line, "was refused") != nullptr; });
    bool refused = true;
    double total = 0.0;
    for (auto _ : state)
    {
        const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
        Quarn::Audio::Plugin::CAudioPluginInternalsBase internals(new PluginsFilters::CTrilune, 50.0, nullptr, nullptr,
                                                                  &config);
        QuarnExt::RTASPlugin::CRTASParamsAdapter inputs, outputs;
        inputs.SetUp(nullptr, internals.GetInputParamInfos(), 1);
        outputs.SetUp(nullptr, internals.GetOutputParamInfos(), 37);
        internals.ConnectGUI(&inputs, &outputs);
        refused = refused && internals.GetPluginModel().GetModel() == nullptr &&
                  internals.GetPluginModel().GetLoadReport()[0] != '\0';
        internals.DisconnectGUI();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        total += seconds;
    }
    Platform::SetLogSink(nullptr);
    if (!refused || said != 1)
        state.SkipWithError(refused ? "the refusal was not said once" : "the model file was not refused");
    SetFigure(state, 1e3 * total / double(state.iterations()));
}

struct CRegistration
{
    CRegistration()
    {
        RegisterOperation(48, "files_presets_empty_tool",
                          "factory presets, 16 MB of empty elements around one preset: the tool's read",
                          ToolRefusesEmptyElements);
        RegisterOperation(48, "files_presets_empty_plugin",
                          "factory presets, 16 MB of empty elements around one preset: an instance made",
                          PlugInRefusesEmptyElements);
        RegisterFigure(200, "plugin_model_refused_instance",
                       "Model/model.model past the account (256 REPEATs of 1990 PARAMs): an instance made, the "
                       "refusal said",
                       "ms", 1000.0, false, 3, PlugInRefusesModel);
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
