// The host path: (h) the stereo bundle rendered through the test host (selectors, published
// render routine, the adapter's render, the bypass manager) beside (e), the same stereo DSP object
// run directly, both on the static settings of case a; and the cost of saving and of restoring an
// instance's state through the host's chunk calls, over every chunk the instance announces.

#include <chrono>
#include <cstring>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "HostPluginLibrary/Processes/PluginControl.h"
#include "Platform/Host/TestHost.h"
#include "Platform/Host/TestHostInstance.h"
#include "Plugins/Trilune/Trilune.h"
#include "bench/BenchSupport.h"
#include "bench/EqualizerSettings.h"

namespace QuarnBench {
namespace {

// The stereo bundle, loaded once for the whole run as a host session keeps it, with its per-user
// settings in a folder of the run's own and a host that takes any block length. It stays loaded
// until the program ends.
const Platform::CTestHostBundle& StereoBundle()
{
    static const Platform::CTestHostBundle* bundle = [] {
        UseTemporaryUserFolder();
        Platform::RegisterStandInFrameworks();
        Platform::SetHostTakesAnyBlockLength(true);
        auto* loaded = new Platform::CTestHostBundle(std::string(TRILUNE_BUNDLE_DIR) + "/TriluneStereo.so");
        loaded->SetSampleRate(int32_t(kSampleRate));
        return loaded;
    }();
    return *bundle;
}

// One stereo instance with case a's settings sent as host automation, warmed up as the table's
// rows are: each call renders one block of n samples of noise through the host path.
class CHostedEqualizer
{
public:
    explicit CHostedEqualizer(int n) : instance(StereoBundle()), n(n), buffers(4, std::vector<float>(size_t(n)))
    {
        if (!instance.IsValid() || !instance.HasVariableBlockSize())
            return;
        const std::vector<int32_t> controls = StaticSettingsAsControls();
        for (size_t c = 0; c < controls.size(); ++c)
            instance.SetControl(int32_t(c) + 2, controls[c]);
        for (int c = 0; c < 2; ++c)
        {
            buffers[size_t(c)].assign(Noise(c), Noise(c) + n);
            inputs[c] = buffers[size_t(c)].data();
            outputs[c] = buffers[size_t(2 + c)].data();
        }
        ready = true;
        for (int i = 0; i < 8 + int(0.1 * kSampleRate) / n; ++i)
            ready = ready && instance.Render(inputs, outputs, n);
    }
    bool IsReady() const { return ready; }
    void operator()() { instance.Render(inputs, outputs, n); }
    Platform::CTestHostInstance& GetInstance() { return instance; }

private:
    Platform::CTestHostInstance instance;
    int n;
    std::vector<std::vector<float>> buffers;  // the inputs, then the outputs
    float* inputs[2] = {};
    float* outputs[2] = {};
    bool ready = false;
};

void HostedStereo(benchmark::State& state)
{
    CHostedEqualizer equalizer(int(state.range(0)));
    if (!equalizer.IsReady())
    {
        state.SkipWithError("the stereo bundle did not render through the test host");
        return;
    }
    // Warmed up as it was made.
    TimeBlocks(state, 2, 0, [&] { equalizer(); });
}

// Blocks of one kind run in a row in a paired measurement, each kind timed on its own: enough for
// the host path's first block after the other kind's burst, which finds the host's, the adapter's
// and the bundle's code and data out of the caches, to be a small share of its time (with 8 the
// paired figure read about 8 % above the table's rows: a cost of the alternation that a host
// running one instance never pays).
const int kBurst = 32;

void PairHostedWithDirect(benchmark::State& state)
{
    const int n = int(state.range(0));
    CHostedEqualizer hosted(n);
    const std::function<void()> direct = StereoEqualizerBlocks(n);
    if (!hosted.IsReady())
    {
        state.SkipWithError("the stereo bundle did not render through the test host");
        return;
    }
    double hostedSeconds = 0.0, directSeconds = 0.0;
    for (auto _ : state)
    {
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kBurst; ++i)
            hosted();
        auto middle = std::chrono::steady_clock::now();
        for (int i = 0; i < kBurst; ++i)
            direct();
        auto end = std::chrono::steady_clock::now();
        hostedSeconds += std::chrono::duration<double>(middle - start).count();
        directSeconds += std::chrono::duration<double>(end - middle).count();
        benchmark::ClobberMemory();
    }
    SetRatio(state, hostedSeconds, directSeconds);
}

// The instance's state, every announced chunk, saved (size asked, record filled) or restored.
void StateChunks(benchmark::State& state, bool restore)
{
    CHostedEqualizer equalizer(512);
    if (!equalizer.IsReady())
    {
        state.SkipWithError("the stereo bundle did not render through the test host");
        return;
    }
    const Platform::CTestHostInstance& instance = equalizer.GetInstance();
    const std::vector<uint32_t> ids = instance.GetChunkIDs();
    std::map<uint32_t, std::vector<uint8_t>> saved;
    for (uint32_t id : ids)
        saved[id] = instance.SaveChunk(id);
    const std::size_t before = AllocationCount();
    for (auto _ : state)
    {
        for (auto& chunk : saved)
        {
            if (restore)
                benchmark::DoNotOptimize(instance.RestoreChunk(chunk.first, chunk.second));
            else
                chunk.second = instance.SaveChunk(chunk.first);
        }
        benchmark::ClobberMemory();
    }
    SetOperationCounters(state, AllocationCount() - before);
    std::string label;
    for (const auto& chunk : saved)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            label += char((chunk.first >> shift) & 0xff);
        label += " " + std::to_string(chunk.second.size()) + " bytes ";
    }
    state.SetLabel(label);
}

