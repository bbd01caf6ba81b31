// The stereo bundle's editor on its default skin, as a user meets it: the instance is made in this
// process by the bundle's own main file (compiled into this program; its data folder is the
// stereo bundle's, linked beside the program), through the host library's process group as the
// host makes it, and the editor is attached to a headless window as the host's view attaches it.
// Figures: the skin's load (parse, build, first draw) in a fresh process and again with the
// process's caches filled, a full redraw, the GUI thread's share of a core while the editor sits
// open and an audio thread renders in real time, and the audio thread's render cost with the
// editor open beside an instance whose editor is closed. Then skins that ask for as much work as
// their size allows (deep nesting, thousands of siblings, templates and REPEATs that multiply),
// named by the editor's saved state as a user's would be: the time until the editor is open
// (with the skin, or refused and back on the default skin; each row says which, and stops when
// its skin did otherwise than it is meant to) and the memory that took. Then model
// files as the plug-in reads them without an editor: the time of the read and its memory. Last,
// skins of as many widgets of each kind that binds a model object as the element account allows,
// on one object or each on its own: their open and close beside a skin of half the copies.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "HostPluginLibrary/Effects/EffectType.h"
#include "HostPluginLibrary/Processes/ProcessGroup.h"
#include "Platform/AppKit/Driver.h"
#include "Platform/CoreFoundation/CoreFoundation.h"
#include "Platform/Host/Engine/HostObjectRegistry.h"
#include "Platform/Host/TestHost.h"
#include "Quarn/Audio/PluginGUI/AudioPluginSkinGUI.h"
#include "Quarn/Core/LoadAccount.h"
#include "Quarn/CoreUtilities/MemMessageLog.h"
#include "Quarn/Graphics/DrawFrame.h"
#include "Quarn/Serialization/XmlDataObject.h"
#include "Quarn/SkinEngine/Formula/FormulaSyntaxTree.h"
#include "Quarn/SkinEngine/SkinModel.h"
#include "Quarn/SkinEngine/SkinModelLoading.h"
#include "Quarn/SkinEngine/SkinParser.h"
#include "Quarn/SkinEngine/SkinUIElementsHandler.h"
#include "QuarnExt/RTASPlugin/RTASEffectProcess.h"
#include "bench/BenchSupport.h"
#include "tests/BoundWidgetSkins.h"
#include "tests/HostileModels.h"
#include "tests/ScratchFolder.h"

