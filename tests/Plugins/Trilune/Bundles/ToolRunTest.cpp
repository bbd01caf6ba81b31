// The test host's command-line tool on the equalizer's bundles: controls by name in their own
// units, a file rendered through the stereo bundle, a mono file through the mono bundle.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "Platform/AppKit/Driver.h"
#include "Platform/Host/Tool/TestHostSession.h"
#include "Platform/Host/Tool/Tool.h"
#include "Platform/Host/Tool/ToolTestSupport.h"
#include "Platform/OpenGL/OpenGL.h"

namespace {

using namespace Platform::HostTool;

class TriluneTool : public ::testing::Test
{
protected:
    void SetUp() override { setenv("XDG_CONFIG_HOME", folder.path.c_str(), 1); }

    int Run(const std::vector<std::string>& arguments)
    {
        out.str("");
        err.str("");
        CTestHostSession session;
        return RunTool(arguments, out, err, session, TRILUNE_BUNDLE_DIR);
    }

    // Two seconds of stereo noise at 48 kHz.
    void WriteNoise(const std::string& path)
    {
        std::vector<std::vector<float>> signal(2, std::vector<float>(96000));
        uint32_t state = 7;
        for (auto& channel : signal)
        {
            for (float& sample : channel)
            {
                state = state * 1664525u + 1013904223u;
                sample = 0.25f * (static_cast<float>(state >> 8) / 8388608.0f - 1.0f);
            }
        }
        ASSERT_TRUE(ToolTest::WriteAudio(path, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, signal));
    }