// States a stranger may hand over, each made from the instance's own saved state by a change
// inside its text (the GUI entry, where the editor's state is read): they are refused before
// TinyXML sees them, or read whole, within a second at most.
enum EHostileState
{
    eWideElement,   // 2.3 MB: the GUI element with 200,000 attributes (refused)
    eManyElements,  // 4 MB: a million small elements before the GUI entry (refused)
    eMostNodes,     // 100,000 nodes, the most a state may hold: small elements (restored)
    eLongList       // the same in the editor's state: a list of 19,950 values, each read by name (restored)
};

std::string HostileStateText(const std::string& saved, EHostileState kind)
{
    const size_t gui = saved.find("<GUI>");
    if (gui == std::string::npos)
        return std::string();
    const auto repeated = [](const std::string& piece, size_t count) {
        std::string text;
        text.reserve(piece.size() * count);
        for (size_t i = 0; i < count; ++i)
            text += piece;
        return text;
    };
    // The saved state's own nodes stay far below 150; the rest make up the 100,000.
    const size_t savedNodes = 150;
    switch (kind)
    {
    case eWideElement:
    {
        std::string attributes;
        for (int i = 0; i < 200000; ++i)
            attributes += " a" + std::to_string(i) + "=\"0\"";
        return saved.substr(0, gui) + "<GUI" + attributes + ">" + saved.substr(gui + 5);
    }
    case eManyElements:
        return saved.substr(0, gui) + repeated("<a/>", 1000000) + saved.substr(gui);
    case eMostNodes:
        return saved.substr(0, gui) + repeated("<a/>", 100000 - savedNodes) + saved.substr(gui);
    case eLongList:
    {
        const size_t count = (100000 - savedNodes) / 5;
        std::string list = "<GUI><useDefault>1</useDefault><version>2</version><state><version>2</version><paramStates>"
                           "<paramCount>" + std::to_string(count) + "</paramCount>";
        for (size_t i = 0; i < count; ++i)
        {
            const std::string key = "param" + std::to_string(i);
            list += "<" + key + "><name>p" + std::to_string(i) + "</name><value>0.5</value></" + key + ">";
        }
        list += "</paramStates></state></GUI>";
        const size_t end = saved.find("</GUI>", gui);
        return end == std::string::npos ? std::string() : saved.substr(0, gui) + list + saved.substr(end + 6);
    }
    }
    return std::string();
}

