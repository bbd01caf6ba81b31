#include "tests/Validation/ValidationSupport.h"

#include <atomic>
#include <map>
#include <random>
#include <thread>

namespace Validation {
namespace {

class ValidationThreads : public ValidationTest
{
};

// The audio thread renders while another thread automates every input control (the bypass
// included) and reads the controls back, and the host's main thread saves the state and restores
// it: the output stays finite and every block is rendered.
TEST_F(ValidationThreads, AutomationAndStateFromOtherThreadsWhileRendering)
{
    for (const char* name : {kStereoBundle, kMonoBundle})
    {
        SCOPED_TRACE(name);
        CBundle bundle(name);
        ASSERT_TRUE(bundle.SetSampleRate(48000));
        CInstance instance(bundle);
        ASSERT_TRUE(instance.IsValid());
        const int32_t controls = instance.GetInputControlCount();
        const std::vector<uint32_t> chunkIDs = instance.GetChunkIDs();

        std::atomic<bool> rendering(true);
        std::atomic<int> unrendered(0), nonFinite(0);
        std::thread audio([&] {
            const int block = 64;
            SChannels input(instance.GetChannels(), block), output(instance.GetChannels(), block);
            for (int k = 0; k < 300; ++k)
            {
                FillNoise(input, static_cast<uint32_t>(k));
                if (!instance.Render(input.Get(), output.Get(), block))
                    ++unrendered;
                nonFinite += Inspect(output, block).nonFinite;
            }
            rendering = false;
        });
        std::thread automation([&] {
            std::mt19937 random(30);
            while (rendering)
            {
                const int32_t control = 1 + static_cast<int32_t>(random() % static_cast<uint32_t>(controls));
                // The bypass only now and then, so that the equalizer mostly runs.
                if (control != 1 || random() % 8 == 0)
                    instance.SetControl(control, static_cast<int32_t>(random()));
                instance.GetControl(control);
            }
        });
        std::map<uint32_t, std::vector<uint8_t>> state;
        // At least one save and restore, however soon a loaded machine lets the audio thread
        // finish its blocks.
        do
        {
            for (uint32_t id : chunkIDs)
            {
                std::vector<uint8_t> chunk = instance.SaveChunk(id);
                if (!chunk.empty())
                    state[id] = chunk;
            }
            for (const auto& chunk : state)
                instance.RestoreChunk(chunk.first, chunk.second);
        } while (rendering);
        audio.join();
        automation.join();
        EXPECT_EQ(0, unrendered.load());
        EXPECT_EQ(0, nonFinite.load());
        EXPECT_FALSE(state.empty());
    }
}

}  // namespace
}  // namespace Validation
