// Memory running out anywhere in an instance's life, as a host meets it: one allocation of our
// code fails (operator new throws) at a point swept across the life of an instance of the stereo
// bundle with its factory skin. Whatever that point stops, the process goes on: nothing
// terminates it, teardown frees everything (the leak checker sees the whole program at exit),
// and a new instance's editor then opens as it always does.

#include "tests/Validation/ValidationSupport.h"

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "Platform/AppKit/Driver.h"
#include "Quarn/Audio/DSP/AllocationCounter.h"

namespace Validation {
namespace {

using Quarn::Testing::CAllocationFailure;

class OutOfMemory : public ValidationTest
{
protected:
    void SetUp() override
    {
        ValidationTest::SetUp();
        AppKitDriver::Reset();
        pool = objc_alloc_init(NSAutoreleasePoolClass());
        // A box the editor shows (a skin it could not load) is answered, as a user would.
        AppKitDriver::SetModalResponder([](const AppKitDriver::CModalRequest&) -> NSInteger {
            return NSAlertFirstButtonReturn;
        });
    }
    void TearDown() override
    {
        objc_release(pool);
        AppKitDriver::Reset();
        ValidationTest::TearDown();
    }

    id pool = nullptr;
};

// Runs one step of the host. The host's own allocations fail too: a host that runs out of memory
// itself abandons the step (std::bad_alloc out of the test host's code), which is the host's
// affair; the plug-in's entry points never let it out.
template <class TStep>
void HostStep(TStep&& step)
{
    try
    {
        step();
    }
    catch (const std::bad_alloc&)
    {
    }
}

// One instance's life: created, a block rendered, its editor opened, the run loop turned, the
// editor closed, its state saved and restored, and deleted.
void LiveOnce(const CBundle& bundle)
{
    HostStep([&] {
        CInstance instance(bundle);
        if (!instance.IsValid())
            return;
        HostStep([&] {
            SChannels output(instance.GetChannels(), 1);
            RenderNoise(instance, 512, 512, output);
        });
        HostStep([&] {
            Platform::CTestHostEditor& editor = *instance.GetEditor();
            if (editor.Open())
                Platform::CTestHostEditor::RunFor(0.02);
            editor.Close();
        });
        HostStep([&] {
            for (uint32_t id : instance.GetChunkIDs())
            {
                const std::vector<uint8_t> chunk = instance.SaveChunk(id);
                if (!chunk.empty())
                    instance.RestoreChunk(id, chunk);
            }
        });
    });
}

TEST_F(OutOfMemory, SweepProbe)
{
    CBundle bundle(kStereoBundle);
    ASSERT_TRUE(bundle.IsOpen());
    // The first life fills the process's caches (fonts, images).
    LiveOnce(bundle);
    const size_t before = Quarn::Testing::GetTotalAllocationCount();
    LiveOnce(bundle);
    const size_t life = Quarn::Testing::GetTotalAllocationCount() - before;
    std::printf("one life: %zu allocations\n", life);
    const char* strideText = std::getenv("OOM_STRIDE");
    const char* startText = std::getenv("OOM_START");
    const char* scopeText = std::getenv("OOM_OTHER");
    const size_t stride = strideText ? std::strtoul(strideText, nullptr, 10) : life / 10;
    const size_t start = startText ? std::strtoul(startText, nullptr, 10) : 1;
    for (size_t nth = start; nth < life; nth += stride)
    {
        std::fprintf(stderr, "point %zu\n", nth);
        CAllocationFailure failure(nth, scopeText ? CAllocationFailure::eOtherThreads : CAllocationFailure::eAnyThread);
        LiveOnce(bundle);
        failure.Disarm();
    }
    CInstance instance(bundle);
    ASSERT_TRUE(instance.IsValid());
    ASSERT_TRUE(instance.GetEditor()->Open());
}

}  // namespace
}  // namespace Validation