// The restore of one hostile state through the host's chunk call; the label tells the text's
// size and the host's answer.
void HostileStateRestore(benchmark::State& state, EHostileState kind)
{
    CHostedEqualizer equalizer(512);
    if (!equalizer.IsReady())
    {
        state.SkipWithError("the stereo bundle did not render through the test host");
        return;
    }
    const Platform::CTestHostInstance& instance = equalizer.GetInstance();
    const uint32_t id = 0x6476726E;  // "dvrn", the plug-in's state
    const std::vector<uint8_t> saved = instance.SaveChunk(id);
    if (saved.size() <= size_t(kChunkHeaderSize))
    {
        state.SkipWithError("the instance saved no state");
        return;
    }
    const std::string text = HostileStateText(std::string(saved.begin() + kChunkHeaderSize, saved.end() - 1), kind);
    // The saved record's header (the host's part), the text and its NUL, the size at byte 0.
    std::vector<uint8_t> chunk(size_t(kChunkHeaderSize) + text.size() + 1, 0);
    std::memcpy(chunk.data(), saved.data(), size_t(kChunkHeaderSize));
    std::memcpy(chunk.data() + kChunkHeaderSize, text.data(), text.size());
    const int32_t size = int32_t(chunk.size());
    std::memcpy(chunk.data(), &size, sizeof size);
    int32_t result = 0;
    const std::size_t before = AllocationCount();
    for (auto _ : state)
    {
        result = instance.RestoreChunk(id, chunk);
        benchmark::DoNotOptimize(result);
    }
    SetOperationCounters(state, AllocationCount() - before);
    state.SetLabel(std::to_string(text.size()) + " bytes, " + (result == 0 ? "restored" : "refused"));
}

}  // namespace

std::vector<int32_t> StaticSettingsAsControls()
{
    PluginsFilters::CTrilune reference;
    const auto& infos = reference.GetInputParamInfos();
    const std::vector<float> settings = StaticSettings();
    std::vector<int32_t> controls;
    // Control 1 is the bypass; the equalizer's parameters follow in their order.
    for (int p = 0; p < infos.GetCount(); ++p)
        controls.push_back(RangeValueToLong(settings[size_t(p)], infos.Get(p).GetMin(), infos.Get(p).GetMax()));
    return controls;
}

namespace {

struct CRegistration
{
    CRegistration()
    {
        RegisterCase(29, "host_h_stereo", "h. e through the test host (the stereo bundle)", HostedStereo);
        RegisterPair("pair_h_e", PairHostedWithDirect);
        RegisterPair("pair_h_e", PairHostedWithDirect, 64);
        RegisterOperation(40, "state_save", "state save: every announced chunk, size and fill",
                          [](benchmark::State& s) { StateChunks(s, false); });
        RegisterOperation(41, "state_restore", "state restore: every announced chunk",
                          [](benchmark::State& s) { StateChunks(s, true); });
        RegisterOperation(42, "state_restore_wide", "state restore: 2.3 MB, an element of 200,000 attributes (refused)",
                          [](benchmark::State& s) { HostileStateRestore(s, eWideElement); });
        RegisterOperation(43, "state_restore_elements", "state restore: 4 MB, a million small elements (refused)",
                          [](benchmark::State& s) { HostileStateRestore(s, eManyElements); });
        RegisterOperation(44, "state_restore_most_nodes", "state restore: 100,000 nodes, the most a state may hold",
                          [](benchmark::State& s) { HostileStateRestore(s, eMostNodes); });
        RegisterOperation(45, "state_restore_long_list",
                          "state restore: 100,000 nodes, the editor's state a list of 19,950 values",
                          [](benchmark::State& s) { HostileStateRestore(s, eLongList); });
    }
} registration;

}  // namespace
}  // namespace QuarnBench
