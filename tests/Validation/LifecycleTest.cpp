#include "tests/Validation/ValidationSupport.h"

#include <memory>

namespace Validation {
namespace {

class Lifecycle : public ValidationTest
{
};

// Hosts load a plug-in to scan it, unload it, and load it again for a session, many times over:
// every round makes a working instance again.
TEST_F(Lifecycle, LoadRenderUnloadRepeatedly)
{
    for (int round = 0; round < 6; ++round)
    {
        SCOPED_TRACE(round);
        const char* name = round % 2 == 0 ? kStereoBundle : kMonoBundle;
        CBundle bundle(name);
        ASSERT_TRUE(bundle.IsOpen());
        ASSERT_TRUE(bundle.SetSampleRate(48000));
        CInstance instance(bundle);
        ASSERT_TRUE(instance.IsValid());
        EXPECT_EQ(name == kStereoBundle ? 2 : 1, instance.GetChannels());
        SChannels output(instance.GetChannels(), 256);
        ASSERT_TRUE(RenderNoise(instance, 1024, 256, output));
        EXPECT_EQ(0, Inspect(output, 256).nonFinite);
        EXPECT_GT(Peak(output, 256), 0.0f);
    }
}

// Several instances of each bundle, both bundles in one process, created and deleted in an
// interleaved order: each renders its own signal, untouched by the others.
TEST_F(Lifecycle, ManyInstancesOfBothBundlesRenderIndependently)
{
    CBundle stereo(kStereoBundle);
    CBundle mono(kMonoBundle);
    ASSERT_TRUE(stereo.IsOpen() && mono.IsOpen());
    ASSERT_TRUE(stereo.SetSampleRate(44100) && mono.SetSampleRate(44100));
    std::vector<std::unique_ptr<CInstance>> instances;
    for (int i = 0; i < 8; ++i)
    {
        instances.emplace_back(new CInstance(i % 2 == 0 ? stereo : mono));
        ASSERT_TRUE(instances.back()->IsValid());
    }
    // One instance turned down (its last input control, the output gain, at its minimum) between
    // the others changes nothing in them.
    const int32_t last = instances[2]->GetInputControlCount();
    ASSERT_TRUE(instances[2]->SetControl(last, ControlFromFraction(0.0)));
    instances.erase(instances.begin() + 5);

    const int block = 128;
    std::vector<SChannels> outputs;
    for (std::unique_ptr<CInstance>& instance : instances)
    {
        outputs.emplace_back(instance->GetChannels(), block);
        ASSERT_TRUE(RenderNoise(*instance, 4 * block, block, outputs.back()));
    }
    for (size_t i = 0; i < instances.size(); ++i)
    {
        SCOPED_TRACE(i);
        if (i == 2)
        {
            EXPECT_LT(Peak(outputs[i], block), 0.1f * Peak(outputs[0], block));
            continue;
        }
        // Instances of one bundle on one signal with one setting agree sample for sample.
        const size_t twin = instances[i]->GetChannels() == 2 ? 0 : 1;
        EXPECT_EQ(outputs[twin].data, outputs[i].data);
        EXPECT_GT(Peak(outputs[i], block), 0.0f);
    }
}

}  // namespace
}  // namespace Validation
