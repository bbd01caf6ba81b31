// The editor of whole stereo instances while the host's other threads run: each instance's audio
// thread renders, an automation thread sets controls as a host plays automation, and instances
// come and go on a thread of their own; the editors open and close on the GUI thread (this
// one). Meant for ThreadSanitizer as much as for the address checker.
//
// The host's threads keep a host's pace: a block each block's real duration, one automation
// change per instance and block, an instance made and then a rest as long as it took. Run flat
// out, they took the cores the GUI thread needed, and the tests' time followed the machine's load
// (two minutes and more under the address checker on a busy machine); paced, they still render
// and automate all through every attach, skin load and detach.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#if defined(__has_include)
#if __has_include(<sanitizer/allocator_interface.h>) && (defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__))
#include <sanitizer/allocator_interface.h>
#define QUARN_HEAP_BYTES() __sanitizer_get_current_allocated_bytes()
#endif
#endif

#include "Platform/AppKit/Driver.h"
#include "Platform/Host/Engine/HostEngine.h"
#include "Quarn/GUI/OSX/WidgetTestSupport.h"
#include "tests/Quarn/Audio/PluginGUI/EditorTestSupport.h"

namespace {

using EditorTest::CStereoGroup;
using EditorTest::Pump;
using QuarnExt::RTASPlugin::CRTASEffectProcess;

// Each cycle loads the stereo editor's default skin, which is what the time goes to: under the
// sanitizers a load takes a good part of a second on a busy machine. Twenty of them still overlap
// thousands of blocks and automation changes, as many as the thread checker always ran.
const int kCycles = 20;

const int kFrames = 64;
const int kRate = 44100;

// A host's clock for one of its threads: each Wait returns a block's real duration after the
// last. A thread that falls behind (a busy machine, a sanitizer) goes on from now, as a host's
// would, rather than catching up at full speed.
class CBlockClock
{
public:
    CBlockClock() : next(std::chrono::steady_clock::now()) {}
    void Wait()
    {
        next += std::chrono::microseconds(1000000LL * kFrames / kRate);
        const auto now = std::chrono::steady_clock::now();
        if (next < now)
            next = now;
        else
            std::this_thread::sleep_until(next);
    }

private:
    std::chrono::steady_clock::time_point next;
};

// One instance's audio thread: 64-sample blocks of a sine until stopped, one per block's time.
class CAudioThread
{
public:
    explicit CAudioThread(CRTASEffectProcess& process) : thread([this, &process] { Run(process); }) {}
    ~CAudioThread() { Stop(); }
    void Stop()
    {
        running = false;
        if (thread.joinable())
            thread.join();
    }
    int blocks = 0;
    std::atomic<int> failed{0}, nonFinite{0};

private:
    void Run(CRTASEffectProcess& process)
    {
        const int frames = kFrames;
        std::vector<float> in(2 * frames), out(2 * frames);
        float* inputs[] = {in.data(), in.data() + frames};
        float* outputs[] = {out.data(), out.data() + frames};
        CBlockClock clock;
        for (; running; clock.Wait())
        {
            for (int i = 0; i < 2 * frames; ++i)
                in[size_t(i)] = 0.5f * std::sin(0.05f * float(blocks * frames + i));
            if (process.Render(inputs, outputs, frames) != 0)
                ++failed;
            for (float sample : out)
                if (!std::isfinite(sample))
                    ++nonFinite;
            ++blocks;
        }
    }
    std::atomic<bool> running{true};
    std::thread thread;
};

// A host playing automation: a random control of each of the given instances to a random value,
// once a block.
class CAutomationThread
{
public:
    explicit CAutomationThread(std::vector<CRTASEffectProcess*> processes)
        : processes(std::move(processes)), thread([this] { Run(); })
    {}
    ~CAutomationThread() { Stop(); }
    void Stop()
    {
        running = false;
        if (thread.joinable())
            thread.join();
    }

private:
    void Run()
    {
        std::mt19937 random(56);
        CBlockClock clock;
        for (; running; clock.Wait())
        {
            for (CRTASEffectProcess* process : processes)
            {
                const int32_t controls = process->GetInputAdapters().GetCount();
                // The bypass only now and then, so that the equalizer mostly runs.
                const int32_t control = 1 + int32_t(random() % uint32_t(controls));
                if (control != 1 || random() % 8 == 0)
                    process->SetControlValue(control, int32_t(random()));
            }
        }
    }
    std::vector<CRTASEffectProcess*> processes;
    std::atomic<bool> running{true};
    std::thread thread;
};

class EditorThreads : public WidgetTest::CWindowFixture
{
protected:
    void SetUp() override
    {
        CWindowFixture::SetUp();
        // Every skin here loads: a message box or a file dialog would mean it did not.
        AppKitDriver::SetModalResponder([this](const AppKitDriver::CModalRequest& request) -> NSInteger {
            if (modalRuns++ == 0)
                ADD_FAILURE() << "modal run: " << request.messageText << ": " << request.informativeText;
            return 0;
        });
        group.reset(new CStereoGroup());
        ASSERT_TRUE(group->IsValid());
    }
    void TearDown() override
    {
        group.reset();
        CWindowFixture::TearDown();
    }