namespace QuarnBench {
namespace {

using QuarnExt::RTASPlugin::CRTASEffectProcess;
typedef std::chrono::steady_clock CClock;

// The hold code under which the group offers its real-time type.
const int32_t kRTASHoldCode = 3;
const int kBlock = 512;
// How often the window server displays what became dirty.
const double kDisplayInterval = 1.0 / 60.0;

double Seconds(CClock::time_point from, CClock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

double ThreadCPUSeconds()
{
    timespec now = {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + 1e-9 * double(now.tv_nsec);
}

// The stereo bundle's process group, made once and kept until the program ends as a host session
// keeps a loaded bundle.
class CStereoGroup
{
public:
    CStereoGroup()
    {
        UseTemporaryUserFolder();
        Platform::RegisterStandInFrameworks();
        group = CProcessGroup::CreateProcessGroup();
        if (group == nullptr)
            return;
        group->SetHostCallback(&Platform::HostComponentCall);
        if (group->Initialize() != 0 || group->GetProcessTypes() == nullptr || group->GetProcessTypes()->empty())
            return;
        group->EnableProcessType(kRTASHoldCode);
        type = group->GetProcessTypes()->front();
        // Every dialog of the editor would wait for the user: none is expected, each is counted.
        AppKitDriver::SetModalResponder([](const AppKitDriver::CModalRequest&) { return NSInteger(1000); });
    }
    CProcessType* GetType() const { return type; }

private:
    CProcessGroup* group = nullptr;
    CProcessType* type = nullptr;
};

CStereoGroup& Group()
{
    static CStereoGroup* group = new CStereoGroup();
    return *group;
}

// One stereo instance on case a's settings, rendering noise; its editor is the bundle's.
class CInstance
{
public:
    CInstance()
    {
        CProcessType* type = Group().GetType();
        if (type == nullptr || type->CreateProcessInstance(&id) != 0)
            return;
        process = dynamic_cast<CRTASEffectProcess*>(type->FindProcess(id));
        if (process == nullptr)
            return;
        process->SetSampleRate(int32_t(kSampleRate));
        const std::vector<int32_t> controls = StaticSettingsAsControls();
        for (size_t c = 0; c < controls.size(); ++c)
            process->SetControlValue(int32_t(c) + 2, controls[c]);
        for (int c = 0; c < 2; ++c)
        {
            buffers[c].resize(kBlock);
            buffers[2 + c].resize(kBlock);
            inputs[c] = buffers[c].data();
            outputs[c] = buffers[2 + c].data();
        }
        for (int i = 0; i < 20; ++i)
            Render();
    }
    ~CInstance()
    {
        if (process != nullptr)
            Group().GetType()->DeleteProcess(id);
    }
    CInstance(const CInstance&) = delete;
    CInstance& operator=(const CInstance&) = delete;

    bool IsValid() const { return process != nullptr && GetEditor() != nullptr; }
    Quarn::Audio::Plugin::IPluginGUI* GetEditor() const
    {
        return process != nullptr ? process->GetInternals().GetEditor() : nullptr;
    }
    // One block of noise, as the host's audio thread renders it. Its level swells and fades twice a
    // second and each block takes another stretch of the noise, so that the meters keep moving.
    void Render()
    {
        const float gain = 0.55f + 0.45f * float(std::sin(phase));
        phase = std::fmod(phase + 2.0 * kPi * kSwellsPerSecond * kBlock / kSampleRate, 2.0 * kPi);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < kBlock; ++i)
                inputs[c][i] = gain * Noise(c)[offset + i];
        offset = (offset + kBlock) % (kMaxBlock - kBlock + 1);
        process->Render(inputs, outputs, kBlock);
    }

private:
    int32_t id = 0;
    CRTASEffectProcess* process = nullptr;
    static constexpr double kPi = 3.14159265358979323846;
    static constexpr double kSwellsPerSecond = 2.0;
    double phase = 0.0;
    int offset = 0;
    std::vector<float> buffers[4];  // the inputs, then the outputs
    float* inputs[2] = {};
    float* outputs[2] = {};
};

// A headless host window holding an instance's editor, displayed as the window server displays
// it: whole on demand, and what became dirty at most kDisplayInterval apart.
class CEditorWindow
{
public:
    CEditorWindow()
    {
        pool = objc_alloc_init(NSAutoreleasePoolClass());
        window = ObjCSend<id>(objc_alloc(NSWindowClass()), "initWithContentRect:styleMask:backing:defer:",
                              NSMakeRect(100, 100, 300, 200), NSUInteger(0), NSUInteger(2), NO);
        ObjCSend(window, "setReleasedWhenClosed:", NO);
        ObjCSend(window, "makeKeyAndOrderFront:", static_cast<id>(nullptr));
        AppKitDriver::KeepBackingStore(window);
        content = ObjCSend<id>(window, "contentView");
    }
    ~CEditorWindow()
    {
        if (editor != nullptr)
            editor->Detach();
        objc_release(window);
        objc_release(pool);
    }
    CEditorWindow(const CEditorWindow&) = delete;
    CEditorWindow& operator=(const CEditorWindow&) = delete;

    // What the host's view does: attach, size the window to the editor, show it. False when the
    // skin did not load or a message box came up.
    bool Open(Quarn::Audio::Plugin::IPluginGUI& opened)
    {
        const size_t messages = AppKitDriver::ModalRequests().size();
        if (!opened.Attach(content))
            return false;
        editor = &opened;
        const Quarn::Core::C2DSize size = editor->GetSize();
        ObjCSend(window, "setFrame:display:", NSMakeRect(100, 100, float(size.width), float(size.height)), NO);
        editor->SetVisible(true);
        return size.width > 0 && size.height > 0 && AppKitDriver::ModalRequests().size() == messages;
    }
    void Close()
    {
        if (editor != nullptr)
            editor->Detach();
        editor = nullptr;
    }
    // Closes the editor and lets go of its views at once, as the host's event loop does at the
    // end of the event that closed it: the skin comes down with them.
    void CloseAndRelease()
    {
        Close();
        objc_release(pool);
        pool = objc_alloc_init(NSAutoreleasePoolClass());
    }
    // The whole window into its pixels.
    void Draw() { ObjCSend(window, "display"); }
    // Runs the GUI thread's work that is due: the widgets display what changed themselves, into
    // the window's pixels, as the platform's display pass does.
    void Pump(double seconds)
    {
        CFRunLoopRunInMode(kCFRunLoopDefaultMode, seconds, true);
        ObjCSend(content, "displayIfNeeded");
    }

private:

    id pool = nullptr;
    id window = nullptr;
    id content = nullptr;
    Quarn::Audio::Plugin::IPluginGUI* editor = nullptr;
};

// The instance whose editor stays open for the redraw, idle and paired figures, opened once.
struct COpenEditor
{
    CInstance instance;
    CEditorWindow window;
    bool open = instance.IsValid() && window.Open(*instance.GetEditor());
};

COpenEditor& OpenEditor()
{
    static COpenEditor* open = new COpenEditor();
    return *open;
}

// The first load in a process: the instance is made first (the host makes it before the user
// opens its editor), then the load is timed. Prints milliseconds.
int ColdLoadChild()
{
    CInstance instance;
    CEditorWindow window;
    if (!instance.IsValid())
        return 1;
    const CClock::time_point start = CClock::now();
    if (!window.Open(*instance.GetEditor()))
        return 1;
    window.Draw();
    const double ms = 1e3 * Seconds(start, CClock::now());
    std::printf("%.3f\n", ms);
    return 0;
}

void ColdLoad(benchmark::State& state)
{
    double total = 0.0;
    for (auto _ : state)
    {
        const std::string printed = RunChild("editor_cold_load");
        if (printed.empty())
        {
            state.SkipWithError("the editor did not load in a fresh process");
            return;
        }
        const double ms = std::atof(printed.c_str());
        state.SetIterationTime(ms * 1e-3);
        total += ms;
    }
    SetFigure(state, total / double(state.iterations()));
}

// Closes and opens again the editor of an instance that has had it open: the process's image
// and font caches are filled.
void WarmLoad(benchmark::State& state)
{
    CInstance instance;
    CEditorWindow window;
    if (!instance.IsValid() || !window.Open(*instance.GetEditor()))
    {
        state.SkipWithError("the editor did not open");
        return;
    }
    window.Draw();
    double total = 0.0;
    for (auto _ : state)
    {
        window.Close();
        window.Pump(0.0);
        const CClock::time_point start = CClock::now();
        const bool opened = window.Open(*instance.GetEditor());
        window.Draw();
        const double seconds = Seconds(start, CClock::now());
        if (!opened)
        {
            state.SkipWithError("the editor did not open again");
            return;
        }
        state.SetIterationTime(seconds);
        total += seconds;
    }
    SetFigure(state, 1e3 * total / double(state.iterations()));
}

void FullRedraw(benchmark::State& state)
{
    COpenEditor& open = OpenEditor();
    if (!open.open)
    {
        state.SkipWithError("the editor did not open");
        return;
    }
    open.window.Draw();
    double total = 0.0;
    for (auto _ : state)
    {
        const CClock::time_point start = CClock::now();
        open.window.Draw();
        const double seconds = Seconds(start, CClock::now());
        state.SetIterationTime(seconds);
        total += seconds;
    }
    SetFigure(state, 1e3 * total / double(state.iterations()));
}

// The full redraw with every drawing call weighed over the same redraw unweighed, in turn, so
// that the weighing's own cost shows.
void PairRedrawWeighedWithUnweighed(benchmark::State& state)
{
    COpenEditor& open = OpenEditor();
    if (!open.open)
    {
        state.SkipWithError("the editor did not open");
        return;
    }
    open.window.Draw();
    double weighedSeconds = 0.0, unweighedSeconds = 0.0;
    for (auto _ : state)
    {
        for (int round = 0; round < 16; ++round)
        {
            // Either kind goes first in turn.
            const bool weighedFirst = round % 2 == 0;
            for (int half = 0; half < 2; ++half)
            {
                const bool weighed = (half == 0) == weighedFirst;
                Quarn::Graphics::CDrawFrame::SetWeighing(weighed);
                const CClock::time_point start = CClock::now();
                open.window.Draw();
                (weighed ? weighedSeconds : unweighedSeconds) += Seconds(start, CClock::now());
            }
        }
    }
    Quarn::Graphics::CDrawFrame::SetWeighing(true);
    SetRatio(state, weighedSeconds, unweighedSeconds);
}

// The audio thread of a host rendering the open editor's instance: blocks at the pace of the
// sample rate, or as fast as it can.
class CAudioThread
{
public:
    explicit CAudioThread(std::function<void()> block, bool realTime)
        : thread([this, block, realTime] {
              const auto period = std::chrono::duration_cast<CClock::duration>(
                  std::chrono::duration<double>(double(kBlock) / kSampleRate));
              CClock::time_point next = CClock::now();
              while (!stop.load(std::memory_order_relaxed))
              {
                  block();
                  if (realTime)
                  {
                      next += period;
                      std::this_thread::sleep_until(next);
                  }
              }
          })
    {}
    ~CAudioThread()
    {
        stop.store(true, std::memory_order_relaxed);
        thread.join();
    }

private:
    std::atomic<bool> stop{false};
    std::thread thread;
};

// The GUI thread's CPU time over wall time, in percent of one core, while the editor sits open
// and the audio thread renders noise in real time (the meters move).
void IdleEditor(benchmark::State& state)
{
    COpenEditor& open = OpenEditor();
    if (!open.open)
    {
        state.SkipWithError("the editor did not open");
        return;
    }
    CInstance& instance = open.instance;
    CAudioThread audio([&instance] { instance.Render(); }, true);
    // Settled: the meters have started to move and what the first seconds make is made.
    for (const CClock::time_point start = CClock::now(); Seconds(start, CClock::now()) < 0.5;)
        open.window.Pump(kDisplayInterval);
    double cpu = 0.0, wall = 0.0;
    for (auto _ : state)
    {
        const CClock::time_point start = CClock::now();
        const double cpuStart = ThreadCPUSeconds();
        while (Seconds(start, CClock::now()) < 1.0)
            open.window.Pump(kDisplayInterval);
        cpu += ThreadCPUSeconds() - cpuStart;
        const double seconds = Seconds(start, CClock::now());
        wall += seconds;
        state.SetIterationTime(seconds);
    }
    SetFigure(state, 100.0 * cpu / wall);
}

// Blocks of one kind run in a row in a paired measurement, each kind timed on its own.
const int kBurst = 8;
const int kRounds = 256;

// The audio thread alternates bursts of blocks of the instance whose editor is open (while the GUI
// thread runs it) and of an instance whose editor is closed, and times each.
void PairEditorOpenWithClosed(benchmark::State& state)
{
    COpenEditor& open = OpenEditor();
    CInstance closed;
    if (!open.open || !closed.IsValid())
    {
        state.SkipWithError("the editor did not open");
        return;
    }
    CInstance& opened = open.instance;
    double openSeconds = 0.0, closedSeconds = 0.0;
    for (auto _ : state)
    {
        std::atomic<bool> done{false};
        CFRunLoopRef gui = CFRunLoopGetCurrent();
        std::thread audio([&] {
            for (int round = 0; round < kRounds; ++round)
            {
                // Either kind goes first in turn, so that neither always follows the other.
                CInstance* first = round % 2 == 0 ? &opened : &closed;
                CInstance* second = round % 2 == 0 ? &closed : &opened;
                const CClock::time_point start = CClock::now();
                for (int i = 0; i < kBurst; ++i)
                    first->Render();
                const CClock::time_point middle = CClock::now();
                for (int i = 0; i < kBurst; ++i)
                    second->Render();
                const CClock::time_point end = CClock::now();
                (first == &opened ? openSeconds : closedSeconds) += Seconds(start, middle);
                (second == &opened ? openSeconds : closedSeconds) += Seconds(middle, end);
            }
            done.store(true);
            CFRunLoopWakeUp(gui);
        });
        while (!done.load())
            open.window.Pump(kDisplayInterval);
        audio.join();
    }
    SetRatio(state, openSeconds, closedSeconds);
}

// What a skin is there for: one at the edge of what a skin may ask opens, one past it is refused.
enum EOutcome
{
    eOpens,
    eRefused
};

// Skins of 1 MB or less that ask for as much work as they can: what a skin may ask is bounded by
// the parser's element and text budgets and nesting limit, so the worst are those just inside
// them, and those far beyond are refused.
struct CHostileSkin
{
    const char* key;
    const char* label;
    // A skin that ends otherwise than meant would have its row time something else (a refused
    // skin's editor opens on the default skin), so its rows stop instead.
    EOutcome expected;
    std::function<std::string()> body;  // inside SKIN; null when prepare writes the skin itself
    // Makes what the skin names beside it, in its folder (kept small); none when null.
    std::function<bool(const std::string& folder)> prepare = nullptr;
    // Whether the time the editor then takes to close is a figure too (for skins that open).
    bool timeClose = false;
};

std::string Repeated(const std::string& text, int count)
{
    std::string out;
    out.reserve(text.size() * size_t(count));
    for (int i = 0; i < count; ++i)
        out += text;
    return out;
}

// Model formula elements filling about 1 MB (or as many as count), each holding the formula made
// for its index.
std::string FormulaElements(const char* element, const std::function<std::string(size_t)>& formula,
                            size_t count = size_t(-1))
{
    std::string out = "<MODEL>";
    for (size_t i = 0; i < count && out.size() < 1000000 - 2 * Quarn::SkinEngine::kMaxFormulaLength; ++i)
        out += std::string("<") + element + " id=\"f" + std::to_string(i) + "\" persistent=\"true\" formula=\"" +
               formula(i) + "\"/>";
    return out + "</MODEL>";
}

// The longest valid formula of the most terms: sums of 64 x in parentheses, added up (so the
// tree stays within the compiler's depth bound), over a constant that differs between formulas.
std::string LongestSum(size_t index)
{
    const std::string group = "(x" + Repeated("+x", 63) + ")+";
    std::string sum;
    while (sum.size() + group.size() + 8 <= Quarn::SkinEngine::kMaxFormulaLength)
        sum += group;
    return sum + std::to_string(index);
}

// A model COLLECTION of items and a FOREACH over it whose every item REPEATs that many TEXTs.
std::string ForEachOfRepeatedTexts(int items, int texts)
{
    return "<MODEL><COLLECTION id=\"c\" count=\"" + std::to_string(items) +
           "\"><PARAM id=\"$item_id$.p\"/></COLLECTION></MODEL>"
           "<COLUMN><FOREACH id=\"f\" collection_id=\"c\"><REPEAT count=\"" +
           std::to_string(texts) + "\"><TEXT value=\"x\"/></REPEAT></FOREACH></COLUMN>";
}

// A PNG of one bit a pixel, all black, its data in stored deflate blocks: the bench writes it
// without a compressor of its own (8192 x 8192 takes 8 MB on disk, and declares 256 MB decoded).
std::string BlackPNG(uint32_t width, uint32_t height)
{
    static const std::vector<uint32_t> table = [] {
        std::vector<uint32_t> t(256);
        for (uint32_t n = 0; n < 256; ++n)
        {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    auto be32 = [](uint32_t v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; };
    auto chunk = [&](const char* type, const std::string& data) {
        const std::string body = type + data;
        uint32_t crc = 0xFFFFFFFFu;
        for (unsigned char byte : body)
            crc = table[(crc ^ byte) & 0xFF] ^ (crc >> 8);
        return be32(uint32_t(data.size())) + body + be32(crc ^ 0xFFFFFFFFu);
    };
    // Each row is its filter byte and the bits, all zero; Adler-32 of zeros is 1 plus 0 times n.
    const size_t raw = size_t(height) * (1 + (width + 7) / 8);
    std::string zlib = "\x78\x01";
    for (size_t done = 0; done < raw;)
    {
        const size_t block = std::min<size_t>(65535, raw - done);
        done += block;
        zlib += char(done == raw ? 1 : 0);
        zlib += char(block & 0xFF), zlib += char(block >> 8), zlib += char(~block & 0xFF), zlib += char((~block >> 8) & 0xFF);
        zlib.append(block, '\0');
    }
    const uint32_t b = uint32_t(raw % 65521);
    zlib += be32(b << 16 | 1);
    const std::string header = be32(width) + be32(height) + std::string("\x01\x00\x00\x00\x00", 5);
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", zlib) + chunk("IEND", "");
}

bool WriteBytes(const std::string& path, const std::string& bytes, off_t size = 0)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written && (size == 0 || truncate(path.c_str(), size) == 0);
}

// The bytes of DejaVu Sans, or nothing when the machine does not have it.
std::string DejaVuSans()
{
    std::string face;
    if (FILE* file = std::fopen("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "rb"))
    {
        char buffer[65536];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
            face.append(buffer, n);
        std::fclose(file);
    }
    return face;
}

// The one face of a font file listed count times by a TrueType collection; its tables' offsets
// count from the collection's start.
std::string FontCollection(int count)
{
    std::string face = DejaVuSans();
    if (face.size() < 12)
        return std::string();
    auto be32 = [](uint32_t v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; };
    const uint32_t shift = 12 + 4 * uint32_t(count);
    std::string out = "ttcf" + be32(0x00010000) + be32(uint32_t(count));
    for (int i = 0; i < count; ++i)
        out += be32(shift);
    const unsigned tables = unsigned(uint8_t(face[4])) << 8 | uint8_t(face[5]);
    for (unsigned i = 0; i < tables && 12 + 16 * i + 16 <= face.size(); ++i)
    {
        const size_t at = 12 + 16 * i + 8;
        uint32_t offset = 0;
        for (int k = 0; k < 4; ++k)
            offset = offset << 8 | uint8_t(face[at + size_t(k)]);
        face.replace(at, 4, be32(offset + shift));
    }
    return out + face;
}
// DejaVu Sans as the family "Zeroadvance" (a name of the same length), every glyph's advance 0:
// a text of any length draws all its glyphs over each other. Empty when the font is missing.
std::string ZeroAdvanceFont()
{
    std::string font = DejaVuSans();
    auto u16 = [&font](size_t at) { return at + 2 <= font.size() ? unsigned(uint8_t(font[at])) << 8 | uint8_t(font[at + 1]) : 0u; };
    auto u32 = [&](size_t at) { return size_t(u16(at)) << 16 | u16(at + 2); };
    size_t name = 0, nameLength = 0, hhea = 0, hmtx = 0;
    for (unsigned i = 0, tables = u16(4); i < tables; ++i)
    {
        const size_t entry = 12 + 16 * size_t(i);
        const std::string tag = font.substr(entry, 4);
        if (tag == "name")
            name = u32(entry + 8), nameLength = u32(entry + 12);
        else if (tag == "hhea")
            hhea = u32(entry + 8);
        else if (tag == "hmtx")
            hmtx = u32(entry + 8);
    }
    if (name == 0 || hhea == 0 || hmtx == 0 || name + nameLength > font.size())
        return std::string();
    for (size_t i = 0, metrics = u16(hhea + 34); i < metrics && hmtx + 4 * i + 2 <= font.size(); ++i)
        font[hmtx + 4 * i] = font[hmtx + 4 * i + 1] = 0;
    const std::string from = "DejaVu Sans", to = "Zeroadvance";
    std::string wideFrom, wideTo;
    for (size_t i = 0; i < from.size(); ++i)
        wideFrom += '\0', wideFrom += from[i], wideTo += '\0', wideTo += to[i];
    for (const auto& names : {std::make_pair(from, to), std::make_pair(wideFrom, wideTo)})
        for (size_t at = font.find(names.first, name); at != std::string::npos && at < name + nameLength;
             at = font.find(names.first, at + 1))
            font.replace(at, names.first.size(), names.second);
    return font;
}

using TestSupport::BoundWidgetKinds;
using TestSupport::BoundWidgetSkin;
using TestSupport::CBoundWidgetKind;
using TestSupport::CollectionOfLongFormulas;
using TestSupport::CollectionOfRepeatedParams;
using TestSupport::CollectionsOfPersistentParams;

// The items of one PARAM the element account holds beside SKIN (or a model file's root), MODEL,
// the COLLECTION and its recorded PARAM: each item takes itself and its PARAM.
const int kLargestCollection = (Quarn::SkinEngine::CSkinParser::kDefaultElementsLimit - 4) / 2;

// A valid surface formula of about that many bytes: sums of 64 products x*y in parentheses,
// added up so that the tree stays within the compiler's depth bound.
std::string ProductSum(size_t bytes)
{
    const std::string group = "(x*y" + Repeated("+x*y", 63) + ")+";
    std::string sum;
    while (sum.size() + group.size() + 1 <= bytes)
        sum += group;
    return sum + "1";
}

// An included file of the largest size a file may have: a COLUMN around body and whitespace.
std::string LargestIncludedFile(const std::string& body)
{
    const std::string open = "<COLUMN>" + body, close = "</COLUMN>";
    return open + std::string(Quarn::SkinEngine::CSkinParser::kMaxFileSize - open.size() - close.size(), ' ') + close;
}

// 15 TEXTs of 260,000 characters in one COLUMN (3.9 MB).
const std::string& LongTexts()
{
    static const std::string texts =
        "<COLUMN>" + Repeated("<TEXT value=\"" + std::string(260000, 'x') + "\"/>", 15) + "</COLUMN>";
    return texts;
}

// A 1 x 1 PNG with an ancillary chunk declaring 2 GB after its header; with a hole, the file
// holds the chunk (2 GB, sparse) and the image's data after it.
bool WriteImageWithChunk(const std::string& path, bool hole)
{
    const std::string png = BlackPNG(1, 1), head = png.substr(0, 8 + 25), rest = png.substr(8 + 25);
    const std::string chunk("\x7F\xFF\xFF\xFFhuGe", 8);
    if (!hole)
        return WriteBytes(path, head + chunk + rest);
    const off_t end = off_t(head.size() + chunk.size()) + 0x7FFFFFFF + 4;
    if (!WriteBytes(path, head + chunk, end))
        return false;
    FILE* file = std::fopen(path.c_str(), "ab");
    const bool written = file != nullptr && std::fwrite(rest.data(), 1, rest.size(), file) == rest.size();
    return file != nullptr && std::fclose(file) == 0 && written;
}

const std::vector<CHostileSkin>& HostileSkins()
{
    // The most a skin may build: the budget exactly (SKIN and COLUMN count too).
    const int most = Quarn::SkinEngine::CSkinParser::kDefaultElementsLimit - 2;
    const int deepest = Quarn::SkinEngine::CSkinParser::kMaxElementDepth - 2;
    static const std::vector<CHostileSkin> skins = {
        {"skin_nested", "60,000 nested COLUMNs around a TEXT (1 MB), refused", eRefused,
         [] { return Repeated("<COLUMN>", 60000) + "<TEXT value=\"x\"/>" + Repeated("</COLUMN>", 60000); }},
        {"skin_siblings", "60,000 TEXTs in one COLUMN (1 MB), refused", eRefused,
         [] { return "<COLUMN>" + Repeated("<TEXT value=\"x\"/>", 60000) + "</COLUMN>"; }},
        {"skin_most_siblings", "as many TEXTs in one COLUMN as the budget allows", eOpens,
         [most] { return "<COLUMN>" + Repeated("<TEXT value=\"x\"/>", most) + "</COLUMN>"; }, nullptr, true},
        {"skin_deepest_siblings", "as many TEXTs as the budget allows, nested as deep as allowed", eOpens,
         [most, deepest] {
             return Repeated("<COLUMN>", deepest) + Repeated("<TEXT value=\"x\"/>", most - deepest) +
                    Repeated("</COLUMN>", deepest);
         }},
        {"skin_template", "a TEMPLATE that instantiates itself twice (40 bytes), refused", eRefused,
         [] { return std::string("<TEMPLATE id=\"T\"><T/><T/></TEMPLATE><T/>"); }},
        {"skin_repeats", "four nested REPEATs of 9999 (127 bytes), refused", eRefused,
         [] { return Repeated("<REPEAT count=\"9999\">", 4) + "<TEXT/>" + Repeated("</REPEAT>", 4); }},
        // The recogniser's work and memory grow with the formula's length, which is bounded.
        {"skin_formula_stray", "a formula 1 and 500,000 stray characters (500 KB), refused", eRefused,
         [] { return "<MODEL><FORMULA_PARAM id=\"f\" formula=\"1" + Repeated("?", 500000) + "\"/></MODEL>"; }},
        {"skin_formula_terms", "a curve formula of 250,000 terms x+x+... (500 KB), refused", eRefused,
         [] { return "<MODEL><FORMULA_CURVE id=\"f\" formula=\"x" + Repeated("+x", 250000) + "\"/></MODEL>"; }},
        {"skin_formulas_most", "as many short formulas as the element budget allows, refused by the formula budget",
         eRefused,
         [most] {
             std::string out = "<MODEL>";
             for (int i = 0; i < most - 1; ++i)
                 out += "<FORMULA_PARAM id=\"f" + std::to_string(i) + "\" persistent=\"true\" formula=\"x*2+1\"/>";
             return out + "</MODEL>";
         }},
        {"skin_formulas_stray", "1 MB of the longest formulas, each 1 and stray characters, refused", eRefused,
         [] {
             return FormulaElements("FORMULA_PARAM", [](size_t) {
                 return "1" + Repeated("?", int(Quarn::SkinEngine::kMaxFormulaLength) - 1);
             });
         }},
        {"skin_formulas_longest", "1 MB of the longest curve formulas, each a sum of about 2,000 x, refused", eRefused,
         [] { return FormulaElements("FORMULA_CURVE", LongestSum); }},
        {"skin_formulas_budget", "as many of the longest curve formulas as the formula budget allows (56)", eOpens,
         [] {
             using Quarn::SkinEngine::CSkinParser;
             return FormulaElements("FORMULA_CURVE", LongestSum,
                                    CSkinParser::kDefaultFormulaLimit /
                                        (Quarn::SkinEngine::kMaxFormulaLength + CSkinParser::kFormulaWeight));
         }},
        {"skin_variables_doubling", "40 VARIABLEs each the last one twice, then in a TEXT (1.6 KB), refused", eRefused,
         [] {
             std::string body = "<VARIABLE id=\"V0\" value=\"0123456789\"/>";
             for (int i = 1; i <= 40; ++i)
             {
                 const std::string last = "$V" + std::to_string(i - 1) + "$";
                 body += "<VARIABLE id=\"V" + std::to_string(i) + "\" value=\"" + last + last + "\"/>";
             }
             return body + "<TEXT value=\"$V40$\"/>";
         }},
        {"skin_template_large_variable",
         "a 100 KB VARIABLE written 8 times by a TEMPLATE used 1000 times (114 KB), refused", eRefused,
         [] {
             return "<VARIABLE id=\"BIG\" value=\"" + std::string(100 * 1024, 'x') + "\"/>" +
                    "<TEMPLATE id=\"T\" v=\"\"><COLUMN>" + Repeated("<TEXT value=\"$v$\"/>", 8) +
                    "</COLUMN></TEMPLATE>" + Repeated("<T v=\"$BIG$\"/>", 1000);
         }},
        {"skin_large_variable_texts", "an 800 KB VARIABLE in 1900 repeated TEXTs (800 KB), refused", eRefused,
         [] {
             return "<VARIABLE id=\"BIG\" value=\"" + std::string(800 * 1024, 'x') + "\"/>" +
                    "<COLUMN><REPEAT count=\"1900\"><TEXT value=\"$BIG$\"/></REPEAT></COLUMN>";
         }},
        {"skin_most_text",
         "as much text as the text budget allows: a 128 KB VARIABLE in 8 TEXTs (128 KB), refused by its first frame",
         eRefused,
         [] {
             const size_t eighth = Quarn::SkinEngine::CSkinParser::kDefaultTextLimit / 8;
             return "<VARIABLE id=\"BIG\" value=\"" + std::string(eighth, 'x') + "\"/>" + "<COLUMN>" +
                    Repeated("<TEXT value=\"$BIG$\" width=\"400\" height=\"14\"/>", 8) + "</COLUMN>";
         }},
        {"skin_fifos", "INCLUDE, IMAGE and LOAD_FONT naming FIFOs beside the skin, refused", eRefused,
         [] {
             return std::string("<INCLUDE file=\"part.xml\"/><IMAGE image=\"knob.png\"/>") +
                    "<LOAD_FONT file=\"face.ttf\"/>";
         },
         [](const std::string& folder) {
             for (const char* name : {"part.xml", "knob.png", "face.ttf"})
                 if (mkfifo((folder + "/" + name).c_str(), 0600) != 0)
                     return false;
             return true;
         }},
        {"skin_long_name", "an IMAGE named by 450,000 a/ components (900 kB), refused", eRefused,
         [] { return "<IMAGE image=\"" + Repeated("a/", 450000) + "x.png\"/>"; }},
        {"skin_deep_names", "250 IMAGEs named by the deepest names the system takes (1 MB)", eOpens,
         [] {
             // Each 4000 bytes of "a/": the most a name that is looked up can cost, once per name.
             std::string body;
             for (int i = 0; i < 250; ++i)
                 body += "<IMAGE image=\"" + Repeated("a/", 1997) + std::to_string(i) + ".png\"/>";
             return body;
         }},
        {"skin_font_size", "a TEXT 32000 pixels high (105 bytes), refused", eRefused,
         [] { return std::string("<TEXT value=\"t\" font_size=\"32000\"/>"); }},
        {"skin_tallest_texts", "as many of the tallest TEXTs as the budget allows, each of its own size and letter",
         eOpens,
         [most] {
             // Every glyph is drawn (and kept by the font's cache) at its own height, however little
             // of it the widget shows.
             const int tallest = Quarn::SkinEngine::CSkinUIElementsHandler::kMaxFontHeight;
             std::string texts;
             for (int i = 0; i < most - 1; ++i)
                 texts += "<TEXT value=\"" + std::string(1, char('A' + i % 26)) + "\" font_size=\"" +
                          std::to_string(tallest - i % 64) + "\" width=\"4\" height=\"4\"/>";
             return "<COLUMN>" + texts + "</COLUMN>";
         }},
        // The fuzz corpus's largest-area.xml is this skin.
        {"skin_largest_area", "a window of the most pixels a skin may have (4096 x 2048), opens", eOpens,
         [] { return std::string("<TEXT value=\"t\" width=\"4096\" height=\"2048\"/>"); }},
        // Windows of a screen's size and of a square screen's, each filled by one TEXT: a first
        // frame of many pixels that must fit a frame's time on a busy machine too.
        {"skin_window_1920x1080", "a TEXT filling a 1920 x 1080 window, opens", eOpens,
         [] { return std::string("<TEXT value=\"t\" width=\"1920\" height=\"1080\"/>"); }},
        {"skin_window_2048x2048", "a TEXT filling a 2048 x 2048 window, opens", eOpens,
         [] { return std::string("<TEXT value=\"t\" width=\"2048\" height=\"2048\"/>"); }},
        {"skin_nested_collections", "three nested model COLLECTIONs of 64 (262,144 items), refused", eRefused,
         [] {
             return std::string("<MODEL><COLLECTION id=\"a\" count=\"64\" item_name=\"i\">"
                                "<COLLECTION id=\"$i$.b\" count=\"64\" item_name=\"j\">"
                                "<COLLECTION id=\"$j$.c\" count=\"64\"><PARAM id=\"$item_id$.p\"/></COLLECTION>"
                                "</COLLECTION></COLLECTION></MODEL>");
         }},
        {"skin_huge_image", "one 8192 x 8192 PNG shown 10 x 10, refused", eRefused,
         [] { return std::string("<IMAGE image=\"huge.png\" width=\"10\" height=\"10\"/>"); },
         [](const std::string& folder) { return WriteBytes(folder + "/huge.png", BlackPNG(8192, 8192)); }},
        {"skin_huge_knobs", "twelve 8192 x 8192 PNGs as knobs, half named for the other reader, refused", eRefused,
         [] {
             std::string knobs;
             for (int i = 0; i < 12; ++i)
                 knobs += "<IMAGE_PARAM_KNOB image=\"huge" + std::to_string(i) + (i % 2 == 0 ? ".png" : ".img") +
                          "\" images_count=\"64\"/>";
             return "<ROW>" + knobs + "</ROW>";
         },
         [](const std::string& folder) {
             const std::string png = BlackPNG(8192, 8192 - 1);
             for (int i = 0; i < 12; ++i)
             {
                 const std::string name = folder + "/huge" + std::to_string(i) + (i % 2 == 0 ? ".png" : ".img");
                 // Each a file of its own, so that none is known from another.
                 if (!WriteBytes(name, png + std::string(size_t(i), ' ')))
                     return false;
             }
             return true;
         }},
        {"skin_one_image_many_names", "one 2048 x 2048 PNG under twelve names (relative, through a folder, links), opens",
         eOpens,
         [] {
             std::string images;
             for (const char* name : {"a.png", "./a.png", "d/../a.png", "link.png"})
                 for (int i = 0; i < 3; ++i)
                     images += std::string("<IMAGE image=\"") + name + "\" width=\"10\" height=\"10\"/>";
             return "<ROW>" + images + "</ROW>";
         },
         [](const std::string& folder) {
             return WriteBytes(folder + "/a.png", BlackPNG(2048, 2048)) && mkdir((folder + "/d").c_str(), 0700) == 0 &&
                    symlink((folder + "/a.png").c_str(), (folder + "/link.png").c_str()) == 0;
         }},
        {"skin_most_images", "four 2048 x 2048 PNGs, two for each reader: three fill the load's 48 MB, refused",
         eRefused,
         [] {
             std::string images;
             for (const char* name : {"a.png", "b.img", "c.png", "d.img"})
                 images += std::string("<IMAGE image=\"") + name + "\" width=\"10\" height=\"10\"/>";
             return "<ROW>" + images + "</ROW>";
         },
         [](const std::string& folder) {
             const std::string png = BlackPNG(2048, 2048);
             int i = 0;
             for (const char* name : {"a.png", "b.img", "c.png", "d.img"})
                 if (!WriteBytes(folder + "/" + name, png + std::string(size_t(++i), ' ')))
                     return false;
             return true;
         }},
        {"skin_font_faces", "a font collection listing one face 20,000 times (840 KB), refused", eRefused,
         [] { return std::string("<LOAD_FONT file=\"many.ttc\"/>"); },
         [](const std::string& folder) {
             const std::string collection = FontCollection(20000);
             return !collection.empty() && WriteBytes(folder + "/many.ttc", collection);
         }},
        {"skin_huge_fonts", "a 2 GB sparse font file and a font followed by 300 MB, refused", eRefused,
         [] { return std::string("<LOAD_FONT file=\"sparse.ttf\"/><LOAD_FONT file=\"appended.ttf\"/>"); },
         [](const std::string& folder) {
             const std::string font = FontCollection(1);
             return !font.empty() && WriteBytes(folder + "/sparse.ttf", "", off_t(2) << 30) &&
                    WriteBytes(folder + "/appended.ttf", font, off_t(300) << 20);
         }},
        // Every collection item takes from the load's one account: an item of N elements costs
        // about N elements made flat, and the element account bounds the items of a load.
        {"skin_most_collection_items", "four model COLLECTIONs of 4096 (16,384 items), refused by the element account",
         eRefused,
         [] {
             std::string model = "<MODEL>";
             for (int i = 0; i < 4; ++i)
                 model += "<COLLECTION id=\"c" + std::to_string(i) + "\" count=\"4096\">"
                          "<PARAM id=\"$item_id$.p\"/></COLLECTION>";
             return model + "</MODEL>";
         }},
        {"skin_collection_persistent", "four model COLLECTIONs of 4096 of 3 persistent PARAMs, refused", eRefused,
         [] { return "<MODEL>" + CollectionsOfPersistentParams(4, 4096, 3) + "</MODEL>"; }},
        {"skin_collection_repeats", "a model COLLECTION of 256 items each REPEATing 1990 persistent PARAMs, refused",
         eRefused,
         [] { return "<MODEL>" + CollectionOfRepeatedParams() + "</MODEL>"; }},
        {"skin_collection_formulas", "a model COLLECTION of 4096 items of 50 FORMULA_PARAMs of 4 KB, refused", eRefused,
         [] { return "<MODEL>" + CollectionOfLongFormulas() + "</MODEL>"; }},
        {"skin_largest_collection", "the largest model COLLECTION the element account allows (998 items), opens",
         eOpens,
         [] { return "<MODEL>" + CollectionsOfPersistentParams(1, kLargestCollection, 1) + "</MODEL>"; }},
        // A collection item costs what its elements cost, from the account of the load that made
        // it, and comes down in one layout however many widgets it holds.
        {"skin_foreach_8", "a FOREACH over a COLLECTION of 8 items, each REPEATing 990 TEXTs (330 bytes), refused",
         eRefused,
         [] { return ForEachOfRepeatedTexts(8, 990); }},
        {"skin_foreach_64", "a FOREACH over a COLLECTION of 64 items, each REPEATing 990 TEXTs (330 bytes), refused",
         eRefused,
         [] { return ForEachOfRepeatedTexts(64, 990); }},
        {"skin_most_ui_items", "a UI COLLECTION of as many one-TEXT items as the element account allows", eOpens,
         [most] {
             return "<COLUMN><COLLECTION id=\"c\" count=\"" + std::to_string((most - 1) / 2) +
                    "\"><TEXT value=\"x\"/></COLLECTION></COLUMN>";
         },
         nullptr, true},
        // Files and attributes are bounded before the reader builds them.
        {"skin_attribute_50mb", "one attribute of 50 MB, refused", eRefused, nullptr,
         [](const std::string& folder) {
             // Written a megabyte at a time: the figure is the editor's memory, not this one's.
             FILE* file = std::fopen((folder + "/hostile.xml").c_str(), "w");
             if (file == nullptr)
                 return false;
             const std::string megabyte(size_t(1) << 20, 'x');
             bool written = std::fputs("<SKIN><TEXT value=\"", file) >= 0;
             for (int i = 0; i < 50 && written; ++i)
                 written = std::fwrite(megabyte.data(), 1, megabyte.size(), file) == megabyte.size();
             written = written && std::fputs("\"/></SKIN>", file) >= 0;
             return std::fclose(file) == 0 && written;
         }},
        {"skin_longest_attributes",
         "TEXTs of the longest attribute, as many as the largest file holds, refused by the glyphs measured", eRefused,
         [] {
             using Quarn::SkinEngine::CSkinParser;
             const std::string text = "<TEXT value=\"" + std::string(CSkinParser::kMaxAttributeLength, 'x') + "\"/>";
             return "<COLUMN>" + Repeated(text, int(CSkinParser::kMaxFileSize / text.size())) + "</COLUMN>";
         }},
        {"skin_sparse_include", "an INCLUDE of a 2 GB sparse file, refused", eRefused,
         [] { return std::string("<INCLUDE file=\"part.xml\"/>"); },
         [](const std::string& folder) { return WriteBytes(folder + "/part.xml", "", off_t(2) << 30); }},
        // Drawing: what a drawer evaluates per draw is held to a few samples per pixel, weighted by
        // its formula's length, and the sum over the skin's drawers is taken from one account;
        // 3D views' buffers are pixels of the editor.
        {"skin_views_3d_overlapping", "40 overlapping 2048 x 2048 VIEW_3Ds (166 bytes), refused", eRefused,
         [] { return "<LAYER_STACK>" + Repeated("<VIEW_3D width=\"2048\" height=\"2048\"/>", 40) + "</LAYER_STACK>"; }},
        {"skin_drawing_most", "a VIEW_3D of the most pixels and points allowed beside 16 colour maps of 256 x 256",
         eOpens,
         [] {
             // 1024 x 1024 pixels, a 1024 x 1024 surface held to the points the account has, and
             // the samples it has in colour maps of x*y.
             return "<MODEL><FORMULA_SURFACE id=\"s\" formula=\"x*y\"/></MODEL><LAYER_STACK><VIEW_3D "
                    "width=\"1024\" height=\"1024\"><COLOR_SURFACE_3D surface_id=\"s\" x_positions_count=\"1024\" "
                    "y_positions_count=\"1024\"/></VIEW_3D>" +
                    Repeated("<SURFACE_COLORMAP_2DPLOT surface_id=\"s\" width=\"256\" height=\"256\"/>", 16) +
                    "</LAYER_STACK>";
         }},
        {"skin_colormap_long_formula", "a 4 x 4 colour map of a 3 KB formula at sample_rate 1024, held", eOpens,
         [] {
             return "<MODEL><FORMULA_SURFACE id=\"s\" formula=\"" + ProductSum(3000) +
                    "\"/></MODEL><SURFACE_COLORMAP_2DPLOT surface_id=\"s\" sample_rate=\"1024\" width=\"4\" "
                    "height=\"4\"/>";
         }},
        {"skin_colormaps_most", "1990 4 x 4 colour maps of x*y at sample_rate 1024, held", eOpens,
         [] {
             return "<MODEL><FORMULA_SURFACE id=\"s\" formula=\"x*y\"/></MODEL><LAYER_STACK>" +
                    Repeated("<SURFACE_COLORMAP_2DPLOT surface_id=\"s\" sample_rate=\"1024\" width=\"4\" "
                             "height=\"4\"/>",
                             1990) +
                    "</LAYER_STACK>";
         }},
        {"skin_colormaps_long_formula", "1990 4 x 4 colour maps of a 3 KB formula at sample_rate 1024", eOpens,
         [] {
             return "<MODEL><FORMULA_SURFACE id=\"s\" formula=\"" + ProductSum(3000) + "\"/></MODEL><LAYER_STACK>" +
                    Repeated("<SURFACE_COLORMAP_2DPLOT surface_id=\"s\" sample_rate=\"1024\" width=\"4\" "
                             "height=\"4\"/>",
                             1990) +
                    "</LAYER_STACK>";
         }},
        {"skin_curve_graphs_most", "1990 4 x 4 curve graphs of 1M samples each, held", eOpens,
         [] {
             return "<MODEL><FORMULA_CURVE id=\"c\" formula=\"x*x\"/></MODEL><LAYER_STACK>" +
                    Repeated("<CURVE_GRAPH curve_id=\"c\" sample_rate=\"262144\" width=\"4\" height=\"4\"/>",
                             1990) +
                    "</LAYER_STACK>";
         }},
        {"skin_view_3d_surfaces",
         "a 64 x 64 VIEW_3D of 1990 surfaces of 1024 x 1024 points, refused by the 3D points", eRefused,
         [] {
             return "<MODEL><FORMULA_SURFACE id=\"s\" formula=\"x*y\"/></MODEL><VIEW_3D width=\"64\" "
                    "height=\"64\">" +
                    Repeated("<COLOR_SURFACE_3D surface_id=\"s\" x_positions_count=\"1024\" "
                             "y_positions_count=\"1024\"/>",
                             1990) +
                    "</VIEW_3D>";
         }},
        {"skin_view_3d_curves", "a 64 x 64 VIEW_3D of 1990 curves of 1M points, refused by the 3D points", eRefused,
         [] {
             return "<MODEL><FORMULA_CURVE id=\"c\" formula=\"x*x\"/></MODEL><VIEW_3D width=\"64\" "
                    "height=\"64\">" +
                    Repeated("<XY_CURVES_3D x_curve_id=\"c\" y_curve_id=\"c\" positions_count=\"1048576\"/>",
                             1990) +
                    "</VIEW_3D>";
         }},
        // Drawers that draw as many things as a count asks, each held to its own pixels.
        {"skin_xy_curves_long_formula", "a 4 x 4 XY_CURVES_GRAPH of 1M positions over a 4 KB formula", eOpens,
         [] {
             return "<MODEL><FORMULA_CURVE id=\"c\" formula=\"" + LongestSum(0) +
                    "\"/></MODEL><XY_CURVES_GRAPH x_curve_id=\"c\" y_curve_id=\"c\" positions_count=\"1048576\" "
                    "width=\"4\" height=\"4\"/>";
         }},
        {"skin_xy_curves_most", "1990 4 x 4 XY_CURVES_GRAPHs of 1M positions over x", eOpens,
         [] {
             return "<MODEL><FORMULA_CURVE id=\"c\" formula=\"x\"/></MODEL><LAYER_STACK>" +
                    Repeated("<XY_CURVES_GRAPH x_curve_id=\"c\" y_curve_id=\"c\" positions_count=\"1048576\" "
                             "width=\"4\" height=\"4\"/>",
                             1990) +
                    "</LAYER_STACK>";
         }},
        {"skin_curve_grid_subdivisions",
         "a 2048 x 2048 CURVE_GRID of the most subdivisions each way, refused by its first frame", eRefused,
         [] {
             return "<MODEL><FORMULA_CURVE id=\"c\" formula=\"x\"/></MODEL><CURVE_GRID curve_id=\"c\" "
                    "x_subdiv_count=\"2147483647\" y_subdiv_count=\"2147483647\" width=\"2048\" height=\"2048\"/>";
         }},
        {"skin_grid_positions",
         "a 2048 x 2048 GRID of 10,000,000 positions each way, refused by its first frame", eRefused,
         [] {
             return "<MODEL><PARAM id=\"p\"/></MODEL><GRID x_param_info_id=\"p.info\" y_param_info_id=\"p.info\" "
                    "x_positions_count=\"10000000\" y_positions_count=\"10000000\" width=\"2048\" "
                    "height=\"2048\"/>";
         }},
        {"skin_ruler_positions", "a 2048-wide RULER of 10,000,000 positions", eOpens,
         [] {
             return "<MODEL><PARAM id=\"p\"/></MODEL><RULER param_info_id=\"p.info\" positions_count=\"10000000\" "
                    "width=\"2048\"/>";
         }},
        {"skin_rulers_narrow", "64 RULERs 64 wide of 10,000,000 positions", eOpens,
         [] {
             return "<MODEL><PARAM id=\"p\"/></MODEL><COLUMN>" +
                    Repeated("<RULER param_info_id=\"p.info\" positions_count=\"10000000\" width=\"64\"/>", 64) +
                    "</COLUMN>";
         }},
        // Bytes read: each included file is read, and paid, each time it is included.
        {"skin_includes_whitespace", "990 INCLUDEs of one 4 MB file of whitespace, refused", eRefused,
         [] { return Repeated("<INCLUDE file=\"space.xml\"/>", 990); },
         [](const std::string& folder) { return WriteBytes(folder + "/space.xml", LargestIncludedFile("")); }},
        {"skin_includes_texts", "110 INCLUDEs of one 3.9 MB file of 15 long TEXTs, refused", eRefused,
         [] { return Repeated("<INCLUDE file=\"texts.xml\"/>", 110); },
         [](const std::string& folder) { return WriteBytes(folder + "/texts.xml", LongTexts()); }},
        {"skin_includes_texts_most",
         "the 3.9 MB file of 15 long TEXTs included as often as the bytes read allow, refused by the glyphs measured",
         eRefused,
         [] {
             const size_t times = Quarn::Core::CLoadAccount::kDefaultBytesRead / LongTexts().size();
             return Repeated("<INCLUDE file=\"texts.xml\"/>", int(times));
         },
         [](const std::string& folder) { return WriteBytes(folder + "/texts.xml", LongTexts()); }},
        // Skins that ask a frame to draw more than any frame may: refused by their first frame.
        {"skin_stacked_color_scales", "1990 stacked 4096 x 2048 COLOR_SCALEs (201 bytes), refused by its first frame",
         eRefused,
         [] {
             return "<MODEL><PARAM id=\"p\"/></MODEL><LAYER_STACK><REPEAT count=\"1990\"><COLOR_SCALE "
                    "param_info_id=\"p.info\" width=\"4096\" height=\"2048\"/></REPEAT></LAYER_STACK>";
         }},
        {"skin_stacked_images", "one 2048 x 2048 PNG shown by 1990 stacked IMAGEs, refused by its first frame",
         eRefused,
         [] { return "<LAYER_STACK>" + Repeated("<IMAGE image=\"a.png\"/>", 1990) + "</LAYER_STACK>"; },
         [](const std::string& folder) { return WriteBytes(folder + "/a.png", BlackPNG(2048, 2048)); }},
        // An image tiled over a large area is one fill, not a paint per tile.
        {"skin_tiled_pixel", "a 1 x 1 PNG repeated over 4096 x 2048 (134 bytes)", eOpens,
         [] { return "<IMAGE image=\"p.png\" repeat=\"true\" width=\"4096\" height=\"2048\"/>"; },
         [](const std::string& folder) { return WriteBytes(folder + "/p.png", BlackPNG(1, 1)); }},
        {"skin_tiled_pixel_layers",
         "64 layers of a 1 x 1 PNG repeated over 4096 x 2048, refused by its first frame", eRefused,
         [] {
             return "<LAYER_STACK>" +
                    Repeated("<IMAGE image=\"p.png\" repeat=\"true\" width=\"4096\" height=\"2048\"/>", 64) +
                    "</LAYER_STACK>";
         },
         [](const std::string& folder) { return WriteBytes(folder + "/p.png", BlackPNG(1, 1)); }},
        // Texts in boxes of their own size measure nothing when they are built.
        {"skin_long_texts_boxed",
         "15 TEXTs of 262,000 characters in 100 x 20 boxes, refused by its first frame", eRefused,
         [] {
             return "<COLUMN>" +
                    Repeated("<TEXT value=\"" + std::string(262000, 'x') + "\" width=\"100\" height=\"20\"/>", 15) +
                    "</COLUMN>";
         }},
        // A 1 x 1 PNG declaring a 2 GB ancillary chunk before its image data: the file holds the
        // chunk as a hole (sparse), or holds none of it.
        {"skin_image_sparse_chunk", "an IMAGE of a 1 x 1 PNG with a 2 GB chunk (a sparse file), refused unread",
         eRefused,
         [] { return std::string("<IMAGE image=\"c.png\"/>"); },
         [](const std::string& folder) { return WriteImageWithChunk(folder + "/c.png", true); }},
        {"skin_image_sparse_chunk_img", "the same named .img (the platform's reader), refused unread", eRefused,
         [] { return std::string("<IMAGE image=\"c.img\"/>"); },
         [](const std::string& folder) { return WriteImageWithChunk(folder + "/c.img", true); }},
        {"skin_image_claimed_chunk", "16 IMAGEs of a 1 x 1 PNG and .img whose 2 GB chunk the file lacks", eOpens,
         [] { return Repeated("<IMAGE image=\"c.png\"/><IMAGE image=\"c.img\"/>", 8); },
         [](const std::string& folder) {
             return WriteImageWithChunk(folder + "/c.png", false) && WriteImageWithChunk(folder + "/c.img", false);
         }},
        // Every draw weighs what it costs: a stretch its source, a glyph its box, a 3D render its
        // pixels and points.
        {"skin_stretched_images", "one 2048 x 2048 PNG stretched by 1990 IMAGEs of 128 x 128 (190 bytes)", eOpens,
         [] {
             return std::string("<LAYER_STACK><REPEAT count=\"1990\"><IMAGE image=\"a.png\" stretch=\"true\" "
                                "width=\"128\" height=\"128\"/></REPEAT></LAYER_STACK>");
         },
         [](const std::string& folder) { return WriteBytes(folder + "/a.png", BlackPNG(2048, 2048)); }},
        {"skin_large_glyphs",
         "a 256 x 256 TEXT of 260,000 glyphs at 256 px in a font whose advances are 0, refused by its first frame",
         eRefused,
         [] {
             return "<LOAD_FONT file=\"zero.ttf\"/><TEXT font_face=\"Zeroadvance\" font_size=\"256\" width=\"256\" "
                    "height=\"256\" value=\"" + std::string(260000, 'x') + "\"/>";
         },
         [](const std::string& folder) {
             const std::string font = ZeroAdvanceFont();
             return !font.empty() && WriteBytes(folder + "/zero.ttf", font);
         }},
        {"skin_view_3d_largest", "a 1024 x 1023 VIEW_3D", eOpens,
         [] { return std::string("<VIEW_3D width=\"1024\" height=\"1023\"/>"); }},
    };
    return skins;
}

long ResidentKilobytes()
{
    long pages = 0, resident = 0;
    if (FILE* file = std::fopen("/proc/self/statm", "r"))
    {
        if (std::fscanf(file, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(file);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// In a fresh process: the editor's state names the skin, then the editor opens as the host opens
// it. Prints the milliseconds and the peak memory above the process's before the opening, in MB.
bool WriteText(const std::string& path, const std::string& text)
{
    FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return std::fclose(file) == 0 && written;
}

// What a child prints: the milliseconds since start and the peak memory above before, in MB.
void PrintFigures(CClock::time_point start, long before)
{
    const double ms = 1e3 * Seconds(start, CClock::now());
    rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%.3f %.3f\n", ms, double(usage.ru_maxrss - before) / 1024.0);
}

// The fields a child prints before a skin's refusal (below).
const int kChildFields = 7;

// Runs the child key in a fresh process once; field 0 of its output is the time, field 1 the
// memory, field 2 (for the skins that also time the editor's close) the close, field 3 (for the
// skins whose run loop then turns) how late that run returned. A skin's child then says whether
// the skin opened (field 6, 1 or 0) and, when it was refused, the first error the editor reported
// (the rest of the line). False, with the row's message, when the child printed fewer fields
// than field or when the skin did otherwise than it is meant to.
bool RunFigureChild(const char* key, int field, const char* failure, const CHostileSkin* skin,
                    double (&figures)[kChildFields], std::string& error)
{
    const int kOpenedField = 6;
    const std::string printed = RunChild(key);
    int end = 0;
    const int read = std::sscanf(printed.c_str(), "%lf %lf %lf %lf %lf %lf %lf%n", &figures[0], &figures[1],
                                 &figures[2], &figures[3], &figures[4], &figures[5], &figures[6], &end);
    if (read < 2 || field >= read || (skin != nullptr && read <= kOpenedField))
    {
        error = failure;
        return false;
    }
    if (skin != nullptr)
    {
        const bool opened = figures[kOpenedField] != 0.0;
        if (opened != (skin->expected == eOpens))
        {
            error = std::string(skin->key) +
                    (opened ? " opened, though it is meant to be refused" : " was refused, though it is meant to open");
            const std::string reason = printed.substr(size_t(end), printed.find('\n', size_t(end)) - size_t(end));
            if (reason.find_first_not_of(' ') != std::string::npos)
                error += ":" + reason;
            return false;
        }
    }
    return true;
}

// Runs the child key in a fresh process each iteration (RunFigureChild) and gives the mean of its
// field; the row shows a skin's refusal, and stops when the skin did otherwise than it is meant to.
void ChildFigure(benchmark::State& state, const char* key, int field, const char* failure,
                 const CHostileSkin* skin = nullptr)
{
    double total = 0.0;
    for (auto _ : state)
    {
        double figures[kChildFields] = {};
        std::string error;
        if (!RunFigureChild(key, field, failure, skin, figures, error))
        {
            StopFigure(state, error);
            return;
        }
        if (skin != nullptr)
            state.counters["opened"] = benchmark::Counter(figures[6] != 0.0 ? 1.0 : 0.0);
        state.SetIterationTime(figures[0] * 1e-3);
        total += figures[field];
    }
    SetFigure(state, total / double(state.iterations()));
}

// The first error the editor reported, on one line: the first error of the first parse report
// that has one, or else the text of the first message it put up; empty when it put none up.
std::string FirstReportedError()
{
    // The parse report lists its entries one a line, each error after this.
    const std::string errorEntry = "\n- error: ";
    std::string first;
    for (const AppKitDriver::CModalRequest& request : AppKitDriver::ModalRequests())
    {
        if (request.kind != AppKitDriver::CModalRequest::eAlert)
            continue;
        const size_t at = request.informativeText.find(errorEntry);
        if (at != std::string::npos)
        {
            const size_t from = at + errorEntry.size();
            first = request.informativeText.substr(from, request.informativeText.find('\n', from) - from);
            break;
        }
        if (first.empty())
            first = request.messageText + ": " + request.informativeText;
    }
    // Long enough for any of the editor's reasons, short enough for a row's message.
    const size_t kLongest = 400;
    if (first.size() > kLongest)
        first = first.substr(0, kLongest) + "...";
    std::replace(first.begin(), first.end(), '\n', ' ');
    return first;
}

int HostileSkinChild(const CHostileSkin& skin, double runSeconds = 0.0)
{
    const std::string folder = TestSupport::MakeScratchFolderRemovedAtExit("quarn-bench-skin");
    const std::string path = folder + "/hostile.xml";
    if (skin.prepare && !skin.prepare(folder))
        return 1;
    if (skin.body && !WriteText(path, "<SKIN>" + skin.body() + "</SKIN>"))
        return 1;
    CInstance instance;
    CEditorWindow window;
    if (!instance.IsValid())
        return 1;
    auto* editor = dynamic_cast<Quarn::Audio::Plugin::CAudioPluginSkinGUI*>(instance.GetEditor());
    Quarn::Serialization::CXmlDataObject state("GUI", Quarn::Serialization::XmlLayoutElements);
    state.WriteBool("useDefault", false);
    state.WriteString("skinFile", path.c_str());
    if (editor == nullptr || !editor->DeSerialize(state))
        return 1;
    // The skin as the editor names it once the state has named it.
    const std::string named = editor->GetSkinPath();
    const long before = ResidentKilobytes();
    const CClock::time_point start = CClock::now();
    // A refused skin puts a message up and the editor opens on the default skin instead.
    window.Open(*editor);
    window.Draw();
    const double ms = 1e3 * Seconds(start, CClock::now());
    // Opened: the skin window holds a loaded skin, and the editor still names the skin it was
    // given, not one it fell back to.
    const bool opened = editor->GetSkinWindow().IsLoaded() && named == editor->GetSkinPath();
    // Then, for skins whose work goes on after the load, the run loop turns as a host's would:
    // how long past its time the run takes to return.
    // The memory the editor holds above the process's before the opening, as the hold starts and
    // as it ends: what the skin's timers keep adding while the editor stays open.
    double overrunMs = 0.0;
    double holdStartMB = 0.0;
    double holdEndMB = 0.0;
    if (runSeconds > 0.0)
    {
        holdStartMB = double(ResidentKilobytes() - before) / 1024.0;
        const CClock::time_point running = CClock::now();
        CFRunLoopRunInMode(kCFRunLoopDefaultMode, runSeconds, false);
        overrunMs = 1e3 * (Seconds(running, CClock::now()) - runSeconds);
        holdEndMB = double(ResidentKilobytes() - before) / 1024.0;
    }
    rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    // Closing the editor takes the whole skin down.
    const CClock::time_point closing = CClock::now();
    window.CloseAndRelease();
    const double closeMs = 1e3 * Seconds(closing, CClock::now());
    std::printf("%.3f %.3f %.3f %.3f %.3f %.3f %d %s\n", ms, double(usage.ru_maxrss - before) / 1024.0, closeMs,
                overrunMs, holdStartMB, holdEndMB, opened ? 1 : 0, opened ? "" : FirstReportedError().c_str());
    return 0;
}

void HostileSkin(benchmark::State& state, const CHostileSkin& skin, int field)
{
    ChildFigure(state, skin.key, field, "the editor did not open in a fresh process", &skin);
}

// Model files as the plug-in reads Model/model.model and Model/shared.model, without an editor:
// the file's own load, with an account of its own.
struct CHostileModel
{
    const char* key;
    const char* label;
    std::function<std::string()> body;  // inside MODEL
};

const std::vector<CHostileModel>& HostileModels()
{
    static const std::vector<CHostileModel> models = {
        {"model_collection_repeats", "a COLLECTION of 256 items each REPEATing 1990 persistent PARAMs (150 bytes), refused",
         [] { return CollectionOfRepeatedParams(); }},
        {"model_collection_persistent", "four COLLECTIONs of 4096 of 3 persistent PARAMs, refused",
         [] { return CollectionsOfPersistentParams(4, 4096, 3); }},
        {"model_collection_formulas", "a COLLECTION of 4096 items of 50 FORMULA_PARAMs of 4 KB, refused",
         [] { return CollectionOfLongFormulas(); }},
        {"model_largest_collection", "the largest COLLECTION the element account allows (998 items), opens",
         [] { return CollectionsOfPersistentParams(1, kLargestCollection, 1); }},
    };
    return models;
}

// In a fresh process: reads the model file as the plug-in does. Prints the milliseconds and the
// peak memory above the process's before the load, in MB.
int HostileModelChild(const CHostileModel& hostile)
{
    const std::string folder = TestSupport::MakeScratchFolderRemovedAtExit("quarn-bench-model");
    const std::string path = folder + "/model.model";
    if (!WriteText(path, "<MODEL>" + hostile.body() + "</MODEL>"))
        return 1;
    const long before = ResidentKilobytes();
    const CClock::time_point start = CClock::now();
    {
        Quarn::CoreUtilities::CMemMessageLog log;
        Quarn::SkinEngine::CSkinModel model(nullptr, nullptr, &log);
        Quarn::SkinEngine::ParseSkinModel(path.c_str(), &model, &log);
    }
    PrintFigures(start, before);
    return 0;
}

void HostileModel(benchmark::State& state, const CHostileModel& hostile, int field)
{
    ChildFigure(state, hostile.key, field, "the model file was not read in a fresh process");
}

// Each skin's editor time and peak memory (and the close, where the skin times it), from rank on;
// returns the next rank. iterations: children per repetition, fixed (0: as many as fit the
// recorded time).
int RegisterSkinFigures(int rank, const std::vector<CHostileSkin>& skins, int iterations = 0)
{
    for (const CHostileSkin& skin : skins)
    {
        const std::string time = std::string("editor_") + skin.key + "_time";
        const std::string timeLabel = std::string(skin.label) + ": editor open";
        RegisterFigure(rank++, time.c_str(), timeLabel.c_str(), "ms", 1000.0, false, 3,
                       [&skin](benchmark::State& s) { HostileSkin(s, skin, 0); }, iterations);
        const std::string memory = std::string("editor_") + skin.key + "_memory";
        const std::string memoryLabel = std::string(skin.label) + ": peak memory";
        RegisterFigure(rank++, memory.c_str(), memoryLabel.c_str(), "MB", 150.0, true, 3,
                       [&skin](benchmark::State& s) { HostileSkin(s, skin, 1); }, iterations);
        if (!skin.timeClose)
            continue;
        const std::string close = std::string("editor_") + skin.key + "_close";
        const std::string closeLabel = std::string(skin.label) + ": editor closed";
        RegisterFigure(rank++, close.c_str(), closeLabel.c_str(), "ms", 1000.0, false, 3,
                       [&skin](benchmark::State& s) { HostileSkin(s, skin, 2); }, iterations);
    }
    return rank;
}

// Skins whose objects work on timers after the load: the editor opens (or refuses the skin) and
// its run loop then turns for kRunSeconds, as a host keeps an editor open, and returns on time
// whatever the timers cost; what the editor holds is read as the hold starts and as it ends.
const double kRunSeconds = 4.0;
// A child of those rows keeps the editor open for the seconds above while its row records only
// its load: counted in that time, a repetition would run dozens of them. One each.
const int kRunningIterations = 1;

const std::vector<CHostileSkin>& RunningSkins()
{
    static const std::vector<CHostileSkin> skins = {
        {"skin_surface_recorders", "32 SURFACE_FROM_CURVE_OVER_TIME of a 4 KB formula curve at 1 ms for 23 days",
         eOpens,
         [] {
             std::string model = "<MODEL><FORMULA_CURVE id=\"c\" formula=\"" + LongestSum(0) + "\"/>";
             std::string views = "<LAYER_STACK>";
             for (int i = 0; i < 32; ++i)
             {
                 const std::string id = "s" + std::to_string(i);
                 model += "<SURFACE_FROM_CURVE_OVER_TIME id=\"" + id +
                          "\" curve_id=\"c\" duration_ms=\"2000000000\" refresh_time_ms=\"1\"/>";
                 views += "<SURFACE_COLORMAP_2DPLOT surface_id=\"" + id + "\" width=\"4\" height=\"4\"/>";
             }
             return model + "</MODEL>" + views + "</LAYER_STACK>";
         }},
        {"skin_surface_over_recording", "a SURFACE_FROM_CURVE_OVER_TIME over a CURVE_FROM_PARAM_OVER_TIME", eOpens,
         [] {
             return std::string("<MODEL><PARAM id=\"level\" max=\"1\"/><CURVE_FROM_PARAM_OVER_TIME id=\"h\" "
                                "param_id=\"level\" duration_ms=\"2000000000\" refresh_time_ms=\"1\"/>"
                                "<SURFACE_FROM_CURVE_OVER_TIME id=\"s\" curve_id=\"h\" duration_ms=\"2000000000\" "
                                "refresh_time_ms=\"1\"/></MODEL><SURFACE_COLORMAP_2DPLOT surface_id=\"s\" "
                                "width=\"4\" height=\"4\"/>");
         }},
    };
    return skins;
}

struct CRegistration
{
    CRegistration()
    {
        RegisterChild("editor_cold_load", ColdLoadChild);
        for (const CHostileSkin& skin : HostileSkins())
            RegisterChild(skin.key, [&skin] { return HostileSkinChild(skin); });
        for (const CHostileModel& model : HostileModels())
            RegisterChild(model.key, [&model] { return HostileModelChild(model); });
        for (const CHostileSkin& skin : RunningSkins())
            RegisterChild(skin.key, [&skin] { return HostileSkinChild(skin, kRunSeconds); });
        RegisterLast(Register);
    }
    static void Register()
    {
        RegisterFigure(50, "editor_load_cold", "default skin load, first in the process (parse, build, draw)", "ms",
                       100.0, false, 5, [](benchmark::State& s) { ColdLoad(s); });
        RegisterFigure(51, "editor_load_warm", "default skin load again, caches filled", "ms", 30.0, false, 7,
                       [](benchmark::State& s) { WarmLoad(s); });
        RegisterFigure(52, "editor_redraw", "full redraw of the open editor", "ms", 8.0, false, 7,
                       [](benchmark::State& s) { FullRedraw(s); });
        RegisterFigure(53, "editor_idle_cpu", "open editor, audio rendering: GUI thread CPU / wall", "%", 2.0, true, 3,
                       [](benchmark::State& s) { IdleEditor(s); });
        RegisterPair("pair_editor_audio", PairEditorOpenWithClosed, kBlock, true);
        RegisterPair("pair_editor_redraw_weighed", PairRedrawWeighedWithUnweighed, kBlock, true);
        // Within a second of the GUI thread and 150 MB, whatever the skin asks.
        int rank = RegisterSkinFigures(54, HostileSkins());
        // Without an editor, a model file adds at most a second and 150 MB to a plain run.
        for (const CHostileModel& model : HostileModels())
        {
            const std::string time = std::string("plugin_") + model.key + "_time";
            const std::string timeLabel = std::string(model.label) + ": model file read";
            RegisterFigure(rank++, time.c_str(), timeLabel.c_str(), "ms", 1000.0, false, 3,
                           [&model](benchmark::State& s) { HostileModel(s, model, 0); });
            const std::string memory = std::string("plugin_") + model.key + "_memory";
            const std::string memoryLabel = std::string(model.label) + ": peak memory";
            RegisterFigure(rank++, memory.c_str(), memoryLabel.c_str(), "MB", 150.0, true, 3,
                           [&model](benchmark::State& s) { HostileModel(s, model, 1); });
        }
        // Timers that cost more than their periods: the skin opens or is refused within a second,
        // and a timed run of the editor's loop returns within a second of its time.
        rank = RegisterSkinFigures(rank, RunningSkins(), kRunningIterations);
        for (const CHostileSkin& skin : RunningSkins())
        {
            const std::string late = std::string("editor_") + skin.key + "_run_late";
            const std::string lateLabel = std::string(skin.label) + ": a timed run of the loop returns late by";
            RegisterFigure(rank++, late.c_str(), lateLabel.c_str(), "ms", 1000.0, false, 3,
                           [&skin](benchmark::State& s) { HostileSkin(s, skin, 3); }, kRunningIterations);
            const std::string start = std::string("editor_") + skin.key + "_hold_start";
            const std::string startLabel = std::string(skin.label) + ": memory held as the open editor's hold starts";
            RegisterFigure(rank++, start.c_str(), startLabel.c_str(), "MB", 150.0, true, 3,
                           [&skin](benchmark::State& s) { HostileSkin(s, skin, 4); }, kRunningIterations);
            const std::string end = std::string("editor_") + skin.key + "_hold_end";
            const std::string endLabel = std::string(skin.label) + ": memory held after the open editor's hold";
            RegisterFigure(rank++, end.c_str(), endLabel.c_str(), "MB", 150.0, true, 3,
                           [&skin](benchmark::State& s) { HostileSkin(s, skin, 5); }, kRunningIterations);
        }
    }
} registration;

// ---- What a load makes over time and holds in all -------------------------------------------
// Histories are charged at their full length when they are made, and every kind of the load's
// account weighs in one memory sum. The rows of one kind each give what that kind costs here
// (its memory weight: the peak above the one-TEXT skin's, over the units the skin takes); the
// last skin takes every kind to just under its limit at once, which the sum refuses.

// Three images of 16 MB decoded fill the load's 48 MB.
bool WriteLargestImages(const std::string& folder)
{
    const std::string png = BlackPNG(2048, 2048);
    for (int i = 0; i < 3; ++i)
        if (!WriteBytes(folder + "/i" + std::to_string(i) + ".png", png + std::string(size_t(i), ' ')))
            return false;
    return true;
}

std::string LargestImages()
{
    std::string images;
    for (int i = 0; i < 3; ++i)
        images += "<IMAGE image=\"i" + std::to_string(i) + ".png\" width=\"10\" height=\"10\"/>";
    return images;
}

// Two collections of 32 faces: the load's 64 faces.
bool WriteMostFaces(const std::string& folder)
{
    for (int i = 0; i < 2; ++i)
    {
        const std::string collection = FontCollection(32);
        if (collection.empty() || !WriteBytes(folder + "/f" + std::to_string(i) + ".ttc", collection + std::string(size_t(i), ' ')))
            return false;
    }
    return true;
}

std::string MostFaces() { return "<LOAD_FONT file=\"f0.ttc\"/><LOAD_FONT file=\"f1.ttc\"/>"; }

// count CURVE_FROM_PARAM_OVER_TIMEs of the longest history, ticking every millisecond.
std::string LongestRecorders(int count)
{
    std::string model = "<MODEL><PARAM id=\"level\" max=\"1\"/>";
    for (int i = 0; i < count; ++i)
        model += "<CURVE_FROM_PARAM_OVER_TIME id=\"h" + std::to_string(i) +
                 "\" param_id=\"level\" duration_ms=\"2000000000\" refresh_time_ms=\"1\" persistent=\"true\"/>";
    return model + "</MODEL>";
}

const std::vector<CHostileSkin>& AccountSkins()
{
    static const std::vector<CHostileSkin> skins = {
        {"skin_one_text", "one TEXT (the base of the rows of one kind)", eOpens,
         [] { return std::string("<TEXT value=\"x\"/>"); }},
        {"skin_images_limit", "three 2048 x 2048 PNGs (the load's 48 MB decoded)", eOpens,
         [] { return LargestImages(); }, WriteLargestImages},
        {"skin_faces_limit", "two font collections of 32 faces (the load's 64 faces)", eOpens,
         [] { return MostFaces(); }, WriteMostFaces},
        {"skin_view_pixels_limit", "a 1024 x 1023 VIEW_3D", eOpens,
         [] { return std::string("<VIEW_3D width=\"1024\" height=\"1023\"/>"); }},
        {"skin_view_64", "a 64 x 64 VIEW_3D",
         eOpens, [] { return std::string("<VIEW_3D width=\"64\" height=\"64\"/>"); }},
        {"skin_view_256", "a 256 x 256 VIEW_3D",
         eOpens, [] { return std::string("<VIEW_3D width=\"256\" height=\"256\"/>"); }},
        {"skin_view_724", "a 724 x 724 VIEW_3D",
         eOpens, [] { return std::string("<VIEW_3D width=\"724\" height=\"724\"/>"); }},
        {"skin_view_points_limit", "a 64 x 64 VIEW_3D of a 181 x 181 surface (the load's 3D points)", eOpens,
         [] {
             return std::string("<MODEL><FORMULA_SURFACE id=\"s\" formula=\"x*y\"/></MODEL><VIEW_3D width=\"64\" "
                                "height=\"64\"><COLOR_SURFACE_3D surface_id=\"s\" x_positions_count=\"181\" "
                                "y_positions_count=\"181\"/></VIEW_3D>");
         }},
        {"skin_view_points_few", "a 64 x 64 VIEW_3D of a 16 x 16 surface", eOpens,
         [] {
             return std::string("<MODEL><FORMULA_SURFACE id=\"s\" formula=\"x*y\"/></MODEL><VIEW_3D width=\"64\" "
                                "height=\"64\"><COLOR_SURFACE_3D surface_id=\"s\" x_positions_count=\"16\" "
                                "y_positions_count=\"16\"/></VIEW_3D>");
         }},
        {"skin_font_bytes_limit", "two fonts of 8 MB each (the load's 16 MB of font files)", eOpens,
         [] { return std::string("<LOAD_FONT file=\"a.ttf\"/><LOAD_FONT file=\"b.ttf\"/>"); },
         [](const std::string& folder) {
             const std::string font = FontCollection(1);
             const off_t size = (off_t(8) << 20) - 4096;
             return !font.empty() && WriteBytes(folder + "/a.ttf", font, size) &&
                    WriteBytes(folder + "/b.ttf", font + " ", size);
         }},
        {"skin_colormap_1000", "a 1000 x 1000 colour map of x*y", eOpens,
         [] {
             return std::string("<MODEL><FORMULA_SURFACE id=\"s\" formula=\"x*y\"/></MODEL>"
                                "<SURFACE_COLORMAP_2DPLOT surface_id=\"s\" width=\"1000\" height=\"1000\"/>");
         }},
        {"skin_recorders_64", "64 CURVE_FROM_PARAM_OVER_TIME of the longest history at 1 ms (the load's history bytes)",
         eOpens,
         [] { return LongestRecorders(64); }},
        {"skin_recorders_65", "65 CURVE_FROM_PARAM_OVER_TIME of the longest history at 1 ms, refused", eRefused,
         [] { return LongestRecorders(65); }},
        // Its own key: a child is found by its row's key, and the running row above has the other.
        {"skin_surface_recorders_longest",
         "32 SURFACE_FROM_CURVE_OVER_TIME of the longest history over a 4 KB formula (25 MB of slots; copies charged as recorded)",
         eOpens,
         [] {
             std::string model = "<MODEL><FORMULA_CURVE id=\"c\" formula=\"" + LongestSum(0) + "\"/>";
             for (int i = 0; i < 32; ++i)
                 model += "<SURFACE_FROM_CURVE_OVER_TIME id=\"s" + std::to_string(i) +
                          "\" curve_id=\"c\" duration_ms=\"2000000000\" refresh_time_ms=\"1\" persistent=\"true\"/>";
             return model + "</MODEL>";
         }},
        {"skin_every_kind", "one skin taking every kind to just under its limit, refused by the memory sum", eRefused,
         [] {
             using Quarn::SkinEngine::CSkinParser;
             // 48 MB of images, 64 faces, 56 of the longest formulas (the formula budget), 7/8 of the
             // text budget, a 1024 x 1023 VIEW_3D, a 1000 x 1000 colour map, and TEXTs up to about
             // 1850 elements.
             const std::string formulas = FormulaElements(
                 "FORMULA_CURVE", LongestSum,
                 CSkinParser::kDefaultFormulaLimit / (Quarn::SkinEngine::kMaxFormulaLength + CSkinParser::kFormulaWeight) - 1);
             const size_t eighth = CSkinParser::kDefaultTextLimit / 8;
             std::string body = formulas + "<MODEL><FORMULA_SURFACE id=\"s\" formula=\"x*y\"/></MODEL>" + MostFaces() +
                                "<VARIABLE id=\"BIG\" value=\"" + std::string(eighth, 'x') + "\"/><ROW>" + LargestImages() +
                                "<VIEW_3D width=\"1024\" height=\"1023\"/>"
                                "<SURFACE_COLORMAP_2DPLOT surface_id=\"s\" width=\"1000\" height=\"1000\"/><COLUMN>" +
                                Repeated("<TEXT value=\"$BIG$\" width=\"400\" height=\"14\"/>", 6);
             for (int i = 0; i < 1700; ++i)
                 body += "<TEXT value=\"x\" width=\"4\" height=\"4\"/>";
             return body + "</COLUMN></ROW>";
         },
         [](const std::string& folder) { return WriteLargestImages(folder) && WriteMostFaces(folder); }},
        // Widgets' own bitmaps: each text would keep one of its size, 260 MB for all of them; the
        // account pays the first 64 MB and the others draw without.
        {"skin_buffered_texts", "1990 empty 181 x 181 TEXTs with buffered=\"true\" in a LAYER_STACK", eOpens,
         [] { return "<LAYER_STACK>" + Repeated("<TEXT buffered=\"true\" width=\"181\" height=\"181\"/>", 1990) +
                     "</LAYER_STACK>"; }},
        {"skin_translucent_texts", "1990 empty 181 x 181 TEXTs with opacity=\"0.5\" in a LAYER_STACK", eOpens,
         [] { return "<LAYER_STACK>" + Repeated("<TEXT opacity=\"0.5\" width=\"181\" height=\"181\"/>", 1990) +
                     "</LAYER_STACK>"; }},
        {"skin_buffered_largest", "seven buffered TEXTs of 4096 x 2048 in a LAYER_STACK", eOpens,
         [] { return "<LAYER_STACK>" + Repeated("<TEXT buffered=\"true\" width=\"4096\" height=\"2048\"/>", 7) +
                     "</LAYER_STACK>"; }},
    };
    return skins;
}

struct CAccountRegistration
{
    CAccountRegistration()
    {
        for (const CHostileSkin& skin : AccountSkins())
            RegisterChild(skin.key, [&skin] {
                const int result = HostileSkinChild(skin);
                // What the editor said, on the error output: whether the skin was refused, and why.
                for (const AppKitDriver::CModalRequest& request : AppKitDriver::ModalRequests())
                    std::fprintf(stderr, "%s: %s\n", request.messageText.c_str(), request.informativeText.c_str());
                return result;
            });
        RegisterLast(Register);
    }
    static void Register()
    {
        // Within a second of the GUI thread and 150 MB, whatever the skin asks.
        RegisterSkinFigures(400, AccountSkins());
    }
} accountRegistration;

// ---- Skins of many widgets bound to model objects -------------------------------------------
// A skin's load, first frame and close cost a constant per widget however many widgets show one
// model object: copies of one widget kind in a REPEAT, all bound to one object of the skin's
// model, or each to its own (the element account then holds half as many copies: each brings its
// object). Each row opens and closes the editor on the smaller and on the larger skin in turn,
// each in a fresh process, and gives the larger's time over the smaller's; its parts are the two
// times.

// One row's two skins, their keys and labels kept for the children and the row.
struct CScaleRow
{
    std::string key;
    std::string label;
    std::string fewerKey;
    std::string moreKey;
    std::string fewerLabel;
    std::string moreLabel;
    CHostileSkin fewer;
    CHostileSkin more;
};

const std::vector<std::unique_ptr<CScaleRow>>& ScaleRows()
{
    static const std::vector<std::unique_ptr<CScaleRow>> rows = [] {
        std::vector<std::unique_ptr<CScaleRow>> made;
        for (const CBoundWidgetKind& kind : BoundWidgetKinds())
        {
            for (const bool own : {false, true})
            {
                auto row = std::make_unique<CScaleRow>();
                const int fewer = own ? kind.fewerOwn : kind.fewer;
                const int more = own ? kind.mostOwn : kind.most;
                const std::string binding = own ? "own" : "one";
                row->key = std::string("editor_scale_") + kind.key + "_" + binding;
                row->label = std::to_string(more) + " " + kind.element + (own ? "s each on its own" : "s on one") +
                             " object, open and close: " + std::to_string(more) + " over " + std::to_string(fewer);
                row->fewerKey = std::string("scale_") + kind.key + "_" + binding + "_" + std::to_string(fewer);
                row->moreKey = std::string("scale_") + kind.key + "_" + binding + "_" + std::to_string(more);
                row->fewerLabel = std::to_string(fewer) + " copies, ms";
                row->moreLabel = std::to_string(more) + " copies, ms";
                const CBoundWidgetKind* bound = &kind;
                row->fewer = CHostileSkin{row->fewerKey.c_str(), row->label.c_str(), eOpens,
                                          [bound, fewer, own] { return BoundWidgetSkin(*bound, fewer, own); },
                                          nullptr, true};
                row->more = CHostileSkin{row->moreKey.c_str(), row->label.c_str(), eOpens,
                                         [bound, more, own] { return BoundWidgetSkin(*bound, more, own); },
                                         nullptr, true};
                made.push_back(std::move(row));
            }
        }
        return made;
    }();
    return rows;
}

// The open and close of the row's two skins in turn, each in a fresh process; which goes first
// alternates from one repetition to the next.
void ScaleFigure(benchmark::State& state, const CScaleRow& row)
{
    static int turn = 0;
    double fewerMs = 0.0, moreMs = 0.0;
    for (auto _ : state)
    {
        double ms[2] = {};
        const int first = turn++ % 2;
        for (int half = 0; half < 2; ++half)
        {
            const int which = (first + half) % 2;
            const CHostileSkin& skin = which == 0 ? row.fewer : row.more;
            double figures[kChildFields] = {};
            std::string error;
            if (!RunFigureChild(skin.key, 2, "the editor did not open in a fresh process", &skin, figures, error))
            {
                StopFigure(state, error);
                return;
            }
            ms[which] = figures[0] + figures[2];
        }
        fewerMs += ms[0];
        moreMs += ms[1];
        state.SetIterationTime(1e-3 * (ms[0] + ms[1]));
    }
    SetFigure(state, fewerMs > 0.0 ? moreMs / fewerMs : -1.0);
    SetFigurePart(state, "fewer_ms", fewerMs / double(state.iterations()));
    SetFigurePart(state, "more_ms", moreMs / double(state.iterations()));
}

// Twice the copies take at most 2.3 times as long. A pair of children takes about a second: one
// pair a repetition.
const double kScaleLimit = 2.3;
const int kScaleRepetitions = 3;

struct CScaleRegistration
{
    CScaleRegistration()
    {
        for (const auto& row : ScaleRows())
        {
            const CScaleRow* bound = row.get();
            RegisterChild(bound->fewerKey.c_str(), [bound] { return HostileSkinChild(bound->fewer); });
            RegisterChild(bound->moreKey.c_str(), [bound] { return HostileSkinChild(bound->more); });
        }
        RegisterLast(Register);
    }
    static void Register()
    {
        int rank = 500;
        for (const auto& row : ScaleRows())
        {
            const CScaleRow* bound = row.get();
            RegisterFigure(rank++, bound->key.c_str(), bound->label.c_str(), "x", kScaleLimit, true,
                           kScaleRepetitions, [bound](benchmark::State& s) { ScaleFigure(s, *bound); }, 1,
                           {{"fewer_ms", bound->fewerLabel}, {"more_ms", bound->moreLabel}});
        }
    }
} scaleRegistration;

}  // namespace
}  // namespace QuarnBench
