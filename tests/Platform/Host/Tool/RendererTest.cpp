/*
 * Tests Render and the summary printers without a real plug-in. A CMemoryJob feeds a ramp signal
 * through its read callback and collects whatever its write callback receives. Meanwhile
 * ToolTest::CFakeSession records each block size, control set and MIDI event that Render hands it.
 * The render tests check how the frames are cut into blocks, where controls and MIDI land, how
 * non-finite samples are counted, and which message a failure leaves. The summary test drives
 * CSignalStats, PrintSummary, PrintControls and CProgressBar directly on string streams.
 */
#include <gtest/gtest.h>

#include <limits>
#include <sstream>

#include "Platform/Host/Tool/Renderer.h"
#include "Platform/Host/Tool/Summary.h"
#include "Platform/Host/Tool/ToolTestSupport.h"

namespace {

using namespace Platform::HostTool;

// A job over an in-memory stereo signal of the length; the output collects in `written`.
struct CMemoryJob
{
    // The read and write callbacks capture this, so a CMemoryJob must stay where it was built: a
    // copy's callbacks would still read and write the original object.
    CMemoryJob(int frames, int blockSize) : signal(2, std::vector<float>(static_cast<size_t>(frames))), written(2)
    {
        for (int i = 0; i < frames; ++i)
        {
            // Sample i is 0.001·i on the left and its negative on the right. Frame 0 is therefore
            // silent, and every later sample is nonzero and distinct.
            signal[0][static_cast<size_t>(i)] = 0.001f * static_cast<float>(i);
            signal[1][static_cast<size_t>(i)] = -0.001f * static_cast<float>(i);
        }
        job.channels = 2;
        job.sampleRate = 1000;
        job.blockSize = blockSize;
        job.read = [this](float* const* buffers, int count, std::string&) {
            // Returns fewer frames than asked once the signal runs out, and 0 at its end. For
            // example, 1200 frames in blocks of 512 are read as 512, 512, then 176.
            int n = std::min<int>(count, static_cast<int>(signal[0].size()) - position);
            for (int c = 0; c < 2; ++c)
            {
                std::copy_n(signal[static_cast<size_t>(c)].begin() + position, n, buffers[c]);
            }
            position += n;
            return n;
        };
        job.write = [this](const float* const* buffers, int count, std::string&) {
            for (int c = 0; c < 2; ++c)
            {
                written[static_cast<size_t>(c)].insert(written[static_cast<size_t>(c)].end(), buffers[c], buffers[c] + count);
            }
            return true;
        };
    }

