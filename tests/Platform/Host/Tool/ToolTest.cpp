#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <sstream>

#include "Platform/Host/Tool/StateFile.h"
#include "Platform/Host/Tool/TestHostSession.h"
#include "Platform/Host/Tool/Tool.h"
#include "Platform/Host/Tool/ToolTestSupport.h"

namespace {

using namespace Platform::HostTool;

class ToolFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::vector<std::vector<float>> stereo(2, std::vector<float>(1000, 0.1f));
        ASSERT_TRUE(ToolTest::WriteAudio(folder / "in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 1000, stereo));
    }

    // Runs the tool with a fresh fake session (kept in `session` for inspection).
    int Run(const std::vector<std::string>& arguments)
    {
        out.str("");
        err.str("");
        session.reset(new ToolTest::CFakeSession);
        session->failOpen = failOpen;
        session->noEditor = noEditor;
        return RunTool(arguments, out, err, *session, "/bundles");
    }

    std::vector<uint8_t> FileBytes(const std::string& path)
    {
        std::ifstream file(path, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    ToolTest::CScratchFolder folder;
    std::ostringstream out, err;
    std::unique_ptr<ToolTest::CFakeSession> session;
    bool failOpen = false;
    bool noEditor = false;
};

TEST_F(ToolFixture, ProcessesAFileWithSettingsPresetMidiAndState)
{
    std::ofstream(folder / "cc.txt") << "0.5 1 7 127\n";
    std::string in = folder / "in.wav", output = folder / "out.wav", state = folder / "s.state";
    ASSERT_EQ(Run({"--block", "100", "--preset", "loud", "--set", "Mute=1@0.25", "--set", "Mute=0@0.3", "--midi", folder / "cc.txt",
                   "--save-state", state, "--list", in, output}),
              eExitDone)
        << err.str();
    EXPECT_EQ(session->bundlePath, "/bundles/TriluneStereo.so");
    EXPECT_EQ(session->sampleRate, 1000.0);
    EXPECT_EQ(session->channels, 2);
    EXPECT_NE(out.str().find("  1  Gain = +12.0 dB (12, -40 to 40)"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("presets: \"Flat\", \"Loud\""), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("processed 1000 frames (1.00 s) in 11 blocks"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("  Peak = "), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("  Clip = On"), std::string::npos) << out.str();
    auto written = ToolTest::ReadAudio(output);
    ASSERT_EQ(written.size(), 2u);
    ASSERT_EQ(written[0].size(), 1000u);
    EXPECT_FLOAT_EQ(written[0][0], 0.1f * std::pow(10.0f, 12.0f / 20.0f));
    EXPECT_EQ(written[1][250], 0.0f);
    EXPECT_FLOAT_EQ(written[1][300], written[1][0]);
    EXPECT_FLOAT_EQ(written[1][499], written[1][0]);
    EXPECT_FLOAT_EQ(written[1][500], 10.0f) << "CC 7 at 127 set +40 dB from the event's sample";
    EXPECT_FALSE(std::filesystem::exists(folder / "out.wav.partial"));

    // The saved state brings the instance back; the settings given after it refine it.
    ASSERT_EQ(Run({"--load-state", state, "--list", in}), eExitDone) << err.str();
    EXPECT_EQ(session->gain, 40.0);
    ASSERT_EQ(Run({"--load-state", state, "--set", "Gain=-6", "--list"}), eExitDone) << err.str();
    EXPECT_EQ(session->gain, -6.0);
}

TEST_F(ToolFixture, MonoFilesGetTheMonoBundleAndOtherCountsAreRefused)
{
    ASSERT_TRUE(ToolTest::WriteAudio(folder / "mono.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, {std::vector<float>(10, 0.5f)}));
    ASSERT_EQ(Run({folder / "mono.flac", folder / "out.wav"}), eExitDone) << err.str();
    EXPECT_EQ(session->bundlePath, "/bundles/TriluneMono.so");
    EXPECT_EQ(session->channels, 1);
    ASSERT_EQ(Run({"--bundles", "/elsewhere", "--channels", "1", "--list"}), eExitDone) << err.str();
    EXPECT_EQ(session->bundlePath, "/elsewhere/TriluneMono.so");

    ASSERT_TRUE(ToolTest::WriteAudio(folder / "three.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100, std::vector<std::vector<float>>(3, std::vector<float>(10))));
    EXPECT_EQ(Run({folder / "three.wav", folder / "out3.wav"}), eExitFile);
    EXPECT_NE(err.str().find("has 3 channels; only mono (1) and stereo (2)"), std::string::npos) << err.str();
    EXPECT_FALSE(std::filesystem::exists(folder / "out3.wav"));
}

TEST_F(ToolFixture, NonFiniteInputIsProcessedAndCounted)
{
    std::vector<std::vector<float>> stereo(2, std::vector<float>(50, 0.25f));
    stereo[0][10] = std::numeric_limits<float>::quiet_NaN();
    stereo[1][20] = std::numeric_limits<float>::infinity();
    ASSERT_TRUE(ToolTest::WriteAudio(folder / "nan.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1000, stereo));
    ASSERT_EQ(Run({folder / "nan.wav", folder / "out.wav"}), eExitDone) << err.str();
    EXPECT_NE(out.str().find("non-finite input samples: 1 NaN, 1 infinite"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("non-finite output samples: 0 NaN, 0 infinite"), std::string::npos) << out.str();
    for (const auto& channel : ToolTest::ReadAudio(folder / "out.wav"))
    {
        for (float sample : channel)
        {
            ASSERT_TRUE(std::isfinite(sample));
        }
    }
}

TEST_F(ToolFixture, BadInputFailsWithAMessageAndTheExitCodeAndTouchesNoFile)
{
    std::string in = folder / "in.wav";
    std::ofstream(folder / "bad-midi.txt") << "0 1 7 300\n";
    std::ofstream(folder / "bad.state") << "not a chunk";
    std::ofstream(folder / "notes.txt") << "just text";
    std::vector<uint8_t> foreign = ToolTest::MakeStateChunk("<Other/>");
    std::ofstream(folder / "foreign.state", std::ios::binary).write(reinterpret_cast<const char*>(foreign.data()), static_cast<long>(foreign.size()));
    std::filesystem::create_symlink(in, folder / "link.wav");
    std::filesystem::create_directory(folder / "sub");
    const std::vector<uint8_t> original = FileBytes(in);

    struct Case
    {
        std::vector<std::string> arguments;
        int code;
        const char* message;
    };
    const Case cases[] = {
        {{"--bogus", in, folder / "o.wav"}, eExitArguments, "unknown option --bogus"},
        {{folder / "missing.wav", folder / "o.wav"}, eExitFile, "cannot read"},
        {{folder / "notes.txt", folder / "o.wav"}, eExitFile, "notes.txt"},
        {{in, in}, eExitArguments, "is the input file"},
        {{in, folder / "link.wav"}, eExitArguments, "is the input file"},
        {{in, folder / "sub/../in.wav"}, eExitArguments, "is the input file"},
        {{"--save-state", in, in, folder / "o.wav"}, eExitArguments, "is the input file"},
        {{"--save-state", folder / "o.wav", in, folder / "o.wav"}, eExitArguments, "the output and the state file"},
        {{"--set", "Volume=1", in, folder / "o.wav"}, eExitPlugIn, "unknown control \"Volume\""},
        {{"--set", "Gain=41", in, folder / "o.wav"}, eExitPlugIn, "\"Gain\": 41 is outside -40 to 40"},
        {{"--set", "Mute=-0.5@0.1", in, folder / "o.wav"}, eExitPlugIn, "\"Mute\": -0.5 is outside 0 to 1"},
        {{"--preset", "Loudest", in, folder / "o.wav"}, eExitPlugIn, "unknown preset \"Loudest\"; the presets are \"Flat\", \"Loud\""},
        {{"--midi", folder / "bad-midi.txt", in, folder / "o.wav"}, eExitFile, "bad-midi.txt, line 1: the controller"},
        {{"--midi", folder / "missing.txt", in, folder / "o.wav"}, eExitFile, "missing.txt"},
        {{"--load-state", folder / "bad.state", in, folder / "o.wav"}, eExitFile, "bad.state is damaged"},
        {{"--load-state", folder / "foreign.state", in, folder / "o.wav"}, eExitPlugIn, "not a state of this plug-in"},
        {{in, folder / "missing/o.wav"}, eExitFile, "cannot write"},
        {{"--editor-png", in, in, folder / "o.wav"}, eExitArguments, "is the input file"},
        {{"--editor-png", folder / "o.wav", in, folder / "o.wav"}, eExitArguments, "would overwrite another file"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Run(c.arguments), c.code) << c.message;
        EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
        EXPECT_FALSE(std::filesystem::exists(folder / "o.wav")) << c.message;
        EXPECT_EQ(FileBytes(in), original) << c.message;
    }

    // An input named like the output's temporary file is not written either.
    std::filesystem::copy_file(in, folder / "o.wav.partial");
    EXPECT_EQ(Run({folder / "o.wav.partial", folder / "o.wav"}), eExitArguments);
    EXPECT_NE(err.str().find("is the input file or its temporary file"), std::string::npos) << err.str();
    EXPECT_EQ(FileBytes(folder / "o.wav.partial"), original);

    failOpen = true;
    EXPECT_EQ(Run({in, folder / "o.wav"}), eExitPlugIn);
    EXPECT_NE(err.str().find("cannot run /bundles/TriluneStereo.so: no such bundle"), std::string::npos) << err.str();
}

// The editor's picture after the run, as the instance shows it then; a path that cannot be written
// fails with the path and the reason, and leaves no file behind.
TEST_F(ToolFixture, EditorPicture)
{
    const std::string in = folder / "in.wav", picture = folder / "editor.png";
    ASSERT_EQ(Run({"--set", "Gain=12", "--editor-png", picture, in, folder / "out.wav"}), eExitDone) << err.str();
    EXPECT_NE(out.str().find("wrote the editor's picture (8 x 4) to " + picture), std::string::npos) << out.str();
    OpenGLDriver::CImage read;
    ASSERT_TRUE(OpenGLDriver::LoadPNG(picture, read));
    EXPECT_EQ(8, read.width);
    EXPECT_EQ(4, read.height);
    EXPECT_EQ(12, read.rgba[0]);
    EXPECT_FALSE(std::filesystem::exists(picture + ".partial"));

    struct Case
    {
        std::vector<std::string> arguments;
        bool noEditor;
        int code;
        const char* message;
    };
    const Case cases[] = {
        {{"--editor-png", folder / "missing/e.png", "--list", in}, false, eExitFile, "cannot write"},
        {{"--editor-png", folder.path, "--list", in}, false, eExitFile, "cannot write"},
        {{"--editor-png", folder / "e.png", "--list", in}, true, eExitPlugIn, "opening the editor: the instance shows no editor"},
        {{"--editor-png", in}, false, eExitArguments, "an INPUT and an OUTPUT file are needed"},
        {{"--editor-png"}, false, eExitArguments, "--editor-png needs a value"},
    };
    for (const Case& c : cases)
    {
        noEditor = c.noEditor;
        EXPECT_EQ(Run(c.arguments), c.code) << c.message;
        EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
        EXPECT_FALSE(std::filesystem::exists(folder / "e.png")) << c.message;
        EXPECT_FALSE(std::filesystem::exists(folder / "missing/e.png.partial")) << c.message;
    }
    EXPECT_TRUE(std::filesystem::is_directory(folder.path));
}

TEST_F(ToolFixture, HelpAndDemo)
{
    EXPECT_EQ(Run({"--help"}), eExitDone);
    EXPECT_NE(out.str().find("usage: quarnhost"), std::string::npos);
    EXPECT_EQ(Run({"--write-demo", folder / "demo.wav", "--rate", "8000"}), eExitDone) << err.str();
    EXPECT_EQ(ToolTest::ReadAudio(folder / "demo.wav").size(), 2u);
    EXPECT_EQ(Run({"--write-demo", folder / "missing/demo.wav"}), eExitFile);
}

TEST(TestHostSession, ABundleThatIsNotThereIsAMessage)
{
    CTestHostSession session;
    std::string error;
    EXPECT_FALSE(session.Open("/nonexistent/TriluneStereo.so", 48000, 2, error));
    EXPECT_EQ(error, "no bundle at /nonexistent/TriluneStereo.so");
}

// The whole tool over the test host, with a bundle whose one-in, one-out effect doubles its input
// in fixed blocks of 32 samples: the session splits the tool's blocks to fit.
TEST(TestHostSession, TheToolRendersAFileThroughABundleLoadedByTheTestHost)
{
    const std::string bundle = std::string(QUARN_TEST_BUNDLE_DIR) + "/EffectBundle.so";
    ToolTest::CScratchFolder folder;
    std::vector<float> mono(100);
    for (size_t i = 0; i < mono.size(); ++i)
    {
        mono[i] = 0.01f * static_cast<float>(i);
    }
    ASSERT_TRUE(ToolTest::WriteAudio(folder / "mono.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100, {mono}));
    std::ostringstream out, err;
    {
        CTestHostSession session;
        ASSERT_EQ(RunTool({"--bundle", bundle, "--block", "70", folder / "mono.wav", folder / "out.wav"}, out, err, session, ""),
                  eExitDone)
            << err.str();
    }
    auto written = ToolTest::ReadAudio(folder / "out.wav");
    ASSERT_EQ(written.size(), 1u);
    ASSERT_EQ(written[0].size(), mono.size());
    for (size_t i = 0; i < mono.size(); ++i)
    {
        ASSERT_EQ(written[0][i], 2.0f * mono[i]) << i;
    }

    // Its effect keeps no state of its own: saving one fails with a message, and the output is
    // still written.
    {
        CTestHostSession session;
        EXPECT_EQ(RunTool({"--bundle", bundle, "--save-state", folder / "s.state", folder / "mono.wav", folder / "out.wav"}, out, err,
                          session, ""),
                  eExitPlugIn);
        EXPECT_NE(err.str().find("the instance announced no state chunk"), std::string::npos) << err.str();
        EXPECT_FALSE(std::filesystem::exists(folder / "s.state"));
        std::vector<uint8_t> chunk = ToolTest::MakeStateChunk("<Preset/>");
        std::string error;
        EXPECT_FALSE(session.SetStateChunk(chunk, error));
        EXPECT_NE(error.find("the instance refused the state"), std::string::npos) << error;
    }

    // Its effect has one channel: a stereo file finds no type to run.
    ASSERT_TRUE(ToolTest::WriteAudio(folder / "stereo.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100, {mono, mono}));
    CTestHostSession session;
    EXPECT_EQ(RunTool({"--bundle", bundle, folder / "stereo.wav", folder / "out2.wav"}, out, err, session, ""), eExitPlugIn);
    EXPECT_NE(err.str().find("no effect type with 2 inputs and outputs"), std::string::npos) << err.str();
}

}  // namespace
