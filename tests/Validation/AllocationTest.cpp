#include "tests/Validation/ValidationSupport.h"

#include <dlfcn.h>

#include <climits>
#include <new>
#include <random>
#include <set>
#include <vector>

#include "Plugins/Trilune/Trilune.h"
#include "Quarn/Audio/DSP/AllocationCounter.h"

namespace Validation {
namespace {

using PluginsFilters::CTrilune;

class AudioThreadAllocation : public ValidationTest
{
};

// The program's operator new is the one the bundles bind to, so their allocations are counted.
TEST_F(AudioThreadAllocation, BundlesAllocateThroughTheCountingOperatorNew)
{
    void* (*programNew)(std::size_t) = &::operator new;
    EXPECT_EQ(reinterpret_cast<void*>(programNew), dlsym(RTLD_DEFAULT, "_Znwm"));
}

// Blocks through the host path, counting the heap allocations made while the second half runs:
// varying lengths up to the longest, every fifth block silent (the tail), the bypass switching
// every 16 blocks, and with automate a random control set before every block (as the host sends
// automation, on the audio thread). The output publication runs about 50 times a second.
size_t CountSteadyStateAllocations(const char* name, bool automate)
{
    CBundle bundle(name);
    EXPECT_TRUE(bundle.SetSampleRate(48000));
    CInstance instance(bundle);
    EXPECT_TRUE(instance.IsValid());
    const int32_t controls = instance.GetInputControlCount();
    const int longest = 4096;
    SChannels input(instance.GetChannels(), longest), output(instance.GetChannels(), longest);
    SChannels silence(instance.GetChannels(), longest);
    FillNoise(input);
    std::mt19937 random(105);
    // The controls that move values: a switch that turns a band, shelf, cut, stage or the
    // oversampling on or off changes the shape of the published response curves, whose new copy
    // for the editor is made at that one publication.
    const std::set<int> switches = {CTrilune::eLimiter,    CTrilune::eOversample, CTrilune::eNonLinear,
                                    CTrilune::eClipReset,  CTrilune::eLowActive,  CTrilune::eLowCut,
                                    CTrilune::eHighActive, CTrilune::eHighCut};
    std::vector<int32_t> moving;
    for (int param = 0; param < controls - 1; ++param)
        if (switches.count(param) == 0 && (param < CTrilune::eBand1Active || param >= CTrilune::ePost ||
                                           (param - CTrilune::eBand1Active) % 4 != 0))
            moving.push_back(2 + param);
    auto run = [&](int blocks) {
        for (int k = 0; k < blocks; ++k)
        {
            if (automate)
            {
                const int32_t control = moving[random() % moving.size()];
                instance.SetControl(control, static_cast<int32_t>(random()));
            }
            if (k % 16 == 0)
                instance.SetControl(1, k % 32 == 0 ? INT32_MAX : INT32_MIN);
            const int frames = k % 7 == 0 ? longest : 1 + static_cast<int>(random() % 1024);
            SChannels& in = k % 5 == 4 ? silence : input;
            EXPECT_TRUE(instance.Render(in.Get(), output.Get(), frames));
        }
    };
    // Every buffer reaches its size, every kind of block runs.
    run(200);
    // The audio thread's own: the models' worker loop runs its timers meanwhile and may allocate.
    Quarn::Testing::CAllocationCounter counter(Quarn::Testing::CAllocationCounter::eThisThread);
    run(200);
    counter.Disarm();
    return counter.GetCount();
}

TEST_F(AudioThreadAllocation, NoneInSteadyStateThroughTheHostPath)
{
    for (const char* name : {kStereoBundle, kMonoBundle})
        EXPECT_EQ(0u, CountSteadyStateAllocations(name, false)) << name;
}

// Automation changes the response curves at every publication: they are copied into the editor's
// copies made before.
TEST_F(AudioThreadAllocation, NoneWithAutomationThroughTheHostPath)
{
    for (const char* name : {kStereoBundle, kMonoBundle})
        EXPECT_EQ(0u, CountSteadyStateAllocations(name, true)) << name;
}

}  // namespace
}  // namespace Validation