    std::vector<std::vector<float>> signal;
    std::vector<std::vector<float>> written;
    int position = 0;
    SRenderJob job;
};

TEST(Renderer, RendersEveryFrameInBlocksOfTheSize)
{
    struct Case
    {
        int frames;
        int block;
        std::vector<int> blocks;
    };
    // Each case gives the frame count, the job's block size and the block sizes expected. Only the
    // last block is short, a block larger than the file gives one block, and an empty file gives
    // none.
    const Case cases[] = {
        {1200, 512, {512, 512, 176}},
        {1024, 512, {512, 512}},
        {5, 1, {1, 1, 1, 1, 1}},
        {7, 3, {3, 3, 1}},
        {100, 65536, {100}},
        {0, 512, {}},
    };
    for (const Case& c : cases)
    {
        CMemoryJob memory(c.frames, c.block);
        ToolTest::CFakeSession session;
        std::string error;
        session.Open("", 1000, 2, error);
        // A gain of 20 dB multiplies the amplitude by 10, hence the factor checked below.
        session.gain = 20.0;
        SRenderResult result;
        ASSERT_TRUE(Render(session, memory.job, result, error)) << error;
        EXPECT_EQ(session.blockSizes, c.blocks) << c.frames << "/" << c.block;
        EXPECT_EQ(result.blocks, static_cast<int64_t>(c.blocks.size()));
        EXPECT_EQ(result.input.GetFrames(), c.frames);
        ASSERT_EQ(memory.written[0].size(), static_cast<size_t>(c.frames));
        for (size_t i = 0; i < memory.written[0].size(); ++i)
        {
            ASSERT_FLOAT_EQ(memory.written[0][i], 10.0f * memory.signal[0][i]) << i;
            ASSERT_FLOAT_EQ(memory.written[1][i], 10.0f * memory.signal[1][i]) << i;
        }
    }
}

TEST(Renderer, ControlChangesSplitTheBlockAtTheirSampleAndMidiKeepsItsOffset)
{
    CMemoryJob memory(1200, 512);
    // Each control is a frame, a control index and a value. Frame 5000 lies past the 1200 frames
    // and is counted unused. The two changes at frame 700 split the block 512–1023 into 188 and
    // 324 frames; 1024 already starts a block, so it splits nothing.
    memory.job.controls = {{0, 0, 6.0}, {700, 1, 1.0}, {700, 0, -6.0}, {1024, 1, 0.0}, {5000, 0, 1.0}};
    // MIDI times are in seconds at 1000 Hz, so 0.1 s is frame 100, inside the first block, which
    // it does not split. The event at 1.3 s lands past the end and is counted unused. Channel 16
    // gives status 0xBF, which is 0xB0 plus 16 minus one.
    memory.job.midi = {{0.1, 1, 20, 5}, {0.512, 16, 21, 6}, {0.7, 1, 22, 7}, {1.3, 1, 23, 8}};
    ToolTest::CFakeSession session;
    std::string error;
    session.Open("", 1000, 2, error);
    SRenderResult result;
    ASSERT_TRUE(Render(session, memory.job, result, error)) << error;
    EXPECT_EQ(session.blockSizes, (std::vector<int>{512, 188, 324, 176}));
    ASSERT_EQ(session.sets.size(), 4u);
    EXPECT_EQ(session.sets[0].frame, 0);
    EXPECT_EQ(session.sets[1].frame, 700);
    EXPECT_EQ(session.sets[2].frame, 700);
    EXPECT_EQ(session.sets[3].frame, 1024);
    EXPECT_EQ(result.unusedControls, 1);
    ASSERT_EQ(session.midi.size(), 3u);
    EXPECT_EQ(session.midi[0].frame, 100);
    EXPECT_EQ(session.midi[1].frame, 512);
    EXPECT_EQ(session.midi[1].status, 0xBF);
    EXPECT_EQ(session.midi[2].frame, 700);
    EXPECT_EQ(session.midi[2].data1, 22);
    EXPECT_EQ(session.midi[2].data2, 7);
    EXPECT_EQ(result.unusedMidi, 1);
    // Muted from 700 to 1023.
    EXPECT_NE(memory.written[0][699], 0.0f);
    EXPECT_EQ(memory.written[0][700], 0.0f);
    EXPECT_EQ(memory.written[0][1023], 0.0f);
    EXPECT_NE(memory.written[0][1024], 0.0f);
}

TEST(Renderer, NonFiniteInputIsRenderedAndCounted)
{
    CMemoryJob memory(600, 256);
    // One NaN on the left and two infinities on the right; the left channel's largest finite
    // sample stays frame 599's 0.599.
    memory.signal[0][3] = std::numeric_limits<float>::quiet_NaN();
    memory.signal[1][300] = std::numeric_limits<float>::infinity();
    memory.signal[1][599] = -std::numeric_limits<float>::infinity();
    ToolTest::CFakeSession session;
    std::string error;
    session.Open("", 1000, 2, error);
    SRenderResult result;
    ASSERT_TRUE(Render(session, memory.job, result, error)) << error;
    EXPECT_EQ(result.input.GetNaNs(), 1);
    EXPECT_EQ(result.input.GetInfinities(), 2);
    EXPECT_EQ(result.output.GetNaNs() + result.output.GetInfinities(), 0);
    // The NaN reaches the output as 0, which is why the output statistics count no non-finite
    // sample.
    EXPECT_EQ(memory.written[0][3], 0.0f);
    EXPECT_FLOAT_EQ(result.input.GetPeak(0), 0.599f) << "peaks count finite samples only";
}

TEST(Renderer, StopsOnTheFirstFailureWithItsMessage)
{
    // Each pass makes one step fail: the session's render at frame 1024, the read callback, or the
    // write callback.
    for (int failing : {0, 1, 2})
    {
        CMemoryJob memory(2000, 512);
        ToolTest::CFakeSession session;
        std::string error;
        session.Open("", 1000, 2, error);
        if (failing == 0)
        {
            session.failRenderAt = 1024;
        }
        else if (failing == 1)
        {
            memory.job.read = [](float* const*, int, std::string& message) {
                message = "read failed";
                return -1;
            };
        }
        else
        {
            memory.job.write = [](const float* const*, int, std::string& message) {
                message = "disk full";
                return false;
            };
        }
        SRenderResult result;
        // Cleared after Open, so the message compared below can only come from Render.
        error.clear();
        EXPECT_FALSE(Render(session, memory.job, result, error));
        EXPECT_EQ(error, failing == 0 ? "render refused" : failing == 1 ? "read failed" : "disk full");
    }
}

TEST(Summary, StatisticsListingsAndProgress)
{
    float left[] = {0.5f, -1.0f, std::numeric_limits<float>::quiet_NaN()}, right[] = {0.0f, 0.0f, 0.0f};
    const float* buffers[] = {left, right};
    CSignalStats input(2), output(2);
    input.Add(buffers, 3);
    // The peak is the largest absolute value, so -1.0 wins over 0.5, while the NaN is ignored.
    EXPECT_EQ(input.GetPeak(0), 1.0f);
    EXPECT_EQ(input.GetPeak(1), 0.0f);
    EXPECT_EQ(input.GetNaNs(), 1);
    std::ostringstream summary;
    // Both statistics passed are the input's. A peak of 1.0 prints as 0.0 dBFS, and the silent
    // right channel prints as -inf dBFS because its peak is zero.
    PrintSummary(summary, input, input, 48000, 1);
    EXPECT_NE(summary.str().find("processed 3 frames"), std::string::npos) << summary.str();
    EXPECT_NE(summary.str().find("channel 1: input peak 0.0 dBFS"), std::string::npos) << summary.str();
    EXPECT_NE(summary.str().find("channel 2: input peak -inf dBFS"), std::string::npos) << summary.str();
    EXPECT_NE(summary.str().find("non-finite input samples: 1 NaN, 0 infinite"), std::string::npos) << summary.str();

    std::ostringstream controls;
    PrintControls(controls, {SControlInfo{"Low Gain", 6.0, -40.0, 40.0, "+6.0 dB"}});
    // The line shows the control's number counted from 1, its name and text, then in brackets the
    // raw value and the range.
    EXPECT_EQ(controls.str(), "  1  Low Gain = +6.0 dB (6, -40 to 40)\n");

    // The value in brackets as the user types it back: to the decimals the text shows, the text's
    // own number where it shows the value, never outside the range.
    const struct
    {
        SControlInfo control;
        const char* raw;
    } cases[] = {
        {{"Pre", 9.31323e-09, -40.0, 40.0, "+0.0 dB"}, "0"},
        {{"Tilt", -2e-9, -1.0, 1.0, "-0.0"}, "0"},
        {{"Freq", 1000.0000003, 20.0, 20000.0, "1000 Hz"}, "1000"},
        {{"Width", 0.70000001, 0.01, 5.0, "0.70 Oct"}, "0.7"},
        {{"Gain", 6.0499999, -40.0, 40.0, "+6.1 dB"}, "6.1"},
        {{"Gain", -12.34, -40.0, 40.0, "-12.3 dB"}, "-12.3"},
        {{"Mix", 0.5000000001, 0.0, 1.0, "Wide"}, "0.5"},
        {{"Q", 0.0100001, 0.01, 5.0, "0 x"}, "0.01"},
        {{"Centre", 1234.5, 0.0, 20000.0, "1.23 kHz"}, "1234.5"},
    };
    // For example, "+0.0 dB" turns 9.3e-9 into 0, and "0.70 Oct" turns 0.70000001 into 0.7. "0 x",
    // below the minimum, gives 0.01, and "1.23 kHz", whose number is not the value, leaves 1234.5
    // unchanged.
    for (const auto& c : cases)
    {
        std::ostringstream line;
        PrintControls(line, {c.control});
        EXPECT_NE(line.str().find(" (" + std::string(c.raw) + ", "), std::string::npos) << line.str();
    }

    std::ostringstream bar;
    // With 1000 frames at 100 Hz the whole run is 10.0 s and the bar is 10 marks wide, so 500
    // frames fill 5 marks and show 5.0 s.
    CProgressBar progress(bar, 1000, 100, 10);
    progress.Update(0);
    progress.Update(4);  // still 0 %: not redrawn
    progress.Update(500);
    progress.Update(1000);
    // Each redraw starts with a carriage return so that it overwrites the last; Finish ends the
    // line with a newline.
    progress.Finish();
    EXPECT_EQ(bar.str(), "\r[          ]   0%  0.0 / 10.0 s\r[#####     ]  50%  5.0 / 10.0 s\r[##########] 100%  10.0 / 10.0 s\n");
}

}  // namespace