    // Opens the editor as the host's plug-in view does, and lets its timers and proxies run.
    void Open(CRTASEffectProcess& process)
    {
        Quarn::Audio::Plugin::CAudioPluginSkinGUI& editor = CStereoGroup::EditorOf(process);
        ASSERT_TRUE(editor.Attach(content));
        editor.GetSize();
        editor.SetVisible(true);
        editor.GetOpacity();
        if (!editor.GetSkinWindow().IsLoaded())
        {
            ADD_FAILURE() << editor.GetSkinPath();
            const auto& log = editor.GetSkinWindow().GetLog();
            for (int i = 0; i < log.GetEntriesCount(); ++i)
                ADD_FAILURE() << log.GetMessageText(i);
        }
    }

    std::unique_ptr<CStereoGroup> group;
    std::atomic<int> modalRuns{0};
};

TEST_F(EditorThreads, AttachDetachAndDestroyWhileTheInstanceRendersAndIsAutomated)
{
    int32_t id = 0;
    CRTASEffectProcess* process = group->Create(id);
    ASSERT_NE(nullptr, process);
    Quarn::Audio::Plugin::CAudioPluginSkinGUI& editor = CStereoGroup::EditorOf(*process);
    CAudioThread audio(*process);
    CAutomationThread automation({process});

    size_t heapAfterWarmUp = 0;
    for (int cycle = 0; cycle < kCycles; ++cycle)
    {
        Open(*process);
        Pump(2);
        // An attach without a detach only moves the view.
        ASSERT_TRUE(editor.Attach(content));
        Pump(1);
        editor.Detach();
        Pump(1);
#if defined(QUARN_HEAP_BYTES)
        if (cycle == 9)
        {
            Platform::CHostEngine::Get().ClearCalls();
            heapAfterWarmUp = QUARN_HEAP_BYTES();
        }
#endif
    }
#if defined(QUARN_HEAP_BYTES)
    // What a cycle keeps (a skin, its model, its widgets) would add up past half a megabyte over
    // the ten cycles after the warm-up.
    Platform::CHostEngine::Get().ClearCalls();
    EXPECT_LT(QUARN_HEAP_BYTES(), heapAfterWarmUp + 512 * 1024);
#endif
    (void)heapAfterWarmUp;

    // The host takes the instance away with its window still open, once its threads are done
    // with it.
    Open(*process);
    Pump(2);
    automation.Stop();
    audio.Stop();
    group->Delete(id);
    Pump(2);
    EXPECT_EQ(0, audio.failed.load());
    EXPECT_EQ(0, audio.nonFinite.load());
    EXPECT_GT(audio.blocks, 0);
    EXPECT_EQ(0, modalRuns.load());
}

// Instances made and deleted off the GUI thread: their editors' skin windows trim the shared
// image cache when they go, while the GUI thread loads skins from it.
TEST_F(EditorThreads, SeveralEditorsAtOnceWhileInstancesComeAndGoElsewhere)
{
    const int kShown = 3;
    std::vector<int32_t> ids(kShown);
    std::vector<CRTASEffectProcess*> processes;
    for (int k = 0; k < kShown; ++k)
    {
        processes.push_back(group->Create(ids[size_t(k)]));
        ASSERT_NE(nullptr, processes.back());
    }
    std::vector<std::unique_ptr<CAudioThread>> audio;
    for (CRTASEffectProcess* process : processes)
        audio.emplace_back(new CAudioThread(*process));
    CAutomationThread automation(processes);

    // A host loading and closing a session in the background: instances made, rendered for a
    // moment and deleted, their editors never opened.
    std::atomic<bool> loading(true);
    std::atomic<int> made(0), refused(0);
    std::thread loader([&] {
        while (loading)
        {
            const auto start = std::chrono::steady_clock::now();
            int32_t id = 0;
            CRTASEffectProcess* process = group->Create(id);
            if (process == nullptr)
            {
                ++refused;
                continue;
            }
            {
                CAudioThread briefly(*process);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            group->Delete(id);
            ++made;
            // Making an instance costs as much as a skin load under the sanitizers: resting as
            // long as it took leaves the GUI thread half the time it had.
            std::this_thread::sleep_for(std::chrono::steady_clock::now() - start + std::chrono::milliseconds(20));
        }
    });

    const int rounds = kCycles / 4;
    for (int round = 0; round < rounds; ++round)
    {
        for (CRTASEffectProcess* process : processes)
            Open(*process);
        Pump(2);
        for (CRTASEffectProcess* process : processes)
            CStereoGroup::EditorOf(*process).Detach();
        Pump(1);
    }
    loading = false;
    loader.join();
    automation.Stop();
    for (auto& thread : audio)
    {
        thread->Stop();
        EXPECT_EQ(0, thread->failed.load());
        EXPECT_EQ(0, thread->nonFinite.load());
    }
    // Two of them go with their editor open.
    Open(*processes[0]);
    Open(*processes[1]);
    for (int32_t id : ids)
        group->Delete(id);
    Pump(2);
    EXPECT_GT(made.load(), 0);
    EXPECT_EQ(0, refused.load());
    EXPECT_EQ(0, modalRuns.load());
}

}  // namespace
