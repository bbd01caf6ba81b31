// Memory running out anywhere in an instance's life, as a host meets it: one allocation of our
// code fails (operator new throws) at a point swept across the life of an instance of the stereo
// bundle with its factory skin. Whatever that point stops, the process goes on: nothing
// terminates it, teardown frees everything (the leak checker sees the whole program at exit),
// and a new instance's editor then opens as it always does.

#include "tests/Validation/ValidationSupport.h"

#include <cstdlib>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <execinfo.h>
#include <unistd.h>

#include "Platform/AppKit/Driver.h"
#include "Platform/CoreFoundation/CoreFoundation.h"
#include "Quarn/Audio/DSP/AllocationCounter.h"

namespace Validation {
namespace {

using Quarn::Testing::CAllocationFailure;

// An exception that ends the process says where it was, whichever thread it left.
[[noreturn]] void SayWhereAndAbort()
{
    static const char said[] = "OutOfMemory: terminate called; the stack:\n";
    (void)!write(2, said, sizeof said - 1);
    void* frames[64];
    backtrace_symbols_fd(frames, backtrace(frames, 64), 2);
    std::abort();
}

class OutOfMemory : public ValidationTest
{
protected:
    void SetUp() override
    {
        ValidationTest::SetUp();
        previousTerminate = std::set_terminate(SayWhereAndAbort);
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
        std::set_terminate(previousTerminate);
        ValidationTest::TearDown();
    }

    id pool = nullptr;
    std::terminate_handler previousTerminate = nullptr;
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

// Where in a life the failure is armed: from the instance's creation, or once its editor is open
// and its run loop has turned (what follows is the editor's life on screen and every teardown).
enum EArmed
{
    eFromCreation,
    eFromOpenEditor,
    eNever
};

struct SPoint
{
    size_t nth;
    CAllocationFailure::EScope scope;
    EArmed from;
};

// One instance's life: created, a block rendered, its editor opened, the run loop turned, the
// editor closed, its state saved and restored, and deleted; the failure armed at the point given.
// Whether the armed failure was reached; counted: the allocations the failure counted.
bool LiveOnce(const CBundle& bundle, const SPoint& point, size_t* counted = nullptr)
{
    std::unique_ptr<CAllocationFailure> failure;
    auto arm = [&](EArmed now) {
        if (point.from == now)
            failure.reset(new CAllocationFailure(point.nth, point.scope));
    };
    arm(eFromCreation);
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
            {
                Platform::CTestHostEditor::RunFor(0.02);
                arm(eFromOpenEditor);
                Platform::CTestHostEditor::RunFor(0.02);
            }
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
    if (failure == nullptr)
        return false;
    failure->Disarm();
    if (counted != nullptr)
        *counted = failure->GetCount();
    return failure->HasFailed();
}

// The allocations a failure armed at a place counts over one life (those of every thread, or of
// the others than this one), on a life after the first, which fills the process's caches.
size_t CountAllocations(const CBundle& bundle, EArmed from, CAllocationFailure::EScope scope)
{
    // A failure past any life counts without failing.
    const size_t never = static_cast<size_t>(1) << 40;
    size_t counted = 0;
    LiveOnce(bundle, SPoint{never, scope, from}, &counted);
    return counted;
}

// Memory running out as the system loads a bundle's executable: the bundle makes what it needs at
// the host's first call, never in the loader, out of which a shortage would be thrown and leave
// the loader locked (the next load or unwinding in the process would wait for ever). Each
// allocation of the load fails in turn; each load ends, loaded or refused.
TEST_F(OutOfMemory, LoadingABundleThrowsNothingOutOfTheSystemsLoader)
{
    for (const char* name : {kStereoBundle, kMonoBundle})
    {
        SCOPED_TRACE(name);
        const std::string path = BundlePath(name);
        CFStringRef string = CFStringCreateWithCString(kCFAllocatorDefault, path.c_str(), kCFStringEncodingUTF8);
        CFURLRef url = CFURLCreateWithFileSystemPath(kCFAllocatorDefault, string, kCFURLPOSIXPathStyle, false);
        CFBundleRef bundle = CFBundleCreate(kCFAllocatorDefault, url);
        CFRelease(url);
        CFRelease(string);
        ASSERT_NE(nullptr, bundle);
        bool reached = true;
        for (std::size_t nth = 1; reached && nth < 1000; ++nth)
        {
            bool loaded = false;
            {
                CAllocationFailure failure(nth);
                try
                {
                    loaded = CFBundleLoadExecutable(bundle);
                }
                catch (const std::bad_alloc&)
                {
                }
                reached = failure.HasFailed();
            }
            if (loaded)
                CFBundleUnloadExecutable(bundle);
        }
        EXPECT_FALSE(reached);
        ASSERT_TRUE(CFBundleLoadExecutable(bundle));
        CFBundleUnloadExecutable(bundle);
        CFRelease(bundle);
    }
}

// The sweep: one allocation of our code fails at points a stride apart over a life: over the
// whole life from the instance's creation (about 150,000 allocations of the stereo bundle with its
// factory skin, 40 points), from the editor's open on screen through every teardown (30 points),
// and over a whole life on the instance's other threads only (its worker loop: 20 points); 90
// lives in all, about 40 s under AddressSanitizer on an idle machine. Every life ends without the
// process ending, and a new instance's editor then opens with its skin as it always does. The leak
// checker (at the program's exit) sees everything freed.
TEST_F(OutOfMemory, NoSingleFailedAllocationEndsTheProcess)
{
    CBundle bundle(kStereoBundle);
    ASSERT_TRUE(bundle.IsOpen());
    LiveOnce(bundle, SPoint{0, CAllocationFailure::eAnyThread, eNever});
    struct SSweep
    {
        EArmed from;
        CAllocationFailure::EScope scope;
        size_t points;
    };
    const SSweep sweeps[] = {
        {eFromCreation, CAllocationFailure::eAnyThread, 40},
        {eFromOpenEditor, CAllocationFailure::eAnyThread, 30},
        {eFromCreation, CAllocationFailure::eOtherThreads, 20},
    };
    for (const SSweep& sweep : sweeps)
    {
        const size_t life = CountAllocations(bundle, sweep.from, sweep.scope);
        ASSERT_GT(life, sweep.points);
        const size_t stride = life / sweep.points;
        size_t reached = 0;
        for (size_t nth = 1 + stride / 2; nth < life; nth += stride)
        {
            reached += LiveOnce(bundle, SPoint{nth, sweep.scope, sweep.from}) ? 1 : 0;
        }
        // Lives differ a little (timers, the worker's pace): most points fall inside one.
        EXPECT_GE(reached, sweep.points / 2) << life << " allocations";
    }
    CInstance instance(bundle);
    ASSERT_TRUE(instance.IsValid());
    Platform::CTestHostEditor& editor = *instance.GetEditor();
    ASSERT_TRUE(editor.Open());
    Platform::CTestHostEditor::RunFor(0.05);
    OpenGLDriver::CImage picture;
    ASSERT_TRUE(editor.Capture(picture));
    int drawn = 0;
    for (size_t i = 0; i + 3 < picture.rgba.size(); i += 4)
        drawn += picture.rgba[i] != 255 || picture.rgba[i + 1] != 255 || picture.rgba[i + 2] != 255;
    EXPECT_GT(drawn, editor.GetWidth() * editor.GetHeight() * 9 / 10);
}

}  // namespace
}  // namespace Validation
