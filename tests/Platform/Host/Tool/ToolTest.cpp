#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <limits>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "Platform/Host/Tool/StateFile.h"
#include "Platform/Host/Tool/TestHostSession.h"
#include "Platform/Host/Tool/Tool.h"
#include "Platform/Host/Tool/ToolTestSupport.h"
#include "Quarn/Audio/DSP/AllocationCounter.h"

namespace {

using namespace Platform::HostTool;

class ToolFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::vector<std::vector<float>> stereo(2, std::vector<float>(8000, 0.1f));
        ASSERT_TRUE(ToolTest::WriteAudio(folder / "in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 8000, stereo));
    }

    // Runs the tool with a fresh fake session (kept in `session` for inspection).
    int Run(const std::vector<std::string>& arguments)
    {
        out.str("");
        err.str("");
        session.reset(new ToolTest::CFakeSession);
        session->failOpen = failOpen;
        session->noEditor = noEditor;
        session->editorOutOfMemory = editorOutOfMemory;
        session->editorMessages = editorMessages;
        session->openLog = openLog;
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
    bool editorOutOfMemory = false;
    std::vector<std::string> editorMessages;
    std::vector<std::string> openLog;
};

size_t Count(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    {
        ++count;
    }
    return count;
}

TEST_F(ToolFixture, ProcessesAFileWithSettingsPresetMidiAndState)
{
    std::ofstream(folder / "cc.txt") << "0.5 1 7 127\n";
    std::string in = folder / "in.wav", output = folder / "out.wav", state = folder / "s.state";
    ASSERT_EQ(Run({"--block", "800", "--preset", "loud", "--set", "Mute=1@0.25", "--set", "Mute=0@0.3", "--midi", folder / "cc.txt",
                   "--save-state", state, "--list", in, output}),
              eExitDone)
        << err.str();
    EXPECT_EQ(session->bundlePath, "/bundles/TriluneStereo.so");
    EXPECT_EQ(session->sampleRate, 8000.0);
    EXPECT_EQ(session->channels, 2);
    EXPECT_NE(out.str().find("  1  Gain = +12.0 dB (12, -40 to 40)"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("presets: \"Flat\", \"Loud\""), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("processed 8000 frames (1.00 s) in 11 blocks"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("  Peak = "), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("  Clip = On"), std::string::npos) << out.str();
    auto written = ToolTest::ReadAudio(output);
    ASSERT_EQ(written.size(), 2u);
    ASSERT_EQ(written[0].size(), 8000u);
    EXPECT_FLOAT_EQ(written[0][0], 0.1f * std::pow(10.0f, 12.0f / 20.0f));
    EXPECT_EQ(written[1][2000], 0.0f);
    EXPECT_FLOAT_EQ(written[1][2400], written[1][0]);
    EXPECT_FLOAT_EQ(written[1][3999], written[1][0]);
    EXPECT_FLOAT_EQ(written[1][4000], 10.0f) << "CC 7 at 127 set +40 dB from the event's sample";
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
    ASSERT_TRUE(ToolTest::WriteAudio(folder / "nan.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 8000, stereo));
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
    // Also when the output is a link to the file whose temporary file is the input.
    std::filesystem::create_symlink("o.wav", folder / "to-o.wav");
    EXPECT_EQ(Run({folder / "o.wav.partial", folder / "to-o.wav"}), eExitArguments);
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

// Memory running out while the editor's picture is taken (the last thing the tool does) is said,
// and the tool exits with its error code; the audio and the state it wrote before stay whole,
// and no picture, whole or partial, is left.
TEST_F(ToolFixture, OutOfMemoryForTheEditorsPictureIsSaidAndLeavesTheAudioWhole)
{
    const std::string in = folder / "in.wav";
    ASSERT_EQ(Run({"--set", "Gain=6", "--save-state", folder / "whole.state", in, folder / "whole.wav"}), eExitDone)
        << err.str();
    editorOutOfMemory = true;
    const std::string picture = folder / "e.png";
    EXPECT_EQ(Run({"--set", "Gain=6", "--save-state", folder / "o.state", "--editor-png", picture, in,
                   folder / "o.wav"}),
              eExitPlugIn);
    EXPECT_NE(err.str().find("quarnhost: could not take the editor's picture: out of memory"), std::string::npos)
        << err.str();
    EXPECT_EQ(FileBytes(folder / "whole.wav"), FileBytes(folder / "o.wav"));
    EXPECT_EQ(FileBytes(folder / "whole.state"), FileBytes(folder / "o.state"));
    EXPECT_FALSE(FileBytes(folder / "o.wav").empty());
    EXPECT_FALSE(std::filesystem::exists(picture));
    EXPECT_FALSE(std::filesystem::exists(picture + ".partial"));
}

// Memory running out anywhere in the tool's own work (its arguments, the files it reads and
// writes, the presets, the summary, the editor's picture) ends the run with its error code and a
// message that says so, never with an exception out of the tool; each output is then the whole
// output of a clean run or not there at all, and nothing is left beside them.
TEST_F(ToolFixture, RunningOutOfMemoryAnywhereIsSaidAndLeavesEachOutputWholeOrAbsent)
{
    const std::string in = folder / "in.wav", audio = folder / "o.wav", state = folder / "o.state", picture = folder / "o.png";
    std::ofstream(folder / "cc.txt") << "0.5 1 7 100\n";
    const std::vector<std::string> arguments = {"--preset", "loud", "--set", "Mute=1@0.25", "--midi", folder / "cc.txt",
                                                "--save-state", state, "--editor-png", picture, "--list", in, audio};
    ASSERT_EQ(Run(arguments), eExitDone) << err.str();
    const std::vector<std::vector<float>> cleanAudio = ToolTest::ReadAudio(audio);
    const std::vector<uint8_t> cleanState = FileBytes(state), cleanPicture = FileBytes(picture);
    const std::set<std::string> outputs = {"in.wav", "cc.txt", "o.wav", "o.state", "o.png"};

    EXPECT_TRUE(Quarn::Testing::FailEachAllocationInTurn(
        [&](std::size_t nth, auto failing) {
            for (const std::string& path : {audio, state, picture})
            {
                std::filesystem::remove(path);
            }
            out.str("");
            err.str("");
            session.reset(new ToolTest::CFakeSession);
            int code = -1;
            const bool threw = failing([&] { code = RunTool(arguments, out, err, *session, "/bundles"); }).threw;
            ASSERT_FALSE(threw) << nth;
            if (code != eExitDone)
            {
                EXPECT_EQ(code, eExitPlugIn) << nth << ": " << err.str();
                EXPECT_NE(err.str().find("memory"), std::string::npos) << nth << ": " << err.str();
            }
            if (code == eExitDone || std::filesystem::exists(audio))
            {
                EXPECT_EQ(ToolTest::ReadAudio(audio), cleanAudio) << nth;
            }
            if (code == eExitDone || std::filesystem::exists(state))
            {
                EXPECT_EQ(FileBytes(state), cleanState) << nth;
            }
            if (code == eExitDone || std::filesystem::exists(picture))
            {
                EXPECT_EQ(FileBytes(picture), cleanPicture) << nth;
            }
            for (const auto& entry : std::filesystem::directory_iterator(folder.path))
            {
                EXPECT_EQ(outputs.count(entry.path().filename().string()), 1u) << nth << ": " << entry.path();
            }
        },
        20000));
}

// What is at an output's path decides how it is written: a file (or a link's target) is replaced
// whole, a character device or a FIFO that is read gets the bytes in place, anything else is
// refused; nothing else in the folder changes, and nothing is left behind.
TEST_F(ToolFixture, OutputsReplaceOnlyFilesAndWriteDevicesAndFIFOsInPlace)
{
    const std::string in = folder / "in.wav";
    // What each output holds when written to a plain file.
    struct Output
    {
        const char* name;
        std::vector<std::string> arguments;  // "@" stands for the output's path
    };
    const Output outputs[] = {
        {"audio", {in, "@"}},
        {"state", {"--save-state", "@", "--list", in}},
        {"picture", {"--editor-png", "@", "--list", in}},
    };
    auto with = [](const Output& output, const std::string& path) {
        std::vector<std::string> arguments = output.arguments;
        std::replace(arguments.begin(), arguments.end(), std::string("@"), path);
        return arguments;
    };
    std::map<std::string, std::vector<uint8_t>> expected;
    for (const Output& output : outputs)
    {
        const std::string reference = folder / (std::string(output.name) + ".reference");
        ASSERT_EQ(Run(with(output, reference)), eExitDone) << err.str();
        expected[output.name] = FileBytes(reference);
        ASSERT_FALSE(expected[output.name].empty());
    }
    // The audio file's header carries the time it was written: audio is compared by its samples.
    auto same = [&](const std::string& output, const std::vector<uint8_t>& bytes) {
        if (output != "audio")
        {
            return bytes == expected[output];
        }
        const std::string copy = folder / "received.wav";
        std::ofstream(copy, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
        return ToolTest::ReadAudio(copy) == ToolTest::ReadAudio(folder / "audio.reference");
    };

    enum EKind
    {
        eDevice,
        eReadFIFO,
        eUnreadFIFO,
        eLink,
        eFolder,
        eSocket
    };
    struct Case
    {
        EKind kind;
        const char* what;
        int code;
        const char* message;
    };
    const Case cases[] = {
        {eDevice, "a character device", eExitDone, ""},
        {eReadFIFO, "a FIFO with a reader", eExitDone, ""},
        {eUnreadFIFO, "a FIFO without one", eExitFile, "out: no one reads the FIFO"},
        {eLink, "a link to a file", eExitDone, ""},
        {eFolder, "a folder", eExitFile, "out: it is a folder"},
        {eSocket, "a socket", eExitFile, "out: it is a socket"},
    };
    // The private folder where a device's or FIFO's file is made, to see it cleared.
    const std::string temporary = folder / "tmp";
    std::filesystem::create_directory(temporary);
    struct STemporaryFolder
    {
        explicit STemporaryFolder(const std::string& folder) : had(std::getenv("TMPDIR") != nullptr), saved(had ? std::getenv("TMPDIR") : "")
        {
            setenv("TMPDIR", folder.c_str(), 1);
        }
        ~STemporaryFolder() { had ? setenv("TMPDIR", saved.c_str(), 1) : unsetenv("TMPDIR"); }
        bool had;
        std::string saved;
    } useTemporary(temporary);
    int caseNumber = 0;
    for (const Case& c : cases)
    {
        for (const Output& output : outputs)
        {
            const std::string what = std::string(c.what) + " as the " + output.name;
            const std::string place = folder / ("case" + std::to_string(++caseNumber));
            std::filesystem::create_directory(place);
            const std::string path = place + "/out";
            std::ofstream(place + "/neighbour") << "stays";
            int socketDescriptor = -1;
            switch (c.kind)
            {
            case eDevice:
                // The null device under a name of our own: what is written there goes nowhere.
                if (geteuid() != 0 || mknod(path.c_str(), S_IFCHR | 0600, makedev(1, 3)) != 0)
                {
                    std::cout << "skipped: " << what << " needs root for mknod\n";
                    continue;
                }
                break;
            case eReadFIFO:
            case eUnreadFIFO:
                ASSERT_EQ(mkfifo(path.c_str(), 0600), 0) << what;
                break;
            case eLink:
                std::ofstream(place + "/target") << "earlier";
                std::filesystem::create_symlink("target", path);
                break;
            case eFolder:
                std::filesystem::create_directory(path);
                std::ofstream(path + "/inside") << "stays";
                break;
            case eSocket:
            {
                socketDescriptor = socket(AF_UNIX, SOCK_STREAM, 0);
                sockaddr_un address = {};
                address.sun_family = AF_UNIX;
                ASSERT_LT(path.size(), sizeof address.sun_path);
                std::strcpy(address.sun_path, path.c_str());
                ASSERT_EQ(bind(socketDescriptor, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << what;
                break;
            }
            }
            struct stat before;
            ASSERT_EQ(lstat(path.c_str(), &before), 0) << what;

            // The reader opens its end before the run and reads until the writer has come and gone.
            std::vector<uint8_t> received;
            std::atomic<bool> ran{false};
            std::thread reader;
            if (c.kind == eReadFIFO)
            {
                int readEnd = open(path.c_str(), O_RDONLY | O_NONBLOCK);
                ASSERT_GE(readEnd, 0) << what;
                reader = std::thread([&received, &ran, readEnd] {
                    uint8_t buffer[4096];
                    for (;;)
                    {
                        pollfd wait = {readEnd, POLLIN, 0};
                        poll(&wait, 1, 10);
                        const bool finished = ran.load();
                        ssize_t count = read(readEnd, buffer, sizeof buffer);
                        if (count > 0)
                        {
                            received.insert(received.end(), buffer, buffer + count);
                        }
                        else if (count == 0 && finished)
                        {
                            break;
                        }
                        else
                        {
                            usleep(1000);
                        }
                    }
                    close(readEnd);
                });
            }
            const int code = Run(with(output, path));
            ran = true;
            if (reader.joinable())
            {
                reader.join();
            }
            EXPECT_EQ(code, c.code) << what << ": " << err.str();
            EXPECT_NE(err.str().find(c.message), std::string::npos) << what << ": " << err.str();

            struct stat after;
            ASSERT_EQ(lstat(path.c_str(), &after), 0) << what;
            EXPECT_EQ(after.st_mode & S_IFMT, before.st_mode & S_IFMT) << what << " is still what it was";
            EXPECT_EQ(after.st_ino, before.st_ino) << what << " is still the same node";
            EXPECT_EQ(after.st_rdev, before.st_rdev) << what;
            std::vector<std::string> names;
            for (const auto& entry : std::filesystem::directory_iterator(place))
            {
                names.push_back(entry.path().filename().string());
            }
            std::sort(names.begin(), names.end());
            const std::vector<std::string> expectedNames =
                c.kind == eLink ? std::vector<std::string>{"neighbour", "out", "target"} : std::vector<std::string>{"neighbour", "out"};
            EXPECT_EQ(names, expectedNames) << what << ": nothing is left beside the output";
            EXPECT_EQ(FileBytes(place + "/neighbour"), std::vector<uint8_t>({'s', 't', 'a', 'y', 's'})) << what;
            EXPECT_TRUE(std::filesystem::is_empty(temporary)) << what;
            if (c.kind == eReadFIFO)
            {
                EXPECT_TRUE(same(output.name, received)) << what << ": " << received.size() << " bytes read";
            }
            if (c.kind == eLink)
            {
                EXPECT_EQ(std::filesystem::read_symlink(path), "target") << what;
                EXPECT_TRUE(same(output.name, FileBytes(place + "/target"))) << what;
            }
            if (c.kind == eFolder)
            {
                EXPECT_EQ(FileBytes(path + "/inside"), std::vector<uint8_t>({'s', 't', 'a', 'y', 's'})) << what;
            }
            if (socketDescriptor >= 0)
            {
                close(socketDescriptor);
            }
        }
    }
}

// Input files are taken at the rates that --rate takes and no others; one cut short is processed
// as far as it goes, with a warning that says how far.
TEST_F(ToolFixture, InputRatesAndInputsCutShort)
{
    const std::vector<std::vector<float>> stereo(2, std::vector<float>(100, 0.1f));
    // An AIFF file's rate is an 80-bit float, which holds rates that an int does not.
    auto aiffAt2To31 = [&](const std::string& path) {
        if (!ToolTest::WriteAudio(path, SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 8000, stereo))
        {
            return false;
        }
        std::vector<uint8_t> bytes = FileBytes(path);
        const std::string comm = "COMM";
        auto at = std::search(bytes.begin(), bytes.end(), comm.begin(), comm.end());
        if (at == bytes.end())
        {
            return false;
        }
        const uint8_t rate[10] = {0x40, 0x1E, 0x80, 0, 0, 0, 0, 0, 0, 0};
        std::copy(rate, rate + 10, at + 16);
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
        return true;
    };
    struct Case
    {
        const char* name;
        int format;
        int rate;  // 0: 2^31 Hz
        bool taken;
    };
    const Case cases[] = {
        {"1.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, false},
        {"1.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 1, false},
        {"7999.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 7999, false},
        {"8000.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 8000, true},
        {"384000.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 384000, true},
        {"384001.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 384001, false},
        {"2^31.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 0, false},
    };
    for (const Case& c : cases)
    {
        const std::string input = folder / c.name, output = folder / "out.wav";
        ASSERT_TRUE(c.rate == 0 ? aiffAt2To31(input) : ToolTest::WriteAudio(input, c.format, c.rate, stereo)) << c.name;
        EXPECT_EQ(Run({input, output}), c.taken ? eExitDone : eExitFile) << c.name << ": " << err.str();
        if (c.taken)
        {
            EXPECT_EQ(session->sampleRate, c.rate) << c.name;
            int rate = 0;
            EXPECT_EQ(ToolTest::ReadAudio(output, nullptr, &rate).size(), 2u) << c.name;
            EXPECT_EQ(rate, c.rate) << c.name;
        }
        else
        {
            EXPECT_NE(err.str().find(std::string(c.name) + " is at "), std::string::npos) << err.str();
            EXPECT_NE(err.str().find(" Hz; only files at 8000 to 384000 Hz are processed"), std::string::npos) << err.str();
            EXPECT_TRUE(session->bundlePath.empty()) << c.name << ": no plug-in is loaded";
            EXPECT_FALSE(std::filesystem::exists(output)) << c.name;
        }
        std::filesystem::remove(output);
    }

    // Whole files say nothing; files cut short say how far they went.
    struct Short
    {
        const char* name;
        int format;
        size_t header;  // bytes before the samples
    };
    const Short shorts[] = {
        {"short.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44},
        {"short.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 54},
    };
    for (const Short& c : shorts)
    {
        const std::string input = folder / c.name, output = folder / "out.wav";
        ASSERT_TRUE(ToolTest::WriteAudio(input, c.format, 8000, std::vector<std::vector<float>>(2, std::vector<float>(12000, 0.1f))));
        ASSERT_EQ(Run({input, output}), eExitDone) << err.str();
        EXPECT_EQ(err.str().find("warning"), std::string::npos) << err.str();
        std::filesystem::resize_file(input, c.header + 1490 * 4);
        ASSERT_EQ(Run({input, output}), eExitDone) << err.str();
        EXPECT_EQ(Count(err.str(), "quarnhost: warning: " + input + " ends after 1490 of the 12000 frames its header announces"), 1u)
            << err.str();
        EXPECT_NE(out.str().find("processed 1490 frames"), std::string::npos) << out.str();
        EXPECT_EQ(ToolTest::ReadAudio(output)[0].size(), 1490u);
    }
}

// What the editor shows its user reaches the terminal once each, after the step that showed it;
// the run still does what was asked, with the editor as it fell back.
TEST_F(ToolFixture, WhatTheEditorShowsIsPrintedOnce)
{
    editorMessages = {"Error: Could not load skin. Please choose a valid skin file.", "Skin parsing errors: error: line 3\nerror: line 9"};
    const std::string in = folder / "in.wav";
    ASSERT_EQ(Run({"--list", in}), eExitDone) << err.str();
    EXPECT_EQ(err.str(), "") << "no editor, nothing shown";
    ASSERT_EQ(Run({"--editor-png", folder / "e.png", "--list", in}), eExitDone) << err.str();
    EXPECT_EQ(err.str(),
              "quarnhost: warning: the instance showed: Error: Could not load skin. Please choose a valid skin file.\n"
              "quarnhost: warning: the instance showed: Skin parsing errors: error: line 3\n"
              "  error: line 9\n");
    EXPECT_TRUE(std::filesystem::exists(folder / "e.png"));

    // A refused model file is logged as the instance is made, and its editor shows the same report
    // under a title: said once, as logged, its lines indented; what the log did not say is shown.
    const std::string report = "The model file m was refused; the plug-in runs without it:\nFatal error";
    openLog = {report};
    editorMessages = {"Error: " + report, "Error: " + report + " again"};
    const std::string logged = "quarnhost: warning: the plug-in logged: The model file m was refused; the plug-in runs "
                               "without it:\n  Fatal error\n";
    ASSERT_EQ(Run({"--list", in}), eExitDone) << err.str();
    EXPECT_EQ(err.str(), logged);
    ASSERT_EQ(Run({"--editor-png", folder / "e.png", "--list", in}), eExitDone) << err.str();
    EXPECT_EQ(err.str(), logged + "quarnhost: warning: the instance showed: Error: The model file m was refused; the "
                                  "plug-in runs without it:\n  Fatal error again\n");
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

// A bundle's load or its instance's creation that runs out of memory anywhere, in the bundle or
// in the host's engine under it (a critical section the engine could not make reaches the bundle
// as a failed call, which it reports in its own code), is refused saying that memory ran out, and
// nothing it made is deleted twice; a later try, the next type's creation or the next session,
// finds nothing left half-made by it. Under a sanitizer, whose loads cost a hundred times as
// much, every seventh allocation fails in turn.
TEST(TestHostSession, ABundleLoadThatRunsOutOfMemorySaysSo)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    const std::size_t step = 7;
#else
    const std::size_t step = 1;
#endif
    const std::string bundle = std::string(QUARN_TEST_BUNDLE_DIR) + "/EffectBundle.so";
    std::size_t refusals = 0;
    bool reached = true;
    for (std::size_t nth = 1; reached && nth < 100000; nth += step)
    {
        CTestHostSession session;
        std::string error;
        bool opened = true;
        {
            Quarn::Testing::CAllocationFailure failure(nth);
            try
            {
                opened = session.Open(bundle, 44100, 1, error);
            }
            catch (const std::bad_alloc&)
            {
                // The tool's own steps say so where they stop the run.
            }
            reached = failure.HasFailed();
        }
        if (!opened)
        {
            ++refusals;
            EXPECT_NE(error.find("memory"), std::string::npos) << nth << ": " << error;
        }
    }
    EXPECT_FALSE(reached);
    EXPECT_LT(0u, refusals);
    CTestHostSession session;
    std::string error;
    EXPECT_TRUE(session.Open(bundle, 44100, 1, error)) << error;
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