    static std::string ReadFile(const std::string& path)
    {
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    ToolTest::CScratchFolder folder;
    std::ostringstream out, err;
};

// A factory preset by name, the state it leaves saved and restored into a new instance: the same
// controls and the same output, sample for sample.
TEST_F(TriluneTool, PresetsAndStateFilesRoundTrip)
{
    WriteNoise(folder / "in.wav");
    ASSERT_EQ(Run({"--list"}), eExitDone) << err.str();
    EXPECT_NE(out.str().find("presets: \"Flat\", \"Voice Low Cut\", \"Gentle Presence\", \"Loudness Curve\""), std::string::npos)
        << out.str();

    ASSERT_EQ(Run({"--no-progress", "--preset", "loudness curve", "--set", "High Gain=5@1", "--save-state", folder / "a.state",
                   folder / "in.wav", folder / "preset.wav"}),
              eExitDone)
        << err.str();
    ASSERT_EQ(Run({"--list", "--load-state", folder / "a.state"}), eExitDone) << err.str();
    EXPECT_NE(out.str().find("Low Gain = +6.0"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("High Gain = +5.0"), std::string::npos) << out.str();

    ASSERT_EQ(Run({"--no-progress", "--preset", "Loudness Curve", folder / "in.wav", folder / "again.wav"}), eExitDone) << err.str();
    ASSERT_EQ(Run({"--no-progress", "--load-state", folder / "a.state", "--set", "High Gain=4", "--set", "High Gain=5@1",
                   folder / "in.wav", folder / "restored.wav"}),
              eExitDone)
        << err.str();
    const auto preset = ToolTest::ReadAudio(folder / "preset.wav");
    EXPECT_EQ(preset, ToolTest::ReadAudio(folder / "restored.wav"));
    EXPECT_NE(preset, ToolTest::ReadAudio(folder / "again.wav"));  // no high-shelf move

    const std::string state = ReadFile(folder / "a.state");
    EXPECT_EQ(Run({"--list", "--preset", "No Such Preset"}), eExitPlugIn);
    EXPECT_NE(err.str().find("unknown preset \"No Such Preset\"; the presets are \"Flat\""), std::string::npos) << err.str();
    // A damaged state file is refused before anything runs, and the file stays as it was.
    std::string damaged = state;
    damaged[60] = '\0';
    std::ofstream(folder / "damaged.state", std::ios::binary) << damaged;
    EXPECT_EQ(Run({"--no-progress", "--load-state", folder / "damaged.state", "--save-state", folder / "damaged.state",
                   folder / "in.wav", folder / "x.wav"}),
              eExitFile);
    EXPECT_NE(err.str().find("damaged"), std::string::npos) << err.str();
    EXPECT_EQ(damaged, ReadFile(folder / "damaged.state"));
    // A chunk that is whole but whose text is not XML reaches the instance, which refuses it.
    std::vector<uint8_t> notXml = MakeStateChunk("<Preset><progName>x</progName>");
    std::copy(state.begin() + 4, state.begin() + 56, notXml.begin() + 4);
    std::ofstream(folder / "text.state", std::ios::binary).write(reinterpret_cast<const char*>(notXml.data()), static_cast<long>(notXml.size()));
    EXPECT_EQ(Run({"--list", "--load-state", folder / "text.state"}), eExitPlugIn);
    EXPECT_NE(err.str().find("refused the state"), std::string::npos) << err.str();
}

// A state naming a skin whose window no host could show: the tool's picture is the editor with
// the global (default) skin at its own size, and the bad skin's report names the fault once. One
// row per test: the long columns take a while under the sanitizers.
struct SOversizedSkin
{
    int texts;  // a column of that many texts; 0: the SKIN's own size
    int height;  // of each text
    const char* message;
};

class TriluneToolOversizedSkin : public TriluneTool, public ::testing::WithParamInterface<SOversizedSkin>
{
};

TEST_P(TriluneToolOversizedSkin, FallsBackToAWorkingEditorWithTheMessageOnce)
{
    ASSERT_EQ(Run({"--list", "--editor-png", folder / "default.png", "--save-state", folder / "a.state"}), eExitDone)
        << err.str();
    OpenGLDriver::CImage expected;
    ASSERT_TRUE(OpenGLDriver::LoadPNG(folder / "default.png", expected));
    const std::string state = ReadFile(folder / "a.state");
    const std::string global = "<GUI><useDefault>1</useDefault>";
    ASSERT_NE(std::string::npos, state.find(global));

    std::string skin = "<SKIN width=\"2147483647\" height=\"2147483647\"/>";
    if (GetParam().texts > 0)
    {
        skin = "<SKIN><COLUMN>";
        for (int i = 0; i < GetParam().texts; ++i)
            skin += "<TEXT text=\"" + std::to_string(i) + "\" width=\"8\" height=\"" +
                    std::to_string(GetParam().height) + "\"/>";
        skin += "</COLUMN></SKIN>";
    }
    std::ofstream(folder / "big.xml") << skin;
    std::string text = state.substr(56, state.size() - 57);
    text.replace(text.find(global), global.size(),
                 "<GUI><useDefault>0</useDefault><skinFile>" + (folder / "big.xml") + "</skinFile>");
    std::vector<uint8_t> chunk = MakeStateChunk(text);
    std::copy(state.begin() + 4, state.begin() + 56, chunk.begin() + 4);
    std::ofstream(folder / "big.state", std::ios::binary)
        .write(reinterpret_cast<const char*>(chunk.data()), static_cast<long>(chunk.size()));

    const size_t before = AppKitDriver::ModalRequests().size();
    ASSERT_EQ(Run({"--list", "--load-state", folder / "big.state", "--editor-png", folder / "big.png"}), eExitDone)
        << err.str();
    OpenGLDriver::CImage picture;
    ASSERT_TRUE(OpenGLDriver::LoadPNG(folder / "big.png", picture));
    EXPECT_EQ(expected.width, picture.width);
    EXPECT_EQ(expected.height, picture.height);
    EXPECT_EQ(0, OpenGLDriver::MaxDifference(expected, picture));
    const std::string message = GetParam().message;
    int shown = 0;
    const std::vector<AppKitDriver::CModalRequest> requests = AppKitDriver::ModalRequests();
    for (size_t i = before; i < requests.size(); ++i)
    {
        const std::string& informative = requests[i].informativeText;
        for (size_t at = informative.find(message); at != std::string::npos; at = informative.find(message, at + 1))
            ++shown;
    }
    EXPECT_EQ(1, shown);
}

INSTANTIATE_TEST_SUITE_P(Rows, TriluneToolOversizedSkin,
                         ::testing::Values(SOversizedSkin{1000, 45, "The skin's window is 8 x 45000 pixels"},
                                           SOversizedSkin{10000, 15, "the skin has more than 2000 elements"},
                                           SOversizedSkin{0, 0, "SKIN \"width\" of 2147483647 is out of range"}),
                         [](const ::testing::TestParamInfo<SOversizedSkin>& info) {
                             return info.param.texts > 0 ? "Column" + std::to_string(info.param.texts) + "Texts"
                                                         : std::string("MaximalSkinSize");
                         });

// Control Changes from a text file reach the instance's MIDI input at their time and move the
// parameter the state maps them to.
TEST_F(TriluneTool, MidiFileMovesTheMappedParameterAtItsTime)
{
    WriteNoise(folder / "in.wav");
    ASSERT_EQ(Run({"--list", "--save-state", folder / "plain.state"}), eExitDone) << err.str();
    std::string text = ReadFile(folder / "plain.state").substr(56);
    text.pop_back();
    // Controller 20 on any channel drives "Post" (host input parameter 35) from -40 to +40 dB.
    const std::string mapping =
        "<MIDIInputDefault>0</MIDIInputDefault><MIDIInputSettings><setting35><channel>0</channel><version>1</version>"
        "<number>20</number><enabled>1</enabled><curve>Linear</curve><min>-40</min><max>40</max></setting35></MIDIInputSettings>";
    const std::string flag = "<MIDIInputDefault>1</MIDIInputDefault>";
    ASSERT_NE(text.find(flag), std::string::npos) << text;
    text.replace(text.find(flag), flag.size(), mapping);
    std::vector<uint8_t> chunk = MakeStateChunk(text);
    const std::string plain = ReadFile(folder / "plain.state");
    std::copy(plain.begin() + 4, plain.begin() + 56, chunk.begin() + 4);
    std::ofstream(folder / "mapped.state", std::ios::binary).write(reinterpret_cast<const char*>(chunk.data()), static_cast<long>(chunk.size()));
    std::ofstream(folder / "cc.txt") << "# Post down at one second\n1.0 5 20 0\n";

    ASSERT_EQ(Run({"--no-progress", "--load-state", folder / "mapped.state", "--midi", folder / "cc.txt", "--save-state",
                   folder / "after.state", folder / "in.wav", folder / "out.wav"}),
              eExitDone)
        << err.str();
    EXPECT_NE(ReadFile(folder / "after.state").find("<param34>-40</param34>"), std::string::npos);
    const auto input = ToolTest::ReadAudio(folder / "in.wav");
    const auto output = ToolTest::ReadAudio(folder / "out.wav");
    ASSERT_EQ(output.size(), 2u);
    // Unchanged before the event (the equalizer is flat); from its sample on, the gain ramps down
    // over the rest of its block (the file's blocks are 512 frames) and then stays 40 dB lower.
    for (size_t i = 0; i < 48000; ++i)
        ASSERT_EQ(input[0][i], output[0][i]) << i;
    EXPECT_LT(std::fabs(output[0][48100]), std::fabs(input[0][48100]));
    for (size_t i = 48128; i < 96000; i += 97)
        ASSERT_NEAR(output[0][i], 0.01f * input[0][i], 1e-6f) << i;

    // A damaged MIDI file (channel 17) is refused by name before anything runs.
    std::ofstream(folder / "bad.txt") << "1.0 17 20 0\n";
    EXPECT_EQ(Run({"--no-progress", "--midi", folder / "bad.txt", folder / "in.wav", folder / "x.wav"}), eExitFile);
    EXPECT_NE(err.str().find("bad.txt"), std::string::npos) << err.str();
}

TEST_F(TriluneTool, ListsAndSetsControlsInTheirOwnUnits)
{
    ASSERT_EQ(Run({"--list", "--set", "Low Gain=6", "--set", "Low Active=1", "--set", "Freq 2=1000"}), eExitDone) << err.str();
    const std::string listing = out.str();
    EXPECT_NE(listing.find("Low Gain = +6.0 (6, -40 to 40)"), std::string::npos) << listing;
    EXPECT_NE(listing.find("Low Active = On (1, 0 to 1)"), std::string::npos) << listing;
    EXPECT_NE(listing.find("Freq 2 = 1000"), std::string::npos) << listing;
    EXPECT_NE(listing.find("High Gain = +0.0"), std::string::npos) << listing;

    EXPECT_EQ(Run({"--list", "--set", "Low Gain=41"}), eExitPlugIn);
    EXPECT_NE(err.str().find("\"Low Gain\": 41 is outside -40 to 40"), std::string::npos) << err.str();
}

// The listing's value beside each text is what the user types back: 0 dB is 0, and every value
// given back with --set lists the same.
TEST_F(TriluneTool, ListedValuesGivenBackListTheSame)
{
    ASSERT_EQ(Run({"--list", "--preset", "Loudness Curve", "--set", "Low Freq=123.456", "--set", "Bandwidth 2=0.777", "--set",
                   "Gain 3=-7.77"}),
              eExitDone)
        << err.str();
    const std::string listing = out.str();
    EXPECT_NE(listing.find("Post = +0.0 (0, -40 to 40)"), std::string::npos) << listing;
    std::vector<std::string> arguments{"--list"};
    std::istringstream lines(listing);
    std::string line;
    int controls = 0;
    while (std::getline(lines, line))
    {
        const size_t equals = line.find(" = "), open = line.rfind(" ("), comma = line.rfind(", ");
        if (line.compare(0, 1, " ") != 0 || equals == std::string::npos || open == std::string::npos || comma < open)
        {
            continue;
        }
        // "%3d  NAME = TEXT (VALUE, MIN to MAX)"
        arguments.push_back("--set");
        arguments.push_back(line.substr(5, equals - 5) + "=" + line.substr(open + 2, comma - open - 2));
        ++controls;
    }
    EXPECT_GE(controls, 35);
    ASSERT_EQ(Run(arguments), eExitDone) << err.str();
    EXPECT_EQ(listing, out.str());
}

TEST_F(TriluneTool, RendersStereoAndMonoFilesThroughTheirBundles)
{
    for (int channels : {2, 1})
    {
        SCOPED_TRACE(channels);
        std::vector<std::vector<float>> signal(static_cast<size_t>(channels), std::vector<float>(9600));
        uint32_t state = 1;
        for (auto& channel : signal)
        {
            for (float& sample : channel)
            {
                state = state * 1664525u + 1013904223u;
                sample = 0.25f * (static_cast<float>(state >> 8) / 8388608.0f - 1.0f);
            }
        }
        signal[0][100] = std::numeric_limits<float>::quiet_NaN();
        ASSERT_TRUE(ToolTest::WriteAudio(folder / "in.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, signal));
        ASSERT_EQ(Run({"--set", "Post=-6", "--set", "Post=0@0.1", "--block", "300", folder / "in.wav", folder / "out.wav"}), eExitDone)
            << err.str();
        EXPECT_NE(out.str().find("processed 9600 frames"), std::string::npos) << out.str();
        EXPECT_NE(out.str().find("non-finite input samples: 1 NaN, 0 infinite"), std::string::npos) << out.str();
        EXPECT_NE(out.str().find("non-finite output samples: "), std::string::npos) << out.str();
        EXPECT_NE(out.str().find("outputs:\n  "), std::string::npos) << out.str();
        auto written = ToolTest::ReadAudio(folder / "out.wav");
        ASSERT_EQ(written.size(), static_cast<size_t>(channels));
        ASSERT_EQ(written[0].size(), 9600u);
        // The NaN never reaches the filters: every output sample is a number.
        double energy = 0.0;
        int nonFinite = 0;
        for (const auto& channel : written)
        {
            for (float sample : channel)
            {
                nonFinite += !std::isfinite(sample);
                energy += std::isfinite(sample) ? double(sample) * sample : 0.0;
            }
        }
        EXPECT_EQ(nonFinite, 0);
        EXPECT_GT(energy, 0.0) << "the equalizer passed the noise on";
        // Post at -6 dB until 0.1 s (4800 frames), then at 0 dB: a quarter of the power, then all.
        auto ratio = [&](size_t from, size_t to) {
            double in = 0.0, outPower = 0.0;
            for (size_t i = from; i < to; ++i)
            {
                if (std::isfinite(signal[0][i]) && std::isfinite(written[0][i]))
                {
                    in += double(signal[0][i]) * signal[0][i];
                    outPower += double(written[0][i]) * written[0][i];
                }
            }
            return outPower / in;
        };
        EXPECT_NEAR(ratio(1000, 4500), 0.25, 0.05);
        EXPECT_NEAR(ratio(6000, 9500), 1.0, 0.1);
    }
}

}  // namespace
