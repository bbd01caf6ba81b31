#include "tests/Validation/ValidationSupport.h"

#include <cmath>
#include <map>
#include <memory>
#include <new>
#include <random>

#include "Quarn/Audio/DSP/AllocationCounter.h"

namespace Validation {
namespace {

const char* const kBundles[] = {kStereoBundle, kMonoBundle};

class State : public ValidationTest
{
};

std::string ChunkName(uint32_t id)
{
    std::string name;
    for (int shift = 24; shift >= 0; shift -= 8)
        name += static_cast<char>((id >> shift) & 0xff);
    return name;
}

void RestoreState(const CInstance& instance, const std::map<uint32_t, std::vector<uint8_t>>& state)
{
    for (const auto& chunk : state)
        EXPECT_EQ(0, instance.RestoreChunk(chunk.first, chunk.second)) << ChunkName(chunk.first);
}

// Every input control after the bypass at a random value.
void SetRandomControls(const CInstance& instance, std::mt19937& random)
{
    const int32_t controls = instance.GetInputControlCount();
    for (int32_t control = 2; control <= controls; ++control)
        ASSERT_TRUE(instance.SetControl(control, static_cast<int32_t>(random())));
}

// A fixed noise signal through the instance, in blocks of 512.
std::vector<std::vector<float>> RenderSignal(CInstance& instance)
{
    const int block = 512;
    SChannels input(instance.GetChannels(), block), output(instance.GetChannels(), block);
    std::vector<std::vector<float>> signal(static_cast<size_t>(instance.GetChannels()));
    for (int k = 0; k < 24; ++k)
    {
        FillNoise(input, static_cast<uint32_t>(k));
        EXPECT_TRUE(instance.Render(input.Get(), output.Get(), block));
        for (size_t c = 0; c < signal.size(); ++c)
            signal[c].insert(signal[c].end(), output.data[c].begin(), output.data[c].end());
    }
    return signal;
}

// The same noise through both instances, block by block; the largest difference of the last
// block, and whether any block differed.
struct SComparison
{
    float lastDifference = 0.0f;
    bool anyDifference = false;
};
SComparison RenderBoth(CInstance& a, CInstance& b, int blocks, int block, uint32_t seed)
{
    SComparison result;
    SChannels input(a.GetChannels(), block), outA(a.GetChannels(), block), outB(b.GetChannels(), block);
    for (int k = 0; k < blocks; ++k)
    {
        FillNoise(input, seed + static_cast<uint32_t>(k));
        EXPECT_TRUE(a.Render(input.Get(), outA.Get(), block));
        EXPECT_TRUE(b.Render(input.Get(), outB.Get(), block));
        result.lastDifference = 0.0f;
        for (size_t c = 0; c < outA.data.size(); ++c)
        {
            for (int i = 0; i < block; ++i)
                result.lastDifference =
                    std::max(result.lastDifference, std::fabs(outA.data[c][size_t(i)] - outB.data[c][size_t(i)]));
        }
        result.anyDifference = result.anyDifference || result.lastDifference > 0.0f;
    }
    return result;
}

// A session saved and opened again: every chunk the instance fills, restored into a fresh
// instance after the original is gone, is accepted there; the fresh instance then fills the same
// chunks, answers that the records match it and renders, sample for sample, as the original did.
// (With the original still there the MIDI connection chunk differs by design: each live instance
// holds its own connection id.)
void CheckSessionReopened(bool compareOutput)
{
    std::mt19937 random(8107);
    for (const char* name : kBundles)
    {
        SCOPED_TRACE(name);
        CBundle bundle(name);
        ASSERT_TRUE(bundle.SetSampleRate(48000));
        for (int round = 0; round < 3; ++round)
        {
            SCOPED_TRACE(round);
            std::unique_ptr<CInstance> original(new CInstance(bundle));
            ASSERT_TRUE(original->IsValid());
            SetRandomControls(*original, random);
            const std::map<uint32_t, std::vector<uint8_t>> state = SaveState(*original);
            const std::vector<std::vector<float>> expected = RenderSignal(*original);
            original.reset();

            CInstance restored(bundle);
            ASSERT_TRUE(restored.IsValid());
            RestoreState(restored, state);
            EXPECT_EQ(state, SaveState(restored));
            for (const auto& chunk : state)
                EXPECT_TRUE(restored.CompareChunk(chunk.second)) << ChunkName(chunk.first);
            if (compareOutput)
            {
                EXPECT_TRUE(expected == RenderSignal(restored));
            }
        }
    }
}

TEST_F(State, EveryChunkRoundTripsIntoAReopenedSession)
{
    CheckSessionReopened(false);
}

// The equalizer's setting travels in the instance's own state chunk ('dvrn'); the library's chunks
// carry only the discrete controls (none but the bypass here) and the MIDI connection.
TEST_F(State, ReopenedSessionRendersAsTheOriginal)
{
    CheckSessionReopened(true);
}

// Saved in the middle of a render, changed, and restored between two blocks: the instance fills
// the saved chunks again, answers that they match it, and soon renders as an instance that kept
// the saved setting all along.
TEST_F(State, SavedAndRestoredWhileRendering)
{
    std::mt19937 random(8105);
    for (const char* name : kBundles)
    {
        SCOPED_TRACE(name);
        CBundle bundle(name);
        ASSERT_TRUE(bundle.SetSampleRate(44100));
        CInstance instance(bundle), reference(bundle);
        ASSERT_TRUE(instance.IsValid() && reference.IsValid());
        SetRandomControls(instance, random);
        const std::vector<int32_t> setting = instance.GetInputControls();
        for (size_t control = 2; control <= setting.size(); ++control)
            ASSERT_TRUE(reference.SetControl(int32_t(control), setting[control - 1]));
        RenderBoth(instance, reference, 8, 256, 1);
        const std::map<uint32_t, std::vector<uint8_t>> state = SaveState(instance);
        RenderBoth(instance, reference, 8, 256, 2);

        SetRandomControls(instance, random);
        ASSERT_TRUE(instance.SetControl(1, INT32_MAX));
        RenderBoth(instance, reference, 8, 256, 3);
        RestoreState(instance, state);
        EXPECT_EQ(state, SaveState(instance));
        for (const auto& chunk : state)
            EXPECT_TRUE(instance.CompareChunk(chunk.second)) << ChunkName(chunk.first);
        // The filters forget the other setting within a second.
        EXPECT_LT(RenderBoth(instance, reference, 180, 256, 4).lastDifference, 1e-5f);
    }
}

// The instance's state chunk while memory runs out at each allocation in turn, on the instance's
// worker loop (where its model's state is written and read) or on any thread (the host's own
// allocations too, which abandon the host's step): a save fills nothing or gives the bytes a
// clean save gives, never a state cut short; a restore either takes the whole state or is
// answered with the host's out-of-memory code and leaves the state as it was. With memory back,
// the instance saves and restores as before.
TEST_F(State, AStateIsSavedOrRestoredWholeOrNotAtAllWhileMemoryRunsOut)
{
    using Quarn::Testing::CAllocationFailure;
    const uint32_t kStateChunk = FourCharCode("dvrn");
    const int32_t kOutOfMemory = -9006;
    CBundle bundle(kStereoBundle);
    ASSERT_TRUE(bundle.SetSampleRate(48000));
    CInstance instance(bundle);
    ASSERT_TRUE(instance.IsValid());
    std::mt19937 random(90);
    SetRandomControls(instance, random);
    const std::vector<uint8_t> before = instance.SaveChunk(kStateChunk);
    SetRandomControls(instance, random);
    const std::vector<uint8_t> after = instance.SaveChunk(kStateChunk);
    ASSERT_FALSE(after.empty());
    ASSERT_NE(before, after);
    for (CAllocationFailure::EScope scope : {CAllocationFailure::eOtherThreads, CAllocationFailure::eAnyThread})
    {
        SCOPED_TRACE(scope == CAllocationFailure::eOtherThreads ? "the worker" : "any thread");
        size_t failed = 0;
        EXPECT_TRUE(Quarn::Testing::FailEachAllocationInTurn(
            [&](size_t nth, auto failing) {
                std::vector<uint8_t> saved;
                failing([&] { saved = instance.SaveChunk(kStateChunk); });
                failed += saved.empty();
                EXPECT_TRUE(saved.empty() || saved == after) << nth;
                EXPECT_EQ(after, instance.SaveChunk(kStateChunk)) << nth;
            },
            100000, scope));
        EXPECT_GT(failed, 0u);

        failed = 0;
        EXPECT_TRUE(Quarn::Testing::FailEachAllocationInTurn(
            [&](size_t nth, auto failing) {
                ASSERT_EQ(0, instance.RestoreChunk(kStateChunk, before));
                int32_t answer = 0;
                const bool threw = failing([&] { answer = instance.RestoreChunk(kStateChunk, after); }).threw;
                const bool refused = threw || answer != 0;
                failed += refused;
                EXPECT_TRUE(threw || answer == 0 || answer == kOutOfMemory) << nth << ": " << answer;
                EXPECT_EQ(refused ? before : after, instance.SaveChunk(kStateChunk)) << nth;
            },
            100000, scope));
        EXPECT_GT(failed, 0u);
    }
}

}  // namespace
}  // namespace Validation
