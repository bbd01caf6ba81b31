/*
 * Tests the host tool's file handling: state chunks are checked, written and read back, audio is
 * read from WAV, AIFF and FLAC and written as float WAV, and the demo signal is generated. Each
 * test works in its own scratch folder and reads results back through the test support helpers.
 * The write tests check that a refused or unfinished write leaves the earlier file as it was and
 * nothing at PartialPath. The read tests check that every refusal gives an error naming the path
 * or the problem.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "Platform/Host/Tool/AudioFile.h"
#include "Platform/Host/Tool/DemoSignal.h"
#include "Platform/Host/Tool/StateFile.h"
#include "Platform/Host/Tool/ToolFiles.h"
#include "Platform/Host/Tool/ToolTestSupport.h"

namespace {

using namespace Platform::HostTool;
using ToolTest::CScratchFolder;

TEST(StateFile, ChecksTheChunkRecord)
{
    std::vector<uint8_t> good = ToolTest::MakeStateChunk("<Preset/>");
    std::string error;
    EXPECT_TRUE(CheckStateChunk(good, error)) << error;
    // The record is a 56-byte header, then the text and its closing NUL: 56 + 9 + 1 for <Preset/>,
    // and 56 + 0 + 1 for an empty text.
    EXPECT_EQ(good.size(), 56u + 9u + 1u);
    EXPECT_TRUE(CheckStateChunk(ToolTest::MakeStateChunk(""), error)) << "57 bytes: an empty text and its NUL";

    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // Each bad case is a single change to a copy of the good chunk, so it is refused for that one
    // reason.
    std::vector<uint8_t> longer = good, shorter = good, wrongId = good, noNul = good, innerNul = good, negative = good;
    longer.push_back(0);
    shorter.pop_back();
    wrongId[20] = 'x';
    noNul.back() = '>';
    // Byte 60 lies inside the nine text bytes that start at 56, so zeroing it puts a NUL before
    // the text's end.
    innerNul[60] = 0;
    negative[3] = 0x80;
    const Case cases[] = {
        {"empty", {}},
        {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 56)},
        {"more bytes than the size", longer},
        {"fewer bytes than the size", shorter},
        {"negative size", negative},
        {"another chunk id", wrongId},
        {"text without its NUL", noNul},
        {"NUL inside the text", innerNul},
    };
    for (const Case& c : cases)
    {
        EXPECT_FALSE(CheckStateChunk(c.bytes, error)) << c.what;
        // Every refusal also fills the error message.
        EXPECT_FALSE(error.empty());
    }
}

TEST(StateFile, WritesAndReadsBackAndNeverReplacesAFileWithABadChunk)
{
    CScratchFolder folder;
    std::string path = folder / "s.state";
    std::vector<uint8_t> chunk = ToolTest::MakeStateChunk("<Preset gain=\"3\"/>"), read;
    std::string error;
    COutputFile output;
    ASSERT_TRUE(output.Open(path, error)) << error;
    // WriteStateFile writes through an output already opened on the path, and ReadStateFile must
    // give back the same bytes.
    ASSERT_TRUE(WriteStateFile(output, chunk, error)) << error;
    ASSERT_TRUE(ReadStateFile(path, read, error)) << error;
    EXPECT_EQ(read, chunk);

    std::vector<uint8_t> bad = chunk;
    bad.back() = 'x';
    ASSERT_TRUE(output.Open(path, error)) << error;
    // The last byte is no longer the NUL, so the chunk is refused; the file from the first write
    // stays and no partial file is left.
    EXPECT_FALSE(WriteStateFile(output, bad, error));
    ASSERT_TRUE(ReadStateFile(path, read, error));
    EXPECT_EQ(read, chunk) << "the earlier state file is kept";
    EXPECT_FALSE(std::filesystem::exists(PartialPath(path)));
    EXPECT_FALSE(output.Open(folder / "missing/s.state", error));
    // Opening inside a missing folder fails, and the message names the path that could not be
    // written.
    EXPECT_NE(error.find("cannot write " + folder / "missing/s.state"), std::string::npos) << error;

    // The bad chunk is written straight to a file, so it is the reader's own check that calls it
    // damaged.
    std::ofstream(folder / "damaged.state", std::ios::binary).write(reinterpret_cast<const char*>(bad.data()), static_cast<long>(bad.size()));
    EXPECT_FALSE(ReadStateFile(folder / "damaged.state", read, error));
    EXPECT_NE(error.find("damaged"), std::string::npos) << error;
    EXPECT_FALSE(ReadStateFile(folder / "missing.state", read, error));
    // A folder path is refused too; after these three failures read still holds the chunk from the
    // last good read.
    EXPECT_FALSE(ReadStateFile(folder.path, read, error));
    EXPECT_EQ(read, chunk) << "a failed read leaves the caller's chunk";
}

TEST(AudioFile, ReadsWavAiffAndFlacAndRefusesOtherFormats)
{
    CScratchFolder folder;
    std::vector<std::vector<float>> signal = {{0.5f, -0.25f, 0.0f, 0.75f, -1.0f}, {0.125f, 0.0f, -0.5f, 0.25f, 0.5f}};
    struct Case
    {
        const char* name;
        int format;
        bool supported;
    };
    // Four formats the reader accepts and two it refuses, each holding the same two-channel,
    // five-frame signal.
    const Case cases[] = {
        {"a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, true},
        {"b.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, true},
        {"c.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, true},
        {"d.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, true},
        {"e.au", SF_FORMAT_AU | SF_FORMAT_PCM_16, false},
        {"f.caf", SF_FORMAT_CAF | SF_FORMAT_FLOAT, false},
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(ToolTest::WriteAudio(folder / c.name, c.format, 44100, signal)) << c.name;
        CAudioFileReader reader;
        std::string error;
        ASSERT_EQ(reader.Open(folder / c.name, error), c.supported) << c.name << " " << error;
        if (!c.supported)
        {
            EXPECT_NE(error.find("unsupported format"), std::string::npos) << error;
            continue;
        }
        EXPECT_EQ(reader.GetChannels(), 2);
        EXPECT_EQ(reader.GetSampleRate(), 44100);
        EXPECT_EQ(reader.GetFrames(), 5);
        // Two reads: a partial block, then the rest, then the end.
        float left[4], right[4];
        float* buffers[2] = {left, right};
        // The first read asks for 3 frames and gets 3; the next asks for 4 but only 2 remain, and
        // the third gets 0 at the end.
        ASSERT_EQ(reader.Read(buffers, 3, error), 3);
        // Within the smallest step of the 16-bit files.
        EXPECT_NEAR(left[0], 0.5f, 1e-4);
        EXPECT_NEAR(right[2], -0.5f, 1e-4);
        ASSERT_EQ(reader.Read(buffers, 4, error), 2);
        // After the second read left[0] is frame 3 (0.75) and right[1] is frame 4 (0.5).
        EXPECT_NEAR(left[0], 0.75f, 1e-4);
        EXPECT_NEAR(right[1], 0.5f, 1e-4);
        EXPECT_EQ(reader.Read(buffers, 4, error), 0);
    }
    std::ofstream(folder / "text.wav") << "RIFF but not really a wave file";
    // A text file with a WAV name, a missing file and a folder are all refused, each with its path
    // in the message.
    for (const std::string& path : {folder / "text.wav", folder / "missing.wav", folder.path})
    {
        CAudioFileReader reader;
        std::string error;
        EXPECT_FALSE(reader.Open(path, error)) << path;
        EXPECT_NE(error.find(path), std::string::npos) << error;
    }
}

TEST(AudioFile, WritesFloatWavUnclippedOnlyWhenFinished)
{
    CScratchFolder folder;
    std::string path = folder / "out.wav";
    std::ofstream(path) << "earlier content";
    std::vector<float> left = {2.0f, -3.5f, 0.25f}, right = {1e-30f, 0.0f, -1.0f};
    const float* buffers[2] = {left.data(), right.data()};
    std::string error;
    {
        // Destroyed without Finish, so the earlier content must survive and no partial file
        // remain.
        CAudioFileWriter abandoned;
        ASSERT_TRUE(abandoned.Open(path, 48000, 2, error)) << error;
        ASSERT_TRUE(abandoned.Write(buffers, 3, error));
    }
    EXPECT_FALSE(std::filesystem::exists(PartialPath(path)));
    std::string content;
    std::getline(std::ifstream(path), content);
    EXPECT_EQ(content, "earlier content") << "an unfinished run leaves the file as it was";

    CAudioFileWriter writer;
    ASSERT_TRUE(writer.Open(path, 48000, 2, error)) << error;
    ASSERT_TRUE(writer.Write(buffers, 2, error));
    // Writes append: 2 frames then 3 give five, the first two samples followed by all three.
    ASSERT_TRUE(writer.Write(buffers, 3, error));
    ASSERT_TRUE(writer.Finish(error)) << error;
    int format = 0, rate = 0;
    auto read = ToolTest::ReadAudio(path, &format, &rate);
    EXPECT_EQ(format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    EXPECT_EQ(rate, 48000);
    ASSERT_EQ(read.size(), 2u);
    // 2.0, -3.5 and 1e-30 come back exactly, so the samples are stored as floats and not clipped
    // to the range from -1 to 1.
    EXPECT_EQ(read[0], (std::vector<float>{2.0f, -3.5f, 2.0f, -3.5f, 0.25f}));
    EXPECT_EQ(read[1], (std::vector<float>{1e-30f, 0.0f, 1e-30f, 0.0f, -1.0f}));

    CAudioFileWriter nowhere;
    EXPECT_FALSE(nowhere.Open(folder / "missing/out.wav", 48000, 2, error));
}

TEST(DemoSignal, IsStereoNoiseThenARisingSweepTheSameEveryTime)
{
    const int rate = 48000;
    auto signal = GenerateDemoSignal(rate);
    ASSERT_EQ(signal.size(), 2u);
    // Sample count of the noise part; the sweep follows it, so the total is the two durations
    // times the rate.
    const size_t noise = static_cast<size_t>(kDemoNoiseSeconds * rate);
    ASSERT_EQ(signal[0].size(), noise + static_cast<size_t>(kDemoSweepSeconds * rate));
    // Generating twice at one rate gives equal samples, so the signal does not vary from run to
    // run.
    EXPECT_EQ(signal, GenerateDemoSignal(rate));
    float peak = 0.0f;
    size_t differing = 0;
    for (size_t i = 0; i < signal[0].size(); ++i)
    {
        ASSERT_TRUE(std::isfinite(signal[0][i]) && std::isfinite(signal[1][i]));
        peak = std::max({peak, std::fabs(signal[0][i]), std::fabs(signal[1][i])});
        // Counts noise samples where the channels differ; more than 90% must, so one noise is not
        // copied to both channels.
        differing += i < noise && signal[0][i] != signal[1][i];
    }
    EXPECT_LE(peak, 0.5f);
    EXPECT_GT(peak, 0.2f);
    EXPECT_GT(differing, noise * 9 / 10) << "the noise is not the same on both channels";
    // Zero crossings in a tenth of a second: few at the sweep's start, many at its end.
    auto crossings = [&](size_t from) {
        int count = 0;
        // Counts sign changes between neighbouring samples over rate/10 samples, 4800 at 48 kHz,
        // starting at from.
        for (size_t i = from + 1; i < from + rate / 10; ++i)
        {
            count += (signal[0][i - 1] < 0.0f) != (signal[0][i] < 0.0f);
        }
        return count;
    };
    EXPECT_LT(crossings(noise), 10);
    // More than 2000 crossings in 0.1 s means above 10 kHz at the sweep's end, since each cycle
    // crosses zero twice.
    EXPECT_GT(crossings(signal[0].size() - rate / 10), 2000);

    CScratchFolder folder;
    std::string error;
    ASSERT_TRUE(WriteDemoFile(folder / "demo.wav", 44100, error)) << error;
    int rateRead = 0;
    auto read = ToolTest::ReadAudio(folder / "demo.wav", nullptr, &rateRead);
    EXPECT_EQ(rateRead, 44100);
    // The file written at 44100 Hz holds, sample for sample, the signal generated at that rate.
    EXPECT_EQ(read, GenerateDemoSignal(44100));
}

}  // namespace
